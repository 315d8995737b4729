#pragma once

// The wire between a till and its store, slowed as a shop's network slows it, for
// stations_bench: for a data folder on a share, a SQLite file system that waits before
// each open, lock and sync of a file (the calls that are a round trip to a file server);
// for the shop's database server, a proxy between the tills and the server's Unix socket
// that holds every packet, in either direction, for the same time.

#include <QByteArray>
#include <QDir>
#include <QString>

#include "support/ShimVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qvbench {

// ---- The share: a file system that waits before each open, lock and sync -------------

namespace slowshare {

inline std::atomic<int> delayUs { 0 };

inline int wait(qvtest::VfsCall call, const char*, sqlite3_int64)
{
    using qvtest::VfsCall;
    if ((call == VfsCall::Open || call == VfsCall::Lock || call == VfsCall::Sync) && delayUs > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs.load()));
    return SQLITE_OK;
}

} // namespace slowshare

// Makes every SQLite file this process opens from now on wait `ms` before each open, lock
// and sync (installed as the default file system; the connections opened before keep
// theirs).
inline void installSlowShare(double ms)
{
    slowshare::delayUs = int(ms * 1000);
    if (!qvtest::installShimVfs("slowshare", slowshare::wait))
        throw std::runtime_error("the delaying file system could not be registered");
}

// ---- The network: a proxy that holds each packet ---------------------------------------

// Listens on `<folder>/.s.PGSQL.<port>` (so that a till names `folder` as its server's host
// and the server's port) and connects each till to the server's socket `target`; what
// either side sends is passed on `ms` later, in order, without holding up anything else.
class PacketProxy
{
public:
    PacketProxy(const QString& folder, int port, const QString& target, double ms)
        : m_target(target.toLocal8Bit())
        , m_delay(std::chrono::microseconds(qint64(ms * 1000)))
    {
        QDir().mkpath(folder);
        const QByteArray path = QDir(folder).filePath(QStringLiteral(".s.PGSQL.%1").arg(port)).toLocal8Bit();
        ::unlink(path.constData());
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        if (m_listener < 0 || path.size() >= qsizetype(sizeof a.sun_path))
            throw std::runtime_error("the proxy's socket cannot be made");
        std::memcpy(a.sun_path, path.constData(), size_t(path.size()));
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listener, 64) != 0)
            throw std::runtime_error("the proxy cannot listen on " + path.toStdString());
        ::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK);
        m_thread = std::thread([this] { run(); });
    }

    ~PacketProxy()
    {
        m_stop = true;
        const char c = 0;
        (void)::write(m_wake[1], &c, 1);
        m_thread.join();
        for (auto& l : m_links) {
            ::close(l->fd[0]);
            ::close(l->fd[1]);
        }
        ::close(m_listener);
        ::close(m_wake[0]);
        ::close(m_wake[1]);
    }
    PacketProxy(const PacketProxy&) = delete;
    PacketProxy& operator=(const PacketProxy&) = delete;

private:
    using Clock = std::chrono::steady_clock;
    struct Held
    {
        Clock::time_point due;
        QByteArray bytes;
    };
    // One till's connection: fd[0] the till, fd[1] the server; queue[i] holds what goes to
    // fd[i], `sent[i]` how much of its first packet has gone.
    struct Link
    {
        int fd[2] = {-1, -1};
        std::deque<Held> queue[2];
        qsizetype sent[2] = {0, 0};
        bool closed = false;
    };

    int connectTarget() const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path, m_target.constData(), size_t(std::min<qsizetype>(m_target.size(), sizeof a.sun_path - 1)));
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }

    void run()
    {
        std::vector<pollfd> fds;
        std::vector<std::pair<Link*, int>> owners;
        char buffer[65536];
        while (!m_stop) {
            fds.clear();
            owners.clear();
            fds.push_back({m_wake[0], POLLIN, 0});
            fds.push_back({m_listener, POLLIN, 0});
            owners.emplace_back(nullptr, 0);
            owners.emplace_back(nullptr, 0);
            const Clock::time_point now = Clock::now();
            Clock::time_point next = Clock::time_point::max();
            for (auto& l : m_links) {
                for (int side = 0; side < 2; ++side) {
                    short events = POLLIN;
                    if (!l->queue[side].empty()) {
                        if (l->queue[side].front().due <= now)
                            events |= POLLOUT;
                        else
                            next = std::min(next, l->queue[side].front().due);
                    }
                    fds.push_back({l->fd[side], events, 0});
                    owners.emplace_back(l.get(), side);
                }
            }
            int timeout = -1;
            if (next != Clock::time_point::max()) {
                const auto us = std::chrono::duration_cast<std::chrono::microseconds>(next - now).count();
                timeout = int((us + 999) / 1000);
            }
            if (::poll(fds.data(), nfds_t(fds.size()), timeout) < 0)
                continue;
            if (fds[1].revents & POLLIN) {
                const int till = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (till >= 0) {
                    const int server = connectTarget();
                    if (server < 0) {
                        ::close(till);
                    } else {
                        ::fcntl(server, F_SETFL, ::fcntl(server, F_GETFL) | O_NONBLOCK);
                        auto l = std::make_unique<Link>();
                        l->fd[0] = till;
                        l->fd[1] = server;
                        m_links.push_back(std::move(l));
                    }
                }
            }
            const Clock::time_point arrived = Clock::now();
            for (size_t i = 2; i < fds.size(); ++i) {
                Link* l = owners[i].first;
                const int side = owners[i].second;
                if (l->closed)
                    continue;
                if (fds[i].revents & POLLIN) {
                    const ssize_t n = ::read(l->fd[side], buffer, sizeof buffer);
                    if (n > 0)
                        l->queue[1 - side].push_back({arrived + m_delay, QByteArray(buffer, n)});
                    else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                        l->closed = true;
                } else if (fds[i].revents & (POLLHUP | POLLERR)) {
                    l->closed = true;
                }
                if (!l->closed && (fds[i].revents & POLLOUT))
                    flush(*l, side);
            }
            for (auto it = m_links.begin(); it != m_links.end();) {
                if ((*it)->closed) {
                    ::close((*it)->fd[0]);
                    ::close((*it)->fd[1]);
                    it = m_links.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    // Sends what is due to `side`, as far as its socket takes it.
    static void flush(Link& l, int side)
    {
        const Clock::time_point now = Clock::now();
        auto& q = l.queue[side];
        while (!q.empty() && q.front().due <= now) {
            const QByteArray& b = q.front().bytes;
            const ssize_t n = ::write(l.fd[side], b.constData() + l.sent[side], size_t(b.size() - l.sent[side]));
            if (n < 0) {
                if (errno != EAGAIN && errno != EINTR)
                    l.closed = true;
                return;
            }
            l.sent[side] += n;
            if (l.sent[side] < b.size())
                return;
            q.pop_front();
            l.sent[side] = 0;
        }
    }

    QByteArray m_target;
    std::chrono::microseconds m_delay;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::vector<std::unique_ptr<Link>> m_links;
    std::thread m_thread;
};

} // namespace qvbench
