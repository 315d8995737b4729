#pragma once

// A shop's database that a test's tills reach only through the tests' proxy (ServerProxy),
// so that the test can count, cut, stall or hold what passes.

#include "platform/Database.h"
#include "support/ServerProxy.h"
#include "support/ServerStore.h"

#include <QTemporaryDir>

namespace qvtest {

struct ProxiedDatabase
{
    // `database`: where the proxy passes the tills on to (its socket folder and port).
    explicit ProxiedDatabase(qv::ServerAddress database);

    qv::ServerAddress direct;
    QTemporaryDir folder;
    ServerProxy proxy;
    // The address the tills are given: the proxy's socket.
    qv::ServerAddress throughProxy() const;
};

// A cluster of the test's own (which it may stop, freeze and start again) holding the shop's
// database, reached through the proxy.
struct OwnCluster
{
    PrivateCluster cluster;
};
struct ProxiedCluster : OwnCluster, ProxiedDatabase
{
    ProxiedCluster()
        : ProxiedDatabase(cluster.newShopDatabase())
    {}
};

} // namespace qvtest
