#include "core/Backup.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataFileReading.h"
#include "core/data/DataPaths.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"
#include "core/ports/Preferences.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/Sound.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

// Texts of the backup failure notice.
constexpr int kBackupFailedText = 2260;
// The same of files that had no earlier copy to keep, and a copy that found the disk full.
constexpr int kNoEarlierCopyText = 2827;
constexpr int kDiskFullText = 2828;

QString temporaryFor(const QString& target)
{
    const QFileInfo info(target);
    return info.dir().filePath(QStringLiteral(".%1.part").arg(info.fileName()));
}

// Flushes a written file to the disk, so that the rename that follows cannot publish a
// file whose contents are still in the cache when the machine loses power.
bool syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool publish(const QString& temporary, const QString& target, QString* error)
{
    // A copy holds the shop's customers and sales: readable by its owner only, whatever
    // the rights of the file it was copied from.
    ::chmod(QFile::encodeName(temporary).constData(), 0600);
    if (!syncFile(temporary) ||
        std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        if (error)
            *error = QStringLiteral("cannot replace %1").arg(target);
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace

bool backupDatabase(const QString& source, const QString& target, QString* error, QString* damage, bool* diskFull)
{
    if (damage)
        damage->clear();
    if (!QFileInfo(source).isFile()) {
        if (error)
            *error = QStringLiteral("%1 does not exist").arg(source);
        return false;
    }
    // The copy replaces the last good one only when it reads back sound.
    const QString temporary = temporaryFor(target);
    const DataFileReading::Result copied = DataFileReading::copyAndCheck(source, temporary);
    if (!copied.sound) {
        if (error)
            *error = copied.error;
        if (damage)
            *damage = copied.damage;
        if (diskFull)
            *diskFull = copied.diskFull;
        return false;
    }
    return publish(temporary, target, error);
}

bool copyFileSafely(const QString& source, const QString& target, QString* error)
{
    const QString temporary = temporaryFor(target);
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary)) {
        if (error)
            *error = QStringLiteral("cannot copy %1").arg(source);
        QFile::remove(temporary);
        return false;
    }
    return publish(temporary, target, error);
}

QString autoBackupFolder(const App& app)
{
    return QDir(app.dataFolder()).filePath(QStringLiteral("AutoBackup"));
}

BackupRun AutoBackupRoutine(App& app)
{
    RuntimeState& s = app.state();
    BackupRun run;
    const QString folder = autoBackupFolder(app);
    if (!QFileInfo(folder).isDir() && QDir().mkpath(folder))
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    // The Networking page holds the remote folders; it is read afresh after a backup.
    step([&] { port<Preferences>(app).unloadNetworkingPage(); });

    const auto database = [&](const QString& source, const QString& name) {
        const QString target = QDir(folder).filePath(name);
        QString error;
        QString damage;
        bool full = false;
        bool copied = backupDatabase(source, target, &error, &damage, &full);
        // A copy that reads back damaged is made once more: damaged again, the file itself
        // is, as it is when a statement meets the damage (nothing more is written to it, and
        // the clean end leaves it out, so that the next start refuses it); sound, the first
        // copy was at fault.
        if (!copied && !damage.isEmpty())
            copied = backupDatabase(source, target, &error, &damage);
        if (copied) {
            run.copied << name;
            return;
        }
        run.diskFull = run.diskFull || full;
        if (!damage.isEmpty()) {
            markDamaged(source, damage);
            run.damaged << source;
            qCWarning(databaseFailures).noquote() << QStringLiteral("%1: %2").arg(source, damage);
        }
        run.failed << QDir::toNativeSeparators(source);
    };
    const auto optionalFile = [&](const QString& source, const QString& name) {
        if (!QFileInfo(source).isFile())
            return; // not written yet (no export made, language not shipped)
        if (copyFileSafely(source, QDir(folder).filePath(name)))
            run.copied << name;
        else
            run.failed << QDir::toNativeSeparators(source);
    };

    // On the shop's database server only the station's own files: Utility's backup writes
    // the server's.
    const BackupSources sources = backupSources(app, s.FullBackupOnExit == 1);
    run.serverLeftOut = sources.sharedLeftOut;
    for (const BackupSources::File& file : sources.files)
        database(file.path, file.name);

    if (s.FullBackupOnExit == 1) {
        const QDir exports(QDir(app.dataFolder()).filePath(QStringLiteral("ImportExport")));
        for (const char* name : {"QVSales.txt", "QVSumm.txt", "QVGoods.txt"})
            optionalFile(exports.filePath(QLatin1String(name)), QLatin1String(name));
        const QDir languages(QDir(app.dataFolder()).filePath(QStringLiteral("language")));
        for (const char* name : {"English Default.txt", "English.txt", "French.txt", "German.txt", "Italian.txt",
                                 "Portuguese.txt", "Spanish.txt", "Custom.txt"}) {
            const QString found = findCaseInsensitive(languages.path(), QLatin1String(name));
            optionalFile(found, QLatin1String(name));
        }
    }

    if (run.ok() && !run.copied.isEmpty()) {
        run.successSound = true;
        Sound sound(app.dataFolder());
        sound.play(QStringLiteral("laser.wav"), Sound::Wait::UntilEnd);
    } else if (!run.ok()) {
        // A damaged file is named as damage met elsewhere is, with the restore; what the
        // check found is in the log.
        // The files with an earlier copy (which is kept) and those without one are told apart.
        QStringList kept;
        QStringList none;
        for (const QString& failed : std::as_const(run.failed)) {
            const bool damaged = std::any_of(run.damaged.cbegin(), run.damaged.cend(), [&](const QString& d) {
                return QDir::toNativeSeparators(d) == failed;
            });
            const QString line = damaged ? QStringList{app.text(2160), failed, app.text(2162)}.join(QLatin1Char(' ')) : failed;
            const QString earlier = QDir(folder).filePath(QFileInfo(QDir::fromNativeSeparators(failed)).fileName());
            (QFileInfo(earlier).isFile() ? kept : none) << line;
        }
        QString text;
        for (const auto& [lines, lead] : {std::pair{kept, kBackupFailedText}, std::pair{none, kNoEarlierCopyText}})
            if (!lines.isEmpty())
                text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + app.text(lead) + QStringLiteral("\n\n")
                        + lines.join(QLatin1Char('\n'));
        if (run.diskFull)
            text += QStringLiteral("\n\n") + app.text(kDiskFullText).arg(QDir::toNativeSeparators(folder));
        if (!run.damaged.isEmpty())
            text += QStringLiteral("\n\n") + app.text(2167);
        // One notice of the backup's failure, whichever words it takes.
        app.messageText(text, Icon::Exclamation, Buttons::Ok, {}, kBackupFailedText);
    }
    return run;
}

BackupRun FullBackupOnExitRoutine(App& app)
{
    app.state().FullBackupOnExit = 1;
    return AutoBackupRoutine(app);
}

} // namespace qv
