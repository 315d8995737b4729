#include "platform/ServerPipeline.h"

#include "platform/Database.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include <poll.h>
#include <sys/socket.h>

namespace qv {

namespace {

std::atomic<int> waitLimit{15000};

// The one watch over every wait of the program: a thread that sleeps until the earliest
// bound and shuts the connection whose wait passed it. Shutting (not closing) leaves the
// descriptor to libpq, which then reads the end of the stream and marks the connection
// bad.
class WaitWatch
{
public:
    static WaitWatch& get()
    {
        static WaitWatch* watch = new WaitWatch; // never ends before the program
        return *watch;
    }

    quint64 add(int fd, std::chrono::steady_clock::time_point due)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const quint64 id = ++m_ids;
        m_waits.emplace(id, Entry{fd, due});
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        m_changed.notify_one();
        return id;
    }

    void remove(quint64 id)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_waits.erase(id);
    }

private:
    struct Entry
    {
        int fd;
        std::chrono::steady_clock::time_point due;
    };

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            auto next = std::chrono::steady_clock::time_point::max();
            const auto now = std::chrono::steady_clock::now();
            for (auto it = m_waits.begin(); it != m_waits.end();) {
                if (it->second.due <= now) {
                    qWarning("the database server gave no answer within %d ms: the connection is closed", waitLimit.load());
                    ::shutdown(it->second.fd, SHUT_RDWR);
                    it = m_waits.erase(it);
                } else {
                    next = std::min(next, it->second.due);
                    ++it;
                }
            }
            if (next == std::chrono::steady_clock::time_point::max())
                m_changed.wait(lock);
            else
                m_changed.wait_until(lock, next);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<quint64, Entry> m_waits;
    quint64 m_ids = 0;
    std::thread m_thread;
};

// The repaints the windows asked for, done while the program waits: nothing that could
// reach the database runs (no input, no timers).
void repaintWindows()
{
    // A wait met while painting does not paint again.
    static bool painting = false;
    QCoreApplication* app = QCoreApplication::instance();
    if (painting || !app || QThread::currentThread() != app->thread())
        return;
    painting = true;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    painting = false;
}

QAtomicInteger<quint64> roundTripCounter;
thread_local ServerPipeline::TripLog* tripLog = nullptr; // the one noting this thread's round trips

bool answered(ExecStatusType status)
{
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// The end of the waits of this thread's press (ServerWait::Until).
thread_local std::chrono::steady_clock::time_point waitsUntil = std::chrono::steady_clock::time_point::max();

// The pipelines of this thread with a release sent whose answer is not read yet.
thread_local QList<ServerPipeline*> releasing;

} // namespace

ServerWait::ServerWait(PGconn* c)
    : m_c(c)
    , m_id(0)
{
    const int fd = c ? PQsocket(c) : -1;
    if (fd >= 0 && waitLimit > 0)
        m_id = WaitWatch::get().add(fd, std::min(std::chrono::steady_clock::now() + std::chrono::milliseconds(waitLimit.load()),
                                                 waitsUntil));
}

ServerWait::~ServerWait()
{
    if (m_id)
        WaitWatch::get().remove(m_id);
}

void ServerWait::wait()
{
    const int fd = PQsocket(m_c);
    if (fd < 0)
        return;
    // What libpq has to send goes first (a large statement may not fit the socket at once).
    while (PQflush(m_c) == 1) {
        pollfd p{fd, POLLIN | POLLOUT, 0};
        ::poll(&p, 1, 50);
        if ((p.revents & POLLIN) && !PQconsumeInput(m_c))
            return;
        repaintWindows();
    }
    while (PQisBusy(m_c)) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0 && !PQconsumeInput(m_c))
            return; // gone: the next PQgetResult says so
        repaintWindows();
    }
}

PGresult* ServerWait::run(PGconn* c, const std::function<int(PGconn*)>& send)
{
    ServerWait bound(c);
    if (send(c) != 1)
        return nullptr;
    PGresult* last = nullptr;
    for (;;) {
        bound.wait();
        PGresult* r = PQgetResult(c);
        if (!r)
            break;
        if (last)
            PQclear(last);
        last = r;
        const ExecStatusType status = PQresultStatus(r);
        // A copy goes on with its data: its result stays until the copy ends.
        if (PQstatus(c) == CONNECTION_BAD || status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH)
            break;
    }
    return last;
}

ServerWait::Until::Until(std::chrono::steady_clock::time_point due)
    : m_before(waitsUntil)
{
    waitsUntil = std::min(waitsUntil, due);
}

ServerWait::Until::~Until()
{
    waitsUntil = m_before;
}

std::chrono::steady_clock::time_point ServerWait::until()
{
    return waitsUntil;
}

int ServerWait::limitMs()
{
    return waitLimit.load();
}

void ServerWait::setLimitMs(int ms)
{
    waitLimit = ms;
}

quint64 ServerPipeline::roundTrips()
{
    return roundTripCounter.loadRelaxed();
}

ServerPipeline::TripLog::TripLog()
    : m_before(std::exchange(tripLog, this))
{}

ServerPipeline::TripLog::~TripLog()
{
    tripLog = m_before;
}

QString ServerPipeline::owed(const QString& last) const
{
    if (!tripLog)
        return {};
    QStringList sent;
    if (!m_begin.isEmpty())
        sent << m_begin;
    for (const Entry& e : m_sent)
        if (!e.sync)
            sent << e.sql;
    if (!last.isEmpty())
        sent << last;
    return sent.join(QStringLiteral(" | "));
}

void ServerPipeline::countRoundTrip(const QString& what)
{
    roundTripCounter.fetchAndAddRelaxed(1);
    if (tripLog)
        tripLog->m_trips << what.simplified();
}

ServerPipeline::~ServerPipeline()
{
    releasing.removeAll(this);
}

void ServerPipeline::answerReleasesElsewhere(const ServerPipeline* except)
{
    if (releasing.isEmpty())
        return;
    const QList<ServerPipeline*> others = releasing;
    for (ServerPipeline* p : others) {
        if (p != except)
            p->answerReleases();
    }
}

void ServerPipeline::answerReleases()
{
    releasing.removeAll(this);
    // Only releases outside a transaction are sent so; anything else owed is read by the
    // connection's own next statement.
    if (!m_releasedOn || m_unsynced || !m_begin.isEmpty() || m_sent.isEmpty())
        return;
    Failure gone;
    m_want = 0;
    collect(m_releasedOn, gone, nullptr, true);
    if (gone.set)
        qWarning("%s [%s]", qPrintable(gone.text.trimmed()), qPrintable(gone.sql));
}

bool ServerPipeline::inTransaction() const
{
    return m_db.transactionDepth() > 0;
}

void ServerPipeline::enter(PGconn* c)
{
    if (PQpipelineStatus(c) == PQ_PIPELINE_OFF && PQenterPipelineMode(c) != 1)
        lost(c, QString());
}

void ServerPipeline::sendBegin(PGconn* c)
{
    if (m_begin.isEmpty())
        return;
    const QString sql = std::exchange(m_begin, QString());
    const QByteArray text = sql.toUtf8();
    if (PQsendQueryParams(c, text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) != 1)
        lost(c, sql);
    m_sent.append(Entry{false, sql, nullptr, ++m_tickets, false});
    m_unsynced = true;
}

void ServerPipeline::sync(PGconn* c)
{
    if (PQpipelineSync(c) != 1)
        lost(c, QString());
    m_sent.append(Entry{true, {}, nullptr, 0, false});
    m_unsynced = false;
}

quint64 ServerPipeline::queue(PGconn* c, const Send& send, const QString& sql, PipelineWaiter* waiter, bool logOnly)
{
    enter(c);
    return sendOne(c, send, sql, waiter, logOnly);
}

quint64 ServerPipeline::sendOne(PGconn* c, const Send& send, const QString& sql, PipelineWaiter* waiter, bool logOnly)
{
    sendBegin(c);
    if (send(c) != 1)
        lost(c, sql);
    const quint64 ticket = ++m_tickets;
    m_sent.append(Entry{false, sql, waiter, ticket, logOnly});
    m_unsynced = true;
    return ticket;
}

PGresult* ServerPipeline::run(PGconn* c, const Send& send, const QString& sql, bool syncFirst, bool ignoreQueued)
{
    answerReleasesElsewhere(this);
    enter(c);
    if (syncFirst && m_unsynced)
        sync(c);
    const QString what = owed(sql);
    const quint64 ticket = sendOne(c, send, sql, nullptr, false);
    sync(c);
    countRoundTrip(what);
    Failure first;
    PGresult* own = nullptr;
    m_want = ticket;
    collect(c, first, &own, ignoreQueued);
    if (first.set) {
        PQclear(own);
        m_db.failedOnServer(first.state, first.text, first.sql);
    }
    return own;
}

void ServerPipeline::sendNow(PGconn* c, const QString& sql)
{
    enter(c);
    const QByteArray text = sql.toUtf8();
    if (PQsendQueryParams(c, text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) != 1)
        lost(c, sql);
    m_sent.append(Entry{false, sql, nullptr, ++m_tickets, true});
    m_unsynced = true;
    // The sync sends it on its way: the lock is given back as soon as the server reads it.
    sync(c);
    m_releasedOn = c;
    if (!releasing.contains(this))
        releasing.append(this);
}

void ServerPipeline::settle(PGconn* c)
{
    if (idle())
        return;
    answerReleasesElsewhere(this);
    enter(c);
    sendBegin(c);
    const bool waits = m_unsynced;
    if (m_unsynced)
        sync(c);
    if (waits)
        countRoundTrip(owed({}));
    Failure first;
    m_want = 0;
    collect(c, first, nullptr, false);
    if (first.set)
        m_db.failedOnServer(first.state, first.text, first.sql);
}

void ServerPipeline::collect(PGconn* c, Failure& first, PGresult** own, bool ignoreQueued)
{
    const auto fail = [&](const Entry& e, PGresult* r) {
        const QString text = r ? QString::fromUtf8(PQresultErrorMessage(r)) : QString();
        if (e.logOnly || ignoreQueued) {
            qWarning("%s [%s]", qPrintable((text.isEmpty() ? QString::fromUtf8(PQerrorMessage(c)) : text).trimmed()),
                     qPrintable(e.sql));
            return;
        }
        if (first.set)
            return;
        first.set = true;
        first.state = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
        first.text = text.isEmpty() ? QString::fromUtf8(PQerrorMessage(c)) : text;
        first.sql = e.sql;
    };
    ServerWait bound(c);
    while (!m_sent.isEmpty()) {
        const Entry e = m_sent.takeFirst();
        if (e.sync) {
            bound.wait();
            PGresult* r = PQgetResult(c);
            const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
            PQclear(r);
            if (status != PGRES_PIPELINE_SYNC) {
                // Only a connection that went away answers a sync otherwise.
                Entry gone;
                gone.sql = e.sql;
                fail(gone, nullptr);
                m_sent.clear();
                break;
            }
            continue;
        }
        PGresult* kept = nullptr;
        for (PGresult* r; (bound.wait(), r = PQgetResult(c)) != nullptr;) {
            if (!kept)
                kept = r;
            else
                PQclear(r);
            if (PQstatus(c) == CONNECTION_BAD)
                break;
        }
        const ExecStatusType status = kept ? PQresultStatus(kept) : PGRES_FATAL_ERROR;
        if (e.ticket == m_want && own) {
            // The statement run now: its own failure is its caller's to tell, unless a
            // statement queued before it failed first (then it was never run).
            *own = kept;
            if (!kept && !first.set)
                fail(e, nullptr);
        } else if (answered(status)) {
            if (e.waiter)
                e.waiter->answered(e.ticket, kept);
            else
                PQclear(kept);
        } else {
            // A statement skipped because one before it failed says nothing of its own.
            if (status != PGRES_PIPELINE_ABORTED)
                fail(e, kept);
            PQclear(kept);
        }
        if (PQstatus(c) == CONNECTION_BAD) {
            if (!first.set)
                fail(Entry{false, e.sql, nullptr, 0, false}, nullptr);
            m_sent.clear();
            break;
        }
    }
    m_unsynced = false;
    m_releasedOn = nullptr;
    releasing.removeAll(this);
    if (PQpipelineStatus(c) != PQ_PIPELINE_OFF && PQstatus(c) == CONNECTION_OK)
        PQexitPipelineMode(c);
}

void ServerPipeline::forget(PipelineWaiter* waiter)
{
    for (Entry& e : m_sent) {
        if (e.waiter == waiter)
            e.waiter = nullptr;
    }
}

void ServerPipeline::drop()
{
    releasing.removeAll(this);
    m_releasedOn = nullptr;
    m_sent.clear();
    m_begin.clear();
    m_unsynced = false;
}

void ServerPipeline::lost(PGconn* c, const QString& sql)
{
    // libpq refused to send: the connection is gone (or was never in a state to send).
    drop();
    m_db.failedOnServer(QString(), QString::fromUtf8(PQerrorMessage(c)), sql);
}

} // namespace qv
