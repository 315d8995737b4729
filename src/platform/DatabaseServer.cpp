// The shop's database server behind Database: one connection through Qt's QPSQL driver
// (libpq underneath) reaches every data file, each a schema of one database.

#include "platform/Database.h"
#include "platform/DatabaseServer.h"
#include "platform/ServerPipeline.h"
#include "platform/ServerConnection.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>

#include <poll.h>
#include <pwd.h>
#include <unistd.h>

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

// Whether the server closed the connection already (a statement sent now is never read).
bool peerClosed(PGconn* c)
{
    const int fd = c ? PQsocket(c) : -1;
    if (fd < 0)
        return true;
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLRDHUP | POLLERR));
}

// How long a connection may take to be made before the server counts as not answering.
constexpr int connectSeconds = 5;
// The shortest bound libpq keeps to (a shorter one is taken as 2 s).
constexpr int shortestConnectSeconds = 2;

// The bound of a connection made now: its own, never longer than the bound on an answer
// (a connection is waited for as an answer is), and less when the press it is made for has
// less left (ServerWait::Until).
int connectSecondsNow()
{
    const int limitMs = ServerWait::limitMs(); // 0: answers are waited for without end
    const qint64 bound = limitMs > 0 ? std::clamp<qint64>(limitMs / 1000, shortestConnectSeconds, connectSeconds)
                                     : connectSeconds;
    const auto until = ServerWait::until();
    if (until == std::chrono::steady_clock::time_point::max())
        return int(bound);
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(until - std::chrono::steady_clock::now()).count();
    return int(std::clamp<qint64>(left, shortestConnectSeconds, bound));
}

std::function<void(bool)>& lookUpHook()
{
    static std::function<void(bool)> hook;
    return hook;
}

void lookUpGoesOn(bool looking)
{
    if (lookUpHook())
        lookUpHook()(looking);
}

// While it lives, the program shows that a lost answer is being looked up.
struct LookUpShown
{
    LookUpShown() { lookUpGoesOn(true); }
    ~LookUpShown() { lookUpGoesOn(false); }
    LookUpShown(const LookUpShown&) = delete;
    LookUpShown& operator=(const LookUpShown&) = delete;
};

// The refusal a connection's failure tells of: the server's own SQLSTATE (libpq's verbose
// words carry it), libpq's note that no password was found, or a certificate refused.
DbError::Refusal refusalOf(PGconn* c)
{
    if (PQconnectionNeedsPassword(c))
        return DbError::Refusal::NoPassword;
    const QString said = QString::fromUtf8(PQerrorMessage(c));
    // "FATAL:  3D000: database ..." (the severity, in the server's language, is no code).
    static const QRegularExpression stateAt(QStringLiteral(":\\s+([0-9A-Z]{5})(?=:)"));
    QString state;
    for (QRegularExpressionMatchIterator it = stateAt.globalMatch(said); it.hasNext() && state.isEmpty();) {
        const QString code = it.next().captured(1);
        if (std::any_of(code.cbegin(), code.cend(), [](QChar ch) { return ch.isDigit(); }))
            state = code;
    }
    if (state == QLatin1String("28P01") || state == QLatin1String("28000"))
        return DbError::Refusal::LogIn;
    if (state == QLatin1String("3D000"))
        return DbError::Refusal::NoDatabase;
    // A certificate is refused by this side (OpenSSL's words, not the server's).
    if (state.isEmpty() && said.contains(QLatin1String("certificate"), Qt::CaseInsensitive))
        return DbError::Refusal::Certificate;
    return DbError::Refusal::None;
}

} // namespace

QString programUser()
{
    const passwd* pw = ::getpwuid(::geteuid());
    if (pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::fromLocal8Bit(qgetenv("USER"));
}

QString serverUserOf(const ServerAddress& server)
{
    const QString named = server.user.trimmed();
    if (!named.isEmpty())
        return named;
    const QByteArray fromEnvironment = qgetenv("PGUSER");
    return fromEnvironment.isEmpty() ? programUser() : QString::fromLocal8Bit(fromEnvironment);
}

ServerProbe probeServer(const ServerAddress& server, bool lookAtShop)
{
    ServerProbe probe;
    QList<QByteArray> keys;
    QList<QByteArray> values;
    const auto add = [&](const char* key, const QString& value) {
        if (value.isEmpty())
            return;
        keys << QByteArray(key);
        values << value.toUtf8();
    };
    add("host", server.host.trimmed());
    add("port", QString::number(server.port));
    add("dbname", server.database.trimmed());
    add("user", server.user.trimmed());
    add("application_name", server.applicationName);
    QList<const char*> k;
    QList<const char*> v;
    for (int i = 0; i < keys.size(); ++i) {
        k << keys.at(i).constData();
        v << values.at(i).constData();
    }
    k << nullptr;
    v << nullptr;
    // The name is only ever a name: never read as a connection string.
    PGconn* c = PQconnectStartParams(k.constData(), v.constData(), 0);
    if (!c)
        return probe;
    PQsetErrorVerbosity(c, PQERRORS_VERBOSE);
    QElapsedTimer took;
    took.start();
    PostgresPollingStatusType polled = PGRES_POLLING_WRITING;
    while (polled != PGRES_POLLING_OK && polled != PGRES_POLLING_FAILED && PQstatus(c) != CONNECTION_BAD) {
        const int left = connectSeconds * 1000 - int(took.elapsed());
        const int fd = PQsocket(c);
        if (left <= 0 || fd < 0)
            break;
        pollfd p{fd, short(polled == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        if (::poll(&p, 1, std::min(left, 100)) == 0)
            continue;
        polled = PQconnectPoll(c);
    }
    if (PQstatus(c) == CONNECTION_OK) {
        probe.connected = true;
        if (lookAtShop) {
            PGresult* r = ServerWait::run(c, [](PGconn* conn) {
                return PQsendQuery(conn, "SELECT to_regclass('sales.summary') IS NOT NULL AND to_regclass('stock.inventory') IS NOT NULL");
            });
            probe.shopTables = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && qstrcmp(PQgetvalue(r, 0, 0), "t") == 0;
            PQclear(r);
            if (probe.shopTables) {
                // A record laid out before shops had an identity has no column for it: none then.
                r = ServerWait::run(c, [](PGconn* conn) {
                    return PQsendQuery(conn, "SELECT shopidentity FROM prefs.global WHERE COALESCE(shopidentity, '') <> '' LIMIT 1");
                });
                if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
                    probe.identity = QString::fromUtf8(PQgetvalue(r, 0, 0)).trimmed();
                PQclear(r);
            }
        }
    } else if (polled == PGRES_POLLING_FAILED || PQstatus(c) == CONNECTION_BAD) {
        probe.refusal = int(refusalOf(c));
        probe.detail = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    } else {
        probe.detail = QStringLiteral("no answer within %1 s").arg(connectSeconds);
    }
    PQfinish(c);
    return probe;
}

void Database::openServer()
{
    // A connection that was dropped is put away first: its transaction went with it.
    close();
    ++m_generation;
    m_serverLost = false;
    m_backendPid = 0;
    // The driver's handle is held only in this block: a connection is removed again only
    // when no handle of it is left, else the driver warns that it is still in use and every
    // query on it stops working.
    QSqlError refused;
    bool opened = false;
    const int seconds = connectSecondsNow();
    QElapsedTimer took;
    took.start();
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
        QString options = QStringLiteral("connect_timeout=%1;keepalives_idle=10;keepalives_interval=5;keepalives_count=3")
                              .arg(seconds);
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
        // A refusal comes at once, a server that does not answer only after the
        // connection's bound: only the first is worth asking again why.
        if (took.elapsed() < seconds * 1000 - 500) {
            const ServerProbe probe = probeServer(*m_server);
            if (probe.refusal != int(DbError::Refusal::None)) {
                throw DbError::refusedByServer(m_path, DbError::Refusal(probe.refusal), serverUserOf(*m_server),
                                               QStringLiteral(" (%1) (%2)").arg(refused.text(), probe.detail));
            }
        }
        raise(m_path, refused, {}, true);
    }
    try {
        // In one round trip: the session's settings, and what a lost COMMIT is looked up by
        // (this session, to be ended first, and whether the database keeps write marks).
        const QString setup = QStringLiteral(
            "SET standard_conforming_strings = on; SET lock_timeout = '5s'; SET search_path = %1, public; "
            "SELECT pg_backend_pid(), (SELECT backend_start::text FROM pg_stat_activity WHERE pid = pg_backend_pid()), "
            "to_regclass('qv_meta.write_marks') IS NOT NULL")
                                  .arg(serverSchemas().join(QStringLiteral(", ")));
        PGconn* c = connectionOf(driverHandle().driver());
        const QByteArray text = setup.toUtf8();
        PGresult* r = ServerWait::run(c, [&text](PGconn* conn) { return PQsendQuery(conn, text.constData()); });
        if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1) {
            const QString state = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
            const QString said = r ? QString::fromUtf8(PQresultErrorMessage(r)) : QString();
            PQclear(r);
            failedOnServer(state, said.isEmpty() ? QString::fromUtf8(PQerrorMessage(c)) : said, setup);
        }
        m_backendPid = QByteArray(PQgetvalue(r, 0, 0)).toInt();
        m_backendStart = QString::fromUtf8(PQgetvalue(r, 0, 1));
        m_marksKept = qstrcmp(PQgetvalue(r, 0, 2), "t") == 0;
        m_marksKnown = true;
        PQclear(r);
        // The session of a connection that was lost may still be at work on the server (it
        // has not noticed yet, or holds what it was sent): it is ended before this one takes
        // anything back, so that its locks are free and its transaction settled.
        m_lostSessionEnded = m_lostPid == 0;
        if (m_lostPid > 0) {
            const QByteArray pid = QByteArray::number(m_lostPid);
            const QByteArray started = m_lostStart.toUtf8();
            // Within what is left of the press's bound, when it has one.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  ServerWait::until() - std::chrono::steady_clock::now())
                                  .count();
            const QByteArray wait = QByteArray::number(
                std::max<qint64>(1000, std::min<qint64>(ServerWait::limitMs() / 2, left - 500)));
            const char* values[] = {pid.constData(), started.constData(), wait.constData()};
            PGresult* ended = ServerWait::run(c, [&values](PGconn* conn) {
                return PQsendQueryParams(conn,
                                         "SELECT count(*) FILTER (WHERE NOT pg_terminate_backend(pid, $3::bigint)) "
                                         "FROM pg_stat_activity WHERE pid = $1::int AND backend_start::text = $2",
                                         3, nullptr, values, nullptr, nullptr, 0);
            });
            if (PQresultStatus(ended) == PGRES_TUPLES_OK && PQntuples(ended) == 1 && qstrcmp(PQgetvalue(ended, 0, 0), "0") == 0)
                m_lostSessionEnded = true;
            else
                qWarning("the session %d of a lost connection to %s could not be ended: %s", m_lostPid, qPrintable(m_path),
                         ended ? PQresultErrorMessage(ended) : PQerrorMessage(c));
            PQclear(ended);
            m_lostPid = 0;
        }
        if (const std::function<void(Database&)> onConnect = connectHookOf(this))
            onConnect(*this);
    } catch (...) {
        // Half made: put away, so that the next statement connects again.
        close();
        throw;
    }
}

void Database::commitOnServer()
{
    // A COMMIT in doubt is looked up before this one's mark replaces its own.
    if (m_commitInDoubt)
        settleCommitInDoubt();
    if (!m_marksKnown) {
        // Asked once a connection after the tables changed (at its start otherwise).
        m_marksKept = scalar(QStringLiteral("SELECT to_regclass('qv_meta.write_marks') IS NOT NULL")).toBool();
        m_marksKnown = true;
    }
    if (m_writer.isEmpty())
        m_writer = QUuid::createUuid().toByteArray(QUuid::Id128);
    // The mark goes with the COMMIT in its round trip: this writer's own row, so no other
    // till ever waits for it; a transaction that wrote nothing leaves none (and its
    // COMMIT stays as cheap as a read's).
    const quint64 mark = ++m_marks;
    if (m_marksKept) {
        queueOnServer(QStringLiteral("INSERT INTO qv_meta.write_marks (writer, mark) SELECT '%1', %2 "
                                     "WHERE pg_current_xact_id_if_assigned() IS NOT NULL "
                                     "ON CONFLICT (writer) DO UPDATE SET mark = EXCLUDED.mark, at = now()")
                          .arg(QString::fromLatin1(m_writer))
                          .arg(mark));
    }
    // A server that already closed the connection (it stopped) never gets the COMMIT:
    // nothing to look up then.
    m_commitAnswerLost = false;
    const bool reaches = m_marksKept && !peerClosed(connectionOf(driverHandle().driver()));
    const int pid = m_backendPid;
    const QString started = m_backendStart;
    // The press that stores waits one bound in all, the look-up of a lost answer included:
    // the COMMIT (with the writes sent ahead, which may wait for another till's row lock)
    // is given two thirds of it, the look-up what is left.
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::milliseconds bound(ServerWait::limitMs());
    const auto pressEnds = std::min(now + bound, ServerWait::until());
    try {
        // The writes sent ahead go with the COMMIT; the first of them that failed is thrown
        // here, and the transaction stays to be rolled back.
        const ServerWait::Until commitEnds(reaches ? now + bound * 2 / 3 : pressEnds);
        runOnServer(QStringLiteral("COMMIT"));
    } catch (DbError& e) {
        if (!e.unreachable() || !reaches)
            throw;
        // The connection broke with the COMMIT sent: the server may have made it and only
        // its answer be lost. Nothing is told before it is looked up, and the operator sees
        // meanwhile that it is being looked up. The transaction has ended either way, so
        // the look-up connects anew.
        m_depth = 0;
        const ServerWait::Until lookUpEnds(pressEnds);
        const LookUpShown shown;
        bool made = false;
        try {
            made = committedDespiteLoss(pid, started, mark);
        } catch (const DbError& asked) {
            qWarning("the outcome of a COMMIT could not be looked up: %s", asked.what());
            // Looked up again once the server answers, before anything is written again.
            m_commitInDoubt = CommitInDoubt{mark, pid, started};
            m_doubtSettled.reset();
            // The COMMIT's own failure goes on, now told as not known (not the look-up's,
            // which would say that nothing was stored).
            e.setOutcomeUnknown();
            throw e;
        }
        if (!made)
            throw;
        m_transactionLost = false;
        m_commitAnswerLost = true;
        qWarning("the answer to a COMMIT was lost; the COMMIT was made (%s)", e.what());
    }
}

bool Database::committedDespiteLoss(int pid, const QString& started, quint64 mark)
{
    // A server that restarts is given what is left of the press's bound to come back, a
    // connection tried while there is time for one to be made.
    const auto ends = ServerWait::until() == std::chrono::steady_clock::time_point::max()
        ? std::chrono::steady_clock::now() + std::chrono::milliseconds(ServerWait::limitMs())
        : ServerWait::until();
    const auto left = [ends] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(ends - std::chrono::steady_clock::now()).count();
    };
    for (;;) {
        try {
            open();
            break;
        } catch (const DbError& e) {
            if (!e.unreachable() || e.refusal() != DbError::Refusal::None || left() < shortestConnectSeconds * 1000 + 200)
                throw;
            lookUpGoesOn(true);
            QThread::msleep(200);
        }
    }
    // The session that was sent the COMMIT was ended by the connection made anew (see
    // openServer), so its transaction is either made or gone for good.
    if (pid > 0 && !m_lostSessionEnded)
        throw DbError::fromServer(m_path, SQLITE_IOERR, QStringLiteral("the session of the lost COMMIT did not end"),
                                  QStringLiteral(" (%1, %2)").arg(pid).arg(started), true);
    const QVariant made = scalar(QStringLiteral("SELECT mark FROM qv_meta.write_marks WHERE writer = ?"),
                                 {QString::fromLatin1(m_writer)});
    return made.isValid() && made.toULongLong() == mark;
}

Database::LostCommit Database::lostCommitOutcome()
{
    if (m_commitInDoubt)
        settleCommitInDoubt();
    if (!m_doubtSettled)
        return LostCommit::None;
    const bool made = *std::exchange(m_doubtSettled, std::nullopt);
    return made ? LostCommit::Made : LostCommit::NotMade;
}

void Database::settleCommitInDoubt()
{
    const CommitInDoubt doubt = *m_commitInDoubt;
    // Until it can be told, every failure says that what was sent may be stored.
    const auto inDoubt = [this](const QString& why) {
        DbError e = DbError::fromServer(m_path, SQLITE_IOERR, why, QStringLiteral(" [COMMIT]"), true);
        e.setOutcomeUnknown();
        return e;
    };
    if (m_depth > 0)
        throw inDoubt(QStringLiteral("the outcome of a COMMIT is looked up outside a transaction only"));
    bool ended = false;
    quint64 found = 0;
    bool marked = false;
    try {
        if (!isOpen())
            open(); // ends the session of the lost connection first, when it is still there
        // The session the COMMIT was sent on, should it still be there, is ended first;
        // then the COMMIT is made or gone for good, and its mark (read after) tells which.
        ended = scalar(QStringLiteral("SELECT count(*) FILTER (WHERE NOT pg_terminate_backend(pid, 2000)) = 0 "
                                      "FROM pg_stat_activity WHERE pid = ? AND backend_start::text = ?"),
                       {doubt.pid, doubt.started})
                    .toBool();
        if (ended) {
            const QVariant mark = scalar(QStringLiteral("SELECT mark FROM qv_meta.write_marks WHERE writer = ?"),
                                         {QString::fromLatin1(m_writer)});
            marked = mark.isValid() && !mark.isNull();
            found = mark.toULongLong();
        }
    } catch (DbError& e) {
        e.setOutcomeUnknown();
        throw;
    }
    if (!ended)
        throw inDoubt(QStringLiteral("the session of the lost COMMIT did not end"));
    m_commitInDoubt.reset();
    m_doubtSettled = marked && found == doubt.mark;
    qWarning("the COMMIT whose outcome was not known was %s", *m_doubtSettled ? "made" : "not made");
}

void setCommitLookUpHook(std::function<void(bool looking)> hook)
{
    lookUpHook() = std::move(hook);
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
        ServerPipeline::countRoundTrip(sql);
        r = ServerWait::run(c, plainStatement(text));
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
    ServerPipeline::countRoundTrip(sql);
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
    bool done = false;
    {
        // Qt's driver waits inside libpq: bounded, though the windows do not repaint there.
        const ServerWait bound(connectionOf(driverHandle().driver()));
        done = q.exec(text);
    }
    if (!done)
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
        // The transaction went with the connection. Its levels stay open, every statement
        // of theirs refused, until their owners roll them back: only then does the next
        // statement connect again (one on a connection made anew meanwhile would be stored
        // on its own, outside the transaction it belongs to).
        if (m_depth > 0)
            m_transactionLost = true;
        if (m_backendPid > 0) {
            m_lostPid = std::exchange(m_backendPid, 0);
            m_lostStart = m_backendStart;
        }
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
    PGresult* r = ServerWait::run(c, plainStatement(statement.toUtf8()));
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
    ServerWait bound(c);
    while ((bound.wait(), true)) {
        PGresult* r = PQgetResult(c);
        if (!r)
            break;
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
        for (;;) {
            length = PQgetCopyData(c, &buffer, 1);
            if (length == 0) {
                // No whole row yet: a bounded wait for the next ones (the bound shuts the
                // connection of a server that stopped sending, and the read then fails).
                const ServerWait bound(c);
                pollfd p{PQsocket(c), POLLIN, 0};
                ::poll(&p, 1, -1);
                if (PQconsumeInput(c))
                    continue;
                length = -2;
            }
            if (length <= 0)
                break;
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
