#include "core/data/ServerLocks.h"

#include "platform/Database.h"
#include "platform/Statement.h"

#include <sqlite3.h>

#include <QHash>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <atomic>

namespace qv {

namespace ServerLocks {

bool busy(const DbError& e)
{
    return e.code() == SQLITE_BUSY && !e.unreachable();
}

namespace {

std::atomic<bool> programsLock{false};

QString call(const char* function, int key, int which)
{
    return QStringLiteral("SELECT %1(%2, %3)").arg(QLatin1String(function)).arg(key).arg(which);
}

} // namespace

bool tryTake(Database& db, int key, int which, Scope scope)
{
    const char* function = scope == Scope::Session             ? "pg_try_advisory_lock"
                           : scope == Scope::SharedSession     ? "pg_try_advisory_lock_shared"
                           : scope == Scope::SharedTransaction ? "pg_try_advisory_xact_lock_shared"
                                                               : "pg_try_advisory_xact_lock";
    return db.scalar(call(function, key, which)).toBool();
}

namespace {

bool waitedInVain(const DbError& e)
{
    return busy(e);
}

// The lock's time for this one statement: it goes back to the connection's own with the
// statement's end (outside a transaction each statement is one).
QString lockTimeFor(int waitMs)
{
    return QStringLiteral("set_config('lock_timeout', '%1ms', true)").arg(std::max(1, waitMs));
}

} // namespace

bool take(Database& db, int key, int which, Scope scope, int waitMs)
{
    if (scope == Scope::Session || scope == Scope::SharedSession)
        return takeAll(db, key, {which}, waitMs, scope);
    // Inside a transaction a free lock is taken as it stands: no wait, nothing to undo.
    if (tryTake(db, key, which, scope))
        return true;
    if (waitMs <= 0)
        return false;
    // A wait that runs out fails the statement, which would fail the whole transaction: it
    // waits under a savepoint, rolled back when it runs out. The lock's time set for the
    // wait lasts to the transaction's end, so the statement sets the connection's own back
    // once the lock is taken.
    const QVariant own = db.scalar(QStringLiteral("SELECT current_setting('lock_timeout')"));
    Transaction wait(db);
    try {
        db.scalar(QStringLiteral("SELECT %1, %2(%3, %4), set_config('lock_timeout', ?, true)")
                      .arg(lockTimeFor(waitMs),
                           QLatin1String(scope == Scope::SharedTransaction ? "pg_advisory_xact_lock_shared"
                                                                           : "pg_advisory_xact_lock"))
                      .arg(key)
                      .arg(which),
                  {own});
    } catch (const DbError& e) {
        if (!waitedInVain(e))
            throw;
        return false;
    }
    wait.commit();
    return true;
}

void giveBack(Database& db, int key, int which, Scope scope)
{
    if (scope == Scope::Transaction || scope == Scope::SharedTransaction || !db.isOpen())
        return; // it goes with the transaction, or went with the connection
    // Its answer only feeds the log: the release goes out at once without waiting for it.
    db.releaseOnServer(call(scope == Scope::SharedSession ? "pg_advisory_unlock_shared" : "pg_advisory_unlock", key, which));
}

namespace {

QString callList(const char* function, int key, const QList<int>& which)
{
    QStringList calls;
    for (int w : which)
        calls << QStringLiteral("%1(%2, %3)").arg(QLatin1String(function)).arg(key).arg(w);
    return calls.join(QStringLiteral(", "));
}

QString callEach(const char* function, int key, const QList<int>& which)
{
    return QStringLiteral("SELECT ") + callList(function, key, which);
}

} // namespace

bool takeAll(Database& db, int key, const QList<int>& which, int waitMs, Scope scope)
{
    if (which.isEmpty())
        return true;
    const bool shared = scope == Scope::SharedSession;
    // The wait is for locks of the statement's own transaction, the session's taken only
    // once all of those are held. A session lock waited for directly can be granted in
    // the instant its wait runs out: the server then fails the statement yet keeps the
    // lock for the session, which nobody gives back, and every other station waits until
    // this one ends. A transaction's lock granted that way goes with the failed statement.
    // The inner select (kept apart by its OFFSET) waits before the outer one takes.
    QStringList takes;
    for (int w : which)
        takes << QStringLiteral("%1(%2, %3)")
                     .arg(QLatin1String(shared ? "pg_try_advisory_lock_shared" : "pg_try_advisory_lock"))
                     .arg(key)
                     .arg(w);
    bool taken = false;
    try {
        taken = db.scalar(QStringLiteral("SELECT %1 FROM (SELECT %2, %3 OFFSET 0) waited")
                              .arg(takes.join(QStringLiteral(" AND ")), lockTimeFor(waitMs),
                                   callList(shared ? "pg_advisory_xact_lock_shared" : "pg_advisory_xact_lock", key,
                                            which)))
                    .toBool();
    } catch (const DbError& e) {
        if (!waitedInVain(e))
            throw;
        return false; // nothing of the session's was taken
    }
    if (taken)
        return true;
    // Not met while this station held the transaction's locks; those taken go back (one
    // this connection never took is passed over by the server).
    giveBackEach(db, key, which, scope);
    return false;
}

void sendTakesAhead(Database& db, int key, const QList<int>& which, int waitMs, Scope scope)
{
    if (which.isEmpty())
        return;
    // The connection's lock time is read first and set again last, so that only these
    // waits are bounded by `waitMs`; each select kept apart by its OFFSET runs before the
    // one around it.
    Statement& take = keptStatement(
        db, QStringLiteral("SELECT set_config('lock_timeout', own, true) FROM (SELECT own, %1, %2 FROM "
                           "(SELECT current_setting('lock_timeout') AS own OFFSET 0) connection OFFSET 0) waited")
                .arg(lockTimeFor(waitMs), callList(scope == Scope::SharedTransaction ? "pg_advisory_xact_lock_shared"
                                                                                   : "pg_advisory_xact_lock",
                                                    key, which)));
    take.sendAhead();
    // Its answer is only awaited for its failure, which the next read throws all the same.
    take.reset();
}

void giveBackEach(Database& db, int key, const QList<int>& which, Scope scope)
{
    if (which.isEmpty() || !db.isOpen())
        return;
    db.releaseOnServer(
        callEach(scope == Scope::SharedSession ? "pg_advisory_unlock_shared" : "pg_advisory_unlock", key, which));
}

QList<Holder> heldElsewhere(Database& db, int key, int which)
{
    // Advisory locks belong to one database of the server: only this shop's count. The
    // pair of numbers is stored as (classid, objid) with objsubid 2.
    QSqlQuery q = db.exec(QStringLiteral("SELECT a.application_name FROM pg_locks l "
                                         "JOIN pg_stat_activity a ON a.pid = l.pid "
                                         "WHERE l.locktype = 'advisory' AND l.granted "
                                         "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                                         "AND l.classid = %1 AND l.objid = %2 AND l.objsubid = 2 "
                                         "AND l.pid <> pg_backend_pid() ORDER BY a.backend_start, a.pid")
                              .arg(key)
                              .arg(which));
    QList<Holder> holders;
    while (nextRow(q)) {
        const QString name = q.value(0).toString().trimmed();
        const qsizetype space = name.indexOf(QLatin1Char(' '));
        Holder h;
        h.program = space < 0 ? name : name.left(space);
        h.station = space < 0 ? QString() : name.mid(space + 1).trimmed();
        holders << h;
    }
    return holders;
}

QList<int> heldAloneElsewhere(Database& db, int key, const QList<int>& which)
{
    if (which.isEmpty())
        return {};
    QStringList numbers;
    for (int w : which)
        numbers << QString::number(w);
    // As heldElsewhere() asks it; a lock taken alone is the advisory ExclusiveLock.
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT l.objid::bigint FROM pg_locks l "
                                         "WHERE l.locktype = 'advisory' AND l.granted AND l.mode = 'ExclusiveLock' "
                                         "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                                         "AND l.classid = %1 AND l.objid IN (%2) AND l.objsubid = 2 "
                                         "AND l.pid <> pg_backend_pid()")
                              .arg(key)
                              .arg(numbers.join(QStringLiteral(", "))));
    QList<int> held;
    while (nextRow(q))
        held << int(q.value(0).toLongLong());
    QList<int> inOrder;
    for (int w : which) {
        if (held.contains(w))
            inOrder << w;
    }
    return inOrder;
}

QString heldElsewhereCondition(int key, const QString& whichExpression)
{
    // As heldElsewhere() asks it, the pair stored as (classid, objid) with objsubid 2.
    return QStringLiteral("EXISTS (SELECT 1 FROM pg_locks l WHERE l.locktype = 'advisory' AND l.granted "
                          "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                          "AND l.classid = %1 AND l.objid::bigint = (%2) AND l.objsubid = 2 "
                          "AND l.pid <> pg_backend_pid())")
        .arg(key)
        .arg(whichExpression);
}

void setProgramsLockTaken(bool taken)
{
    programsLock = taken;
}

bool programsLockTaken()
{
    return programsLock;
}

bool enterAsProgram(Database& db)
{
    // The connections that hold it now, by the generation of their connection.
    static QHash<const Database*, std::pair<quint64, QString>> held;
    const std::pair<quint64, QString> now{db.generation(), db.path()};
    if (held.value(&db) == now)
        return true;
    if (!tryTake(db, ProgramsKey, 0, Scope::SharedSession)) {
        held.remove(&db);
        return false;
    }
    held.insert(&db, now);
    return true;
}

} // namespace ServerLocks

} // namespace qv
