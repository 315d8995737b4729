// Resuming an open sale through the transaction manager, as a shop does it: lines sold on
// the touch screen, F5, the manager's OK on the existing transaction; the running totals
// rebuilt from the stored lines, each with its own profit and tax differences.

#include "shell/Form7.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/RuntimeState.h"
#include "platform/Database.h"
#include "sale/items/Form55.h"
#include "sale/touch/ColourTouchScreen.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"
#include "RoadFixture.h"

#include <QLineEdit>
#include <QTest>

using namespace qv;
using namespace road;

namespace {

struct Sums
{
    double total = 0;     // incl both taxes
    double exclTax = 0;
    double profit = 0;
    double tax1Diff = 0;
};

Sums sumsOf(const QList<QVariantMap>& lines)
{
    Sums s;
    for (const QVariantMap& l : lines) {
        const double excl = l.value(QStringLiteral("TotalPrice")).toDouble();
        s.exclTax += excl;
        s.total += excl + l.value(QStringLiteral("Tax")).toDouble();
        s.profit += l.value(QStringLiteral("Profit")).toDouble();
        s.tax1Diff += l.value(QStringLiteral("Tax1Diff")).toDouble();
    }
    return s;
}

bool near(double a, double b)
{
    return qAbs(a - b) < 1e-9;
}

// A sale of three lines whose costs differ and whose rounding leaves a tax-1
// difference: Earl Grey x 2 by its button, "Odd Biscuit" x 3 by a scan, Espresso by a scan.
ColourTouchScreen& sellThreeLines(qvtest::TestApp& t)
{
    fillShop(t);
    t.addItem({{QStringLiteral("Item"), QStringLiteral("Odd Biscuit")},
               {QStringLiteral("Group"), QStringLiteral("Bakery")},
               {QStringLiteral("BarcodeNo"), QStringLiteral("7700000000031")},
               {QStringLiteral("PriceExclTax"), 1.03},
               {QStringLiteral("PriceInclTax"), 1.13},
               {QStringLiteral("TaxRate"), 10.0},
               {QStringLiteral("Cost"), 0.5},
               {QStringLiteral("StockCount"), 30.0}});
    ColourTouchScreen& screen = startUp(t);
    QTest::mouseClick(manager(t)->Command1, Qt::LeftButton);
    pressGroup(screen, QStringLiteral("Tea"));
    pressItem(screen, QStringLiteral("Earl Grey"));
    if (Form55* pc = priceComputer(t))
        acceptWithQuantity(*pc, QStringLiteral("2"));
    scan(screen, QStringLiteral("7700000000031"));
    if (Form55* pc = priceComputer(t))
        acceptWithQuantity(*pc, QStringLiteral("3"));
    scan(screen, QStringLiteral("4000000000013"));
    if (Form55* pc = priceComputer(t))
        acceptWithQuantity(*pc, QStringLiteral("1"));
    return screen;
}

// F5 on the touch screen, then the transaction manager's OK on the open sale.
void resumeThroughTheManager(qvtest::TestApp& t, ColourTouchScreen& screen)
{
    QTest::keyClick(screen.Text18, Qt::Key_F5);
    Form7* m = manager(t);
    QVERIFY(m);
    m->noticePauses = false;
    QTest::mouseClick(m->Command1, Qt::LeftButton);
}

} // namespace

class ResumeRoadTest : public QObject
{
    Q_OBJECT

private slots:
    // Each re-posted line brings its own profit and tax differences back, and the
    // running totals are those of the stored lines.
    void resumedSaleHasTheTotalsOfItsStoredLines()
    {
        qvtest::TestApp t;
        ColourTouchScreen& screen = sellThreeLines(t);
        App& a = t.app();
        RuntimeState& s = a.state();
        const QList<QVariantMap> lines = openLines(t);
        QCOMPARE(lines.size(), 3);
        const Sums stored = sumsOf(lines);
        QVERIFY2(!near(stored.tax1Diff, 0), "the sale has a tax-1 difference to rebuild");
        QVERIFY(near(s.RunningTotal, stored.total));
        const QString profitBefore = a.form<Form55>().RunningProfit->text();

        resumeThroughTheManager(t, screen);
        QVERIFY(!manager(t));
        QCOMPARE(openLines(t).size(), 3); // nothing written again
        QVERIFY2(near(s.RunningTotal, stored.total), qPrintable(QString::number(s.RunningTotal)));
        QVERIFY(near(s.RunningExclTax, stored.exclTax));
        QVERIFY2(near(s.Tax1DiffTotal, stored.tax1Diff), qPrintable(QString::number(s.Tax1DiffTotal)));
        const Form55& pc = a.form<Form55>();
        QCOMPARE(pc.RunningProfit->text(), profitBefore);
        QVERIFY(near(pc.RunningProfit->text().toDouble(), stored.profit));
        QCOMPARE(stockOf(t, QStringLiteral("Earl Grey")), 88.0);
        QVERIFY(t.dialogs().messageNumbers().isEmpty());
    }

    // A stored line that cannot be read back is named in a message, and the sale goes
    // back to the touch screen with the running totals of every line that can be read.
    void aLineThatCannotBeRepostedIsNamed()
    {
        qvtest::TestApp t;
        ColourTouchScreen& screen = sellThreeLines(t);
        App& a = t.app();
        RuntimeState& s = a.state();
        t.db(DataFile::LocalTmp)
            .exec(QStringLiteral("UPDATE \"Temporary\" SET \"Quantity\" = 'two' WHERE \"Description\" = 'Earl Grey'"));
        const Sums readable = sumsOf(t.rows(DataFile::LocalTmp, QStringLiteral("Temporary"),
                                            QStringLiteral("\"Description\" <> 'Earl Grey'")));

        resumeThroughTheManager(t, screen);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2130});
        QVERIFY(t.dialogs().calls.last().message.text.contains(QStringLiteral("Earl Grey")));
        QVERIFY(!manager(t));
        QCOMPARE(s.SaleScreenMode, qint16(1));
        QVERIFY(screen.isVisible() && screen.isEnabled());
        QVERIFY(near(s.RunningTotal, readable.total));
        QCOMPARE(screen.Text16->text(), QString::number(readable.total, 'f', 2));
        QCOMPARE(openLines(t).size(), 3);
    }
};

QV_TEST(ResumeRoadTest)
#include "ResumeRoadTest.moc"
