#include "platform/Database.h"
#include "platform/SqliteStatements.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

#include <chrono>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace qv {

QString quoteIdentifier(const QString& name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

namespace {
QAtomicInt connectionCounter;

// Statements prepared through the C API, per connection; finalized before the connection
// closes (SQLite refuses to close a connection with live statements).
std::unordered_map<sqlite3*, QHash<QString, sqlite3_stmt*>>& statementCache()
{
    static std::unordered_map<sqlite3*, QHash<QString, sqlite3_stmt*>> cache;
    return cache;
}

sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

// How long a statement waits for another station's lock before it fails as busy.
constexpr auto LockWait = std::chrono::milliseconds(5000);

// Waits for another connection's lock by polling it finely. SQLite's own busy timeout
// sleeps ever longer (up to 100 ms a try), so a station that asks while another commits
// sleeps far past that commit's few milliseconds and two busy tills take turns slowly.
// `tries` is 0 at the first call for each lock a statement waits for; a thread waits for
// one lock at a time, so the start of its wait is kept per thread.
int waitForLock(void*, int tries)
{
    thread_local std::chrono::steady_clock::time_point since;
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0)
        since = now;
    else if (now - since >= LockWait)
        return 0;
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

// A statement meant to be kept and used many times. Throws DbError.
sqlite3_stmt* prepareKept(sqlite3* handle, const QString& sql)
{
    sqlite3_stmt* s = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v3(handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(s);
        throw DbError(QStringLiteral("%1 [%2]").arg(error, sql));
    }
    return s;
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

bool stepRow(Database& db, sqlite3_stmt* statement)
{
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const QString error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement)));
    sqlite3_reset(statement);
    throw DbError(QStringLiteral("%1: %2 [%3]").arg(db.path(), error, QString::fromUtf8(sqlite3_sql(statement))));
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

Database::~Database()
{
    close();
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen();
}

void Database::open()
{
    openAfter({});
}

bool Database::openAfter(const std::function<bool(sqlite3*)>& firstLook)
{
    if (isOpen())
        return true;
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
        ? QSqlDatabase::database(m_connection, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    if (!db.open())
        throw DbError(QStringLiteral("%1: %2").arg(m_path, db.lastError().text()));
    sqlite3* h = handleOf(db);
    if (h)
        sqlite3_busy_handler(h, waitForLock, nullptr);
    if (firstLook && (!h || !firstLook(h))) {
        close();
        return false;
    }
    exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    exec(QStringLiteral("PRAGMA synchronous=FULL"));
    return true;
}

void Database::close()
{
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (sqlite3* h = handleOf(db))
            finalizeStatements(h);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_depth = 0;
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_connection, false);
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& params)
{
    if (!isOpen())
        open();
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(QStringLiteral("%1 [%2]").arg(q.lastError().text(), sql));
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params.at(i));
    if (!q.exec())
        throw DbError(QStringLiteral("%1 [%2]").arg(q.lastError().text(), sql));
    return q;
}

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = exec(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

void Database::begin()
{
    if (m_depth == 0) {
        // A write begun during a read burst takes over: the burst only read.
        if (!openBursts().empty())
            if (sqlite3* h = handleOf(handle()))
                endReadBurst(h);
        runTransactionStatement(*this, QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        runTransactionStatement(*this, QStringLiteral("SAVEPOINT sp%1").arg(m_depth));
    }
    ++m_depth;
}

void Database::commit()
{
    if (m_depth <= 0)
        throw DbError(QStringLiteral("commit without a transaction"));
    if (m_depth == 1)
        runTransactionStatement(*this, QStringLiteral("COMMIT"));
    else
        runTransactionStatement(*this, QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_depth - 1));
    --m_depth;
}

void Database::rollback()
{
    if (m_depth <= 0)
        return;
    --m_depth;
    // A failed write or commit (an I/O error, a full disk) can make SQLite roll the whole
    // transaction back itself; nothing is left to roll back then, and asking would fail.
    if (sqlite3* h = handleOf(handle()); h && sqlite3_get_autocommit(h))
        return;
    if (m_depth == 0) {
        exec(QStringLiteral("ROLLBACK"));
    } else {
        exec(QStringLiteral("ROLLBACK TO SAVEPOINT sp%1").arg(m_depth));
        exec(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_depth));
    }
}

void Database::attach(const QString& path, const QString& alias)
{
    // Files are attached outside any transaction; a read burst gives way.
    if (!openBursts().empty())
        if (sqlite3* h = handleOf(handle()))
            endReadBurst(h);
    exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteIdentifier(alias)), {path});
}

void Database::detach(const QString& alias)
{
    exec(QStringLiteral("DETACH DATABASE %1").arg(quoteIdentifier(alias)));
}

bool Database::hasTable(const QString& table)
{
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
                  {table})
               .toInt()
        > 0;
}

QStringList Database::tables()
{
    QStringList out;
    QSqlQuery q = exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    while (q.next())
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
    QSqlQuery q = exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
    while (q.next())
        out << q.value(1).toString();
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

} // namespace qv
