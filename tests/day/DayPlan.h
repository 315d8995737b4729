#pragma once

// The shop and the plan of its day: the demo shop set up as a shop runs it, the sales and
// the events of a day and the roads they take, and the checks of what the reports show.

#include "DayFixture.h"

#include "core/Passwords.h"
#include "inventory/DemoShop.h"
#include "support/DecimalSymbols.h"
#include "support/TestApp.h"

#include <QMap>

namespace day {

using namespace qv;

inline const QString AdminPassword = QStringLiteral("Manager");
inline constexpr double OpeningFloat = 150;

struct Product
{
    const char* group;
    const char* item;
    const char* code;
    const char* search; // the beginning typed into the Stock Selector's search box
};

// Items of the demo shop, with and without tax.
inline const Product products[] = {
    {"Coffee", "Espresso", "4000000000013", "Esp"},          {"Tea", "Earl Grey", "4000000000129", "Earl"},
    {"Bakery", "Croissant", "4000000000211", "Cro"},          {"Snacks", "Chocolate Bar", "4000000000334", "Choc"},
    {"Drinks", "Orange Juice", "4000000000433", "Oran"},      {"Coffee", "Flat White", "4000000000051", "Flat"},
    {"Tea", "Green Tea", "4000000000136", "Gree"},            {"Bakery", "Banana Bread", "4000000000242", "Banana B"},
    {"Snacks", "Granola Bar", "4000000000341", "Gran"},       {"Drinks", "Sparkling Water", "4000000000426", "Spar"},
    {"Coffee", "Americano", "4000000000068", "Amer"},         {"Bakery", "Cinnamon Roll", "4000000000259", "Cinn"},
};
constexpr int productCount = int(sizeof(products) / sizeof(products[0]));

inline QStringList itemNames()
{
    QStringList out;
    for (const Product& p : products)
        out << QString::fromLatin1(p.item);
    return out;
}

// The shop: the demo shop with the decimal symbol, cash rounding to 0.05, printing on
// for every sale to the roll (recorded), the administrator's password, and two account
// customers, one with a standard discount of 10 %.
inline void prepareShop(qvtest::TestApp& t, const QString& symbol)
{
    t.installLanguageFiles();
    if (!qv::fillDemoShop(t.app()))
        qFatal("the demo shop was not filled");
    Settings& set = t.app().settings();
    const auto store = [&](const char* name, const QVariant& value) {
        const auto [table, field] = set.location(QLatin1String(name));
        set.storeField(table, field, value);
    };
    store("DecimalSymbol", symbol);
    store("CashRoundingOff", 0);
    store("CashRoundingNearest", 1);
    store("CashRoundingUnit", 0.05);
    store("SalesPrintingOn", 1);
    store("CashSaleToRollPrinter", 1);
    store("InvoiceToRollPrinter", 1);
    store("AdminPassword", Passwords::hash(AdminPassword));
    t.insertRow(DataFile::Customer, QStringLiteral("Customers"),
                {{QStringLiteral("CustNo"), QStringLiteral("100")},
                 {QStringLiteral("N10"), 1},
                 {QStringLiteral("Surname"), QStringLiteral("Rivera")},
                 {QStringLiteral("Company"), QStringLiteral("Rivera Bakery")},
                 {QStringLiteral("NormalDC"), 10.0},
                 {QStringLiteral("Balance"), 0.0}});
    t.insertRow(DataFile::Customer, QStringLiteral("Customers"),
                {{QStringLiteral("CustNo"), QStringLiteral("101")},
                 {QStringLiteral("N10"), 2},
                 {QStringLiteral("Surname"), QStringLiteral("Okafor")},
                 {QStringLiteral("NormalDC"), 0.0},
                 {QStringLiteral("Balance"), 0.0}});
}

// The day begun at `till` as the shop begins it: the prints kept to the printing record
// (no printer is reached), then the start-up, Local, the log-in and the opening float.
// False, with the till's error, when the road did not get there.
inline bool beginDay(Till& till)
{
    printingSession(till.a).recordOnly = true;
    return till.startDay(OpeningFloat);
}

// What a day holds beside its plain sales.
enum Event : unsigned {
    Refund = 1,
    ChargeWithDiscount = 2,
    Charge = 4,
    JobCosting = 8,
    Cancel = 16,
    ParkAndNewSlot = 32,
    ResetSerial = 64,
    Reprint = 128,
    AccountPayment = 256,
    QuickSell = 512,
    ScansAfterSideButtons = 1024,
    ResumeWithEnter = 2048,
};
constexpr unsigned WholeDay = 1023 | ScansAfterSideButtons | ResumeWithEnter;

// The lines of plain sale `i`: one to three items, by the road `i` chooses.
inline bool sellLines(Till& till, Sale& sale, int i)
{
    const int lines = 1 + i % 3;
    for (int k = 0; k < lines; ++k) {
        const Product& p = products[(i * 5 + k * 7) % productCount];
        const double quantity = (i + k) % 4 == 0 ? 2 : 1;
        const QString item = QString::fromLatin1(p.item);
        bool ok = false;
        switch (i % 4) {
        case 0: ok = till.sellByButton(sale, QString::fromLatin1(p.group), item, quantity); break;
        case 1: ok = till.sellByScan(sale, QString::fromLatin1(p.code), item, quantity); break;
        case 2: ok = till.sellOnSelector(sale, QString::fromLatin1(p.search), item, quantity); break;
        case 3: ok = till.sellOnSchedule(sale, QString::fromLatin1(p.code), item, quantity); break;
        }
        if (!ok)
            return false;
    }
    return true;
}

inline const char* roadName(int i)
{
    static const char* names[] = {"buttons", "scans", "Stock Selector", "schedule"};
    return names[i % 4];
}

// How plain sale `i` is paid: a note (change, cash rounding), the card, cash and card,
// the card checked on its panel.
inline Till::Payment paymentOf(int i)
{
    Till::Payment p;
    switch (i % 5) {
    case 0: p.cash = -1; break;
    case 1: p.card = -1; break;
    case 2: p.cash = 2; p.card = -1; break;
    case 3: p.cash = -1; break;
    case 4: p.card = -1; p.cardPanel = true; break;
    }
    return p;
}

// One plain sale from its first line to the manager's OK after it.
inline bool plainSale(Till& till, int i)
{
    Sale sale;
    sale.what = QStringLiteral("sale %1 (%2)").arg(i).arg(QLatin1String(roadName(i)));
    if (!sellLines(till, sale, i))
        return till.fail(sale.what + QStringLiteral(": ") + till.error);
    return till.doneAndPay(sale, paymentOf(i));
}

// One sale scanned on the touch screen between presses of its side buttons (Grid on and
// off, Auto/Man there and back, the Stock Selector and the schedule and back again by
// their TouchScreen buttons), each press followed by a scan that must sell; then a code no
// item has, and the good code scanned over it.
inline bool scansAfterSideButtons(Till& till)
{
    Sale sale;
    sale.what = QStringLiteral("scans after the side buttons");
    if (!till.toTouchScreen())
        return false;
    ColourTouchScreen* screen = till.touch();
    const auto click = [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); };
    const std::pair<const char*, std::function<void()>> presses[] = {
        {"Grid", [&] { click(screen->Command85); }},
        {"Auto/Man twice", [&] {
             click(screen->Command84);
             click(screen->Command84);
         }},
        {"the Stock Selector and back", [&] {
             click(screen->Image13);
             if (Form4* selector = till.shown<Form4>())
                 click(selector->Command5);
         }},
        {"the schedule and back", [&] {
             click(screen->Image12);
             if (Form56* schedule = till.shown<Form56>())
                 click(schedule->Command1);
         }},
        {"Grid again", [&] { click(screen->Command85); }},
    };
    int k = 0;
    for (const auto& [name, pressing] : presses) {
        pressing();
        const Product& p = products[(3 * k++) % productCount];
        if (!till.atTouchScreen() || !till.sellByScan(sale, QString::fromLatin1(p.code), QString::fromLatin1(p.item)))
            return till.fail(QStringLiteral("a scan after %1: %2").arg(QLatin1String(name), till.error));
    }

    // A code no item has: message 1297, and the scanner's next code replaces it.
    const qsizetype shownBefore = till.d.messageNumbers().size();
    QWidget* entry = keyboard();
    QTest::keyClicks(entry, QStringLiteral("4000000099990"));
    QTest::keyClick(entry, Qt::Key_Return);
    const QList<int> shown = till.d.messageNumbers().mid(shownBefore);
    if (shown != QList<int>{1297})
        return till.fail(
            QStringLiteral("an unknown code did not give message 1297 alone (%1)").arg(till.lastMessage()));
    if (!till.atTouchScreen())
        return false;
    if (!till.sellByScan(sale, QStringLiteral("4000000000129"), QStringLiteral("Earl Grey")))
        return till.fail(QStringLiteral("the scan after an unknown code: ") + till.error);
    Till::Payment cash;
    cash.cash = -1;
    return till.doneAndPay(sale, cash);
}

// A sale parked (F5), New and OK: the new slot's totals are zero at once; a sale in the new
// slot parked in its turn; the first one chosen on the manager's number box and resumed
// with Enter, added to and paid; then the second one, which the manager offers next.
inline bool resumeWithEnter(Till& till)
{
    Sale parked;
    parked.what = QStringLiteral("parked sale resumed with Enter");
    if (!till.toTouchScreen()
        || !till.sellByScan(parked, QStringLiteral("4000000000211"), QStringLiteral("Croissant")))
        return false;
    const qint16 parkedSlot = till.s().CurrentStn;
    QTest::keyClick(keyboard(), Qt::Key_F5);
    Form7* m = till.shown<Form7>();
    if (!m)
        return till.fail(QStringLiteral("F5 did not bring up the transaction manager"));
    m->noticePauses = false;
    QTest::mouseClick(m->Command4, Qt::LeftButton);
    QTest::mouseClick(m->Command1, Qt::LeftButton);
    if (!till.atTouchScreen())
        return false;
    const QString zero = written(0, till.symbol);
    if (till.touch()->Text16->text() != zero || till.touch()->Text17->text() != zero)
        return till.fail(QStringLiteral("the new slot shows the totals %1 and %2")
                             .arg(till.touch()->Text17->text(), till.touch()->Text16->text()));

    Sale other;
    other.what = QStringLiteral("sale in a new slot, parked in its turn");
    if (!till.sellByScan(other, QStringLiteral("4000000000068"), QStringLiteral("Americano"), 2))
        return false;
    QTest::keyClick(keyboard(), Qt::Key_F5);
    m = till.shown<Form7>();
    if (!m)
        return till.fail(QStringLiteral("F5 did not bring up the transaction manager"));
    m->noticePauses = false;
    QTest::mouseClick(m->Combo1->lineEdit(), Qt::LeftButton);
    if (keyboard() != m->Combo1)
        return till.fail(QStringLiteral("a click did not give the number box the keyboard"));
    QTest::keyClick(m->Combo1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(m->Combo1, QString::number(parkedSlot));
    QTest::keyClick(keyboard(), Qt::Key_Return);
    if (till.shown<Form7>())
        return till.fail(QStringLiteral("Enter on the number box left the manager up"));
    if (till.s().CurrentStn != parkedSlot)
        return till.fail(QStringLiteral("Enter resumed slot %1, not %2").arg(till.s().CurrentStn).arg(parkedSlot));
    Till::Payment cash;
    cash.cash = -1;
    // The manager's OK after it resumes the other one.
    if (!till.sellByScan(parked, QStringLiteral("4000000000341"), QStringLiteral("Granola Bar"))
        || !till.doneAndPay(parked, cash))
        return false;
    return till.doneAndPay(other, cash);
}

// The sales of a day: `plain` plain sales and the events asked for among them.
inline bool sellDay(Till& till, int plain, unsigned events, int firstIndex = 0)
{
    for (int n = 0; n < plain; ++n) {
        const int i = firstIndex + n;
        if (!plainSale(till, i))
            return false;
        switch (n) {
        case 3:
            if (events & Refund) {
                // An item brought back: a quantity of -1, paid back in cash.
                Sale sale;
                sale.what = QStringLiteral("refund");
                if (!till.sellByButton(sale, QStringLiteral("Coffee"), QStringLiteral("Espresso"), -1))
                    return false;
                if (!till.doneAndPay(sale, {}))
                    return false;
            }
            break;
        case 5:
            if (events & ChargeWithDiscount) {
                Sale sale;
                sale.what = QStringLiteral("charge to Rivera");
                sale.normalDiscount = 10;
                Till::Payment p;
                p.customer = QStringLiteral("Rivera");
                if (!till.sellByScan(sale, QStringLiteral("4000000000242"), QStringLiteral("Banana Bread"), 3)
                    || !till.sellByScan(sale, QStringLiteral("4000000000051"), QStringLiteral("Flat White"), 2)
                    || !till.doneAndPay(sale, p))
                    return false;
            }
            break;
        case 7:
            if (events & JobCosting) {
                // The next sale is job costing, chosen on the manager; then back to sales.
                Sale sale;
                sale.what = QStringLiteral("job costing");
                sale.end = Sale::End::JobCosting;
                if (!till.toTouchScreen())
                    return false;
                QTest::keyClick(keyboard(), Qt::Key_F5);
                till.atNextManager = [](Form7& m) { QTest::mouseClick(m.Option4, Qt::LeftButton); };
                if (!till.managerOk()
                    || !till.sellByButton(sale, QStringLiteral("Snacks"), QStringLiteral("Crisps Salted"), 4))
                    return false;
                till.atNextManager = [](Form7& m) { QTest::mouseClick(m.Option1, Qt::LeftButton); };
                if (!till.doneAndPay(sale, {}))
                    return false;
            }
            break;
        case 9:
            if (events & Cancel) {
                Sale sale;
                sale.what = QStringLiteral("cancelled sale");
                sale.end = Sale::End::Cancelled;
                if (!till.sellByButton(sale, QStringLiteral("Tea"), QStringLiteral("Earl Grey"), 1))
                    return false;
                if (!till.done())
                    return till.fail(QStringLiteral("cancel: no Transaction Details"));
                QTest::keyClick(keyboard(), Qt::Key_F5);
                if (till.shown<Form17>())
                    return till.fail(QStringLiteral("Cancel [F5] left Transaction Details up"));
                till.sales << sale;
                if (till.shown<Form7>() && !till.managerOk())
                    return false;
            }
            break;
        case 11:
            if (events & ParkAndNewSlot) {
                // A sale parked in its slot (F5, New), another sold in the new slot, then
                // the parked one resumed by the manager's OK, added to and completed.
                Sale parked;
                parked.what = QStringLiteral("parked sale");
                if (!till.sellByButton(parked, QStringLiteral("Bakery"), QStringLiteral("Croissant"), 2)
                    || !till.sellByButton(parked, QStringLiteral("Coffee"), QStringLiteral("Americano"), 1))
                    return false;
                QTest::keyClick(keyboard(), Qt::Key_F5);
                till.atNextManager = [](Form7& m) { QTest::mouseClick(m.Command4, Qt::LeftButton); };
                if (!till.managerOk())
                    return false;
                Sale other;
                other.what = QStringLiteral("sale in a new slot");
                Till::Payment cash;
                cash.cash = -1;
                if (!till.sellByScan(other, QStringLiteral("4000000000426"), QStringLiteral("Sparkling Water"), 1)
                    || !till.doneAndPay(other, cash))
                    return false;
                // The manager's OK resumed the parked sale onto the schedule.
                if (!till.sellByScan(parked, QStringLiteral("4000000000341"), QStringLiteral("Granola Bar"), 1)
                    || !till.doneAndPay(parked, cash))
                    return false;
            }
            break;
        case 13:
            if (events & ResetSerial) {
                qint32 highest = 0;
                for (const Sale& s : till.sales)
                    highest = std::max(highest, s.number);
                till.resetTo = highest + 50;
                if (!till.resetSerialNumber(till.resetTo, AdminPassword))
                    return false;
                till.resetAtSale = int(till.sales.size());
            }
            break;
        case 15:
            if (events & Reprint) {
                if (till.sales.size() < 3 || !till.reprint(till.sales.at(2).number))
                    return false;
            }
            break;
        case 17:
            if (events & AccountPayment) {
                if (!till.accountPayment(QStringLiteral("Rivera"), 12.5))
                    return false;
            }
            break;
        case 19:
            if (events & Charge) {
                Sale sale;
                sale.what = QStringLiteral("charge to Okafor");
                Till::Payment p;
                p.customer = QStringLiteral("Okafor");
                if (!till.sellByButton(sale, QStringLiteral("Drinks"), QStringLiteral("Orange Juice"), 2)
                    || !till.doneAndPay(sale, p))
                    return false;
            }
            break;
        case 21:
            if (events & QuickSell) {
                if (!till.setQuickSell(true, AdminPassword))
                    return false;
                for (int k = 0; k < 2; ++k) {
                    Sale sale;
                    sale.what = QStringLiteral("QuickSell sale %1").arg(k + 1);
                    if (!sellLines(till, sale, i + k) || !till.quickSale(sale))
                        return till.fail(sale.what + QStringLiteral(": ") + till.error);
                }
                if (!till.setQuickSell(false, AdminPassword))
                    return false;
            }
            break;
        case 23:
            if ((events & ScansAfterSideButtons) && !scansAfterSideButtons(till))
                return false;
            break;
        case 25:
            if ((events & ResumeWithEnter) && !resumeWithEnter(till))
                return false;
            break;
        default: break;
        }
    }
    return true;
}


// The reports of the day drawn and exported by `till`, against the stored sales.
inline QStringList reportFaults(Till& till, const QString& symbol)
{
    const ReportTotals r = reportTotals(till, AdminPassword);
    if (!r.error.isEmpty())
        return {r.error};
    QStringList faults;
    Database& salesDb = till.db(DataFile::Sales);
    const double amount = salesDb.scalar(QStringLiteral("SELECT COALESCE(SUM(\"PriceTaxed\"), 0) FROM \"Transactions\"")).toDouble();
    const double due = salesDb.scalar(QStringLiteral("SELECT COALESCE(SUM(\"TotalTaxed\"), 0) FROM \"Summary\"")).toDouble();
    const auto agree = [&](const QString& what, const QString& shown, double expected) {
        if (shown != written(expected, symbol))
            faults << QStringLiteral("%1 shows %2, the stored sales %3").arg(what, shown, written(expected, symbol));
    };
    agree(QStringLiteral("Sales Records"), r.recordsAmount, amount);
    agree(QStringLiteral("Sales Summary gross"), r.summaryGross, amount);
    agree(QStringLiteral("Sales Summary total"), r.summaryDue, due);
    agree(QStringLiteral("the Sales Records export"), written(r.exportAmount, symbol), amount);
    agree(QStringLiteral("the Sales Summary export's gross"), written(r.exportGross, symbol), amount);
    agree(QStringLiteral("the Sales Summary export's total"), written(r.exportDue, symbol), due);
    return faults;
}

inline int storedCount(const QList<Sale>& sales)
{
    int stored = 0;
    for (const Sale& s : sales)
        stored += s.end == Sale::End::Stored ? 1 : 0;
    return stored;
}

// Prints every finding, so that a run shows all that disagreed, not only the first.
inline void tell(const QString& title, const QStringList& found)
{
    if (!found.isEmpty())
        qInfo("%s:\n  %s", qPrintable(title), qPrintable(found.join(QStringLiteral("\n  "))));
}

inline QString firstOf(const QStringList& found)
{
    return found.mid(0, 6).join(QLatin1Char('\n'));
}


// A data column "symbol": the decimal point, then the comma.
using qvtest::bothDecimalSymbols;

// A check still known to fail is expected to; once a mend makes it pass, the run says
// that its mark is to go rather than failing, so that the mend can land while the marks
// are taken off after it.
inline void expectFailWhileKnown(const QString& reason, bool passes)
{
    if (reason.isEmpty())
        return;
    if (passes) {
        qInfo("now passes, its expected-fail mark is to go: %s", qPrintable(reason));
        return;
    }
    QEXPECT_FAIL("", qPrintable(reason), Continue);
}

// The findings of a day checked one by one; `expected` names the ones still known to
// fail, each with its reason.
inline void verify(const Findings& f, const QStringList& reports, const QStringList& road, const QStringList& quickSell,
                   const QMap<QString, QString>& expected = {})
{
    const std::pair<const char*, const QStringList*> found[] = {
        {"Numbers", &f.numbers},   {"Lines", &f.lines},           {"Receipts", &f.receipts},
        {"Till", &f.till},         {"Accounts", &f.accounts},     {"Standard discount", &f.discount},
        {"Stock", &f.stock},
        {"QuickSell", &quickSell}, {"Reports", &reports},         {"Road", &road}};
    for (const auto& [title, list] : found)
        tell(QLatin1String(title), *list);
    for (const auto& [title, list] : found) {
        const QString reason = expected.value(QLatin1String(title));
        expectFailWhileKnown(reason, list->isEmpty());
        QVERIFY2(list->isEmpty(), qPrintable(QLatin1String(title) + QStringLiteral(": ") + firstOf(*list)));
    }
}

} // namespace day
