#include "core/NumericGuards.h"
#include "platform/NumberText.h"
#include "SaleFixture.h"

#include "core/data/App.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "checkout/Form17.h"
#include "sale/items/PriceComputer.h"
#include "core/data/Settings.h"
#include "road/RoadFixture.h"
#include "support/OtherStation.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QTest>

#include <cmath>

using namespace qv;

namespace {

bool near(double a, double b)
{
    return std::fabs(a - b) < 1e-9;
}

#define QV_NEAR(actual, expected)                                                                                      \
    QVERIFY2(near((actual), (expected)), qPrintable(QStringLiteral("%1 is %2, expected %3")                           \
                                                        .arg(QStringLiteral(#actual))                                  \
                                                        .arg((actual), 0, 'g', 17)                                     \
                                                        .arg((expected), 0, 'g', 17)))

} // namespace

class PriceComputerTest : public QObject
{
    Q_OBJECT

private slots:
    void lineValues_data()
    {
        QTest::addColumn<double>("q");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("i");
        QTest::addColumn<double>("t1u");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("f1");
        QTest::addColumn<double>("f2");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("eText");
        QTest::addColumn<double>("g");
        QTest::addColumn<double>("t1");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("tax1");
        QTest::addColumn<double>("tax2");
        QTest::addColumn<double>("tax1Diff");
        QTest::addColumn<double>("tax2Diff");
        QTest::addColumn<double>("profit");

        // 10 % tax 1 only: the tax differences vanish.
        QTest::newRow("3 x 1.00 at 10%") << 3.0 << 1.0 << 1.1 << 1.1 << 0.5 << 1.1 << 1.0 << "0.00" << "3.00" << 3.3 << 3.3
                                         << 0.3 << 0.3 << 0.0 << 0.0 << 0.0 << 1.5;
        // 10 % + 5 %: unit prices as the boxes show them (rounded), so the line taxes
        // differ a little from what the rates give.
        QTest::newRow("2 x 9.99 at 10% + 5%")
            << 2.0 << 9.99 << 11.49 << 10.99 << 5.0 << 1.1 << 1.05 << "0.00" << "19.98" << 22.98 << 21.98 << 3.0 << 2.0
            << 1.0 << 2.0 - 2 * 0.1 * (11.49 / 1.15) << 1.0 - 2 * 0.05 * (11.49 / 1.15) << 9.98;
        QTest::newRow("refund -2 x 10.00") << -2.0 << 10.0 << 11.0 << 11.0 << 4.0 << 1.1 << 1.0 << "0.00" << "-20.00"
                                           << -22.0 << -22.0 << -2.0 << -2.0 << 0.0 << 0.0 << 0.0 << -12.0;
        // Totals are rounded half away from zero by the format before they count.
        QTest::newRow("3 x 0.335 rounds up") << 3.0 << 0.335 << 0.335 << 0.335 << 0.0 << 1.0 << 1.0 << "0.00" << "1.01"
                                             << 1.01 << 1.01 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 1.005;
        QTest::newRow("grouped format") << 1000.0 << 2.5 << 2.5 << 2.5 << 0.0 << 1.0 << 1.0 << "###,##0.00" << "2,500.00"
                                        << 2500.0 << 2500.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 2500.0;
    }

    void lineValues()
    {
        QFETCH(double, q);
        QFETCH(double, x);
        QFETCH(double, i);
        QFETCH(double, t1u);
        QFETCH(double, cost);
        QFETCH(double, f1);
        QFETCH(double, f2);
        QFETCH(QString, format);
        QFETCH(QString, eText);
        QFETCH(double, g);
        QFETCH(double, t1);
        QFETCH(double, tax);
        QFETCH(double, tax1);
        QFETCH(double, tax2);
        QFETCH(double, tax1Diff);
        QFETCH(double, tax2Diff);
        QFETCH(double, profit);

        PriceComputer::LineInput in{q, x, i, t1u, cost, f1, f2};
        const auto v = PriceComputer::lineValues(in, format, QLatin1Char('.'));
        QCOMPARE(v.totalExclTaxText, eText);
        QV_NEAR(v.totalInclTax, g);
        QV_NEAR(v.totalInclTax1, t1);
        // Taxes are stored exactly at the format's decimals, without binary noise.
        QV_NEAR(v.tax, tax);
        QV_NEAR(v.tax1, tax1);
        QV_NEAR(v.tax2, tax2);
        QV_NEAR(v.tax1Diff, tax1Diff);
        QV_NEAR(v.tax2Diff, tax2Diff);
        QV_NEAR(v.profit, profit);
    }

    void taxRateAndFactors()
    {
        const auto v = PriceComputer::lineValues({1, 10, 11.5, 11, 0, 1.1, 1.05}, QStringLiteral("0.00"), QLatin1Char('.'));
        QVERIFY(v.taxRate);
        QV_NEAR(*v.taxRate, 15.0);
        // A price of 0 gives no rate: the window keeps the one it had.
        QVERIFY(!PriceComputer::lineValues({1, 0, 0, 0, 0, 1, 1}, QStringLiteral("0.00"), QLatin1Char('.')).taxRate);
        QV_NEAR(PriceComputer::tax1Factor(11, 10), 1.1);
        QV_NEAR(PriceComputer::tax1Factor(5, 0), 1.0);
        QV_NEAR(PriceComputer::tax2Factor(QVariant(5.0)), 1.05);
        QV_NEAR(PriceComputer::tax2Factor(QVariant()), 1.0);
        QV_NEAR(PriceComputer::tax2Factor(QStringLiteral("abc")), 1.0);
    }

    void runningTotalsAddLinesAndDeriveTheRest()
    {
        // The first currency of the conversion table at 2, as its window saves it; the
        // start takes the rate into the run.
        qvtest::TestApp t;
        t.dbOf(DataFile::Prefs, QStringLiteral("conversion")).exec(QStringLiteral("UPDATE \"conversion\" SET \"Curr1\" = 'EUR', \"Conv1\" = 2"));
        qvtest::startAsTheShop(t.app());
        RuntimeState& s = t.app().state();
        QCOMPARE(s.ConversionRate, 2.0);
        const auto line = PriceComputer::lineValues({2, 9.99, 11.49, 10.99, 5, 1.1, 1.05}, QStringLiteral("0.00"), QLatin1Char('.'));
        PriceComputer::addToRunningTotals(s, line, true);
        PriceComputer::addToRunningTotals(s, line, false); // re-posted: no differences again
        QV_NEAR(s.RunningExclTax, 39.96);
        QV_NEAR(s.RunningInclTax1, 43.96);
        QV_NEAR(s.RunningTotal, 45.96);
        QV_NEAR(s.RunningTax1, 4.0);
        QV_NEAR(s.RunningTax2, 2.0);
        QV_NEAR(s.RunningTaxTotal, 6.0);
        QV_NEAR(s.RunningInclTax2, 41.96);
        QV_NEAR(s.ConvertedTotal, 91.92);
        QV_NEAR(s.Tax1DiffTotal, line.tax1Diff);
        QV_NEAR(s.Tax2DiffTotal, line.tax2Diff);
        PriceComputer::clearRunningTotals(s);
        QCOMPARE(s.RunningTotal, 0.0);
        QCOMPARE(s.Tax1DiffTotal, 0.0);
    }

    // A non-inventory line keeps the tax rates and the category it finds in the current
    // item. Once a sale has ended (Done), it must find none of the last item's.
    void endedSaleLeavesNoRatesForTheNextLine()
    {
        qvtest::TestApp t;
        salefixture::prepare(t);
        // Wine with two taxes, 10 % and 9 %, in Drinks / Red, scanned and sold.
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Wine")},
                   {QStringLiteral("StockNo"), QStringLiteral("W-1")},
                   {QStringLiteral("BarcodeNo"), QStringLiteral("W-1")},
                   {QStringLiteral("PriceExclTax"), 10.0},
                   {QStringLiteral("PriceInclTax"), 12.0},
                   {QStringLiteral("TaxRate"), 10.0},
                   {QStringLiteral("Tax2Rate"), 9.0},
                   {QStringLiteral("StockCount"), 10.0},
                   {QStringLiteral("Group"), QStringLiteral("Drinks")},
                   {QStringLiteral("Category"), QStringLiteral("Red")}});
        salefixture::scan(QStringLiteral("W-1"));
        RuntimeState& s = t.app().state();
        QCOMPARE(s.CurrentItem.name, QStringLiteral("Wine"));
        QCOMPARE(s.CurrentItem.tax2Rate, 9.0);
        QCOMPARE(s.CurrentItem.category, QStringLiteral("Red"));
        QVERIFY(salefixture::open(t, QStringLiteral("1")).AcceptSaleLine());

        // Done: the sale goes to Transaction Details.
        QTest::keyClick(salefixture::keyboard(), Qt::Key_F12);
        QVERIFY(t.app().isLoaded<Form17>() && t.app().form<Form17>().isVisible());

        QCOMPARE(s.CurrentItem.name, QStringLiteral("0"));
        QCOMPARE(NumberText::general(s.CurrentItem.priceInclTax), QStringLiteral("0"));
        QCOMPARE(s.CurrentItem.priceInclTax1, 0.0);
        QCOMPARE(s.CurrentItem.tax1Rate, 0.0);
        QV_NEAR(PriceComputer::tax2Factor(s.CurrentItem.tax2Rate), 1.0);
        QCOMPARE(s.CurrentItem.group, QStringLiteral("0"));
        QCOMPARE(s.CurrentItem.category, QStringLiteral("0"));
    }

    // Flag 3 is taken around the numbering and given back; when another station holds it
    // and the operator gives up waiting, no number is taken and the counter is untouched.
    void numberingWaitsForFlag3()
    {
        // A shop that shares its data between stations and switches the interlock on; the
        // till started and between sales, as the manager's OK leaves it.
        qvtest::TestApp t;
        road::fillShop(t);
        Settings& set = t.app().settings();
        const auto [table, field] = set.location(QStringLiteral("MultiUserInterlockOn"));
        set.storeField(table, field, 1);
        t.dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"RefNumber\" = 10"));
        road::startUp(t);
        QVERIFY(road::manager(t));
        QTest::mouseClick(road::manager(t)->Command1, Qt::LeftButton);
        road::confirmFloat(t);
        RuntimeState& s = t.app().state();
        QCOMPARE(s.InterlockSwitch, qint16(1));
        QCOMPARE(s.RefNumberAllocated, 0);
        Interlock& lock = Interlock::of(t.app());
        Interlock::Timing timing;
        timing.pollMs = 5;
        timing.backoffMinMs = 1;
        timing.backoffMaxMs = 2;
        timing.noticeAfterMs = 40;
        lock.setTiming(timing);
        lock.setBeep([] {});

        // Another station holds flag 3, and the operator gives up waiting.
        auto other = std::make_unique<qvtest::AnotherStationHolds>(t, 3);
        QVERIFY(*other);
        t.dialogs().answers.enqueue(Answer::No);
        const auto n = PriceComputer::TakeTransactionNumber(t.app());
        QCOMPARE(n.outcome, PriceComputer::Numbering::Outcome::GaveUp);
        QCOMPARE(s.RefNumberAllocated, 0);
        QCOMPARE(s.CurrentRefNumber, 0);
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("Global")).value(QStringLiteral("RefNumber")).toInt(), 10);

        // The flag free again: the number is taken under it and the flag given back.
        other.reset();
        QVERIFY(PriceComputer::TakeTransactionNumber(t.app()).ok());
        QCOMPARE(s.CurrentRefNumber, 11);
        QCOMPARE(s.RefNumberAllocated, 1);
        QVERIFY(!lock.holds(3));
        QCOMPARE(Interlock::readFlagFile(lock.flagPath(3)), 0);
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("Global")).value(QStringLiteral("RefNumber")).toInt(), 11);
    }

    void placement_data()
    {
        QTest::addColumn<float>("scale");
        QTest::addColumn<QPointF>("leftTop");
        QTest::newRow("1") << 1.0f << QPointF(1937, 1562);
        QTest::newRow("1.2") << 1.2f << QPointF(2421, 1953);
        QTest::newRow("1.3 exactly") << 1.3f << QPointF(4132.27, 3124);
        QTest::newRow("1.5") << 1.5f << QPointF(3100, 2500);
        QTest::newRow("1.8") << 1.8f << QPointF(3486.6, 2811.6);
        QTest::newRow("1.9 exactly") << 1.9f << QPointF(4132.27, 3124);
        QTest::newRow("below 1") << 0.8f << QPointF(4132.27, 3124);
        QTest::newRow("2") << 2.0f << QPointF(4132.27, 3124);
    }

    void placement()
    {
        QFETCH(float, scale);
        QFETCH(QPointF, leftTop);
        QCOMPARE(PriceComputer::placement(scale), leftTop);
    }
};

QV_TEST(PriceComputerTest)
#include "PriceComputerTest.moc"
