#pragma once

// The wire between a till and its store, slowed as a shop's network slows it, for
// stations_bench: for a data folder on a share, a SQLite file system that waits before
// each open, lock and sync of a file (the calls that are a round trip to a file server);
// for the shop's database server, a proxy between the tills and the server's Unix socket
// that holds every packet, in either direction, for the same time.

#include <QByteArray>
#include <QDir>
#include <QString>

#include "support/ServerProxy.h"
#include "support/ShimVfs.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace qvbench {

// ---- The share: a file system that waits before each open, lock and sync -------------

namespace slowshare {

inline std::atomic<int> delayUs { 0 };

inline int wait(qvtest::VfsCall call, const char*, sqlite3_int64)
{
    using qvtest::VfsCall;
    if ((call == VfsCall::Open || call == VfsCall::Lock || call == VfsCall::Sync) && delayUs > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs.load()));
    return SQLITE_OK;
}

} // namespace slowshare

// Makes every SQLite file this process opens from now on wait `ms` before each open, lock
// and sync (installed as the default file system; the connections opened before keep
// theirs).
inline void installSlowShare(double ms)
{
    slowshare::delayUs = int(ms * 1000);
    if (!qvtest::installShimVfs("slowshare", slowshare::wait))
        throw std::runtime_error("the delaying file system could not be registered");
}

// ---- The network: a proxy that holds each packet ---------------------------------------

// Listens on `<folder>/.s.PGSQL.<port>` and passes each till's packets to and from the
// server's socket `target` `ms` later (the tests' proxy, which can also stall and cut).
using PacketProxy = qvtest::ServerProxy;

} // namespace qvbench
