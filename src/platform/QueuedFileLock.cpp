#include "platform/QueuedFileLock.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace qv {

struct QueuedFileLock::State
{
    std::mutex mutex;
    std::condition_variable done;
    LockCall lock = nullptr;
    int fd = -1;
    int error = 0;
    Outcome outcome = Outcome::Waiting;
    bool abandoned = false; // the owner went while this still waited

    int call(int operation) const
    {
        int result;
        do
            result = lock(fd, operation);
        while (result != 0 && errno == EINTR);
        return result;
    }

    void wait()
    {
        const int result = call(LOCK_EX);
        const int lockError = result == 0 ? 0 : errno;
        const std::lock_guard guard(mutex);
        if (abandoned) {
            if (result == 0)
                call(LOCK_UN);
            ::close(fd);
            fd = -1;
            return;
        }
        outcome = result == 0 ? Outcome::Locked : Outcome::Refused;
        error = lockError;
        done.notify_all();
    }
};

QueuedFileLock::QueuedFileLock(int fd, LockCall lock)
    : m_state(std::make_shared<State>())
{
    m_state->fd = fd;
    m_state->lock = lock;
    // Not joined: a wait the owner gave up ends at its turn in the queue, whenever that is.
    std::thread([state = m_state] { state->wait(); }).detach();
}

QueuedFileLock::~QueuedFileLock()
{
    const std::lock_guard guard(m_state->mutex);
    if (m_state->outcome == Outcome::Waiting) {
        m_state->abandoned = true;
        return;
    }
    if (m_state->fd >= 0) {
        if (m_state->outcome == Outcome::Locked)
            m_state->call(LOCK_UN);
        ::close(m_state->fd);
        m_state->fd = -1;
    }
}

QueuedFileLock::Outcome QueuedFileLock::await(std::chrono::milliseconds wait, std::chrono::milliseconds eventsEvery,
                                              int& fd, int& error)
{
    State& st = *m_state;
    const auto until = std::chrono::steady_clock::now() + wait;
    std::unique_lock guard(st.mutex);
    // The asking thread sleeps on the wait itself, woken by the lock the moment it comes,
    // and lets its events run between two slices of it.
    while (st.outcome == Outcome::Waiting) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until)
            break;
        st.done.wait_for(guard, std::min<std::chrono::steady_clock::duration>(until - now, eventsEvery),
                         [&] { return st.outcome != Outcome::Waiting; });
        if (st.outcome != Outcome::Waiting || !QCoreApplication::instance())
            continue;
        guard.unlock();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        guard.lock();
    }
    error = st.error;
    if (st.outcome == Outcome::Locked)
        fd = std::exchange(st.fd, -1);
    return st.outcome;
}

} // namespace qv
