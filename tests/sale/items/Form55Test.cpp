#include "SaleFixture.h"

#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "sale/items/Form55.h"
#include "sale/items/Form56.h"
#include "sale/items/SaleLine.h"
#include "support/ServerStore.h"
#include "support/TestRegistry.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qv;
using namespace salefixture;

class Form55Test : public QObject
{
    Q_OBJECT

    static int counter(qvtest::TestApp& t)
    {
        return t.row(DataFile::Prefs, QStringLiteral("Global")).value(QStringLiteral("RefNumber")).toInt();
    }

private slots:
    // Auto mode without display time: the Price Computer works unseen, numbers the new
    // transaction once and accepts each scanned item by itself.
    void autoModeWithoutDelayAcceptsUnseen()
    {
        qvtest::TestApp t;
        storeDisplayTime(t, 0);
        prepare(t);
        const RuntimeState& s = t.app().state();
        t.dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"RefNumber\" = 41"));
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Widget")}, {QStringLiteral("StockCount"), 10.0}});
        Form55& pc = t.app().form<Form55>();
        pc.setAutoEntryMode(true);
        pc.PlacePriceComputer();
        QVERIFY(pc.isParked());
        QVERIFY(t.app().settings().flag(QStringLiteral("AutoEntryMode")));

        for (int line = 1; line <= 2; ++line) {
            handOver(t, QStringLiteral("Widget"), 11 - line);
            QVERIFY(!pc.isVisible());
            QCOMPARE(openLines(t), line);
        }
        const auto rows = t.rows(DataFile::LocalTmp, QStringLiteral("Temporary"));
        QCOMPARE(rows.at(0).value(QStringLiteral("RefNumber")).toInt(), 42);
        QCOMPARE(rows.at(1).value(QStringLiteral("RefNumber")).toInt(), 42);
        QCOMPARE(counter(t), 42);
        QCOMPARE(stockOf(t, QStringLiteral("Widget")), 8.0);
        QCOMPARE(s.PriceComputerAuto, qint16(1));
        QCOMPARE(s.RunningTotal, 22.0);
        QVERIFY(t.dialogs().messageNumbers().isEmpty());
    }

    // With a display time the item is shown for it, then accepted without a key.
    void autoModeWithDelayShowsThenAccepts()
    {
        qvtest::TestApp t;
        storeDisplayTime(t, 30);
        prepare(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Widget")}, {QStringLiteral("StockCount"), 10.0}});
        Form55& pc = t.app().form<Form55>();
        pc.setAutoEntryMode(true);
        pc.PlacePriceComputer();
        QVERIFY(!pc.isParked());
        handOver(t, QStringLiteral("Widget"));
        QCOMPARE(openLines(t), 1);
        QVERIFY(!pc.isVisible());
        QVERIFY(pc.isEnabled());
    }

    // Lines nobody sees never pass through the Price Computer's boxes: each is stored as
    // its own item came, with the item's group and category, the window's running totals
    // are the sale's, and the keyboard is back on the sale screen after each.
    void lineNobodySeesPassesNoBox()
    {
        qvtest::TestApp t;
        storeDisplayTime(t, 0);
        prepare(t);
        Form55& pc = t.app().form<Form55>();
        pc.setAutoEntryMode(true);
        pc.PlacePriceComputer();
        const auto boxes = [&pc] {
            return QStringList{pc.LineItem->text(), pc.LineStockNo->text(), pc.LineUnitPriceInclTax->text(),
                               pc.LineTotalInclTax->text(), pc.Text21->text(), pc.LineQuantity->text()};
        };
        const QStringList before = boxes();
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Gadget")}, {QStringLiteral("BarcodeNo"), QStringLiteral("N-Gadget")},
                   {QStringLiteral("StockNo"), QStringLiteral("N-Gadget")}, {QStringLiteral("PriceExclTax"), 4.0},
                   {QStringLiteral("PriceInclTax"), 5.0}, {QStringLiteral("TaxRate"), 25.0},
                   {QStringLiteral("Unit"), QStringLiteral("each")}, {QStringLiteral("StockCount"), 3.0},
                   {QStringLiteral("Group"), QStringLiteral("Tools")}, {QStringLiteral("Category"), QStringLiteral("Small")}});

        handOver(t, QStringLiteral("Widget"));
        QCOMPARE(keyboard(), SaleLine::entryBox(t.app(), t.app().state().SaleScreenMode));
        scan(QStringLiteral("N-Gadget"));
        QCOMPARE(keyboard(), SaleLine::entryBox(t.app(), t.app().state().SaleScreenMode));
        QVERIFY(!pc.isVisible());
        QCOMPARE(boxes(), before);

        const auto rows = t.rows(DataFile::LocalTmp, QStringLiteral("Temporary"));
        QCOMPARE(rows.size(), 2);
        const auto groupOf = [](const QVariantMap& row) {
            return QStringList{row.value(QStringLiteral("Description")).toString(), row.value(QStringLiteral("Group")).toString(),
                               row.value(QStringLiteral("Category")).toString()};
        };
        QCOMPARE(groupOf(rows.at(0)), (QStringList{QStringLiteral("Widget"), QStringLiteral("Group 1"), QStringLiteral("Cat")}));
        QCOMPARE(groupOf(rows.at(1)), (QStringList{QStringLiteral("Gadget"), QStringLiteral("Tools"), QStringLiteral("Small")}));
        QCOMPARE(stockOf(t, QStringLiteral("Gadget")), 2.0);
        QCOMPARE(pc.RunningTotalInclTaxDisplay->text(), QStringLiteral("16.00"));
        QCOMPARE(pc.RunningTotalExclTaxDisplay->text(), QStringLiteral("14.00"));
        QVERIFY(t.dialogs().messageNumbers().isEmpty());
    }

    // Man mode: the operator types the quantity and presses OK.
    void manModeTypedQuantityAndOk()
    {
        qvtest::TestApp t;
        prepare(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Widget")}, {QStringLiteral("StockCount"), 10.0}});
        Form55& pc = t.app().form<Form55>();
        handOver(t, QStringLiteral("Widget"));
        SaleLine::sell(t.app());
        QVERIFY(pc.isVisible());
        QCOMPARE(pc.LineItem->text(), QStringLiteral("Widget"));
        QCOMPARE(pc.LineQuantity->text(), QStringLiteral("1"));
        QCOMPARE(pc.LineUnitPriceInclTax->text(), QStringLiteral("11.00"));
        QCOMPARE(pc.LineTotalInclTax->text(), QStringLiteral("11.00"));

        pc.LineQuantity->selectAll();
        QTest::keyClicks(pc.LineQuantity, QStringLiteral("3"));
        QCOMPARE(pc.LineQuantity->text(), QStringLiteral("3"));
        QCOMPARE(pc.LineTotalInclTax->text(), QStringLiteral("33.00"));
        QCOMPARE(pc.Text19->text(), QStringLiteral("30.00"));
        QTest::mouseClick(pc.Image1, Qt::LeftButton);

        QCOMPARE(openLines(t), 1);
        QCOMPARE(t.row(DataFile::LocalTmp, QStringLiteral("Temporary")).value(QStringLiteral("Quantity")).toDouble(), 3.0);
        QCOMPARE(stockOf(t, QStringLiteral("Widget")), 7.0);
        QVERIFY(!pc.isVisible());

        // Enter in the quantity box accepts as well.
        handOver(t, QStringLiteral("Widget"), 7);
        SaleLine::sell(t.app());
        pc.LineQuantity->selectAll();
        QTest::keyClicks(pc.LineQuantity, QStringLiteral("2"));
        QTest::keyClick(pc.LineQuantity, Qt::Key_Return);
        QCOMPARE(openLines(t), 2);
        QCOMPARE(stockOf(t, QStringLiteral("Widget")), 5.0);
    }

    void onScreenKeys()
    {
        qvtest::TestApp t;
        prepare(t);
        Form55& pc = t.app().form<Form55>();
        handOver(t, QStringLiteral("Widget"));
        SaleLine::sell(t.app());
        QTest::mouseClick(pc.DigitKeys[2], Qt::LeftButton); // replaces the "1"
        QTest::mouseClick(pc.DigitKeys[4], Qt::LeftButton); // then appends
        QCOMPARE(pc.LineQuantity->text(), QStringLiteral("24"));
        QTest::mouseClick(pc.Command18, Qt::LeftButton);
        QTest::mouseClick(pc.Command18, Qt::LeftButton); // a second decimal point is ignored
        QTest::mouseClick(pc.DigitKeys[5], Qt::LeftButton);
        QCOMPARE(pc.LineQuantity->text(), QStringLiteral("24.5"));
        QCOMPARE(pc.ClearText1, qint16(1));
        QCOMPARE(t.app().state().PriceComputerQuantity, QStringLiteral("24.5"));
        QCOMPARE(pc.LineTotalInclTax->text(), QStringLiteral("269.50"));
        QTest::mouseClick(pc.Command19, Qt::LeftButton);
        QCOMPARE(pc.LineQuantity->text(), QString());
    }

    // The text before the refused change comes back: one typed earlier, or the quantity
    // the line opened with when nothing was typed yet.
    void quantityLongerThanTenCharactersIsRefused_data()
    {
        QTest::addColumn<QString>("typedBefore"); // empty: nothing typed since the line opened
        QTest::addColumn<QString>("expected");
        QTest::newRow("after a typed quantity") << "1234567890" << "1234567890";
        QTest::newRow("straight after opening") << "" << "1";
    }

    void quantityLongerThanTenCharactersIsRefused()
    {
        QFETCH(QString, typedBefore);
        QFETCH(QString, expected);
        qvtest::TestApp t;
        prepare(t);
        Form55& pc = t.app().form<Form55>();
        handOver(t, QStringLiteral("Widget"));
        SaleLine::sell(t.app());
        if (!typedBefore.isEmpty())
            pc.LineQuantity->setText(typedBefore);
        pc.LineQuantity->setText(QStringLiteral("12345678901"));
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1309});
        QCOMPARE(pc.LineQuantity->text(), expected);
        QCOMPARE(t.app().state().PriceComputerQuantity, expected);
    }

    void emptyDefaultQuantityBecomesOne()
    {
        qvtest::TestApp t;
        // The default quantity emptied in the shop's record before the station starts.
        storeStation(t);
        t.dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"Group01\" = ''"));
        qvtest::startAsTheShop(t.app());
        storeLogIn(t);
        logIn(t);
        Form55& pc = t.app().form<Form55>();
        QCOMPARE(pc.DefaultQuantity->text(), QString());
        handOver(t, QStringLiteral("Widget"));
        SaleLine::sell(t.app());
        QCOMPARE(pc.DefaultQuantity->text(), QStringLiteral("1"));
        QCOMPARE(pc.LineQuantity->text(), QStringLiteral("1"));
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("Global")).value(QStringLiteral("Group01")).toString(), QStringLiteral("1"));
    }

    // Back leaves the line unwritten and a price change of the abandoned line is dropped. On
    // a folder the number taken as the line opened stays with the transaction; on the shop's
    // server a sale takes its number with its first line stored, so Back has taken none.
    // Either way the first line accepted afterwards is stored under number 8.
    void backLeavesTheLine()
    {
        qvtest::TestApp t;
        prepare(t);
        t.dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"RefNumber\" = 7"));
        const bool numberedAsTheLineOpens = !qvtest::onServerStore();
        Form55& pc = t.app().form<Form55>();
        handOver(t, QStringLiteral("Widget"));
        SaleLine::sell(t.app());
        pc.Text24->setText(QStringLiteral("12.00"));
        QTest::keyClick(&pc, Qt::Key_F11);
        QVERIFY(!pc.isVisible());
        QCOMPARE(openLines(t), 0);
        QCOMPARE(pc.Text24->text(), QStringLiteral("0"));
        QCOMPARE(t.app().state().CurrentRefNumber, numberedAsTheLineOpens ? 8 : 0);
        QCOMPARE(t.app().state().RefNumberAllocated, numberedAsTheLineOpens ? 1 : 0);

        // The next activation of the same transaction keeps the number (or still has none).
        SaleLine::sell(t.app());
        QCOMPARE(counter(t), numberedAsTheLineOpens ? 8 : 7);
        QTest::mouseClick(pc.Image1, Qt::LeftButton);
        QCOMPARE(openLines(t), 1);
        QCOMPARE(t.app().state().CurrentRefNumber, 8);
        QCOMPARE(counter(t), 8);
        QCOMPARE(t.db(DataFile::LocalTmp).scalar(QStringLiteral("SELECT \"RefNumber\" FROM \"Temporary\"")).toInt(), 8);
    }

    void missingItemCannotOpenALine()
    {
        qvtest::TestApp t;
        prepare(t);
        Form55& pc = t.app().form<Form55>();
        SaleLine::sell(t.app());
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1297});
        QVERIFY(!pc.isVisible());
    }

    void lowStockIsAnnounced()
    {
        qvtest::TestApp t;
        prepare(t);
        Form55& pc = t.app().form<Form55>();
        handOver(t, QStringLiteral("Widget"), 2, 5);
        SaleLine::sell(t.app());
        QVERIFY(pc.Label3->isVisibleTo(&pc));
        QCOMPARE(pc.Label3->text(), t.app().text(1050));
        QCOMPARE(t.app().state().LowStockAlarmSounded, qint16(1));

        // Without stock levels the label says so instead.
        pc.PriceComputerBack();
        t.app().settings().storeField(QStringLiteral("Global3"), QStringLiteral("StockCon1"), 0);
        SaleLine::sell(t.app());
        QCOMPARE(pc.Label3->text(), t.app().text(683));
    }
};

QV_TEST(Form55Test)
#include "Form55Test.moc"
