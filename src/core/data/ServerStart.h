#pragma once

namespace qv {

class DataFiles;
class Database;
struct ServerAddress;

// The shop's server connected and settled where a start settles its store (Remote,
// Utility's start): the program's lock taken there and, on the run's first connection, its
// tables made complete. Naming a table afterwards (DataFiles::server) is a look-up that
// never connects. Throws DbError (unreachable() when the server does not answer); the next
// statement tries again.
Database& connectServer(DataFiles& data, const ServerAddress& address);

} // namespace qv
