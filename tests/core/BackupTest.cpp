/*
 * Exercises the backup copies: which files each routine takes, where it reads them from, and what
 * remains when a copy fails. The routine tests run against a TestApp and inspect the returned
 * BackupRun, the recorded dialogs and the files in the backup folder. The last test calls
 * backupDatabase() directly in a child process and kills it. Copies are read through plain SQLite
 * connections of their own, so the results do not depend on the application's open databases.
 */
#include "core/Backup.h"
#include "core/ExitProgram.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "support/ShopSteps.h"
#include "support/FaultyVfs.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <sqlite3.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace qv;

namespace {

// Runs one statement on a file through its own connection; the first column of the first
// row, or an empty string.
QString sqliteScalar(const QString& path, const char* sql)
{
    // Starts as null so that the closing calls below hold on every path; SQLite accepts a null
    // handle or statement there and does nothing.
    sqlite3* db = nullptr;
    QString out;
    // Opening read-only does not create a missing file. A copy that was never made therefore gives
    // an empty string instead of a new, empty database.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        // The text belongs to the statement and is gone once that is finalized, so it is copied
        // into the QString first.
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        // The statement has to be finalized before the close, which otherwise refuses with
        // SQLITE_BUSY and leaves the connection open.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// Runs one or more statements and creates the file if it is not there. A failed check returns from
// this helper only: the test is marked as failed, but its caller carries on.
void sqliteExec(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    QVERIFY(sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    sqlite3_free(err);
    sqlite3_close(db);
    // Compared last, because a failing check returns at once and would skip the clean-up above.
    QCOMPARE(rc, SQLITE_OK);
}

} // namespace

class BackupTest : public QObject
{
    Q_OBJECT

private slots:
    void idleRunCopiesTheSalesDatabaseOnly()
    {
        qvtest::TestApp t;
        t.insertRow(DataFile::Sales, QStringLiteral("Summary"), {{"RefNumber", 7}});
        const BackupRun run = AutoBackupRoutine(t.app());
        QVERIFY(run.ok());
        QVERIFY(run.successSound);
        const QDir folder(autoBackupFolder(t.app()));
        // Compares the whole list, so a further file copied in the idle run would fail here, not
        // just a missing Sales.db.
        QCOMPARE(run.copied, QStringList{QStringLiteral("Sales.db")});
        QCOMPARE(sqliteScalar(folder.filePath("Sales.db"), "SELECT RefNumber FROM Summary"), QStringLiteral("7"));
        QVERIFY(!folder.exists(QStringLiteral("Stock.db")));
        QVERIFY(t.dialogs().calls.isEmpty());
    }

    void exitRunCopiesEveryFile()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        QDir(t.folder()).mkpath(QStringLiteral("ImportExport"));
        // The only export file created. It lies in ImportExport but is looked for directly in the
        // backup folder, beside the databases.
        QFile exportFile(t.path(QStringLiteral("ImportExport/QVSales.txt")));
        QVERIFY(exportFile.open(QIODevice::WriteOnly));
        exportFile.write("1,2,3\n");
        exportFile.close();
        const BackupRun run = FullBackupOnExitRoutine(t.app());
        QVERIFY2(run.ok(), qPrintable(run.failed.join(", ")));
        const QDir folder(autoBackupFolder(t.app()));
        for (const char* name : {"Sales.db", "Customer.db", "localtmp.db", "Prefs.db", "QVBarcode.db", "Stock.db",
                                 "QVSales.txt", "English Default.txt"})
            QVERIFY2(folder.exists(QLatin1String(name)), name);
        // The missing export files and languages are simply not there.
        QVERIFY(!folder.exists(QStringLiteral("QVSumm.txt")));
        QCOMPARE(sqliteScalar(folder.filePath("Stock.db"), "PRAGMA integrity_check"), QStringLiteral("ok"));
        // No temporary copy is left behind.
        QCOMPARE(folder.entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden), QStringList());
    }

    void remoteSalesComeFromTheRemoteFolder()
    {
        // Two shops with different references, 99 remote and 1 local, so the number found in the
        // copy tells which database it was taken from.
        qvtest::TestApp remote;
        remote.insertRow(DataFile::Sales, QStringLiteral("Summary"), {{"RefNumber", 99}});
        qvtest::TestApp t;
        t.insertRow(DataFile::Sales, QStringLiteral("Summary"), {{"RefNumber", 1}});
        qvtest::connectWithNetworking(
            t.app(), {{QStringLiteral("YN6"), 1}, {QStringLiteral("SalesRecordsLocation"), remote.folder()}}, true);
        QVERIFY(FullBackupOnExitRoutine(t.app()).ok());
        const QDir folder(autoBackupFolder(t.app()));
        QCOMPARE(sqliteScalar(folder.filePath("Sales.db"), "SELECT RefNumber FROM Summary"), QStringLiteral("99"));
        QVERIFY(folder.exists(QStringLiteral("Stock.db")));
    }

    // A copy that cannot be made keeps the last good one, is told once, and gives no
    // success sound.
    void failedCopyKeepsThePreviousCopy()
    {
        qvtest::TestApp t;
        t.insertRow(DataFile::Sales, QStringLiteral("Summary"), {{"RefNumber", 5}});
        // Makes the good copy, holding reference 5, that the failing run must not touch.
        QVERIFY(AutoBackupRoutine(t.app()).ok());
        const QString copy = QDir(autoBackupFolder(t.app())).filePath(QStringLiteral("Sales.db"));

        qvtest::connectWithNetworking(
            t.app(),
            {{QStringLiteral("YN6"), 1}, {QStringLiteral("SalesRecordsLocation"), t.path(QStringLiteral("unreachable"))}},
            true);
        const BackupRun run = FullBackupOnExitRoutine(t.app());
        QVERIFY(!run.ok());
        QVERIFY(!run.successSound);
        // Just the sales file fails, and the exact list of message numbers below also rules out a
        // second message.
        QCOMPARE(run.failed.size(), 1);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2260});
        QCOMPARE(sqliteScalar(copy, "SELECT RefNumber FROM Summary"), QStringLiteral("5"));
        QCOMPARE(sqliteScalar(copy, "PRAGMA integrity_check"), QStringLiteral("ok"));
        // The other files were copied all the same.
        QVERIFY(run.copied.contains(QStringLiteral("Stock.db")));
    }

    void aFullDiskIsToldAsSuchAndLeavesNothingBehind_data()
    {
        QTest::addColumn<bool>("earlier");
        QTest::newRow("no earlier copies") << false;
        QTest::newRow("earlier copies") << true;
    }

    // The exit's backup on a disk that fills up as the copies are written: the message
    // says that the disk is full and where, keeps "the previous copies are kept" to files
    // that had one (a first backup had none), and nothing half-written is left under
    // AutoBackup (a copy's journal among it) for the next start to keep.
    void aFullDiskIsToldAsSuchAndLeavesNothingBehind()
    {
        QFETCH(bool, earlier);
        qvtest::FaultyVfs::install();
        qvtest::TestApp t;
        t.insertRow(DataFile::Sales, QStringLiteral("Summary"), {{"RefNumber", 5}});
        const QDir folder(autoBackupFolder(t.app()));
        if (earlier)
            QVERIFY(FullBackupOnExitRoutine(t.app()).ok());
        // Taken after the optional first run, so it is the state the failing run has to leave.
        // Hidden files are included because a partial copy has a name that starts with a dot.
        const QStringList before = folder.entryList(QDir::Files | QDir::Hidden);
        t.dialogs().clear();
        // Armed only after the set-up and disarmed right after the run, so that neither the first
        // backup nor the checks meet the fault.
        qvtest::FaultyVfs::arm(qvtest::FaultyVfs::Kind::Full, 1, true);
        const BackupRun run = FullBackupOnExitRoutine(t.app());
        qvtest::FaultyVfs::disarm();
        QVERIFY(!run.ok());
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2260});
        const QString said = t.dialogs().calls.last().message.text;
        // With earlier copies the message opens with text 2260, on a first backup with 2827. The
        // number recorded for the dialog is 2260 in both cases, so only the text tells them apart.
        QVERIFY2(said.startsWith(t.app().text(earlier ? 2260 : 2827)), qPrintable(said));
        QVERIFY2(said.contains(t.app().text(2828).arg(QDir::toNativeSeparators(folder.path()))), qPrintable(said));
        // Checks both directions: the sentence must be there with earlier copies and must be
        // absent without them.
        QCOMPARE(said.contains(t.app().text(2260)), earlier);
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), before);
    }

    // The program killed in the middle of a copy leaves the previous copy whole.
    void killDuringACopyLeavesThePreviousCopyIntact()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("Sales.db"));
        const QString target = dir.filePath(QStringLiteral("backup.db"));
        // The page size only takes effect if it is set before the first table is created. 60000
        // rows of 128 hex characters come to over 7 MB, which keeps a copy busy long enough to be
        // interrupted.
        sqliteExec(source, "PRAGMA page_size=1024; CREATE TABLE t(a INTEGER, b TEXT);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000)"
                           " INSERT INTO t SELECT i, hex(randomblob(64)) FROM n;");
        QVERIFY(backupDatabase(source, target));
        const QString before = sqliteScalar(target, "SELECT count(*) FROM t");
        QCOMPARE(before, QStringLiteral("60000"));
        // The source now has 60001 rows and the copy 60000, so a row count tells the old copy from
        // a new one.
        sqliteExec(source, "INSERT INTO t VALUES (0, 'after');");

        // The name under which backupDatabase() writes before the copy takes its final place. It
        // is how the parent sees that a copy has begun, so it has to follow any change of that
        // naming.
        const QString part = dir.filePath(QStringLiteral(".backup.db.part"));
        // Repeated because the kill lands at a different moment of the copy each time.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const pid_t child = fork();
            QVERIFY(child >= 0);
            // The child must not leave this block by returning: it would go on running the test as
            // a second process, and its QTemporaryDir would delete the folder the parent still
            // uses.
            if (child == 0) {
                // Copies again and again until it is killed.
                for (;;)
                    backupDatabase(source, target);
                _exit(0);
            }
            // Kill it as soon as a copy is under way.
            for (int i = 0; i < 20000 && !QFile::exists(part); ++i)
                usleep(100);
            // The wait above gives up after 20000 pauses of 100 microseconds, about two seconds,
            // and the child is then killed in any case, so the test cannot hang here.
            kill(child, SIGKILL);
            int status = 0;
            // Collects the child and makes sure it is gone before the copy is examined.
            waitpid(child, &status, 0);
            QCOMPARE(sqliteScalar(target, "PRAGMA integrity_check"), QStringLiteral("ok"));
            const QString rows = sqliteScalar(target, "SELECT count(*) FROM t");
            // Both counts are right: 60001 means that a new copy was completed before a kill. Any
            // other number would be a copy in between.
            QVERIFY2(rows == QLatin1String("60000") || rows == QLatin1String("60001"), qPrintable(rows));
        }
    }
};

QV_TEST(BackupTest)
#include "BackupTest.moc"
