#include "core/data/DataFiles.h"

#include "core/data/ServerLocks.h"
#include "core/data/ServerStart.h"
#include "core/data/ServerTakeBack.h"
#include "platform/DroppedFailure.h"
#include "platform/ServerConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qv {

QString findCaseInsensitive(const QString& folder, const QString& name)
{
    QDir dir(folder);
    const QString direct = dir.filePath(name);
    if (QFileInfo::exists(direct))
        return direct;
    // Walk the components so that "language/English.txt" also matches "Language/english.TXT".
    const QStringList parts = QDir::fromNativeSeparators(name).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = folder;
    for (int i = 0; i < parts.size(); ++i) {
        QDir d(current);
        QString match;
        const QStringList entries = d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& e : entries) {
            if (e.compare(parts[i], Qt::CaseInsensitive) == 0) {
                match = e;
                break;
            }
        }
        if (match.isEmpty())
            return direct;
        current = d.filePath(match);
    }
    return current;
}

FolderCreationLock::FolderCreationLock(const QString& folder)
{
    m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_EX);
}

FolderCreationLock::~FolderCreationLock()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}

namespace {

// What is wrong with a data file that cannot be opened, after "The data file <path>":
// "is missing.", "is empty."
constexpr int MissingText = 2173;
constexpr int EmptyText = 2161;

const QList<DataFile>& sixFiles()
{
    static const QList<DataFile> files{DataFile::Prefs,    DataFile::Stock,    DataFile::Sales,
                                       DataFile::Customer, DataFile::LocalTmp, DataFile::QVBarcode};
    return files;
}

} // namespace

DataFiles::DataFiles(const QString& dataFolder)
    : m_folder(QDir(dataFolder).absolutePath())
{}

DataFiles::~DataFiles()
{
    closeAll();
    forgetServerTakeBacks(*this);
}

QString DataFiles::localPath(DataFile file) const
{
    return findCaseInsensitive(m_folder, canonicalFileName(file));
}

QString DataFiles::resolve(const QString& fileName) const
{
    if (QDir::isAbsolutePath(fileName)) {
        const QFileInfo fi(fileName);
        return findCaseInsensitive(fi.absolutePath(), fi.fileName());
    }
    return findCaseInsensitive(m_folder, fileName);
}

Database& DataFiles::local(DataFile file)
{
    return at(localPath(file), file);
}

bool DataFiles::isOwnFile(const QString& absolutePath) const
{
    const QFileInfo fi(absolutePath);
    if (QDir(fi.absolutePath()) != QDir(m_folder))
        return false;
    for (DataFile f : sixFiles()) {
        if (fi.fileName().compare(canonicalFileName(f), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool DataFiles::anyDataFileExists() const
{
    for (DataFile f : sixFiles()) {
        if (QFileInfo::exists(localPath(f)))
            return true;
    }
    return false;
}

bool DataFiles::createOnFirstStart(const QString& path)
{
    const FolderCreationLock lock(m_folder);
    // Another program may have made the folder meanwhile.
    if (QFileInfo::exists(path))
        return true;
    if (anyDataFileExists())
        return false;
    for (DataFile f : sixFiles())
        createComplete(QFileInfo(localPath(f)).absoluteFilePath(), f);
    return QFileInfo::exists(path);
}

void DataFiles::createComplete(const QString& path, DataFile kind)
{
    // Built under another name and linked into place only once every table and default
    // row is stored: a start cut short leaves no empty or half-made data file behind, and
    // two programs starting at once on an empty folder never replace each other's file.
    const QString partial = path + QStringLiteral(".new");
    QFile::remove(partial);
    QFile::remove(partial + QStringLiteral("-journal"));
    {
        Database db(partial);
        db.open();
        Schema::instance().apply(db, kind);
        db.close();
    }
    const QByteArray from = QFile::encodeName(partial);
    const QByteArray to = QFile::encodeName(path);
    if (::link(from.constData(), to.constData()) != 0 && errno != EEXIST) {
        const QString cause = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(partial);
        throw DbError(QStringLiteral("%1: %2").arg(path, cause));
    }
    QFile::remove(partial);
}

Database& DataFiles::at(const QString& path, DataFile kind)
{
    const QString key = QFileInfo(path).absoluteFilePath();
    auto it = m_open.find(key);
    if (it != m_open.end()) {
        // Released while its file was replaced: opened again on the new one.
        if (!(*it)->isOpen())
            (*it)->open();
        if (m_unsettled.remove(key))
            Schema::instance().apply(**it, kind);
        return **it;
    }
    const QFileInfo fi(key);
    if (!fi.exists()) {
        // Only the data folder's own files are made; a file of a remote folder that is
        // missing is an error, never a new empty file on the server.
        if (!isOwnFile(key))
            throw DbError(key, MissingText, QStringLiteral("%1: the file does not exist").arg(key));
        // Only a new folder is filled: a file lost beside the others is never replaced by
        // an empty one, into which the next sale would go unseen.
        if (!createOnFirstStart(key))
            throw DbError(key, MissingText, QStringLiteral("%1: the file does not exist").arg(key));
    } else if (fi.size() == 0) {
        // An emptied file is never filled afresh: its data must come back from a backup.
        throw DbError(key, EmptyText, QStringLiteral("%1: the file is empty").arg(key));
    }
    auto db = std::make_shared<Database>(key);
    db->open();
    Schema::instance().apply(*db, kind);
    m_open.insert(key, db);
    return *db;
}

bool DataFiles::openExisting(DataFile file, const std::function<bool(sqlite3*)>& firstLook)
{
    const QString key = QFileInfo(localPath(file)).absoluteFilePath();
    if (m_open.contains(key))
        return true;
    if (!QFileInfo::exists(key))
        throw DbError(key, MissingText, QStringLiteral("%1: the file does not exist").arg(key));
    auto db = std::make_shared<Database>(key);
    if (!db->openAfter(firstLook))
        return false;
    m_open.insert(key, db);
    m_unsettled.insert(key);
    return true;
}

namespace {

// Takes the programs' lock on `db` where this program holds it; DbError while Utility
// works on the data.
void enterAsProgram(Database& db)
{
    if (!ServerLocks::programsLockTaken() || ServerLocks::enterAsProgram(db))
        return;
    const QString where = db.server() ? db.server()->display() : db.path();
    throw DbError(where, ServerLocks::UtilityWorkingText,
                  QStringLiteral("%1: the maintenance Utility is working on the data").arg(where));
}

} // namespace

Database& DataFiles::server(const ServerAddress& address)
{
    if (!m_server || !(*m_server->server() == address)) {
        m_server = std::make_shared<Database>(address);
        m_serverSettled = false;
        // Every connection, the first and each one made anew after the server was lost
        // (by whichever statement finds it gone), takes what the program holds on it.
        setOnServerConnect(*m_server, [this](Database& db) {
            // A till or label writer says on each connection that it works on the shop's
            // data, for as long as the connection lasts; while Utility replaces or
            // rewrites that data it does not start to.
            enterAsProgram(db);
            // The tables are made complete once a run, on its first connection: the start
            // makes it, or the first statement when the server did not answer then.
            if (!m_serverSettled) {
                Schema::instance().applyOnServer(db);
                m_serverSettled = true;
            }
            takeBackOnServer(*this, db);
        });
    }
    if (ServerLocks::programsLockTaken())
        watchServer();
    return *m_server;
}

Database& connectServer(DataFiles& data, const ServerAddress& address)
{
    Database& db = data.server(address);
    if (!db.isOpen()) {
        db.open();
    } else {
        // Told to take the programs' lock after its connection was made: taken now (once a
        // connection).
        try {
            enterAsProgram(db);
        } catch (const DbError&) {
            db.close();
            throw;
        }
    }
    return db;
}

void DataFiles::watchServer()
{
    // A till's locks on the server (its hold on the shop's data, the flags it keeps across a
    // window, its open sale) go with its connection when the server restarts, and a
    // connection is found gone, and made again with all of them taken back, only by the
    // next statement. A till left idle would hold nothing meanwhile, and Utility could
    // replace the data under it. So an idle till asks after its connection every few
    // seconds: a question that finds it gone marks it so, and the next one connects anew.
    // Never inside a transaction (that is the work's own), and never a message: the
    // operator hears of the server at the next press, as before.
    constexpr int WatchMs = 3000;
    if (m_serverWatch || !QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    m_serverWatch = std::make_unique<QTimer>();
    m_serverWatch->setInterval(WatchMs);
    QObject::connect(m_serverWatch.get(), &QTimer::timeout, [this] {
        if (!m_server || !m_server->server() || m_server->transactionDepth() > 0)
            return;
        const ServerAddress address = *m_server->server();
        try {
            server(address).scalar(QStringLiteral("SELECT 1"));
            m_serverWatchFailing = false;
        } catch (const DbError& e) {
            // Once until the server answers again, not at every tick.
            if (!m_serverWatchFailing)
                logDroppedFailure(e);
            m_serverWatchFailing = true;
        }
    });
    m_serverWatch->start();
}

void DataFiles::createAll()
{
    for (DataFile f : sixFiles())
        local(f);
}

void DataFiles::release(const QString& path)
{
    // The object stays, since windows and the settings record hold it; its connection
    // opens again, on the file then in place, at its next use.
    const auto it = m_open.constFind(QFileInfo(path).absoluteFilePath());
    if (it != m_open.constEnd()) {
        (*it)->close();
        (*it)->invalidateSchemaCache();
    }
}

void DataFiles::closeAll()
{
    ++m_closings;
    for (auto& db : m_open)
        db->close();
    m_open.clear();
    m_unsettled.clear();
    if (m_server)
        m_server->close();
    m_server.reset();
    m_serverSettled = false;
}

namespace {

struct TakeBacks
{
    QMutex mutex;
    QHash<const DataFiles*, QList<std::pair<QPointer<QObject>, std::function<void(Database&)>>>> byFiles;
};

TakeBacks& takeBacks()
{
    static TakeBacks t;
    return t;
}

} // namespace

void onServerConnection(DataFiles& data, QObject* owner, std::function<void(Database&)> takeBack)
{
    TakeBacks& t = takeBacks();
    const QMutexLocker lock(&t.mutex);
    t.byFiles[&data].append({QPointer<QObject>(owner), std::move(takeBack)});
}

void takeBackOnServer(const DataFiles& data, Database& db)
{
    QList<std::pair<QPointer<QObject>, std::function<void(Database&)>>> now;
    {
        TakeBacks& t = takeBacks();
        const QMutexLocker lock(&t.mutex);
        auto it = t.byFiles.find(&data);
        if (it == t.byFiles.end())
            return;
        it->removeIf([](const auto& entry) { return entry.first.isNull(); });
        now = *it;
    }
    for (const auto& [owner, takeBack] : now)
        if (owner)
            takeBack(db);
}

void forgetServerTakeBacks(const DataFiles& data)
{
    TakeBacks& t = takeBacks();
    const QMutexLocker lock(&t.mutex);
    t.byFiles.remove(&data);
}

} // namespace qv
