#pragma once

#include "core/data/Schema.h"
#include "platform/Seam.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace qv {

class App;
class DataFiles;

// What every program does with its data folder before it opens a database: clear the
// read-only marks of the data files, install the shipped language files a first start
// lacks, and check each data file that exists. A file that is empty or damaged is never
// used and never replaced by a new empty one: the shop restores it from a backup with
// `Utility`. Only a new folder, which holds none of the data files, has its files
// created (by `DataFiles`); a file missing beside the others is named as lost.
namespace DataFolderStart {

struct Problem
{
    enum class Kind {
        FolderNotWritable, // the data folder itself refuses writes
        ReadOnly,          // the file stays read-only
        Empty,             // the file holds nothing (no bytes, or no table at all)
        Missing,           // the file is gone while others of the folder are there
        Damaged,           // its check finds faults (SQLite calls it malformed or no database)
        CannotOpen,        // opening, reading or creating the file failed for another reason
    };
    Kind kind = Kind::Damaged;
    QString path;
    QString cause; // the system's or SQLite's own words, where there are any
    int code = 0;  // SQLite's primary result code behind it; 0 when SQLite said nothing
};

// Gives the data folder's files write permission for their owner where they lack it
// (missing files and files that cannot be changed are skipped).
void clearReadOnlyMarks(const QString& dataFolder);

// Copies each shipped language file that the folder's `language/` lacks into it
// (creating the folder); files already there are left as they are. Failures are passed
// over: the texts built into the program stand in for a missing file.
void installLanguageFiles(const QString& dataFolder);

// What the last clean end of a program on the folder saw of each data file: its size,
// time of change and identity, and the last time it was read whole. A file that still
// looks so was not written since a run ended cleanly, and a start spares it the read of
// every page.
struct CleanEnd
{
    struct Stamp
    {
        qint64 size = -1;
        qint64 changedNs = 0;
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    // A reading of every page of a file that found it sound: the file's identity and its
    // SQLite change counter (which every commit moves on) as they were when the reading
    // began, and when that was (seconds since the epoch). None: `at` is 0.
    struct Reading
    {
        quint64 device = 0;
        quint64 inode = 0;
        quint32 counter = 0;
        qint64 at = 0;
        bool operator==(const Reading&) const = default;
    };
    QHash<QString, Stamp> files;      // by the file's name in lower case
    QHash<QString, Reading> readings; // the last reading whole of each, by the same name

    // The stamp of an existing file now; an invalid one (size -1) when it cannot be read.
    static Stamp of(const QString& path);
};

// The data files of the folder as they are now.
CleanEnd stampsNow(const QString& dataFolder);

// The reading of the file at `path` that begins now: its identity, its change counter and
// the time. Taken before its pages are read, so that a commit made meanwhile leaves the
// reading older than the file (and so read again), never newer. None (`at` 0) when the
// file cannot be looked at.
CleanEnd::Reading readingBeginsNow(const QString& path);

// Notes that every page of the data file at `path` was read in this run and found sound,
// by a reading that began as `reading` says: a start's whole check, the check of the copy
// the automatic backup made of it page for page, or the check in the background.
void noteReadWhole(const QString& path, const CleanEnd::Reading& reading);
bool readWholeInThisRun(const QString& path);
// How long a reading whole vouches for a file: each file is read whole at least so often.
constexpr qint64 ReadingLastsSeconds = 24 * 3600;
// Seconds the readings' clock is put ahead of the system's: a test sees a day go by.
extern Seam<qint64> clockAheadSeconds;
// In how many seconds the file at `path` needs a reading of every page: 0 when none vouches
// for it now. A reading vouches for the file of its identity for a day; one carried from
// an earlier run only while the file's change counter is as it was then (nothing written
// since).
qint64 readingWholeDueIn(const QString& path);

// Records the folder's data files as a run that ends cleanly leaves them, each with the
// last reading of every page known for it (this run's, or one the run's start took from
// the last clean end's record). Called when a program ends normally, once it has closed
// its databases. A file with an unfinished transaction (its rollback journal is there) is
// left out, and so is a file SQLite found damaged during the run (isDamaged), and, when
// `unchangedSince` is given, every file that is not as it records.
void recordCleanEnd(const QString& dataFolder, const CleanEnd* unchangedSince = nullptr);

// Reads what the last clean end recorded and removes the record, so that a run that
// does not end cleanly leaves none: the next start then checks every file whole. The
// readings it holds count for this run (readingWholeDueIn) and pass to its clean end.
CleanEnd takeCleanEnd(const QString& dataFolder);

// Checks the data folder and each of `files`: there (unless the folder holds none of the
// data files yet), writable, not empty, and sound. A file that `cleanEnd` shows unchanged
// since a clean end gets the cheap check (its header, its schema and the first page of
// every table and index); any other gets SQLite's quick check, which reads every page.
// The files are checked side by side so that a start costs the time of the largest file,
// not the sum; the transactions a run cut short left in their journals are rolled back
// first, one file at a time. A file that cannot be opened or read while journals are left
// in the folder is tried again a few times (another file's rollback may hold it just
// then) before it is named as one that cannot be opened. Only what the check itself finds
// wrong with a file makes it damaged. With `keep`, a file that gets the cheap check is checked on the connection
// `keep` opens and keeps for the program (its tables made complete at its next use), so
// that its schema is read once.
QList<Problem> checkDataFiles(const QString& dataFolder, const QList<DataFile>& files, const CleanEnd& cleanEnd = {},
                              DataFiles* keep = nullptr);

// Removes the super-journals (`Sales.db-mj…` and the like) that commits across several
// data files left in the folder when they were cut short, once no journal names them: a
// start whose files are sound calls it. Nothing is removed while another program writes
// any data file of the folder (or a file of another folder that a super-journal lists),
// nor one that a journal still names; a journal left hot is rolled back first. Returns
// how many were removed.
int removeLeftSuperJournals(const QString& dataFolder);

// What checking and opening the data files needs before the first file, made ahead on a
// thread of its own (WarmUp) while the program starts: the tables the files must hold.
void warmUp();

// The six data files.
QList<DataFile> allDataFiles();
// The five a two-step start checks once its first window is up: all but the settings.
QList<DataFile> dataFilesButSettings();

// What every start does before it looks at a data file: the run's title set where none
// is, the read-only marks cleared and the shipped language files installed.
void begin(App& app);

// The message for the problems found, in the language table's words: each file named
// with its cause, and for empty or damaged files that `Utility` can restore them from a
// backup; `leaving` adds that the program closes now.
QString describe(App& app, const QList<Problem>& problems, bool leaving = true);

// The start of a program that works on the whole folder (`Quorva`, `QVBarcode`): clears
// the marks, installs the language files, checks every data file and creates the missing
// ones of a new folder. On any problem the operator is told (critical message) and false is returned: the
// program must leave without touching the data.
bool prepare(App& app);

// The same start in two steps, for a program that shows its first window before the files
// that window does not read are checked. `settings()` runs before the window: it clears
// the marks, installs the language files, and checks and opens the settings file (Prefs),
// which is all the first window reads; a new folder has its files made here. `rest()` runs
// once the window is up, with the window inert: it checks and opens the other files.
// Either says what is wrong as prepare() does (the critical message, naming every file at
// fault) and returns false: the program must then leave without touching the data.
class TwoStepStart
{
public:
    explicit TwoStepStart(App& app);
    bool settings();
    bool rest();
    // Whether rest() found every file sound.
    bool passed() const { return m_passed; }

private:
    App& m_app;
    CleanEnd m_cleanEnd; // the last clean end's record, taken once for both steps
    bool m_passed = false;
};

// Runs `then` once from the event loop after `window` was first painted, so that the
// window is in sight before it runs (or after a short wait, should no paint come).
void whenShown(QWidget& window, std::function<void()> then);

} // namespace DataFolderStart

} // namespace qv
