#include "RegisterFixture.h"
#include "core/Form10.h"
#include "shell/Form14.h"
#include "core/data/RuntimeState.h"
#include "inventory/Form60.h"
#include "inventory/InventoryMaintenance.h"
#include "printing/Form61.h"
#include "registers/Form11.h"
#include "registers/Form99.h"
#include "reports/Form16.h"
#include "checkout/Form17.h"
#include "checkout/Form58.h"
#include "checkout/TransComplete.h"
#include "sale/items/Form55.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/TouchWindowFixture.h"
#include "support/MenuSteps.h"
#include "support/TestRegistry.h"

#include <QComboBox>
#include <QDateTime>
#include <QToolButton>

using namespace qv;
using namespace qvtest;
using namespace regtest;

namespace {

// A sale of `quantity` mugs on the touch screen, taken to Transaction Details with F12.
Form17* saleInDetails(TestApp& t, const QString& quantity)
{
    App& a = t.app();
    t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("RoundDoll"), 0.05}, {QStringLiteral("FloorLimit"), 1000.0}});
    t.dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"AutoReturn\" = 1"));
    t.addItem({{QStringLiteral("Item"), QStringLiteral("Mug")},
               {QStringLiteral("Group"), QStringLiteral("G01")},
               {QStringLiteral("PriceExclTax"), 5.0},
               {QStringLiteral("PriceInclTax"), 5.5},
               {QStringLiteral("TaxRate"), 10.0},
               {QStringLiteral("StockCount"), 10.0}});
    Touch2& screen = touchwin::open<Touch2>(t);
    QTest::mouseClick(screen.itemButton(0), Qt::LeftButton);
    Form55* pc = a.loadedForm<Form55>();
    if (!pc || !pc->isVisible())
        return nullptr;
    pc->LineQuantity->setText(quantity);
    QTest::mouseClick(pc->Image1, Qt::LeftButton);
    if (pc->isVisible())
        return nullptr;
    QTest::keyClick(screen.Text18, Qt::Key_F12);
    Form17* details = a.loadedForm<Form17>();
    return details && details->isVisible() ? details : nullptr;
}

} // namespace

class SaleCustomerTest : public QObject
{
    Q_OBJECT

    // The supplier register opened from the menu over the colour touch screen, which is
    // out of sight first when `screenHidden`.
    static Form99& supplierRegisterOverTheSaleScreen(TestApp& t, Touch2*& screen, bool screenHidden)
    {
        touchwin::prepare(t);
        prepare(t);
        screen = &touchwin::open<Touch2>(t);
        if (screenHidden)
            screen->hide();
        Form99::OpenFromMenu(t.app());
        return *t.app().loadedForm<Form99>();
    }

private slots:
    // The Main Menu leads to both registers and, past the administrator password, to the
    // Reports window in front of the backdrop; their Close and Cancel leave them.
    void mainMenuOpensRegistersAndReports()
    {
        TestApp t;
        prepare(t);
        setAdminPassword(t.app(), QStringLiteral("boss"));
        App& a = t.app();
        a.show(a.form<Form14>());
        QTest::mouseClick(a.form<Form14>().Image4, Qt::LeftButton);
        QVERIFY(a.loadedForm<Form11>() && a.loadedForm<Form11>()->isVisible());
        QCOMPARE(a.state().CustomerRegisterFromMenu, qint16(1));
        QVERIFY(!a.isLoaded<Form14>());
        QTest::mouseClick(a.loadedForm<Form11>()->Command7, Qt::LeftButton);
        QVERIFY(!a.isLoaded<Form11>());
        QCOMPARE(a.state().CustomerChosenForSale, qint16(0));

        a.show(a.form<Form14>());
        QTest::mouseClick(a.form<Form14>().Image7, Qt::LeftButton);
        QVERIFY(a.loadedForm<Form99>() && a.loadedForm<Form99>()->isVisible());
        QTest::mouseClick(a.loadedForm<Form99>()->Command1, Qt::LeftButton);
        QVERIFY(!a.isLoaded<Form99>());

        a.show(a.form<Form14>());
        answerAdminPrompt(a, QStringLiteral("boss"));
        QTest::mouseClick(a.form<Form14>().Image9, Qt::LeftButton);
        QVERIFY(a.loadedForm<Form16>() && a.loadedForm<Form16>()->isVisible());
        QVERIFY(a.isLoaded<Form10>());
        closeBox(*a.loadedForm<Form16>());
        QVERIFY(a.loadedForm<Form16>()->isVisible()); // the close box is refused
        QTest::mouseClick(a.loadedForm<Form16>()->Command1, Qt::LeftButton);
        QVERIFY(!a.isLoaded<Form16>());
        QVERIFY(!a.isLoaded<Form10>());
    }

    // OK with no customer shown assigns nobody. Opened from the Main Menu, OK with a
    // customer shown goes back and hands nobody to a sale, its price level neither; from
    // Transaction Details the sale takes the customer's number and the station its price
    // level.
    void okAssignsOnlyTheCustomerShown()
    {
        TestApp t;
        touchwin::prepare(t);
        prepare(t);
        App& a = t.app();
        Form11::OpenFromMenu(a);
        Form11& f = *a.loadedForm<Form11>();
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QCOMPARE(a.state().CustomerChosenForSale, qint16(0));
        QVERIFY(f.isVisible());
        QTest::mouseClick(f.Command7, Qt::LeftButton);

        addCustomer(t, QStringLiteral("12"), QStringLiteral("Brown"), 0, 1, {{QStringLiteral("PriceGroup"), a.text(870)}});
        const QString groupBefore = a.state().CurrentPriceGroup;
        Form11::OpenFromMenu(a);
        Form11& g = *a.loadedForm<Form11>();
        QCOMPARE(g.Text1->text(), QStringLiteral("Brown"));
        QTest::mouseClick(g.Command1, Qt::LeftButton);
        QVERIFY(!g.isVisible());
        QCOMPARE(a.state().CustomerChosenForSale, qint16(0));
        QVERIFY(a.state().SaleCustomer.toString().isEmpty());
        QCOMPARE(a.state().CurrentPriceGroup, groupBefore);
        QVERIFY(a.settings().text(QStringLiteral("StationPriceGroup")) != a.text(870));

        Form17* details = saleInDetails(t, QStringLiteral("1"));
        QVERIFY(details);
        QTest::mouseClick(details->Command12, Qt::LeftButton);
        Form11* reg = a.loadedForm<Form11>();
        QVERIFY(reg && reg->isVisible());
        QCOMPARE(reg->Text1->text(), QStringLiteral("Brown"));
        QTest::mouseClick(reg->Command1, Qt::LeftButton);
        QCOMPARE(a.state().CustomerChosenForSale, qint16(1));
        QCOMPARE(a.state().SaleCustomer.toString(), QStringLiteral("12"));
        QCOMPARE(a.state().CurrentPriceGroup, a.text(870));
        QCOMPARE(a.settings().text(QStringLiteral("StationPriceGroup")), a.text(870));
        QVERIFY(!reg->isVisible());
    }

    // A sale charged to a customer chosen in the register: Transaction Details' Customers
    // opens the register over it, OK hands the customer back, and completing the sale
    // posts the charge to the account, which the register then shows.
    void chargedSaleLowersTheCustomersBalance()
    {
        TestApp t;
        touchwin::prepare(t);
        prepare(t);
        App& a = t.app();
        a.language().setText(1031, QStringLiteral("Charge (Invoice)"));
        a.language().setText(985, QStringLiteral("Cash Sale"));
        a.language().setText(1032, QStringLiteral("Refund"));
        addCustomer(t, QStringLiteral("C7"), QStringLiteral("Jones"), -4, 1);
        t.insertRow(DataFile::Customer, QStringLiteral("InvoiceRecord"),
                    {{QStringLiteral("CustomerNo"), QStringLiteral("C7")}, {QStringLiteral("Invoice"), -4.0}});
        Form17* details = saleInDetails(t, QStringLiteral("2"));
        QVERIFY(details);
        details->TransactionType->setFocus();
        QTest::keyClick(details->TransactionType, Qt::Key_Down);
        QCOMPARE(details->TransactionType->currentText(), QStringLiteral("Charge (Invoice)"));
        if (Form11* open = a.loadedForm<Form11>(); !open || !open->isVisible())
            QTest::mouseClick(details->Command12, Qt::LeftButton);
        Form11* reg = a.loadedForm<Form11>();
        QVERIFY(reg && reg->isVisible());
        QVERIFY(!details->isEnabled());
        QCOMPARE(reg->Text1->text(), QStringLiteral("Jones"));
        QTest::mouseClick(reg->Command1, Qt::LeftButton);
        QVERIFY(details->isEnabled());
        QCOMPARE(a.state().SaleCustomer.toString(), QStringLiteral("C7"));
        QCOMPARE(details->AmountDue->text(), QStringLiteral("11.00"));
        QTest::mouseClick(details->Command3, Qt::LeftButton);
        QVERIFY2(a.loadedForm<TransComplete>(), qPrintable(t.dialogs().calls.isEmpty() ? QString() : t.dialogs().calls.last().message.text));
        const QVariantMap posting
            = t.row(DataFile::Customer, QStringLiteral("InvoiceRecord"), QStringLiteral("\"N1\" <> 0"));
        QCOMPARE(posting.value(QStringLiteral("Invoice")).toDouble(), -11.0);
        QCOMPARE(t.row(DataFile::Customer, QStringLiteral("Customers")).value(QStringLiteral("Balance")).toDouble(), -15.0);

        Form11::OpenFromMenu(a);
        QCOMPARE(a.loadedForm<Form11>()->Text30->text(), QStringLiteral("-15.00"));
    }

    // The register knows Transaction Details' transaction by its kind, never by the words
    // its type list shows (a refund is not in that list at all): a refund handed a
    // customer with a standard discount takes no discount and keeps the keyboard in its
    // details box.
    void refundHandedACustomerTakesNoDiscount()
    {
        TestApp t;
        touchwin::prepare(t);
        prepare(t);
        App& a = t.app();
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("YN15"), 1}});
        addCustomer(t, QStringLiteral("C7"), QStringLiteral("Jones"), 0, 1, {{QStringLiteral("NormalDC"), 10.0}});

        // A refund: two mugs back.
        Form17* details = saleInDetails(t, QStringLiteral("-2"));
        QVERIFY(details);
        QVERIFY(!details->TransactionType->isEnabled());
        QTest::mouseClick(details->Command12, Qt::LeftButton);
        Form11* reg = a.loadedForm<Form11>();
        QVERIFY(reg && reg->isVisible());
        QCOMPARE(reg->Text1->text(), QStringLiteral("Jones"));
        QTest::mouseClick(reg->Command1, Qt::LeftButton);
        QVERIFY(!a.loadedForm<Form58>() || !a.loadedForm<Form58>()->isVisible());
        QCOMPARE(details->focusWidget(), details->TransactionDetailsText);
    }

    // A charge whose customer is cancelled in the register, where an invoice needs one,
    // becomes a cash sale through and through: the kind, the keyboard, and the sale stored
    // with nothing posted to an account.
    void cancelledChargeCustomerMakesACashSale()
    {
        TestApp t;
        touchwin::prepare(t);
        prepare(t);
        App& a = t.app();
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("YN15"), 1}});
        addCustomer(t, QStringLiteral("C7"), QStringLiteral("Jones"), -4, 1);
        Form17* details = saleInDetails(t, QStringLiteral("2"));
        QVERIFY(details);
        details->TransactionType->setFocus();
        QTest::keyClick(details->TransactionType, Qt::Key_Down); // a charge: the register comes up
        QCOMPARE(a.state().TransactionKind, qint16(2));
        Form11* reg = a.loadedForm<Form11>();
        QVERIFY(reg && reg->isVisible());
        QTest::mouseClick(reg->Command7, Qt::LeftButton);
        QCOMPARE(details->TransactionType->currentIndex(), 0);
        QCOMPARE(a.state().TransactionKind, qint16(1));
        QCOMPARE(details->focusWidget(), details->CashTendered);
        QTest::mouseClick(details->CashTendered, Qt::LeftButton); // the amount owing
        QTest::mouseClick(details->Command3, Qt::LeftButton);
        QVERIFY(a.loadedForm<TransComplete>());
        const QVariantMap summary = t.row(DataFile::Sales, QStringLiteral("Summary"));
        QCOMPARE(summary.value(QStringLiteral("Type")).toString(), a.text(985));
        QCOMPARE(t.row(DataFile::Customer, QStringLiteral("Customers")).value(QStringLiteral("Balance")).toDouble(), -4.0);
        QVERIFY(t.rows(DataFile::Customer, QStringLiteral("InvoiceRecord")).isEmpty());
    }

    // Regenerating a stored sale: the register comes up over Transaction Details, finds the
    // sale's customer, assigns it and recalls the stored tenders, their details, discount,
    // cash out, fees, details, payments text and date. With no customer number the
    // Customers button's register leaves as by Cancel; with a number no longer in the
    // register it stays open and assigns nobody. Both decimal symbols.
    void regenerationRecallsTheStoredPayments_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("customer");
        QTest::newRow("point, customer found") << QStringLiteral(".") << QStringLiteral("C7");
        QTest::newRow("comma, customer found") << QStringLiteral(",") << QStringLiteral("C7");
        QTest::newRow("no customer number") << QStringLiteral(".") << QString();
        QTest::newRow("customer gone") << QStringLiteral(".") << QStringLiteral("C9");
    }
    void regenerationRecallsTheStoredPayments()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, customer);
        TestApp t;
        touchwin::prepare(t);
        prepare(t, symbol);
        App& a = t.app();
        addCustomer(t, QStringLiteral("C7"), QStringLiteral("Jones"));
        t.insertRow(DataFile::Sales, QStringLiteral("Summary"),
                    {{QStringLiteral("RefNumber"), 41},
                     {QStringLiteral("Type"), a.text(985)},
                     {QStringLiteral("SaleDate"), QStringLiteral("2024-03-05T10:30:00")},
                     {QStringLiteral("Discount"), -1.5},
                     {QStringLiteral("CashOut"), 20.0},
                     {QStringLiteral("Other"), 2.0},
                     {QStringLiteral("CashPd"), 10.0},
                     {QStringLiteral("CCPd"), 5.25},
                     {QStringLiteral("CashDetails"), QStringLiteral("two notes")},
                     {QStringLiteral("Details"), QStringLiteral("Gift")},
                     {QStringLiteral("Payments"), QStringLiteral("Customer C7 Jones: Cash 10")}});
        t.insertRow(DataFile::Sales, QStringLiteral("Transactions"),
                    {{QStringLiteral("RefNumber"), 41},
                     {QStringLiteral("Quantity"), 1},
                     {QStringLiteral("Price"), 5.0},
                     {QStringLiteral("Tax"), 0.5},
                     {QStringLiteral("Tax1"), 0.5},
                     {QStringLiteral("Description"), QStringLiteral("Mug")},
                     {QStringLiteral("Customer"), customer.isEmpty() ? QVariant() : QVariant(customer)}});
        // Regenerated from the Main Menu: with a customer number Transaction Details brings
        // the register up by itself; without one the operator presses Customers.
        touchwin::open<Touch2>(t);
        Form17* details = regenerateFromTheMenu(a, 41);
        QVERIFY(details);
        RuntimeState& s = a.state();
        QCOMPARE(s.RegeneratingTransaction, qint16(1));
        const QString cardBefore = details->CardTendered->text();
        if (customer.isEmpty())
            QTest::mouseClick(details->Command12, Qt::LeftButton);
        Form11* reg = a.loadedForm<Form11>();
        auto money = [&](const char* v) { return QString::fromLatin1(v).replace(QLatin1Char('.'), symbol); };
        if (customer == QLatin1String("C7")) {
            QVERIFY(reg && !reg->isVisible());
            QCOMPARE(s.SaleCustomer.toString(), QStringLiteral("C7"));
            QVERIFY(details->isEnabled());
            QCOMPARE(details->SaleDiscount->text(), money("-1.50"));
            QVERIFY(details->SaleDiscount->isVisible());
            QCOMPARE(details->CashOutAmount->text(), money("20.00"));
            QCOMPARE(details->FeesAmount->text(), money("2.00"));
            QCOMPARE(details->CashTendered->text(), money("10.00"));
            QCOMPARE(details->CardTendered->text(), money("5.25"));
            QCOMPARE(details->CashTenderDetails->text(), QStringLiteral("two notes"));
            QCOMPARE(details->TransactionDetailsText->text(), QStringLiteral("Gift"));
            QCOMPARE(details->PaymentsText->text(), QStringLiteral("Customer C7 Jones: Cash 10"));
            QCOMPARE(s.ReceiptSaleDate, QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
        } else {
            if (customer.isEmpty())
                QVERIFY(!reg);
            else
                QVERIFY(reg && reg->isVisible());
            QCOMPARE(s.CustomerChosenForSale, qint16(0));
            QCOMPARE(details->CardTendered->text(), cardBefore);
            if (!customer.isEmpty())
                QVERIFY(cardBefore != money("5.25")); // nothing recalled for nobody
        }
    }

    // The supplier register minimized takes the sale screen, Transaction Details and the
    // transaction manager out of sight; restored, the sale screen comes back behind it. A
    // minimize while the inventory list's page question is up only ends that question's
    // hold on the register.
    void supplierRegisterMinimizedHidesTheSaleWindows()
    {
        TestApp t;
        Touch2* sale = nullptr;
        Form99& f = supplierRegisterOverTheSaleScreen(t, sale, false);
        App& a = t.app();
        Touch2& screen = *sale;
        QVERIFY(screen.isVisible());
        // More items than a page of the list holds: the list asks before its second page.
        for (int i = 0; i < 300; ++i)
            t.addItem({{QStringLiteral("Item"), QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0'))}});
        OpenInventoryWindow(a);
        Form60& inventory = *a.loadedForm<Form60>();
        int asked = 0;
        bool screenStayed = false;
        t.dialogs().whileShown = [&](const Message& m) {
            if (m.number != 1226)
                return;
            ++asked;
            f.showMinimized();
            screenStayed = screen.isVisible();
        };
        t.dialogs().answers.enqueue(Answer::No); // the first page only
        QTest::mouseClick(inventory.Command15, Qt::LeftButton);
        t.dialogs().whileShown = nullptr;
        QCOMPARE(asked, 1);
        QVERIFY(screenStayed);
        QCOMPARE(a.state().RegisterReportOverflow, qint16(0));
        QTest::mouseClick(a.loadedForm<Form61>()->Command1, Qt::LeftButton);

        // With no question up the next minimize takes the sale screen along.
        f.showNormal();
        f.showMinimized();
        QVERIFY(!screen.isVisible());
        f.showNormal();
        QVERIFY(screen.isVisible());
        QVERIFY(f.isVisible());
    }

    // The resize that the register's own scaling causes (its first showing) only clears
    // FormScaled; any later resize brings a sale screen that is out of sight back behind
    // the register.
    void supplierRegisterResizeBringsTheSaleScreenBack()
    {
        TestApp t;
        Touch2* sale = nullptr;
        Form99& f = supplierRegisterOverTheSaleScreen(t, sale, true);
        App& a = t.app();
        Touch2& screen = *sale;
        QVERIFY(f.isVisible());
        QCOMPARE(a.state().FormScaled, qint16(0));
        QVERIFY(!screen.isVisible());

        f.resize(f.width() - 20, f.height() - 20);
        QTRY_VERIFY(screen.isVisible());
        QVERIFY(f.isVisible());
    }
};

QV_TEST(SaleCustomerTest)
#include "SaleCustomerTest.moc"
