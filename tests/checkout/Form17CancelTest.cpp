#include "checkout/Form17.h"
#include "shell/Form14.h"
#include "core/data/Interlock.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "sale/items/Form55.h"
#include "sale/items/Form56.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/TouchWindowFixture.h"
#include "support/RefusedWrite.h"
#include "support/TestRegistry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <optional>
#include <tuple>

using namespace qv;
using namespace qvtest;
using namespace touchwin;

namespace {

double stockOf(TestApp& t, const QString& item)
{
    return t.db(DataFile::Stock)
        .scalar(QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\" = ?"), {item})
        .toDouble();
}

// The descriptions of the open-sale lines of one transaction, in the order stored.
QStringList linesOf(TestApp& t, int stn)
{
    QStringList out;
    for (const QVariantMap& row : t.rows(DataFile::LocalTmp, QStringLiteral("Temporary"), QStringLiteral("\"STN\" = ?"), {stn}))
        out << row.value(QStringLiteral("Description")).toString();
    return out;
}

// A station on the touch screen with stock levels kept and Auto-return on; two items of
// the first group: Tea (stock 10) and Bottle, which keeps no stock of its own but takes 6
// from Case (stock 100) for each one sold. Another transaction (2) has a line of Tea open.
void prepareShop(TestApp& t, bool otherTransactionOpen = true)
{
    prepare(t);
    App& a = t.app();
    a.settings().storeField(QStringLiteral("Global3"), QStringLiteral("StockCon1"), 1);
    t.dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"AutoReturn\" = 1, \"Group01\" = '1'"));
    a.language().setText(1291, QStringLiteral("Cancel this transaction?"));
    storeSetting(t, QStringLiteral("MultiUserInterlockOn"), 1); // the start takes it
    t.addItem({{QStringLiteral("Item"), QStringLiteral("Tea")},
               {QStringLiteral("Group"), QStringLiteral("G01")},
               {QStringLiteral("PriceExclTax"), 1.0},
               {QStringLiteral("PriceInclTax"), 1.1},
               {QStringLiteral("TaxRate"), 10.0},
               {QStringLiteral("StockCount"), 10.0}});
    t.addItem({{QStringLiteral("Item"), QStringLiteral("Bottle")},
               {QStringLiteral("Group"), QStringLiteral("G01")},
               {QStringLiteral("PriceExclTax"), 3.0},
               {QStringLiteral("PriceInclTax"), 3.3},
               {QStringLiteral("TaxRate"), 10.0},
               {QStringLiteral("StockCount"), 50.0},
               {QStringLiteral("ParentEnable1"), 1},
               {QStringLiteral("Parent1"), QStringLiteral("Case")},
               {QStringLiteral("ParentQty1"), 6.0}});
    t.addItem({{QStringLiteral("Item"), QStringLiteral("Case")},
               {QStringLiteral("Group"), QStringLiteral("G02")},
               {QStringLiteral("StockCount"), 100.0}});
    if (otherTransactionOpen)
        addOpenLine(t, 2, QStringLiteral("Tea"), 4, 1);
}

// The touch screen as the shop starts, with New pressed on the transaction manager: this
// sale is transaction 1 beside the open transaction 2. With `jobCosting` the operator
// chooses Job Costing there first (the manager takes it only while no sale is open).
Touch2& openNew(TestApp& t, bool jobCosting = false)
{
    return open<Touch2>(t, [jobCosting](Form7& manager) {
        if (jobCosting)
            QTest::mouseClick(manager.Option4, Qt::LeftButton);
        QTest::mouseClick(manager.Command4, Qt::LeftButton);
    });
}

// Sells `quantity` of the item on button `slot` through the Price Computer.
void sell(TestApp& t, Touch2& screen, int slot, const QString& quantity)
{
    QTest::mouseClick(screen.itemButton(slot), Qt::LeftButton);
    Form55* pc = t.app().loadedForm<Form55>();
    QVERIFY(pc && pc->isVisible());
    pc->LineQuantity->setText(quantity);
    QTest::mouseClick(pc->Image1, Qt::LeftButton);
    QVERIFY(!pc->isVisible());
    QVERIFY(screen.isEnabled());
}

// Two lines on the touch screen (3 Bottles, 2 Tea), then Done: Transaction Details is up.
Form17* saleAtDetails(TestApp& t, Touch2& screen)
{
    sell(t, screen, 0, QStringLiteral("3")); // Bottle comes first by name
    sell(t, screen, 1, QStringLiteral("2"));
    QTest::keyClick(screen.Text18, Qt::Key_F12);
    return t.app().loadedForm<Form17>();
}

QWidget* transactionManager(App& a)
{
    for (Form* f : a.loadedForms())
        if (f->objectName() == QLatin1String("Form7"))
            return f;
    return nullptr;
}

} // namespace

class Form17CancelTest : public QObject
{
    Q_OBJECT

private slots:
    // The road through: two lines sold from the touch screen take their stock; Done shows
    // Transaction Details with the two totals and the screen waits behind it; Cancel with
    // Yes gives back the stock (the parent's for the linked item), deletes this
    // transaction's lines only, clears the totals and returns to the touch screen.
    void doneThenCancelVoidsTheSale()
    {
        TestApp t;
        prepareShop(t);
        App& a = t.app();
        RuntimeState& s = a.state();
        Touch2& screen = openNew(t);
        Form17* shown = saleAtDetails(t, screen);
        QVERIFY(shown);
        Form17& details = *shown;

        QCOMPARE(stockOf(t, QStringLiteral("Tea")), 8.0);
        QCOMPARE(stockOf(t, QStringLiteral("Case")), 82.0);
        QCOMPARE(linesOf(t, 1), (QStringList{QStringLiteral("Bottle"), QStringLiteral("Tea")}));
        QVERIFY(details.isVisible());
        QCOMPARE(details.objectName(), QStringLiteral("Form17"));
        QCOMPARE(details.SaleTotalInclTax->text(), QStringLiteral("12.10"));
        QCOMPARE(details.SaleTotalExclTax->text(), QStringLiteral("11.00"));
        QVERIFY(!screen.isEnabled());
        QVERIFY(a.form<Form56>().isVisible()); // the journal stays behind
        QVERIFY(details.Command3->isEnabled());
        QCOMPARE(details.AmountDue->text(), QStringLiteral("12.10"));

        t.dialogs().clear();
        t.dialogs().answers.enqueue(Answer::Yes);
        QTest::mouseClick(details.Command6, Qt::LeftButton);

        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1291});
        QCOMPARE(t.dialogs().calls.first().message.icon, Icon::Question);
        QCOMPARE(stockOf(t, QStringLiteral("Tea")), 10.0);
        QCOMPARE(stockOf(t, QStringLiteral("Case")), 100.0);
        QCOMPARE(stockOf(t, QStringLiteral("Bottle")), 50.0);
        QVERIFY(linesOf(t, 1).isEmpty());
        QCOMPARE(linesOf(t, 2), QStringList{QStringLiteral("Tea")});

        QCOMPARE(s.RunningTotal, 0.0);
        QCOMPARE(s.RunningExclTax, 0.0);
        QCOMPARE(s.TransactionHasLines, qint16(0));
        QCOMPARE(s.TransactionOpen, qint16(0));
        QCOMPARE(s.RefNumberAllocated, 0);
        QCOMPARE(screen.Text16->text(), QStringLiteral("0.00"));
        QCOMPARE(screen.Text17->text(), QStringLiteral("0.00"));
        QVERIFY(screen.isVisible());
        // The operator logs in again at the transaction manager, the touch screen waiting
        // behind it; where there is none, the touch screen takes the next sale at once.
        if (QWidget* manager = transactionManager(a); manager && manager->isVisible()) {
            QVERIFY(!screen.isEnabled());
            auto* stations = manager->findChild<QComboBox*>(QStringLiteral("Combo1"));
            QVERIFY(stations);
            QCOMPARE(stations->currentText(), QStringLiteral("1"));
            screen.setEnabled(true);
        } else {
            QVERIFY(screen.isEnabled());
        }
        QCOMPARE(s.SaleScreenMode, qint16(1));
        QVERIFY(!a.isLoaded<Form17>());
        QVERIFY(!Interlock::of(a).holds(1));
        QVERIFY(!Interlock::of(a).holds(3));

        // Nothing of the voided sale is left to hand over.
        t.dialogs().clear();
        QTest::keyClick(screen.Text18, Qt::Key_F12);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1277});
        QVERIFY(!a.isLoaded<Form17>());
    }

    // A line gives back what it took, not what today's settings would have taken: lines
    // sold with stock kept come back in full after stock levels were switched off, and
    // lines sold without stock give nothing back once levels are on. (The manager takes
    // no change between sales and job costing while a sale is open.)
    void linesGiveBackWhatTheyTook_data()
    {
        QTest::addColumn<bool>("keptAtSale");
        QTest::newRow("kept, then levels off") << true;
        QTest::newRow("not kept, then levels on") << false;
    }

    void linesGiveBackWhatTheyTook()
    {
        QFETCH(bool, keptAtSale);
        TestApp t;
        prepareShop(t);
        App& a = t.app();
        a.settings().storeField(QStringLiteral("Global3"), QStringLiteral("StockCon1"), keptAtSale ? 1 : 0);
        Touch2& screen = openNew(t);
        Form17* details = saleAtDetails(t, screen);
        QVERIFY(details);
        QCOMPARE(stockOf(t, QStringLiteral("Tea")), keptAtSale ? 8.0 : 10.0);
        QCOMPARE(stockOf(t, QStringLiteral("Case")), keptAtSale ? 82.0 : 100.0);

        a.settings().storeField(QStringLiteral("Global3"), QStringLiteral("StockCon1"), keptAtSale ? 0 : 1);
        t.dialogs().answers.enqueue(Answer::Yes);
        QTest::mouseClick(details->Command6, Qt::LeftButton);
        QVERIFY(linesOf(t, 1).isEmpty());
        QCOMPARE(stockOf(t, QStringLiteral("Tea")), 10.0);
        QCOMPARE(stockOf(t, QStringLiteral("Case")), 100.0);
        QCOMPARE(stockOf(t, QStringLiteral("Bottle")), 50.0);
    }

    // No keeps everything: lines, stock, totals and the window.
    void answeringNoKeepsTheSale()
    {
        TestApp t;
        prepareShop(t);
        Touch2& screen = openNew(t);
        Form17* shown = saleAtDetails(t, screen);
        QVERIFY(shown);
        Form17& details = *shown;
        t.dialogs().answers.enqueue(Answer::No);
        QVERIFY(!details.CancelTransaction());
        QCOMPARE(linesOf(t, 1).size(), 2);
        QCOMPARE(stockOf(t, QStringLiteral("Tea")), 8.0);
        QCOMPARE(stockOf(t, QStringLiteral("Case")), 82.0);
        QCOMPARE(t.app().state().RunningTotal, 12.1);
        QCOMPARE(t.app().loadedForm<Form17>(), &details);
        QVERIFY(details.isVisible());
        QVERIFY(!screen.isEnabled());
    }

    void failureLeavesTheSaleAsItWas_data()
    {
        QTest::addColumn<bool>("onStock");
        QTest::newRow("lines cannot be deleted") << false;
        QTest::newRow("stock cannot be given back") << true;
    }

    // When the lines cannot be deleted or the stock cannot be given back, nothing changes:
    // the operator is told, the lines, the stock and the totals stay, the window stays
    // open and the flags are free. Once the cause is gone the same Cancel goes through.
    void failureLeavesTheSaleAsItWas()
    {
        QFETCH(bool, onStock);
        TestApp t;
        prepareShop(t);
        App& a = t.app();
        Touch2& screen = openNew(t);
        Form17* shown = saleAtDetails(t, screen);
        QVERIFY(shown);
        Form17& details = *shown;
        std::optional<RefusedWrite> refused;
        if (onStock)
            refused.emplace(t.db(DataFile::Stock), QStringLiteral("Inventory"), QStringLiteral("UPDATE OF \"StockCount\""));
        else
            refused.emplace(t.db(DataFile::LocalTmp), QStringLiteral("Temporary"), QStringLiteral("DELETE"));

        t.dialogs().clear();
        t.dialogs().answers.enqueue(Answer::Yes);
        QTest::keyClick(details.CashTendered, Qt::Key_F5);

        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{1291, 1277}));
        QCOMPARE(linesOf(t, 1).size(), 2);
        QCOMPARE(linesOf(t, 2).size(), 1);
        QCOMPARE(stockOf(t, QStringLiteral("Tea")), 8.0);
        QCOMPARE(stockOf(t, QStringLiteral("Case")), 82.0);
        QCOMPARE(a.state().RunningTotal, 12.1);
        QCOMPARE(a.state().TransactionHasLines, qint16(1));
        QCOMPARE(a.loadedForm<Form17>(), &details);
        QVERIFY(details.isVisible());
        QVERIFY(!Interlock::of(a).holds(1));
        QVERIFY(!Interlock::of(a).holds(3));

        refused->lift();
        t.dialogs().answers.enqueue(Answer::Yes);
        QVERIFY(details.CancelTransaction());
        QVERIFY(linesOf(t, 1).isEmpty());
        QCOMPARE(stockOf(t, QStringLiteral("Tea")), 10.0);
        QCOMPARE(stockOf(t, QStringLiteral("Case")), 100.0);
    }

    void stockGivenBackFollowsTheSaleRules_data()
    {
        QTest::addColumn<bool>("levelsOn");
        QTest::addColumn<int>("jobCosting");
        QTest::addColumn<double>("tea");
        QTest::addColumn<double>("caseStock");
        QTest::addColumn<double>("uncounted");
        QTest::newRow("levels kept") << true << 0 << 13.0 << 118.0 << 5.0;
        QTest::newRow("levels not kept") << false << 0 << 10.0 << 100.0 << 5.0;
        QTest::newRow("job costing") << true << 1 << 10.0 << 100.0 << 5.0;
    }

    // The stock comes back only where a sale would have taken it: with levels kept, not in
    // job costing, not for regenerated lines, not for items whose stock is not counted
    // (nor for a linked item whose parent is not counted). A line whose item is gone from
    // the inventory gives nothing back and is still deleted.
    void stockGivenBackFollowsTheSaleRules()
    {
        QFETCH(bool, levelsOn);
        QFETCH(int, jobCosting);
        QFETCH(double, tea);
        QFETCH(double, caseStock);
        QFETCH(double, uncounted);
        TestApp t;
        // Job costing is chosen on the manager while no sale is open: transaction 2's open
        // line is stored after the log-in.
        prepareShop(t, false);
        openNew(t, jobCosting == 1);
        addOpenLine(t, 2, QStringLiteral("Tea"), 4, 1);
        App& a = t.app();
        const RuntimeState& s = a.state();
        QCOMPARE(s.JobCostingMode, qint16(jobCosting));
        a.settings().storeField(QStringLiteral("Global3"), QStringLiteral("StockCon1"), levelsOn ? 1 : 0);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Service")},
                   {QStringLiteral("StockCount"), 5.0},
                   {QStringLiteral("LowStockAlarm"), -999.0}});
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Crate")}, {QStringLiteral("StockCount"), 7.0}, {QStringLiteral("LowStockAlarm"), -999.0}});
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Jar")},
                   {QStringLiteral("ParentEnable1"), 1},
                   {QStringLiteral("Parent1"), QStringLiteral("Crate")},
                   {QStringLiteral("ParentQty1"), 2.0}});
        addOpenLine(t, 1, QStringLiteral("Tea"), 3, 1);
        addOpenLine(t, 1, QStringLiteral("Bottle"), 3, 3);
        addOpenLine(t, 1, QStringLiteral("Service"), 2, 5);
        addOpenLine(t, 1, QStringLiteral("Jar"), 1, 2);
        addOpenLine(t, 1, QStringLiteral("Gone from the inventory"), 1, 2);

        t.dialogs().answers.enqueue(Answer::Yes);
        QVERIFY(a.form<Form17>().CancelTransaction());
        QCOMPARE(stockOf(t, QStringLiteral("Tea")), tea);
        QCOMPARE(stockOf(t, QStringLiteral("Case")), caseStock);
        QCOMPARE(stockOf(t, QStringLiteral("Bottle")), 50.0);
        QCOMPARE(stockOf(t, QStringLiteral("Service")), uncounted);
        QCOMPARE(stockOf(t, QStringLiteral("Crate")), 7.0);
        QVERIFY(linesOf(t, 1).isEmpty());
        QCOMPARE(linesOf(t, 2), QStringList{QStringLiteral("Tea")});
        QCOMPARE(s.RegeneratingTransaction, qint16(0));
    }

    // A reprinted sale took no stock when it was posted again, and its Cancel gives none
    // back: the counts stay as they were, the posted lines go and the reprint is over.
    void cancellingAReprintGivesNoStockBack()
    {
        TestApp t;
        prepareShop(t, false);
        App& a = t.app();
        a.language().setText(1066, QStringLiteral("No customer"));
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Service")}, {QStringLiteral("StockCount"), 5.0}});
        t.insertRow(DataFile::Sales, QStringLiteral("Summary"),
                    {{QStringLiteral("RefNumber"), 3}, {QStringLiteral("Type"), QStringLiteral("Cash Sale")},
                     {QStringLiteral("TotalTaxed"), 23.2}, {QStringLiteral("SaleDate"), QStringLiteral("2026-03-04T10:30:00")}});
        const std::tuple<const char*, double, double, double> stored[] = {
            {"Tea", 3, 1.0, 0.1}, {"Bottle", 3, 3.0, 0.3}, {"Service", 2, 5.0, 0.0}};
        for (const auto& [item, quantity, price, tax] : stored)
            t.insertRow(DataFile::Sales, QStringLiteral("Transactions"),
                        {{QStringLiteral("RefNumber"), 3}, {QStringLiteral("Description"), QString::fromLatin1(item)},
                         {QStringLiteral("StockNo"), QString::fromLatin1(item)}, {QStringLiteral("Quantity"), quantity},
                         {QStringLiteral("Price"), price}, {QStringLiteral("Tax"), tax}, {QStringLiteral("Tax1"), tax}});
        Touch2& screen = open<Touch2>(t);
        QTest::keyClick(screen.Text18, Qt::Key_F4);
        Form14* menu = a.loadedForm<Form14>();
        QVERIFY(menu && menu->isVisible());
        QTest::mouseClick(menu->Command4, Qt::LeftButton);
        QCOMPARE(menu->List1->count(), 1);
        QTest::mouseClick(menu->Command22, Qt::LeftButton);
        Form17* details = a.loadedForm<Form17>();
        QVERIFY(details && details->isVisible());
        QCOMPARE(a.state().RegeneratingTransaction, qint16(1));
        QCOMPARE(t.rows(DataFile::LocalTmp, QStringLiteral("Temporary")).size(), 3);

        t.dialogs().clear();
        t.dialogs().answers.enqueue(Answer::Yes);
        QTest::mouseClick(details->Command6, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1291});
        QCOMPARE(stockOf(t, QStringLiteral("Tea")), 10.0);
        QCOMPARE(stockOf(t, QStringLiteral("Case")), 100.0);
        QCOMPARE(stockOf(t, QStringLiteral("Bottle")), 50.0);
        QCOMPARE(stockOf(t, QStringLiteral("Service")), 5.0);
        QVERIFY(t.rows(DataFile::LocalTmp, QStringLiteral("Temporary")).isEmpty());
        QCOMPARE(a.state().RegeneratingTransaction, qint16(0));
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary")).size(), 1);
    }

    // Back returns to the touch screen with the sale kept; the next Done opens a fresh
    // Transaction Details with the totals of the lines sold since.
    void backKeepsTheSaleOpen()
    {
        TestApp t;
        prepareShop(t);
        App& a = t.app();
        Touch2& screen = openNew(t);
        Form17* shown = saleAtDetails(t, screen);
        QVERIFY(shown);
        Form17& details = *shown;
        QTest::keyClick(details.CashTendered, Qt::Key_F11);
        QVERIFY(!a.isLoaded<Form17>());
        QVERIFY(screen.isEnabled());
        QCOMPARE(linesOf(t, 1).size(), 2);
        QCOMPARE(a.state().RunningTotal, 12.1);
        QCOMPARE(a.state().TransactionHasLines, qint16(1));

        sell(t, screen, 1, QStringLiteral("1"));
        QTest::mouseClick(screen.Command83, Qt::LeftButton);
        Form17* again = a.loadedForm<Form17>();
        QVERIFY(again && again->isVisible());
        QCOMPARE(again->SaleTotalInclTax->text(), QStringLiteral("13.20"));
        QCOMPARE(again->SaleTotalExclTax->text(), QStringLiteral("12.00"));
    }
};

QV_TEST(Form17CancelTest)
#include "Form17CancelTest.moc"
