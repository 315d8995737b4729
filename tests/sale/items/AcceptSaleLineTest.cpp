/*
 * Sells, refunds and re-posts single lines through the Price Computer and checks what each leaves
 * in four places that must agree: the row in Temporary, the stock count, the running totals in
 * RuntimeState and the journal. A test starts from its own TestApp, stores the settings the start
 * reads, and only then prepares or starts the shop. The usual order after that is an item in the
 * stock file, handOver to put it in hand, open to bring up the Price Computer with a quantity,
 * then AcceptSaleLine or RefundSaleLine. Where a line is refused, the same four places are read
 * again to show that none of them moved. Stored lines skip the window and go straight to SaleLine.
 */
#include "SaleFixture.h"

#include "checkout/Form17.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/PrintCanvas.h"
#include "registers/Form11.h"
#include "sale/items/Form55.h"
#include "sale/items/Form56.h"
#include "sale/items/SaleLine.h"
#include "sale/tools/Form15.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/TouchWindowFixture.h"
#include "support/DecimalSymbols.h"
#include "support/MenuSteps.h"
#include "support/OtherStation.h"
#include "support/RefusedWrite.h"
#include "support/TestRegistry.h"

#include <QComboBox>
#include <QDate>
#include <QPushButton>
#include <QRadioButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <optional>

using namespace qv;
using namespace salefixture;

// Unless a test gives other prices, the item handed over sells at 10.00 plus 10 % tax, 11.00 with
// tax, and earns 4.00 of profit apiece. The expected figures come from these: three of it make
// 30.00 before tax, 3.00 of tax and 33.00 in all.
class AcceptSaleLineTest : public QObject
{
    Q_OBJECT

private slots:
    // The plain case the others vary: one line of two, followed by a line of one, with the row,
    // the stock, the totals, the window and the journal all checked.
    void acceptedLineIsStoredWithItsStockAndTotals()
    {
        qvtest::TestApp t;
        prepare(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Widget")}, {QStringLiteral("StockCount"), 10.0}});
        handOver(t, QStringLiteral("Widget"));
        Form55& pc = open(t, QStringLiteral("2"));
        QVERIFY(pc.AcceptSaleLine());

        // The row is read back from the data file, so these checks cover what was stored and not
        // what the window shows.
        const QVariantMap row = t.row(DataFile::LocalTmp, QStringLiteral("Temporary"));
        QCOMPARE(row.value(QStringLiteral("STN")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("SimulDetail")).toString(), QStringLiteral("Table 4"));
        QCOMPARE(row.value(QStringLiteral("Description")).toString(), QStringLiteral("Widget"));
        QCOMPARE(row.value(QStringLiteral("StockNo")).toString(), QStringLiteral("N-Widget"));
        QCOMPARE(row.value(QStringLiteral("Quantity")).toDouble(), 2.0);
        QCOMPARE(row.value(QStringLiteral("Price")).toDouble(), 10.0);
        QCOMPARE(row.value(QStringLiteral("Gross_")).toDouble(), 10.0);
        QCOMPARE(row.value(QStringLiteral("PriceTaxed")).toDouble(), 11.0);
        // The totals are for the whole line while Price and PriceTaxed stay per unit: 2 × 10.00 =
        // 20.00, with 2.00 tax 22.00. The profit further down is for the line too, 2 × 4.00 =
        // 8.00.
        QCOMPARE(row.value(QStringLiteral("TotalPrice")).toDouble(), 20.0);
        QCOMPARE(row.value(QStringLiteral("TotalPriceTaxed")).toDouble(), 22.0);
        QCOMPARE(row.value(QStringLiteral("Tax")).toDouble(), 2.0);
        QCOMPARE(row.value(QStringLiteral("Tax1")).toDouble(), 2.0);
        QCOMPARE(row.value(QStringLiteral("Tax2")).toDouble(), 0.0);
        QCOMPARE(row.value(QStringLiteral("N4")).toDouble(), 11.0);
        QCOMPARE(row.value(QStringLiteral("N3")).toDouble(), 0.0);
        QCOMPARE(row.value(QStringLiteral("Profit")).toDouble(), 8.0);
        QCOMPARE(row.value(QStringLiteral("RefNumber")).toInt(), 5);
        QCOMPARE(row.value(QStringLiteral("UserName")).toString(), QStringLiteral("Ann"));
        QCOMPARE(row.value(QStringLiteral("Group")).toString(), QStringLiteral("Group 1"));
        QCOMPARE(row.value(QStringLiteral("Category")).toString(), QStringLiteral("Cat"));
        QCOMPARE(row.value(QStringLiteral("SaleDate")).toString(), QDate::currentDate().toString(Qt::ISODate));

        QCOMPARE(stockOf(t, QStringLiteral("Widget")), 8.0);
        // A reference to the live state, not a copy, so the checks after the second line read the
        // totals as they stand by then.
        const RuntimeState& s = t.app().state();
        QCOMPARE(s.RunningTotal, 22.0);
        QCOMPARE(s.RunningExclTax, 20.0);
        QCOMPARE(s.TransactionHasLines, qint16(1));
        QCOMPARE(pc.RunningTotalInclTaxDisplay->text(), QStringLiteral("22.00"));
        QCOMPARE(pc.RunningTotalExclTaxDisplay->text(), QStringLiteral("20.00"));
        // What is left after the line, 10 − 2, and not the count the item was handed over with.
        QCOMPARE(pc.Text23->text(), QStringLiteral("8"));
        QVERIFY(!pc.isVisible());

        // The line is on the journal and counted.
        Form56& schedule = t.app().form<Form56>();
        QVERIFY(schedule.ScheduleCanvas->canvas().texts().contains(QStringLiteral("Widget")));
        // The journal counts pieces, not lines: this one line of two gives 2, and the later line
        // of one brings it to 3.
        QCOMPARE(schedule.journal().itemCount(), 2.0);
        QCOMPARE(schedule.Label5->text(), QStringLiteral("2"));

        // A second line adds to the totals.
        handOver(t, QStringLiteral("Widget"), 8);
        // The item was handed over with 8, the count the first line left. The totals add up across
        // lines, 22.00 + 11.00 = 33.00, and the stock goes from 8 to 7.
        open(t, QStringLiteral("1")).AcceptSaleLine();
        QCOMPARE(openLines(t), 2);
        QCOMPARE(s.RunningTotal, 33.0);
        QCOMPARE(stockOf(t, QStringLiteral("Widget")), 7.0);
        QCOMPARE(schedule.journal().itemCount(), 3.0);
    }

    // An item linked to a parent moves the parent by the linked quantity, not itself.
    void parentItemTakesTheMovement()
    {
        // Two bottles at 12 to the link take 2 × 12 = 24 from the case, 100 − 24 = 76. The bottle
        // keeps its 50, and the sale still stores one row, for the item sold.
        qvtest::TestApp t;
        prepare(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Case")}, {QStringLiteral("StockCount"), 100.0}});
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Bottle")},
                   {QStringLiteral("StockCount"), 50.0},
                   {QStringLiteral("ParentEnable1"), 1},
                   {QStringLiteral("Parent1"), QStringLiteral("Case")},
                   {QStringLiteral("ParentQty1"), 12.0}});
        handOver(t, QStringLiteral("Bottle"), 50);
        QVERIFY(open(t, QStringLiteral("2")).AcceptSaleLine());
        QCOMPARE(stockOf(t, QStringLiteral("Case")), 76.0);
        QCOMPARE(stockOf(t, QStringLiteral("Bottle")), 50.0);
        QCOMPARE(openLines(t), 1);
    }

    // Each row gives one reason alone for the stock to stay put. The other columns keep a counted
    // item (0) and levels switched on, so a failing row points at its own reason.
    void linesThatMoveNoStock_data()
    {
        QTest::addColumn<double>("lowStock");
        QTest::addColumn<bool>("levelsOn");
        QTest::addColumn<QString>("road");

        QTest::newRow("item not counted (-999)") << -999.0 << true << "";
        QTest::newRow("stock levels off") << 0.0 << false << "";
        QTest::newRow("job costing") << 0.0 << true << "job costing";
        QTest::newRow("switched to invoice") << 0.0 << true << "invoice";
        QTest::newRow("non-inventory line") << 0.0 << true << "non-inventory";
        QTest::newRow("regenerating") << 0.0 << true << "regenerating";
    }

    // Whatever the road, the line under test is worth three Widgets, 3 × 11.00 = 33.00, so one set
    // of checks at the end serves every row: stock unchanged, one more row, 33.00 more on the
    // total.
    void linesThatMoveNoStock()
    {
        QFETCH(double, lowStock);
        QFETCH(bool, levelsOn);
        QFETCH(QString, road);

        qvtest::TestApp t;
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Widget")},
                   {QStringLiteral("StockNo"), QStringLiteral("N-Widget")},
                   {QStringLiteral("StockCount"), 10.0},
                   {QStringLiteral("LowStockAlarm"), lowStock}});
        if (road == QLatin1String("regenerating")) {
            // A stored sale of 3 Widgets at 10.00 with 10 % tax.
            t.insertRow(DataFile::Sales, QStringLiteral("Summary"),
                        {{QStringLiteral("RefNumber"), 41}, {QStringLiteral("Type"), t.app().text(985)}});
            // The tax is for the whole line, not per unit: 3 × 10.00 + 3.00 = 33.00, the same sum
            // the other roads reach. Number 41 ties this line to its summary row and is the one
            // asked for when regenerating.
            t.insertRow(DataFile::Sales, QStringLiteral("Transactions"),
                        {{QStringLiteral("RefNumber"), 41},
                         {QStringLiteral("Quantity"), 3},
                         {QStringLiteral("StockNo"), QStringLiteral("N-Widget")},
                         {QStringLiteral("Description"), QStringLiteral("Widget")},
                         {QStringLiteral("Price"), 10.0},
                         {QStringLiteral("Tax"), 3.0},
                         {QStringLiteral("Tax1"), 3.0}});
        } else if (road == QLatin1String("invoice")) {
            // The customer has to be in the file before the register opens, since the invoice road
            // picks one there.
            t.insertRow(DataFile::Customer, QStringLiteral("Customers"),
                        {{QStringLiteral("CustNo"), QStringLiteral("C1")},
                         {QStringLiteral("Surname"), QStringLiteral("Smith")},
                         {QStringLiteral("N10"), 1}});
        }
        prepare(t, levelsOn);
        RuntimeState& s = t.app().state();
        if (road == QLatin1String("job costing")) {
            // The kind is chosen by a click on the manager's window, not written into the state,
            // so the check on 4 covers the choice as well.
            throughManager(t, [](Form7& m) { QTest::mouseClick(m.Option4, Qt::LeftButton); });
            QCOMPARE(s.TransactionKind, qint16(4));
        } else if (road == QLatin1String("invoice")) {
            // A first line, then Done, Charge (Invoice) with the customer chosen in the
            // register, and Back to the sale: the lines that follow go on the invoice.
            handOver(t, QStringLiteral("Widget"), 10, lowStock);
            // This line is sold before the switch, as an ordinary one. It adds a row and 11.00 of
            // its own, which is why the starting figures are taken further down.
            QVERIFY(open(t, QStringLiteral("1")).AcceptSaleLine());
            QTest::keyClick(keyboard(), Qt::Key_F12);
            Form17* details = t.app().loadedForm<Form17>();
            QVERIFY(details && details->isVisible());
            // One step down in the list both changes the type and brings up the customer register,
            // so the register is looked for straight after the key.
            details->TransactionType->setFocus();
            QTest::keyClick(details->TransactionType, Qt::Key_Down);
            Form11* customers = t.app().loadedForm<Form11>();
            QVERIFY(customers && customers->isVisible());
            QTest::mouseClick(customers->Command1, Qt::LeftButton);
            QVERIFY(!customers->isVisible());
            QTest::mouseClick(details->Command2, Qt::LeftButton);
            QVERIFY(!details->isVisible());
            // The kind has to outlast the way back to the sale, because the line under test is
            // entered after both windows have closed.
            QCOMPARE(s.TransactionKind, qint16(2));
        }
        // Taken after the preparation and not assumed: on the invoice road a line has been sold
        // already, so the rows, the total and perhaps the stock no longer stand where they began.
        const double stock = stockOf(t, QStringLiteral("Widget"));
        const int lines = openLines(t);
        const double total = s.RunningTotal;

        if (road == QLatin1String("regenerating")) {
            // The stored sale's line passes through the Price Computer again.
            QVERIFY(qvtest::regenerateFromTheMenu(t.app(), 41));
            // No item is handed over on this road. The row and the 33.00 counted at the end belong
            // to the stored line itself.
            QCOMPARE(s.RegeneratingTransaction, qint16(1));
        } else if (road == QLatin1String("non-inventory")) {
            // F9 on the sale screen: a line typed on the non-inventory form, under the
            // stocked item's own name and number, 11.00 including 10 % tax; three of it
            // accepted on the Price Computer with Enter.
            const auto retype = [](QLineEdit* box, const QString& text) {
                // Selecting first makes the typed text replace what the box holds. Without it a
                // quantity box showing 1 would end as 13 or 31 when 3 is typed.
                box->setFocus();
                box->selectAll();
                QTest::keyClicks(box, text);
            };
            QTest::keyClick(keyboard(), Qt::Key_F9);
            Form15* nis = t.app().loadedForm<Form15>();
            QVERIFY(nis && nis->isVisible());
            // With the stocked item's name and number on the line, a movement that looked the item
            // up by either would lower the Widget's count and fail the test.
            retype(nis->Text1, QStringLiteral("Widget"));
            retype(nis->Text2, QStringLiteral("N-Widget"));
            // Clicked only when it is clear, since a click on a ticked box would take the tick
            // away.
            if (!nis->Check1->isChecked())
                QTest::mouseClick(nis->Check1, Qt::LeftButton);
            retype(nis->Text7, QStringLiteral("10"));
            retype(nis->Text4, QStringLiteral("11.00"));
            QTest::mouseClick(nis->Command1, Qt::LeftButton);
            Form55* pc = road::priceComputer(t);
            QVERIFY(pc);
            retype(pc->LineQuantity, QStringLiteral("3"));
            QTest::keyClick(pc->LineQuantity, Qt::Key_Return);
            // A null result means the Price Computer is no longer up, so Enter accepted the line
            // and did not leave it waiting.
            QVERIFY(!road::priceComputer(t));
        } else {
            // The count and the low-stock figure handed over match the stock file, so the -999 of
            // an uncounted item is in the hand-over as well as in the item's own row.
            handOver(t, QStringLiteral("Widget"), stock, lowStock);
            Form55& pc = open(t, QStringLiteral("3"));
            QVERIFY(pc.AcceptSaleLine());
        }
        QCOMPARE(stockOf(t, QStringLiteral("Widget")), stock);
        // The line itself is stored all the same.
        QCOMPARE(openLines(t), lines + 1);
        QCOMPARE(s.RunningTotal, total + 33.0);
    }

    // The row and the stock movement are one transaction: when the stock cannot be
    // written, no row stays, the totals and journal are unchanged and flag 1 is free.
    void failedStockUpdateLeavesNothingHalfWritten_data()
    {
        // Two different failures: in the first the item is there but its count cannot be written,
        // in the second the parent that should take the movement does not exist.
        QTest::addColumn<bool>("missingParent");
        QTest::newRow("stock update fails") << false;
        QTest::newRow("parent not found") << true;
    }

    void failedStockUpdateLeavesNothingHalfWritten()
    {
        QFETCH(bool, missingParent);
        qvtest::TestApp t;
        // The interlock switched on on the Networking page; the start takes it.
        touchwin::storeSetting(t, QStringLiteral("MultiUserInterlockOn"), 1);
        prepare(t);
        const RuntimeState& s = t.app().state();
        // Makes sure the interlock really is on. With it off, finding flag 1 free at the end would
        // prove nothing.
        QCOMPARE(s.InterlockSwitch, qint16(1));
        if (missingParent) {
            // No item called Gone is in the stock file yet, so the movement has nowhere to go. It
            // is added later for the second attempt.
            t.addItem({{QStringLiteral("Item"), QStringLiteral("Widget")},
                       {QStringLiteral("StockCount"), 10.0},
                       {QStringLiteral("ParentEnable1"), 1},
                       {QStringLiteral("Parent1"), QStringLiteral("Gone")},
                       {QStringLiteral("ParentQty1"), 6.0}});
        } else {
            t.addItem({{QStringLiteral("Item"), QStringLiteral("Widget")}, {QStringLiteral("StockCount"), 10.0}});
        }
        handOver(t, QStringLiteral("Widget"));
        Form55& pc = open(t, QStringLiteral("2"));
        // The stock file refuses the write once the item is on the Price Computer.
        std::optional<qvtest::RefusedWrite> stockRefused;
        // Left empty when the parent is missing, as that is failure enough. Being optional, the
        // refusal can start after the window is open and still be lifted further down.
        if (!missingParent)
            stockRefused.emplace(t.db(DataFile::Stock), QStringLiteral("Inventory"), QStringLiteral("UPDATE OF \"StockCount\""));
        // Counted beforehand because the journal may already carry texts of its own; what matters
        // is that the failed line adds none.
        const int journalTexts = t.app().form<Form56>().ScheduleCanvas->canvas().texts().size();

        // The operator gets a single message, and the return value tells the caller that nothing
        // was sold.
        QVERIFY(!pc.AcceptSaleLine());
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1298});
        QCOMPARE(openLines(t), 0);
        QCOMPARE(stockOf(t, QStringLiteral("Widget")), 10.0);
        QCOMPARE(s.RunningTotal, 0.0);
        QCOMPARE(s.RunningExclTax, 0.0);
        QCOMPARE(s.TransactionHasLines, qint16(0));
        QCOMPARE(pc.RunningTotalInclTaxDisplay->text(), QStringLiteral("0.00"));
        QCOMPARE(t.app().form<Form56>().ScheduleCanvas->canvas().texts().size(), journalTexts);
        // A flag still held after the failure would leave other stations waiting for it.
        QVERIFY(!Interlock::of(t.app()).holds(1));
        // The window closes on this failure too, so the second attempt has to hand the item over
        // again and open it afresh.
        QVERIFY(!pc.isVisible());

        // Once the cause is gone the same line goes through.
        t.dialogs().clear();
        if (missingParent)
            t.addItem({{QStringLiteral("Item"), QStringLiteral("Gone")}, {QStringLiteral("StockCount"), 60.0}});
        else
            stockRefused->lift();
        handOver(t, QStringLiteral("Widget"));
        QVERIFY(open(t, QStringLiteral("2")).AcceptSaleLine());
        QCOMPARE(openLines(t), 1);
        // One row and one movement, with nothing left over from the failed attempt: the parent
        // goes from 60 to 60 − 2 × 6 = 48, or the Widget from 10 to 8.
        QCOMPARE(stockOf(t, missingParent ? QStringLiteral("Gone") : QStringLiteral("Widget")), missingParent ? 48.0 : 8.0);
    }

    // A setting may name another inventory table of the stock file; it counts only for the
    // inventory window's lists of a remote stock file. The sale screens, like every other
    // reader and writer, sell from the standard table and move its stock.
    void stockMovesInTheStandardInventoryTable()
    {
        qvtest::TestApp t;
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Widget")}, {QStringLiteral("StockCount"), 10.0}});
        // The condition matches no row, so Shop2 gets the columns of Inventory and none of its
        // items. The Widget is then put in with a different count, 30 against 10, so the two
        // tables can be told apart.
        t.db(DataFile::Stock).exec(QStringLiteral("CREATE TABLE \"Shop2\" AS SELECT * FROM \"Inventory\" WHERE 1 = 0"));
        t.insertRow(DataFile::Stock, QStringLiteral("Shop2"),
                    {{QStringLiteral("Item"), QStringLiteral("Widget")}, {QStringLiteral("StockCount"), 30.0},
                     {QStringLiteral("LowStockAlarm"), 0.0}, {QStringLiteral("ParentEnable1"), 0}});
        // The Networking page names the other table; the start takes the name into the run.
        touchwin::storeSetting(t, QStringLiteral("InventoryTableName"), QStringLiteral("Shop2"));
        prepare(t);
        // Shows that the other name did reach the run. Otherwise the sale from Inventory could
        // simply mean the setting was never taken.
        QCOMPARE(t.app().state().InventoryTableInUse, QStringLiteral("Shop2"));
        handOver(t, QStringLiteral("Widget"));
        QVERIFY(open(t, QStringLiteral("2")).AcceptSaleLine());
        // A table name cannot be bound as a value, so it is placed in the statement's text; the
        // two names passed are fixed ones.
        auto stockIn = [&](const char* table) {
            return t.db(DataFile::Stock)
                .scalar(QStringLiteral("SELECT \"StockCount\" FROM \"%1\" WHERE \"Item\" = 'Widget'").arg(QLatin1String(table)))
                .toDouble();
        };
        // Shop2 keeps its 30 and Inventory gives up the two sold, 10 − 2 = 8.
        QCOMPARE(stockIn("Shop2"), 30.0);
        QCOMPARE(stockIn("Inventory"), 8.0);
        QCOMPARE(openLines(t), 1);
    }

    // Giving up the wait for flag 1 writes nothing. A line worked unseen (Auto mode
    // without display time) cannot stay where nobody sees it: the sale screen, disabled
    // while the line was open, comes back enabled.
    void givingUpFlag1OnAnUnseenLineReturnsToTheSaleScreen()
    {
        qvtest::TestApp t;
        storeDisplayTime(t, 0);
        touchwin::storeSetting(t, QStringLiteral("MultiUserInterlockOn"), 1);
        prepare(t);
        const RuntimeState& s = t.app().state();
        Interlock& lock = Interlock::of(t.app());
        // Very short waits, so that the question to the operator comes after about 40 ms. That is
        // still well above the 5 ms between polls, which leaves room for several tries first.
        Interlock::Timing timing;
        timing.pollMs = 5;
        timing.backoffMinMs = 1;
        timing.backoffMaxMs = 2;
        timing.noticeAfterMs = 40;
        lock.setTiming(timing);
        // An empty beep keeps the wait silent.
        lock.setBeep([] {});

        // The station started as a shop starts it: the touch screen the start chooses.
        Touch2& screen = touchwin::open<Touch2>(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Widget")}, {QStringLiteral("StockCount"), 10.0}});
        // Asking with form loads the window if need be, whereas loadedForm gives null for one not
        // loaded. The mode can so be set before any line is worked.
        Form55& pc = t.app().form<Form55>();
        pc.setAutoEntryMode(true);
        pc.PlacePriceComputer();

        // Another station holds flag 1 and the operator stops waiting.
        {
            // The braces end the other station's object before the checks that follow.
            const qvtest::AnotherStationHolds other(t, 1);
            QVERIFY(other);
            // The answer is queued before the sale starts, because the sale waits inside its own
            // call and the question comes up there, with no chance to answer from here.
            t.dialogs().answers.enqueue(Answer::No);
            handOver(t, QStringLiteral("Widget"));
            SaleLine::sell(t.app());
        }

        QCOMPARE(openLines(t), 0);
        QCOMPARE(stockOf(t, QStringLiteral("Widget")), 10.0);
        QCOMPARE(s.RunningTotal, 0.0);
        QVERIFY(!pc.isVisible());
        QVERIFY(screen.isEnabled());
        QVERIFY(screen.isVisible());
        QVERIFY(!lock.holds(1));
    }

    // And the other way round: a row that cannot be written moves no stock.
    void failedRowMovesNoStock()
    {
        qvtest::TestApp t;
        prepare(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Widget")}, {QStringLiteral("StockCount"), 10.0}});
        // The row and the stock count live in two different data files, so a refusal in one has to
        // hold back the change in the other. This is set before the item is handed over, and it
        // refuses inserts only.
        const qvtest::RefusedWrite refused(t.db(DataFile::LocalTmp), QStringLiteral("Temporary"), QStringLiteral("INSERT"));
        handOver(t, QStringLiteral("Widget"));
        QVERIFY(!open(t, QStringLiteral("2")).AcceptSaleLine());
        QCOMPARE(stockOf(t, QStringLiteral("Widget")), 10.0);
        QCOMPARE(t.app().state().RunningTotal, 0.0);
    }

    // The last two rows use the decimal symbol the shop has not chosen. Such a text is refused
    // outright and not read as 15 or cut down to 1.
    void quantityIsCheckedBeforeAnything_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("decimalSymbol");
        QTest::newRow("zero") << "0" << ".";
        QTest::newRow("empty") << "" << ".";
        QTest::newRow("not a number") << "abc" << ".";
        QTest::newRow("comma under point") << "1,5" << ".";
        QTest::newRow("point under comma") << "1.5" << ",";
    }

    void quantityIsCheckedBeforeAnything()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, decimalSymbol);
        qvtest::TestApp t;
        // Stored before prepare, so the shop starts with this symbol already in force.
        t.app().settings().storeField(QStringLiteral("Global3"), QStringLiteral("DecimalType"), decimalSymbol);
        prepare(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Widget")}, {QStringLiteral("StockCount"), 10.0}});
        handOver(t, QStringLiteral("Widget"));
        // Opened with a good quantity, then overwritten. The empty message list in between shows
        // that 1276 comes from the accept and not from opening the window.
        Form55& pc = open(t, QStringLiteral("1"));
        QVERIFY(t.dialogs().messageNumbers().isEmpty());
        pc.LineQuantity->setText(quantity);
        QVERIFY(!pc.AcceptSaleLine());
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1276});
        QCOMPARE(openLines(t), 0);
        QCOMPARE(stockOf(t, QStringLiteral("Widget")), 10.0);
        QCOMPARE(t.app().state().RunningTotal, 0.0);
        QCOMPARE(t.app().state().TransactionHasLines, qint16(0));
        QCOMPARE(t.app().form<Form56>().journal().itemCount(), 0.0);
    }

    // Quantity and price under the shop's decimal symbol: the scanned item's price comes
    // to the Price Computer written with it and is read back as the stored number.
    void decimalQuantityAndPrice_data() { qvtest::bothDecimalSymbols(); }

    // Works the same sale under both symbols: 1.5 × 11.50 = 17.25 on the total and 10 − 1.5 = 8.5
    // in stock. The stored numbers must not depend on how they were typed.
    void decimalQuantityAndPrice()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        t.app().settings().storeField(QStringLiteral("Global3"), QStringLiteral("DecimalType"), symbol);
        prepare(t);
        // Cheese at 11.50 including 15 % tax, as the inventory window stores it.
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Cheese")},
                   {QStringLiteral("StockNo"), QStringLiteral("C-1")},
                   {QStringLiteral("BarcodeNo"), QStringLiteral("C-1")},
                   {QStringLiteral("PriceExclTax"), 10.0},
                   {QStringLiteral("PriceInclTax"), 11.5},
                   {QStringLiteral("TaxRate"), 15.0},
                   {QStringLiteral("StockCount"), 10.0}});
        scan(QStringLiteral("C-1"));
        Form55& pc = open(t, QStringLiteral("1") + symbol + QStringLiteral("5"));
        // The price shows two decimals under the shop's symbol, 11.50 or 11,50, though the stock
        // file holds the plain number 11.5.
        QCOMPARE(pc.LineUnitPriceInclTax->text(), QStringLiteral("11") + symbol + QStringLiteral("50"));
        QVERIFY(pc.AcceptSaleLine());
        QCOMPARE(t.row(DataFile::LocalTmp, QStringLiteral("Temporary")).value(QStringLiteral("Quantity")).toDouble(), 1.5);
        QCOMPARE(stockOf(t, QStringLiteral("Cheese")), 8.5);
        QCOMPARE(t.app().state().RunningTotal, 17.25);
    }

    // The quantity is typed as a positive 2, as for a sale; RefundSaleLine turns the sign.
    // Quantity, totals, tax and profit go negative and the stock rises, 10 + 2 = 12.
    void refundRaisesStockAndCarriesTheSign()
    {
        qvtest::TestApp t;
        prepare(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Widget")}, {QStringLiteral("StockCount"), 10.0}});
        handOver(t, QStringLiteral("Widget"));
        Form55& pc = open(t, QStringLiteral("2"));
        QVERIFY(pc.RefundSaleLine());
        const QVariantMap row = t.row(DataFile::LocalTmp, QStringLiteral("Temporary"));
        QCOMPARE(row.value(QStringLiteral("Quantity")).toDouble(), -2.0);
        QCOMPARE(row.value(QStringLiteral("TotalPrice")).toDouble(), -20.0);
        QCOMPARE(row.value(QStringLiteral("Tax")).toDouble(), -2.0);
        QCOMPARE(row.value(QStringLiteral("Profit")).toDouble(), -8.0);
        // N4 takes the sign of the refund, while Price and PriceTaxed stay positive as unit
        // prices.
        QCOMPARE(row.value(QStringLiteral("N4")).toDouble(), -11.0);
        QCOMPARE(row.value(QStringLiteral("Price")).toDouble(), 10.0);
        QCOMPARE(row.value(QStringLiteral("PriceTaxed")).toDouble(), 11.0);
        QCOMPARE(stockOf(t, QStringLiteral("Widget")), 12.0);
        QCOMPARE(t.app().state().RunningTotal, -22.0);

        // The refund prints in light blue on the journal and lowers the item count.
        Form56& schedule = t.app().form<Form56>();
        QCOMPARE(schedule.journal().itemCount(), -2.0);
        bool blue = false;
        // One entry must match in both text and colour. The name alone would also be there for an
        // ordinary sale.
        for (const CanvasItem& item : schedule.ScheduleCanvas->canvas().items())
            blue = blue || (item.text == QStringLiteral("Widget") && item.color == QColor(0, 0, 255));
        QVERIFY(blue);
    }

    // A price change leaves the original price and the discount on the line; the next
    // line starts without them.
    void priceChangeValuesLastOneLine()
    {
        qvtest::TestApp t;
        prepare(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Widget")}, {QStringLiteral("StockCount"), 10.0}});
        handOver(t, QStringLiteral("Widget"));
        Form55& pc = open(t, QStringLiteral("1"));
        // Fills the two boxes directly, standing in for a price change on the open line.
        pc.Text24->setText(QStringLiteral("11.00"));
        pc.Text25->setText(QStringLiteral("1.50"));
        QVERIFY(pc.AcceptSaleLine());
        // Accepting puts both boxes back to 0. If they kept their text, the next item would carry
        // a discount nobody gave it.
        QCOMPARE(pc.Text24->text(), QStringLiteral("0"));
        QCOMPARE(pc.Text25->text(), QStringLiteral("0"));
        handOver(t, QStringLiteral("Widget"), 9);
        QVERIFY(open(t, QStringLiteral("1")).AcceptSaleLine());
        const auto rows = t.rows(DataFile::LocalTmp, QStringLiteral("Temporary"));
        QCOMPARE(rows.at(0).value(QStringLiteral("N3")).toDouble(), 1.5);
        QCOMPARE(rows.at(1).value(QStringLiteral("N3")).toDouble(), 0.0);
        // Although Text24 is back at 0, the second row gets the item's own price with tax, 11.00.
        QCOMPARE(rows.at(1).value(QStringLiteral("N4")).toDouble(), 11.0);
    }

    // Resuming: stored lines are added to the totals and the journal again, without new
    // rows or stock, under the transaction's own number.
    void repostRebuildsTotalsUnderTheOwnNumber()
    {
        qvtest::TestApp t;
        storeStation(t);
        storeLogIn(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Widget")}, {QStringLiteral("StockCount"), 10.0}});
        // The counter is set well away from 17, so a number newly drawn from it could not be
        // mistaken for the transaction's own.
        t.dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"RefNumber\" = 40"));
        // A sale an earlier run left open in slot 3 under number 17.
        const QVariantMap stored{{QStringLiteral("STN"), 3},
                                 {QStringLiteral("Quantity"), 2.0},
                                 {QStringLiteral("StockNo"), QStringLiteral("W1")},
                                 {QStringLiteral("Description"), QStringLiteral("Widget")},
                                 {QStringLiteral("Gross_"), 10.0},
                                 {QStringLiteral("Price"), 10.0},
                                 {QStringLiteral("Unit"), QStringLiteral("each")},
                                 {QStringLiteral("Tax"), 2.5},
                                 {QStringLiteral("Tax1"), 2.5},
                                 {QStringLiteral("RefNumber"), 17}};
        t.insertRow(DataFile::LocalTmp, QStringLiteral("Temporary"), stored);
        qvtest::startAsTheShop(t.app());
        RuntimeState& s = t.app().state();

        const SaleLine::RepostTexts texts = SaleLine::repostTexts(t.app(), stored);
        // The stored tax covers both pieces, so each carries 2.50 / 2 = 1.25: 10.00 + 1.25 =
        // 11.25.
        QCOMPARE(texts.unitInclTax, QStringLiteral("11.25"));
        QCOMPARE(texts.unitInclTax1, QStringLiteral("11.25"));

        // Slot 3 chosen at the log-in: the manager's OK re-posts its line.
        logIn(t, [](Form7& m) { chooseTransaction(m, 3); });
        QCOMPARE(s.CurrentStn, qint16(3));
        QCOMPARE(s.SaleScreenMode, qint16(56));
        // Still the one row that was put in, and the stock stays at 10, because re-posting only
        // reads the line. The totals are rebuilt from it: 2 × 10.00 + 2.50 = 22.50.
        QCOMPARE(openLines(t), 1);
        QCOMPARE(stockOf(t, QStringLiteral("Widget")), 10.0);
        QCOMPARE(s.RunningTotal, 22.5);
        QCOMPARE(s.RunningExclTax, 20.0);
        QCOMPARE(s.CurrentRefNumber, 17);
        // The number counts as allocated, so the next line does not draw a new one, and the
        // counter in Global is still at 40.
        QCOMPARE(s.RefNumberAllocated, 1);
        QCOMPARE(s.LogInLineAccepted, qint16(0));
        QCOMPARE(t.app().form<Form56>().journal().itemCount(), 2.0);
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("Global")).value(QStringLiteral("RefNumber")).toInt(), 40);
        QVERIFY(t.dialogs().messageNumbers().isEmpty());

        // The next item of the resumed transaction is stored under its number too.
        handOver(t, QStringLiteral("Widget"));
        QVERIFY(open(t, QStringLiteral("1")).AcceptSaleLine());
        QCOMPARE(t.rows(DataFile::LocalTmp, QStringLiteral("Temporary")).last().value(QStringLiteral("RefNumber")).toInt(), 17);
    }

    // A stored line posted again passes no window: the Price Computer is not even loaded
    // for it, and when it comes up it shows the sale's running totals, the line's own
    // stored profit among them.
    void repostedLineLoadsNoWindow()
    {
        qvtest::TestApp t;
        qvtest::startAsTheShop(t.app());
        // Checked before the re-post as well, so that the same check afterwards speaks for the
        // re-post and not for the start.
        QVERIFY(!t.app().loadedForm<Form55>());
        const QVariantMap stored{{QStringLiteral("Quantity"), 2.0},  {QStringLiteral("Description"), QStringLiteral("Widget")},
                                 {QStringLiteral("Gross_"), 10.0},   {QStringLiteral("Price"), 10.0},
                                 {QStringLiteral("Unit"), QStringLiteral("each")},
                                 {QStringLiteral("Tax"), 5.0},       {QStringLiteral("Tax1"), 5.0},
                                 {QStringLiteral("Profit"), 7.5},    {QStringLiteral("RefNumber"), 12}};
        QVERIFY(SaleLine::RepostStoredLine(t.app(), stored));
        QVERIFY(!t.app().loadedForm<Form55>());
        const RuntimeState& s = t.app().state();
        QCOMPARE(s.RunningTotal, 25.0);
        QCOMPARE(s.RunningExclTax, 20.0);
        QCOMPARE(s.CurrentRefNumber, 12);
        QCOMPARE(t.app().form<Form56>().journal().itemCount(), 2.0);
        QCOMPARE(openLines(t), 0); // its row is stored already

        // Here the window is loaded for the first time, after the totals have changed, so it has
        // to take its figures from the running state: 2 × 10.00 + 5.00 = 25.00.
        const Form55& pc = t.app().form<Form55>();
        QCOMPARE(pc.RunningTotalInclTaxDisplay->text(), QStringLiteral("25.00"));
        QCOMPARE(pc.RunningTotalExclTaxDisplay->text(), QStringLiteral("20.00"));
        // The 7.5 is the line's stored profit carried over as it is, shown without the two fixed
        // decimals of the totals.
        QCOMPARE(pc.RunningProfit->text(), QStringLiteral("7.5"));
        QVERIFY(t.dialogs().messageNumbers().isEmpty());
    }

    // A quantity of zero leaves no tax per piece to work out, as 2.50 / 0 has no answer.
    void repostOfAZeroQuantityLine()
    {
        qvtest::TestApp t;
        prepare(t);
        const QVariantMap stored{{QStringLiteral("Quantity"), 0.0}, {QStringLiteral("Description"), QStringLiteral("Widget")},
                                 {QStringLiteral("Gross_"), 10.0},  {QStringLiteral("Price"), 10.0},
                                 {QStringLiteral("Tax"), 2.5},      {QStringLiteral("Tax1"), 2.5}};
        const SaleLine::RepostTexts texts = SaleLine::repostTexts(t.app(), stored);
        // Both texts fall back to the price without tax, the first in the money format and the
        // second as a plain number.
        QCOMPARE(texts.unitInclTax, QStringLiteral("10.00"));
        QCOMPARE(texts.unitInclTax1, QStringLiteral("10"));
        // Nothing to add: passed over, not a failure.
        QVERIFY(SaleLine::RepostStoredLine(t.app(), stored));
        QCOMPARE(t.app().state().RunningTotal, 0.0);
        QCOMPARE(t.app().form<Form56>().journal().itemCount(), 0.0);
        QVERIFY(t.dialogs().messageNumbers().isEmpty());
    }

    // The stock starts above the alarm level, 5 against 4, and the sale of two takes it below, 5 −
    // 2 = 3. The notice must therefore go by the count after the line, not the one handed over.
    void lowStockAfterTheLineIsShown()
    {
        qvtest::TestApp t;
        prepare(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Widget")}, {QStringLiteral("StockCount"), 5.0},
                   {QStringLiteral("LowStockAlarm"), 4.0}});
        handOver(t, QStringLiteral("Widget"), 5, 4);
        Form55& pc = open(t, QStringLiteral("2"));
        QVERIFY(pc.AcceptSaleLine());
        QCOMPARE(pc.Text21->text(), QStringLiteral("3"));
        QCOMPARE(pc.Label3->text(), t.app().text(1050));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the class's meta-object code would be missing from the build.
QV_TEST(AcceptSaleLineTest)
#include "AcceptSaleLineTest.moc"
