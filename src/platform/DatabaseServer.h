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

// Streams rows into a table of the server with COPY on the connection of `db` (inside its
// transaction, when one is open): `statement` is the COPY ... FROM STDIN, written as the
// server takes it; `next` appends the next rows to its chunk and returns false once no
// more follow, or sets its flag to stop the copy (the server then refuses the copy and
// the transaction with it). False when it was stopped so; throws DbError when the server
// refused a row.
bool copyIntoServer(Database& db, const QString& statement, const std::function<bool(QByteArray& chunk, bool& stop)>& next);

// Streams rows out of the server with COPY on the connection of `db` (inside its
// transaction, when one is open): `statement` is the COPY ... TO STDOUT; `row` hears each
// row as the server sends it (one line of the copy, its end of line included) and returns
// false to stop the copy (the server is asked to stop; a transaction open on the
// connection fails with it). False when it was stopped so; throws DbError when the server
// refused the statement or the connection failed.
bool copyFromServer(Database& db, const QString& statement, const std::function<bool(QByteArrayView row)>& row);

} // namespace qv
