#pragma once

#include "core/data/Schema.h"
#include "platform/Database.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QTimer;

namespace qv {

// The open databases of one program: each file opened on first use and kept until exit.
// Files of the data folder are found without regard to case and created with one spelling;
// remote files are ordinary mounted paths.
class DataFiles
{
public:
    explicit DataFiles(const QString& dataFolder);
    ~DataFiles();

    const QString& dataFolder() const { return m_folder; }

    // The local file of the data folder: an existing file whose name matches the canonical
    // name without regard to case, else the canonical name.
    QString localPath(DataFile file) const;
    // A file name relative to the data folder (or absolute), found without regard to case.
    QString resolve(const QString& fileName) const;

    // The database of the data folder, opened (and its tables made complete) on first use.
    // Files are created, with every table and default row, only on a first start: when
    // none of the six is there. A file missing beside the others was lost and must come
    // back from a backup: DbError, never a new empty file.
    Database& local(DataFile file);
    // Any database file by path (remote folders); `kind` says which tables it must hold.
    // Throws DbError when the file is missing (unless it is one of the data folder's own
    // files) or empty: neither is ever made afresh here.
    Database& at(const QString& path, DataFile kind);
    // The first use of an existing file of the data folder, on the connection the program
    // then keeps: `firstLook` sees the file before anything else is asked of it, so that
    // its schema is read once. Its tables are made complete at the next local(). False,
    // with nothing kept, when `firstLook` refuses the file; DbError when it cannot be opened.
    bool openExisting(DataFile file, const std::function<bool(sqlite3*)>& firstLook);

    // The shop's database server (the tables the tills share, each file's in its schema):
    // a look-up that never connects. A statement on it connects when connectServer() has
    // not (or the connection was lost); each connection takes the program's lock. Another
    // address puts the connection to the former one away.
    Database& server(const ServerAddress& address);
    // The server's connection object once named in this run (connected or not); nullptr.
    Database* serverIfOpen() const { return m_server.get(); }

    // Creates the six files with every table and default row (first start), or adds what
    // an older file lacks.
    void createAll();
    // Closes every connection; the databases handed out before are gone. The count of
    // closings lets a holder of one (the settings record) take the file's new one.
    void closeAll();
    quint64 closings() const { return m_closings; }
    // Closes the connection to one file (before it is replaced whole); the next use opens
    // it again.
    void release(const QString& path);

    // Whether any of the six data files is in the folder.
    bool anyDataFileExists() const;

private:
    bool isOwnFile(const QString& absolutePath) const;
    void createComplete(const QString& path, DataFile kind);
    // On a first start creates every missing file; true when `path` exists afterwards.
    bool createOnFirstStart(const QString& path);

    QString m_folder;
    QHash<QString, std::shared_ptr<Database>> m_open; // by absolute path
    QSet<QString> m_unsettled; // opened by openExisting, tables not yet made complete
    std::shared_ptr<Database> m_server;
    bool m_serverSettled = false; // its tables made complete in this run
    // A program that holds locks on the server (a till, the label writer) asks after its
    // connection now and then while it is idle; see watchServer().
    std::unique_ptr<QTimer> m_serverWatch;
    bool m_serverWatchFailing = false;
    void watchServer();
    quint64 m_closings = 0;
};

// Held while a program decides whether its folder is new and creates its files, so that
// two programs starting at once never take each other's half-made folder for a folder
// that lost a file.
class FolderCreationLock
{
public:
    explicit FolderCreationLock(const QString& folder);
    ~FolderCreationLock();
    FolderCreationLock(const FolderCreationLock&) = delete;
    FolderCreationLock& operator=(const FolderCreationLock&) = delete;

private:
    int m_fd = -1;
};

// Finds `name` in `folder` without regard to case; the path as it exists, or
// folder/name when nothing matches.
QString findCaseInsensitive(const QString& folder, const QString& name);

} // namespace qv
