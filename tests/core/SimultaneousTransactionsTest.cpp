/*
 * Checks how open sale lines are grouped into numbered transactions, and how they are described
 * and cleared. The first tests call plain functions on lists built in memory or on single values.
 * The later ones put rows into the Temporary table and work through OpenSaleLines, which remembers
 * a selected line between calls, so select has to come before writeDetail. Clearing touches two
 * databases, the open lines in LocalTmp and the stock counts in Stock, and the last test requires
 * both to stay unchanged when the stock write fails.
 */
#include "checkout/SimultaneousTransactions.h"
#include "core/data/App.h"
#include "core/data/Schema.h"
#include "platform/Database.h"
#include "support/RefusedWrite.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace qv;
using SimultaneousTransactions::OpenLine;

namespace {

// Ids count up from 1 in list order, and the text depends only on the number, so lines with the
// same number get the same description.
QList<OpenLine> linesOf(const QList<int>& numbers)
{
    QList<OpenLine> lines;
    qint64 id = 1;
    for (int n : numbers)
        lines << OpenLine{id++, n, QStringLiteral("T%1").arg(n)};
    return lines;
}

// The order of the calls matters to tests that pick rows by index or expect the first line of a
// transaction to be chosen.
void addLine(qvtest::TestApp& t, int stn, const QString& item, double quantity, const QString& detail = {})
{
    t.insertRow(DataFile::LocalTmp, QStringLiteral("Temporary"),
                {{QStringLiteral("STN"), stn},
                 {QStringLiteral("SimulDetail"), detail},
                 {QStringLiteral("Description"), item},
                 {QStringLiteral("Quantity"), quantity}});
}

double stockOf(qvtest::TestApp& t, const QString& item)
{
    return t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("\"Item\" = ?"), {item})
        .value(QStringLiteral("StockCount"))
        .toDouble();
}

int openLines(qvtest::TestApp& t)
{
    return t.rows(DataFile::LocalTmp, QStringLiteral("Temporary")).size();
}

} // namespace

class SimultaneousTransactionsTest : public QObject
{
    Q_OBJECT

private slots:
    void numbersFromTheOpenLines_data()
    {
        QTest::addColumn<QList<int>>("stns");
        QTest::addColumn<int>("nextFree");
        QTest::addColumn<QList<int>>("listed");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("empty table") << QList<int>{} << 1 << QList<int>{} << QStringList{};
        // The next free number is the lowest unused one, not the highest plus one: 1, 2 and 4 give
        // 3.
        QTest::newRow("gap above") << QList<int>{1, 2, 4} << 3 << QList<int>{1, 2, 4}
                                   << QStringList{"1 - T1", "2 - T2", "4 - T4"};
        QTest::newRow("1 free") << QList<int>{2, 3} << 1 << QList<int>{2, 3} << QStringList{"2 - T2", "3 - T3"};
        // A new entry starts whenever the number changes from the line before, so 1 is listed
        // again after 2. Only neighbouring lines are merged.
        QTest::newRow("one entry per run") << QList<int>{1, 1, 2, 1} << 3 << QList<int>{1, 2, 1}
                                           << QStringList{"1 - T1", "2 - T2", "1 - T1"};
        // Lines numbered 0 are skipped without ending a run: the 0 between the two lines of
        // transaction 1 does not make a second entry.
        QTest::newRow("unnumbered lines are not listed") << QList<int>{0, 0, 1, 0, 1} << 2 << QList<int>{1}
                                                         << QStringList{"1 - T1"};
    }

    void numbersFromTheOpenLines()
    {
        QFETCH(QList<int>, stns);
        QFETCH(int, nextFree);
        QFETCH(QList<int>, listed);
        QFETCH(QStringList, entries);
        const QList<OpenLine> lines = linesOf(stns);
        QCOMPARE(SimultaneousTransactions::nextFreeNumber(lines), nextFree);
        QCOMPARE(SimultaneousTransactions::numberList(lines).numbers, listed);
        QCOMPARE(SimultaneousTransactions::transactionList(lines), entries);
    }

    void listEntryNumber_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("number"); // -1: none
        QTest::newRow("one digit") << "4 - Table 9" << 4;
        // Reading stops at the first character that is not a digit, so the 3 and 4 of the
        // description do not get into the number.
        QTest::newRow("two digits, dashes and digits in the text") << "12 - 3-4 seats" << 12;
        QTest::newRow("three digits") << "123 - x" << 123;
        // At most three digits are taken, so a longer number is cut short rather than refused.
        QTest::newRow("four digits read as three") << "1234 - x" << 123;
        QTest::newRow("no number") << "abc" << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void listEntryNumber()
    {
        QFETCH(QString, entry);
        QFETCH(int, number);
        const std::optional<int> n = SimultaneousTransactions::numberFromListEntry(entry);
        QCOMPARE(n.value_or(-1), number);
    }

    // Inside the bands the scale comes back unchanged. The bounds 1.3, 1.7 and 1.9 belong to no
    // band and give 1, and 2 is the one row whose factor is neither the scale itself nor 1.
    void detailsHeightFactor_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("factor");
        QTest::newRow("1") << 1.0 << 1.0;
        QTest::newRow("1.25") << 1.25 << 1.25;
        QTest::newRow("exactly 1.3") << 1.3 << 1.0;
        QTest::newRow("1.6") << 1.6 << 1.6;
        QTest::newRow("exactly 1.7") << 1.7 << 1.0;
        QTest::newRow("1.8") << 1.8 << 1.8;
        QTest::newRow("exactly 1.9") << 1.9 << 1.0;
        QTest::newRow("2") << 2.0 << 2.133;
    }

    void detailsHeightFactor()
    {
        QFETCH(double, scale);
        QFETCH(double, factor);
        // QCOMPARE allows doubles only a tiny relative difference, so 2.133 has to be returned as
        // just that and not as a longer fraction.
        QCOMPARE(SimultaneousTransactions::detailsHeightFactor(scale), factor);
    }

    void caption_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("caption");
        // Without a number the given details are dropped too: "Table 4" does not appear, and the
        // caption falls back to transaction 1 with the text for no details.
        QTest::newRow("no number") << "" << "Table 4" << "Transaction 1 - No Details";
        QTest::newRow("number and details") << "3" << "Table 4" << "Transaction 3 - Table 4";
        QTest::newRow("number only") << "3" << "" << "Transaction 3 - No Details";
    }

    void caption()
    {
        QFETCH(QString, number);
        QFETCH(QString, details);
        QFETCH(QString, caption);
        QCOMPARE(SimultaneousTransactions::caption(QStringLiteral("Transaction"), QStringLiteral("No Details"), number,
                                                   details),
                 caption);
    }

    // The selection is kept inside OpenSaleLines: select returns the description of the first
    // matching line and makes that line the target of the next writeDetail.
    void selectionCarriesOverToUpdateDetails()
    {
        qvtest::TestApp t;
        addLine(t, 1, QStringLiteral("A"), 1, QStringLiteral("Table 1"));
        addLine(t, 2, QStringLiteral("B"), 1, QStringLiteral("Table 2"));
        addLine(t, 2, QStringLiteral("C"), 1, QStringLiteral("Table 2"));
        OpenSaleLines lines(t.app());
        QCOMPARE(lines.select(2).value_or(QString()), QStringLiteral("Table 2"));
        QVERIFY(lines.writeDetail(QStringLiteral("Window")));
        // Indexes 0, 1 and 2 are the lines A, B and C in the order they were added, so B is the
        // first line of transaction 2.
        const QList<QVariantMap> rows = t.rows(DataFile::LocalTmp, QStringLiteral("Temporary"));
        QCOMPARE(rows[0].value(QStringLiteral("SimulDetail")).toString(), QStringLiteral("Table 1"));
        QCOMPARE(rows[1].value(QStringLiteral("SimulDetail")).toString(), QStringLiteral("Window"));
        // Only the first line of a transaction carries its description.
        QCOMPARE(rows[2].value(QStringLiteral("SimulDetail")).toString(), QStringLiteral("Table 2"));

        // A number no line carries, and New's walk to the end, leave no line to write to.
        QVERIFY(!lines.select(7));
        QVERIFY(!lines.writeDetail(QStringLiteral("lost")));
        // Selecting a line that exists first shows that nextFreeNumber is what drops the
        // selection, since without it the following writeDetail would have had a line to write to.
        QVERIFY(lines.select(1));
        QCOMPARE(lines.nextFreeNumber(), 3);
        QVERIFY(!lines.writeDetail(QStringLiteral("lost")));
        QCOMPARE(lines.linesOf(2).size(), 2);
    }

    void clearAllReturnsTheStockOfEveryLine_data()
    {
        QTest::addColumn<bool>("returnStock");
        QTest::newRow("stock kept") << true;
        QTest::newRow("stock not kept") << false;
    }

    void clearAllReturnsTheStockOfEveryLine()
    {
        QFETCH(bool, returnStock);
        qvtest::TestApp t;
        // The two Apple lines, 3 and 1, are added to these 7 to make 11, although one of them
        // spells the name in lower case.
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Apple")}, {QStringLiteral("StockCount"), 7}});
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Box")}, {QStringLiteral("StockCount"), 2}});
        // Single keeps no count of its own here. The 3 sold go back to its parent Box at 6 apiece,
        // so Box rises from 2 by 18 to 20 and Single stays at 0.
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Single")},
                   {QStringLiteral("StockCount"), 0},
                   {QStringLiteral("ParentEnable1"), 1},
                   {QStringLiteral("Parent1"), QStringLiteral("Box")},
                   {QStringLiteral("ParentQty1"), 6}});
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Service")},
                   {QStringLiteral("StockCount"), 0},
                   {QStringLiteral("LowStockAlarm"), -999}});
        addLine(t, 1, QStringLiteral("Apple"), 3);
        addLine(t, 2, QStringLiteral("apple"), 1);         // another transaction, name in other case
        addLine(t, 2, QStringLiteral("Single"), 3);        // sold from its parent
        addLine(t, 3, QStringLiteral("Service"), 1);       // no stock kept for it
        addLine(t, 0, QStringLiteral("Not in stock"), 1);  // no inventory record

        OpenSaleLines lines(t.app());
        const OpenSaleLines::Cleared cleared = lines.clearAll(returnStock);
        // Lines are removed whether or not stock comes back for them, including the one with
        // number 0 and the one without an inventory record.
        QCOMPARE(cleared.lines, 5);
        QCOMPARE(openLines(t), 0);
        QCOMPARE(stockOf(t, QStringLiteral("Apple")), returnStock ? 11.0 : 7.0);
        QCOMPARE(stockOf(t, QStringLiteral("Box")), returnStock ? 20.0 : 2.0);
        QCOMPARE(stockOf(t, QStringLiteral("Single")), 0.0);
        QCOMPARE(stockOf(t, QStringLiteral("Service")), 0.0);
        // Counts lines, not units: two for Apple and one for Single. Service and the unknown item
        // add nothing.
        QCOMPARE(cleared.stockReturned, returnStock ? 3 : 0);
    }

    // If stock were returned but the lines stayed, clearing again would return it twice. If the
    // lines went without the stock, the count would be lost.
    void clearAllChangesNothingWhenTheStockCannotBeWritten()
    {
        qvtest::TestApp t;
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Apple")}, {QStringLiteral("StockCount"), 7}});
        addLine(t, 1, QStringLiteral("Apple"), 3);
        addLine(t, 2, QStringLiteral("Apple"), 1);
        // A trigger stands for a stock file that refuses the write half-way.
        qvtest::RefusedWrite refused(t.db(DataFile::Stock), QStringLiteral("Inventory"), QStringLiteral("UPDATE"),
                             QStringLiteral("NEW.\"StockCount\" > 10"));
        OpenSaleLines lines(t.app());
        // Returned line by line, the stock goes from 7 to 10, which the trigger lets through, and
        // then to 11, which it refuses. The first update therefore has to be undone as well, and
        // the error has to reach the caller.
        QVERIFY_THROWS_EXCEPTION(DbError, lines.clearAll(true));
        QCOMPARE(openLines(t), 2);
        QCOMPARE(stockOf(t, QStringLiteral("Apple")), 7.0);
    }
};

QV_TEST(SimultaneousTransactionsTest)
#include "SimultaneousTransactionsTest.moc"
