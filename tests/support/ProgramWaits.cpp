#include "support/ProgramWaits.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QTest>

#include <optional>

namespace qvtest {

namespace {

// Whether the kernel says the process's main thread sleeps in a poll (its event loop's
// wait); nothing when the process is gone.
std::optional<bool> blockedInPoll(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile wchan(QStringLiteral("/proc/%1/wchan").arg(pid));
    if (!stat.open(QIODevice::ReadOnly) || !wchan.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The name in parentheses may hold spaces: the fields are counted after its end.
    const QByteArray state = line.mid(line.lastIndexOf(')') + 2, 1);
    if (state.isEmpty() || state == "Z" || state == "X")
        return std::nullopt;
    return state == "S" && wchan.readAll().contains("poll");
}

} // namespace

bool waitForItsOperator(qint64 pid, int quietMs, const std::function<bool()>& unchanged, int deadlineMs)
{
    const QDeadlineTimer deadline(deadlineMs);
    QElapsedTimer quiet;
    while (!deadline.hasExpired()) {
        const std::optional<bool> waiting = blockedInPoll(pid);
        if (!waiting)
            return false;
        const bool still = *waiting && (!unchanged || unchanged());
        if (!still)
            quiet.invalidate();
        else if (!quiet.isValid())
            quiet.start();
        else if (quiet.elapsed() >= quietMs)
            return true;
        QTest::qWait(50);
    }
    return false;
}

} // namespace qvtest
