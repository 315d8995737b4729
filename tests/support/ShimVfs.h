#pragma once

// A SQLite file system that passes every call to the default one and lets a test or a
// bench step in before the calls a real file system can fail or be slow at: an open, a
// read, a write, a truncate, a sync, a lock, a delete. Installed as the process's default,
// so that every connection opened afterwards (through Qt's driver too, which uses the
// same libsqlite3) goes through it; the connections opened before keep theirs.

#include <sqlite3.h>

namespace qvtest {

enum class VfsCall { Open, Read, Write, Truncate, Sync, Lock, Delete };

// Called before each call named above, on whichever thread makes it: `file` is the file's
// name as SQLite gave it (null for a temporary file), `offset` where a read begins. A
// result other than SQLITE_OK fails the call with it, the real file system untouched.
using VfsHook = int (*)(VfsCall call, const char* file, sqlite3_int64 offset);

// Registers the file system `name` (kept, not copied) with `hook` as the default. Each name
// once per process; registering it again changes nothing. Returns false when SQLite refuses.
bool installShimVfs(const char* name, VfsHook hook);

} // namespace qvtest
