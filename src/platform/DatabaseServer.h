#pragma once

// The server's half of Database, for the platform's own files.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

class QSqlQuery;

namespace qv {

// Throws the DbError of a row the server could not give (the query ran on a server
// connection).
[[noreturn]] void serverRowFailed(const QSqlQuery& query);

class Database;
struct ServerAddress;

// What a connection to the shop's server meets: made, or refused and why (told apart from
// a server that does not answer), as Remote will meet it.
struct ServerProbe
{
    bool connected = false;
    // Why it was refused; None with `connected` false: the server did not answer.
    int refusal = 0; // DbError::Refusal
    // libpq's own words for a failure, for the log only.
    QString detail;
    // Connected and asked: the database holds the shop's tables, and the identity of the
    // shop it belongs to (empty before a station or a move gave it one).
    bool shopTables = false;
    QString identity;
};

// Connects to `server` as Remote does, with libpq's own words kept apart from what it
// found; `lookAtShop`: once connected, also looks whether the shop's tables are there.
// Waits no longer than a connection's own bound.
ServerProbe probeServer(const ServerAddress& server, bool lookAtShop = false);
// The user the station logs in as (the one named, or this program's own user, as libpq
// takes it) and the user this program runs as, whose password file libpq reads.
QString serverUserOf(const ServerAddress& server);
QString programUser();

// Streams rows into a table of the server with COPY on the connection of `db` (inside its
// transaction, when one is open): `statement` is the COPY ... FROM STDIN, written as the
// server takes it; `next` appends the next rows to its chunk and returns false once no
// more follow, or sets its flag to stop the copy (the server then refuses the copy and
// the transaction with it). False when it was stopped so; throws DbError when the server
// refused a row.
bool copyIntoServer(Database& db, const QString& statement, const std::function<bool(QByteArray& chunk, bool& stop)>& next);

// The same fed piece by piece: started by the constructor (throws DbError when the server
// refuses the statement), given rows by send() in COPY's own text and ended by end(), which
// throws the server's refusal of any row. A copy that goes unended (a failure on the way)
// is called off, and the transaction it ran in fails with it. No other statement may run on
// the connection meanwhile.
class ServerCopyIn
{
public:
    ServerCopyIn(Database& db, const QString& statement);
    ~ServerCopyIn();
    ServerCopyIn(const ServerCopyIn&) = delete;
    ServerCopyIn& operator=(const ServerCopyIn&) = delete;

    // Throws DbError when the connection failed.
    void send(QByteArrayView rows);
    void end();
    // Calls the copy off; false when it had ended already.
    bool stop();

private:
    Database& m_db;
    QString m_statement;
    void* m_connection = nullptr; // libpq's, while the copy is under way
};

// Streams rows out of the server with COPY on the connection of `db` (inside its
// transaction, when one is open): `statement` is the COPY ... TO STDOUT; `row` hears each
// row as the server sends it (one line of the copy, its end of line included) and returns
// false to stop the copy (the server is asked to stop; a transaction open on the
// connection fails with it). False when it was stopped so; throws DbError when the server
// refused the statement or the connection failed.
bool copyFromServer(Database& db, const QString& statement, const std::function<bool(QByteArrayView row)>& row);

} // namespace qv
