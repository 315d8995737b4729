#pragma once

#include <chrono>
#include <memory>

namespace qv {

// A wait for an exclusive lock of an open file in the kernel's queue of that lock: a thread
// of its own blocks in the lock call, so that the thread that asked goes on (its windows
// paint, its timers run), and those waiting for one lock are served in the order they came
// (the kernel hands a lock given back to the longest waiter, and wakes it at once) instead
// of by whoever looks first. The wait outlives its owner when the owner gives up: the
// thread then lets the lock go the moment it gets it, and closes the file.
class QueuedFileLock
{
public:
    enum class Outcome { Waiting, Locked, Refused };
    // The lock call, flock(2)'s shape: (fd, LOCK_EX) waits, (fd, LOCK_UN) lets go. Called on
    // the waiting thread; a call cut short by a signal is made again.
    using LockCall = int (*)(int fd, int operation);

    // Queues for the lock of `fd`, which the wait owns from now on.
    QueuedFileLock(int fd, LockCall lock);
    // A lock taken and not handed over is let go and its file closed; a wait still queued
    // is left to do that at its turn.
    ~QueuedFileLock();
    QueuedFileLock(const QueuedFileLock&) = delete;
    QueuedFileLock& operator=(const QueuedFileLock&) = delete;

    // Waits at most `wait` for the lock; with an application object, its events but the
    // user's input are processed every `eventsEvery` meanwhile. Locked: the file, locked, is
    // handed over in `fd`. Refused: the lock call failed; its errno is in `error`.
    Outcome await(std::chrono::milliseconds wait, std::chrono::milliseconds eventsEvery, int& fd, int& error);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace qv
