/*
 * Makes a chosen SQLite file operation fail by counting operations of its kind. The hook handed to
 * installShimVfs() passes file calls to meet(), which numbers them and, when armed, answers with
 * an SQLite error at the chosen number. The whole plan is one global shared by every connection
 * and thread, so arm() and count() start it afresh for the entire process.
 */
#include "support/FaultyVfs.h"

#include "support/ShimVfs.h"

#include <atomic>
#include <mutex>

namespace qvtest {

namespace {

// Writes and full disks are the same operation, counted once.
enum Counter { Writes, Syncs, Truncates, Locks, Deletes, Reads, Counters };

Counter counterOf(FaultyVfs::Kind kind)
{
    switch (kind) {
    case FaultyVfs::Kind::Write:
    case FaultyVfs::Kind::Full:
        return Writes;
    case FaultyVfs::Kind::Sync:
        return Syncs;
    case FaultyVfs::Kind::Truncate:
        return Truncates;
    case FaultyVfs::Kind::Lock:
        return Locks;
    case FaultyVfs::Kind::Delete:
        return Deletes;
    case FaultyVfs::Kind::Read:
        return Reads;
    }
    return Writes;
}

int errorOf(FaultyVfs::Kind kind)
{
    switch (kind) {
    case FaultyVfs::Kind::Write:
        return SQLITE_IOERR_WRITE;
    case FaultyVfs::Kind::Full:
        return SQLITE_FULL;
    case FaultyVfs::Kind::Sync:
        return SQLITE_IOERR_FSYNC;
    case FaultyVfs::Kind::Truncate:
        return SQLITE_IOERR_TRUNCATE;
    case FaultyVfs::Kind::Lock:
        return SQLITE_IOERR_LOCK;
    case FaultyVfs::Kind::Delete:
        return SQLITE_IOERR_DELETE;
    case FaultyVfs::Kind::Read:
        return SQLITE_IOERR_READ;
    }
    return SQLITE_IOERR;
}

// The program's connections live on the main thread, but start-up reads files on others.
struct Plan
{
    // Indexed by Counter, whose last enumerator gives the length: a new counter goes before it.
    std::atomic<int> counts[Counters] = {};
    std::atomic<bool> armed { false };
    std::atomic<bool> persistent { false };
    std::atomic<bool> fired { false };
    std::atomic<int> kind { 0 };
    std::atomic<int> target { 0 };
    // Noting reads, from count() to disarm().
    std::atomic<bool> noting { false };
    // Guards notes alone; the other fields that change are atomics.
    std::mutex notesLock;
    QList<FaultyVfs::Read> notes;
} plan;

// Counts one operation; returns the error it must fail with, or SQLITE_OK.
int meet(Counter counter)
{
    // Counted before the armed check, so operations() also works with nothing armed. fetch_add
    // gives the old value, hence the + 1: the first operation is number 1, and two threads never
    // get the same number.
    const int n = plan.counts[counter].fetch_add(1) + 1;
    if (!plan.armed)
        return SQLITE_OK;
    const auto kind = FaultyVfs::Kind(plan.kind.load());
    if (counterOf(kind) != counter)
        return SQLITE_OK;
    // With target 3, operations 1 and 2 pass and 3 fails; 4 passes again, unless the plan is
    // persistent, when it and the later ones fail too.
    if (n == plan.target || (plan.persistent && n > plan.target)) {
        plan.fired = true;
        return errorOf(kind);
    }
    return SQLITE_OK;
}

int onCall(VfsCall call, const char* file, sqlite3_int64 offset)
{
    switch (call) {
    // Opens are neither counted nor failed, so they never shift the number at which another
    // operation fails.
    case VfsCall::Open:
        return SQLITE_OK;
    case VfsCall::Read:
        if (const int rc = meet(Reads))
            return rc;
        if (plan.noting) {
            const std::lock_guard<std::mutex> hold(plan.notesLock);
            plan.notes.push_back({ file ? QString::fromUtf8(file) : QString(), offset });
        }
        return SQLITE_OK;
    case VfsCall::Write:
        return meet(Writes);
    case VfsCall::Truncate:
        return meet(Truncates);
    case VfsCall::Sync:
        return meet(Syncs);
    case VfsCall::Lock:
        return meet(Locks);
    case VfsCall::Delete:
        return meet(Deletes);
    }
    return SQLITE_OK;
}

} // namespace

void FaultyVfs::install()
{
    installShimVfs("faulty", onCall);
}

void FaultyVfs::arm(Kind kind, int n, bool persistent)
{
    // Disarmed first and armed last, so that an operation starting on another thread meanwhile is
    // not judged by a half-changed plan. The notes of the last count() are kept.
    plan.armed = false;
    plan.noting = false;
    for (auto& c : plan.counts)
        c = 0;
    plan.kind = int(kind);
    plan.target = n;
    plan.persistent = persistent;
    plan.fired = false;
    plan.armed = true;
}

void FaultyVfs::count()
{
    plan.armed = false;
    plan.noting = false;
    {
        const std::lock_guard<std::mutex> hold(plan.notesLock);
        plan.notes.clear();
    }
    for (auto& c : plan.counts)
        c = 0;
    plan.fired = false;
    // Switched on last, once the old notes are gone.
    plan.noting = true;
}

void FaultyVfs::disarm()
{
    // Counts, notes and fired stay readable. Counting itself goes on, so operations() still grows
    // with later file work.
    plan.armed = false;
    plan.noting = false;
}

QList<FaultyVfs::Read> FaultyVfs::reads()
{
    const std::lock_guard<std::mutex> hold(plan.notesLock);
    return plan.notes;
}

int FaultyVfs::operations(Kind kind)
{
    return plan.counts[counterOf(kind)];
}

bool FaultyVfs::fired()
{
    // Tells whether the target was reached: armed for write 50 in a run of 40 writes, this stays
    // false.
    return plan.fired;
}

QString FaultyVfs::name(Kind kind)
{
    switch (kind) {
    case Kind::Write:
        return QStringLiteral("write");
    case Kind::Full:
        return QStringLiteral("full disk");
    case Kind::Sync:
        return QStringLiteral("sync");
    case Kind::Truncate:
        return QStringLiteral("truncate");
    case Kind::Lock:
        return QStringLiteral("lock");
    case Kind::Delete:
        return QStringLiteral("delete");
    case Kind::Read:
        return QStringLiteral("read");
    }
    return {};
}

} // namespace qvtest
