#pragma once

#include <QString>
#include <QStringList>

namespace qv {

class App;

// The rolling copy of the data in the folder AutoBackup of the data folder. A copy is
// written beside its target under a temporary name and renamed over the old copy only
// when it is complete and sound, so a failed or interrupted copy always leaves the last
// good copy in place.

// Copies a live SQLite database with SQLite's online backup API (other connections,
// also those of other stations, may go on writing meanwhile). False with the reason in
// `error` when the copy could not be made; the target is then untouched. The copy, page
// for page, is checked whole before it replaces the target: sound, the source is noted as
// read whole in this run (DataFolderStart::noteReadWhole); damaged, `damage` gets what the
// check found (empty for any other failure).
bool backupDatabase(const QString& source, const QString& target, QString* error = nullptr,
                    QString* damage = nullptr,
                    bool* diskFull = nullptr);
// Copies a plain file the same way (temporary copy, then rename).
bool copyFileSafely(const QString& source, const QString& target, QString* error = nullptr);

struct BackupRun
{
    QStringList copied;  // target names written
    QStringList failed;  // source files that exist (or must exist) but could not be copied
    QStringList damaged; // of those, the ones whose copies read back damaged twice: marked damaged
    bool successSound = false; // the backup sound was given (every copy succeeded)
    bool serverLeftOut = false; // the shop's data is on its database server, not in the copy
    bool diskFull = false; // a copy could not be written: the disk is full
    bool ok() const { return failed.isEmpty(); }
};

// One run of the automatic backup: the sales database (from the remote sales folder when
// remote sales data is in use), and with `FullBackupOnExit` every database, the export
// files and the language files; on the shop's database server only the station's own
// files (its settings and labels, exports and languages), never the folder's unused copies
// of the shared tables. Every copy is readable by its owner only. Optional files that do not exist are skipped. A failure
// is told to the operator once per run (the files named) and the previous copies are
// kept; the backup sound plays only when every copy succeeded. A file whose copy reads
// back damaged (twice) is damaged: it is marked so (isDamaged) and named as damaged.
BackupRun AutoBackupRoutine(App& app);
// The full copy the program's exit makes: `FullBackupOnExit` set, then the run above.
BackupRun FullBackupOnExitRoutine(App& app);

// The folder the copies go to.
QString autoBackupFolder(const App& app);

} // namespace qv
