#include "platform/Database.h"
#include "platform/ServerConnection.h"
#include "platform/DatabaseServer.h"
#include "platform/ServerPipeline.h"
#include "platform/SqliteStatements.h"
#include "platform/Statement.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

#include <chrono>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace qv {

QString quoteIdentifier(const QString& name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

namespace {
QAtomicInt connectionCounter;

// ---- Damage met during the run ----
//
// A file SQLite finds damaged is marked by its path and identity. Every connection of the
// program has an authorizer that refuses, while the mark holds, each statement that would
// write to a marked file; marking a file makes every connection prepare its statements
// again, so that one prepared before the damage was met is refused as well.

struct Identity
{
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const Identity&) const = default;
};

std::optional<Identity> identityOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return Identity{quint64(st.st_dev), quint64(st.st_ino)};
}

struct Damage
{
    std::optional<Identity> identity;
    QString cause;
};

struct DamageMarks
{
    QMutex mutex;
    QHash<QString, Damage> files;          // by canonical path
    std::unordered_set<sqlite3*> connections; // every open connection of the program
};

DamageMarks& damageMarks()
{
    static DamageMarks marks;
    return marks;
}

QAtomicInt anyDamage;

QString canonicalPath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// SQLite's words when it found the file damaged; nothing when it is not marked, or was
// put in place whole since.
std::optional<QString> damageOf(const QString& path)
{
    if (!anyDamage.loadAcquire())
        return std::nullopt;
    const QString key = canonicalPath(path);
    const std::optional<Identity> now = identityOf(key);
    const QMutexLocker lock(&damageMarks().mutex);
    const auto it = damageMarks().files.constFind(key);
    if (it == damageMarks().files.constEnd() || it->identity != now)
        return std::nullopt;
    return it->cause;
}

// The file behind a schema of the connection ("main" or an attached alias); empty for the
// temporary schema.
QString fileOfSchema(sqlite3* h, const char* schema)
{
    const char* file = sqlite3_db_filename(h, schema);
    return file ? QString::fromUtf8(file) : QString();
}

bool writes(int action)
{
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ALTER_TABLE:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
        return true;
    default:
        return false;
    }
}

// The file whose write the authorizer refused last on this thread.
thread_local QString refusedFile;

int refuseWritesToDamagedFiles(void* handle, int action, const char* table, const char*, const char* schema,
                               const char*)
{
    if (!anyDamage.loadRelaxed() || !schema || !writes(action))
        return SQLITE_OK;
    // SQLite asks about the schema table's columns as if updated when a statement reads a
    // table-valued pragma; its own changes (CREATE, DROP) are asked about on their own.
    if (table && (qstricmp(table, "sqlite_master") == 0 || qstricmp(table, "sqlite_schema") == 0))
        return SQLITE_OK;
    const QString file = fileOfSchema(static_cast<sqlite3*>(handle), schema);
    if (file.isEmpty() || !damageOf(file))
        return SQLITE_OK;
    refusedFile = file;
    return SQLITE_DENY;
}

void markDamagedFile(const QString& path, const QString& cause)
{
    const QString key = canonicalPath(path);
    std::vector<sqlite3*> connections;
    {
        const QMutexLocker lock(&damageMarks().mutex);
        damageMarks().files.insert(key, Damage{identityOf(key), cause});
        anyDamage.storeRelease(1);
        connections.assign(damageMarks().connections.begin(), damageMarks().connections.end());
    }
    // Setting the authorizer again makes the connection prepare each statement anew at its
    // next run, through the authorizer.
    for (sqlite3* h : connections)
        sqlite3_set_authorizer(h, refuseWritesToDamagedFiles, h);
}

// The files a statement reads or writes, found by preparing it again with an authorizer
// that notes each schema it names; empty when it cannot be prepared.
QStringList filesOfStatement(sqlite3* h, const QString& sql)
{
    QSet<QByteArray> schemas;
    const auto note = [](void* out, int, const char*, const char*, const char* schema, const char*) {
        if (schema)
            static_cast<QSet<QByteArray>*>(out)->insert(QByteArray(schema));
        return SQLITE_OK;
    };
    sqlite3_set_authorizer(h, note, &schemas);
    sqlite3_stmt* s = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(h, text.constData(), int(text.size()), &s, nullptr);
    sqlite3_finalize(s);
    sqlite3_set_authorizer(h, refuseWritesToDamagedFiles, h);
    QStringList files;
    if (rc != SQLITE_OK)
        return files;
    for (const QByteArray& schema : std::as_const(schemas)) {
        const QString file = fileOfSchema(h, schema.constData());
        if (!file.isEmpty() && !files.contains(file))
            files << file;
    }
    return files;
}

// Every file of the connection: its own and those attached, by schema.
QList<std::pair<QByteArray, QString>> filesOfConnection(sqlite3* h)
{
    QList<std::pair<QByteArray, QString>> files;
    for (int i = 0; const char* schema = sqlite3_db_name(h, i); ++i) {
        const QString file = fileOfSchema(h, schema);
        if (!file.isEmpty())
            files.append({QByteArray(schema), file});
    }
    return files;
}

// Whether SQLite's quick check of one schema of the connection finds no fault.
bool passesQuickCheck(sqlite3* h, const QByteArray& schema)
{
    const QByteArray sql = "PRAGMA " + quoteIdentifier(QString::fromUtf8(schema)).toUtf8() + ".quick_check(1)";
    sqlite3_stmt* s = nullptr;
    bool sound = sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &s, nullptr) == SQLITE_OK
                 && sqlite3_step(s) == SQLITE_ROW
                 && qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok") == 0;
    sqlite3_finalize(s);
    return sound;
}

// The damaged one among the files a failed statement touched: when it touched several,
// those SQLite's quick check faults (all of them when it faults none).
QStringList damagedAmong(sqlite3* h, const QStringList& files)
{
    if (files.size() < 2)
        return files;
    QStringList damaged;
    for (const auto& [schema, file] : filesOfConnection(h)) {
        if (files.contains(file) && !passesQuickCheck(h, schema))
            damaged << file;
    }
    return damaged.isEmpty() ? files : damaged;
}

// Statements prepared through the C API, per connection; finalized before the connection
// closes (SQLite refuses to close a connection with live statements).
std::unordered_map<sqlite3*, QHash<QString, sqlite3_stmt*>>& statementCache()
{
    static std::unordered_map<sqlite3*, QHash<QString, sqlite3_stmt*>> cache;
    return cache;
}

sqlite3* handleOf(const QSqlDriver* driver)
{
    const QVariant v = driver ? driver->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

sqlite3* handleOf(const QSqlDatabase& db)
{
    return handleOf(db.driver());
}

// How long a statement waits for another station's lock before it fails as busy.
constexpr auto LockWait = std::chrono::milliseconds(5000);
// How often a wait lets the windows paint: often enough to look alive, seldom enough that
// painting never takes the place of the wait.
constexpr auto LockWaitPaintEvery = std::chrono::milliseconds(50);

// The connection whose wait for a lock lets the windows paint on this thread, while they
// do; none otherwise. SQLite forbids using a connection from inside its own busy handler.
thread_local sqlite3* t_waitingConnection = nullptr;

// A statement on the connection that is waiting for a lock, asked by something run while
// the windows paint during that wait: refused as the lock it waits for, before SQLite is
// touched.
void refuseWhileWaiting(sqlite3* h)
{
    if (h && h == t_waitingConnection) {
        const char* file = sqlite3_db_filename(h, "main");
        statementFailed(h, SQLITE_BUSY, QStringLiteral("the file is waiting for another station's lock"), {}, {},
                        QString::fromUtf8(file ? file : ""));
    }
}

Database::LockWaitHook& lockWaitHook()
{
    static Database::LockWaitHook hook;
    return hook;
}

// The file of connection `h` that another program holds a lock on, as the system's lock
// table says (SQLite's lock bytes of each file the connection has attached); the main file
// when it cannot tell (a lock held on another computer of a network share). Read beside
// SQLite, which is waiting inside: nothing is asked of the connection, and no file of it
// is opened (closing it would drop the program's own locks on it).
QString fileWaitedFor(sqlite3* h)
{
    struct Candidate
    {
        QString path;
        dev_t device;
        ino_t inode;
    };
    QList<Candidate> files;
    for (int i = 0; const char* name = sqlite3_db_name(h, i); ++i) {
        const char* path = sqlite3_db_filename(h, name);
        struct stat st {};
        if (path && *path && ::stat(path, &st) == 0)
            files.append({QString::fromUtf8(path), st.st_dev, st.st_ino});
    }
    if (files.isEmpty())
        return {};
    QFile locks(QStringLiteral("/proc/locks"));
    if (locks.open(QIODevice::ReadOnly)) {
        // "1: POSIX  ADVISORY  WRITE 4242 08:01:1234 1073741824 1073741825"
        constexpr qint64 LockBytes = 0x40000000; // SQLite's pending byte; the others follow it
        const QByteArray me = QByteArray::number(::getpid());
        for (const QByteArray& line : locks.readAll().split('\n')) {
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() < 8 || f.at(4) == me)
                continue;
            const QList<QByteArray> id = f.at(5).split(':');
            if (id.size() != 3 || f.at(6).toLongLong() < LockBytes)
                continue;
            const dev_t device = makedev(id.at(0).toUInt(nullptr, 16), id.at(1).toUInt(nullptr, 16));
            const auto inode = ino_t(id.at(2).toULongLong());
            for (const Candidate& c : files)
                if (c.inode == inode && c.device == device)
                    return c.path;
        }
    }
    return files.first().path;
}

// Waits for another connection's lock by polling it finely. SQLite's own busy timeout
// sleeps ever longer (up to 100 ms a try), so a station that asks while another commits
// sleeps far past that commit's few milliseconds and two busy tills take turns slowly.
// `tries` is 0 at the first call for each lock a statement waits for; a thread waits for
// one lock at a time but for a wait inside another's painting, so the clock of each is
// kept per thread. Every so often the
// hook lets the windows paint and say what is waited for; meanwhile the waiting
// connection refuses every statement (refuseWhileWaiting), and a wait inside that painting
// (on another file) paints nothing more.
int waitForLock(void* handle, int tries)
{
    // A wait's clock: when it began, when it last painted, the file it waits for (looked up
    // once, at its first paint). A wait that starts inside another's painting keeps a clock
    // of its own, so that it cannot restart the bound of the wait it interrupted.
    struct Clock
    {
        std::chrono::steady_clock::time_point since;
        std::chrono::steady_clock::time_point painted;
        QString file;
    };
    thread_local Clock outer;
    thread_local Clock inner;
    Clock& clock = t_waitingConnection ? inner : outer;
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0) {
        clock = Clock{now, now, {}};
    } else if (now - clock.since >= LockWait) {
        return 0;
    }
    const Database::LockWaitHook& hook = lockWaitHook();
    if (hook && !t_waitingConnection && now - clock.painted >= LockWaitPaintEvery) {
        auto* h = static_cast<sqlite3*>(handle);
        if (clock.file.isEmpty())
            clock.file = fileWaitedFor(h);
        t_waitingConnection = h;
        try {
            hook(clock.file, int(std::chrono::duration_cast<std::chrono::milliseconds>(now - clock.since).count()));
        } catch (const std::exception& e) {
            logDroppedFailure(e);
        }
        t_waitingConnection = nullptr;
        clock.painted = std::chrono::steady_clock::now();
        if (clock.painted - clock.since >= LockWait)
            return 0;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(tries < 10 ? 100 * (tries + 1) : 1000));
    return 1;
}

// Statements their users keep, per connection, finalized before the connection closes.
std::unordered_map<sqlite3*, std::unordered_set<HeldStatement*>>& heldStatements()
{
    static std::unordered_map<sqlite3*, std::unordered_set<HeldStatement*>> held;
    return held;
}

// Connections with a read burst's transaction open.
std::unordered_set<sqlite3*>& openBursts()
{
    static std::unordered_set<sqlite3*> bursts;
    return bursts;
}

// Ends the read burst open on a connection, if one is: its transaction only read, so a
// commit that fails loses nothing and is rolled back.
void endReadBurst(sqlite3* handle)
{
    if (openBursts().erase(handle) == 0 || sqlite3_get_autocommit(handle))
        return;
    if (sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace

sqlite3_stmt* prepareStatement(sqlite3* handle, const QString& sql)
{
    sqlite3_stmt* s = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc =
        sqlite3_prepare_v3(handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(s);
        statementFailed(handle, rc, error, sql);
    }
    return s;
}

namespace {

sqlite3_stmt* prepareKept(sqlite3* handle, const QString& sql)
{
    return prepareStatement(handle, sql);
}

// The statements that begin and commit transactions, per connection: prepared once, and
// kept apart from the statement cache, whose starting again would finalize a statement a
// caller still holds when that caller begins a transaction.
std::unordered_map<sqlite3*, QHash<QString, sqlite3_stmt*>>& transactionStatements()
{
    static std::unordered_map<sqlite3*, QHash<QString, sqlite3_stmt*>> kept;
    return kept;
}

void finalizeStatements(sqlite3* handle)
{
    endReadBurst(handle);
    if (auto kept = transactionStatements().find(handle); kept != transactionStatements().end()) {
        for (sqlite3_stmt* s : std::as_const(kept->second))
            sqlite3_finalize(s);
        transactionStatements().erase(kept);
    }
    if (auto held = heldStatements().find(handle); held != heldStatements().end()) {
        const std::unordered_set<HeldStatement*> users = held->second;
        for (HeldStatement* user : users)
            user->finalize();
        heldStatements().erase(handle);
    }
    auto it = statementCache().find(handle);
    if (it == statementCache().end())
        return;
    for (sqlite3_stmt* s : std::as_const(it->second))
        sqlite3_finalize(s);
    statementCache().erase(it);
}

// Runs one of the connection's transaction statements. Throws DbError; the statement is
// reset either way, so that nothing of it stays active.
void runTransactionStatement(Database& db, const QString& sql)
{
    sqlite3* h = nativeHandle(db);
    sqlite3_stmt*& s = transactionStatements()[h][sql];
    if (!s)
        s = prepareKept(h, sql);
    const StatementReset reset(s);
    stepRow(db, s);
}
} // namespace

sqlite3* nativeHandle(Database& db)
{
    if (!db.isOpen())
        db.open();
    sqlite3* h = handleOf(db.handle());
    if (!h)
        throw DbError(QStringLiteral("%1: no SQLite handle").arg(db.path()));
    return h;
}

sqlite3_stmt* cachedStatement(Database& db, const QString& sql)
{
    sqlite3* h = nativeHandle(db);
    QHash<QString, sqlite3_stmt*>& cache = statementCache()[h];
    auto it = cache.constFind(sql);
    if (it != cache.constEnd()) {
        sqlite3_reset(*it);
        sqlite3_clear_bindings(*it);
        return *it;
    }
    // Statements built with literal values would pile up: past a few hundred the cache
    // starts again (no caller keeps a statement across another one's preparation).
    if (cache.size() >= 256) {
        for (sqlite3_stmt* old : std::as_const(cache))
            sqlite3_finalize(old);
        cache.clear();
    }
    sqlite3_stmt* s = prepareKept(h, sql);
    cache.insert(sql, s);
    return s;
}

void bindValue(sqlite3_stmt* statement, int index, const QVariant& value)
{
    if (value.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        break;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(statement, index, qint64(value.toULongLong()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(statement, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        sqlite3_bind_blob(statement, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QString t = value.toString();
        sqlite3_bind_text16(statement, index, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
        break;
    }
    }
}

bool stepRow(Database&, sqlite3_stmt* statement)
{
    refuseWhileWaiting(sqlite3_db_handle(statement));
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3* h = sqlite3_db_handle(statement);
    const QString error = QString::fromUtf8(sqlite3_errmsg(h));
    sqlite3_reset(statement);
    statementFailed(h, rc, error, QString::fromUtf8(sqlite3_sql(statement)));
}

void statementFailed(sqlite3* handle, int rc, const QString& cause, const QString& sql, const QString& driverText,
                     const QString& file)
{
    const int code = rc & 0xff;
    QString where = file;
    QString said = cause;
    bool damaged = false;
    if (code == SQLITE_AUTH && !refusedFile.isEmpty()) {
        // A write the authorizer refused: its file was found damaged before.
        where = std::exchange(refusedFile, QString());
        said = damageOf(where).value_or(cause);
        damaged = true;
    } else {
        QStringList files = where.isEmpty() ? filesOfStatement(handle, sql) : QStringList{where};
        if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) {
            if (files.isEmpty()) {
                for (const auto& schemaFile : filesOfConnection(handle))
                    files << schemaFile.second;
            }
            files = damagedAmong(handle, files);
            for (const QString& f : std::as_const(files))
                markDamagedFile(f, cause);
            damaged = !files.isEmpty();
        }
        // A statement on several files names the connection's own (a commit, a full disk).
        where = files.size() == 1 ? files.first() : fileOfSchema(handle, "main");
    }
    QString detail = driverText.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(driverText);
    if (!sql.isEmpty())
        detail += QStringLiteral(" [%1]").arg(sql);
    throw DbError(where, code, said, detail, damaged);
}

QVariant columnValue(sqlite3_stmt* statement, int i)
{
    switch (sqlite3_column_type(statement, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(statement, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, i));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, i)), sqlite3_column_bytes(statement, i));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default:
        return QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(statement, i)),
                       sqlite3_column_bytes16(statement, i) / int(sizeof(QChar)));
    }
}

StatementReset::~StatementReset()
{
    if (m_statement)
        sqlite3_reset(m_statement);
}

HeldStatement::~HeldStatement()
{
    finalize();
}

sqlite3_stmt* HeldStatement::get(Database& db, const QString& sql)
{
    if (m_statement && m_db == &db && m_sql == sql) {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        return m_statement;
    }
    finalize();
    sqlite3* h = nativeHandle(db);
    sqlite3_stmt* s = prepareKept(h, sql);
    m_db = &db;
    m_handle = h;
    m_statement = s;
    m_sql = sql;
    ++m_preparation;
    heldStatements()[h].insert(this);
    return s;
}

void HeldStatement::finalize()
{
    if (!m_statement)
        return;
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    if (auto it = heldStatements().find(m_handle); it != heldStatements().end())
        it->second.erase(this);
    m_handle = nullptr;
}

ReadBurst::ReadBurst(Database& db)
{
    // The server takes no file locks: each read there sees what is committed.
    if (db.onServer())
        return;
    sqlite3* h = nativeHandle(db);
    // Inside a transaction the reads share it already. A burst that cannot begin leaves
    // each read to lock for itself, as it would without one.
    if (!sqlite3_get_autocommit(h) || sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    m_handle = h;
    openBursts().insert(h);
}

ReadBurst::~ReadBurst()
{
    if (m_handle)
        endReadBurst(m_handle);
}

Database::Database(const QString& path)
    : m_path(path)
    , m_connection(QStringLiteral("qv%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{}

std::unique_ptr<Database> Database::readOnly(const QString& path)
{
    auto db = std::make_unique<Database>(path);
    db->m_readOnly = true;
    return db;
}

Database::Database(const ServerAddress& server)
    : m_path(server.display())
    , m_connection(QStringLiteral("qv%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
    , m_server(std::make_unique<ServerAddress>(server))
{}

Database::~Database()
{
    if (m_server)
        setOnServerConnect(*this, {});
    close();
    deleteKeptStatements();
    // Statements their users still hold outlive it: they must not reach back.
    for (Statement* s : std::as_const(m_statements))
        s->m_db = nullptr;
}

bool Database::isOpen() const
{
    if (!QSqlDatabase::contains(m_connection) || !QSqlDatabase::database(m_connection, false).isOpen())
        return false;
    // A server connection that was dropped is open no more: the next use connects again.
    return !m_server || !serverConnectionLost();
}

void Database::open()
{
    openAfter({});
}

bool Database::openAfter(const std::function<bool(sqlite3*)>& firstLook)
{
    if (isOpen())
        return true;
    if (m_server) {
        // Never inside a transaction that went with a lost connection: a statement run on
        // a connection made anew would be stored on its own, outside the transaction.
        if (m_depth > 0)
            failedOnServer(QString(), QStringLiteral("the connection to the server was lost"), QString());
        openServer();
        return true;
    }
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
        ? QSqlDatabase::database(m_connection, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    if (m_readOnly)
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        throw DbError(QStringLiteral("%1: %2").arg(m_path, db.lastError().text()));
    sqlite3* h = handleOf(db);
    if (h) {
        sqlite3_busy_handler(h, waitForLock, h);
        sqlite3_set_authorizer(h, refuseWritesToDamagedFiles, h);
        const QMutexLocker lock(&damageMarks().mutex);
        damageMarks().connections.insert(h);
    }
    ++m_generation;
    if (firstLook && (!h || !firstLook(h))) {
        close();
        return false;
    }
    if (m_readOnly) {
        exec(QStringLiteral("PRAGMA query_only = ON"));
        return true;
    }
    exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    exec(QStringLiteral("PRAGMA synchronous=FULL"));
    return true;
}

StatementWatch::StatementWatch(Database& db, std::function<bool()> stop)
    : m_stop(std::move(stop))
{
    if (db.onServer() || !db.isOpen())
        return;
    m_handle = handleOf(db.handle());
    if (m_handle)
        sqlite3_progress_handler(
            m_handle, 1000, [](void* watch) { return static_cast<StatementWatch*>(watch)->m_stop() ? 1 : 0; }, this);
}

StatementWatch::~StatementWatch()
{
    if (m_handle)
        sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
}

LargeWriteCache::LargeWriteCache(Database& db)
    : m_db(db)
{
    if (db.onServer())
        return;
    m_before = db.scalar(QStringLiteral("PRAGMA cache_size"));
    db.exec(QStringLiteral("PRAGMA cache_size = -262144"));
}

LargeWriteCache::~LargeWriteCache()
{
    if (!m_before.isValid())
        return;
    try {
        m_db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_before.toLongLong()));
    } catch (const DbError& e) {
        logDroppedFailure(e);
    }
}

void Database::close()
{
    m_depth = 0;
    // What was sent ahead of its answer goes with the connection (and its transaction).
    if (m_pipeline)
        m_pipeline->drop();
    releaseStatements();
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (sqlite3* h = handleOf(db)) {
            finalizeStatements(h);
            const QMutexLocker lock(&damageMarks().mutex);
            damageMarks().connections.erase(h);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlDatabase Database::handle() const
{
    if (m_pipeline && !m_pipeline->idle())
        const_cast<Database*>(this)->settle();
    if (t_waitingConnection && !m_server)
        refuseWhileWaiting(handleOf(driverHandle()));
    return driverHandle();
}

void Database::setLockWaitHook(LockWaitHook hook)
{
    lockWaitHook() = std::move(hook);
}

QSqlDatabase Database::driverHandle() const
{
    return QSqlDatabase::database(m_connection, false);
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& params)
{
    if (!isOpen())
        open();
    if (m_server)
        return execOnServer(sql, params);
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        failed(q, sql);
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params.at(i));
    if (!q.exec())
        failed(q, sql);
    return q;
}

void Database::failed(const QSqlQuery& query, const QString& text)
{
    const QString sql = text.isEmpty() ? query.lastQuery() : text;
    const QSqlError error = query.lastError();
    if (m_server)
        failedOnServer(error, sql);
    sqlite3* h = handleOf(handle());
    if (!h)
        throw DbError(QStringLiteral("%1: %2 [%3]").arg(m_path, error.text(), sql));
    bool known = false;
    int rc = error.nativeErrorCode().toInt(&known);
    if (!known)
        rc = sqlite3_errcode(h);
    statementFailed(h, rc, error.databaseText(), sql, error.driverText());
}

bool nextRow(QSqlQuery& query)
{
    if (query.next())
        return true;
    // QSqlQuery::next() says false both past the last row and when a row could not be
    // read; only the error tells them apart.
    const QSqlError error = query.lastError();
    if (!error.isValid())
        return false;
    sqlite3* h = handleOf(query.driver());
    if (!h)
        serverRowFailed(query);
    bool known = false;
    int rc = error.nativeErrorCode().toInt(&known);
    if (!known)
        rc = sqlite3_errcode(h);
    statementFailed(h, rc, error.databaseText(), query.lastQuery(), error.driverText());
}

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = exec(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

void Database::begin()
{
    if (m_depth == 0) {
        m_transactionLost = false;
        m_commitAnswerLost = false;
    }
    if (m_server) {
        // A transaction begun on a dropped connection begins on a new one.
        if (m_depth == 0 && !isOpen())
            open();
        // Its BEGIN goes with its first statement, a savepoint with the next one: neither
        // waits for the server's answer on its own.
        if (m_depth == 0)
            pipeline().beginWith(dialect().beginWrite());
        else
            queueOnServer(QStringLiteral("SAVEPOINT sp%1").arg(m_depth));
    } else if (m_depth == 0) {
        // A write begun during a read burst takes over: the burst only read.
        if (!openBursts().empty())
            if (sqlite3* h = handleOf(handle()))
                endReadBurst(h);
        runTransactionStatement(*this, dialect().beginWrite());
    } else {
        runTransactionStatement(*this, QStringLiteral("SAVEPOINT sp%1").arg(m_depth));
    }
    ++m_depth;
}

void Database::commit()
{
    if (m_server && m_transactionLost) {
        // The transaction went with a lost connection before its end: nothing of it is
        // stored, and that is what is told (not the bookkeeping of the depth). Its levels
        // stay until rolled back.
        throw DbError::fromServer(m_path, SQLITE_IOERR, QStringLiteral("the connection to the server was lost"),
                                  QStringLiteral(" [COMMIT]"), true);
    }
    if (m_depth <= 0)
        throw DbError(QStringLiteral("commit without a transaction"));
    const QString sql = m_depth == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_depth - 1);
    if (m_server && m_depth == 1 && m_pipeline && m_pipeline->beginWaiting()) {
        // Nothing of the transaction reached the server: there is nothing to commit.
        m_pipeline->dropBegin();
    } else if (m_server && m_depth == 1) {
        commitOnServer();
        m_depth = 0;
        return;
    } else if (m_server) {
        // The writes sent ahead go with the COMMIT; the first of them that failed is thrown
        // here, and the transaction stays to be rolled back.
        runOnServer(sql);
    } else
        runTransactionStatement(*this, sql);
    --m_depth;
}

void Database::rollback()
{
    if (m_depth <= 0) {
        m_transactionLost = false;
        return;
    }
    --m_depth;
    // A failed write or commit (an I/O error, a full disk) can make SQLite roll the whole
    // transaction back itself; nothing is left to roll back then, and asking would fail.
    if (sqlite3* h = handleOf(driverHandle()); h && sqlite3_get_autocommit(h))
        return;
    // A server that went away rolled the transaction back with the connection; the levels
    // still open above this one stay lost until their owners roll them back too.
    if (m_server && (m_transactionLost || !isOpen())) {
        m_transactionLost = m_depth > 0;
        if (m_pipeline)
            m_pipeline->drop();
        return;
    }
    if (m_server) {
        if (m_depth == 0 && m_pipeline && m_pipeline->beginWaiting()) {
            m_pipeline->dropBegin(); // nothing of it reached the server
            return;
        }
        if (m_depth == 0) {
            runOnServer(QStringLiteral("ROLLBACK"), true);
        } else {
            runOnServer(QStringLiteral("ROLLBACK TO SAVEPOINT sp%1").arg(m_depth), true);
            runOnServer(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_depth));
        }
        return;
    }
    if (m_depth == 0) {
        exec(QStringLiteral("ROLLBACK"));
    } else {
        exec(QStringLiteral("ROLLBACK TO SAVEPOINT sp%1").arg(m_depth));
        exec(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_depth));
    }
}

void Database::attach(const QString& path, const QString& alias)
{
    if (m_server)
        return;
    // Files are attached outside any transaction; a read burst gives way.
    if (!openBursts().empty())
        if (sqlite3* h = handleOf(handle()))
            endReadBurst(h);
    const QString sql = QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteIdentifier(alias));
    if (!isOpen())
        open();
    QSqlQuery q(handle());
    if (q.prepare(sql)) {
        q.addBindValue(path);
        if (q.exec())
            return;
    }
    // The statement names no file of its own: the one attached is the one at fault.
    const QSqlError error = q.lastError();
    bool known = false;
    int rc = error.nativeErrorCode().toInt(&known);
    if (!known)
        rc = sqlite3_errcode(nativeHandle(*this));
    statementFailed(nativeHandle(*this), rc, error.databaseText(), sql, error.driverText(), path);
}

void Database::detach(const QString& alias)
{
    if (m_server)
        return;
    exec(QStringLiteral("DETACH DATABASE %1").arg(quoteIdentifier(alias)));
}

bool Database::hasTable(const QString& table)
{
    for (const QString& t : tables()) {
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList Database::tables()
{
    QStringList out;
    QSqlQuery q = exec(dialect().listTables());
    while (nextRow(q))
        out << q.value(0).toString();
    return out;
}

QStringList Database::columns(const QString& table)
{
    const QString key = table.toLower();
    auto it = m_columnCache.constFind(key);
    if (it != m_columnCache.constEnd())
        return *it;
    QStringList out;
    QSqlQuery q = exec(dialect().listColumns(), {table});
    while (nextRow(q))
        out << q.value(0).toString();
    if (!out.isEmpty())
        m_columnCache.insert(key, out);
    return out;
}

QString Database::columnName(const QString& table, const QString& column)
{
    const QStringList cols = columns(table);
    for (const QString& c : cols) {
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return c;
    }
    return {};
}

DbError::DbError(const QString& file, int code, const QString& cause, const QString& detail, bool damaged)
    : std::runtime_error(
          (file.isEmpty() ? cause + detail : QStringLiteral("%1: %2%3").arg(file, cause, detail)).toStdString())
    , m_message(file.isEmpty() ? cause : QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), cause))
    , m_file(file)
    , m_cause(cause)
    , m_code(code)
    , m_damaged(damaged)
{}

DbError DbError::fromServer(const QString& database, int code, const QString& cause, const QString& detail,
                            bool unreachable)
{
    DbError e(database, code, cause, detail, false);
    e.m_unreachable = unreachable;
    return e;
}

DbError DbError::refusedByServer(const QString& database, Refusal refusal, const QString& user, const QString& detail)
{
    DbError e(database, SQLITE_CANTOPEN, user, detail, false);
    e.m_unreachable = true;
    e.m_refusal = refusal;
    return e;
}

DbError::DbError(const QString& file, int fault, const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_file(file)
    , m_fault(fault)
{}

bool isDamaged(const QString& path)
{
    return damageOf(path).has_value();
}

void markDamaged(const QString& path, const QString& cause)
{
    markDamagedFile(path, cause);
}

} // namespace qv
