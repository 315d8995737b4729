#pragma once

#include "platform/Database.h"

#include <QString>
#include <QStringList>

namespace qv {

class App;

// The maintenance tasks on the shop's database server, done by the server's own client
// programs (from the distribution's PostgreSQL packages), each started with its arguments
// as a list, never through a shell. No password is passed: the client programs log in by
// libpq's own means (its password file, a peer or certificate login), as the tills do.
namespace ServerMaintenance {

struct Result
{
    bool ok = true;
    QString error; // what failed, for the operator's message
    explicit operator bool() const { return ok; }
};

// The file a backup folder holds the server's data in.
QString backupFileName(); // "Server.dump"

// The client program `name` ("pg_dump"): the one on the program path, or the newest of
// the installed PostgreSQL versions; empty when none is installed.
QString toolPath(const QString& name);

// Runs a client program with `arguments`; its standard error (or output) is the error.
Result runTool(const QString& name, const QStringList& arguments, QString* output = nullptr);

// The arguments that name the server and the user to a client program (no database).
QStringList serverArguments(const ServerAddress& server);

// The shop's database written whole to `file` in the server's own archive format
// (pg_dump -Fc), under a temporary name that is renamed over `file` once complete.
Result backup(const ServerAddress& server, const QString& file);

// The server's check of every table and index of the shop's database (pg_amcheck).
Result check(const ServerAddress& server);

// Space given back and the planner's figures brought up to date (VACUUM ANALYZE).
Result compact(Database& db);

// The backup `file` restored into a new database beside the shop's, which is then
// swapped in under the shop's name; the replaced data stays on the server under the name
// `<database>_replaced`, which nobody connects to. Refused (nothing changed) while any
// other connection to the shop's database is open. `db` is Utility's own connection to
// the shop's database: it is closed for the swap and made anew afterwards.
Result restore(App& app, const ServerAddress& server, const QString& file);

// The name the replaced data keeps after a restore.
QString replacedName(const ServerAddress& server);

} // namespace ServerMaintenance

} // namespace qv
