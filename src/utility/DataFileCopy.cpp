#include "utility/DataFileCopy.h"

#include "core/data/DatabaseFailure.h"
#include "core/data/LanguageTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace qv::DataFileCopy {

constinit Seam<int> pagesPerStep{4096};
Seam<std::function<void()>> afterPageStep{nullptr};
Seam<std::function<void()>> afterVmSteps{nullptr};

namespace {

constexpr int BusyTimeoutMs = 5000;
const QLatin1String PartialMark(".partial-");

// One sqlite3 connection, closed on every path out.
class Connection
{
public:
    Connection(const QString& path, int flags)
    {
        m_rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (m_db)
            sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    }
    ~Connection()
    {
        if (m_db)
            sqlite3_close_v2(m_db);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return m_rc == SQLITE_OK; }
    sqlite3* handle() const { return m_db; }
    QString error() const { return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory"); }

private:
    sqlite3* m_db = nullptr;
    int m_rc = SQLITE_ERROR;
};

Result failure(const QString& what)
{
    return Result{false, what};
}

Result stoppedHere()
{
    return Result{false, QStringLiteral("stopped by the operator"), true};
}

// While it lives, SQLite asks `going` every few thousand steps of a statement on `db`
// whether it may go on (the statement is interrupted, and rolled back, when not); with
// `hooked`, the tests' hook is called there as well.
class Asking
{
public:
    Asking(sqlite3* db, const Going& going, bool hooked)
        : m_db(db)
        , m_going(going)
        , m_hooked(hooked)
    {
        if (m_going || (m_hooked && afterVmSteps.get()))
            sqlite3_progress_handler(m_db, 1000, &Asking::step, this);
    }
    ~Asking() { sqlite3_progress_handler(m_db, 0, nullptr, nullptr); }
    Asking(const Asking&) = delete;
    Asking& operator=(const Asking&) = delete;
    bool stopped() const { return m_stopped; }

private:
    static int step(void* self)
    {
        auto* a = static_cast<Asking*>(self);
        if (a->m_hooked && afterVmSteps.get())
            afterVmSteps.get()();
        if (a->m_going && !a->m_going())
            a->m_stopped = true;
        return a->m_stopped ? 1 : 0;
    }
    sqlite3* m_db;
    const Going& m_going;
    bool m_hooked;
    bool m_stopped = false;
};

// Flushes a file (or folder) to disk so that a rename after it cannot outrun its content.
bool syncPath(const QString& path, bool directory = false)
{
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The operator's words for a file SQLite finds damaged: the file named, in the language.
// What SQLite found (its check's report, page by page) goes to the log.
Result damaged(const LanguageTexts& words, const QString& shownAs, const QString& found)
{
    qCWarning(databaseFailures).noquote() << QStringLiteral("%1: %2").arg(shownAs, found);
    return failure(QStringLiteral("%1 %2 %3").arg(words.text(2160), QDir::toNativeSeparators(shownAs), words.text(2162)));
}

// Why SQLite refused the last statement on `db` (a connection to `path`): a file it
// finds damaged is named in the language as `shownAs`, its words going to the log; any
// other refusal names `path` with SQLite's words.
Result refusal(const LanguageTexts& words, sqlite3* db, const QString& path, const QString& shownAs)
{
    const QString why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    const int code = db ? sqlite3_errcode(db) & 0xff : SQLITE_NOMEM;
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
        return damaged(words, shownAs, why);
    return failure(QStringLiteral("%1: %2").arg(path, why));
}

// SQLite's integrity check of the file at `path`; a fault names `shownAs`, the file the
// operator knows (the source of a copy rather than the copy being built).
Result checkWhole(const LanguageTexts& words, const QString& path, const QString& shownAs)
{
    if (!QFileInfo(path).isFile())
        return failure(words.text(NoSuchFileText).arg(path));
    Connection c(path, SQLITE_OPEN_READONLY);
    if (!c.ok())
        return failure(QStringLiteral("%1: %2").arg(path, c.error()));
    const auto refused = [&] { return refusal(words, c.handle(), path, shownAs); };
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(c.handle(), "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK)
        return refused();
    // The first row says "ok" or holds what the check found.
    if (sqlite3_step(stmt) != SQLITE_ROW) {
        const Result r = refused();
        sqlite3_finalize(stmt);
        return r;
    }
    const QString found = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    if (found != QLatin1String("ok"))
        return damaged(words, shownAs, found);
    return Result{true, {}};
}

// Checks the new copy, flushes it and renames it over the target; a fault the check
// finds names `shownAs`.
Result finish(const LanguageTexts& words, const QString& partial, const QString& target, const QString& shownAs)
{
    const Result check = checkWhole(words, partial, shownAs);
    if (!check) {
        QFile::remove(partial);
        return check;
    }
    if (!syncPath(partial)) {
        QFile::remove(partial);
        return failure(words.text(NotWrittenToDiskText).arg(partial));
    }
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(strerror(errno));
        QFile::remove(partial);
        return failure(QStringLiteral("%1: %2").arg(target, why));
    }
    syncPath(QFileInfo(target).absolutePath(), true);
    return Result{true, {}};
}

// Copies every page of `from` into `to` with the online backup API. A write by another
// connection to the source restarts the copy, so the result is always one snapshot.
Result backupPages(const LanguageTexts& words, sqlite3* from, sqlite3* to, const Progress& progress, int pages,
                   const Going& going)
{
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        return failure(QString::fromUtf8(sqlite3_errmsg(to)));
    int rc = SQLITE_OK;
    int busyRounds = 0;
    do {
        rc = sqlite3_backup_step(backup, pages);
        if (progress) {
            const int total = sqlite3_backup_pagecount(backup);
            progress(total - sqlite3_backup_remaining(backup), total);
        }
        if (afterPageStep.get() && rc == SQLITE_OK)
            afterPageStep.get()();
        if (going && rc != SQLITE_DONE && !going()) {
            sqlite3_backup_finish(backup);
            return stoppedHere();
        }
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (++busyRounds * 50 > BusyTimeoutMs)
                break;
            sqlite3_sleep(50);
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        const QString why
            = rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? words.text(InUseText) : QString::fromUtf8(sqlite3_errstr(rc));
        return failure(why);
    }
    return Result{true, {}};
}

// A source that is missing must fail rather than be created empty; opening it for writing
// (never creating) lets SQLite roll back a journal a stopped writer left behind.
Result openSource(const LanguageTexts& words, Connection& c, const QString& path)
{
    if (!QFileInfo(path).isFile())
        return failure(words.text(NoSuchFileText).arg(path));
    if (!c.ok())
        return failure(QStringLiteral("%1: %2").arg(path, c.error()));
    if (sqlite3_exec(c.handle(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        return refusal(words, c.handle(), path, path);
    return Result{true, {}};
}

// Rebuilds the database `from` (the file `source`) into a new file at `target`. SQLite
// reads every row as it goes, so a damaged source is met here, and named as the other
// checks name it.
Result vacuumInto(const LanguageTexts& words, sqlite3* from, const QString& source, const QString& target,
                  const Going& going)
{
    const Asking asking(from, going, false);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(from, "VACUUM INTO ?", -1, &stmt, nullptr) != SQLITE_OK)
        return refusal(words, from, source, source);
    const QByteArray name = QFile::encodeName(target);
    sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    // The statement's own error code, not the one finalize leaves on the connection.
    const Result r = rc == SQLITE_DONE ? Result{true, {}} : asking.stopped() ? stoppedHere() : refusal(words, from, source, source);
    sqlite3_finalize(stmt);
    return r;
}

} // namespace

QString partialName(const QString& target)
{
    const QFileInfo fi(target);
    return fi.dir().filePath(QStringLiteral(".%1%2%3").arg(fi.fileName(), PartialMark).arg(::getpid()));
}

void removePartials(const QString& folder)
{
    QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral(".*") + PartialMark + QLatin1Char('*')},
                                            QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        dir.remove(name);
        dir.remove(name + QStringLiteral("-journal"));
    }
}

Result integrityCheck(const LanguageTexts& words, const QString& path)
{
    return checkWhole(words, path, path);
}

bool isDatabase(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    Connection c(path, SQLITE_OPEN_READONLY);
    return c.ok() && sqlite3_exec(c.handle(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
}

Result copyDatabase(const LanguageTexts& words, const QString& source, const QString& target, bool compact,
                    const Progress& progress, const Going& going)
{
    const QString partial = partialName(target);
    QFile::remove(partial);
    QFile::remove(partial + QStringLiteral("-journal"));
    {
        Connection from(source, SQLITE_OPEN_READWRITE);
        if (const Result r = openSource(words, from, source); !r)
            return r;
        Result written;
        if (compact) {
            if (progress)
                progress(0, 1);
            written = vacuumInto(words, from.handle(), source, partial, going);
            if (!written) {
                QFile::remove(partial);
                QFile::remove(partial + QStringLiteral("-journal"));
                return written;
            }
            if (progress)
                progress(1, 1);
        } else {
            Connection to(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            if (!to.ok())
                written = failure(QStringLiteral("%1: %2").arg(partial, to.error()));
            else
                written = backupPages(words, from.handle(), to.handle(), progress, pagesPerStep.get(), going);
        }
        if (!written) {
            QFile::remove(partial);
            QFile::remove(partial + QStringLiteral("-journal"));
            if (written.stopped)
                return written;
            return failure(QStringLiteral("%1: %2").arg(source, written.error));
        }
    }
    return finish(words, partial, target, source);
}

Result copyFile(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("%1: %2").arg(source, in.errorString()));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return failure(QStringLiteral("%1: %2").arg(target, out.errorString()));
    // A write the disk has room for only in part takes what fits and says nothing: the
    // rest is written again, which the system then refuses with its reason.
    const auto refused = [&](int error) {
        Result r = failure(QStringLiteral("%1: %2").arg(target, out.errorString()));
        r.diskFull = error == ENOSPC || error == EDQUOT;
        return r;
    };
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return failure(QStringLiteral("%1: %2").arg(source, in.errorString()));
        for (qint64 done = 0; done < chunk.size();) {
            errno = 0;
            const qint64 n = out.write(chunk.constData() + done, chunk.size() - done);
            if (n <= 0)
                return refused(errno);
            done += n;
        }
    }
    errno = 0;
    if (!out.commit())
        return refused(errno);
    syncPath(target);
    return Result{true, {}};
}

Result copyBytes(const LanguageTexts& words, const QString& source, const QString& target)
{
    if (!QFileInfo(source).isFile())
        return failure(words.text(NoSuchFileText).arg(source));
    // The shared lock of a read transaction keeps writers out while the bytes are read; a
    // file SQLite cannot read takes no lock and is copied as it lies.
    Connection lock(source, SQLITE_OPEN_READWRITE);
    bool locked = false;
    if (lock.ok() && sqlite3_exec(lock.handle(), "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK) {
        locked = sqlite3_exec(lock.handle(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!locked)
            sqlite3_exec(lock.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Result r = copyFile(source, target);
    const QString journal = source + QStringLiteral("-journal");
    if (r && !locked && QFileInfo(journal).isFile())
        r = copyFile(journal, target + QStringLiteral("-journal"));
    if (locked)
        sqlite3_exec(lock.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    if (r)
        syncPath(QFileInfo(target).absolutePath(), true);
    return r;
}

bool isSound(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.isFile() || fi.size() == 0)
        return false;
    Connection c(path, SQLITE_OPEN_READWRITE);
    if (!c.ok())
        return false;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(c.handle(), "PRAGMA quick_check", -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    const bool whole = sqlite3_step(stmt) == SQLITE_ROW
        && qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok") == 0;
    sqlite3_finalize(stmt);
    if (!whole || sqlite3_prepare_v2(c.handle(), "SELECT count(*) FROM sqlite_master WHERE type = 'table'", -1, &stmt,
                                     nullptr) != SQLITE_OK)
        return false;
    const bool tables = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) > 0;
    sqlite3_finalize(stmt);
    return tables;
}

Result replaceWhole(const LanguageTexts& words, const QString& target, bool fromCurrent,
                    const std::function<Result(const QString& partial)>& fill)
{
    const QString partial = partialName(target);
    const auto discard = [&] {
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral("-journal"));
    };
    discard();
    std::unique_ptr<Connection> current;
    if (fromCurrent) {
        current = std::make_unique<Connection>(target, SQLITE_OPEN_READWRITE);
        if (const Result r = openSource(words, *current, target); !r)
            return r;
        // The write lock, held to the switch: readers go on, writers wait or fail. The
        // copy reads through a connection of its own, since SQLite copies nothing from the
        // connection that holds the write lock.
        if (sqlite3_exec(current->handle(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return failure(QStringLiteral("%1: %2").arg(target, current->error()));
        Connection reader(target, SQLITE_OPEN_READONLY);
        Connection to(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        Result copied = !reader.ok() ? failure(reader.error())
            : to.ok()                ? backupPages(words, reader.handle(), to.handle(), {}, pagesPerStep.get(), {})
                                     : failure(to.error());
        if (!copied) {
            discard();
            return failure(QStringLiteral("%1: %2").arg(target, copied.error));
        }
    }
    if (const Result filled = fill(partial); !filled) {
        discard();
        return filled;
    }
    // A rollback journal left beside a damaged file would be played into the new one.
    if (!fromCurrent)
        QFile::remove(target + QStringLiteral("-journal"));
    const Result r = finish(words, partial, target, target);
    if (!r)
        discard();
    return r;
}

Result compactInPlace(const LanguageTexts& words, const QString& path, const Progress& progress, const Going& going)
{
    Result result;
    {
        Connection installed(path, SQLITE_OPEN_READWRITE);
        if (const Result r = openSource(words, installed, path); !r)
            return r;
        // A damaged file is not rebuilt over itself: what VACUUM would make of it is not
        // known before it has replaced the original.
        if (const Result r = integrityCheck(words, path); !r)
            return r;
        if (progress)
            progress(0, 1);
        // VACUUM rebuilds the file in a temporary database and writes it back as one
        // transaction of the installed file: its rollback journal makes the switch all or
        // nothing, and its exclusive lock keeps every other station out meanwhile, so no
        // sale stored during the rebuild can be lost. A station holding the file makes
        // it fail with "database is locked", and the file stays as it was.
        const Asking asking(installed.handle(), going, true);
        if (sqlite3_exec(installed.handle(), "VACUUM", nullptr, nullptr, nullptr) != SQLITE_OK)
            result = asking.stopped() ? stoppedHere() : failure(installed.error());
        else
            result = Result{true, {}};
    }
    if (result.stopped)
        return result;
    if (!result)
        return failure(QStringLiteral("%1: %2").arg(path, result.error));
    if (progress)
        progress(1, 1);
    return integrityCheck(words, path);
}

} // namespace qv::DataFileCopy
