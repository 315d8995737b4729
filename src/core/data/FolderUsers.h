#pragma once

#include <QList>
#include <QString>

namespace qv {

// Which programs have a data folder open, so that `Utility` never replaces or rewrites a
// data file under a running till. Each running `Quorva` and `QVBarcode` holds a shared OS
// lock (flock) on the folder's `Programs.lock` for as long as it runs, and names itself
// (program, station, process) in a file of its own in the folder's `Programs/`, which it
// holds locked as well. `Utility` takes `Programs.lock` exclusively for each task that
// replaces or rewrites files (restore, compaction, import) and is refused while any
// program holds it; the files of `Programs/` then say which. The OS lets go of the locks
// when a process ends, however it ends: a program killed outright blocks nothing, and
// the file it left naming it is recognised as left over and removed.
namespace FolderUsers {

QString lockPath(const QString& dataFolder);
QString namesFolder(const QString& dataFolder);

struct User
{
    QString program;
    QString station;
    qint64 pid = 0;
    bool operator==(const User&) const = default;
};

// The programs that hold the folder now (those whose name file is still locked), in the
// order of their files' names. Files left by programs that have ended are removed.
QList<User> openBy(const QString& dataFolder);

// A program's hold on the folder for its whole run (`Quorva`, `QVBarcode`).
class Presence
{
public:
    Presence(const QString& dataFolder, const QString& program);
    ~Presence();
    Presence(const Presence&) = delete;
    Presence& operator=(const Presence&) = delete;

    // True when `Utility` holds the folder for a task just now: the program must not
    // start (nothing is held then).
    bool utilityWorking() const { return m_utilityWorking; }
    bool held() const { return m_lockFd >= 0; }

private:
    void release();

    QString m_folder;
    QString m_program;
    QString m_nameFile;
    int m_nameFd = -1;
    int m_lockFd = -1;
    bool m_utilityWorking = false;
};

// `Utility`'s hold on the folder for one task. Where the file system offers no locks,
// nothing can be told and the task goes ahead, as it always did.
class Exclusive
{
public:
    explicit Exclusive(const QString& dataFolder);
    ~Exclusive();
    Exclusive(const Exclusive&) = delete;
    Exclusive& operator=(const Exclusive&) = delete;

    bool held() const { return !m_refused; }
    // The programs that had the folder open when the hold was refused.
    const QList<User>& users() const { return m_users; }

private:
    int m_fd = -1;
    bool m_refused = false;
    QList<User> m_users;
};

} // namespace FolderUsers

} // namespace qv
