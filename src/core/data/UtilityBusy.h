#pragma once

#include "platform/Seam.h"

#include <QString>

namespace qv {

class Database;

// The busy flag `N6` of table `Global` between `Quorva` and the maintenance program
// `Utility`: Import writes 1 before it starts `Utility`, and `Utility` writes 0 when it
// ends. A `Utility` that crashed or was killed cannot write its 0, so the flag is held
// like the interlock flags: while it runs, `Utility` holds an exclusive OS lock on the
// file `Utility.lock` of its data folder, and a 1 counts only while that lock is held
// (or while the `Utility` that this program started is still alive, before it has taken
// its lock). A 1 left by a `Utility` that is no longer running counts as free.
namespace UtilityBusy {

// The call that locks the lock file (flock by default): a file system whose locks fail in
// their own ways is played by another.
using LockCall = int (*)(int fd, int operation);
extern Seam<LockCall> lockCall;

// The lock file of a data folder.
QString lockPath(const QString& dataFolder);

// Held by a running `Utility` for its whole run; the OS lets go of it when the process
// ends, however it ends.
class RunningMark
{
public:
    explicit RunningMark(const QString& dataFolder);
    ~RunningMark();
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;
    bool held() const { return m_fd >= 0; }
    // True when another `Utility` holds the mark of this folder: this one must not run.
    bool heldElsewhere() const { return m_elsewhere; }

private:
    int m_fd = -1;
    bool m_elsewhere = false;
};

// True while a `Utility` holds the lock of `dataFolder`. Where the file system offers no
// locks, true (the flag's value decides, as it always did).
bool utilityRunning(const QString& dataFolder);

// Whether the flag in `prefs` (a Prefs.db holding `Global`) means that `Utility` is in
// use: `N6` is 1 and a `Utility` runs on that file's folder, or `startedPid` (the
// `Utility` this program started, 0 for none) is still alive. A 1 that does not count is
// written back to 0, so that a `Utility` started later by hand does not take it for the
// main program's. An unreadable record counts as free.
bool isBusy(Database& prefs, qint64 startedPid = 0);

// Writes 0 into `N6` (what `Utility` does whenever it closes). Failures are passed over.
void clearFlag(Database& prefs);

} // namespace UtilityBusy

} // namespace qv
