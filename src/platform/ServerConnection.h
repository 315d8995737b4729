#pragma once

#include <functional>

namespace qv {

class Database;

// What runs on every connection a Database makes to the shop's server, the first and
// each one made anew after the server was lost, before any statement of its user: session
// locks go with a lost connection, and what the program still holds is taken back there.
// A DbError it throws closes the connection again and is thrown by the statement that
// connected. Set for as long as the Database lives (an empty function clears it).
void setOnServerConnect(const Database& db, std::function<void(Database&)> onConnect);

// Called with true as the answer to a COMMIT on the server that was lost is looked up (and
// again now and then while it is), with false once the look-up is over: it shows the
// operator why the press takes so long. One for the whole program; empty: nothing shown.
void setCommitLookUpHook(std::function<void(bool looking)> hook);

} // namespace qv
