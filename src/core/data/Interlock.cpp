#include "core/data/Interlock.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/ServerLocks.h"
#include "core/data/ServerTakeBack.h"
#include "core/data/RuntimeState.h"
#include "core/data/WaitNotice.h"
#include "platform/Database.h"
#include "platform/DroppedFailure.h"
#include "platform/QueuedFileLock.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qv {

namespace {

// "Waiting for another station ... (flag %1)".
constexpr int WaitingText = 2236;
// The question after a long wait: who holds the flag, how it is freed, whether to wait on.
constexpr int KeepWaitingText = 2530;
// How often the windows paint and the timers run while a take waits in a flag's queue.
constexpr std::chrono::milliseconds EventsEvery{10};

// The lock call, tried again when a signal cut it short.
int lockFile(int fd, int operation)
{
    int result;
    do
        result = Interlock::lockCall.get()(fd, operation);
    while (result != 0 && errno == EINTR);
    return result;
}

// Whether a refused lock means "this file system has no locks" (then the file's content
// decides) rather than "another holds it". Network file systems refuse a held lock with
// EACCES or EAGAIN as well as EWOULDBLOCK; only these say that nothing can be locked.
bool noLocksHere(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL;
}

void systemBeep()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

int openFlagFile(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
}

QByteArray readAll(int fd)
{
    QByteArray out;
    char buf[64];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n <= 0 || out.size() > 4096)
            break;
        out.append(buf, int(n));
        at += n;
    }
    return out;
}

bool writeFd(int fd, int value)
{
    // Overwritten in place and cut to length, never emptied first: a file truncated to
    // nothing and written again is flushed to disk on close by some file systems, which
    // would cost milliseconds on every take.
    const QByteArray content = Interlock::flagContent(value);
    if (::pwrite(fd, content.constData(), size_t(content.size()), 0) != content.size())
        return false;
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size != content.size())
        return ::ftruncate(fd, content.size()) == 0;
    return true;
}

// Writes a file this station does not hold open; a failure is skipped.
void writePath(const QString& path, int value)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    writeFd(fd, value);
    ::close(fd);
}

} // namespace

// What a take says while it waits for another station.
struct Interlock::Waiting
{
    QElapsedTimer waiting;
    QElapsedTimer sinceNotice;
    WaitNotice notice;
    Waiting()
    {
        waiting.start();
        sinceNotice.start();
    }
};

Interlock::Interlock(App& app)
    : QObject(&app)
    , m_app(app)
    , m_beep(systemBeep)
{
    onServerConnection(app.data(), this, [this](Database& db) {
        for (int flag = 1; flag <= FlagCount; ++flag) {
            Held& held = m_held[flag - 1];
            // A flag taken inside a transaction went with it; acquire takes it afresh.
            if (held.takes == 0 || (held.kind != Kind::ServerSession && held.kind != Kind::ServerSharedSession))
                continue;
            // A flag held across a window went with the lost connection: it is held again
            // on the new one before anything else is written, so that no other station
            // takes it while this one still works under it.
            if (ServerLocks::tryTake(db, ServerLocks::FlagKey, flag,
                                     held.kind == Kind::ServerSharedSession ? ServerLocks::Scope::SharedSession
                                                                           : ServerLocks::Scope::Session))
                continue;
            // Another station took it while the server was away: this station holds it no
            // more, and its holds give nothing back.
            qWarning("interlock flag %d was taken by another station while the server did not answer", flag);
            held = Held{};
            valueOf(flag) = 1;
            heldOf(flag) = 0;
        }
    });
}

Interlock& Interlock::of(App& app)
{
    if (auto* existing = app.findChild<Interlock*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new Interlock(app);
}

Interlock::~Interlock()
{
    // The application object is being torn down: give back what is still held without
    // touching its state. (A process that simply ends loses its locks all the same.)
    for (Held& h : m_held) {
        // A flag held on the server goes with the station's connection.
        if (h.takes > 0 && h.kind == Kind::File && h.fd >= 0) {
            writeFd(h.fd, 0);
            Interlock::lockCall.get()(h.fd, LOCK_UN);
            ::close(h.fd);
        }
        h = Held{};
    }
}

constinit Seam<Interlock::LockCall> Interlock::lockCall{::flock};

QByteArray Interlock::flagContent(int value)
{
    return value ? QByteArrayLiteral(" 1\r\n") : QByteArrayLiteral(" 0\r\n");
}

int Interlock::parseFlag(const QByteArray& content)
{
    int i = 0;
    while (i < content.size() && (content[i] == ' ' || content[i] == '\t' || content[i] == '\r' || content[i] == '\n'))
        ++i;
    int start = i;
    if (i < content.size() && (content[i] == '-' || content[i] == '+'))
        ++i;
    while (i < content.size() && content[i] >= '0' && content[i] <= '9')
        ++i;
    bool ok = false;
    const int v = content.mid(start, i - start).toInt(&ok);
    return ok ? v : 0;
}

int Interlock::readFlagFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return parseFlag(f.read(4096));
}

qint16& Interlock::valueOf(int flag)
{
    RuntimeState& s = m_app.state();
    return flag == 1 ? s.FlagValue1 : flag == 2 ? s.FlagValue2 : s.FlagValue3;
}

qint16& Interlock::heldOf(int flag)
{
    RuntimeState& s = m_app.state();
    return flag == 1 ? s.FlagHeld1 : flag == 2 ? s.FlagHeld2 : s.FlagHeld3;
}

bool Interlock::onServer() const
{
    return m_app.state().ServerInUse == 1;
}

QString Interlock::flagPath(int flag) const
{
    const RuntimeState& s = m_app.state();
    if (onServer())
        return QStringLiteral("%1 (%2, %3)").arg(serverAddress(s).display()).arg(ServerLocks::FlagKey).arg(flag);
    const QString name = QStringLiteral("FlagN%1.txt").arg(flag);
    QString path = flag == 1 ? s.FlagFilePath1 : flag == 2 ? s.FlagFilePath2 : s.FlagFilePath3;
    if (path.isEmpty())
        return findCaseInsensitive(m_app.dataFolder(), name);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(path))
        path = QDir(m_app.dataFolder()).filePath(path);
    const QFileInfo fi(path);
    return findCaseInsensitive(fi.absolutePath(), fi.fileName());
}

bool Interlock::holds(int flag) const
{
    return flag >= 1 && flag <= FlagCount && m_held[flag - 1].takes > 0;
}

int Interlock::takeCount(int flag) const
{
    return flag >= 1 && flag <= FlagCount ? m_held[flag - 1].takes : 0;
}

Interlock::Probe Interlock::probeServer(int flag, Kind& kind, int ms)
{
    Database& db = m_app.data().server(serverAddress(m_app.state()));
    // Taken inside a transaction, the flag guards that transaction's writes and goes with
    // its end; taken outside one, it stays until it is given back.
    kind = db.transactionDepth() > 0 ? Kind::ServerTransaction : Kind::ServerSession;
    const bool taken = ServerLocks::take(db, ServerLocks::FlagKey, flag,
                                         kind == Kind::ServerTransaction ? ServerLocks::Scope::Transaction
                                                                         : ServerLocks::Scope::Session,
                                         ms);
    valueOf(flag) = taken ? 0 : 1;
    return taken ? Probe::Locked : Probe::Busy;
}

void Interlock::tellServerFailure(const DbError& error)
{
    m_app.messageText(describeFailure(m_app, error), Icon::Exclamation, Buttons::Ok, {}, 2900);
}

int Interlock::serverValue(int flag)
{
    if (holds(flag))
        return 1;
    Database& db = m_app.data().server(serverAddress(m_app.state()));
    return ServerLocks::heldElsewhere(db, ServerLocks::FlagKey, flag).isEmpty() ? 0 : 1;
}

Interlock::Probe Interlock::probe(int flag, const QString& path, int& fd)
{
    fd = openFlagFile(path);
    if (fd < 0) {
        // A flag file that cannot be opened counts as free; nothing can be locked or written.
        valueOf(flag) = qint16(readFlagFile(path));
        return Probe::Unlocked;
    }
    const int result = lockFile(fd, LOCK_EX | LOCK_NB);
    const int error = result == 0 ? 0 : errno;
    const int value = parseFlag(readAll(fd));
    valueOf(flag) = qint16(value);
    if (result == 0)
        return Probe::Locked;
    if (noLocksHere(error) && value == 0)
        return Probe::Unlocked; // no locks on this file system: the content decides
    ::close(fd);
    fd = -1;
    return Probe::Busy;
}

void Interlock::pause(int ms)
{
    if (!QCoreApplication::instance()) {
        QThread::msleep(ulong(ms));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

Interlock::Probe Interlock::probeFor(int flag, const QString& path, int& fd, int ms, bool& waited)
{
    QElapsedTimer looking;
    looking.start();
    for (;;) {
        const Probe probed = probe(flag, path, fd);
        if (probed != Probe::Busy || looking.elapsed() >= ms)
            return probed;
        waited = true;
        pause(std::min<int>(m_timing.lookMs, std::max<int>(1, ms - int(looking.elapsed()))));
    }
}

bool Interlock::askToKeepWaiting(int flag, int waitedMs)
{
    QString where = QDir::toNativeSeparators(flagPath(flag));
    if (onServer()) {
        // The server says who holds it.
        try {
            QStringList holders;
            Database& db = m_app.data().server(serverAddress(m_app.state()));
            for (const ServerLocks::Holder& h : ServerLocks::heldElsewhere(db, ServerLocks::FlagKey, flag))
                holders << h.program + QLatin1Char(' ') + m_app.text(2323) + QLatin1Char(' ') + h.station;
            if (!holders.isEmpty())
                where = holders.join(QStringLiteral(", "));
        } catch (const DbError& e) {
            logDroppedFailure(e);
        }
    }
    const QString held = m_app.text(KeepWaitingText)
                             .arg(QString::number(flag), where,
                                  QString::number(waitedMs / 1000));
    const QString text = held + QStringLiteral("\n\n") + m_app.text(KeepWaitingText + 1) + QStringLiteral("\n\n")
                         + m_app.text(KeepWaitingText + 2);
    return m_app.messageText(text, Icon::Question, Buttons::YesNo, {}, KeepWaitingText) == Answer::Yes;
}

bool Interlock::acquire(int flag)
{
    if (flag < 1 || flag > FlagCount)
        return false;
    if (m_app.state().InterlockSwitch == 0)
        return true;
    Held& held = m_held[flag - 1];
    if (held.takes > 0 && held.kind == Kind::ServerTransaction) {
        // Taken inside a transaction that has ended since: the lock went with it, so the
        // flag is taken afresh (the takes of the former round give nothing back).
        Database* db = m_app.data().serverIfOpen();
        if (!db || db->transactionDepth() == 0) {
            held = Held{};
            heldOf(flag) = 0;
        }
    }
    if (held.takes > 0) {
        ++held.takes; // this station already holds it: count the take, never wait for itself
        return true;
    }

    const QString path = flagPath(flag);
    bool waited = false;
    int backoff = 0; // drawn once per take, at the first wait that ends without a lock
    Waiting told;
    const bool server = onServer();
    // A busy file is waited for in its lock's queue; where the file system refuses a
    // waiting lock, by looking at it every few milliseconds.
    std::unique_ptr<QueuedFileLock> queued;
    bool looking = false;
    const auto probeFile = [&](int& fd) {
        if (looking)
            return probeFor(flag, path, fd, m_timing.pollMs, waited);
        if (!queued) {
            const Probe probed = probe(flag, path, fd);
            if (probed != Probe::Busy)
                return probed;
            waited = true;
            const int queuedFd = openFlagFile(path);
            if (queuedFd < 0) {
                looking = true;
                return probeFor(flag, path, fd, m_timing.pollMs, waited);
            }
            queued = std::make_unique<QueuedFileLock>(queuedFd, Interlock::lockCall.get());
        }
        int error = 0;
        switch (queued->await(std::chrono::milliseconds(m_timing.pollMs), EventsEvery, fd, error)) {
        case QueuedFileLock::Outcome::Waiting:
            return Probe::Busy;
        case QueuedFileLock::Outcome::Locked:
            queued.reset();
            return Probe::Locked;
        case QueuedFileLock::Outcome::Refused:
            break;
        }
        queued.reset();
        looking = true;
        return probeFor(flag, path, fd, m_timing.pollMs, waited);
    };
    for (;;) {
        // One poll: the flag is taken the moment it is free within it, on the server by the
        // server's own wake-up, on a file by the kernel's handing its lock to the longest
        // waiter.
        int fd = -1;
        Probe probed = Probe::Busy;
        if (server) {
            Kind kind = Kind::File;
            try {
                probed = probeServer(flag, kind, m_timing.pollMs);
            } catch (const DbError& e) {
                // Nothing can be taken from a server that does not answer: the update is
                // left undone, as when the operator gives up waiting.
                tellServerFailure(e);
                return false;
            }
            if (probed == Probe::Locked) {
                take(flag, -1, kind);
                return true;
            }
            pause(0); // the window paints and its timers run between two waits
        } else {
            probed = probeFile(fd);
        }
        if (probed == Probe::Locked || (probed == Probe::Unlocked && !waited)) {
            // The lock makes the take atomic: a flag locked after a wait is kept at once.
            take(flag, fd);
            return true;
        }
        if (probed == Probe::Unlocked) {
            // Free by its content after a wait, with nothing locked: stations that waited
            // together could both see it free, so back off and look again.
            if (fd >= 0)
                ::close(fd);
            if (backoff == 0)
                backoff = int(QRandomGenerator::global()->bounded(m_timing.backoffMinMs, m_timing.backoffMaxMs + 1));
            pause(backoff);
            waited = false;
            continue;
        }
        // Busy for a whole poll.
        waited = true;
        if (!waitOn(told, [&] { return flag; }))
            return false;
    }
}

bool Interlock::waitOn(Waiting& waiting, const std::function<int()>& flag, const std::function<void()>& beforeQuestion)
{
    if (waiting.waiting.elapsed() >= m_timing.showWaitAfterMs && !waiting.notice.label())
        waiting.notice.show(m_app.text(WaitingText).arg(flag()));
    if (m_beep)
        m_beep();
    if (waiting.sinceNotice.elapsed() >= m_timing.noticeAfterMs) {
        if (beforeQuestion)
            beforeQuestion();
        if (!askToKeepWaiting(flag(), int(waiting.sinceNotice.elapsed())))
            return false;
        waiting.sinceNotice.restart();
    }
    return true;
}

namespace {

bool flagsInRange(const QList<int>& flags)
{
    return std::all_of(flags.cbegin(), flags.cend(), [](int f) { return f >= 1 && f <= Interlock::FlagCount; });
}

} // namespace

void Interlock::recordTakes(const QList<int>& flags, const QList<int>& fresh, Kind kind)
{
    for (int flag : flags) {
        if (fresh.contains(flag))
            take(flag, -1, kind);
        else
            ++m_held[flag - 1].takes;
    }
}

bool Interlock::acquireAll(const QList<int>& flags, Sharing sharing)
{
    if (!flagsInRange(flags))
        return false;
    if (m_app.state().InterlockSwitch == 0)
        return true;
    if (onServer()) {
        // The flags are taken in one round trip, the server waking this station as soon as
        // they are free: those this station does not hold yet, in one statement, outside a
        // transaction (inside one each goes with it, and is taken in turn below).
        QList<int> fresh;
        bool together = true;
        for (int flag : flags) {
            const Held& held = m_held[flag - 1];
            if (held.takes == 0)
                fresh << flag;
            else if (held.kind == Kind::ServerTransaction)
                together = false;
        }
        if (together && !fresh.isEmpty()) {
            try {
                Database& db = m_app.data().server(serverAddress(m_app.state()));
                if (db.transactionDepth() == 0) {
                    if (sharing == Sharing::Shared)
                        return acquireAllShared(flags, fresh);
                    if (ServerLocks::takeAll(db, ServerLocks::FlagKey, fresh, m_timing.pollMs)) {
                        recordTakes(flags, fresh, Kind::ServerSession);
                        return true;
                    }
                    // One stayed busy (those taken went back): each is waited for in turn as
                    // a single take waits, with its notice.
                }
            } catch (const DbError& e) {
                // Nothing can be taken from a server that does not answer: the update is
                // left undone, as when the operator gives up waiting.
                tellServerFailure(e);
                return false;
            }
        }
    }
    QList<int> taken;
    for (int flag : flags) {
        if (!acquire(flag)) {
            for (auto it = taken.crbegin(); it != taken.crend(); ++it)
                release(*it);
            return false;
        }
        taken << flag;
    }
    return true;
}

bool Interlock::acquireAllShared(const QList<int>& flags, const QList<int>& fresh)
{
    Waiting told;
    // The flag the notice and the question name: one another station holds alone (the
    // others' shared takes keep no one waiting), asked of the server once the notice is
    // due and again at each question.
    std::optional<int> named;
    const auto busyFlag = [&] {
        if (!named) {
            named = fresh.first();
            try {
                const QList<int> alone = ServerLocks::heldAloneElsewhere(
                    m_app.data().server(serverAddress(m_app.state())), ServerLocks::FlagKey, fresh);
                if (!alone.isEmpty())
                    named = alone.first();
            } catch (const DbError& e) {
                logDroppedFailure(e);
            }
        }
        return *named;
    };
    for (;;) {
        // One poll: all of them or none, the server waking this station as soon as they are
        // free of stations holding them alone; none is held between two polls.
        try {
            Database& db = m_app.data().server(serverAddress(m_app.state()));
            if (ServerLocks::takeAll(db, ServerLocks::FlagKey, fresh, m_timing.pollMs, ServerLocks::Scope::SharedSession)) {
                recordTakes(flags, fresh, Kind::ServerSharedSession);
                return true;
            }
        } catch (const DbError& e) {
            // Nothing can be taken from a server that does not answer: the update is left
            // undone, as when the operator gives up waiting.
            tellServerFailure(e);
            return false;
        }
        pause(0); // the window paints and its timers run between two waits
        if (!waitOn(told, busyFlag, [&] { named.reset(); }))
            return false;
    }
}

bool Interlock::acquireAllAhead(const QList<int>& flags, Sharing sharing)
{
    if (!flagsInRange(flags))
        return false;
    if (m_app.state().InterlockSwitch == 0)
        return true;
    if (!onServer())
        return false;
    Database& db = m_app.data().server(serverAddress(m_app.state()));
    if (db.transactionDepth() == 0)
        return false;
    QList<int> fresh;
    for (int flag : flags) {
        if (m_held[flag - 1].takes == 0)
            fresh << flag;
    }
    ServerLocks::sendTakesAhead(db, ServerLocks::FlagKey, fresh, m_timing.pollMs,
                                sharing == Sharing::Shared ? ServerLocks::Scope::SharedTransaction
                                                           : ServerLocks::Scope::Transaction);
    recordTakes(flags, fresh, Kind::ServerTransaction);
    return true;
}

void Interlock::releaseAll(const QList<int>& flags)
{
    // The session locks this release gives back go in one statement; the others (files,
    // takes of a transaction, takes still counted) as each release does.
    QList<int> together;
    QList<int> togetherShared;
    for (int flag : flags) {
        if (!holds(flag))
            continue;
        Held& held = m_held[flag - 1];
        if (held.takes == 1 && held.kind == Kind::ServerSession)
            together << flag;
        else if (held.takes == 1 && held.kind == Kind::ServerSharedSession)
            togetherShared << flag;
        else
            release(flag);
    }
    if (together.isEmpty() && togetherShared.isEmpty())
        return;
    try {
        if (Database* db = m_app.data().serverIfOpen()) {
            ServerLocks::giveBackEach(*db, ServerLocks::FlagKey, together);
            ServerLocks::giveBackEach(*db, ServerLocks::FlagKey, togetherShared, ServerLocks::Scope::SharedSession);
        }
    } catch (const DbError& e) {
        logDroppedFailure(e);
    }
    for (int flag : together + togetherShared) {
        m_held[flag - 1] = Held{};
        valueOf(flag) = 0;
        heldOf(flag) = 0;
    }
}

void Interlock::take(int flag, int fd, Kind kind)
{
    Held& held = m_held[flag - 1];
    if (fd >= 0)
        writeFd(fd, 1);
    held.fd = fd;
    held.takes = 1;
    held.kind = kind;
    ++m_rounds[flag - 1];
    valueOf(flag) = 1;
    heldOf(flag) = 1;
}

void Interlock::giveBack(int flag)
{
    Held& held = m_held[flag - 1];
    if (held.kind != Kind::File) {
        // A lock of the transaction goes with it; one of the session is given back now.
        // A connection that was lost took it along.
        if (held.kind == Kind::ServerSession || held.kind == Kind::ServerSharedSession) {
            try {
                if (Database* db = m_app.data().serverIfOpen())
                    ServerLocks::giveBack(*db, ServerLocks::FlagKey, flag,
                                          held.kind == Kind::ServerSharedSession ? ServerLocks::Scope::SharedSession
                                                                                : ServerLocks::Scope::Session);
            } catch (const DbError& e) {
                logDroppedFailure(e);
            }
        }
    } else if (held.fd >= 0) {
        writeFd(held.fd, 0);
        Interlock::lockCall.get()(held.fd, LOCK_UN);
        ::close(held.fd);
    } else {
        writePath(flagPath(flag), 0);
    }
    held = Held{};
    valueOf(flag) = 0;
    heldOf(flag) = 0;
}

void Interlock::release(int flag)
{
    if (!holds(flag))
        return;
    if (--m_held[flag - 1].takes > 0)
        return;
    giveBack(flag);
}

void Interlock::releaseHeld()
{
    for (int flag = 1; flag <= FlagCount; ++flag) {
        if (holds(flag))
            giveBack(flag);
    }
}

void Interlock::reset(const QList<int>& flags)
{
    if (onServer()) {
        // Nothing is left set on the server: a lock goes with the station that held it,
        // and a live station's is not taken from it.
        for (int flag : flags) {
            if (flag >= 1 && flag <= FlagCount)
                valueOf(flag) = 0;
        }
        return;
    }
    for (int flag = 1; flag <= FlagCount; ++flag) {
        if (!flags.contains(flag))
            continue;
        valueOf(flag) = 0;
        const Held& held = m_held[flag - 1];
        // A file this station holds is written through its own locked handle: opening and
        // closing another handle could drop the lock on some network file systems.
        if (held.takes > 0 && held.fd >= 0)
            writeFd(held.fd, 0);
        else
            writePath(flagPath(flag), 0);
    }
}

void Interlock::readFlags()
{
    if (onServer()) {
        for (int flag = 1; flag <= FlagCount; ++flag) {
            try {
                valueOf(flag) = qint16(serverValue(flag));
            } catch (const DbError& e) {
                logDroppedFailure(e);
                valueOf(flag) = 0;
            }
        }
        return;
    }
    for (int flag = 1; flag <= FlagCount; ++flag) {
        const Held& held = m_held[flag - 1];
        valueOf(flag) = qint16(held.takes > 0 && held.fd >= 0 ? parseFlag(readAll(held.fd))
                                                              : readFlagFile(flagPath(flag)));
    }
}

QList<int> Interlock::flagsLeftSet()
{
    readFlags();
    if (onServer())
        return {}; // a flag on the server is held only by a live connection
    QList<int> left;
    for (int flag = 1; flag <= FlagCount; ++flag) {
        // This station's own flags are live; their files are not opened a second time,
        // which on some network file systems would drop the lock held on them.
        if (valueOf(flag) != 1 || holds(flag))
            continue;
        const int fd = ::open(QFile::encodeName(flagPath(flag)).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            left << flag;
            continue;
        }
        // A shared lock only looks: it is refused while a live station holds the flag. The
        // file is read again under it: a station that gave the flag back since it was
        // read above wrote 0 before letting go, and its flag is not left set.
        if (lockFile(fd, LOCK_SH | LOCK_NB) == 0) {
            const bool stillSet = parseFlag(readAll(fd)) == 1;
            lockFile(fd, LOCK_UN);
            if (stillSet)
                left << flag;
            else
                valueOf(flag) = 0;
        } else if (noLocksHere(errno)) {
            left << flag; // nothing can be locked here: the content says it is set
        }
        ::close(fd);
    }
    return left;
}

QStringList Interlock::show()
{
    QStringList lines;
    for (int flag = 1; flag <= FlagCount; ++flag)
        lines << QDir::toNativeSeparators(flagPath(flag));
    readFlags();
    for (int flag = 1; flag <= FlagCount; ++flag)
        lines << QString::number(valueOf(flag));
    return lines;
}

InterlockHold::InterlockHold(App& app, int flag)
{
    Interlock& lock = Interlock::of(app);
    if (!lock.acquire(flag))
        return;
    m_lock = &lock;
    m_flag = flag;
    // Taken with the interlock on: the take was counted and is this hold's to give back.
    if (lock.holds(flag))
        m_round = lock.round(flag);
}

InterlockHold::InterlockHold(Interlock& lock, int flag)
    : m_lock(&lock)
    , m_flag(flag)
{
    if (lock.holds(flag))
        m_round = lock.round(flag);
}

std::vector<InterlockHold> InterlockHold::takeAll(App& app, const QList<int>& flags, Interlock::Sharing sharing)
{
    std::vector<InterlockHold> holds;
    Interlock& lock = Interlock::of(app);
    if (!lock.acquireAll(flags, sharing))
        return holds;
    holds.reserve(size_t(flags.size()));
    for (int flag : flags)
        holds.push_back(InterlockHold(lock, flag));
    return holds;
}

std::optional<std::vector<InterlockHold>> InterlockHold::takeAllSentAhead(App& app, const QList<int>& flags,
                                                                         Interlock::Sharing sharing)
{
    Interlock& lock = Interlock::of(app);
    if (!lock.acquireAllAhead(flags, sharing))
        return std::nullopt;
    std::vector<InterlockHold> holds;
    holds.reserve(size_t(flags.size()));
    for (int flag : flags)
        holds.push_back(InterlockHold(lock, flag));
    return holds;
}

template <typename Holds>
void InterlockHold::releaseEach(const Holds& holds) noexcept
{
    // Each hold's own take: those of a round that ended without it give nothing back.
    Interlock* lock = nullptr;
    QList<int> flags;
    for (InterlockHold* h : holds) {
        Interlock* own = h->m_lock.data();
        const int flag = std::exchange(h->m_flag, 0);
        const quint64 round = std::exchange(h->m_round, 0);
        h->m_lock.clear();
        if (!own || round == 0 || !own->holds(flag) || own->round(flag) != round)
            continue;
        if (lock && own != lock) {
            h->m_lock = own;
            h->m_flag = flag;
            h->m_round = round;
            h->release();
            continue;
        }
        lock = own;
        flags << flag;
    }
    if (!lock)
        return;
    try {
        lock->releaseAll(flags);
    } catch (const std::exception& e) {
        logDroppedFailure(e);
    } catch (...) {
        logDroppedFailure(QStringLiteral("interlock flags could not be given back"));
    }
}

void InterlockHold::releaseAll(std::initializer_list<InterlockHold*> holds) noexcept
{
    releaseEach(holds);
}

bool InterlockHold::writeUnder(App& app, Database& db, const QList<int>& flags, Interlock::Sharing sharing,
                               const std::function<bool(bool sentAhead)>& write)
{
    const bool onServer = db.onServer();
    if (onServer && write(true))
        return true;
    std::vector<InterlockHold> held = takeAll(app, flags, onServer ? sharing : Interlock::Sharing::Alone);
    if (held.size() != std::size_t(flags.size()))
        return false;
    write(false);
    std::vector<InterlockHold*> reversed;
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        reversed.push_back(&*it);
    releaseEach(reversed);
    return true;
}

InterlockHold::~InterlockHold()
{
    release();
}

InterlockHold::InterlockHold(InterlockHold&& other) noexcept
    : m_lock(std::move(other.m_lock))
    , m_flag(std::exchange(other.m_flag, 0))
    , m_round(std::exchange(other.m_round, 0))
{
    other.m_lock.clear();
}

InterlockHold& InterlockHold::operator=(InterlockHold&& other) noexcept
{
    if (this != &other) {
        release();
        m_lock = std::move(other.m_lock);
        other.m_lock.clear();
        m_flag = std::exchange(other.m_flag, 0);
        m_round = std::exchange(other.m_round, 0);
    }
    return *this;
}

void InterlockHold::release() noexcept
{
    Interlock* lock = m_lock.data();
    const int flag = std::exchange(m_flag, 0);
    const quint64 round = std::exchange(m_round, 0);
    m_lock.clear();
    // A lock already gone gave everything back; a round that ended without this hold (the
    // end of a transaction) has nothing of its take left.
    if (!lock || round == 0 || !lock->holds(flag) || lock->round(flag) != round)
        return;
    try {
        lock->release(flag);
    } catch (const std::exception& e) {
        logDroppedFailure(e);
    } catch (...) {
        logDroppedFailure(QStringLiteral("interlock flag %1 could not be given back").arg(flag));
    }
}

void ReleaseHeldInterlockFlags(App& app) { Interlock::of(app).releaseHeld(); }
void ResetInterlockFlags(App& app) { Interlock::of(app).reset(); }
void ResetInterlockFlags(App& app, const QList<int>& flags) { Interlock::of(app).reset(flags); }
void ReadInterlockFlags(App& app) { Interlock::of(app).readFlags(); }
QList<int> InterlockFlagsLeftSet(App& app) { return Interlock::of(app).flagsLeftSet(); }

QStringList ShowInterlockFlags(App& app)
{
    return Interlock::of(app).show();
}

InterlockRound::InterlockRound(App& app, Database& db, int flag, const std::source_location& where)
    : m_transaction(db.onServer() ? std::make_unique<Transaction>(db, where) : nullptr)
    , m_hold(app, flag)
{}

InterlockRound::~InterlockRound() = default;

void InterlockRound::commit()
{
    if (m_transaction)
        m_transaction->commit();
}

} // namespace qv
