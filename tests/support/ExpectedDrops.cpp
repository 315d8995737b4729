/*
 * Keeps one process-wide list of the living guards, which each joins when constructed and leaves
 * when destroyed, so that expect() can match a dropped failure to a guard by routine name. One
 * lock covers the list and the guards' counts.
 */
#include "support/ExpectedDrops.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <vector>

namespace qvtest {

namespace {

// Failures are dropped on worker threads too: the list of living guards is shared.
QMutex& guardsLock()
{
    static QMutex lock;
    return lock;
}

std::vector<ExpectedDrops*>& livingGuards()
{
    static std::vector<ExpectedDrops*> guards;
    return guards;
}

} // namespace

ExpectedDrops::ExpectedDrops(std::initializer_list<const char*> routines)
{
    for (const char* routine : routines)
        m_routines << QString::fromUtf8(routine);
    const QMutexLocker locker(&guardsLock());
    livingGuards().push_back(this);
}

ExpectedDrops::~ExpectedDrops()
{
    const QMutexLocker locker(&guardsLock());
    auto& guards = livingGuards();
    guards.erase(std::remove(guards.begin(), guards.end(), this), guards.end());
}

int ExpectedDrops::seen() const
{
    const QMutexLocker locker(&guardsLock());
    return m_seen;
}

bool ExpectedDrops::expect(const QString& routine)
{
    const QMutexLocker locker(&guardsLock());
    for (ExpectedDrops* guard : livingGuards()) {
        // The oldest living guard that names the routine takes the count alone: with two nested
        // guards for one routine, the inner one's seen() stays 0.
        if (guard->m_routines.contains(routine)) {
            ++guard->m_seen;
            return true;
        }
    }
    return false;
}

} // namespace qvtest
