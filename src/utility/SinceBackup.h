#pragma once

#include "core/data/Schema.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

class App;
class Database;
struct ServerAddress;

namespace ServerMaintenance {
struct Watch;
}

namespace Maintenance {

class Restore;

// Where a restore takes each ticked kind of data from. On a shop whose tills share their
// tables on its database server those kinds come back from the server's own backup, never
// into the folder's files; the preferences come back from both (the station's own
// settings from the folder's copy, the shop's shared ones from the server's backup). The
// web update puts back the folder it saved: the server's data is not its to touch.
struct RestorePlan
{
    QList<DataFile> fromServer;   // from the backup folder's server file
    QList<DataFile> fromFolder;   // from the backup folder's data files
    bool sharedOnServer = false;  // the tills' shared tables live on the server
    QString serverBackup;         // the backup folder's server file, where it is
};
// `ticked`: the kinds of data (databases) ticked; `server`: the shop's server, if any.
RestorePlan planRestore(bool onServer, bool webUpdate, const QString& backupFolder, const QList<DataFile>& ticked);

// The figures of a backup that tell what was done since it was made: each item's stock
// count, and the highest sale number its sales hold.
struct BackupFigures
{
    struct Item
    {
        QString stockNo;
        QString item;
        double count = 0;
    };
    bool inventoryKnown = false;
    QList<Item> inventory;
    std::optional<qint64> lastSale;
};
// The figures of a backup folder's own files (of the current layout); what they lack
// stays unknown.
BackupFigures folderFigures(const QString& backupFolder);

// What a restore undoes of the shop's work since its backup, for the question asked
// before it.
struct SinceBackup
{
    QStringList tables;   // put back as the backup holds them
    qint64 sales = 0;     // sales stored since the backup
    qint64 firstSale = 0;
    qint64 lastSale = 0;
    bool salesGo = false; // the restore takes those sales away too
    struct Count
    {
        QString item;
        double now = 0;
        double backedUp = 0;
        std::optional<double> sold; // of it since the backup, where the sales are known
    };
    QList<Count> counts; // stock counts that go back to the backup's
    bool anything() const { return sales > 0 || !counts.isEmpty(); }
};

// Compares the backup's figures with the shop's data now: `stock` reaches its inventory
// and `sales` its sales (either may be none: not compared). `stockBack`: the inventory is
// put back; `salesBack`: the sales are. Throws DbError.
SinceBackup sinceBackup(const BackupFigures& backup, Database* stock, Database* sales, bool stockBack, bool salesBack);

// What the restore `plan` (of `restore`, from `backupFolder`) undoes of what was done since
// the backup, read from the backup and the shop's data now: on the server's backup through
// the server's own program under `watch`. The shop's files named `unusable` (damaged) are
// not read, and their tables not named: their restore carries what can still be read of
// them and says afterwards what could not. What cannot be read is not told: the tables
// are named all the same.
SinceBackup sinceBackupOf(App& app, const RestorePlan& plan, const Restore& restore, const QString& backupFolder,
                          const QStringList& unusable, const std::optional<ServerAddress>& server,
                          const ServerMaintenance::Watch& watch);

// The question's paragraph of what the restore puts back and undoes, in the language
// table's words; the tables alone when nothing done since is undone.
QString describe(App& app, const SinceBackup& since);

} // namespace Maintenance

} // namespace qv
