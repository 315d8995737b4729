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
        const std::map<QString, double> stockBefore = stockCounts(t.app());
        Till till(t.app(), t.dialogs(), symbol);
        QVERIFY2(beginDay(till), qPrintable(till.error));
        QVERIFY2(sellDay(till, 36, WholeDay), qPrintable(till.error));
        QVERIFY(storedCount(till.sales) >= 40);
        dayAgrees(t, till, symbol, stockBefore);
    }

    void autoModeSalesAgreeWithTheirLines_data() { bothDecimalSymbols(); }

    // In Auto mode a scan stores its line without the Price Computer coming up: two sales
    // so scanned, one paid in cash and one by card, then the mode switched back and a sale
    // after them accepted in the Price Computer. Every sale's summary (its total and its
    // profit), its receipt, the till, the reports and the stock agree with its lines.
    void autoModeSalesAgreeWithTheirLines()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        prepareShop(t, symbol);
        const std::map<QString, double> stockBefore = stockCounts(t.app());
        Till till(t.app(), t.dialogs(), symbol);
        QVERIFY2(beginDay(till), qPrintable(till.error));
        QPushButton* mode = till.touch()->entryModeButton();
        QVERIFY(mode);
        const auto setAuto = [&](bool on) {
            if (t.app().form<Form55>().autoEntryMode() != on)
                QTest::mouseClick(mode, Qt::LeftButton);
            return t.app().form<Form55>().autoEntryMode() == on && keyboard() == till.touch()->Text18;
        };
        const auto scanUnseen = [&](Sale& sale, const QString& code, const QString& item) {
            QTest::keyClicks(keyboard(), code);
            QTest::keyClick(keyboard(), Qt::Key_Return);
            if (till.shown<Form55>() || keyboard() != till.touch()->Text18)
                return till.fail(QStringLiteral("the scan of %1 in Auto mode left the touch screen").arg(item));
            sale.lines << Sold{item, 1};
            if (sale.lines.size() == 1) {
                sale.firstNumber = till.openNumber();
                sale.begun = ++till.salesBegun;
            }
            return true;
        };

        QVERIFY(setAuto(true));
        Sale cash;
        cash.what = QStringLiteral("cash sale in Auto mode");
        QVERIFY2(scanUnseen(cash, QStringLiteral("4000000000013"), QStringLiteral("Espresso"))
                     && scanUnseen(cash, QStringLiteral("4000000000211"), QStringLiteral("Croissant"))
                     && scanUnseen(cash, QStringLiteral("4000000000211"), QStringLiteral("Croissant"))
                     && till.doneAndPay(cash, Till::Payment{-1}),
                 qPrintable(till.error));
        Sale card;
        card.what = QStringLiteral("card sale in Auto mode");
        Till::Payment byCard;
        byCard.card = -1;
        QVERIFY2(scanUnseen(card, QStringLiteral("4000000000242"), QStringLiteral("Banana Bread"))
                     && till.doneAndPay(card, byCard),
                 qPrintable(till.error));
        QVERIFY(setAuto(false));
        Sale after;
        after.what = QStringLiteral("sale in the Price Computer after them");
        QVERIFY2(till.sellByScan(after, QStringLiteral("4000000000051"), QStringLiteral("Flat White"), 2)
                     && till.doneAndPay(after, Till::Payment{-1}),
                 qPrintable(till.error));
        QCOMPARE(storedCount(till.sales), 3);
        dayAgrees(t, till, symbol, stockBefore);
    }

    void cardSaleAndDiscountedChargeAgreeWithTheTill_data() { bothDecimalSymbols(); }

    // Two sales the shop makes on its first day: a card payment at the floor limit a new
    // folder has (none set), which asks no question; a charge to Rivera with her standard
    // discount of 10 %, whose tax the till counts as the summary stores it. The till
    // window's tax, the summaries and the Sales Summary report agree after the charge and
    // after the next sale.
    void cardSaleAndDiscountedChargeAgreeWithTheTill()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        prepareShop(t, symbol);
        Till till(t.app(), t.dialogs(), symbol);
        QVERIFY2(beginDay(till), qPrintable(till.error));

        Sale card;
        card.what = QStringLiteral("card sale at the default floor limit");
        Till::Payment byCard;
        byCard.card = -1;
        t.dialogs().clear();
        QVERIFY2(till.sellByScan(card, QStringLiteral("4000000000013"), QStringLiteral("Espresso"), 2)
                     && till.doneAndPay(card, byCard),
                 qPrintable(till.error));
        const QList<int> asked = t.dialogs().messageNumbers();
        QVERIFY2(!asked.contains(2476) && !asked.contains(1286), qPrintable(till.lastMessage()));

        Sale charge;
        charge.what = QStringLiteral("charge to Rivera");
        charge.normalDiscount = 10;
        Till::Payment toRivera;
        toRivera.customer = QStringLiteral("Rivera");
        QVERIFY2(till.sellByScan(charge, QStringLiteral("4000000000242"), QStringLiteral("Banana Bread"), 3)
                     && till.sellByScan(charge, QStringLiteral("4000000000051"), QStringLiteral("Flat White"), 2)
                     && till.doneAndPay(charge, toRivera),
                 qPrintable(till.error));
        QVERIFY(t.row(DataFile::Sales, QStringLiteral("Summary"), QStringLiteral("\"Customer\" = '100'"))
                    .value(QStringLiteral("Discount"))
                    .toDouble()
                < 0);
        taxAgrees(t, till, symbol, "after the charge");

        QVERIFY2(plainSale(till, 0), qPrintable(till.error));
        taxAgrees(t, till, symbol, "after the next sale");
    }

private:
    // What the shop sees at the end agrees with the sales made: numbers, lines and
    // summaries, receipts, the till window, the reports, the accounts and the stock.
    static void dayAgrees(qvtest::TestApp& t, Till& till, const QString& symbol,
                          const std::map<QString, double>& stockBefore)
    {
        const std::map<QString, QString> tillShown = till.tillWindow();
        QVERIFY2(!tillShown.empty(), qPrintable(till.error));
        const Findings f = checkDay(t.app(), till.sales, {}, receipts(t.app(), itemNames()), till.payments, symbol,
                                    tillShown, stockBefore, till.resetTo, till.resetAtSale);
        verify(f, reportFaults(till, symbol), till.roadFaults, till.quickSellFaults, knownFaults());
    }

    // The tax the till window shows on its takings view, the tax the till record holds,
    // the Sales Summary report's tax total and the tax the summaries store: one figure.
    static void taxAgrees(qvtest::TestApp& t, Till& till, const QString& symbol, const char* when)
    {
        Database& sales = t.db(DataFile::Sales);
        const double stored = sales.scalar(QStringLiteral("SELECT COALESCE(SUM(\"NetTax\"), 0) FROM \"Summary\"")).toDouble();
        const QString expected = written(stored, symbol);
        const std::map<QString, QString> shown = till.tillWindow();
        QVERIFY2(!shown.empty(), qPrintable(till.error));
        QCOMPARE(QStringLiteral("%1: %2").arg(QLatin1String(when), shown.at(QStringLiteral("tax"))),
                 QStringLiteral("%1: %2").arg(QLatin1String(when), expected));
        const double n7 = t.db(DataFile::Prefs).scalar(QStringLiteral("SELECT \"N7\" FROM \"Global3\"")).toDouble();
        QCOMPARE(written(n7, symbol), expected);
        const ReportTotals report = reportTotals(till, AdminPassword);
        QVERIFY2(report.error.isEmpty(), qPrintable(report.error));
        QCOMPARE(QStringLiteral("%1: %2").arg(QLatin1String(when), report.summaryTax),
                 QStringLiteral("%1: %2").arg(QLatin1String(when), expected));
    }
};

QV_TEST(OneTillDayTest)
#include "OneTillDayTest.moc"
