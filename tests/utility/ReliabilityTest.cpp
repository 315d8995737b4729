#include "UtilityFixture.h"

#include "support/TestRegistry.h"
#include "utility/CsvTransfer.h"
#include "utility/DataFileCopy.h"
#include "utility/Maintenance.h"

#include <QFile>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace qv;
using namespace utiltest;

// A stop of the program at the worst moment (power cut, a killed process) in the middle of
// a backup, a compaction, a restore or an import leaves every data file whole with the
// rows it had, and a backup made before still whole.
namespace {

// Runs `work` in a child process that is killed outright (SIGKILL) by its own hook; true
// when the child died of that signal, so the work was really cut off mid-way.
bool killedInTheMiddle(const std::function<void()>& work)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        work();
        ::_exit(0); // the work ended without reaching the point of the kill
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

void die()
{
    ::raise(SIGKILL);
}

// Row counts of every table of the file at `path`, read with a connection of its own
// (which also rolls back a journal the killed program left behind).
QMap<QString, qint64> counts(const QString& path)
{
    QMap<QString, qint64> out;
    Database db(path);
    db.open();
    for (const QString& table : db.tables())
        out.insert(table, rowCount(db, table));
    db.close();
    return out;
}

// Fills the stock file with enough rows that the work takes many steps.
void fillStock(qvtest::TestApp& t, int items)
{
    Database& stock = t.db(DataFile::Stock);
    Transaction tr(stock);
    for (int i = 0; i < items; ++i)
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Item %1").arg(i)},
                   {QStringLiteral("BarcodeNo"), QString::number(100000 + i)},
                   {QStringLiteral("Notes"), QString(100, QLatin1Char('n'))}});
    tr.commit();
}

} // namespace

class ReliabilityTest : public QObject
{
    Q_OBJECT

private slots:
    void killedBackupLeavesThePreviousBackupWhole_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::newRow("page copy") << false;
        QTest::newRow("compacted") << true;
    }
    void killedBackupLeavesThePreviousBackupWhole()
    {
        QFETCH(bool, compact);
        qvtest::TestApp t;
        fillStock(t, 2000);
        QTemporaryDir backup;
        const QString target = backup.filePath(QStringLiteral("Stock.db"));
        QVERIFY(DataFileCopy::copyDatabase(t.app().language(), t.path(QStringLiteral("Stock.db")), target, false).ok);
        const auto previous = counts(target);
        const auto installed = counts(t.path(QStringLiteral("Stock.db")));
        t.addItem({{QStringLiteral("Item"), QStringLiteral("after the first backup")}});

        const bool killed = killedInTheMiddle([&] {
            const Seam<int>::Override fine(DataFileCopy::pagesPerStep, 8);
            int steps = 0;
            const Seam<std::function<void()>>::Override stop(DataFileCopy::afterPageStep, [&] {
                if (++steps == 10)
                    die();
            });
            // A compacted copy is rebuilt in one statement: stop it when it is being checked.
            if (compact)
                DataFileCopy::copyDatabase(t.app().language(), t.path(QStringLiteral("Stock.db")), target, true,
                                           [](qint64 done, qint64 total) {
                                               if (done == total)
                                                   die();
                                           });
            else
                DataFileCopy::copyDatabase(t.app().language(), t.path(QStringLiteral("Stock.db")), target, false);
        });
        QVERIFY(killed);
        QVERIFY(DataFileCopy::integrityCheck(t.app().language(), target).ok);
        QCOMPARE(counts(target), previous);
        QVERIFY(DataFileCopy::integrityCheck(t.app().language(), t.path(QStringLiteral("Stock.db"))).ok);
        QCOMPARE(counts(t.path(QStringLiteral("Stock.db"))).value(QStringLiteral("Inventory")),
                 installed.value(QStringLiteral("Inventory")) + 1);
        // The next backup clears what the stopped one left.
        QVERIFY(DataFileCopy::copyDatabase(t.app().language(), t.path(QStringLiteral("Stock.db")), target, compact).ok);
        DataFileCopy::removePartials(backup.path());
        QCOMPARE(QDir(backup.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Stock.db")});
    }

    void killedCompactionLeavesTheFileWhole_data()
    {
        QTest::addColumn<double>("at"); // how far through the compaction's steps
        QTest::newRow("early") << 0.1;
        QTest::newRow("half way") << 0.5;
        QTest::newRow("writing back") << 0.95;
    }
    void killedCompactionLeavesTheFileWhole()
    {
        QFETCH(double, at);
        qvtest::TestApp t;
        fillStock(t, 3000);
        t.db(DataFile::Stock).exec(QStringLiteral("DELETE FROM \"Inventory\" WHERE rowid % 3 = 0"));
        const QString path = t.path(QStringLiteral("Stock.db"));
        const auto before = counts(path);

        // A dry run on a copy counts the steps of the whole compaction.
        QTemporaryDir scratch;
        const QString copy = scratch.filePath(QStringLiteral("Stock.db"));
        QVERIFY(DataFileCopy::copyDatabase(t.app().language(), path, copy, false).ok);
        int total = 0;
        {
            const Seam<std::function<void()>>::Override counting(DataFileCopy::afterVmSteps, [&] { ++total; });
            QVERIFY(DataFileCopy::compactInPlace(t.app().language(), copy).ok);
        }
        QVERIFY(total > 10);

        const int killAt = qMax(1, int(total * at));
        const bool killed = killedInTheMiddle([&] {
            int steps = 0;
            const Seam<std::function<void()>>::Override stop(DataFileCopy::afterVmSteps, [&] {
                if (++steps == killAt)
                    die();
            });
            DataFileCopy::compactInPlace(t.app().language(), path);
        });
        QVERIFY(killed);
        QVERIFY(DataFileCopy::integrityCheck(t.app().language(), path).ok);
        QCOMPARE(counts(path), before);
    }

    void killedRestoreLeavesTheDataAsItWas()
    {
        qvtest::TestApp t;
        fillStock(t, 1500);
        QTemporaryDir backup;
        QVERIFY(DataFileCopy::copyDatabase(t.app().language(), t.path(QStringLiteral("Stock.db")),
                                           backup.filePath(QStringLiteral("Stock.db")), false)
                    .ok);
        const auto backupBefore = counts(backup.filePath(QStringLiteral("Stock.db")));
        t.db(DataFile::Stock).exec(QStringLiteral("DELETE FROM \"Inventory\" WHERE rowid > 100"));
        const auto before = counts(t.path(QStringLiteral("Stock.db")));

        const bool killed = killedInTheMiddle([&] {
            // Stop while the new file is being built beside the current one.
            const Seam<int>::Override fine(DataFileCopy::pagesPerStep, 1);
            int steps = 0;
            const Seam<std::function<void()>>::Override stop(DataFileCopy::afterPageStep, [&steps] {
                if (++steps == 20)
                    die();
            });
            Maintenance::Restore restore(t.app(), backup.path());
            restore.inventory();
        });
        QVERIFY(killed);
        QVERIFY(DataFileCopy::integrityCheck(t.app().language(), t.path(QStringLiteral("Stock.db"))).ok);
        QCOMPARE(counts(t.path(QStringLiteral("Stock.db"))), before);
        QVERIFY(DataFileCopy::integrityCheck(t.app().language(), backup.filePath(QStringLiteral("Stock.db"))).ok);
        QCOMPARE(counts(backup.filePath(QStringLiteral("Stock.db"))), backupBefore);
    }

    void killedImportStoresNoRecord()
    {
        qvtest::TestApp t;
        fillStock(t, 10);
        const QString path = t.path(QStringLiteral("import.txt"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            for (int i = 0; i < 5000; ++i)
                f.write(QStringLiteral("Imported %1,%2\r\n").arg(i).arg(i).toUtf8());
        }
        const auto before = counts(t.path(QStringLiteral("Stock.db")));
        const bool killed = killedInTheMiddle([&] {
            CsvTransfer::importTable(t.app().language(), t.db(DataFile::Stock), QStringLiteral("Inventory"),
                                     {QStringLiteral("Item"), QStringLiteral("StockCount")}, path,
                                     CsvTransfer::Mode::ReplaceAll, {}, false, [](qint64 rows, qint64, qint64) {
                                         if (rows >= 2000)
                                             die();
                                     });
        });
        QVERIFY(killed);
        QVERIFY(DataFileCopy::integrityCheck(t.app().language(), t.path(QStringLiteral("Stock.db"))).ok);
        QCOMPARE(counts(t.path(QStringLiteral("Stock.db"))), before);
    }
};

QV_TEST(ReliabilityTest)
#include "ReliabilityTest.moc"
