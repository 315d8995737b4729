#pragma once

// The wire between a till and its store, slowed as a shop's network slows it, for
// stations_bench: for a data folder on a share, a SQLite file system that waits before
// each open, lock and sync of a file (the calls that are a round trip to a file server);
// for the shop's database server, a proxy between the tills and the server's Unix socket
// that holds every packet, in either direction, for the same time.

#include <QByteArray>
#include <QDir>
#include <QString>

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

inline sqlite3_vfs* real = nullptr;
inline sqlite3_vfs slow;
inline int delayUs = 0;

inline void wait()
{
    if (delayUs > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
}

// Our file: the real one follows it in the same allocation.
struct File
{
    sqlite3_file base;
    sqlite3_file* real;
};

inline sqlite3_file* realOf(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f)->real;
}

inline int xClose(sqlite3_file* f)
{
    sqlite3_file* r = realOf(f);
    const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
}
inline int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), b, n, o); }
inline int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xWrite(realOf(f), b, n, o); }
inline int xTruncate(sqlite3_file* f, sqlite3_int64 s) { return realOf(f)->pMethods->xTruncate(realOf(f), s); }
inline int xSync(sqlite3_file* f, int flags)
{
    wait();
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
inline int xFileSize(sqlite3_file* f, sqlite3_int64* s) { return realOf(f)->pMethods->xFileSize(realOf(f), s); }
inline int xLock(sqlite3_file* f, int level)
{
    wait();
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
inline int xUnlock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
inline int xCheckReservedLock(sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); }
inline int xFileControl(sqlite3_file* f, int op, void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); }
inline int xSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
inline int xDeviceCharacteristics(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
inline int xShmMap(sqlite3_file* f, int p, int s, int e, void volatile** out) { return realOf(f)->pMethods->xShmMap(realOf(f), p, s, e, out); }
inline int xShmLock(sqlite3_file* f, int o, int n, int flags) { return realOf(f)->pMethods->xShmLock(realOf(f), o, n, flags); }
inline void xShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
inline int xShmUnmap(sqlite3_file* f, int d) { return realOf(f)->pMethods->xShmUnmap(realOf(f), d); }
inline int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** out) { return realOf(f)->pMethods->xFetch(realOf(f), o, n, out); }
inline int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return realOf(f)->pMethods->xUnfetch(realOf(f), o, p); }

inline sqlite3_io_methods methodsFor(int version)
{
    sqlite3_io_methods m{};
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

inline const sqlite3_io_methods* methods(int version)
{
    static const sqlite3_io_methods tables[] = {methodsFor(1), methodsFor(2), methodsFor(3)};
    return &tables[std::clamp(version, 1, 3) - 1];
}

inline int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    wait();
    auto* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->real->pMethods = nullptr;
    file->base.pMethods = nullptr;
    const int rc = real->xOpen(real, name, file->real, flags, outFlags);
    if (file->real->pMethods)
        file->base.pMethods = methods(file->real->pMethods->iVersion);
    return rc;
}
inline int vfsDelete(sqlite3_vfs*, const char* n, int s) { return real->xDelete(real, n, s); }
inline int vfsAccess(sqlite3_vfs*, const char* n, int f, int* o) { return real->xAccess(real, n, f, o); }
inline int vfsFullPathname(sqlite3_vfs*, const char* n, int k, char* o) { return real->xFullPathname(real, n, k, o); }
inline void* vfsDlOpen(sqlite3_vfs*, const char* n) { return real->xDlOpen(real, n); }
inline void vfsDlError(sqlite3_vfs*, int n, char* o) { real->xDlError(real, n, o); }
inline void (*vfsDlSym(sqlite3_vfs*, void* h, const char* s))(void) { return real->xDlSym(real, h, s); }
inline void vfsDlClose(sqlite3_vfs*, void* h) { real->xDlClose(real, h); }
inline int vfsRandomness(sqlite3_vfs*, int n, char* o) { return real->xRandomness(real, n, o); }
inline int vfsSleep(sqlite3_vfs*, int us) { return real->xSleep(real, us); }
inline int vfsCurrentTime(sqlite3_vfs*, double* o) { return real->xCurrentTime(real, o); }
inline int vfsGetLastError(sqlite3_vfs*, int n, char* o) { return real->xGetLastError ? real->xGetLastError(real, n, o) : 0; }
inline int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* o) { return real->xCurrentTimeInt64(real, o); }
inline int vfsSetSystemCall(sqlite3_vfs*, const char* n, sqlite3_syscall_ptr c) { return real->xSetSystemCall(real, n, c); }
inline sqlite3_syscall_ptr vfsGetSystemCall(sqlite3_vfs*, const char* n) { return real->xGetSystemCall(real, n); }
inline const char* vfsNextSystemCall(sqlite3_vfs*, const char* n) { return real->xNextSystemCall(real, n); }

} // namespace slowshare

// Makes every SQLite file this process opens from now on wait `ms` before each open, lock
// and sync (installed as the default file system; the connections opened before keep
// theirs).
inline void installSlowShare(double ms)
{
    using namespace slowshare;
    sqlite3_initialize();
    real = sqlite3_vfs_find(nullptr);
    delayUs = int(ms * 1000);
    slow = sqlite3_vfs{};
    slow.iVersion = std::min(real->iVersion, 3);
    slow.szOsFile = int(sizeof(File)) + real->szOsFile;
    slow.mxPathname = real->mxPathname;
    slow.zName = "slowshare";
    slow.xOpen = vfsOpen;
    slow.xDelete = vfsDelete;
    slow.xAccess = vfsAccess;
    slow.xFullPathname = vfsFullPathname;
    slow.xDlOpen = vfsDlOpen;
    slow.xDlError = vfsDlError;
    slow.xDlSym = vfsDlSym;
    slow.xDlClose = vfsDlClose;
    slow.xRandomness = vfsRandomness;
    slow.xSleep = vfsSleep;
    slow.xCurrentTime = vfsCurrentTime;
    slow.xGetLastError = vfsGetLastError;
    if (slow.iVersion >= 2)
        slow.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    if (slow.iVersion >= 3) {
        slow.xSetSystemCall = vfsSetSystemCall;
        slow.xGetSystemCall = vfsGetSystemCall;
        slow.xNextSystemCall = vfsNextSystemCall;
    }
    if (sqlite3_vfs_register(&slow, 1) != SQLITE_OK)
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
