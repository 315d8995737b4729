#include "core/data/UtilityBusy.h"

#include "core/data/ServerLocks.h"
#include "platform/Database.h"
#include "platform/AssumedAnswer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

namespace qv {

namespace UtilityBusy {

namespace {

// Whether a refused lock means "this file system has no locks" rather than "another holds
// it". Network file systems refuse a held lock with EACCES or EAGAIN as well as
// EWOULDBLOCK; only these say that nothing can be locked.
bool noLocksHere(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL;
}

// The lock call, tried again when a signal cut it short.
int lockFile(int fd, int operation)
{
    int result;
    do
        result = lockCall.get()(fd, operation);
    while (result != 0 && errno == EINTR);
    return result;
}

} // namespace

constinit Seam<LockCall> lockCall{::flock};

QString lockPath(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("Utility.lock"));
}

RunningMark::RunningMark(const QString& dataFolder)
{
    const int fd = ::open(QFile::encodeName(lockPath(dataFolder)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    if (lockFile(fd, LOCK_EX | LOCK_NB) != 0) {
        // Another Utility runs on this folder and holds the mark already (or the file
        // system offers no locks, where nothing can be told).
        m_elsewhere = !noLocksHere(errno);
        ::close(fd);
        return;
    }
    m_fd = fd;
}

RunningMark::~RunningMark()
{
    if (m_fd >= 0) {
        lockCall.get()(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}

bool utilityRunning(const QString& dataFolder)
{
    const int fd = ::open(QFile::encodeName(lockPath(dataFolder)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false; // no Utility has ever run here
    bool running = false;
    if (lockFile(fd, LOCK_SH | LOCK_NB) == 0)
        lockCall.get()(fd, LOCK_UN);
    else
        running = true; // held; or no locks on this file system, where the flag decides
    ::close(fd);
    return running;
}

namespace {

bool processAlive(qint64 pid)
{
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return false;
    // A process that has ended but was not yet reaped still answers: its state says.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || close + 2 >= line.size() || line.at(close + 2) != 'Z';
}

} // namespace

bool isBusy(Database& prefs, qint64 startedPid)
{
    try {
        if (prefs.scalar(QStringLiteral("SELECT \"N6\" FROM \"Global\"")).toInt() != 1)
            return false;
    } catch (const DbError& e) {
        logAssumedAnswer(e, QStringLiteral("whether Utility's busy mark is set"), QStringLiteral("not set"));
        return false;
    }
    if (processAlive(startedPid))
        return true;
    if (prefs.onServer()) {
        // On the shop's database server a running Utility holds its lock there.
        try {
            if (!ServerLocks::heldElsewhere(prefs, ServerLocks::UtilityKey, 0).isEmpty())
                return true;
        } catch (const DbError& e) {
            logAssumedAnswer(e, QStringLiteral("whether Utility holds the shop's database"), QStringLiteral("it does not"));
            return false;
        }
    } else if (utilityRunning(QFileInfo(prefs.path()).absolutePath())) {
        return true;
    }
    clearFlag(prefs);
    return false;
}

void clearFlag(Database& prefs)
{
    try {
        // A flag that is 0 already is left alone: a write would wait for the disk.
        prefs.exec(QStringLiteral("UPDATE \"Global\" SET \"N6\" = 0 WHERE \"N6\" IS NULL OR \"N6\" <> 0"));
    } catch (const DbError& e) {
        logDroppedFailure(e);
    }
}

} // namespace UtilityBusy

} // namespace qv
