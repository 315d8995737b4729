#pragma once

#include <functional>

class QObject;

namespace qv {

class DataFiles;
class Database;

// `takeBack` runs on every connection the program's DataFiles make to the shop's server
// from now on, for as long as `owner` lives: a connection made anew after the server was
// lost holds none of the session locks of the former one, and what the program still
// holds (a flag across a window, an open sale in hand) is taken back there before any
// other statement.
void onServerConnection(DataFiles& data, QObject* owner, std::function<void(Database&)> takeBack);

// Runs the take-backs registered for `data` on the connection `db` (DataFiles' own).
void takeBackOnServer(const DataFiles& data, Database& db);
// Forgets what was registered for `data` (it goes).
void forgetServerTakeBacks(const DataFiles& data);

} // namespace qv
