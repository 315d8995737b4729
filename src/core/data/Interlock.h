#pragma once

#include "platform/Seam.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <source_location>
#include <vector>

namespace qv {

class App;
class Database;
class DbError;
class Transaction;

// The multi-user interlock: three flags that stations sharing a server's databases take
// in turn around their updates. Flag 1 guards the inventory and the open-sale lines,
// flag 2 the customer and supplier registers, flag 3 the numbering of transactions.
// Each flag is a file, `FlagN1.txt` to `FlagN3.txt` at `FlagFilePath1..3` (the data
// folder when the state names none), holding " 1" (held) or " 0" (free) and CR LF, which
// peers and tools read as before. All of it does nothing while `InterlockSwitch` is 0.
//
// Taking a flag is atomic between processes and stations: the taker holds an exclusive
// OS lock (flock) on the flag file for as long as it holds the flag, so "held" means
// "locked by a live process". A 1 left in the file by a process that has ended (its lock
// went with it) counts as free and is taken at once. Where the file system offers no
// locks at all, the file's content decides, as it always did; a lock refused in any other
// way means busy, never "no locks here".
//
// A busy flag is waited for in the queue of its file's lock: the stations waiting for one
// flag are served in the order they came, each woken the moment the one before lets go
// (only a take that asks in that very instant, before the woken one has run, can come
// first), where looks every few milliseconds served whoever looked first. The wait blocks
// a thread of its own, never the window's; the beep sounds once per poll (100 ms) of
// waiting, and the flag is kept as soon as its lock is taken. A wait the operator gave up
// stays in the queue until its turn and lets the lock go at once. Where the file system
// refuses a waiting lock, the file is looked at again every few milliseconds instead.
// Only a take that could lock nothing (no locks on the file system) backs off for a
// random 101 to 2000 ms after a wait, drawn once per take, and looks again, so that
// stations that only read and write the file spread out. Timers and painting run
// meanwhile; user input waits until the take is over. A wait longer than a moment is
// shown in the operator's window ("waiting for another station") until the take is over.
// After 30 s of waiting the operator is told which flag is held and chooses to wait on or
// to give up; giving up returns false and the caller must not make its update.
//
// With the shared tables on the shop's database server (`ServerInUse`) each flag is an
// advisory lock of the shop's database instead of a file, taken on the station's
// connection: a take inside a transaction of that connection lasts as long as the
// transaction (given back by its commit or roll-back), any other until it is given back,
// so a flag held across a window stays held. A busy flag is waited for on the server, a
// poll's time at a go, and the server wakes the waiter the moment the holder lets go; a
// flag taken shared waits there only for a station that holds it alone (or waits to). A
// station that dies or loses the server frees its flags with its connection; none is ever
// left set. The notice and the question after a long wait are as with the files; the
// question names the programs and stations that hold the flag. A server that does not
// answer is told, and the take gives up as the operator would.
//
// A station never waits for itself: taking a flag it already holds (alone or shared)
// counts the take, and the flag is given back when the releases match the takes. Only
// flags this station holds are ever written 0 by a release. Every take is an
// `InterlockHold`, which gives its take back on every way out; nothing else can give one
// back.
class Interlock : public QObject
{
    Q_OBJECT
public:
    static constexpr int FlagCount = 3;

    // How a flag is taken for a transaction on the shop's server. Alone: no other station
    // holds it meanwhile. Shared: others taking it shared hold it too, and only one who
    // takes it alone is waited for (or waits); for writes whose rows' own locks already keep
    // two stations apart, so that they still wait for a station working on the whole of
    // what the flag guards without waiting for each other.
    enum class Sharing { Alone, Shared };

    struct Timing
    {
        int pollMs = 100;
        int backoffMinMs = 101;
        int backoffMaxMs = 2000;
        int noticeAfterMs = 30000; // waiting time before the operator is asked
        int showWaitAfterMs = 300; // waiting time before the window says that it waits
        int lookMs = 2; // between two looks at a busy flag file that cannot be waited for
    };

    // The station's interlock, created with the application object on first use.
    static Interlock& of(App& app);

    ~Interlock() override;

    // Gives back every flag this station holds, whatever the number of takes (the end of
    // a transaction). Flags of other stations are left alone. A hold whose take went this
    // way gives back nothing later, even when the flag has been taken again since.
    void releaseHeld();
    // Writes 0 into the files of `flags` (all three unless named), whoever holds them (the
    // operator's reset). The held marks are unchanged; a flag held by a live station stays
    // locked, so the reset frees only flags left by stations that are gone or that never
    // locked.
    void reset(const QList<int>& flags = {1, 2, 3});
    // Reads the three files into `FlagValue1..3`.
    void readFlags();
    // The flags left set: their file says 1 and no live process locks it (a station that
    // ended while holding it). A flag a live station holds is not among them.
    QList<int> flagsLeftSet();
    // The diagnostic: the three flag paths, then the three values read from the files.
    QStringList show();

    bool holds(int flag) const;
    int takeCount(int flag) const;
    QString flagPath(int flag) const;

    void setTiming(const Timing& timing) { m_timing = timing; }
    const Timing& timing() const { return m_timing; }
    // The sound made at each poll while waiting (the system beep by default).
    void setBeep(std::function<void()> beep) { m_beep = std::move(beep); }

    // The first number in a flag file, blanks skipped; 0 when the file cannot be read or
    // holds none.
    static int readFlagFile(const QString& path);
    static int parseFlag(const QByteArray& content);
    // " 0\r\n" or " 1\r\n".
    static QByteArray flagContent(int value);

    // The call that locks a flag file (flock by default): a file system whose locks fail
    // in their own ways is played by another.
    using LockCall = int (*)(int fd, int operation);
    static Seam<LockCall> lockCall;

private:
    friend class InterlockHold;

    explicit Interlock(App& app);

    // Takes flag 1..3; true once this station holds it (or at once while the interlock is
    // off), false when the operator gave up waiting.
    [[nodiscard]] bool acquire(int flag);
    // Takes `flags` all or none: on the server those not held yet in one statement when
    // all are free, else (some busy, or in a file) each in turn as acquire() waits for it,
    // the ones taken given back when the operator gives up on one. Shared, on the server
    // outside a transaction, those not held yet are waited for together, a poll at a go,
    // each poll taking all of them or none, with the notice and the question of a single
    // take; elsewhere (a file, inside a transaction) a flag is taken alone.
    [[nodiscard]] bool acquireAll(const QList<int>& flags, Sharing sharing = Sharing::Alone);
    // As acquireAll(), inside a transaction of the station's connection to the shop's
    // server: the flags not held yet are taken for that transaction by a statement sent
    // ahead of its answer (ServerLocks::sendTakesAhead), one poll's wait on the server. True
    // when they were taken or sent for; false where this does not apply (the folder, no
    // transaction open there): the caller takes them with acquireAll() then. Throws DbError.
    [[nodiscard]] bool acquireAllAhead(const QList<int>& flags, Sharing sharing);
    // Gives back one take of a flag this station holds; nothing otherwise.
    void release(int flag);
    // The same for each of `flags`, in that order; on the server the locks given back in
    // one statement.
    void releaseAll(const QList<int>& flags);
    // Counts each time the flag goes from free to held by this station: a take belongs to
    // the round it was counted in.
    quint64 round(int flag) const { return m_rounds[flag - 1]; }

    // How a flag is held: its file, or an advisory lock of the server's session (alone or
    // shared) or of its transaction.
    enum class Kind { File, ServerSession, ServerSharedSession, ServerTransaction };
    struct Held
    {
        int fd = -1;   // the open, locked flag file while held (-1: no file could be opened)
        int takes = 0; // takes not yet given back
        Kind kind = Kind::File;
    };

    // Locked: this station now holds the file's lock. Unlocked: free by its content on a
    // file that cannot be locked (or opened). Busy: another holds it.
    enum class Probe { Locked, Unlocked, Busy };
    Probe probe(int flag, const QString& path, int& fd);
    // probe(), looked at again every lookMs while busy, for at most `ms`; `waited` is set
    // when it was busy at a look.
    Probe probeFor(int flag, const QString& path, int& fd, int ms, bool& waited);
    bool onServer() const;
    // Takes the flag on the server, waiting there for it at most `ms`.
    Probe probeServer(int flag, Kind& kind, int ms);
    void tellServerFailure(const DbError& error);
    int serverValue(int flag);
    void giveBack(int flag);
    void pause(int ms);
    bool askToKeepWaiting(int flag, int waitedMs);
    // What a take says while it waits: the notice, the beep, the question after the long
    // wait.
    struct Waiting;
    // Called after each whole poll that found a flag busy (`flag` says which, asked only
    // when it is told): false once the operator gave up. `beforeQuestion` runs before the
    // question after the long wait is asked.
    bool waitOn(Waiting& waiting, const std::function<int()>& flag, const std::function<void()>& beforeQuestion = {});
    // Takes `fresh` (flags this station does not hold) shared on the server, all or none
    // at each poll, as acquireAll() does, outside a transaction; counts a take of each of
    // `flags`.
    bool acquireAllShared(const QList<int>& flags, const QList<int>& fresh);
    void take(int flag, int fd, Kind kind = Kind::File);
    // Counts a take of each of `flags`: those in `fresh` newly held as `kind`, the others
    // once more.
    void recordTakes(const QList<int>& flags, const QList<int>& fresh, Kind kind);
    qint16& valueOf(int flag);
    qint16& heldOf(int flag);

    App& m_app;
    std::array<Held, FlagCount> m_held;
    std::array<quint64, FlagCount> m_rounds{};
    Timing m_timing;
    std::function<void()> m_beep;
};

// One take of an interlock flag, given back when the hold ends by any way out (a return,
// an exception, the end of the window that owns it), when it is released early, or when
// another hold is moved into it. A hold is false when the operator gave up waiting (the
// caller then leaves its update undone) and when it holds nothing; such a hold gives
// nothing back. While the interlock is off a take succeeds at once, counts nothing and
// gives nothing back. A take that the end of the transaction already gave back is not
// given back a second time.
class InterlockHold
{
public:
    InterlockHold() = default; // holds nothing
    // Takes flag 1..3, waiting for other stations as the interlock does.
    InterlockHold(App& app, int flag);
    ~InterlockHold();
    InterlockHold(InterlockHold&& other) noexcept;
    InterlockHold& operator=(InterlockHold&& other) noexcept;
    InterlockHold(const InterlockHold&) = delete;
    InterlockHold& operator=(const InterlockHold&) = delete;

    // Takes `flags` together, all or none (the waiting and the notices as for each one):
    // a hold for each, in that order, or none when the operator gave up on one. Shared:
    // on the shop's server outside a transaction, taken shared and waited for together
    // (Interlock::acquireAll); in a file they are taken alone.
    static std::vector<InterlockHold> takeAll(App& app, const QList<int>& flags,
                                              Interlock::Sharing sharing = Interlock::Sharing::Alone);
    // Takes `flags` together inside the transaction open on the station's connection to the
    // shop's server, in a statement sent ahead of its answer: no round trip of its own, and
    // the flags go with the transaction's end. A flag still busy after a poll fails the
    // transaction's next read (ServerLocks::busy()): the caller rolls back and takes them
    // with takeAll(), which waits with the notice and the question. Returns no hold where
    // this does not apply (the folder, no transaction open there); a hold for each when
    // the interlock is off. Throws DbError.
    static std::optional<std::vector<InterlockHold>> takeAllSentAhead(App& app, const QList<int>& flags,
                                                                      Interlock::Sharing sharing);
    // Gives back the takes of `holds`, in that order; on the server in one statement.
    static void releaseAll(std::initializer_list<InterlockHold*> holds) noexcept;
    // A write of the shared tables in `db` under `flags` taken together, the best way that
    // store has. On the shop's server the flags are first taken inside the write's own
    // transaction, sent with its first read (takeAllSentAhead): `write(true)` takes them so
    // and answers false, having written nothing, when one was busy past a poll. Then, and
    // at once on a folder, they are taken before the write (takeAll: `sharing` on the
    // server, alone in the files, where they are files) for `write(false)`, and given back
    // after it in the reverse order. False (nothing written) when the operator gave up
    // waiting for one.
    static bool writeUnder(App& app, Database& db, const QList<int>& flags, Interlock::Sharing sharing,
                           const std::function<bool(bool sentAhead)>& write);

    explicit operator bool() const { return m_flag != 0; }
    // The flag taken; 0 when nothing is held.
    int flag() const { return m_flag; }
    // Gives the take back now; nothing when there is none.
    void release() noexcept;

private:
    // A hold of a take already counted by the interlock.
    InterlockHold(Interlock& lock, int flag);
    // releaseAll() over any range of holds.
    template <typename Holds>
    static void releaseEach(const Holds& holds) noexcept;

    QPointer<Interlock> m_lock;
    int m_flag = 0;
    quint64 m_round = 0; // the flag's round the take was counted in; 0 when none was counted
};

void ReleaseHeldInterlockFlags(App& app);
void ResetInterlockFlags(App& app);
// Writes 0 into the files of the flags named (the start-up's reset of flags left set).
void ResetInterlockFlags(App& app, const QList<int>& flags);
// Reads the three files into `FlagValue1..3` (the start-up's check for flags left set).
void ReadInterlockFlags(App& app);
// Reads the three files into `FlagValue1..3` and returns the flags left set by stations
// that are gone (the start-up offers to reset these); flags live stations hold are not.
QList<int> InterlockFlagsLeftSet(App& app);
// Reads the three files into `FlagValue1..3` and returns the diagnostic lines (paths,
// then values). The Price Computer's diagnostic button prints them on its own surface,
// which stands over the touch screen while it is up.
QStringList ShowInterlockFlags(App& app);

// A take of one flag for a few statements on `db` that end with commit(). On the shop's
// server they are one transaction of the station's connection: the flag is taken inside it
// and goes with its end, so it is held for those round trips only and costs none to give
// back. On a folder the flag is its file, held until this ends, and each statement stands
// alone. A take the operator gave up waiting for leaves the statements unguarded.
class InterlockRound
{
public:
    InterlockRound(App& app, Database& db, int flag, const std::source_location& where = std::source_location::current());
    ~InterlockRound();
    InterlockRound(const InterlockRound&) = delete;
    InterlockRound& operator=(const InterlockRound&) = delete;

    // Ends the round: on the server its transaction is committed (and the flag with it).
    void commit();

private:
    std::unique_ptr<Transaction> m_transaction; // on the server only
    InterlockHold m_hold;
};

} // namespace qv
