#pragma once

#include "core/data/Schema.h"

#include <QList>
#include <QString>

namespace qv {

class App;
class Database;
struct RuntimeState;

// Where each shared table lives: the remote folder and file when remote paths are in
// use and the table's own switch is on, else the file of the data folder. Remote folders
// are ordinary mounted paths; a folder written the old way with backslashes is read with
// slashes.
struct TableLocation
{
    DataFile kind = DataFile::Prefs; // which tables the file holds
    QString path;                    // empty: the file of the data folder
    QString table;                   // the table's name in that file
    bool server = false;             // on the shop's database server (path is then empty)
};

// The shop's database server the station's settings name, as Remote connects to it.
ServerAddress serverAddress(const RuntimeState& state);

// A remote file is used when `RemotePathsInUse` and the table's switch are 1 and its
// folder setting is not empty (an empty folder means the data folder); an empty file-name
// setting means the standard name. While `ServerInUse` is 1 every table the tills share
// (sharedByTills) is on the shop's database server instead, and a station's own settings
// stay in its own files.
TableLocation locateTable(const RuntimeState& state, const QString& table);

// The table name a configured setting gives: `InventoryTableInUse`, `CustomerTableInUse`
// or `SuppliersTableInUse` while that file is remote, else `table`. Only the windows
// whose lists follow the setting use it (the inventory window's lists, the registers);
// every other reader and writer names the standard table.
QString configuredTableName(const RuntimeState& state, const QString& table);

// Joins a folder setting and a file name ("X/shop" + "Stock.db"). A file name written
// with the old ".mdb" extension names the ".db" file. An empty folder gives the bare
// file name, which is relative to the start folder.
QString joinDataPath(const QString& folder, const QString& fileName);

// The remote data files that a Remote connection would use and that do not exist (each
// once, as absolute paths), by the path rule with `RemotePathsInUse` taken as 1.
QStringList missingRemoteDataFiles(App& app);
// The folders that hold the remote data files a Remote connection would use (each once,
// absolute), the flag files' folder among them.
QStringList remoteDataFolders(App& app);

// The sales file of a past period used to regenerate transactions: the archive folder
// keeps its trailing separator, so folder and file join without one ("A:/" + "Sales.db").
QString salesArchivePath(const RuntimeState& state);

// The data files a station's backup copies, each where it is read and by the name of its
// copy: the sales file first (the remote one while remote sales data is in use), then with
// `full` the others. While the station is settled on the shop's database server the tills
// keep stock, sales, customers and open sales there: the folder's files of them are never
// read, and a copy of them would only look like the shop's data, so only the station's own
// files (its settings and labels) are copied and `sharedLeftOut` says so.
struct BackupSources
{
    struct File
    {
        QString path;
        QString name;
    };
    QList<File> files;
    bool sharedLeftOut = false;
};
BackupSources backupSources(App& app, bool full);

// The database that holds `table` by the path rule, opened (and completed) on first use.
Database& databaseFor(App& app, const QString& table);
// The database of `table` on the shop's server while the station is settled there (a
// table the tills share), else the data folder's own file, never a remote folder's.
Database& serverOrOwnDatabaseFor(App& app, const QString& table);
// `configuredTableName` checked against the tables of the file (the standard name when
// the setting names a table that does not exist there).
QString configuredTableNameFor(App& app, const QString& table);

// Copies the Networking settings into the run-time state and forms the flag-file paths,
// as the start-up does before Local or Remote is chosen. Clears `RemotePathsOn` first.
void CopyNetworkSettingsToState(App& app);

// The connection the start-up window's Remote or Local settles: with `remote` the remote
// folders of the Networking settings are in use and the flag files lie in the shared
// settings folder, or the shared tables are on the shop's database server when the
// settings name one; otherwise this computer's files and the start folder's flag files.
// The shop's first conversion currency and rate are read from there.
void UseRemotePaths(App& app, bool remote);

// Gives the data folder's files write permission for their owner where they lack it
// (files that are missing or cannot be changed are skipped).
void ClearReadOnlyDataFiles(const QString& dataFolder);

} // namespace qv
