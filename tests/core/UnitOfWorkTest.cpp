#include "checkout/TillTotals.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Schema.h"
#include "core/data/UnitOfWork.h"
#include "platform/Database.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QSqlQuery>
#include <QTest>

using namespace qv;

// A write over tables of several files (or of the shop's server) through one unit of work:
// stored whole or not at all, and what follows a commit follows only a commit.
class UnitOfWorkTest : public QObject
{
    Q_OBJECT

    static double stockOfTea(App& a)
    {
        return databaseFor(a, QStringLiteral("Inventory"))
            .scalar(QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\" = 'Tea'"))
            .toDouble();
    }
    static int linesOfTea(App& a)
    {
        return databaseFor(a, QStringLiteral("Temporary"))
            .scalar(QStringLiteral("SELECT count(*) FROM \"Temporary\" WHERE \"Description\" = 'Tea'"))
            .toInt();
    }

    // One Tea sold: its stock and its open line in one write, which fails after the write
    // numbered `failAfter` (0: it does not fail).
    static void sellTea(App& a, int failAfter)
    {
        UnitOfWork work(a, {QStringLiteral("Inventory"), QStringLiteral("Temporary")});
        Database& db = work.database();
        db.exec(QStringLiteral("UPDATE %1 SET \"StockCount\" = \"StockCount\" - 1 WHERE \"Item\" = 'Tea'")
                    .arg(work.table(QStringLiteral("Inventory"))));
        if (failAfter == 1)
            throw DbError(QStringLiteral("failed after the stock"));
        db.exec(QStringLiteral("INSERT INTO %1 (\"STN\", \"Description\", \"Quantity\") VALUES (1, 'Tea', 1)")
                    .arg(work.table(QStringLiteral("Temporary"))));
        if (failAfter == 2)
            throw DbError(QStringLiteral("failed after the line"));
        work.commit();
    }

private slots:
    // The stock file and the open-sale file (one database on the server) written together:
    // a write that fails anywhere leaves both as they were, and the next write, on the
    // connection opened again, stores both.
    void aWriteOverTwoFilesIsStoredWholeOrNotAtAll_data()
    {
        QTest::addColumn<int>("failAfter");
        QTest::newRow("stored") << 0;
        QTest::newRow("failed after the first table") << 1;
        QTest::newRow("failed after the second table") << 2;
    }
    void aWriteOverTwoFilesIsStoredWholeOrNotAtAll()
    {
        QFETCH(int, failAfter);
        qvtest::TestApp t;
        App& a = t.app();
        databaseFor(a, QStringLiteral("Inventory"))
            .exec(QStringLiteral("INSERT INTO \"Inventory\" (\"Item\", \"StockCount\") VALUES ('Tea', 10)"));
        bool failed = false;
        try {
            sellTea(a, failAfter);
        } catch (const DbError&) {
            failed = true;
        }
        QCOMPARE(failed, failAfter != 0);
        QCOMPARE(stockOfTea(a), failed ? 10.0 : 9.0);
        QCOMPARE(linesOfTea(a), failed ? 0 : 1);

        sellTea(a, 0);
        QCOMPARE(stockOfTea(a), failed ? 9.0 : 8.0);
        QCOMPARE(linesOfTea(a), failed ? 1 : 2);

        // A table the write did not name is not reached by it.
        UnitOfWork work(a, {QStringLiteral("Inventory")});
        QVERIFY_THROWS_EXCEPTION(DbError, work.table(QStringLiteral("Temporary")));
    }

    // The till's figures added to in a write with the sales' files (the station's settings
    // row, or its row on the server): the station's own settings row holds the figures the
    // commit stored, and a write that is not committed changes neither.
    void theTillsFiguresMoveWithTheCommitOnly_data()
    {
        QTest::addColumn<bool>("committed");
        QTest::newRow("committed") << true;
        QTest::newRow("rolled back") << false;
    }
    void theTillsFiguresMoveWithTheCommitOnly()
    {
        QFETCH(bool, committed);
        qvtest::TestApp t;
        App& a = t.app();
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("Turnover"), 100.0}});
        {
            UnitOfWork work(a, {QStringLiteral("Summary"), TillTotals::table(a)});
            QCOMPARE(TillTotals(work).update(QStringLiteral("\"Turnover\" = ROUND(COALESCE(\"Turnover\", 0) + ?, 4)"), {5.5}),
                     qint64(1));
            if (committed)
                work.commit();
        }
        const double expected = committed ? 105.5 : 100.0;
        QSqlQuery held = TillTotals::of(a).select(QStringLiteral("\"Turnover\""));
        QVERIFY(held.next());
        QCOMPARE(held.value(0).toDouble(), expected);
        held.finish();
        QCOMPARE(t.db(DataFile::Prefs).scalar(QStringLiteral("SELECT \"Turnover\" FROM \"Global3\"")).toDouble(), expected);
    }
};

QV_TEST(UnitOfWorkTest)
#include "UnitOfWorkTest.moc"
