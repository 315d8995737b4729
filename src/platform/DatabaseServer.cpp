// The shop's database server behind Database: one connection through Qt's QPSQL driver
// (libpq underneath) reaches every data file, each a schema of one database.

#include "platform/Database.h"
#include "platform/DatabaseServer.h"
#include "platform/ServerPipeline.h"
#include "platform/ServerConnection.h"

#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace qv {

QString ServerAddress::display() const
{
    QString where = host.trimmed().isEmpty() ? QStringLiteral("localhost") : host.trimmed();
    return QStringLiteral("postgresql://%1:%2/%3").arg(where).arg(port).arg(database.trimmed());
}

QStringList serverSchemas()
{
    // Each data file's tables in a schema of its own; names are unique across the files,
    // so a statement finds a table by its bare name whichever file holds it.
    return {QStringLiteral("localtmp"), QStringLiteral("sales"),  QStringLiteral("stock"),
            QStringLiteral("customer"), QStringLiteral("prefs"), QStringLiteral("qvbarcode")};
}

namespace {

// The hooks of the connections to the server, by their Database.
struct ConnectHooks
{
    QMutex mutex;
    QHash<const Database*, std::function<void(Database&)>> hooks;
};

ConnectHooks& connectHooks()
{
    static ConnectHooks h;
    return h;
}

std::function<void(Database&)> connectHookOf(const Database* db)
{
    ConnectHooks& h = connectHooks();
    const QMutexLocker lock(&h.mutex);
    return h.hooks.value(db);
}

PGconn* connectionOf(const QSqlDriver* driver)
{
    const QVariant v = driver ? driver->handle() : QVariant();
    if (!v.isValid())
        return nullptr;
    const char* type = v.typeName();
    if (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0)
        return nullptr;
    return *static_cast<PGconn* const*>(v.constData());
}

bool connectionLost(const QSqlDriver* driver)
{
    PGconn* c = connectionOf(driver);
    return !c || PQstatus(c) != CONNECTION_OK;
}

// Whether a failure means the connection is gone: libpq's own failures carry no SQLSTATE
// (the server closed the connection, a read or write failed), and the server says so of
// itself in class 08 and when it shuts down. libpq notices a closed connection only at
// the next use, so its status alone does not tell.
bool meansLost(const QString& state, bool statusBad)
{
    return statusBad || state.isEmpty() || state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01")
        || state == QLatin1String("57P02") || state == QLatin1String("57P03");
}

// SQLSTATE classes whose meaning a caller acts on, as the SQLite result it knows.
int sqliteCodeOf(const QString& state, bool lost)
{
    if (lost)
        return SQLITE_IOERR;
    if (state == QLatin1String("40P01") || state == QLatin1String("40001") || state == QLatin1String("55P03")
        || state == QLatin1String("57014"))
        return SQLITE_BUSY;
    if (state == QLatin1String("53100"))
        return SQLITE_FULL;
    if (state.startsWith(QLatin1String("23")))
        return SQLITE_CONSTRAINT;
    if (state == QLatin1String("XX001") || state == QLatin1String("XX002"))
        return SQLITE_CORRUPT;
    return SQLITE_ERROR;
}

// The server's own words, without the position marker and hint lines it adds for a
// terminal.
QString firstLine(const QString& text)
{
    QString line = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (line.startsWith(QLatin1String("ERROR:")))
        line = line.mid(6).trimmed();
    return line;
}

[[noreturn]] void raise(const QString& database, const QString& state, const QString& text, const QString& driverText,
                        const QString& sql, bool lost)
{
    const int code = sqliteCodeOf(state, lost);
    QString cause = firstLine(text);
    if (cause.isEmpty())
        cause = firstLine(driverText);
    QString detail;
    if (!state.isEmpty())
        detail += QStringLiteral(" (%1)").arg(state);
    if (!driverText.isEmpty())
        detail += QStringLiteral(" (%1)").arg(driverText);
    if (!sql.isEmpty())
        detail += QStringLiteral(" [%1]").arg(sql);
    throw DbError::fromServer(database, code, cause, detail, code == SQLITE_IOERR);
}

[[noreturn]] void raise(const QString& database, const QSqlError& error, const QString& sql, bool lost)
{
    raise(database, error.nativeErrorCode(), error.databaseText(), error.driverText(), sql, lost);
}

} // namespace

void Database::openServer()
{
    // A connection that was dropped is put away first: its transaction went with it.
    close();
    ++m_generation;
    m_serverLost = false;
    // The driver's handle is held only in this block: a connection is removed again only
    // when no handle of it is left, else the driver warns that it is still in use and every
    // query on it stops working.
    QSqlError refused;
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
        const ServerAddress& s = *m_server;
        if (!s.host.trimmed().isEmpty())
            db.setHostName(s.host.trimmed());
        db.setPort(s.port);
        db.setDatabaseName(s.database.trimmed());
        if (!s.user.trimmed().isEmpty())
            db.setUserName(s.user.trimmed());
        // A server that does not answer is told within seconds, not after the system's TCP
        // timeouts; a lock another till holds is waited for as long as SQLite waits for a
        // file's lock.
        QString options = QStringLiteral("connect_timeout=5;keepalives_idle=10;keepalives_interval=5;keepalives_count=3");
        if (!s.applicationName.isEmpty()) {
            QString name = s.applicationName;
            name.remove(QLatin1Char(';')).remove(QLatin1Char('\'')).remove(QLatin1Char('\\'));
            options += QStringLiteral(";application_name='%1'").arg(name);
        }
        db.setConnectOptions(options);
        opened = db.open();
        if (!opened) {
            refused = db.lastError();
            db.close();
        }
    }
    if (!opened) {
        QSqlDatabase::removeDatabase(m_connection);
        raise(m_path, refused, {}, true);
    }
    try {
        const QStringList setup{QStringLiteral("SET standard_conforming_strings = on"),
                                QStringLiteral("SET lock_timeout = '5s'"),
                                QStringLiteral("SET search_path = %1, public").arg(serverSchemas().join(QStringLiteral(", ")))};
        for (const QString& sql : setup) {
            QSqlQuery q(handle());
            if (!q.exec(sql)) {
                const QSqlError error = q.lastError();
                q = QSqlQuery();
                failedOnServer(error, sql);
            }
        }
        if (const std::function<void(Database&)> onConnect = connectHookOf(this))
            onConnect(*this);
    } catch (...) {
        // Half made: put away, so that the next statement connects again.
        close();
        throw;
    }
}

void setOnServerConnect(const Database& db, std::function<void(Database&)> onConnect)
{
    ConnectHooks& h = connectHooks();
    const QMutexLocker lock(&h.mutex);
    if (onConnect)
        h.hooks.insert(&db, std::move(onConnect));
    else
        h.hooks.remove(&db);
}

bool Database::serverConnectionLost() const
{
    return m_serverLost || connectionLost(driverHandle().driver());
}

ServerPipeline& Database::pipeline()
{
    if (!m_pipeline)
        m_pipeline = std::make_unique<ServerPipeline>(*this);
    return *m_pipeline;
}

void Database::settle()
{
    if (!m_pipeline || m_pipeline->idle())
        return;
    if (!QSqlDatabase::contains(m_connection)) {
        m_pipeline->drop();
        return;
    }
    PGconn* c = connectionOf(driverHandle().driver());
    if (!c) {
        m_pipeline->drop();
        return;
    }
    m_pipeline->settle(c);
}

namespace {

ServerPipeline::Send plainStatement(const QByteArray& text)
{
    return [text](PGconn* c) { return PQsendQueryParams(c, text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0); };
}

} // namespace

void Database::runOnServer(const QString& sql, bool rollingBack)
{
    // A transaction's own statement never runs on a connection made anew: the
    // transaction, and whatever it wrote, went with the one it began on.
    if (!isOpen())
        failedOnServer(QString(), QStringLiteral("the connection to the server was lost"), sql);
    PGconn* c = connectionOf(driverHandle().driver());
    if (!c)
        throw DbError(QStringLiteral("%1: not connected [%2]").arg(m_path, sql));
    const QByteArray text = sql.toUtf8();
    PGresult* r = nullptr;
    if (pipeline().idle()) {
        ServerPipeline::answerReleasesElsewhere(m_pipeline.get());
        ServerPipeline::countRoundTrip();
        r = PQexec(c, text.constData());
    } else {
        r = m_pipeline->run(c, plainStatement(text), sql, rollingBack, rollingBack);
    }
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        PQclear(r);
        return;
    }
    const QString state = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
    const QString said = r ? QString::fromUtf8(PQresultErrorMessage(r)) : QString();
    PQclear(r);
    failedOnServer(state, said.isEmpty() ? QString::fromUtf8(PQerrorMessage(c)) : said, sql);
}

void Database::queueOnServer(const QString& sql)
{
    if (!isOpen())
        open();
    PGconn* c = connectionOf(driverHandle().driver());
    if (!c)
        throw DbError(QStringLiteral("%1: not connected [%2]").arg(m_path, sql));
    pipeline().queue(c, plainStatement(sql.toUtf8()), sql, nullptr);
}

void Database::releaseOnServer(const QString& sql)
{
    if (!isOpen())
        return; // the lock went with the connection
    if (m_depth > 0) {
        // Inside a transaction a statement sent ahead that failed would take the release
        // along with it: it runs with its answer awaited, as any statement.
        scalar(sql);
        return;
    }
    PGconn* c = connectionOf(driverHandle().driver());
    if (!c)
        return;
    pipeline().sendNow(c, sql);
}

QSqlQuery Database::execOnServer(const QString& sql, const QVariantList& params)
{
    // Qt's driver runs one statement at a time, out of pipeline mode.
    settle();
    ServerPipeline::answerReleasesElsewhere(m_pipeline.get());
    ServerPipeline::countRoundTrip();
    QString text;
    try {
        text = serverStatement(sql, params);
    } catch (const std::invalid_argument&) {
        throw DbError(QStringLiteral("%1: %2 values for the placeholders of [%3]").arg(m_path).arg(params.size()).arg(sql));
    }
    QSqlQuery q(handle());
    // The whole result is taken at once: a forward-only query streams its rows, and the
    // driver drops the rest of them when another statement runs on the connection before
    // the last is read, where SQLite reads two statements side by side.
    q.setForwardOnly(false);
    if (!q.exec(text))
        failedOnServer(q.lastError(), text);
    return q;
}

void Database::failedOnServer(const QSqlError& error, const QString& sql)
{
    failedOnServer(error.nativeErrorCode(), error.databaseText(), error.driverText(), sql);
}

void Database::failedOnServer(const QString& state, const QString& text, const QString& sql)
{
    failedOnServer(state, text, {}, sql);
}

void Database::failedOnServer(const QString& state, const QString& text, const QString& driverText, const QString& sql)
{
    const bool lost = meansLost(state, serverConnectionLost());
    if (lost) {
        // The transaction went with the connection; the next statement connects again.
        m_depth = 0;
        m_serverLost = true;
        if (m_pipeline)
            m_pipeline->drop();
    }
    raise(m_path, state, text, driverText, sql, lost);
}

namespace {

// The SQLSTATE and the words of a failed result (or of the connection, without one).
std::pair<QString, QString> copyFailure(PGconn* c, PGresult* r)
{
    const QString state = QString::fromUtf8(r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr);
    const QString text = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(c));
    return std::pair{state, text.isEmpty() ? QString::fromUtf8(PQerrorMessage(c)) : text};
}

// Starts the COPY `statement` on the connection of `db`, which the server must answer with
// `expected` (its copy in or out under way). Throws DbError when it does not.
PGconn* startCopy(Database& db, const QString& statement, ExecStatusType expected)
{
    PGconn* c = connectionOf(db.handle().driver());
    if (!c)
        throw DbError(QStringLiteral("%1: not connected [%2]").arg(db.path(), statement));
    PGresult* r = PQexec(c, statement.toUtf8().constData());
    if (PQresultStatus(r) != expected) {
        const auto [state, text] = copyFailure(c, r);
        PQclear(r);
        db.failedOnServer(state, text, statement);
    }
    PQclear(r);
    return c;
}

// Reads the results that end a copy; the first failure among them, if any.
std::optional<std::pair<QString, QString>> copyEnded(PGconn* c)
{
    std::optional<std::pair<QString, QString>> refused;
    while (PGresult* r = PQgetResult(c)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && !refused)
            refused = copyFailure(c, r);
        PQclear(r);
    }
    return refused;
}

} // namespace

ServerCopyIn::ServerCopyIn(Database& db, const QString& statement)
    : m_db(db)
    , m_statement(statement)
    , m_connection(startCopy(db, statement, PGRES_COPY_IN))
{}

ServerCopyIn::~ServerCopyIn()
{
    stop();
}

void ServerCopyIn::send(QByteArrayView rows)
{
    auto* c = static_cast<PGconn*>(m_connection);
    if (!c || rows.isEmpty())
        return;
    if (PQputCopyData(c, rows.data(), int(rows.size())) != 1) {
        // The connection failed: what the server says of it ends the copy.
        m_connection = nullptr;
        PQputCopyEnd(c, "the copy was stopped");
        const auto refused = copyEnded(c);
        const auto [state, text] = refused.value_or(copyFailure(c, nullptr));
        m_db.failedOnServer(state, text, m_statement);
    }
}

void ServerCopyIn::end()
{
    auto* c = static_cast<PGconn*>(std::exchange(m_connection, nullptr));
    if (!c)
        return;
    PQputCopyEnd(c, nullptr);
    if (const auto refused = copyEnded(c))
        m_db.failedOnServer(refused->first, refused->second, m_statement);
}

bool ServerCopyIn::stop()
{
    auto* c = static_cast<PGconn*>(std::exchange(m_connection, nullptr));
    if (!c)
        return false;
    // Ended before anything else goes on: the connection must not stay in the copy.
    PQputCopyEnd(c, "the copy was stopped");
    copyEnded(c);
    return true;
}

bool copyIntoServer(Database& db, const QString& statement, const std::function<bool(QByteArray& chunk, bool& stop)>& next)
{
    ServerCopyIn copy(db, statement);
    bool stop = false;
    QByteArray chunk;
    for (bool more = true; more && !stop;) {
        chunk.clear();
        more = next(chunk, stop);
        if (!stop)
            copy.send(chunk);
    }
    if (stop) {
        copy.stop();
        return false;
    }
    copy.end();
    return true;
}

bool copyFromServer(Database& db, const QString& statement, const std::function<bool(QByteArrayView row)>& row)
{
    PGconn* c = startCopy(db, statement, PGRES_COPY_OUT);
    bool stopped = false;
    const auto stop = [&] {
        // The rest of the rows are not wanted: the server is asked to end the copy, and
        // what it sent meanwhile is read and dropped.
        stopped = true;
        if (PGcancel* cancel = PQgetCancel(c)) {
            char why[256];
            PQcancel(cancel, why, int(sizeof why));
            PQfreeCancel(cancel);
        }
    };
    int length = 0;
    try {
        char* buffer = nullptr;
        while ((length = PQgetCopyData(c, &buffer, 0)) > 0) {
            const std::unique_ptr<char, void (*)(void*)> held(buffer, PQfreemem);
            if (!stopped && !row(QByteArrayView(buffer, length)))
                stop();
        }
    } catch (...) {
        stop();
        char* buffer = nullptr;
        while (PQgetCopyData(c, &buffer, 0) > 0)
            PQfreemem(buffer);
        copyEnded(c);
        throw;
    }
    std::optional<std::pair<QString, QString>> refused = copyEnded(c);
    if (length == -2 && !refused)
        refused = copyFailure(c, nullptr);
    if (stopped)
        return false;
    if (refused)
        db.failedOnServer(refused->first, refused->second, statement);
    return true;
}

void serverRowFailed(const QSqlQuery& query)
{
    const QSqlDriver* driver = query.driver();
    PGconn* c = connectionOf(driver);
    if (!c)
        throw DbError(QStringLiteral("%1 [%2]").arg(query.lastError().text(), query.lastQuery()));
    const QString database = QStringLiteral("postgresql://%1:%2/%3")
                                 .arg(QString::fromUtf8(PQhost(c)), QString::fromUtf8(PQport(c)), QString::fromUtf8(PQdb(c)));
    const QSqlError error = query.lastError();
    raise(database, error, query.lastQuery(), meansLost(error.nativeErrorCode(), connectionLost(driver)));
}

} // namespace qv
