#pragma once

#include "platform/Seam.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QFileSystemWatcher;
class QTimer;

#include <atomic>
#include <memory>

namespace qv {

class App;

// Reading every page of a data file without holding the shop's commits: its pages are
// copied a slice at a time through SQLite's online backup (a writer waits at most for one
// slice) and SQLite's quick check reads the copy, which holds the file's pages as they
// are.
namespace DataFileReading {

struct Result
{
    bool sound = false;
    QString damage; // what the check of the copy found, when it found the file damaged
    QString error;  // why there is no answer (the file busy, a copy that could not be written)
    bool diskFull = false; // the copy could not be written: the disk is full
};

// Copies the database at `source` page for page to `copy` and checks the copy whole. Sound:
// the copy stays at `copy` and the source is noted as read whole in this run
// (DataFolderStart::noteReadWhole). Otherwise the copy (and its journal) is removed and the result says why:
// `damage` when the copy (and so the source) holds damaged pages. `stop`, when set, ends
// the work early (no answer). A write to the source by another connection starts the copy
// over; `startsOver`, when not negative, is how often before it gives up (no answer).
Result copyAndCheck(const QString& source, const QString& copy, const std::atomic<bool>* stop = nullptr,
                    int startsOver = -1);

// Removes the copies that a reading killed on its way left under the AutoBackup folder of
// `dataFolder` (each as large as the file it copied, and otherwise kept until that file's
// next reading), unless a program of the folder is reading now. Every start does it.
void removeLeftCopies(const QString& dataFolder);

// Pages copied per slice.
extern Seam<int> pagesPerSlice;

// While a program runs, reads whole, in the background, each data file of its folder that
// no reading vouches for (DataFolderStart::readingWholeDueIn): a file trusted at the start
// from the last clean end whose last reading is a day old or older, or was made of the file
// before it was last written. It begins a while after the start (the start's own work
// first), looks again as soon as a file trusted from the last clean end is first written
// (the write ends the trust), and every few minutes all the same, since a write by a
// program on another computer of a shared folder is not seen as it is made. A file read
// whole in this run and written since is read again every few minutes (`rereadMs`): damage
// that a failing disk or another program's write makes during the day is told while the
// day's sales can still go elsewhere, not first at the exit. A file found damaged
// is marked so (nothing more is written to it, and the clean end leaves it out, so that
// the next start refuses it) and the operator is told, with Utility's restore. One program
// of a folder reads at a time; the copies lie under the folder's AutoBackup, hidden, and go
// once read.
class BackgroundReading : public QObject
{
public:
    explicit BackgroundReading(App& app);
    // Stops a reading under way (its copy removed) and waits for it.
    ~BackgroundReading() override;

    // The files read whole and sound by the background so far, and those found damaged.
    QStringList readSound() const;
    QStringList foundDamaged() const;
    // Whether a reading is under way.
    bool busy() const;

    // How long after the start the first look comes, and how long after a look that could
    // not finish (another program reading, a file kept busy) the next comes.
    static Seam<int> firstLookMs;
    static Seam<int> againMs;
    // How often it looks while nothing is due: a file trusted from the last clean end
    // becomes due with any write to it.
    static Seam<int> watchMs;
    // How long after a write to a trusted file the look comes: the write's commit first.
    static Seam<int> afterWriteMs;
    // How long after its last reading in this run a file written since is read again.
    static Seam<int> rereadMs;

private:
    struct Work;
    void look();
    void lookIn(int ms);
    void done();
    void written(const QString& path);
    // Watches the files a write would make due: trusted, not read whole in this run.
    void watchTrusted();
    // The files read whole in this run (by the start, the automatic backup or this
    // reading) that were written since their last reading, long enough ago to be read
    // again; `soonestMs` gets how long until the next of the others written since is.
    QStringList writtenSinceRead(qint64& soonestMs);

    App& m_app;
    std::shared_ptr<Work> m_work;
    QTimer* m_next = nullptr;
    QFileSystemWatcher* m_watcher = nullptr;
    QStringList m_sound;
    QStringList m_damaged;
    // Each file's change counter at its last reading in this run, and when (ms since the
    // epoch) that reading was known here.
    struct Seen
    {
        quint32 counter = 0;
        qint64 atMs = 0;
    };
    QHash<QString, Seen> m_seen;
};

} // namespace DataFileReading

} // namespace qv
