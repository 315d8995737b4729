#pragma once

#include "platform/Seam.h"

#include <QString>

#include <functional>

namespace qv {

class LanguageTexts;

// Whole-file work on SQLite data files done through SQLite itself, so that a file another
// station is writing is read as one consistent snapshot and a file being written is never
// left half done: a new copy is built under a temporary name, checked with
// `PRAGMA integrity_check`, flushed to disk and only then renamed into place.
namespace DataFileCopy {

struct Result
{
    bool ok = false;
    QString error; // why not: SQLite's words, or the language's (`words` below) where SQLite said nothing or
                   // found the file damaged
    bool stopped = false; // stopped because `going` said so
    bool diskFull = false; // the file system had no room left for what was written
    explicit operator bool() const { return ok; }
};

// Called with the pages (or steps) done and the total while a file is written.
using Progress = std::function<void(qint64 done, qint64 total)>;
// Asked now and then while a file is written whether the work may go on; false stops it,
// and the file it was writing stays as it was.
using Going = std::function<bool()>;

// Writes a complete copy of the database `source` at `target`, replacing a file there only
// once the new copy is checked. `compact` rebuilds the file (VACUUM INTO) instead of
// copying its pages (the online backup API). The source is only read.
Result copyDatabase(const LanguageTexts& words, const QString& source, const QString& target, bool compact,
                    const Progress& progress = {}, const Going& going = {});

// Compacts (and so repairs what SQLite can) the database at `path` in place: the file is
// first checked, then rebuilt by SQLite's VACUUM, which writes the new content back
// through the file's own journal under its exclusive lock, and checked again. A stop at
// any moment leaves the old file or the new one whole; a file in use by another program,
// a missing or a damaged one fails and is left as it was.
Result compactInPlace(const LanguageTexts& words, const QString& path, const Progress& progress = {},
                      const Going& going = {});

// Copies the file `source` byte for byte to `target` (with a rollback journal lying beside
// it), whatever it holds: a damaged file is kept exactly as it is. A sound file is read
// under SQLite's shared lock, so that no write of another station is caught half done.
Result copyBytes(const LanguageTexts& words, const QString& source, const QString& target);

// Copies the plain file `source` to `target` through a file beside it that is renamed over
// `target` only once every byte is written: a failure leaves `target` as it was and no
// partial file. A disk that fills up is said as such (`diskFull`, the system's words).
Result copyFile(const QString& source, const QString& target);

// Puts a new database in place of `target` whole: built under a temporary name, from a
// snapshot of `target` when `fromCurrent` (else from nothing), filled by `fill`, checked,
// flushed to disk and renamed over `target`. While it is built the current file's write
// lock is held, so no station's write falls between the snapshot and the switch. A file
// that is damaged, empty or missing is replaced without being read. A failure leaves
// `target` as it was.
Result replaceWhole(const LanguageTexts& words, const QString& target, bool fromCurrent,
                    const std::function<Result(const QString& partial)>& fill);

// Whether `path` is a database that SQLite's quick check finds whole and that holds at
// least one table.
bool isSound(const QString& path);

// `PRAGMA integrity_check` of a database file: ok when SQLite answers "ok". A file it finds
// damaged is named as damaged in the language (`words`); what it found goes to the log.
Result integrityCheck(const LanguageTexts& words, const QString& path);

// Whether `path` is an SQLite database that opens and has a readable schema.
bool isDatabase(const QString& path);

// Pages copied per step of the online backup between progress reports; a write by another
// connection between steps restarts the copy.
extern Seam<int> pagesPerStep;

// Called after each step of a page copy. Tests use it to stop the program there.
extern Seam<std::function<void()>> afterPageStep;
// Called every thousand steps of SQLite's virtual machine while a compaction runs.
extern Seam<std::function<void()>> afterVmSteps;

// The language texts of the reasons said where SQLite says nothing: a file that is not
// there, a copy that cannot be flushed to the disk, a source other writers keep busy.
inline constexpr int NoSuchFileText = 2526;
inline constexpr int NotWrittenToDiskText = 2527;
inline constexpr int InUseText = 2528;

// The temporary name beside `target` under which a new copy is built.
QString partialName(const QString& target);
// Removes copies left half-built in `folder` by a run that was stopped.
void removePartials(const QString& folder);

} // namespace DataFileCopy

} // namespace qv
