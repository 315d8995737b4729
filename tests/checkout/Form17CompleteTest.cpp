#include "checkout/CurrConvert.h"
#include "checkout/Form17.h"
#include "checkout/Form58.h"
#include "checkout/NumLock.h"
#include "checkout/TransComplete.h"
#include "shell/Form14.h"
#include "core/WizardPanel.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "platform/Printers.h"
#include "printing/Form21.h"
#include "printing/TransactionPrinting.h"
#include "sale/items/Form55.h"
#include "registers/Form11.h"
#include "sale/tools/Calculator.h"
#include "sale/tools/Keypad.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/TouchWindowFixture.h"
#include "support/DecimalSymbols.h"
#include "support/CanvasTexts.h"
#include "support/PseudoTerminal.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace qv;
using namespace qvtest;
using namespace touchwin;

namespace {

// A shop with three items on the first page (by name: Cake 12.33, Mug 5.00 with 10% tax,
// Tea 1.10 with 10% tax), cash rounding to 0.05 and the decimal symbol given.
void prepareShop(TestApp& t, const QString& symbol = QStringLiteral("."))
{
    prepare(t);
    App& a = t.app();
    const std::pair<int, const char*> texts[] = {
        {1, "&OK"}, {100, "&Next"}, {656, "Cash"}, {658, "Credit Card"}, {659, "EFTPOS"}, {660, "Other"},
        {681, "Job Costing"}, {699, "Transaction Complete"}, {802, "Owing"}, {985, "Cash Sale"},
        {1031, "Charge (Invoice)"}, {1032, "Refund"}, {1099, "completed"}, {1213, "Enter the card amount first."},
        {1214, "The card number"}, {1215, "is valid."}, {1216, "This card number is not valid:"},
        {1217, "EFTPOS is off."}, {1218, "Not approved."}, {1219, "Underpaid."}, {1279, "Drawer failed."},
        {1286, "Above the customer's credit limit."}, {1291, "Cancel this transaction?"}, {1304, "Continue?"},
        {1305, "Send EFTPOS"}, {1307, "Approved?"}, {1308, "EFTPOS amount "}, {2190, "Not stored."},
        {2192, "Change"}, {2476, "Above the card floor limit."}};
    for (const auto& [n, text] : texts)
        a.language().setText(n, QString::fromUtf8(text));
    t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("DecimalType"), symbol},
                                                   {QStringLiteral("RoundDoll"), 0.05},
                                                   {QStringLiteral("FloorLimit"), 1000.0}});
    t.dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"AutoReturn\" = 1"));
    t.addItem({{QStringLiteral("Item"), QStringLiteral("Cake")},
               {QStringLiteral("Group"), QStringLiteral("G01")},
               {QStringLiteral("PriceExclTax"), 12.33},
               {QStringLiteral("PriceInclTax"), 12.33},
               {QStringLiteral("StockCount"), 10.0}});
    t.addItem({{QStringLiteral("Item"), QStringLiteral("Mug")},
               {QStringLiteral("Group"), QStringLiteral("G01")},
               {QStringLiteral("PriceExclTax"), 5.0},
               {QStringLiteral("PriceInclTax"), 5.5},
               {QStringLiteral("TaxRate"), 10.0},
               {QStringLiteral("StockCount"), 10.0}});
    t.insertRow(DataFile::Customer, QStringLiteral("Customers"),
                {{QStringLiteral("CustNo"), QStringLiteral("C7")},
                 {QStringLiteral("Surname"), QStringLiteral("Jones")},
                 {QStringLiteral("N10"), 1},
                 {QStringLiteral("Balance"), 0.0}});
}

// A drawer on a serial port: code 7 sent `pulses` times; with `withoutPrint` it opens
// after a cash sale or refund even with printing off.
void drawerOnPort(TestApp& t, const PseudoTerminal& drawer, int pulses, bool withoutPrint = true)
{
    t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("Drawer"), 1},
                                                   {QStringLiteral("YN8"), 0},
                                                   {QStringLiteral("KickWithoutPrint"), withoutPrint ? 1 : 0},
                                                   {QStringLiteral("DOpening"), QStringLiteral("7")},
                                                   {QStringLiteral("DrawerASCII"), QStringLiteral("Chr")},
                                                   {QStringLiteral("Group10"), QString::number(pulses)}});
    t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global3\" SET \"DCommPort\" = ?"), {drawer.path()});
    t.app().settings().load();
}

void sell(TestApp& t, Touch2& screen, int slot, const QString& quantity)
{
    QTest::mouseClick(screen.itemButton(slot), Qt::LeftButton);
    Form55* pc = t.app().loadedForm<Form55>();
    QVERIFY(pc && pc->isVisible());
    pc->LineQuantity->setText(quantity);
    QTest::mouseClick(pc->Image1, Qt::LeftButton);
    QVERIFY(!pc->isVisible());
}

// Sells the lines and presses Done: Transaction Details is up.
Form17& atDetails(TestApp& t, Touch2& screen, int slot, const QString& quantity)
{
    sell(t, screen, slot, quantity);
    QTest::keyClick(screen.Text18, Qt::Key_F12);
    Form17* details = t.app().loadedForm<Form17>();
    Q_ASSERT(details && details->isVisible());
    return *details;
}

// Types an amount into a box the way an operator does: the whole text replaced.
void typeInto(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

// What holds the keyboard once the event loop has run, as the next key finds it.
QWidget* keyboard()
{
    QCoreApplication::processEvents();
    return QApplication::focusWidget();
}

// A click on a check box's own box.
void clickBox(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

QString money(const QString& text, const QString& symbol)
{
    QString out = text;
    return out.replace(QLatin1Char('.'), symbol);
}

double field(TestApp& t, DataFile file, const QString& table, const char* name)
{
    return t.db(file).scalar(QStringLiteral("SELECT \"%1\" FROM %2").arg(QLatin1String(name), quoteIdentifier(table))).toDouble();
}

// OK pressed, the Done confirmation up; Enter on it goes back to the sale screen.
void completeAndContinue(TestApp& t, Form17& details)
{
    QTest::mouseClick(details.Command3, Qt::LeftButton);
    TransComplete* done = t.app().loadedForm<TransComplete>();
    QVERIFY(done && done->isVisible());
    QVERIFY(done->windowTitle().contains(QString::number(t.app().state().CurrentRefNumber)));
    QVERIFY(!t.app().loadedForm<Form17>());
    QTest::keyClick(done, Qt::Key_Return);
    QVERIFY(!t.app().loadedForm<TransComplete>());
}

// Charge (Invoice) chosen in the type list: the customer register comes up over the
// disabled window, and its OK hands the first customer (C7 Jones) to the sale.
void chooseCharge(TestApp& t, Form17& details)
{
    details.TransactionType->setFocus();
    QTest::keyClick(details.TransactionType, Qt::Key_Down);
    QCOMPARE(details.TransactionType->currentText(), QStringLiteral("Charge (Invoice)"));
    Form11* customers = t.app().loadedForm<Form11>();
    QVERIFY(customers && customers->isVisible());
    QVERIFY(!details.isEnabled());
    QCOMPARE(customers->Text1->text(), QStringLiteral("Jones"));
    QTest::mouseClick(customers->Command1, Qt::LeftButton);
    QVERIFY(details.isEnabled());
    QCOMPARE(t.app().state().SaleCustomer.toString(), QStringLiteral("C7"));
}

// The Main Menu's Regenerate Transaction on the first stored transaction: the list, then
// its OK (`beforeOk` runs in between); Transaction Details is up for the reprint.
Form17& regenerate(TestApp& t, const std::function<void()>& beforeOk = {})
{
    App& a = t.app();
    t.dialogs().clear();
    Form14& menu = a.form<Form14>();
    a.show(menu);
    QTest::mouseClick(menu.Command4, Qt::LeftButton);
    Q_ASSERT(menu.List1->count() > 0);
    menu.List1->setCurrentRow(0);
    if (beforeOk)
        beforeOk();
    QTest::mouseClick(menu.Command22, Qt::LeftButton);
    Form17* details = a.loadedForm<Form17>();
    Q_ASSERT(details && details->isVisible());
    Q_ASSERT(a.state().RegeneratingTransaction == 1);
    return *details;
}

// The interlock switched on as the Networking page stores it: the start takes it, with
// flag 1 in a file of the test's folder.
void useFlagFile(TestApp& t)
{
    storeSetting(t, QStringLiteral("MultiUserInterlockOn"), 1);
}

// Notes, each time the customer register is shown, whether this station holds flag 1.
class FlagWatch : public QObject
{
public:
    explicit FlagWatch(App& app)
        : m_app(app)
    {}
    QList<bool> heldWhileRegisterShown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("Form11"))
            heldWhileRegisterShown << Interlock::of(m_app).holds(1);
        return QObject::eventFilter(watched, event);
    }

private:
    App& m_app;
};

} // namespace

class Form17CompleteTest : public QObject
{
    Q_OBJECT

private slots:
    // A cash sale of 12.33 paid with 20 in cash, rounded to 0.05 by each mode, under both
    // decimal symbols: the stored summary, the line, the till and the way back to the sale
    // screen with its entry box holding the keyboard.
    void cashSaleRounded_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("change");
        for (const QString symbol : {QStringLiteral("."), QStringLiteral(",")}) {
            QTest::addRow("up %s", qPrintable(symbol)) << symbol << 1 << QStringLiteral("12.35") << QStringLiteral("7.65");
            QTest::addRow("down %s", qPrintable(symbol)) << symbol << 2 << QStringLiteral("12.30") << QStringLiteral("7.70");
            QTest::addRow("nearest %s", qPrintable(symbol)) << symbol << 3 << QStringLiteral("12.35") << QStringLiteral("7.65");
        }
    }
    void cashSaleRounded()
    {
        QFETCH(QString, symbol);
        QFETCH(int, mode);
        QFETCH(QString, due);
        QFETCH(QString, change);
        TestApp t;
        prepareShop(t, symbol);
        App& a = t.app();
        storeCashRounding(t, mode);
        Touch2& screen = open<Touch2>(t);
        Form17& details = atDetails(t, screen, 0, QStringLiteral("1"));
        QCOMPARE(details.AmountDue->text(), money(QStringLiteral("12.33"), symbol));
        QCOMPARE(details.focusWidget(), details.CashTendered);
        // Nothing received: not rounded yet.
        QCOMPARE(details.OwingOrChange->text(), money(QStringLiteral("-12.33"), symbol));

        typeInto(details.CashTendered, QStringLiteral("20"));
        QCOMPARE(details.AmountDue->text(), money(due, symbol));
        QCOMPARE(details.OwingOrChange->text(), money(change, symbol));
        QCOMPARE(details.Label2->text(), QStringLiteral("Change"));

        completeAndContinue(t, details);
        const QVariantMap summary = t.row(DataFile::Sales, QStringLiteral("Summary"));
        QCOMPARE(summary.value(QStringLiteral("TotalTaxed")).toDouble(), due.toDouble());
        QCOMPARE(summary.value(QStringLiteral("CashPd")).toDouble(), 20.0);
        QCOMPARE(summary.value(QStringLiteral("Type")).toString(), QStringLiteral("Cash Sale"));
        QCOMPARE(summary.value(QStringLiteral("RefNumber")).toInt(), a.state().CurrentRefNumber);
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Transactions")).size(), 1);
        QCOMPARE(field(t, DataFile::Prefs, QStringLiteral("Global3"), "N1"), due.toDouble());
        QCOMPARE(field(t, DataFile::Prefs, QStringLiteral("Global3"), "Turnover"), due.toDouble());
        QVERIFY(t.rows(DataFile::LocalTmp, QStringLiteral("Temporary")).isEmpty());
        QCOMPARE(a.state().RunningTotal, 0.0);
        QVERIFY(!Interlock::of(a).holds(1) && !Interlock::of(a).holds(2) && !Interlock::of(a).holds(3));
        // Back at the sale screen: behind the transaction manager when it comes up, else
        // with its entry box holding the keyboard for the next scan.
        QVERIFY(screen.isVisible());
        Form* manager = nullptr;
        for (Form* f : a.loadedForms())
            if (f->objectName() == QLatin1String("Form7") && f->isVisible())
                manager = f;
        if (manager) {
            QVERIFY(!screen.isEnabled());
        } else {
            QVERIFY(screen.isEnabled());
            QCOMPARE(screen.focusWidget(), screen.Text18);
        }
    }

    // Discount [F9]: 10 % of a gross of 24.66 through the calculator; more discount than
    // the sale is refused and the calculator stays open.
    void discountThroughTheCalculator()
    {
        TestApp t;
        prepareShop(t);
        t.app().language().setText(1254, QStringLiteral("The discount is too large."));
        Touch2& screen = open<Touch2>(t);
        Form17& details = atDetails(t, screen, 0, QStringLiteral("2"));
        QCOMPARE(details.GrossAmount->text(), QStringLiteral("24.66"));
        QTest::keyClick(details.CashTendered, Qt::Key_F9);
        Form58* calculator = t.app().loadedForm<Form58>();
        QVERIFY(calculator && calculator->isVisible());
        QVERIFY(!details.isEnabled());
        QCOMPARE(calculator->DiscountGrossTotal->text(), QStringLiteral("24.66"));

        QTest::mouseClick(calculator->Option2, Qt::LeftButton);
        QTest::keyClicks(calculator->DiscountAmountEntry, QStringLiteral("30"));
        QCOMPARE(calculator->NetTotalEntry->text(), QStringLiteral("-5.34"));
        t.dialogs().clear();
        QTest::mouseClick(calculator->Command1, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1254});
        QVERIFY(calculator->isVisible());
        QCOMPARE(details.SaleDiscount->text(), QStringLiteral("0"));

        QTest::mouseClick(calculator->Option1, Qt::LeftButton);
        calculator->DiscountPercentEntry->lineEdit()->selectAll();
        QTest::keyClicks(calculator->DiscountPercentEntry->lineEdit(), QStringLiteral("10"));
        QCOMPARE(calculator->DiscountAmount->text(), QStringLiteral("2.47"));
        QCOMPARE(calculator->NetTotalEntry->text(), QStringLiteral("22.19"));
        QTest::mouseClick(calculator->Command1, Qt::LeftButton);
        QVERIFY(!t.app().loadedForm<Form58>());
        QVERIFY(details.isEnabled());
        QCOMPARE(details.SaleDiscount->text(), QStringLiteral("-2.47"));
        QCOMPARE(details.AmountDue->text(), QStringLiteral("22.19"));
        QCOMPARE(details.focusWidget(), details.CashTendered);

        typeInto(details.CashTendered, QStringLiteral("22.19"));
        completeAndContinue(t, details);
        const QVariantMap summary = t.row(DataFile::Sales, QStringLiteral("Summary"));
        QCOMPARE(summary.value(QStringLiteral("Discount")).toDouble(), -2.47);
        QCOMPARE(summary.value(QStringLiteral("TotalTaxed")).toDouble(), 22.19);
        QCOMPARE(summary.value(QStringLiteral("Net")).toDouble(), 22.19);
    }

    // The automatic discount by the five turnover steps: the highest step whose threshold
    // the gross is strictly above gives its percentage; a gross equal to a threshold does
    // not reach it. Chosen by a click on the option, taken by OK.
    void automaticDiscount_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("mugs"); // 5.00 each excluding tax
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("due");
        QTest::newRow("at a threshold") << QStringLiteral(".") << QStringLiteral("20") << QStringLiteral("2.00")
                                        << QStringLiteral("107.80");
        QTest::newRow("above it") << QStringLiteral(",") << QStringLiteral("21") << QStringLiteral("5.25")
                                  << QStringLiteral("109.73");
        QTest::newRow("below every step") << QStringLiteral(".") << QStringLiteral("8") << QStringLiteral("0.00")
                                          << QStringLiteral("44.00");
    }
    void automaticDiscount()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, mugs);
        QFETCH(QString, discount);
        QFETCH(QString, due);
        TestApp t;
        prepareShop(t, symbol);
        QVariantMap steps{{QStringLiteral("DCYN"), 1}};
        const double thresholds[5] = {50, 100, 200, 500, 1000}, percents[5] = {2, 5, 7.5, 10, 15};
        for (int i = 0; i < 5; ++i) {
            steps.insert(QStringLiteral("DCDoll%1").arg(i + 1), thresholds[i]);
            steps.insert(QStringLiteral("DCPerc%1").arg(i + 1), percents[i]);
        }
        t.writeSettingsRow(QStringLiteral("Global3"), steps);
        t.app().settings().load();
        Touch2& screen = open<Touch2>(t);
        Form17& details = atDetails(t, screen, 1, mugs);
        QTest::keyClick(details.CashTendered, Qt::Key_F9);
        Form58* calculator = t.app().loadedForm<Form58>();
        QVERIFY(calculator && calculator->isVisible());
        QVERIFY(calculator->Option3->isEnabled());
        QTest::mouseClick(calculator->Option3, Qt::LeftButton);
        QVERIFY(!calculator->DiscountPercentEntry->isEnabled());
        QCOMPARE(calculator->DiscountAmount->text(), money(discount, symbol));
        QTest::mouseClick(calculator->Command1, Qt::LeftButton);
        QVERIFY(!t.app().loadedForm<Form58>());
        QCOMPARE(details.SaleDiscount->text(), money(discount == QLatin1String("0.00") ? discount : QStringLiteral("-") + discount, symbol));
        QCOMPARE(details.AmountDue->text(), money(due, symbol));
        QCOMPARE(keyboard(), details.CashTendered);
    }

    // Toggle taxes turns the fees into the view including tax and back, the chain follows
    // in that view, and OK stores the sale in the view excluding tax whatever was shown.
    void taxViewToggled_data()
    {
        qvtest::bothDecimalSymbols();
    }
    void taxViewToggled()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepareShop(t, symbol);
        Touch2& screen = open<Touch2>(t);
        // 20 mugs: 100.00 excluding tax, 110.00 including it.
        Form17& details = atDetails(t, screen, 1, QStringLiteral("20"));
        typeInto(details.FeesAmount, QStringLiteral("10"));
        typeInto(details.CashOutAmount, QStringLiteral("20"));
        QCOMPARE(details.GrossAmount->text(), money(QStringLiteral("110.00"), symbol));
        QCOMPARE(details.UnroundedTotal->text(), money(QStringLiteral("141.00"), symbol));
        QCOMPARE(details.TotalExclTax->text(), money(QStringLiteral("130.00"), symbol));
        QCOMPARE(details.Frame2->title(), QStringLiteral("Charges Excl Tax"));

        clickBox(details.Check204);
        QCOMPARE(details.FeesAmount->text(), money(QStringLiteral("11.00"), symbol));
        QCOMPARE(details.GrossAmount->text(), money(QStringLiteral("121.00"), symbol));
        QCOMPARE(details.NetAmount->text(), money(QStringLiteral("121.00"), symbol));
        QCOMPARE(details.UnroundedTotal->text(), money(QStringLiteral("141.00"), symbol));
        QCOMPARE(details.TotalExclTax->text(), money(QStringLiteral("130.00"), symbol));
        QCOMPARE(details.TaxAmount->text(), money(QStringLiteral("11.00"), symbol));
        QCOMPARE(details.Frame2->title(), QStringLiteral("Charges Incl Tax"));
        QVERIFY(t.app().settings().flag(QStringLiteral("TaxToggleOn")));

        typeInto(details.CashTendered, QStringLiteral("141"));
        completeAndContinue(t, details);
        const QVariantMap summary = t.row(DataFile::Sales, QStringLiteral("Summary"));
        QCOMPARE(summary.value(QStringLiteral("Other")).toDouble(), 10.0);
        QCOMPARE(summary.value(QStringLiteral("Gross_")).toDouble(), 110.0);
        QCOMPARE(summary.value(QStringLiteral("TotalTaxed")).toDouble(), 141.0);
        QVERIFY(!t.app().settings().flag(QStringLiteral("TaxToggleOn")));
    }

    // A cheque brings the default cheque fee into the fees; no cheque, no fee.
    void chequeFeeFollowsTheCheque()
    {
        TestApp t;
        prepareShop(t, QStringLiteral(","));
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("Fee"), 2.5}});
        t.app().settings().load();
        Touch2& screen = open<Touch2>(t);
        Form17& details = atDetails(t, screen, 0, QStringLiteral("1"));
        typeInto(details.ChequeTendered, QStringLiteral("10"));
        QCOMPARE(details.FeesAmount->text(), QStringLiteral("2,50"));
        QCOMPARE(details.AmountDue->text(), QStringLiteral("14,83"));
        typeInto(details.ChequeTendered, QStringLiteral("0"));
        QCOMPARE(details.FeesAmount->text(), QStringLiteral("0,00"));
        QCOMPARE(details.AmountDue->text(), QStringLiteral("12,33"));
    }

    // F12 makes the sale a charge: the amount due is received on account and the
    // customer register comes up to choose the account; its Cancel leaves the sale
    // without a customer and hands the keyboard back.
    void f12MakesTheSaleACharge()
    {
        TestApp t;
        prepareShop(t);
        Touch2& screen = open<Touch2>(t);
        Form17& details = atDetails(t, screen, 0, QStringLiteral("1"));
        QTest::keyClick(details.CashTendered, Qt::Key_F12);
        QCOMPARE(details.TransactionType->currentText(), QStringLiteral("Charge (Invoice)"));
        QCOMPARE(details.ReceivedAmount->text(), QStringLiteral("12.33"));
        QVERIFY(!details.CashTendered->isEnabled());
        Form11* customers = t.app().loadedForm<Form11>();
        QVERIFY(customers && customers->isVisible());
        QVERIFY(!details.isEnabled());
        QTest::mouseClick(customers->Command7, Qt::LeftButton);
        QVERIFY(details.isEnabled());
        QVERIFY(keyboard() && details.isAncestorOf(keyboard()));
    }

    // The TouchPad types into the box touched last; the calculator, which this program
    // does not have, says so and gives the keyboard back to the cash box; Title and Footers
    // opens its window while printing is on, and its OK hands the keyboard back.
    void toolButtons()
    {
        TestApp t;
        prepareShop(t);
        Touch2& screen = open<Touch2>(t);
        Form17& details = atDetails(t, screen, 0, QStringLiteral("1"));
        QCOMPARE(keyboard(), details.CashTendered);
        QTest::mouseClick(details.TransactionDetailsText, Qt::LeftButton);
        QTest::mouseClick(details.Command17, Qt::LeftButton);
        Keypad* keypad = t.app().loadedForm<Keypad>();
        QVERIFY(keypad && keypad->isVisible());
        QVERIFY(!details.isEnabled());
        QTest::keyClicks(keyboard(), QStringLiteral("Table 5"));
        QTest::mouseClick(keypad->key(49), Qt::LeftButton);
        QVERIFY(details.isEnabled());
        QCOMPARE(details.TransactionDetailsText->text(), QStringLiteral("Table 5"));
        QVERIFY(details.PaymentsText->text().endsWith(QStringLiteral("Table 5")));
        // The calculator waits in front; its Close gives the cash box the keyboard back.
        t.dialogs().clear();
        QTest::mouseClick(details.Image10, Qt::LeftButton);
        Calculator* calculator = t.app().loadedForm<Calculator>();
        QVERIFY(calculator && calculator->isVisible());
        QVERIFY(!details.isEnabled());
        QTest::mouseClick(calculator->OK, Qt::LeftButton);
        QVERIFY(t.dialogs().calls.isEmpty());
        QVERIFY(details.isEnabled());
        QCOMPARE(keyboard(), details.CashTendered);
        // Printing off: nothing to title.
        t.dialogs().clear();
        details.OpenTitlesAndFooters();
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1220});
        QVERIFY(!t.app().loadedForm<Form21>());

        QTest::mouseClick(details.Command9, Qt::LeftButton);
        QVERIFY(details.Command5->isEnabled());
        QTest::mouseClick(details.Command5, Qt::LeftButton);
        Form21* titles = t.app().loadedForm<Form21>();
        QVERIFY(titles && titles->isVisible());
        QVERIFY(!details.isEnabled());
        QCOMPARE(titles->Text8->text(), t.app().form<Form21>().TransactionTitleText());
        QTest::mouseClick(titles->Command1, Qt::LeftButton);
        QVERIFY(details.isEnabled());
        QCOMPARE(keyboard(), details.CashTendered);
    }

    // Toggle Printers steps off, A, B, both, off; the copies box proposes two copies for
    // both printers, and the completion prints as many copies as the box says.
    void printersToggledAndCopiesPrinted()
    {
        TestApp t;
        prepareShop(t);
        printingSession(t.app()).recordOnly = true;
        Touch2& screen = open<Touch2>(t);
        Form17& details = atDetails(t, screen, 0, QStringLiteral("1"));
        QCOMPARE(details.Label25->text(), QStringLiteral("Printing is OFF"));
        QVERIFY(!details.Combo2->isEnabled());
        const QStringList steps{QStringLiteral("Printer A selected"), QStringLiteral("Printer B selected"),
                                QStringLiteral("Printers A and B"), QStringLiteral("Printing is OFF")};
        for (const QString& step : steps) {
            QTest::mouseClick(details.Command9, Qt::LeftButton);
            QCOMPARE(details.Label25->text(), step);
            QCOMPARE(keyboard(), details.CashTendered);
        }
        QCOMPARE(details.Combo2->currentText(), QStringLiteral("1"));
        QVERIFY(!t.app().settings().flag(QStringLiteral("SalesPrintingOn")));
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(details.Command9, Qt::LeftButton);
        QCOMPARE(details.Combo2->currentText(), QStringLiteral("2"));
        details.Combo2->lineEdit()->selectAll();
        QTest::keyClicks(details.Combo2->lineEdit(), QStringLiteral("x3"));
        QCOMPARE(details.Combo2->currentText(), QStringLiteral("3"));
        typeInto(details.CashTendered, QStringLiteral("20"));
        completeAndContinue(t, details);
        const auto& copies = printingSession(t.app()).recorded;
        QCOMPARE(int(copies.size()), 3);
    }

    // Where no printer is installed each receipt is written as a file and the operator is
    // told where. The flags the storing took are given back before that message: the other
    // tills do not wait on this one's OK, and the next sale here stores as well.
    void flagsAreGivenBackBeforeThePrintIsTold()
    {
        if (!Printers::names().isEmpty())
            QSKIP("a printer is installed: the receipt goes to it without a message");
        TestApp t;
        prepareShop(t);
        App& a = t.app();
        useFlagFile(t);
        Touch2& screen = open<Touch2>(t);
        QList<bool> heldWhileTold;
        t.dialogs().whileShown = [&](const Message& m) {
            if (m.number == 2231)
                heldWhileTold << (Interlock::of(a).holds(1) || Interlock::of(a).holds(2) || Interlock::of(a).holds(3));
        };
        for (int sale = 1; sale <= 2; ++sale) {
            // After a sale the transaction manager comes up; its OK opens the next.
            if (Form7* manager = road::manager(t))
                QTest::mouseClick(manager->Command1, Qt::LeftButton);
            Form17& details = atDetails(t, screen, 0, QStringLiteral("1"));
            if (!a.settings().flag(QStringLiteral("SalesPrintingOn")))
                QTest::mouseClick(details.Command9, Qt::LeftButton);
            typeInto(details.CashTendered, QStringLiteral("20"));
            completeAndContinue(t, details);
        }
        QCOMPARE(heldWhileTold, (QList<bool>{false, false}));
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary")).size(), 2);
        QCOMPARE(Interlock::readFlagFile(a.state().FlagFilePath1), 0);
    }

    // A reprint of a stored transaction moves no money: the drawer stays shut, though the
    // stored cash tender comes back and the reprint prints.
    void reprintOpensNoDrawer()
    {
        PseudoTerminal drawer;
        TestApp t;
        prepareShop(t);
        drawerOnPort(t, drawer, 1);
        printingSession(t.app()).recordOnly = true;
        Touch2& screen = open<Touch2>(t);
        Form17& sale = atDetails(t, screen, 0, QStringLiteral("1"));
        typeInto(sale.CashTendered, QStringLiteral("20"));
        completeAndContinue(t, sale);
        QCOMPARE(drawer.read(1, 300), QByteArray("\x07"));

        Form17& details = regenerate(t);
        QCOMPARE(details.CashTendered->text(), QStringLiteral("20.00"));
        QTest::mouseClick(details.Command3, Qt::LeftButton);
        QVERIFY(t.app().loadedForm<TransComplete>());
        QCOMPARE(int(printingSession(t.app()).recorded.size()), 1);
        QCOMPARE(drawer.read(1, 300), QByteArray());
        QCOMPARE(t.db(DataFile::Sales).scalar(QStringLiteral("SELECT COUNT(*) FROM \"Summary\"")).toInt(), 1);
    }

    // A reprint takes no payment: the charges, the tenders and the windows that would
    // change them are locked, also after a change of printers; printing that was off goes
    // to printer A; flag 1 is given back; the keyboard waits on OK, and Enter prints the
    // stored sale again under its own number, storing nothing. Both decimal symbols.
    void reprintOfACashSale_data()
    {
        bothDecimalSymbols();
    }
    void reprintOfACashSale()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepareShop(t, symbol);
        App& a = t.app();
        a.language().setText(746, QStringLiteral("Printing is OFF"));
        useFlagFile(t);
        printingSession(a).recordOnly = true;
        Touch2& screen = open<Touch2>(t);
        Form17& sale = atDetails(t, screen, 0, QStringLiteral("1"));
        typeInto(sale.CashTendered, QStringLiteral("20"));
        typeInto(sale.CashTenderDetails, QStringLiteral("two notes"));
        completeAndContinue(t, sale);
        const int ref = a.state().CurrentRefNumber;
        QVERIFY(!a.settings().flag(QStringLiteral("SalesPrintingOn")));

        Form17& details = regenerate(t);
        QCOMPARE(details.CashTendered->text(), money(QStringLiteral("20.00"), symbol));
        QCOMPARE(details.AmountDue->text(), money(QStringLiteral("12.33"), symbol));
        QCOMPARE(details.OwingOrChange->text(), money(QStringLiteral("7.67"), symbol));
        QCOMPARE(details.CashTenderDetails->text(), QStringLiteral("two notes"));
        QCOMPARE(details.TransactionType->currentText(), QStringLiteral("Cash Sale"));
        QVERIFY(t.dialogs().calls.isEmpty());
        QVERIFY(a.settings().flag(QStringLiteral("SalesPrintingOn")));
        QCOMPARE(a.state().PrintDestination, qint16(1));
        QVERIFY(details.Label25->text() != QStringLiteral("Printing is OFF"));
        QVERIFY(!Interlock::of(a).holds(1));
        QCOMPARE(Interlock::readFlagFile(a.state().FlagFilePath1), 0);
        const auto locked = [&] {
            const QList<QWidget*> controls{details.Frame2,        details.CashTendered,  details.ChequeTendered,
                                           details.CardTendered,  details.EftposTendered, details.OtherTendered,
                                           details.CashTenderDetails, details.Command11, details.Command13,
                                           details.Command17,     details.Command16,     details.Command12,
                                           details.Command5,      details.Check2};
            for (QWidget* w : controls)
                if (w->isEnabled())
                    return w->objectName();
            return QString();
        };
        QCOMPARE(locked(), QString());
        QCOMPARE(keyboard(), details.Command3);
        // Another printer: still nothing to change, and the keyboard back on OK.
        QTest::mouseClick(details.Command9, Qt::LeftButton);
        QCOMPARE(a.state().PrintDestination, qint16(2));
        QCOMPARE(locked(), QString());
        QCOMPARE(keyboard(), details.Command3);

        QTest::keyClick(keyboard(), Qt::Key_Return);
        QVERIFY(a.loadedForm<TransComplete>());
        QVERIFY(!a.loadedForm<Form17>());
        const QStringList printed = qvtest::printedTexts(t.app());
        QVERIFY2(printed.contains(money(QStringLiteral("20.00"), symbol)), qPrintable(printed.join(QLatin1Char('|'))));
        QVERIFY(printed.contains(QStringLiteral("CASH SALE")));
        QVERIFY(!printed.filter(QString::number(ref)).isEmpty());
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary")).size(), 1);
    }

    // A charge reprints as a charge: its customer is found by the register, which opens
    // and hands back by itself; flag 1 is held while the stored sale is read and given
    // back after; the type box, the figures and the print say charge. Both decimal symbols.
    void reprintOfAChargeIsACharge_data()
    {
        bothDecimalSymbols();
    }
    void reprintOfAChargeIsACharge()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepareShop(t, symbol);
        App& a = t.app();
        useFlagFile(t);
        // Printing on: Transaction Details prints to printer A unless told otherwise.
        a.settings().setValue(QStringLiteral("SalesPrintingOn"), true);
        printingSession(a).recordOnly = true;
        // Stored earlier: 2 mugs, 11.00 incl tax, charged to C7.
        t.insertRow(DataFile::Sales, QStringLiteral("Summary"),
                    {{"RefNumber", 9}, {"Type", "Charge (Invoice)"}, {"TotalTaxed", 11.0}, {"Recd", 11.0},
                     {"SaleDate", QStringLiteral("2026-03-04T10:30:00")}, {"Customer", "C7"},
                     {"Details", "Order 55"}, {"Payments", "C7  Order 55"}});
        t.insertRow(DataFile::Sales, QStringLiteral("Transactions"),
                    {{"RefNumber", 9}, {"Quantity", 2}, {"Price", 5.0}, {"Tax", 1.0}, {"Tax1", 1.0},
                     {"Description", "Mug"}, {"StockNo", "M1"}, {"Customer", "C7"}, {"Invoice", 1}});
        open<Touch2>(t);

        FlagWatch watch(a);
        qApp->installEventFilter(&watch);
        Form17& details = regenerate(t);
        qApp->removeEventFilter(&watch);
        QCOMPARE(watch.heldWhileRegisterShown, QList<bool>{true});
        QVERIFY(!Interlock::of(a).holds(1));
        QCOMPARE(Interlock::readFlagFile(a.state().FlagFilePath1), 0);
        Form11* customers = a.loadedForm<Form11>();
        QVERIFY(!customers || !customers->isVisible());
        QVERIFY(t.dialogs().calls.isEmpty());
        QCOMPARE(details.TransactionType->currentText(), QStringLiteral("Charge (Invoice)"));
        QCOMPARE(details.AmountDue->text(), money(QStringLiteral("11.00"), symbol));
        QCOMPARE(details.ReceivedAmount->text(), money(QStringLiteral("11.00"), symbol));
        QCOMPARE(details.CashTendered->text(), money(QStringLiteral("0.00"), symbol));
        QVERIFY(!details.CashTendered->isEnabled());
        QCOMPARE(details.PaymentsText->text(), QStringLiteral("C7  Order 55"));
        QCOMPARE(keyboard(), details.Command3);

        QTest::keyClick(keyboard(), Qt::Key_Return);
        QVERIFY(a.loadedForm<TransComplete>());
        const QStringList printed = qvtest::printedTexts(t.app());
        QVERIFY2(printed.contains(QStringLiteral("INVOICE")), qPrintable(printed.join(QLatin1Char('|'))));
        QVERIFY(!printed.contains(QStringLiteral("CASH SALE")));
        QVERIFY(printed.contains(money(QStringLiteral("11.00"), symbol)));
        QVERIFY(!printed.filter(QStringLiteral("Order 55")).isEmpty());
        // Nothing stored again, nothing posted.
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary")).size(), 1);
        QCOMPARE(t.rows(DataFile::Customer, QStringLiteral("InvoiceRecord")).size(), 0);
    }

    // The stored sale gone between the list and its OK: notice 1278, the window stays
    // with no tenders, flag 1 is given back and the keyboard waits on OK.
    void reprintOfASaleNoLongerStored()
    {
        TestApp t;
        prepareShop(t);
        App& a = t.app();
        useFlagFile(t);
        Touch2& screen = open<Touch2>(t);
        Form17& sale = atDetails(t, screen, 0, QStringLiteral("1"));
        typeInto(sale.CashTendered, QStringLiteral("20"));
        completeAndContinue(t, sale);
        Form17& details = regenerate(t, [&] { t.db(DataFile::Sales).exec(QStringLiteral("DELETE FROM \"Summary\"")); });
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1278});
        QVERIFY(details.isVisible());
        QCOMPARE(details.value(details.CashTendered), 0.0);
        QVERIFY(!details.CashTendered->isEnabled());
        QVERIFY(!Interlock::of(a).holds(1));
        QCOMPARE(Interlock::readFlagFile(a.state().FlagFilePath1), 0);
        QCOMPARE(keyboard(), details.Command3);
    }

    // A stored sale of nothing: the keyboard waits on Cancel, and Enter on it cancels the
    // reprint, the stored sale untouched.
    void reprintOfNothingWaitsOnCancel()
    {
        TestApp t;
        prepareShop(t);
        App& a = t.app();
        t.insertRow(DataFile::Sales, QStringLiteral("Summary"),
                    {{"RefNumber", 4}, {"Type", "Cash Sale"}, {"TotalTaxed", 0.0}, {"SaleDate", QStringLiteral("2026-03-04T10:30:00")}});
        t.insertRow(DataFile::Sales, QStringLiteral("Transactions"),
                    {{"RefNumber", 4}, {"Quantity", 1}, {"Price", 0.0}, {"Description", "Cake"}, {"StockNo", "C1"}});
        open<Touch2>(t);
        Form17& details = regenerate(t);
        QVERIFY(t.dialogs().calls.isEmpty());
        QCOMPARE(keyboard(), details.Command6);
        t.dialogs().answers.enqueue(Answer::Yes);
        QTest::keyClick(keyboard(), Qt::Key_Return);
        QCOMPARE(t.dialogs().messageNumbers().value(0), 1291);
        QVERIFY(!a.loadedForm<Form17>());
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary")).size(), 1);
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Transactions")).size(), 1);
    }

    // A sale paid in a foreign currency: the convertor shows what is owed in it, converts
    // what is handed over, and Apply puts the local amount into the cash tender with the
    // conversion as its details.
    void saleInAForeignCurrency()
    {
        TestApp t;
        prepareShop(t);
        t.app().language().setText(1097, QStringLiteral("@"));
        t.dbOf(DataFile::Prefs, QStringLiteral("conversion")).exec(QStringLiteral("UPDATE \"conversion\" SET \"Curr2\" = 'USD', \"Conv2\" = 2"));
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("YN6"), 1}});
        Touch2& screen = open<Touch2>(t);
        Form17& details = atDetails(t, screen, 0, QStringLiteral("1"));
        QTest::mouseClick(details.Command13, Qt::LeftButton);
        CurrConvert* convertor = t.app().loadedForm<CurrConvert>();
        QVERIFY(convertor && convertor->isVisible());
        QVERIFY(!details.isEnabled());
        QCOMPARE(convertor->Prices[1]->text(), QStringLiteral("24.66"));
        QVERIFY(!convertor->Command2->isEnabled());
        QTest::keyClicks(convertor->Tendered[1], QStringLiteral("30"));
        QCOMPARE(convertor->Locals[1]->text(), QStringLiteral("15.0000"));
        QCOMPARE(convertor->Label11->text(), QStringLiteral("15.0000"));
        QVERIFY(convertor->Label20->isVisible());
        QTest::mouseClick(convertor->Command2, Qt::LeftButton);
        QVERIFY(!t.app().loadedForm<CurrConvert>());
        QVERIFY(details.isEnabled());
        QCOMPARE(details.CashTendered->text(), QStringLiteral("15.00"));
        QCOMPARE(details.CashTenderDetails->text(), QStringLiteral("(USD30.00@2.0000)"));
        QCOMPARE(details.OwingOrChange->text(), QStringLiteral("2.67"));
        completeAndContinue(t, details);
        const QVariantMap summary = t.row(DataFile::Sales, QStringLiteral("Summary"));
        QCOMPARE(summary.value(QStringLiteral("CashPd")).toDouble(), 15.0);
        QCOMPARE(summary.value(QStringLiteral("CashDetails")).toString(), QStringLiteral("(USD30.00@2.0000)"));
        QCOMPARE(field(t, DataFile::Prefs, QStringLiteral("Global3"), "N1"), 12.33);
    }

    // A cash sale short of the amount due is refused: notice 1219, nothing stored.
    void underpaidStoresNothing()
    {
        TestApp t;
        prepareShop(t);
        Touch2& screen = open<Touch2>(t);
        Form17& details = atDetails(t, screen, 0, QStringLiteral("1"));
        typeInto(details.CashTendered, QStringLiteral("10"));
        t.dialogs().clear();
        QTest::mouseClick(details.Command3, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1219});
        QVERIFY(details.isVisible());
        QVERIFY(t.rows(DataFile::Sales, QStringLiteral("Summary")).isEmpty());
        QCOMPARE(t.rows(DataFile::LocalTmp, QStringLiteral("Temporary")).size(), 1);
        // The owing box flashes, then shows its owing colour again; the cash box keeps the keys.
        QVERIFY(details.OwingOrChange->styleSheet().contains(QStringLiteral("#FFFF80")));
        QCOMPARE(keyboard(), details.CashTendered);
        QTRY_VERIFY(details.OwingOrChange->styleSheet().contains(QStringLiteral("#FF8080")));
    }

    // With the owing shown rounded, the amount still to pay is rounded before anything is
    // received; a first click on the cash box takes that amount and the sale is paid.
    void owingShownRoundedAtEntry()
    {
        TestApp t;
        prepareShop(t, QStringLiteral(","));
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("ShowOwingRounded"), 1}});
        t.app().settings().load();
        storeCashRounding(t, 3);
        Touch2& screen = open<Touch2>(t);
        Form17& details = atDetails(t, screen, 0, QStringLiteral("1"));
        QCOMPARE(details.AmountDue->text(), QStringLiteral("12,33"));
        QCOMPARE(details.OwingOrChange->text(), QStringLiteral("-12,35"));
        QCOMPARE(keyboard(), details.CashTendered);
        QTest::mouseClick(details.CashTendered, Qt::LeftButton);
        QCOMPARE(details.CashTendered->text(), QStringLiteral("12,35"));
        QCOMPARE(details.AmountDue->text(), QStringLiteral("12,35"));
        QCOMPARE(details.OwingOrChange->text(), QStringLiteral("0,00"));
        completeAndContinue(t, details);
        QCOMPARE(t.row(DataFile::Sales, QStringLiteral("Summary")).value(QStringLiteral("TotalTaxed")).toDouble(), 12.35);
    }

    // The card tender: a number failing the check is refused with the number shown; a
    // passing one goes into the card details masked, and only masked is it stored.
    void cardNumberCheckedAndStoredMasked()
    {
        TestApp t;
        prepareShop(t);
        Touch2& screen = open<Touch2>(t);
        Form17& details = atDetails(t, screen, 0, QStringLiteral("1"));
        QTest::mouseClick(details.CardTendered, Qt::LeftButton); // fills the amount due
        QCOMPARE(details.CardTendered->text(), QStringLiteral("12.33"));
        QTest::mouseClick(details.Command11, Qt::LeftButton);
        QVERIFY(details.CardTypeList->isVisible());
        QVERIFY(!details.Command3->isEnabled());
        QListWidgetItem* visa = details.CardTypeList->findItems(QStringLiteral("Visa"), Qt::MatchExactly).value(0);
        QVERIFY(visa);
        QTest::mouseClick(details.CardTypeList->viewport(), Qt::LeftButton, {},
                          details.CardTypeList->visualItemRect(visa).center());
        QVERIFY(details.ValidateCardPanel->isVisible());

        t.dialogs().clear();
        QTest::keyClicks(details.CardNumber, QStringLiteral("4111111111111112"));
        QTest::mouseClick(details.Command15, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1216});
        QVERIFY(t.dialogs().calls.first().message.text.endsWith(QStringLiteral("4111111111111112")));
        QVERIFY(details.ValidateCardPanel->isVisible());

        t.dialogs().clear();
        details.CardNumber->selectAll();
        QTest::keyClicks(details.CardNumber, QStringLiteral("4111111111111111"));
        QTest::mouseClick(details.Command15, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1214});
        QVERIFY(!details.ValidateCardPanel->isVisible());
        QCOMPARE(details.CardTenderDetails->text(), QStringLiteral("Visa ************1111 "));
        QVERIFY(details.Command3->isEnabled());

        completeAndContinue(t, details);
        const QVariantMap summary = t.row(DataFile::Sales, QStringLiteral("Summary"));
        QCOMPARE(summary.value(QStringLiteral("CCPd")).toDouble(), 12.33);
        QCOMPARE(summary.value(QStringLiteral("CCDetails")).toString(), QStringLiteral("Visa ************1111 "));
        QVERIFY(!summary.value(QStringLiteral("Payments")).toString().contains(QStringLiteral("4111111111111111")));
        QCOMPARE(field(t, DataFile::Prefs, QStringLiteral("Global3"), "N3"), 12.33);
    }

    void cardAboveTheFloorLimit_data() { bothDecimalSymbols(); }

    // A card tender above the floor limit asks in words of its own (not the customer's
    // credit warning); No clears the card tender and stores nothing, Yes completes.
    void cardAboveTheFloorLimit()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepareShop(t, symbol);
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("FloorLimit"), 10.0}});
        Touch2& screen = open<Touch2>(t);
        Form17& details = atDetails(t, screen, 0, QStringLiteral("1"));
        const QString amount = QStringLiteral("12") + symbol + QStringLiteral("33");
        typeInto(details.CardTendered, amount);
        t.dialogs().answers.enqueue(Answer::No);
        QTest::mouseClick(details.Command3, Qt::LeftButton);
        QCOMPARE(details.CardTendered->text(), QStringLiteral("0") + symbol + QStringLiteral("00"));
        QVERIFY(t.rows(DataFile::Sales, QStringLiteral("Summary")).isEmpty());

        typeInto(details.CardTendered, amount);
        t.dialogs().clear();
        t.dialogs().answers.enqueue(Answer::Yes);
        completeAndContinue(t, details);
        QCOMPARE(t.dialogs().messageNumbers().value(0), 2476);
        QCOMPARE(t.dialogs().calls.value(0).message.text, QStringLiteral("Above the card floor limit. Continue?"));
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary")).size(), 1);
    }

    void cardWithNoFloorLimitSet_data() { bothDecimalSymbols(); }

    // A floor limit of 0, as a new folder has it, is no limit: a card tender of any size
    // completes without a question.
    void cardWithNoFloorLimitSet()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepareShop(t, symbol);
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("FloorLimit"), 0.0}});
        Touch2& screen = open<Touch2>(t);
        Form17& details = atDetails(t, screen, 0, QStringLiteral("1"));
        typeInto(details.CardTendered, QStringLiteral("12") + symbol + QStringLiteral("33"));
        t.dialogs().clear();
        completeAndContinue(t, details);
        QVERIFY2(t.dialogs().messageNumbers().isEmpty(), qPrintable(QString::number(t.dialogs().messageNumbers().value(0))));
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary")).size(), 1);
        QCOMPARE(field(t, DataFile::Prefs, QStringLiteral("Global3"), "N3"), 12.33);
    }

    // A charge to a customer: the tenders close, the amount due is received on account,
    // the posting lowers the customer's balance, the invoice takings rise.
    void invoiceToACustomer()
    {
        TestApp t;
        prepareShop(t);
        Touch2& screen = open<Touch2>(t);
        Form17& details = atDetails(t, screen, 1, QStringLiteral("2")); // 2 mugs: 11.00 incl tax
        QCOMPARE(details.AmountDue->text(), QStringLiteral("11.00"));
        chooseCharge(t, details);
        QVERIFY(!details.CashTendered->isEnabled());
        QCOMPARE(details.ReceivedAmount->text(), QStringLiteral("11.00"));
        completeAndContinue(t, details);

        const QVariantMap posting = t.row(DataFile::Customer, QStringLiteral("InvoiceRecord"));
        QCOMPARE(posting.value(QStringLiteral("Invoice")).toDouble(), -11.0);
        QCOMPARE(posting.value(QStringLiteral("Balance")).toDouble(), -11.0);
        QCOMPARE(field(t, DataFile::Customer, QStringLiteral("Customers"), "Balance"), -11.0);
        QCOMPARE(field(t, DataFile::Prefs, QStringLiteral("Global3"), "N6"), 11.0);
        QCOMPARE(field(t, DataFile::Prefs, QStringLiteral("Global3"), "N1"), 0.0);
        const QVariantMap summary = t.row(DataFile::Sales, QStringLiteral("Summary"));
        QCOMPARE(summary.value(QStringLiteral("Type")).toString(), QStringLiteral("Charge (Invoice)"));
        QCOMPARE(summary.value(QStringLiteral("Customer")).toString(), QStringLiteral("C7"));
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Transactions"), QStringLiteral("\"Invoice\" = 1")).size(), 1);
    }

    // A negative sale is a refund: paid back in cash, it lowers the cash takings.
    void refundLowersTheCashTakings()
    {
        TestApp t;
        prepareShop(t);
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("N1"), 100.0}});
        Touch2& screen = open<Touch2>(t);
        Form17& details = atDetails(t, screen, 1, QStringLiteral("-2"));
        QCOMPARE(details.AmountDue->text(), QStringLiteral("-11.00"));
        QVERIFY(!details.TransactionType->isEnabled());
        QVERIFY(details.Frame5->isVisible());
        QVERIFY(details.CashRefundChoice->isChecked());
        QCOMPARE(details.OwingOrChange->text(), QStringLiteral("0.00"));
        completeAndContinue(t, details);
        QCOMPARE(field(t, DataFile::Prefs, QStringLiteral("Global3"), "N1"), 89.0);
        QCOMPARE(field(t, DataFile::Prefs, QStringLiteral("Global3"), "Turnover"), -11.0);
        QCOMPARE(t.row(DataFile::Sales, QStringLiteral("Summary")).value(QStringLiteral("Type")).toString(),
                 QStringLiteral("Refund"));
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Transactions"), QStringLiteral("\"Credit\" = 1")).size(), 1);
    }

    // An EFTPOS tender: OK reads Next; the amount text goes once to the terminal's port,
    // exactly as shown; once approved the payment locks and a second OK completes.
    void eftposAmountSentToTheTerminal()
    {
        PseudoTerminal terminal;
        QVERIFY(!terminal.path().isEmpty());
        TestApp t;
        prepareShop(t);
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("EFTPOS"), 1}});
        // A USB terminal is named by its device path.
        t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global3\" SET \"CommPort\" = ?"), {terminal.path()});
        t.app().settings().load();
        Touch2& screen = open<Touch2>(t);
        Form17& details = atDetails(t, screen, 0, QStringLiteral("1"));
        QVERIFY(details.EftposTendered->isEnabled());
        QTest::mouseClick(details.EftposTendered, Qt::LeftButton);
        QCOMPARE(details.Command3->text(), QStringLiteral("&Next"));
        details.Command3->setFocus(); // leaving the box shows the amount formatted
        t.dialogs().clear();
        QTest::mouseClick(details.Command3, Qt::LeftButton);
        QCOMPARE(terminal.read(5), QByteArray("12.33"));
        QCOMPARE(terminal.read(1, 200), QByteArray());
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{1305, 1308}));
        QVERIFY(t.rows(DataFile::Sales, QStringLiteral("Summary")).isEmpty());
        QVERIFY(!details.EftposTendered->isEnabled());
        QCOMPARE(details.Command3->text(), QStringLiteral("&OK"));
        completeAndContinue(t, details);
        QCOMPARE(t.row(DataFile::Sales, QStringLiteral("Summary")).value(QStringLiteral("EFTPOSPd")).toDouble(), 12.33);
        QCOMPARE(field(t, DataFile::Prefs, QStringLiteral("Global3"), "N4"), 12.33);
    }

    // After a stored cash sale the drawer opens: on its serial port the code goes out as
    // many times as the pulses say.
    void drawerOnTheSerialPortOpensAfterTheSale()
    {
        PseudoTerminal drawer;
        TestApp t;
        prepareShop(t);
        drawerOnPort(t, drawer, 2);
        Touch2& screen = open<Touch2>(t);
        Form17& details = atDetails(t, screen, 0, QStringLiteral("1"));
        typeInto(details.CashTendered, QStringLiteral("20"));
        QCOMPARE(drawer.read(1, 200), QByteArray()); // nothing before the sale is stored
        completeAndContinue(t, details);
        QCOMPARE(drawer.read(2), QByteArray("\x07\x07"));
    }

    // Whether the drawer opens after a stored sale, by type: with printing on it opens for
    // every type; with printing off only for a cash sale or a refund, and only when the
    // setting to open it without printing is on.
    void drawerAfterTheSaleByType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("printing");
        QTest::addColumn<bool>("withoutPrint");
        QTest::addColumn<bool>("opens");
        const QString types[] = {QStringLiteral("cash"), QStringLiteral("charge"), QStringLiteral("refund"),
                                 QStringLiteral("job costing")};
        for (const QString& type : types) {
            const bool moneyMoved = type == QLatin1String("cash") || type == QLatin1String("refund");
            QTest::addRow("%s, printing", qPrintable(type)) << type << true << false << true;
            QTest::addRow("%s, no printing, open anyway", qPrintable(type)) << type << false << true << moneyMoved;
            QTest::addRow("%s, no printing", qPrintable(type)) << type << false << false << false;
        }
    }
    void drawerAfterTheSaleByType()
    {
        QFETCH(QString, type);
        QFETCH(bool, printing);
        QFETCH(bool, withoutPrint);
        QFETCH(bool, opens);
        PseudoTerminal drawer;
        QVERIFY(!drawer.path().isEmpty());
        TestApp t;
        prepareShop(t);
        drawerOnPort(t, drawer, 1, withoutPrint);
        printingSession(t.app()).recordOnly = true;
        // Job costing is chosen on the transaction manager before its OK.
        Touch2& screen = open<Touch2>(t, [&](Form7& manager) {
            if (type == QLatin1String("job costing"))
                QTest::mouseClick(manager.Option4, Qt::LeftButton);
        });
        Form17& details = atDetails(t, screen, 1, type == QLatin1String("refund") ? QStringLiteral("-1") : QStringLiteral("1"));
        if (printing)
            QTest::mouseClick(details.Command9, Qt::LeftButton);
        QCOMPARE(t.app().settings().flag(QStringLiteral("SalesPrintingOn")), printing);
        if (type == QLatin1String("charge"))
            chooseCharge(t, details);
        else if (type == QLatin1String("cash"))
            typeInto(details.CashTendered, QStringLiteral("10"));
        completeAndContinue(t, details);
        QCOMPARE(drawer.read(1, opens ? 5000 : 300), opens ? QByteArray("\x07") : QByteArray());
    }

    // Tenders typed before the window was left for the drawer or the customer register
    // come back, with their cents, when Transaction Details is entered again for the same
    // sale; Back drops them.
    void tendersRestoredOnReentry_data()
    {
        qvtest::bothDecimalSymbols();
    }
    void tendersRestoredOnReentry()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepareShop(t, symbol);
        Touch2& screen = open<Touch2>(t);
        Form17* details = &atDetails(t, screen, 0, QStringLiteral("1"));
        typeInto(details->CashTendered, money(QStringLiteral("5.5"), symbol));
        typeInto(details->ChequeTendered, QStringLiteral("4"));
        QTest::keyClick(details->CashTendered, Qt::Key_F8); // no drawer set up: nothing happens
        QVERIFY(t.dialogs().messageNumbers().isEmpty());
        // The sale screen comes forward and takes the keyboard (its activation closes
        // Transaction Details).
        t.app().show(screen);
        t.app().handOver(screen, screen.Text18);
        QVERIFY(!t.app().loadedForm<Form17>());
        QTest::keyClick(screen.Text18, Qt::Key_F12);
        details = t.app().loadedForm<Form17>();
        QVERIFY(details && details->isVisible());
        QCOMPARE(details->CashTendered->text(), money(QStringLiteral("5.50"), symbol));
        QCOMPARE(details->ChequeTendered->text(), money(QStringLiteral("4.00"), symbol));
        QCOMPARE(details->ReceivedAmount->text(), money(QStringLiteral("9.50"), symbol));

        QTest::keyClick(details->CashTendered, Qt::Key_F11);
        QVERIFY(!t.app().loadedForm<Form17>());
        QTest::keyClick(screen.Text18, Qt::Key_F12);
        details = t.app().loadedForm<Form17>();
        QVERIFY(details && details->isVisible());
        QCOMPARE(details->CashTendered->text(), QStringLiteral("0"));
        QCOMPARE(details->ReceivedAmount->text(), money(QStringLiteral("0.00"), symbol));
    }

    // The sale screen's Done puts NumLock on as the cash box takes the keys (only when it
    // is off, and once per entry); the guided-help panel shows the steps of the topic in
    // hand, while a back-office topic ends the wizard and hides it.
    void numLockAndGuidePanel()
    {
        struct StandIn
        {
            bool on = false;
            int locks = 0;
            StandIn()
            {
                NumLock::keyboard() = {[this] { return std::optional<bool>(on); }, [this] {
                                           ++locks;
                                           on = true;
                                       }};
            }
            ~StandIn() { NumLock::keyboard() = {}; }
        } keyboardState;
        TestApp t;
        prepareShop(t);
        App& a = t.app();
        a.language().setText(1602, QStringLiteral("Selling"));
        // The guided help chosen on the transaction manager [F5] before the sale.
        Touch2& screen = open<Touch2>(t);
        startGuidedHelpFrom(t, screen, 1602);
        Form17* details = &atDetails(t, screen, 0, QStringLiteral("1"));
        QCOMPARE(keyboard(), details->CashTendered);
        QCOMPARE(keyboardState.locks, 1);
        QVERIFY(details->Frame1000->isVisible());
        QCOMPARE(details->Frame1000->caption(), QStringLiteral("Selling"));
        QVERIFY(details->Frame1000->stepText().startsWith(a.text(1729) + QStringLiteral("\n\n") + a.text(1730)));
        QVERIFY(details->Frame1000->stepText().endsWith(a.text(1736)));
        QTest::mouseClick(details->ChequeTendered, Qt::LeftButton);
        QTest::mouseClick(details->CashTendered, Qt::LeftButton);
        QCOMPARE(keyboardState.locks, 1);

        // NumLock already on: nothing to switch. The till's topic, chosen on the manager
        // back at the sale, ends the wizard here.
        QTest::keyClick(details->CashTendered, Qt::Key_F11);
        startGuidedHelpFrom(t, screen, 1628);
        keyboardState.locks = 0;
        QTest::keyClick(keyboard(), Qt::Key_F12);
        details = a.loadedForm<Form17>();
        QVERIFY(details && details->isVisible());
        QCOMPARE(keyboard(), details->CashTendered);
        QCOMPARE(keyboardState.locks, 0);
        QVERIFY(!details->Frame1000->isVisible());
        QCOMPARE(a.state().WizardActive, qint16(0));
    }

    // F8 on the sale screen opens the drawer at once (till access not restricted) and the
    // entry box keeps the keyboard; with no drawer set up the operator is told.
    void drawerFromTheSaleScreen()
    {
        PseudoTerminal drawer;
        TestApp t;
        prepareShop(t);
        Touch2& screen = open<Touch2>(t);
        screen.Text18->setFocus();
        QTest::keyClick(screen.Text18, Qt::Key_F8);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1279});
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("Drawer"), 1},
                                                       {QStringLiteral("DOpening"), QStringLiteral("27")},
                                                       {QStringLiteral("DrawerASCII"), QStringLiteral("Hex")}});
        t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global3\" SET \"DCommPort\" = ?"), {drawer.path()});
        t.app().settings().load();
        t.dialogs().clear();
        QTest::keyClick(screen.Text18, Qt::Key_F8);
        QVERIFY(t.dialogs().messageNumbers().isEmpty());
        QCOMPARE(drawer.read(2), QByteArray("1B"));
        QVERIFY(screen.isEnabled());
        QCOMPARE(screen.focusWidget(), screen.Text18);
    }

    // A drawer on the receipt printer: its bytes go raw to the queue through the print
    // command (here a script that records what it is given).
    void drawerOnThePrinter_data()
    {
        QTest::addColumn<int>("serialBox");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("code") << 1 << QByteArray("\x1bp0\r\n");
        QTest::newRow("blank") << 0 << QByteArray(" \r\n");
    }
    void drawerOnThePrinter()
    {
        QFETCH(int, serialBox);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("lp"));
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1/args'\ncat > '%1/bytes'\n").arg(dir.path()).toUtf8());
        }
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        TestApp t;
        prepareShop(t);
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("Drawer"), serialBox},
                                                       {QStringLiteral("YN8"), 1},
                                                       {QStringLiteral("KickWithoutPrint"), 1},
                                                       {QStringLiteral("DOpening"), QStringLiteral("\x1bp0")},
                                                       {QStringLiteral("DrawerASCII"), QStringLiteral("Alpha")},
                                                       {QStringLiteral("DrawerCommand"), script},
                                                       {QStringLiteral("DrawerQueue"), QStringLiteral("receipts")}});
        Touch2& screen = open<Touch2>(t);
        Form17& details = atDetails(t, screen, 0, QStringLiteral("1"));
        typeInto(details.CashTendered, QStringLiteral("20"));
        completeAndContinue(t, details);
        // The sale goes on while the command hands the opening to the queue.
        const auto written = [&](const char* name) {
            QFile f(dir.filePath(QLatin1String(name)));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QTRY_COMPARE(written("bytes"), bytes);
        QCOMPARE(written("args").trimmed(), QByteArray("-d receipts -o raw"));
    }
};

QV_TEST(Form17CompleteTest)
#include "Form17CompleteTest.moc"
