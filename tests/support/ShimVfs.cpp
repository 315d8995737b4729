/*
 * Puts a layer between SQLite and the process's default file system. installShimVfs fills a
 * sqlite3_vfs whose functions find their Shim through pAppData; vfsOpen then gives SQLite a File
 * that carries the real file behind it, and the x functions pass their calls on to that real file.
 * The calls named in VfsCall go to the test's hook first, and a non-zero result from it is
 * returned to SQLite at once. A Shim is shared by the files opened through it and lives until the
 * process ends.
 */
#include "support/ShimVfs.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace qvtest {

namespace {

// One registered file system. SQLite keeps the address of vfs and open files keep that of the
// Shim, so a Shim must not be moved or freed once it is registered.
struct Shim
{
    sqlite3_vfs vfs {};
    sqlite3_vfs* real = nullptr;
    VfsHook hook = nullptr;
};

Shim& shimOf(sqlite3_vfs* vfs)
{
    return *static_cast<Shim*>(vfs->pAppData);
}
sqlite3_vfs* realVfs(sqlite3_vfs* vfs)
{
    return shimOf(vfs).real;
}

// Our file: the real one follows it in the same allocation.
struct File
{
    // Must stay the first member: SQLite knows the allocation as a sqlite3_file, and fileOf casts
    // that address straight to File.
    sqlite3_file base;
    sqlite3_file* real;
    const Shim* shim;
    const char* name; // SQLite keeps it until the file is closed
};

File* fileOf(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f);
}
sqlite3_file* realOf(sqlite3_file* f)
{
    return fileOf(f)->real;
}
// Asks the test about a call on an open file. SQLITE_OK is zero, so the callers use the result as
// a condition: zero goes on to the real file, anything else is returned in its place. Truncate,
// Sync and Lock leave the offset at 0.
int hook(sqlite3_file* f, VfsCall call, sqlite3_int64 offset = 0)
{
    const File* file = fileOf(f);
    return file->shim->hook(call, file->name, offset);
}

int xClose(sqlite3_file* f)
{
    sqlite3_file* r = realOf(f);
    // Without methods the real file was not opened, and there is nothing to close.
    const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
}
int xRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset)
{
    if (const int rc = hook(f, VfsCall::Read, offset))
        return rc;
    return realOf(f)->pMethods->xRead(realOf(f), buf, amount, offset);
}
int xWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset)
{
    // A write tells the hook its offset as a read does; when the hook refuses, no byte reaches the
    // real file.
    if (const int rc = hook(f, VfsCall::Write, offset))
        return rc;
    return realOf(f)->pMethods->xWrite(realOf(f), buf, amount, offset);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    if (const int rc = hook(f, VfsCall::Truncate))
        return rc;
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int xSync(sqlite3_file* f, int flags)
{
    if (const int rc = hook(f, VfsCall::Sync))
        return rc;
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int xLock(sqlite3_file* f, int level)
{
    if (const int rc = hook(f, VfsCall::Lock))
        return rc;
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
// Goes straight through: VfsCall has no value for an unlock, so the hook can refuse a lock but not
// its release.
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
        const char* name = fileOf(f)->shim->vfs.zName;
        const int rc = realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
        if (rc == SQLITE_OK && *static_cast<char**>(arg)) {
            // The inner name comes from SQLite's allocator; %z copies it into the new string and
            // frees it, which leaves one string for the caller to free. A shim named "slow" over
            // "unix" answers "slow/unix", and "slow" alone where the real file gives no name.
            char* inner = *static_cast<char**>(arg);
            *static_cast<char**>(arg) = sqlite3_mprintf("%s/%z", name, inner);
        } else {
            *static_cast<char**>(arg) = sqlite3_mprintf("%s", name);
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
// The shared-memory calls, like xFetch and xUnfetch below, do not test whether the real method
// exists. They rely on methodsFor leaving them out of the tables for real files of a lower
// version.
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
    // Members skipped here stay null from the {} above; SQLite goes by iVersion and does not call
    // them.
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
    // Built once, at first use, and kept until the process ends, since open files point into it.
    // Version 2 takes tables[1]; a version 4 is clamped to 3 and takes tables[2], the most this
    // code can pass on.
    static const sqlite3_io_methods tables[] = { methodsFor(1), methodsFor(2), methodsFor(3) };
    return &tables[std::clamp(version, 1, 3) - 1];
}

int vfsOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    const Shim& shim = shimOf(vfs);
    File* file = fileOf(f);
    // SQLite allocates szOsFile bytes, which installShimVfs set to hold both files, so the space
    // right behind File belongs to the real one.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->shim = &shim;
    file->name = name;
    file->real->pMethods = nullptr;
    // SQLite calls xClose even after a failed open if pMethods is set. It is null before the hook
    // is asked, so an open the hook refuses is not followed by a close.
    file->base.pMethods = nullptr;
    if (const int rc = shim.hook(VfsCall::Open, name, 0))
        return rc;
    const int rc = shim.real->xOpen(shim.real, name, file->real, flags, outFlags);
    // Goes by the real file's methods and not by rc: a real open that failed but set them still
    // needs its xClose, and SQLite can reach that only through ours.
    if (file->real->pMethods)
        file->base.pMethods = methods(file->real->pMethods->iVersion);
    return rc;
}
int vfsDelete(sqlite3_vfs* vfs, const char* name, int syncDir)
{
    if (const int rc = shimOf(vfs).hook(VfsCall::Delete, name, 0))
        return rc;
    return realVfs(vfs)->xDelete(realVfs(vfs), name, syncDir);
}
int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out)
{
    return realVfs(vfs)->xAccess(realVfs(vfs), name, flags, out);
}
int vfsFullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out)
{
    return realVfs(vfs)->xFullPathname(realVfs(vfs), name, n, out);
}
void* vfsDlOpen(sqlite3_vfs* vfs, const char* name)
{
    return realVfs(vfs)->xDlOpen(realVfs(vfs), name);
}
void vfsDlError(sqlite3_vfs* vfs, int n, char* out)
{
    realVfs(vfs)->xDlError(realVfs(vfs), n, out);
}
void (*vfsDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void)
{
    return realVfs(vfs)->xDlSym(realVfs(vfs), handle, symbol);
}
void vfsDlClose(sqlite3_vfs* vfs, void* handle)
{
    realVfs(vfs)->xDlClose(realVfs(vfs), handle);
}
int vfsRandomness(sqlite3_vfs* vfs, int n, char* out)
{
    return realVfs(vfs)->xRandomness(realVfs(vfs), n, out);
}
int vfsSleep(sqlite3_vfs* vfs, int microseconds)
{
    return realVfs(vfs)->xSleep(realVfs(vfs), microseconds);
}
int vfsCurrentTime(sqlite3_vfs* vfs, double* out)
{
    return realVfs(vfs)->xCurrentTime(realVfs(vfs), out);
}
int vfsGetLastError(sqlite3_vfs* vfs, int n, char* out)
{
    sqlite3_vfs* real = realVfs(vfs);
    // A file system may leave this method out; the answer is then 0 and `out` stays as it was.
    return real->xGetLastError ? real->xGetLastError(real, n, out) : 0;
}
int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out)
{
    return realVfs(vfs)->xCurrentTimeInt64(realVfs(vfs), out);
}
int vfsSetSystemCall(sqlite3_vfs* vfs, const char* name, sqlite3_syscall_ptr call)
{
    return realVfs(vfs)->xSetSystemCall(realVfs(vfs), name, call);
}
sqlite3_syscall_ptr vfsGetSystemCall(sqlite3_vfs* vfs, const char* name)
{
    return realVfs(vfs)->xGetSystemCall(realVfs(vfs), name);
}
const char* vfsNextSystemCall(sqlite3_vfs* vfs, const char* name)
{
    return realVfs(vfs)->xNextSystemCall(realVfs(vfs), name);
}

} // namespace

bool installShimVfs(const char* name, VfsHook hook)
{
    static std::mutex lock;
    // Owns the shims until the process ends. The vector holds pointers, so its growth does not
    // move a Shim whose address SQLite already has.
    static std::vector<std::unique_ptr<Shim>> shims;
    const std::lock_guard<std::mutex> hold(lock);
    if (sqlite3_initialize() != SQLITE_OK)
        return false;
    for (const auto& shim : shims) {
        // The name alone decides: a second call with the same name and another hook returns true,
        // and the first hook stays in use.
        if (std::strcmp(shim->vfs.zName, name) == 0)
            return true;
    }
    // Installed after a shim of another name, this one passes its calls to that shim, so both
    // hooks are asked, the newer first.
    auto shim = std::make_unique<Shim>();
    // The file system in use now is the one passed through: the real one underneath.
    shim->real = sqlite3_vfs_find(nullptr);
    shim->hook = hook;
    sqlite3_vfs& vfs = shim->vfs;
    // Claims no version above the real one's, so that SQLite asks for no function missing there,
    // and none above 3, the last whose members are filled in below.
    vfs.iVersion = std::min(shim->real->iVersion, 3);
    // Room for both files in one block: with a File of 32 bytes and a real file of 120, SQLite
    // allocates 152 and vfsOpen puts the real one at byte 32.
    vfs.szOsFile = int(sizeof(File)) + shim->real->szOsFile;
    vfs.mxPathname = shim->real->mxPathname;
    vfs.zName = name;
    vfs.pAppData = shim.get();
    vfs.xOpen = vfsOpen;
    vfs.xDelete = vfsDelete;
    vfs.xAccess = vfsAccess;
    vfs.xFullPathname = vfsFullPathname;
    vfs.xDlOpen = vfsDlOpen;
    vfs.xDlError = vfsDlError;
    vfs.xDlSym = vfsDlSym;
    vfs.xDlClose = vfsDlClose;
    vfs.xRandomness = vfsRandomness;
    vfs.xSleep = vfsSleep;
    vfs.xCurrentTime = vfsCurrentTime;
    vfs.xGetLastError = vfsGetLastError;
    if (vfs.iVersion >= 2)
        vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    if (vfs.iVersion >= 3) {
        vfs.xSetSystemCall = vfsSetSystemCall;
        vfs.xGetSystemCall = vfsGetSystemCall;
        vfs.xNextSystemCall = vfsNextSystemCall;
    }
    // The 1 makes it the default. All members are set by now, as another thread may open a file
    // through it at once. On a refusal the unique_ptr frees the Shim again.
    if (sqlite3_vfs_register(&vfs, 1) != SQLITE_OK)
        return false;
    shims.push_back(std::move(shim));
    return true;
}

} // namespace qvtest
