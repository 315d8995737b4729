/*
 * Stops a test cluster's processes through signals and lets them go on again. The constructor and
 * thaw() each look the processes up anew from the socket folder, and m_frozen keeps a thaw from
 * being done twice. The destructor thaws too, so a test that leaves early does not leave the
 * cluster stopped.
 */
#include "support/FrozenServer.h"

#include "support/ServerStore.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <csignal>
#include <stdexcept>

#include <sys/types.h>

namespace qvtest {

namespace {

// The server's first process (its number the first line of postmaster.pid in its data
// folder) and every process it started.
QList<pid_t> serverProcesses(const QString& folder)
{
    QFile pidFile(QDir(folder).filePath(QStringLiteral("postmaster.pid")));
    if (!pidFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("the cluster's postmaster.pid cannot be read");
    const pid_t server = pid_t(pidFile.readLine().trimmed().toLongLong());
    // Text that is no number gives 0, and kill() with 0 or a negative number would signal a whole
    // process group.
    if (server <= 0)
        throw std::runtime_error("the cluster's postmaster.pid names no process");
    QList<pid_t> processes{server};
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toLongLong(&number));
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const QByteArray line = stat.readAll();
        // For "815 (a b) S 812 ..." the pieces after the last bracket are "S", "812", ..., so
        // index 1 is the parent.
        const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 1 && after.at(1).toLongLong() == server)
            processes << pid;
    }
    return processes;
}

} // namespace

FrozenServer::FrozenServer(const PrivateCluster& c)
    : m_folder(c.socketFolder())
{
    for (pid_t pid : serverProcesses(m_folder))
        ::kill(pid, SIGSTOP);
    m_frozen = true;
}

FrozenServer::~FrozenServer()
{
    thaw();
}

void FrozenServer::thaw()
{
    if (!m_frozen)
        return;
    // Cleared first, so the destructor does nothing after an explicit thaw().
    m_frozen = false;
    for (pid_t pid : serverProcesses(m_folder))
        ::kill(pid, SIGCONT);
}

} // namespace qvtest
