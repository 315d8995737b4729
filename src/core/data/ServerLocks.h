#pragma once

#include <QList>
#include <QString>

namespace qv {

class App;
class Database;
class DbError;

// The locks programs take on the shop's database server, where the folder's lock files
// reach only the programs of one computer. Each is a PostgreSQL advisory lock of the
// shop's database under a key pair (what it guards, which one): a lock of a session goes
// with its connection, so a till that dies or loses the server frees what it held
// without anyone resetting anything.
namespace ServerLocks {

// The interlock flags 1..3 (the second number is the flag).
constexpr int FlagKey = 7102;
// The programs on the shop's data: each running till and label writer holds this key
// shared on its connection for its whole run; Utility takes it exclusively for a task
// that replaces or rewrites the shop's data, refused while any program holds it.
constexpr int ProgramsKey = 7103;
// A running Utility holds this key for its whole run.
constexpr int UtilityKey = 7104;
// The open sale a till has in hand (the second number is its transaction number).
constexpr int OpenSaleKey = 7105;

// What is said of the shop's database while Utility works on it (after its address).
constexpr int UtilityWorkingText = 2930;

enum class Scope {
    Session,       // held until given back or the connection ends
    SharedSession, // as Session, shared with others who take it shared
    Transaction,   // held until the connection's transaction ends (commit or roll-back)
    SharedTransaction, // as Transaction, shared with others who take it shared
};

// Takes the lock without waiting: true when taken (or held by this connection already).
// Throws DbError when the server cannot be asked.
bool tryTake(Database& db, int key, int which, Scope scope);
// Takes the lock, waiting for it at most `waitMs`: the server wakes the waiter the moment
// the holder lets go, so no station sleeps past a freed lock. Taken shared, it waits only
// for one who holds it alone (or waits to). True when taken (or held by this connection
// already); false when another held it all that time, or when the server broke a wait of
// two stations for each other. A wait that runs out inside a transaction leaves the
// transaction as it was; a session's lock is waited for outside a transaction only.
// Throws DbError when the server cannot be asked.
bool take(Database& db, int key, int which, Scope scope, int waitMs);
// Gives back one session take (Session or SharedSession); a lock no longer held (the
// connection was made anew) is passed over.
void giveBack(Database& db, int key, int which, Scope scope);

// Takes the session locks (`key`, each of `which`) all or none in one statement, alone
// (Session) or shared (SharedSession), waiting for each at most `waitMs` as take() does:
// true when all are taken; false when one stayed busy, and then none of them is held, not
// even one the server granted as the wait ran out. Outside a transaction only.
bool takeAll(Database& db, int key, const QList<int>& which, int waitMs, Scope scope = Scope::Session);
// Inside a transaction of `db`: takes the locks (`key`, each of `which`) for the
// transaction in a statement sent ahead of its answer, which comes with the transaction's
// next read (see Statement::sendAhead), each waited for at most `waitMs`. A lock still busy
// then fails that read and the transaction with it (busy() says so); the transaction's
// own lock time is as before for its other statements. `scope` is Transaction or
// SharedTransaction: taken shared, a lock waits only for one who holds it alone.
// Throws DbError.
void sendTakesAhead(Database& db, int key, const QList<int>& which, int waitMs, Scope scope = Scope::Transaction);
// Whether a failure is a wait for a lock that ran out (or a wait of two stations for each
// other that the server broke): the lock is busy, nothing else went wrong.
bool busy(const DbError& e);
// Gives back one session take (Session or SharedSession) of each of `which` in one
// statement, not waiting for it.
void giveBackEach(Database& db, int key, const QList<int>& which, Scope scope = Scope::Session);

// A program holding a lock of the shop's database, as its connection names itself.
struct Holder
{
    QString program; // "Quorva"
    QString station; // the computer's name
    bool operator==(const Holder&) const = default;
};
// The connections other than `db`'s that hold the lock (any mode), oldest first.
QList<Holder> heldElsewhere(Database& db, int key, int which);
// Those of `which` that a connection other than `db`'s holds alone, in their order.
QList<int> heldAloneElsewhere(Database& db, int key, const QList<int>& which);
// The same as an SQL condition over `whichExpression` (a column of the rows a statement
// reads): true while a connection other than the statement's own holds the lock. A list of
// rows then says of each whether another program holds it in the one round trip.
QString heldElsewhereCondition(int key, const QString& whichExpression);

// Whether the programs of this run take the programs' lock on the shop's database when
// they connect (the till and the label writer do; Utility and the tests' own stations do
// not, unless they say so).
void setProgramsLockTaken(bool taken);
bool programsLockTaken();

// Takes the programs' lock shared on the connection of a program that holds it, once for
// each connection made (a connection made anew after the server was lost takes it again).
// False when Utility holds it for a task: the program must not work on the data now.
bool enterAsProgram(Database& db);

} // namespace ServerLocks

} // namespace qv
