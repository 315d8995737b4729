#include "core/data/DataFileReading.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataFolderStart.h"
#include "core/data/DatabaseFailure.h"
#include "platform/Database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMutex>
#include <QRegularExpression>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace qv::DataFileReading {

Seam<int> pagesPerSlice(256);
Seam<int> BackgroundReading::firstLookMs(5000);
Seam<int> BackgroundReading::againMs(60000);
Seam<int> BackgroundReading::watchMs(3 * 60 * 1000);
Seam<int> BackgroundReading::afterWriteMs(1000);
Seam<int> BackgroundReading::rereadMs(5 * 60 * 1000);

namespace {

// Under the folder's AutoBackup: the lock a program holds while it reads, and the start of
// the name of each copy it reads.
const QString ReadingLock = QStringLiteral(".reading.lock");
const QString CopyPrefix = QStringLiteral(".reading-");

// The operator's lead when the background reading finds a file damaged.
constexpr int FoundDamagedText = 2840;
// How often a copy in the background starts over (the file written meanwhile) before it
// gives up until its next look.
constexpr int StartsOverInTheBackground = 3;

// Whether a check's report names a page it could not read (an I/O error, no memory, with
// SQLite's code): that says nothing of what the page holds.
bool namesAFailedRead(const QStringList& report)
{
    static const QRegularExpression failedRead(QStringLiteral("error code[= ](\\d+)"));
    return std::any_of(report.cbegin(), report.cend(), [](const QString& line) {
        const int code = failedRead.match(line).captured(1).toInt() & 0xff;
        return code == SQLITE_IOERR || code == SQLITE_NOMEM || code == SQLITE_CANTOPEN;
    });
}

struct Connection
{
    sqlite3* db = nullptr;
    ~Connection()
    {
        if (db)
            sqlite3_close_v2(db);
    }
};

int stopAsked(void* stop)
{
    return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

} // namespace

namespace {

Result copyAndCheckOnce(const QString& source, const QString& copy, const std::atomic<bool>* stop, int startsOver)
{
    Result out;
    const auto fail = [&](const QString& why) {
        out.error = why;
        QFile::remove(copy);
        return out;
    };
    const auto stopped = [stop] { return stop && stop->load(); };
    QFile::remove(copy);
    // Taken before the first page is copied: a commit made while the copy runs leaves the
    // reading older than the file, which is then read again, never the other way.
    const DataFolderStart::CleanEnd::Reading reading = DataFolderStart::readingBeginsNow(source);
    {
        Connection from;
        Connection to;
        if (sqlite3_open_v2(QFile::encodeName(source).constData(), &from.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return fail(QStringLiteral("%1: %2").arg(source, QString::fromUtf8(sqlite3_errmsg(from.db))));
        sqlite3_busy_timeout(from.db, 5000);
        if (sqlite3_open_v2(QFile::encodeName(copy).constData(), &to.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr)
            != SQLITE_OK)
            return fail(QStringLiteral("%1: %2").arg(copy, QString::fromUtf8(sqlite3_errmsg(to.db))));
        sqlite3_backup* backup = sqlite3_backup_init(to.db, "main", from.db, "main");
        if (!backup)
            return fail(QString::fromUtf8(sqlite3_errmsg(to.db)));
        int rc = SQLITE_OK;
        int busyRounds = 0;
        int remaining = -1;
        bool tooBusy = false;
        do {
            if (stopped())
                break;
            // Pages in slices, so that a writer of another station is held up only briefly;
            // a source changed meanwhile restarts the copy by itself.
            rc = sqlite3_backup_step(backup, pagesPerSlice.get());
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                if (++busyRounds > 100)
                    break;
                sqlite3_sleep(50);
            }
            const int left = sqlite3_backup_remaining(backup);
            if (rc == SQLITE_OK && remaining >= 0 && left > remaining && startsOver >= 0 && --startsOver < 0) {
                tooBusy = true;
                break;
            }
            remaining = left;
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        sqlite3_backup_finish(backup);
        if (stopped())
            return fail(QStringLiteral("%1: stopped").arg(source));
        if (tooBusy)
            return fail(QStringLiteral("%1: written again and again while it was copied").arg(source));
        if (rc != SQLITE_DONE) {
            const QString why = QString::fromUtf8(sqlite3_errstr(rc));
            out.diskFull = (rc & 0xff) == SQLITE_FULL;
            // SQLite found the source's first page or its size wrong while reading it.
            if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB)
                out.damage = why;
            return fail(QStringLiteral("%1: %2").arg(source, why));
        }
        // The copy holds the source's pages as they are, so its check reads every page of
        // the source without holding the source against its writers meanwhile.
        if (stop)
            sqlite3_progress_handler(to.db, 10000, stopAsked, const_cast<std::atomic<bool>*>(stop));
        QStringList check;
        sqlite3_stmt* stmt = nullptr;
        int checkCode = sqlite3_prepare_v2(to.db, "PRAGMA quick_check(5)", -1, &stmt, nullptr);
        while (checkCode == SQLITE_OK && (checkCode = sqlite3_step(stmt)) == SQLITE_ROW) {
            check << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            checkCode = SQLITE_OK;
        }
        if (checkCode != SQLITE_DONE)
            check << QString::fromUtf8(sqlite3_errmsg(to.db));
        sqlite3_finalize(stmt);
        if (stopped())
            return fail(QStringLiteral("%1: stopped").arg(source));
        if (check != QStringList{QStringLiteral("ok")}) {
            // What the check found, or SQLite's words when it met damage reading the copy;
            // a check that could not read the copy (an I/O error) finds nothing of the source.
            const int code = checkCode & 0xff;
            if ((checkCode == SQLITE_DONE || code == SQLITE_CORRUPT || code == SQLITE_NOTADB) && !namesAFailedRead(check))
                out.damage = check.join(QStringLiteral("; "));
            return fail(
                QStringLiteral("%1: the copy does not read back (%2)").arg(source, check.join(QStringLiteral("; "))));
        }
    }
    DataFolderStart::noteReadWhole(source, reading);
    out.sound = true;
    return out;
}

} // namespace

Result copyAndCheck(const QString& source, const QString& copy, const std::atomic<bool>* stop, int startsOver)
{
    Result out = copyAndCheckOnce(source, copy, stop, startsOver);
    // With the copy's connection closed: a copy stopped half-way leaves its journal too.
    if (!out.sound) {
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral("-journal"));
    }
    return out;
}

void removeLeftCopies(const QString& dataFolder)
{
    const QDir folder(QDir(dataFolder).filePath(QStringLiteral("AutoBackup")));
    const QStringList left = folder.entryList({CopyPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    if (left.isEmpty())
        return;
    // A program of the folder reading now holds the lock, and its copy with it.
    const int lock
        = ::open(QFile::encodeName(folder.filePath(ReadingLock)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0)
        return;
    if (::flock(lock, LOCK_EX | LOCK_NB) == 0) {
        for (const QString& name : left)
            QFile::remove(folder.filePath(name));
        ::flock(lock, LOCK_UN);
    }
    ::close(lock);
}

// ---- In the background ------------------------------------------------------------------

// One look: the files to read, read on a thread of their own. What it found is read by
// the program's thread once the thread has ended.
struct BackgroundReading::Work
{
    QStringList files;
    QString folder; // where the copies and the lock lie
    std::atomic<bool> stop{false};
    std::thread thread;
    QStringList sound;
    QList<quint32> soundCounters; // each sound file's change counter as its reading began
    QList<std::pair<QString, QString>> damaged;
    bool unfinished = false;

    void run()
    {
        if (!QDir().mkpath(folder)) {
            unfinished = true;
            return;
        }
        // One program of the folder reads at a time; its copies are its own.
        const int lock = ::open(QFile::encodeName(QDir(folder).filePath(ReadingLock)).constData(),
                                O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            if (lock >= 0)
                ::close(lock);
            unfinished = true;
            return;
        }
        for (const QString& file : std::as_const(files)) {
            if (stop)
                break;
            const QString copy = QDir(folder).filePath(CopyPrefix + QFileInfo(file).fileName());
            // As copyAndCheck takes it: a commit during the copy leaves the file newer.
            const quint32 counter = DataFolderStart::readingBeginsNow(file).counter;
            // A file written again and again while it is copied is left to a quieter moment.
            Result r = copyAndCheck(file, copy, &stop, StartsOverInTheBackground);
            // A copy that reads back damaged is made once more: damaged again, the file is.
            if (!r.damage.isEmpty() && !stop)
                r = copyAndCheck(file, copy, &stop, StartsOverInTheBackground);
            QFile::remove(copy);
            if (r.sound) {
                sound << file;
                soundCounters << counter;
            } else if (!r.damage.isEmpty())
                damaged.push_back({file, r.damage});
            else
                unfinished = true;
        }
        ::flock(lock, LOCK_UN);
        ::close(lock);
    }
};

BackgroundReading::BackgroundReading(App& app)
    : m_app(app)
    , m_next(new QTimer(this))
    , m_watcher(new QFileSystemWatcher(this))
{
    m_next->setSingleShot(true);
    connect(m_next, &QTimer::timeout, this, &BackgroundReading::look);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &BackgroundReading::written);
    // What the start read whole is as it is now: a write from here on is new to its reading.
    for (DataFile file : DataFolderStart::allDataFiles()) {
        const QString path = m_app.data().localPath(file);
        if (QFileInfo(path).isFile() && DataFolderStart::readWholeInThisRun(path))
            m_seen.insert(path, {DataFolderStart::readingBeginsNow(path).counter, QDateTime::currentMSecsSinceEpoch()});
    }
    watchTrusted();
    lookIn(firstLookMs.get());
}

BackgroundReading::~BackgroundReading()
{
    if (m_work && m_work->thread.joinable()) {
        m_work->stop = true;
        m_work->thread.join();
    }
}

QStringList BackgroundReading::readSound() const
{
    return m_sound;
}

QStringList BackgroundReading::foundDamaged() const
{
    return m_damaged;
}

bool BackgroundReading::busy() const
{
    return m_work != nullptr;
}

void BackgroundReading::lookIn(int ms)
{
    // One look pending at a time; the sooner of two wins.
    if (m_next->isActive() && m_next->remainingTime() <= ms)
        return;
    m_next->start(std::max(0, ms));
}

void BackgroundReading::watchTrusted()
{
    QStringList watch;
    for (DataFile file : DataFolderStart::allDataFiles()) {
        const QString path = m_app.data().localPath(file);
        if (QFileInfo(path).isFile() && !isDamaged(path) && !DataFolderStart::readWholeInThisRun(path)
            && DataFolderStart::readingWholeDueIn(path) > 0)
            watch << path;
    }
    const QStringList watched = m_watcher->files();
    for (const QString& path : watched)
        if (!watch.contains(path))
            m_watcher->removePath(path);
    for (const QString& path : std::as_const(watch))
        if (!watched.contains(path))
            m_watcher->addPath(path);
}

void BackgroundReading::written(const QString& path)
{
    // The first write to a file trusted from the last clean end leaves nothing vouching
    // for its pages: a look soon, not at the next day's end, so that damage the start did
    // not read is told while the day's sales can still go elsewhere.
    if (!DataFolderStart::readWholeInThisRun(path))
        lookIn(afterWriteMs.get());
}

QStringList BackgroundReading::writtenSinceRead(qint64& soonestMs)
{
    QStringList out;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (DataFile file : DataFolderStart::allDataFiles()) {
        const QString path = m_app.data().localPath(file);
        if (!QFileInfo(path).isFile() || isDamaged(path) || !DataFolderStart::readWholeInThisRun(path))
            continue;
        const auto seen = m_seen.constFind(path);
        if (seen == m_seen.constEnd()) {
            // Read whole since this reading began (the automatic backup's copy): known now.
            m_seen.insert(path, {DataFolderStart::readingBeginsNow(path).counter, now});
            continue;
        }
        if (DataFolderStart::readingBeginsNow(path).counter == seen->counter)
            continue;
        const qint64 left = seen->atMs + rereadMs.get() - now;
        if (left <= 0)
            out << path;
        else
            soonestMs = std::min(soonestMs, left);
    }
    return out;
}

void BackgroundReading::look()
{
    watchTrusted();
    if (m_work)
        return;
    qint64 soonest = watchMs.get();
    QStringList due = writtenSinceRead(soonest);
    qint64 next = DataFolderStart::ReadingLastsSeconds;
    for (DataFile file : DataFolderStart::allDataFiles()) {
        const QString path = m_app.data().localPath(file);
        if (!QFileInfo(path).isFile() || isDamaged(path))
            continue;
        const qint64 in = DataFolderStart::readingWholeDueIn(path);
        if (in == 0) {
            if (!due.contains(path))
                due << path;
        } else {
            next = std::min(next, in);
        }
    }
    if (due.isEmpty()) {
        // The next look when the first reading comes to its end, or sooner: a write the
        // watch does not see (another computer's, on a shared folder) makes a trusted
        // file due at any moment, and a file written since its reading in this run is
        // read again once that reading is old enough.
        lookIn(int(std::min<qint64>({(next + 1) * 1000, soonest, qint64(watchMs.get()), qint64(rereadMs.get())})));
        return;
    }
    m_work = std::make_shared<Work>();
    m_work->files = due;
    m_work->folder = QDir(m_app.dataFolder()).filePath(QStringLiteral("AutoBackup"));
    // The object outlives the thread: its end stops the thread and waits for it.
    m_work->thread = std::thread([this, work = m_work] {
        work->run();
        QMetaObject::invokeMethod(this, &BackgroundReading::done, Qt::QueuedConnection);
    });
}

void BackgroundReading::done()
{
    const std::shared_ptr<Work> work = std::move(m_work);
    if (!work)
        return;
    work->thread.join();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (qsizetype i = 0; i < work->sound.size(); ++i) {
        if (!m_sound.contains(work->sound.at(i)))
            m_sound << work->sound.at(i);
        m_seen.insert(work->sound.at(i), {work->soundCounters.value(i), now});
    }
    for (const auto& [path, what] : std::as_const(work->damaged)) {
        // As damage met by a statement: nothing more is written to the file in this run,
        // and the clean end leaves it out, so that the next start refuses it.
        markDamaged(path, what);
        m_damaged << path;
        const DataFolderStart::Problem problem{DataFolderStart::Problem::Kind::Damaged, path, what};
        m_app.messageText(m_app.text(FoundDamagedText) + QStringLiteral("\n\n")
                              + DataFolderStart::describe(m_app, {problem}, false),
                          Icon::Exclamation, Buttons::Ok, {}, FoundDamagedText);
    }
    watchTrusted();
    lookIn(againMs.get());
}

} // namespace qv::DataFileReading
