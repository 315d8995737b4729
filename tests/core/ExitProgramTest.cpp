/*
 * Checks the work done as the program ends: the stored RefNumber is raised to the highest sale
 * number, loaded forms go, data files reach the backup folder, and a Yes/No question decides
 * whether a utility starts. The hooks for starting the utility and for quitting are replaced by
 * counters, so ExitProgram returns and its effects can be read back from the test's data.
 * StoreTransactionCounter is also run alone, against different counters and sales.
 */
#include "core/ExitProgram.h"
#include "shell/Form14.h"
#include "core/Backup.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "support/ServerStore.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QTest>

using namespace qv;

class ExitProgramTest : public QObject
{
    Q_OBJECT

    struct Counts
    {
        int utilityStarts = 0;
        int quits = 0;
    };

    // The end of the program counted instead of run, for this application object.
    static void countExits(App& app, Counts& counts)
    {
        // Both hooks hold a reference to counts, so it must exist for as long as the application
        // object can call them.
        exitHooks(app).startUtility = [&counts](App&) {
            ++counts.utilityStarts;
            return true;
        };
        exitHooks(app).quit = [&counts] { ++counts.quits; };
    }

private slots:

    void counterFollowsTheStoredSales_data()
    {
        QTest::addColumn<int>("counter");
        QTest::addColumn<int>("highest"); // 0: no sale stored
        QTest::addColumn<int>("expected");
        // The larger number wins: 40 against a highest sale of 57 becomes 57, while 1000 against
        // 57 stays 1000.
        QTest::newRow("set back by hand") << 40 << 57 << 57;
        QTest::newRow("reset upward is kept") << 1000 << 57 << 1000;
        QTest::newRow("no sales") << 40 << 0 << 40;
    }

    void counterFollowsTheStoredSales()
    {
        QFETCH(int, counter);
        QFETCH(int, highest);
        QFETCH(int, expected);
        qvtest::TestApp t;
        t.dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"RefNumber\" = ?"), {counter});
        // For 57 the loop stores 1, 8, 15 and so on up to 57, and the insert after it adds 57 once
        // more, so a repeated number is covered too. For 0 neither stores a row.
        for (int n = 1; n <= highest; n += 7)
            t.insertRow(DataFile::Sales, QStringLiteral("Summary"), {{"RefNumber", n}});
        if (highest > 0)
            t.insertRow(DataFile::Sales, QStringLiteral("Summary"), {{"RefNumber", highest}});
        StoreTransactionCounter(t.app());
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("Global")).value(QStringLiteral("RefNumber")).toInt(), expected);
        // The flag is given back.
        QCOMPARE(t.app().state().FlagHeld3, qint16(0));
    }

    void exitUnloadsBacksUpAndOffersUtility_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }

    void exitUnloadsBacksUpAndOffersUtility()
    {
        QFETCH(bool, yes);
        qvtest::TestApp t;
        App& a = t.app();
        Counts counts;
        countExits(a, counts);
        // Another application object in the same process keeps its own hooks.
        qvtest::TestApp other;
        Counts otherCounts;
        countExits(other.app(), otherCounts);
        t.insertRow(DataFile::Sales, QStringLiteral("Summary"), {{"RefNumber", 12}});
        a.show(a.form<Form14>());
        // The answer is queued first because the question is asked and answered inside
        // ExitProgram.
        t.dialogs().answers.enqueue(yes ? Answer::Yes : Answer::No);
        ExitProgram(a);
        QVERIFY(a.loadedForms().isEmpty());
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("Global")).value(QStringLiteral("RefNumber")).toInt(), 12);
        const QDir backup(autoBackupFolder(a));
        QVERIFY(backup.exists(QStringLiteral("Prefs.db")));
        // A shop on its server has its sales there, never in the folder's copy (the
        // server's own backup holds them).
        QCOMPARE(backup.exists(QStringLiteral("Sales.db")), !qvtest::onServerStore());
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1336});
        QVERIFY(t.dialogs().calls.first().message.defaultNo);
        // Only the utility depends on the answer; quit is expected once for both.
        QCOMPARE(counts.utilityStarts, yes ? 1 : 0);
        QCOMPARE(counts.quits, 1);
        QCOMPARE(otherCounts.utilityStarts, 0);
        QCOMPARE(otherCounts.quits, 0);
    }
};

QV_TEST(ExitProgramTest)
#include "ExitProgramTest.moc"
