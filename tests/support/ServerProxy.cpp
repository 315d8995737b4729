#include "support/ServerProxy.h"

#include <QDir>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qvtest {

ServerProxy::ServerProxy(const QString& folder, int port, const QString& target, double ms)
    : m_target(target.toLocal8Bit())
    , m_delayUs(qint64(ms * 1000))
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
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("the proxy cannot make its pipe");
    m_thread = std::thread([this] { run(); });
}

ServerProxy::~ServerProxy()
{
    m_stop = true;
    wake();
    m_thread.join();
    for (auto& l : m_links) {
        ::close(l->fd[0]);
        ::close(l->fd[1]);
    }
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void ServerProxy::wake()
{
    const char c = 0;
    [[maybe_unused]] const auto n = ::write(m_wake[1], &c, 1);
}

void ServerProxy::hold(bool on)
{
    m_hold = on;
    m_heldSome = false;
    wake();
}

void ServerProxy::cutAt(const QByteArray& message, Cut how, const QByteArray& answer, bool thenStall)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_cutMessage = message;
        m_cutHow = how;
        m_cutThenStall = thenStall;
        m_cutAnswer = answer.isEmpty() ? message : answer;
    }
    wake();
}

void ServerProxy::loseAnswers(double share, const QByteArray& message, const QByteArray& answer, unsigned seed)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_loseShare = share;
        m_loseMessage = message;
        m_loseAnswer = answer.isEmpty() ? message : answer;
        m_random.seed(seed);
    }
    wake();
}

bool ServerProxy::lose()
{
    return m_loseShare > 0 && std::uniform_real_distribution<double>(0, 1)(m_random) < m_loseShare;
}

int ServerProxy::connectTarget() const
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

void ServerProxy::fromTill(Link& l, const QByteArray& bytes, Clock::time_point arrived)
{
    QByteArray message;
    Cut how = Cut::AnswerLost;
    bool thenStall = false;
    QByteArray answer;
    QByteArray loseAt;
    QByteArray loseAnswer;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        message = m_cutMessage;
        how = m_cutHow;
        thenStall = m_cutThenStall;
        answer = m_cutAnswer;
        if (m_loseShare > 0) {
            loseAt = m_loseMessage;
            loseAnswer = m_loseAnswer;
        }
    }
    bool lost = false;
    // The till's stream in messages: the start-up packet (and a request for TLS before
    // it) has only a length, every later message a type byte first.
    l.parse += bytes;
    qsizetype at = 0;
    qsizetype cutFrom = -1;
    while (true) {
        const qsizetype head = l.started ? 1 : 0;
        if (l.parse.size() - at < head + 4)
            break;
        const qsizetype length = qFromBigEndian<qint32>(l.parse.constData() + at + head);
        if (length < 4 || l.parse.size() - at < head + length)
            break;
        const QByteArray one = l.parse.mid(at, head + length);
        if (!l.started) {
            const qint32 code = length >= 8 ? qFromBigEndian<qint32>(one.constData() + 4) : 0;
            // 80877103 asks for TLS, 80877104 for GSS encryption: the start-up comes after.
            l.started = code != 80877103 && code != 80877104;
        } else {
            if (one.contains("standard_conforming_strings"))
                l.settingsSent = true;
            else if (l.settingsSent)
                l.settled = true;
            if (cutFrom < 0 && !message.isEmpty() && one.contains(message)) {
                cutFrom = at;
            } else if (!lost && !loseAt.isEmpty() && one.contains(loseAt)) {
                const std::lock_guard<std::mutex> lock(m_mutex);
                lost = lose();
            }
        }
        at += head + length;
    }
    // What came up to the end of the last whole message was looked at; the rest waits.
    const qsizetype whole = at;
    if (cutFrom < 0) {
        l.queue[1].push_back({arrived, bytes});
        l.parse.remove(0, whole);
        if (lost && l.answerToCut.isEmpty())
            l.answerToCut = loseAnswer;
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_cutMessage.clear();
    }
    if (how == Cut::NeverArrives) {
        ++m_cuts;
        l.closed = true;
        if (thenStall)
            m_hold = true;
        return;
    }
    if (how == Cut::Stalls) {
        ++m_cuts;
        m_hold = true;
        m_heldSome = true;
        l.queue[1].push_back({arrived, bytes});
        l.parse.remove(0, whole);
        return;
    }
    l.queue[1].push_back({arrived, bytes});
    l.parse.remove(0, whole);
    l.answerToCut = answer;
    l.stallAfterCut = thenStall;
}

void ServerProxy::run()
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
        const auto delay = std::chrono::microseconds(m_delayUs.load());
        const bool held = m_hold;
        Clock::time_point next = Clock::time_point::max();
        for (auto& l : m_links) {
            for (int side = 0; side < 2; ++side) {
                short events = POLLIN;
                if (!l->queue[side].empty() && !held) {
                    const Clock::time_point due = l->queue[side].front().arrived + delay;
                    if (due <= now)
                        events |= POLLOUT;
                    else
                        next = std::min(next, due);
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
        if (fds[0].revents & POLLIN) {
            char drain[64];
            while (::read(m_wake[0], drain, sizeof drain) > 0) {
            }
        }
        if (fds[1].revents & POLLIN) {
            const int till = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (till >= 0) {
                ++m_attempts;
                const int server = connectTarget();
                if (server < 0) {
                    ::close(till);
                } else {
                    ::fcntl(server, F_SETFL, ::fcntl(server, F_GETFL) | O_NONBLOCK);
                    auto l = std::make_unique<Link>();
                    l->fd[0] = till;
                    l->fd[1] = server;
                    m_links.push_back(std::move(l));
                    ++m_connections;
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
                if (n > 0) {
                    const QByteArray bytes(buffer, n);
                    bool lostHere = false;
                    if (side == 1) {
                        const std::lock_guard<std::mutex> lock(m_mutex);
                        lostHere = m_loseMessage.isEmpty() && l->settled && lose();
                    }
                    if (side == 0) {
                        fromTill(*l, bytes, arrived);
                    } else if (lostHere || (!l->answerToCut.isEmpty() && bytes.contains(l->answerToCut))) {
                        // The answer the till is never to get: the connection goes with it.
                        ++m_cuts;
                        l->closed = true;
                        if (l->stallAfterCut)
                            m_hold = true;
                    } else {
                        l->queue[0].push_back({arrived, bytes});
                    }
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    l->closed = true;
                }
            } else if (fds[i].revents & (POLLHUP | POLLERR)) {
                l->closed = true;
            }
            if (!l->closed && !m_hold && (fds[i].revents & POLLOUT))
                flush(*l, side);
        }
        if (m_hold) {
            for (const auto& l : m_links)
                if (!l->queue[0].empty() || !l->queue[1].empty())
                    m_heldSome = true;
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

void ServerProxy::flush(Link& l, int side)
{
    const Clock::time_point now = Clock::now();
    const auto delay = std::chrono::microseconds(m_delayUs.load());
    auto& q = l.queue[side];
    while (!q.empty() && q.front().arrived + delay <= now) {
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

} // namespace qvtest
