/*
 * Reads the shop server's address from the station settings, connects to it and takes a session
 * lock that marks this program as running. markRunning() goes the whole way, through named() and
 * connect(), and turns each outcome into a Mark. A DbError from the database is logged there and
 * does not reach its caller.
 */
#include "utility/UtilityServer.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/ServerStart.h"
#include "core/data/ServerLocks.h"
#include "core/data/Settings.h"
#include "platform/DroppedFailure.h"

#include <QCoreApplication>
#include <QSysInfo>

namespace qv::UtilityServer {

std::optional<ServerAddress> named(App& app)
{
    Settings& set = app.settings();
    const auto value = [&set](const char* setting) {
        const auto [table, field] = set.location(QLatin1String(setting));
        return set.field(table, field);
    };
    try {
        if (!variantFlag(value("RemoteServerOn")))
            return std::nullopt;
        ServerAddress a;
        a.host = value("DatabaseServerHost").toString().trimmed();
        a.port = ServerAddress::portOf(value("DatabaseServerPort").toLongLong());
        a.database = value("DatabaseServerName").toString().trimmed();
        a.user = value("DatabaseServerUser").toString().trimmed();
        a.applicationName = QStringLiteral("%1 %2").arg(QCoreApplication::applicationName(), QSysInfo::machineHostName());
        // An incomplete address counts as no server, so callers need to test only the optional.
        if (!a.isSet())
            return std::nullopt;
        return a;
    } catch (const DbError& e) {
        // Settings that cannot be read give the same answer as settings that name no server.
        logDroppedFailure(e);
        return std::nullopt;
    }
}

Database& connect(App& app, const ServerAddress& server)
{
    return connectServer(app.data(), server);
}

Mark markRunning(App& app)
{
    const std::optional<ServerAddress> server = named(app);
    if (!server)
        return Mark::NoServer;
    try {
        Database& db = connect(app, *server);
        // A refused lock is an answer, not an error: it gives Elsewhere, while a DbError from
        // connecting or locking gives Unreachable.
        return ServerLocks::tryTake(db, ServerLocks::UtilityKey, 0, ServerLocks::Scope::Session) ? Mark::Held
                                                                                                 : Mark::Elsewhere;
    } catch (const DbError& e) {
        logDroppedFailure(e);
        return Mark::Unreachable;
    }
}

} // namespace qv::UtilityServer
