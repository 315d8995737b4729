// A whole day at one till in one run of the program, as a shop has it: the log-in and the
// float, then more than forty sales on the touch screen, the Stock Selector and the
// schedule, each next sale begun with Enter on Transaction Complete and the manager's
// OK; cash, card, split tenders, cash rounding, a refund, charges to customers (one with
// a standard discount), job costing, QuickSell on and off, a cancel, a sale parked in its
// slot while another is sold in a new one, Reset Serial No, a reprint, an account
// payment. Then what the shop sees must agree: every sale its own number, in order; each
// receipt its own lines and the totals stored; the till the sums by tender; the reports
// the same totals; each account the sum of its postings.

#include "DayPlan.h"

#include "support/TestApp.h"
#include "support/TestRegistry.h"

using namespace qv;
using namespace day;

namespace {

// The checks that still fail, each with why.
QMap<QString, QString> knownFaults()
{
    return {};
}

} // namespace

class OneTillDayTest : public QObject
{
    Q_OBJECT

private slots:
    void oneTillSellsAWholeDay_data() { bothDecimalSymbols(); }

    void oneTillSellsAWholeDay()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        prepareShop(t, symbol);
        printingSession(t.app()).recordOnly = true;
        const std::map<QString, double> stockBefore = stockCounts(t.app());
        Till till(t.app(), t.dialogs(), symbol);
        QVERIFY2(till.startDay(OpeningFloat), qPrintable(till.error));
        QVERIFY2(sellDay(till, 36, WholeDay), qPrintable(till.error));
        QVERIFY(storedCount(till.sales) >= 40);

        const std::map<QString, QString> tillShown = till.tillWindow();
        QVERIFY2(!tillShown.empty(), qPrintable(till.error));
        const Findings f = checkDay(t.app(), till.sales, {}, receipts(t.app(), itemNames()), till.payments, symbol,
                                    tillShown, stockBefore, till.resetTo, till.resetAtSale);
        const QStringList reports = reportFaults(till, symbol);
        verify(f, reports, till.roadFaults, till.quickSellFaults, knownFaults());
    }
};

QV_TEST(OneTillDayTest)
#include "OneTillDayTest.moc"
