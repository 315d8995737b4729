#include "support/FaultyVfs.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <sqlite3.h>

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
    std::atomic<int> counts[Counters] = {};
    std::atomic<bool> armed { false };
    std::atomic<bool> persistent { false };
    std::atomic<bool> fired { false };
    std::atomic<int> kind { 0 };
    std::atomic<int> target { 0 };
    // Noting reads, from count() to disarm().
    std::atomic<bool> noting { false };
    std::mutex notesLock;
    QList<FaultyVfs::Read> notes;
} plan;

// Counts one operation; returns the error it must fail with, or SQLITE_OK.
int meet(Counter counter)
{
    const int n = plan.counts[counter].fetch_add(1) + 1;
    if (!plan.armed)
        return SQLITE_OK;
    const auto kind = FaultyVfs::Kind(plan.kind.load());
    if (counterOf(kind) != counter)
        return SQLITE_OK;
    if (n == plan.target || (plan.persistent && n > plan.target)) {
        plan.fired = true;
        return errorOf(kind);
    }
    return SQLITE_OK;
}

sqlite3_vfs* real = nullptr;
sqlite3_vfs faulty;

// Our file: the real one follows it in the same allocation.
struct File
{
    sqlite3_file base;
    sqlite3_file* real;
    const char* name; // SQLite keeps it until the file is closed
};

sqlite3_file* realOf(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f)->real;
}

int xClose(sqlite3_file* f)
{
    sqlite3_file* r = realOf(f);
    const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
}
int xRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset)
{
    if (const int rc = meet(Reads))
        return rc;
    if (plan.noting) {
        const std::lock_guard<std::mutex> hold(plan.notesLock);
        const char* name = reinterpret_cast<File*>(f)->name;
        plan.notes.push_back({ name ? QString::fromUtf8(name) : QString(), offset });
    }
    return realOf(f)->pMethods->xRead(realOf(f), buf, amount, offset);
}
int xWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset)
{
    if (const int rc = meet(Writes))
        return rc;
    return realOf(f)->pMethods->xWrite(realOf(f), buf, amount, offset);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    if (const int rc = meet(Truncates))
        return rc;
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int xSync(sqlite3_file* f, int flags)
{
    if (const int rc = meet(Syncs))
        return rc;
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int xLock(sqlite3_file* f, int level)
{
    if (const int rc = meet(Locks))
        return rc;
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int xUnlock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg)
{
    // The name of the file system in use, as SQLite's own shims report themselves.
    if (op == SQLITE_FCNTL_VFSNAME) {
        const int rc = realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
        if (rc == SQLITE_OK && *static_cast<char**>(arg)) {
            char* inner = *static_cast<char**>(arg);
            *static_cast<char**>(arg) = sqlite3_mprintf("faulty/%z", inner);
        } else {
            *static_cast<char**>(arg) = sqlite3_mprintf("faulty");
        }
        return SQLITE_OK;
    }
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int xSectorSize(sqlite3_file* f)
{
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int xDeviceCharacteristics(sqlite3_file* f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out)
{
    return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f)
{
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p)
{
    return realOf(f)->pMethods->xUnfetch(realOf(f), offset, p);
}

// One method table per version of the real file's table, so that SQLite asks for no
// method the real file lacks.
sqlite3_io_methods methodsFor(int version)
{
    sqlite3_io_methods m {};
    m.iVersion = version;
    m.xClose = xClose;
    m.xRead = xRead;
    m.xWrite = xWrite;
    m.xTruncate = xTruncate;
    m.xSync = xSync;
    m.xFileSize = xFileSize;
    m.xLock = xLock;
    m.xUnlock = xUnlock;
    m.xCheckReservedLock = xCheckReservedLock;
    m.xFileControl = xFileControl;
    m.xSectorSize = xSectorSize;
    m.xDeviceCharacteristics = xDeviceCharacteristics;
    if (version >= 2) {
        m.xShmMap = xShmMap;
        m.xShmLock = xShmLock;
        m.xShmBarrier = xShmBarrier;
        m.xShmUnmap = xShmUnmap;
    }
    if (version >= 3) {
        m.xFetch = xFetch;
        m.xUnfetch = xUnfetch;
    }
    return m;
}

const sqlite3_io_methods* methods(int version)
{
    static const sqlite3_io_methods tables[] = { methodsFor(1), methodsFor(2), methodsFor(3) };
    return &tables[std::clamp(version, 1, 3) - 1];
}

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->name = name;
    file->real->pMethods = nullptr;
    file->base.pMethods = nullptr;
    const int rc = real->xOpen(real, name, file->real, flags, outFlags);
    if (file->real->pMethods)
        file->base.pMethods = methods(file->real->pMethods->iVersion);
    return rc;
}
int vfsDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    if (const int rc = meet(Deletes))
        return rc;
    return real->xDelete(real, name, syncDir);
}
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return real->xAccess(real, name, flags, out);
}
int vfsFullPathname(sqlite3_vfs*, const char* name, int n, char* out)
{
    return real->xFullPathname(real, name, n, out);
}
void* vfsDlOpen(sqlite3_vfs*, const char* name)
{
    return real->xDlOpen(real, name);
}
void vfsDlError(sqlite3_vfs*, int n, char* out)
{
    real->xDlError(real, n, out);
}
void (*vfsDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return real->xDlSym(real, handle, symbol);
}
void vfsDlClose(sqlite3_vfs*, void* handle)
{
    real->xDlClose(real, handle);
}
int vfsRandomness(sqlite3_vfs*, int n, char* out)
{
    return real->xRandomness(real, n, out);
}
int vfsSleep(sqlite3_vfs*, int microseconds)
{
    return real->xSleep(real, microseconds);
}
int vfsCurrentTime(sqlite3_vfs*, double* out)
{
    return real->xCurrentTime(real, out);
}
int vfsGetLastError(sqlite3_vfs*, int n, char* out)
{
    return real->xGetLastError ? real->xGetLastError(real, n, out) : 0;
}
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out)
{
    return real->xCurrentTimeInt64(real, out);
}
int vfsSetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call)
{
    return real->xSetSystemCall(real, name, call);
}
sqlite3_syscall_ptr vfsGetSystemCall(sqlite3_vfs*, const char* name)
{
    return real->xGetSystemCall(real, name);
}
const char* vfsNextSystemCall(sqlite3_vfs*, const char* name)
{
    return real->xNextSystemCall(real, name);
}

} // namespace

void FaultyVfs::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        real = sqlite3_vfs_find(nullptr);
        faulty = sqlite3_vfs {};
        faulty.iVersion = std::min(real->iVersion, 3);
        faulty.szOsFile = int(sizeof(File)) + real->szOsFile;
        faulty.mxPathname = real->mxPathname;
        faulty.zName = "faulty";
        faulty.xOpen = vfsOpen;
        faulty.xDelete = vfsDelete;
        faulty.xAccess = vfsAccess;
        faulty.xFullPathname = vfsFullPathname;
        faulty.xDlOpen = vfsDlOpen;
        faulty.xDlError = vfsDlError;
        faulty.xDlSym = vfsDlSym;
        faulty.xDlClose = vfsDlClose;
        faulty.xRandomness = vfsRandomness;
        faulty.xSleep = vfsSleep;
        faulty.xCurrentTime = vfsCurrentTime;
        faulty.xGetLastError = vfsGetLastError;
        if (faulty.iVersion >= 2)
            faulty.xCurrentTimeInt64 = vfsCurrentTimeInt64;
        if (faulty.iVersion >= 3) {
            faulty.xSetSystemCall = vfsSetSystemCall;
            faulty.xGetSystemCall = vfsGetSystemCall;
            faulty.xNextSystemCall = vfsNextSystemCall;
        }
        sqlite3_vfs_register(&faulty, 1);
    });
}

void FaultyVfs::arm(Kind kind, int n, bool persistent)
{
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
    plan.noting = true;
}

void FaultyVfs::disarm()
{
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
