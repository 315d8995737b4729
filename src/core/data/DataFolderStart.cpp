#include "core/data/DataFolderStart.h"

#include "core/data/App.h"
#include "core/data/DataFileReading.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <vector>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace DataFolderStart {

namespace {

// Why the system refuses writes to `path`, or nothing when it allows them.
std::optional<QString> writeRefusal(const QString& path)
{
    if (::access(QFile::encodeName(path).constData(), W_OK) == 0)
        return std::nullopt;
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The file's first 100 bytes as SQLite lays them out: its mark, a page size it can have,
// and no fewer pages than the header counts. SQLite's own words for what it would say.
std::optional<QString> headerFault(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt; // opening it says why
    const QByteArray h = f.read(100);
    static const QByteArray mark("SQLite format 3\0", 16);
    if (h.size() < 100 || !h.startsWith(mark))
        return QStringLiteral("file is not a database");
    const auto byte = [&h](int i) { return quint32(quint8(h.at(i))); };
    const auto word = [&](int i) { return byte(i) << 24 | byte(i + 1) << 16 | byte(i + 2) << 8 | byte(i + 3); };
    quint32 pageSize = byte(16) << 8 | byte(17);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return QStringLiteral("file is not a database");
    // The page count of the header holds only while the change counter and the
    // version it was written at agree.
    const quint32 pages = word(28);
    if (pages != 0 && word(24) == word(92) && f.size() < qint64(pages) * pageSize)
        return QStringLiteral("database disk image is malformed");
    return std::nullopt;
}

// A statement for each index of the file on `h` that reads its last entry, walking the
// index backwards in its own order (each key column in its own collation), so that only
// the pages down its right edge are read. An index no ordering can walk without a sort
// (on an expression, partial) is left out.
QStringList lastEntryStatements(sqlite3* h)
{
    struct Index
    {
        QString name, table;
    };
    QList<Index> indexes;
    const auto prepare = [h](const QByteArray& sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &s, nullptr);
        return std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>(s, sqlite3_finalize);
    };
    const auto text = [](sqlite3_stmt* s, int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
    };
    if (const auto list = prepare("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' "
                                  "AND (sql IS NULL OR sql NOT LIKE '% WHERE %')")) {
        while (sqlite3_step(list.get()) == SQLITE_ROW)
            indexes << Index{text(list.get(), 0), text(list.get(), 1)};
    }
    QStringList statements;
    for (const Index& index : std::as_const(indexes)) {
        const auto columns = prepare("SELECT cid, name, desc, coll FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno");
        if (!columns)
            continue;
        const QByteArray name = index.name.toUtf8();
        sqlite3_bind_text(columns.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        QStringList order;
        bool walkable = true;
        while (sqlite3_step(columns.get()) == SQLITE_ROW) {
            if (sqlite3_column_int(columns.get(), 0) < 0) {
                walkable = false;
                break;
            }
            order << QStringLiteral("%1 COLLATE %2 %3")
                         .arg(quoteIdentifier(text(columns.get(), 1)), quoteIdentifier(text(columns.get(), 3)),
                              sqlite3_column_int(columns.get(), 2) ? QStringLiteral("ASC") : QStringLiteral("DESC"));
        }
        if (!walkable || order.isEmpty())
            continue;
        const QString sql = QStringLiteral("SELECT 1 FROM %1 INDEXED BY %2 ORDER BY %3 LIMIT 1")
                                .arg(quoteIdentifier(index.table), quoteIdentifier(index.name), order.join(QLatin1Char(',')));
        // Only a walk of the index itself: an ordering SQLite would sort reads every row.
        bool sorts = true;
        if (const auto plan = prepare(QStringLiteral("EXPLAIN QUERY PLAN %1").arg(sql).toUtf8())) {
            sorts = false;
            while (sqlite3_step(plan.get()) == SQLITE_ROW)
                sorts = sorts || text(plan.get(), 3).contains(QLatin1String("TEMP B-TREE"));
        }
        if (!sorts)
            statements << sql;
    }
    return statements;
}

// What SQLite finds of the file on the open connection `h`. `whole`: its quick check,
// which reads every page; otherwise the schema, the first row of every table and the last
// of every table and index, a cost that does not grow with the data. Nothing is written.
std::optional<Problem> checkOn(sqlite3* h, const QString& path, bool whole)
{
    std::optional<Problem> problem;
    const auto fault = [&] {
        // Busy or locked: another program is writing it just now, which it could not do
        // with a damaged file; the check is left to the next start.
        const int code = sqlite3_errcode(h) & 0xff;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            return;
        // Damaged only when SQLite found the file's contents wrong: a read or an opening
        // that failed (an I/O error) says nothing of what the file holds.
        const bool damaged = code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
        problem = Problem{damaged ? Problem::Kind::Damaged : Problem::Kind::CannotOpen, path,
                          QString::fromUtf8(sqlite3_errmsg(h)), code};
    };
    // Runs one statement, each row to `row` until it returns false; false when SQLite
    // refuses it (the fault noted).
    const auto run = [&](const QString& sql, const std::function<bool(sqlite3_stmt*)>& row) {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(h, text.constData(), int(text.size()), &s, nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(s)) == SQLITE_ROW && row(s)) {}
        }
        const bool ok = rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE;
        if (!ok)
            fault();
        sqlite3_finalize(s);
        return ok;
    };
    const auto textOf = [](sqlite3_stmt* s) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), sqlite3_column_bytes(s, 0));
    };
    if (whole) {
        QStringList report;
        if (!run(QStringLiteral("PRAGMA quick_check(5)"), [&](sqlite3_stmt* s) {
                report << textOf(s);
                return true;
            }))
            return problem;
        if (report != QStringList{QStringLiteral("ok")}) {
            // A page the check could not read (an I/O error, no memory) is named in its
            // report with SQLite's code: that says nothing of what the page holds.
            static const QRegularExpression failedRead(QStringLiteral("error code[= ](\\d+)"));
            for (const QString& line : std::as_const(report)) {
                const int code = failedRead.match(line).captured(1).toInt() & 0xff;
                if (code == SQLITE_IOERR || code == SQLITE_NOMEM || code == SQLITE_CANTOPEN)
                    return Problem{Problem::Kind::CannotOpen, path, line, code};
            }
            return Problem{Problem::Kind::Damaged, path, report.join(QStringLiteral("; ")), SQLITE_CORRUPT};
        }
    }
    QStringList tables;
    QStringList withoutRowid;
    if (!run(QStringLiteral("SELECT m.name, t.wr FROM sqlite_master AS m JOIN pragma_table_list AS t "
                            "ON t.schema = 'main' AND t.name = m.name WHERE m.type = 'table'"),
             [&](sqlite3_stmt* s) {
                 tables << textOf(s);
                 if (sqlite3_column_int(s, 1) != 0)
                     withoutRowid << tables.last();
                 return true;
             }))
        return problem;
    if (tables.isEmpty())
        return Problem{Problem::Kind::Empty, path, {}};
    if (whole)
        return problem;
    // The first pages of every table, all in one statement: each table's root and the
    // pages down to its first row are read (NOT INDEXED: the table's own pages, not those
    // of a smaller index that would serve as well).
    QStringList firsts;
    for (const QString& table : std::as_const(tables))
        firsts << QStringLiteral("(SELECT 1 FROM %1 NOT INDEXED LIMIT 1)").arg(quoteIdentifier(table));
    if (!run(QStringLiteral("SELECT ") + firsts.join(QLatin1Char(',')), [](sqlite3_stmt*) { return false; }))
        return problem;
    // The pages the day's writes go to: the last row of every table, read whole (its
    // overflow pages too), and the last entry of every index, each with the pages down to it.
    for (const QString& table : std::as_const(tables)) {
        if (withoutRowid.contains(table))
            continue;
        if (!run(QStringLiteral("SELECT * FROM %1 NOT INDEXED ORDER BY rowid DESC LIMIT 1").arg(quoteIdentifier(table)),
                 [](sqlite3_stmt*) { return false; }))
            return problem;
    }
    for (const QString& sql : lastEntryStatements(h))
        if (!run(sql, [](sqlite3_stmt*) { return false; }))
            return problem;
    return problem;
}

// Looks at an existing, writable file on a connection of its own. The file is opened for
// writing as the programs open it, so that a transaction cut short by a crash is rolled
// back first (a read-only look would take the rollback journal it leaves for damage).
std::optional<Problem> onOwnConnection(const QString& path, const std::function<std::optional<Problem>(sqlite3*)>& look)
{
    sqlite3* h = nullptr;
    std::optional<Problem> problem;
    if (const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        rc != SQLITE_OK) {
        problem = Problem{Problem::Kind::CannotOpen, path,
                          h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("out of memory"), rc & 0xff};
    } else {
        sqlite3_busy_timeout(h, 5000);
        problem = look(h);
    }
    sqlite3_close(h);
    return problem;
}

// The whole check, on a connection of its own so that it can run on a thread beside the
// others.
std::optional<Problem> checkWhole(const QString& path)
{
    const CleanEnd::Reading reading = readingBeginsNow(path);
    std::optional<Problem> problem = onOwnConnection(path, [&](sqlite3* h) { return checkOn(h, path, true); });
    if (!problem)
        noteReadWhole(path, reading);
    return problem;
}

// The cheap check of a file as a clean end left it, on the connection the program keeps
// (`keep`), so that its schema is read once; without one, on a connection of its own.
std::optional<Problem> checkCheap(const QString& path, DataFile file, DataFiles* keep)
{
    if (const std::optional<QString> fault = headerFault(path))
        return Problem{Problem::Kind::Damaged, path, *fault};
    if (!keep)
        return onOwnConnection(path, [&](sqlite3* h) { return checkOn(h, path, false); });
    std::optional<Problem> problem;
    try {
        keep->openExisting(file, [&](sqlite3* h) {
            problem = checkOn(h, path, false);
            return !problem;
        });
    } catch (const DbError& e) {
        problem = Problem{e.damaged() ? Problem::Kind::Damaged : Problem::Kind::CannotOpen, path, e.message(), e.code()};
    }
    return problem;
}

// A failure that says nothing of the file but that it could not be opened or read just
// now: while a transaction cut short is rolled back, SQLite opens and removes the journals
// of the files its commit spanned, and a program doing the same beside it fails so.
bool mayPass(const Problem& problem)
{
    return problem.code == SQLITE_IOERR || problem.code == SQLITE_CANTOPEN || problem.code == SQLITE_PROTOCOL;
}

// Whether a run cut short left journals in the folder: a data file's rollback journal or
// the super-journal of a commit across several files.
bool journalsLeft(const QString& dataFolder)
{
    const QStringList names = QDir(dataFolder).entryList(QDir::Files | QDir::Hidden);
    return std::any_of(names.cbegin(), names.cend(), [](const QString& name) {
        return name.endsWith(QLatin1String("-journal"), Qt::CaseInsensitive)
               || name.contains(QLatin1String("-mj"), Qt::CaseInsensitive);
    });
}

// Rolls back the transactions that a run cut short left in the journals of `paths`, one
// file at a time. Opening a file for its check would do it as well, but the checks open
// the files side by side, and SQLite's rollback of one journal of a commit across several
// files opens the journals of the others (to learn whether the commit's super-journal may
// go): one removed by its own rollback just then fails the first with an I/O or open
// error, which is no damage. Failures are left to the checks that follow to name.
void rollBackJournalsOneByOne(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (QFileInfo(path + QStringLiteral("-journal")).size() <= 0)
            continue;
        sqlite3* h = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(h, 5000);
            // Any read takes the file's shared lock, which rolls a hot journal back first.
            sqlite3_exec(h, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr);
        }
        sqlite3_close(h);
    }
}

QString cleanEndPath(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral(".clean-end"));
}

QString joined(std::initializer_list<QString> parts)
{
    QStringList out;
    for (const QString& p : parts) {
        if (!p.isEmpty())
            out << p;
    }
    return out.join(QLatin1Char(' '));
}

// The super-journal a rollback journal names at its end, as SQLite writes it when a
// commit spans several files; empty when it names none.
QByteArray superJournalNamedBy(const QString& journal)
{
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = f.size();
    if (size < 16 || !f.seek(size - 16))
        return {};
    const QByteArray tail = f.read(16);
    static const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    if (tail.size() != 16 || tail.mid(8) != magic)
        return {};
    const auto word = [&tail](int i) {
        return quint32(quint8(tail[i])) << 24 | quint32(quint8(tail[i + 1])) << 16 | quint32(quint8(tail[i + 2])) << 8
               | quint32(quint8(tail[i + 3]));
    };
    const quint32 length = word(0);
    quint32 sum = word(4);
    if (length == 0 || length > 65536 || qint64(length) > size - 16 || !f.seek(size - 16 - length))
        return {};
    QByteArray name = f.read(length);
    if (name.size() != qsizetype(length))
        return {};
    for (const char c : std::as_const(name))
        sum -= quint32(int(static_cast<signed char>(c)));
    if (sum != 0)
        return {};
    const qsizetype end = name.indexOf('\0');
    if (end >= 0)
        name.truncate(end);
    return name;
}

bool sameFile(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// A connection holding the write lock of a database file (no other program writes it
// meanwhile), or none when another holds it or the file cannot be opened.
class WriteLock
{
public:
    explicit WriteLock(const QString& path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
            && sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK)
            m_held = true;
    }
    ~WriteLock()
    {
        if (m_held)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    bool held() const { return m_held; }

private:
    sqlite3* m_db = nullptr;
    bool m_held = false;
};

} // namespace

int removeLeftSuperJournals(const QString& dataFolder)
{
    // SQLite names a super-journal after the main file: "-mj", six hexadecimal digits,
    // a 9 and two more.
    static const QRegularExpression pattern(QStringLiteral("^(.+)-mj[0-9A-F]{6}9[0-9A-F]{2}$"));
    const QDir folder(dataFolder);
    QStringList superJournals;
    QStringList dataPaths;
    for (DataFile file : allDataFiles())
        dataPaths << findCaseInsensitive(dataFolder, canonicalFileName(file));
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (m.hasMatch() && QFileInfo::exists(folder.filePath(m.captured(1)))
            && std::any_of(dataPaths.cbegin(), dataPaths.cend(), [&](const QString& p) {
                   return QFileInfo(p).fileName().compare(m.captured(1), Qt::CaseInsensitive) == 0;
               }))
            superJournals << folder.absoluteFilePath(name);
    }
    if (superJournals.isEmpty())
        return 0;

    // Every data file of the folder held against writers: a commit under way on any of
    // them owns its super-journal. Taking the hold rolls back a journal left hot, as any
    // reader of the file does; a journal left that is not hot names no commit to finish.
    std::vector<std::unique_ptr<WriteLock>> held;
    for (const QString& path : std::as_const(dataPaths)) {
        if (!QFileInfo::exists(path))
            continue;
        held.push_back(std::make_unique<WriteLock>(path));
        if (!held.back()->held())
            return 0;
    }
    const auto ours = [&](const QString& database) {
        return std::any_of(dataPaths.cbegin(), dataPaths.cend(), [&](const QString& p) { return sameFile(p, database); });
    };
    int removed = 0;
    for (const QString& superJournal : std::as_const(superJournals)) {
        QFile f(superJournal);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // It lists the journals of the files the commit wrote, each ended by a zero byte.
        const QList<QByteArray> journals = f.read(1 << 20).split('\0');
        f.close();
        bool needed = false;
        std::vector<std::unique_ptr<WriteLock>> others;
        for (const QByteArray& entry : journals) {
            if (entry.isEmpty())
                continue;
            const QString journal = QFile::decodeName(entry);
            if (!QFileInfo::exists(journal))
                continue;
            if (!journal.endsWith(QLatin1String("-journal"))) {
                needed = true;
                break;
            }
            // A file of another folder (a server's) is held against writers as well.
            const QString database = journal.chopped(8);
            if (!ours(database)) {
                others.push_back(std::make_unique<WriteLock>(database));
                if (!others.back()->held()) {
                    needed = true;
                    break;
                }
            }
            if (QFileInfo::exists(journal)
                && sameFile(QFile::decodeName(superJournalNamedBy(journal)), superJournal)) {
                needed = true;
                break;
            }
        }
        if (!needed && QFile::remove(superJournal))
            ++removed;
    }
    return removed;
}

void warmUp()
{
    Schema::instance();
}

QList<DataFile> allDataFiles()
{
    return {DataFile::Prefs, DataFile::Stock, DataFile::Sales, DataFile::Customer, DataFile::LocalTmp,
            DataFile::QVBarcode};
}

QList<DataFile> dataFilesButSettings()
{
    QList<DataFile> files = allDataFiles();
    files.removeOne(DataFile::Prefs);
    return files;
}

void clearReadOnlyMarks(const QString& dataFolder)
{
    ClearReadOnlyDataFiles(dataFolder);
    // The label writer's file is a data file of the folder as well.
    QFile f(findCaseInsensitive(dataFolder, canonicalFileName(DataFile::QVBarcode)));
    if (f.exists())
        f.setPermissions(f.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
}

void installLanguageFiles(const QString& dataFolder)
{
    const QString folder = findCaseInsensitive(dataFolder, QStringLiteral("language"));
    QDirIterator it(LanguageTexts::shippedFolder(), QDir::Files);
    while (it.hasNext()) {
        const QString shipped = it.next();
        const QString name = QFileInfo(shipped).fileName();
        if (QFileInfo::exists(findCaseInsensitive(folder, name)))
            continue;
        if (!QDir().mkpath(folder))
            return;
        const QString target = QDir(folder).filePath(name);
        // Written under a temporary name and renamed, so that a start cut short never
        // leaves a half-written language file that would be taken as the language.
        const QString partial = target + QStringLiteral(".part");
        QFile::remove(partial);
        if (!QFile::copy(shipped, partial))
            continue;
        QFile(partial).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                      | QFileDevice::ReadOther);
        if (!QFile::rename(partial, target))
            QFile::remove(partial);
    }
}

CleanEnd::Stamp CleanEnd::of(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return Stamp{qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec, quint64(st.st_dev),
                 quint64(st.st_ino)};
}

CleanEnd stampsNow(const QString& dataFolder)
{
    CleanEnd now;
    for (DataFile file : allDataFiles()) {
        const QString path = findCaseInsensitive(dataFolder, canonicalFileName(file));
        const CleanEnd::Stamp st = CleanEnd::of(path);
        if (st.size > 0)
            now.files.insert(canonicalFileName(file).toLower(), st);
    }
    return now;
}

Seam<qint64> clockAheadSeconds(0);

namespace {

qint64 readingClock()
{
    return QDateTime::currentSecsSinceEpoch() + clockAheadSeconds.get();
}

// The last reading whole known of each data file, by canonical path: this run's, or one
// carried from the last clean end's record by the start that took it.
struct Readings
{
    struct Known
    {
        CleanEnd::Reading reading;
        bool thisRun = false;
    };
    QMutex mutex;
    QHash<QString, Known> files;
};

Readings& readings()
{
    static Readings known;
    return known;
}

QString canonicalOf(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// The SQLite change counter in the file's header; none when it cannot be read.
std::optional<quint32> changeCounter(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(24))
        return std::nullopt;
    const QByteArray b = f.read(4);
    if (b.size() != 4)
        return std::nullopt;
    return quint32(quint8(b[0])) << 24 | quint32(quint8(b[1])) << 16 | quint32(quint8(b[2])) << 8 | quint32(quint8(b[3]));
}

// The reading known for the file at `path` as it is now (its identity the same), if any.
std::optional<Readings::Known> knownReading(const QString& path)
{
    const CleanEnd::Stamp st = CleanEnd::of(path);
    if (st.size < 0)
        return std::nullopt;
    Readings& known = readings();
    const QMutexLocker lock(&known.mutex);
    const auto it = known.files.constFind(canonicalOf(path));
    if (it == known.files.constEnd() || it->reading.at <= 0 || it->reading.device != st.device
        || it->reading.inode != st.inode)
        return std::nullopt;
    return *it;
}

} // namespace

CleanEnd::Reading readingBeginsNow(const QString& path)
{
    const CleanEnd::Stamp st = CleanEnd::of(path);
    const std::optional<quint32> counter = changeCounter(path);
    if (st.size <= 0 || !counter)
        return {};
    return CleanEnd::Reading{st.device, st.inode, *counter, readingClock()};
}

void noteReadWhole(const QString& path, const CleanEnd::Reading& reading)
{
    if (reading.at <= 0)
        return;
    Readings& known = readings();
    const QMutexLocker lock(&known.mutex);
    known.files.insert(canonicalOf(path), Readings::Known{reading, true});
}

bool readWholeInThisRun(const QString& path)
{
    const std::optional<Readings::Known> known = knownReading(path);
    return known && known->thisRun;
}

qint64 readingWholeDueIn(const QString& path)
{
    const std::optional<Readings::Known> known = knownReading(path);
    if (!known)
        return 0;
    // This run's own writes are SQLite's and leave what it read sound; a reading carried
    // from another run vouches only for the file as that run read it.
    if (!known->thisRun && changeCounter(path) != known->reading.counter)
        return 0;
    return std::max<qint64>(0, known->reading.at + ReadingLastsSeconds - readingClock());
}

void recordCleanEnd(const QString& dataFolder, const CleanEnd* unchangedSince)
{
    QByteArray record;
    const CleanEnd now = stampsNow(dataFolder);
    for (auto it = now.files.constBegin(); it != now.files.constEnd(); ++it) {
        const QString path = findCaseInsensitive(dataFolder, it.key());
        if (QFileInfo::exists(path + QStringLiteral("-journal")))
            continue;
        // Damage met during the run: the next start reads the file whole and refuses it.
        if (isDamaged(path))
            continue;
        if (unchangedSince && unchangedSince->files.value(it.key()) != *it)
            continue;
        const CleanEnd::Reading reading = [&] {
            const std::optional<Readings::Known> known = knownReading(path);
            return known ? known->reading : CleanEnd::Reading{};
        }();
        record += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\n")
                      .arg(it.key())
                      .arg(it->size)
                      .arg(it->changedNs)
                      .arg(it->device)
                      .arg(it->inode)
                      .arg(reading.counter)
                      .arg(reading.at)
                      .toUtf8();
    }
    // Written whole under another name and renamed: a record cut short is never read.
    const QString path = cleanEndPath(dataFolder);
    QFile out(path + QStringLiteral(".part"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    const bool written = out.write(record) == record.size() && out.flush();
    out.close();
    if (!written || ::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        QFile::remove(out.fileName());
}

CleanEnd takeCleanEnd(const QString& dataFolder)
{
    CleanEnd end;
    QFile in(cleanEndPath(dataFolder));
    QList<QByteArray> lines;
    if (in.open(QIODevice::ReadOnly)) {
        lines = in.readAll().split('\n');
        in.close();
        // Gone before anything is written: a run that does not end cleanly leaves no record.
        if (!QFile::remove(in.fileName()))
            lines.clear();
    }
    for (const QByteArray& line : std::as_const(lines)) {
        const QList<QByteArray> parts = line.split('\t');
        // A record of an earlier version holds no readings.
        if (parts.size() != 5 && parts.size() != 7)
            continue;
        bool ok[6] = {true, true, true, true, true, true};
        const CleanEnd::Stamp st{parts[1].toLongLong(&ok[0]), parts[2].toLongLong(&ok[1]), parts[3].toULongLong(&ok[2]),
                                 parts[4].toULongLong(&ok[3])};
        if (!(ok[0] && ok[1] && ok[2] && ok[3]))
            continue;
        const QString name = QString::fromUtf8(parts[0]);
        end.files.insert(name, st);
        if (parts.size() == 7) {
            const CleanEnd::Reading r{st.device, st.inode, parts[5].toUInt(&ok[4]), parts[6].toLongLong(&ok[5])};
            if (ok[4] && ok[5] && r.at > 0)
                end.readings.insert(name, r);
        }
    }
    // What this run knows of the files' readings starts from the record: a run is one
    // start of a program, and a reading of an earlier run counts only as the record has it.
    Readings& known = readings();
    const QMutexLocker lock(&known.mutex);
    for (DataFile file : allDataFiles()) {
        const QString name = canonicalFileName(file).toLower();
        const QString path = canonicalOf(findCaseInsensitive(dataFolder, name));
        known.files.remove(path);
        // Only for the file the record stamps: a reading names the file it read.
        const auto r = end.readings.constFind(name);
        if (r != end.readings.constEnd())
            known.files.insert(path, Readings::Known{*r, false});
    }
    return end;
}

QList<Problem> checkDataFiles(const QString& dataFolder, const QList<DataFile>& files, const CleanEnd& cleanEnd,
                              DataFiles* keep)
{
    QList<Problem> problems;
    if (const auto refusal = writeRefusal(dataFolder))
        problems << Problem{Problem::Kind::FolderNotWritable, QDir(dataFolder).absolutePath(), *refusal};

    // A folder that holds none of the data files is new: its files are made at the first
    // use. Asked under the lock a first start creates them under, so that a folder half
    // made by another program starting just now is not taken for one that lost a file.
    bool newFolder = true;
    {
        const FolderCreationLock lock(dataFolder);
        newFolder = !DataFiles(dataFolder).anyDataFileExists();
    }
    // Journals are looked for before any is rolled back: a failure to open or read a file
    // met while they are there may pass once the rollbacks are done.
    const bool journals = journalsLeft(dataFolder);
    struct Check
    {
        DataFile file;
        QString path;
        bool whole = false;
        std::future<std::optional<Problem>> result;
    };
    std::vector<Check> checks;
    for (DataFile file : files) {
        const QString path = findCaseInsensitive(dataFolder, canonicalFileName(file));
        const QFileInfo fi(path);
        if (!fi.exists()) {
            if (!newFolder)
                problems << Problem{Problem::Kind::Missing, path, {}};
            continue;
        }
        if (fi.size() == 0) {
            problems << Problem{Problem::Kind::Empty, path, {}};
            continue;
        }
        if (const auto refusal = writeRefusal(path)) {
            problems << Problem{Problem::Kind::ReadOnly, path, *refusal};
            continue;
        }
        // Checked whole unless it is as a clean end left it, with no transaction of a run
        // cut short waiting in its journal.
        const auto recorded = cleanEnd.files.constFind(canonicalFileName(file).toLower());
        const bool whole = recorded == cleanEnd.files.constEnd() || *recorded != CleanEnd::of(path)
                           || QFileInfo(path + QStringLiteral("-journal")).size() > 0;
        checks.push_back(Check{file, path, whole, {}});
    }
    const auto run = [&](Check& check) {
        return check.whole ? checkWhole(check.path) : checkCheap(check.path, check.file, keep);
    };
    if (journals) {
        QStringList paths;
        for (const Check& check : checks)
            paths << check.path;
        rollBackJournalsOneByOne(paths);
    }
    // A whole check reads the file on a thread of its own, so that a start costs the time
    // of the largest file; the cheap one costs less than a thread.
    for (Check& check : checks) {
        if (check.whole)
            check.result = std::async(std::launch::async, checkWhole, check.path);
    }
    for (Check& check : checks) {
        std::optional<Problem> p = check.whole ? check.result.get() : run(check);
        // Tried again a few times, one file at a time, while another program may be
        // rolling back the journals of the same commit.
        for (int attempt = 1; journals && p && mayPass(*p) && attempt <= 3; ++attempt) {
            QThread::msleep(50 * attempt);
            rollBackJournalsOneByOne({check.path});
            p = run(check);
        }
        if (p)
            problems << *p;
    }
    return problems;
}

QString describe(App& app, const QList<Problem>& problems, bool leaving)
{
    QStringList lines;
    bool restorable = false;
    bool permissions = false;
    for (const Problem& p : problems) {
        const QString path = QDir::toNativeSeparators(p.path);
        switch (p.kind) {
        case Problem::Kind::FolderNotWritable:
            lines << joined({app.text(2164), path, app.text(2165), p.cause});
            permissions = true;
            break;
        case Problem::Kind::ReadOnly:
            lines << joined({app.text(2160), path, app.text(2163), p.cause});
            permissions = true;
            break;
        case Problem::Kind::Empty:
            lines << joined({app.text(2160), path, app.text(2161)});
            restorable = true;
            break;
        case Problem::Kind::Missing:
            lines << joined({app.text(2160), path, app.text(2173)});
            restorable = true;
            break;
        case Problem::Kind::Damaged:
            // What SQLite found (its check's report, page by page) means nothing to the
            // operator: it goes to the log, the message says that the file is damaged.
            qCWarning(databaseFailures).noquote() << QStringLiteral("%1: %2").arg(p.path, p.cause);
            lines << joined({app.text(2160), path, app.text(2162)});
            restorable = true;
            break;
        case Problem::Kind::CannotOpen:
            lines << joined({app.text(2160), path, app.text(2166), p.cause});
            break;
        }
    }
    if (restorable)
        lines << QString() << app.text(2167);
    if (permissions)
        lines << QString() << app.text(2168);
    if (leaving)
        lines << QString() << app.text(2169);
    return lines.join(QLatin1Char('\n'));
}

void begin(App& app)
{
    RuntimeState& s = app.state();
    if (s.AppTitle.isEmpty())
        s.AppTitle = QCoreApplication::applicationName();
    clearReadOnlyMarks(app.dataFolder());
    installLanguageFiles(app.dataFolder());
    DataFileReading::removeLeftCopies(app.dataFolder());
}

namespace {

// Checks `files` and, when every one is sound, opens each on the connection the program
// keeps (a new folder has its files made then).
QList<Problem> checkAndOpen(App& app, const QList<DataFile>& files, const CleanEnd& cleanEnd)
{
    QList<Problem> problems = checkDataFiles(app.dataFolder(), files, cleanEnd, &app.data());
    if (problems.isEmpty()) {
        for (DataFile file : files) {
            try {
                app.data().local(file);
            } catch (const DbError& e) {
                problems << Problem{Problem::Kind::CannotOpen, app.data().localPath(file), e.message()};
            }
        }
    }
    return problems;
}

// Lets go of every file and tells the operator that the program closes.
bool refuse(App& app, const QList<Problem>& problems)
{
    app.data().closeAll();
    app.messageText(describe(app, problems), Icon::Critical);
    return false;
}

// Runs a function once after the first paint of the window it watches.
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget& window, std::function<void()> then)
        : QObject(&window)
        , m_then(std::move(then))
    {
        window.installEventFilter(this);
        // A window the desktop keeps out of sight gets no paint: the function runs anyway.
        QTimer::singleShot(500, this, &AfterFirstPaint::run);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Queued, so that the paint itself is done and the window on the screen first.
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, &AfterFirstPaint::run);
        return false;
    }

private:
    void run()
    {
        if (!m_then)
            return;
        const std::function<void()> then = std::move(m_then);
        m_then = nullptr;
        parent()->removeEventFilter(this);
        deleteLater();
        then();
    }

    std::function<void()> m_then;
};

} // namespace

bool prepare(App& app)
{
    begin(app);
    const QList<Problem> problems = checkAndOpen(app, allDataFiles(), takeCleanEnd(app.dataFolder()));
    if (!problems.isEmpty())
        return refuse(app, problems);
    removeLeftSuperJournals(app.dataFolder());
    return true;
}

TwoStepStart::TwoStepStart(App& app)
    : m_app(app)
{}

bool TwoStepStart::settings()
{
    begin(m_app);
    m_cleanEnd = takeCleanEnd(m_app.dataFolder());
    const QList<Problem> problems = checkAndOpen(m_app, {DataFile::Prefs}, m_cleanEnd);
    if (problems.isEmpty()) {
        // The settings record, which the first window reads, is read now: the window's
        // texts wait for the font list anyway.
        m_app.settings();
        return true;
    }
    // The message names every file at fault, as a start that checks them all at once.
    m_app.data().closeAll();
    const QList<Problem> all = checkDataFiles(m_app.dataFolder(), allDataFiles(), m_cleanEnd);
    return refuse(m_app, all.isEmpty() ? problems : all);
}

bool TwoStepStart::rest()
{
    const QList<Problem> problems = checkAndOpen(m_app, dataFilesButSettings(), m_cleanEnd);
    m_passed = problems.isEmpty();
    if (m_passed)
        removeLeftSuperJournals(m_app.dataFolder());
    return m_passed || refuse(m_app, problems);
}

void whenShown(QWidget& window, std::function<void()> then)
{
    new AfterFirstPaint(window, std::move(then));
}

} // namespace DataFolderStart

} // namespace qv
