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

// A write over tables of several files (or of the shop's server) through one unit of work,
// stored whole or not at all.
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
};

QV_TEST(UnitOfWorkTest)
#include "UnitOfWorkTest.moc"
