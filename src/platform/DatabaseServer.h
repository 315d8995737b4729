#pragma once

// The server's half of Database, for the platform's own files.

class QSqlQuery;

namespace qv {

// Throws the DbError of a row the server could not give (the query ran on a server
// connection).
[[noreturn]] void serverRowFailed(const QSqlQuery& query);

} // namespace qv
