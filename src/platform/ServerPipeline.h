#pragma once

#include <QList>
#include <QStringList>
#include <QString>

#include <chrono>
#include <functional>

#include <libpq-fe.h>

namespace qv {

class Database;

// A bound on one wait for the server's answer. A server that accepts and never answers
// (hung, or a stream a device on the way holds) is not caught by TCP's keepalives, which
// the peer's system answers by itself: while a ServerWait lives, a watch of the program's
// own shuts the connection once the answer is later than the bound, so that libpq's wait
// ends as for a server that went away and the statement fails as not answered. Waits made
// through wait() also let the program's windows repaint meanwhile (nothing else runs: no
// input, no timers).
class ServerWait
{
public:
    explicit ServerWait(PGconn* c);
    ~ServerWait();
    ServerWait(const ServerWait&) = delete;
    ServerWait& operator=(const ServerWait&) = delete;

    // Waits until the connection's next result can be read without blocking (or the
    // connection failed, or the bound shut it), repainting the windows meanwhile.
    void wait();
    // Sends with `send` and reads every result as PQexec does: the last one is returned
    // (null when the connection failed before any came).
    static PGresult* run(PGconn* c, const std::function<int(PGconn*)>& send);

    // The bound on each wait, in milliseconds: long enough for a row lock another till
    // holds (the server's own lock time) and a few seconds more.
    static int limitMs();
    static void setLimitMs(int ms);

    // While it lives, every wait of this thread ends by `due` at the latest, when that
    // comes before the wait's own bound: the steps of one press (a COMMIT and the look-up
    // of its lost answer) share one bound. Nested, the earlier of the two holds.
    class Until
    {
    public:
        explicit Until(std::chrono::steady_clock::time_point due);
        ~Until();
        Until(const Until&) = delete;
        Until& operator=(const Until&) = delete;

    private:
        std::chrono::steady_clock::time_point m_before;
    };
    // The end of the present Until (time_point::max() when none lives).
    static std::chrono::steady_clock::time_point until();

private:
    PGconn* m_c;
    quint64 m_id;
};

// Receives the answer to a statement sent ahead of its answer (a write whose rows nobody
// reads at once), when the answers are read.
class PipelineWaiter
{
public:
    virtual ~PipelineWaiter() = default;
    // `result` belongs to the waiter from here on. `ticket` is the one queue() gave.
    virtual void answered(quint64 ticket, PGresult* result) = 0;
};

// What a connection to the shop's server has sent without reading the answers yet. Every
// statement costs a round trip when its answer is awaited before the next goes; libpq's
// pipeline mode sends several in one packet and reads their answers together, so that:
// - BEGIN goes with the transaction's first statement;
// - inside a transaction a write whose answer nobody reads at once is sent with the next
//   statement whose answer is read (a read, the write's changes(), COMMIT), its failure
//   thrown there, naming the write: the transaction is then rolled back whole as it would
//   have been had the write failed alone;
// - the release of a session lock, whose answer only feeds the log, goes out at once and
//   its answer is read with the next statement.
// The connection leaves pipeline mode whenever every answer is read, so that Qt's driver
// (which runs one statement at a time) finds it as it left it.
class ServerPipeline
{
public:
    explicit ServerPipeline(Database& db)
        : m_db(db)
    {}
    ~ServerPipeline();

    // Nothing sent unanswered, no BEGIN waiting: the connection is Qt's driver's as ever.
    bool idle() const { return m_sent.isEmpty() && m_begin.isEmpty(); }
    // Writes may be sent ahead of their answers: a transaction is open (or begins with the
    // next statement).
    bool inTransaction() const;

    // The transaction begins with the next statement sent (`sql`: the BEGIN).
    void beginWith(const QString& sql) { m_begin = sql; }
    // Whether the BEGIN is still waiting: nothing of the transaction reached the server.
    bool beginWaiting() const { return !m_begin.isEmpty(); }
    void dropBegin() { m_begin.clear(); }

    using Send = std::function<int(PGconn*)>;
    // Sends a statement (after the BEGIN waiting, if any) without reading its answer: the
    // answer goes to `waiter` (may be null) when the answers are read. Returns the ticket.
    // `logOnly`: its failure is logged, not thrown (a statement put away).
    quint64 queue(PGconn* c, const Send& send, const QString& sql, PipelineWaiter* waiter, bool logOnly = false);
    // Sends a statement after what is queued, and reads every answer up to its own, in one
    // round trip. The first failure of a queued statement is thrown (the statement named);
    // otherwise the statement's own result is returned, failed or not, for its caller to
    // check. `syncFirst`: the queued statements are closed off first, so that the statement
    // runs even when one of them failed (a ROLLBACK).
    PGresult* run(PGconn* c, const Send& send, const QString& sql, bool syncFirst = false, bool ignoreQueued = false);
    // Sends a statement whose answer only feeds the log, at once, and reads its answer with
    // the next statement. Only outside a transaction (else it would go with its fate).
    void sendNow(PGconn* c, const QString& sql);
    // Reads every answer still owed, leaves pipeline mode; throws the first failure.
    void settle(PGconn* c);
    // A waiter that goes away gets no answer.
    void forget(PipelineWaiter* waiter);
    // The connection was closed or lost: whatever was sent went with it.
    void drop();

    // Reads the answers to the releases other connections of this thread sent without
    // waiting (`except`'s own come in its order anyway): whatever this thread then asks of
    // the server finds those locks free, as if each release had waited for its answer.
    static void answerReleasesElsewhere(const ServerPipeline* except);

    // Round trips to the server the program made through pipelines and through statements
    // run one by one (for the benches and the tests that count them).
    static quint64 roundTrips();
    // Counts one round trip; `what` names the statement whose answer it waited for.
    static void countRoundTrip(const QString& what = {});

    // While one lives, each round trip its thread makes is noted in it by what it waited
    // for (a statement, or those sent ahead of it too): a test that counts a road's round
    // trips then says which they were. Nested, the inner one notes them.
    class TripLog
    {
    public:
        TripLog();
        ~TripLog();
        TripLog(const TripLog&) = delete;
        TripLog& operator=(const TripLog&) = delete;
        const QStringList& trips() const { return m_trips; }

    private:
        friend class ServerPipeline;
        QStringList m_trips;
        TripLog* m_before;
    };

private:
    struct Entry
    {
        bool sync = false;
        QString sql;
        PipelineWaiter* waiter = nullptr;
        quint64 ticket = 0;
        bool logOnly = false;
    };
    struct Failure
    {
        QString state;
        QString text;
        QString sql;
        bool set = false;
    };

    void enter(PGconn* c);
    void sendBegin(PGconn* c);
    void sync(PGconn* c);
    // One statement sent after the pending BEGIN and noted for its answer: what queue()
    // and run() share.
    quint64 sendOne(PGconn* c, const Send& send, const QString& sql, PipelineWaiter* waiter, bool logOnly);
    // Reads the answers of everything sent; the last entry's result is handed back in
    // `last` when asked for. Leaves pipeline mode.
    void collect(PGconn* c, Failure& first, PGresult** last, bool ignoreQueued);
    [[noreturn]] void lost(PGconn* c, const QString& sql);
    // What a round trip that reads every answer owed waits for, for a TripLog.
    QString owed(const QString& last) const;
    // Reads the answers of releases sent without waiting, when nothing else is owed.
    void answerReleases();

    Database& m_db;
    QString m_begin;
    QList<Entry> m_sent;
    bool m_unsynced = false;
    quint64 m_tickets = 0;
    quint64 m_want = 0; // the ticket of the statement run() waits for
    PGconn* m_releasedOn = nullptr; // the connection a release went out on unanswered
};

} // namespace qv
