#pragma once

#include <QString>

namespace qv {

class App;
class Database;
struct ServerAddress;

// Which shop a database belongs to, and where a shop that left its data folder went.
//
// A shop's record (`Global`) carries an identity, given to it the first time a station or
// Utility's move meets the shop's database on a server, and carried with the record when
// the shop moves between its folder and its server. A station keeps the identity of the
// shop whose server it joined; Remote asks before it joins a database that carries another
// one. After a move to the server the folder's record names the server the shop went to,
// and Local refuses to sell from the copies left in the folder until the shop is moved back.
namespace ShopIdentity {

// The identity of the shop whose database `server` is; one is given to it when it has none
// yet, in the same statement, so that two stations joining a new database at once agree.
QString ofServer(Database& server);

// The shop this station works for: the identity kept at its last join of a server, else the
// identity of the shop its data folder holds (empty when neither was ever given one).
QString expected(App& app);

// The station keeps `identity` as the shop it works for.
void keep(App& app, const QString& identity);

// The server the shop of this data folder was moved to ("postgresql://host:port/db"), or
// empty while the shop lives in the folder.
QString movedTo(App& app);

// After the shop's data went onto `server`: the shop's database and the folder's record
// carry one identity, and the folder's record names the server. Throws DbError.
void markMovedToServer(App& app, Database& server, const ServerAddress& address);

// After the shop's data came back from its server into the folder: the folder is the
// shop's again. Throws DbError.
void markMovedBack(App& app);

} // namespace ShopIdentity

} // namespace qv
