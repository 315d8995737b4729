#include "core/data/FolderUsers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qv {

namespace FolderUsers {

namespace {

// A name file under construction: written and locked under this ending, then renamed.
const QLatin1String partEnding(".part");

int openFile(const QString& path, int flags)
{
    return ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0666);
}

// Whether a live process holds the file `fd` is open on (its lock would be refused).
bool lockedElsewhere(int fd)
{
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

QString safePart(QString text)
{
    for (QChar& c : text) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    return text.isEmpty() ? QStringLiteral("_") : text;
}

QString stationName()
{
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("?") : host;
}

User parseUser(const QByteArray& content)
{
    const QList<QByteArray> lines = content.split('\n');
    User u;
    u.program = QString::fromUtf8(lines.value(0)).trimmed();
    u.station = QString::fromUtf8(lines.value(1)).trimmed();
    u.pid = lines.value(2).trimmed().toLongLong();
    return u;
}

} // namespace

QString lockPath(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("Programs.lock"));
}

QString namesFolder(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("Programs"));
}

QList<User> openBy(const QString& dataFolder)
{
    QList<User> users;
    const QDir folder(namesFolder(dataFolder));
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString path = folder.filePath(name);
        const bool partial = name.endsWith(partEnding);
        const int fd = openFile(path, O_RDONLY);
        if (fd < 0)
            continue;
        if (lockedElsewhere(fd)) {
            if (!partial) {
                QByteArray content(512, '\0');
                const ssize_t n = ::pread(fd, content.data(), size_t(content.size()), 0);
                content.truncate(n > 0 ? int(n) : 0);
                users << parseUser(content);
            }
        } else if (!partial || QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTime()) > 60) {
            // Left by a program that has ended (a file being made is locked within a moment
            // of its making, and only a left-over one is that old).
            QFile::remove(path);
        }
        ::close(fd);
    }
    return users;
}

Presence::Presence(const QString& dataFolder, const QString& program)
    : m_folder(dataFolder)
    , m_program(program)
{
    // The name first, then the lock: a program that holds the lock has always said who it
    // is by then.
    const QString folder = namesFolder(m_folder);
    QDir().mkpath(folder);
    const QString station = stationName();
    const QString name = QStringLiteral("%1-%2-%3")
                             .arg(safePart(m_program), safePart(station))
                             .arg(QCoreApplication::applicationPid());
    const QString target = QDir(folder).filePath(name);
    const QString partial = target + partEnding;
    m_nameFd = openFile(partial, O_RDWR | O_CREAT | O_TRUNC);
    if (m_nameFd >= 0) {
        const QByteArray content = (m_program + QLatin1Char('\n') + station + QLatin1Char('\n')
                                    + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('\n'))
                                       .toUtf8();
        if (::flock(m_nameFd, LOCK_EX | LOCK_NB) != 0
            || ::pwrite(m_nameFd, content.constData(), size_t(content.size()), 0) != content.size()
            || ::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
            ::close(m_nameFd);
            m_nameFd = -1;
            QFile::remove(partial);
        } else {
            m_nameFile = target;
        }
    }

    const int fd = openFile(lockPath(m_folder), O_RDWR | O_CREAT);
    if (fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        m_lockFd = fd;
        return;
    }
    // Utility holds the folder for a task; or the file system offers no locks (or the
    // folder refuses writes), where nothing can be held or told.
    m_utilityWorking = fd >= 0 && errno == EWOULDBLOCK;
    if (fd >= 0)
        ::close(fd);
    release();
}

Presence::~Presence()
{
    release();
}

void Presence::release()
{
    // The lock first, then the name: while the lock is held the name is there.
    if (m_lockFd >= 0) {
        ::flock(m_lockFd, LOCK_UN);
        ::close(m_lockFd);
        m_lockFd = -1;
    }
    if (m_nameFd >= 0) {
        if (!m_nameFile.isEmpty())
            QFile::remove(m_nameFile);
        ::close(m_nameFd);
        m_nameFd = -1;
        m_nameFile.clear();
    }
}

Exclusive::Exclusive(const QString& dataFolder)
{
    m_fd = openFile(lockPath(dataFolder), O_RDWR | O_CREAT);
    if (m_fd < 0)
        return; // nothing can be locked: the task goes ahead as it always did
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        openBy(dataFolder); // clears the names left by programs that have ended
        return;
    }
    if (errno == EWOULDBLOCK) {
        m_refused = true;
        m_users = openBy(dataFolder);
    }
    ::close(m_fd);
    m_fd = -1;
}

Exclusive::~Exclusive()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}

} // namespace FolderUsers

} // namespace qv
