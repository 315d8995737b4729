#include "core/Backup.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataFolderStart.h"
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
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace qv {

namespace {

// Texts of the backup failure notice.
constexpr int kBackupFailedText = 2260;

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
    if (!syncFile(temporary) ||
        std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        if (error)
            *error = QStringLiteral("cannot replace %1").arg(target);
        QFile::remove(temporary);
        return false;
    }
    return true;
}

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

} // namespace

bool backupDatabase(const QString& source, const QString& target, QString* error, QString* damage)
{
    if (damage)
        damage->clear();
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QFileInfo(source).isFile())
        return fail(QStringLiteral("%1 does not exist").arg(source));
    const QString temporary = temporaryFor(target);
    QFile::remove(temporary);

    Connection from;
    Connection to;
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &from.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return fail(QStringLiteral("%1: %2").arg(source, QString::fromUtf8(sqlite3_errmsg(from.db))));
    sqlite3_busy_timeout(from.db, 5000);
    if (sqlite3_open_v2(QFile::encodeName(temporary).constData(), &to.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        return fail(QStringLiteral("%1: %2").arg(temporary, QString::fromUtf8(sqlite3_errmsg(to.db))));

    sqlite3_backup* backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    if (!backup) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(to.db));
        QFile::remove(temporary);
        return fail(why);
    }
    int rc = SQLITE_OK;
    int busyRounds = 0;
    do {
        // Pages in slices, so that a writer of another station is held up only briefly;
        // a source changed meanwhile restarts the copy by itself.
        rc = sqlite3_backup_step(backup, 256);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (++busyRounds > 100)
                break;
            sqlite3_sleep(50);
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        const QString why = QString::fromUtf8(sqlite3_errstr(rc));
        // SQLite found the source's first page or its size wrong while reading it.
        if (damage && ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB))
            *damage = why;
        sqlite3_close_v2(to.db);
        to.db = nullptr;
        QFile::remove(temporary);
        return fail(QStringLiteral("%1: %2").arg(source, why));
    }
    // The copy replaces the last good one only when it reads back sound. It holds the
    // source's pages as they are, so its check reads every page of the source without
    // holding the source against its writers meanwhile.
    QStringList check;
    int checkCode = SQLITE_OK;
    sqlite3_stmt* stmt = nullptr;
    checkCode = sqlite3_prepare_v2(to.db, "PRAGMA quick_check(5)", -1, &stmt, nullptr);
    while (checkCode == SQLITE_OK && (checkCode = sqlite3_step(stmt)) == SQLITE_ROW) {
        check << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        checkCode = SQLITE_OK;
    }
    if (checkCode != SQLITE_DONE)
        check << QString::fromUtf8(sqlite3_errmsg(to.db));
    sqlite3_finalize(stmt);
    sqlite3_close_v2(to.db);
    to.db = nullptr;
    if (check != QStringList{QStringLiteral("ok")}) {
        QFile::remove(temporary);
        // What the check found, or SQLite's words when it met damage reading the copy;
        // a check that could not read the copy (an I/O error) finds nothing of the source.
        const int code = checkCode & 0xff;
        if (damage && (checkCode == SQLITE_DONE || code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
            && !namesAFailedRead(check))
            *damage = check.join(QStringLiteral("; "));
        return fail(QStringLiteral("%1: the copy does not read back (%2)").arg(source, check.join(QStringLiteral("; "))));
    }
    DataFolderStart::noteReadWhole(source);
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
    QDir().mkpath(folder);
    // The Networking page holds the remote folders; it is read afresh after a backup.
    step([&] { port<Preferences>(app).unloadNetworkingPage(); });

    const auto database = [&](const QString& source, const QString& name) {
        const QString target = QDir(folder).filePath(name);
        QString error;
        QString damage;
        bool copied = backupDatabase(source, target, &error, &damage);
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

    DataFiles& files = app.data();
    const QString localSales = files.localPath(DataFile::Sales);
    const QString salesName = QFileInfo(localSales).fileName();
    QString sales = localSales;
    if (s.RemotePathsInUse == 1 && s.SalesRemote == 1 && !s.SalesFolder.isEmpty())
        sales = joinDataPath(s.SalesFolder, canonicalFileName(DataFile::Sales));
    database(sales, salesName);

    if (s.FullBackupOnExit == 1) {
        for (DataFile f : {DataFile::Customer, DataFile::LocalTmp, DataFile::Prefs, DataFile::QVBarcode, DataFile::Stock}) {
            const QString path = files.localPath(f);
            database(path, QFileInfo(path).fileName());
        }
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

    if (run.ok()) {
        run.successSound = true;
        Sound sound(app.dataFolder());
        sound.play(QStringLiteral("laser.wav"), Sound::Wait::UntilEnd);
    } else {
        // A damaged file is named as damage met elsewhere is, with the restore; what the
        // check found is in the log.
        QStringList lines;
        for (const QString& failed : std::as_const(run.failed)) {
            const bool damaged = std::any_of(run.damaged.cbegin(), run.damaged.cend(), [&](const QString& d) {
                return QDir::toNativeSeparators(d) == failed;
            });
            lines << (damaged ? QStringList{app.text(2160), failed, app.text(2162)}.join(QLatin1Char(' ')) : failed);
        }
        QString text = app.text(kBackupFailedText) + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
        if (!run.damaged.isEmpty())
            text += QStringLiteral("\n\n") + app.text(2167);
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
