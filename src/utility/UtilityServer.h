#pragma once

#include "platform/Database.h"

#include <optional>

namespace qv {

class App;

// The shop's database server as the maintenance program sees it: the server the data
// folder's station settings name (Networking page), reached on the program's own
// connection, whose locks say to the tills that Utility runs and when it works on the data.
namespace UtilityServer {

// The server the folder's settings name as the place of the shared tables; none when
// they name none (or it is switched off there).
std::optional<ServerAddress> named(App& app);

// The connection to it, the shop's tables made complete (an older layout brought up to
// date by the same writer the tills use). Throws DbError.
Database& connect(App& app, const ServerAddress& server);

// Marks this Utility as running on the server for as long as its connection lasts (the
// tills' start-up then knows a busy flag is real). Elsewhere: another Utility runs on the
// shop's data already. Unreachable: the server did not answer (the folder's tasks go on).
enum class Mark { Held, Elsewhere, Unreachable, NoServer };
Mark markRunning(App& app);

} // namespace UtilityServer

} // namespace qv
