#include "core/data/Interlock.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/RuntimeState.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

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

Interlock::Interlock(App& app)
    : QObject(&app)
    , m_app(app)
    , m_beep(systemBeep)
{}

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
        if (h.takes > 0 && h.fd >= 0) {
            writeFd(h.fd, 0);
            ::flock(h.fd, LOCK_UN);
            ::close(h.fd);
        }
        h = Held{};
    }
}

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

QString Interlock::flagPath(int flag) const
{
    const RuntimeState& s = m_app.state();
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

Interlock::Probe Interlock::probe(int flag, const QString& path, int& fd)
{
    fd = openFlagFile(path);
    if (fd < 0) {
        // A flag file that cannot be opened counts as free; nothing can be locked or written.
        valueOf(flag) = qint16(readFlagFile(path));
        return Probe::Free;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        valueOf(flag) = qint16(parseFlag(readAll(fd)));
        return Probe::Free;
    }
    const int error = errno;
    const int value = parseFlag(readAll(fd));
    valueOf(flag) = qint16(value);
    if (error != EWOULDBLOCK && value == 0)
        return Probe::Free; // no locks on this file system: the content decides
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

bool Interlock::askToKeepWaiting(int flag, int waitedMs)
{
    const QString text =
        QStringLiteral("Interlock flag %1 (%2) has been held by another station for %3 seconds.\n\n"
                       "If that station has stopped, closing its program frees the flag.\n\n"
                       "Keep waiting? (No leaves this update undone.)")
            .arg(flag)
            .arg(QDir::toNativeSeparators(flagPath(flag)))
            .arg(waitedMs / 1000);
    return m_app.messageText(text, Icon::Question, Buttons::YesNo) == Answer::Yes;
}

bool Interlock::acquire(int flag)
{
    if (flag < 1 || flag > FlagCount)
        return false;
    if (m_app.state().InterlockSwitch == 0)
        return true;
    Held& held = m_held[flag - 1];
    if (held.takes > 0) {
        ++held.takes; // this station already holds it: count the take, never wait for itself
        return true;
    }

    const QString path = flagPath(flag);
    bool waited = false;
    int backoff = 0; // drawn once per take, at the first wait
    QElapsedTimer sinceNotice;
    sinceNotice.start();
    for (;;) {
        if (waited) {
            if (backoff == 0)
                backoff = int(QRandomGenerator::global()->bounded(m_timing.backoffMinMs, m_timing.backoffMaxMs + 1));
            pause(backoff);
            waited = false;
        }
        int fd = -1;
        while (probe(flag, path, fd) == Probe::Busy) {
            pause(m_timing.pollMs);
            if (m_beep)
                m_beep();
            waited = true;
            if (sinceNotice.elapsed() >= m_timing.noticeAfterMs) {
                if (!askToKeepWaiting(flag, int(sinceNotice.elapsed())))
                    return false;
                sinceNotice.restart();
            }
        }
        if (waited) {
            // Free after a wait: let go, back off, and look again.
            if (fd >= 0)
                ::close(fd);
            continue;
        }
        if (fd >= 0)
            writeFd(fd, 1);
        held.fd = fd;
        held.takes = 1;
        valueOf(flag) = 1;
        heldOf(flag) = 1;
        return true;
    }
}

void Interlock::giveBack(int flag)
{
    Held& held = m_held[flag - 1];
    if (held.fd >= 0) {
        writeFd(held.fd, 0);
        ::flock(held.fd, LOCK_UN);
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

void Interlock::reset()
{
    for (int flag = 1; flag <= FlagCount; ++flag) {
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
    for (int flag = 1; flag <= FlagCount; ++flag) {
        const Held& held = m_held[flag - 1];
        valueOf(flag) = qint16(held.takes > 0 && held.fd >= 0 ? parseFlag(readAll(held.fd))
                                                              : readFlagFile(flagPath(flag)));
    }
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

bool AcquireInterlockFlag1(App& app) { return Interlock::of(app).acquire(1); }
bool AcquireInterlockFlag2(App& app) { return Interlock::of(app).acquire(2); }
bool AcquireInterlockFlag3(App& app) { return Interlock::of(app).acquire(3); }
void ReleaseInterlockFlag1(App& app) { Interlock::of(app).release(1); }
void ReleaseInterlockFlag2(App& app) { Interlock::of(app).release(2); }
void ReleaseInterlockFlag3(App& app) { Interlock::of(app).release(3); }
void ReleaseHeldInterlockFlags(App& app) { Interlock::of(app).releaseHeld(); }
void ResetInterlockFlags(App& app) { Interlock::of(app).reset(); }
void ReadInterlockFlags(App& app) { Interlock::of(app).readFlags(); }

QStringList ShowInterlockFlags(App& app)
{
    return Interlock::of(app).show();
}

} // namespace qv
