#pragma once

// The wire between a till and the shop's server, as a network can spoil it: a proxy
// between the tills and the server's Unix socket that holds every packet for a time
// (a slow network), holds them all until released (a server or a device on the way that
// accepts and never answers), or cuts a connection at a given message of the till's
// (the answer to a COMMIT lost, or the COMMIT never arriving).

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace qvtest {

class ServerProxy
{
public:
    // Listens on `<folder>/.s.PGSQL.<port>` (so that a till names `folder` as its server's
    // host and the server's port) and connects each till to the server's socket `target`;
    // what either side sends is passed on `ms` later, in order.
    ServerProxy(const QString& folder, int port, const QString& target, double ms = 0);
    ~ServerProxy();
    ServerProxy(const ServerProxy&) = delete;
    ServerProxy& operator=(const ServerProxy&) = delete;

    // Nothing passes either way while held; what came meanwhile goes on once released.
    void hold(bool on);
    // Held, with something come that waits to pass.
    bool holding() const { return m_hold && m_heldSome; }

    enum class Cut {
        // The till's message and what came with it reach the server; the connection is
        // cut when the server's answer holding `answer` comes back, which the till never
        // gets.
        AnswerLost,
        // The connection is cut as the till's message comes: the server never gets it.
        NeverArrives,
        // Nothing passes any more from the till's message on, on any connection, as from a
        // server that stalls (hold(false) lets it all through): the message never reaches
        // the server while held.
        Stalls,
    };
    // Cuts the next connection whose till sends a message holding `message` (after this
    // call), once. `answer`: what marks the answer that is lost (AnswerLost). `thenStall`:
    // from the cut on nothing passes, as from a server that stops answering right after
    // (hold(false) lets it all through), so that whatever the till asks after the cut, on
    // a connection made anew, finds no answer.
    void cutAt(const QByteArray& message, Cut how, const QByteArray& answer = {}, bool thenStall = false);
    // From now on, answers are lost at random, as a poor network loses them, the
    // connection cut as a lost answer comes back (the till never gets it): with `message`
    // given, the answer (holding `answer`, else `message`) to each message of a till that
    // holds `message` is lost with chance `share`; with `message` empty, each answer the
    // server sends is, but for the answers to a connection's first statements (its
    // settings, asked before anything else). `seed` makes a run repeatable. A share of 0
    // loses nothing.
    void loseAnswers(double share, const QByteArray& message = {}, const QByteArray& answer = {}, unsigned seed = 1);
    // How many connections were cut so far.
    int cuts() const { return m_cuts.load(); }
    // Connections the tills made through the proxy so far.
    int connections() const { return m_connections.load(); }
    // Connections the tills tried to make through the proxy so far, the server reached or
    // not.
    int attempts() const { return m_attempts.load(); }

private:
    using Clock = std::chrono::steady_clock;
    struct Held
    {
        Clock::time_point arrived;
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
        // The till's messages as they come, to find the one to cut at.
        QByteArray parse;
        bool started = false; // past the start-up packet
        // The till's connection settings sent, and something after them: the
        // connection's first statements were answered.
        bool settingsSent = false;
        bool settled = false;
        QByteArray answerToCut; // the answer that closes this link, once seen
        bool stallAfterCut = false; // nothing passes once this link is cut
    };

    int connectTarget() const;
    void run();
    void wake();
    // Passes on what the till sent (side 0), unless a cut falls in it.
    void fromTill(Link& l, const QByteArray& bytes, Clock::time_point arrived);
    void flush(Link& l, int side);

    QByteArray m_target;
    std::atomic<qint64> m_delayUs;
    std::atomic<bool> m_hold{false};
    std::atomic<bool> m_heldSome{false};
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_cuts{0};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_attempts{0};
    std::mutex m_mutex; // guards the cut asked for
    QByteArray m_cutMessage;
    QByteArray m_cutAnswer;
    Cut m_cutHow = Cut::AnswerLost;
    bool m_cutThenStall = false;
    // The answers lost at random (guarded by m_mutex).
    double m_loseShare = 0;
    QByteArray m_loseMessage;
    QByteArray m_loseAnswer;
    std::mt19937 m_random;
    bool lose(); // one draw of the chance (m_mutex held)
    std::vector<std::unique_ptr<Link>> m_links;
    std::thread m_thread;
};

} // namespace qvtest
