#include "InventoryFixture.h"

#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "inventory/EnterStock.h"
#include "support/DecimalSymbols.h"
#include "support/TestRegistry.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

using namespace qv;
using namespace qvtest;
using namespace invtest;

namespace {

// Opens inwards goods from the inventory window, as its button does.
EnterStock& openGoods(TestApp& t)
{
    Form60& f = openInventory(t);
    QTest::mouseClick(f.Command23, Qt::LeftButton);
    EnterStock& g = *t.app().loadedForm<EnterStock>();
    QApplication::setActiveWindow(&g);
    return g;
}

// A scanner: the code typed into the code box, then Enter.
void scan(EnterStock& g, const QString& code)
{
    g.Combo1->setFocus();
    g.Combo1->lineEdit()->selectAll();
    QTest::keyClick(g.Combo1->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(g.Combo1->lineEdit(), code);
    QTest::keyClick(g.Combo1->lineEdit(), Qt::Key_Return);
}

// A scanner as the shop has it: a keyboard that types the code and Enter into whatever
// holds the keyboard, here the code box.
void scanFromTheWedge(EnterStock& g, const QString& code)
{
    g.Combo1->setFocus();
    g.Combo1->lineEdit()->selectAll();
    QWidget* keyboard = QApplication::focusWidget();
    QVERIFY(keyboard);
    QTest::keyClick(keyboard, Qt::Key_Backspace);
    QTest::keyClicks(keyboard, code);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

QVariantMap item(TestApp& t, qint64 id)
{
    return t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("rowid = ?"), {id});
}

} // namespace

class EnterStockTest : public QObject
{
    Q_OBJECT

private slots:
    // A delivery of 12 at 2.50 of an item taxed 12 + 3: the item's record and stock, and
    // one inwards-goods row with the received quantity and the taxes of the delivery. The
    // stock is added to the stored count, which a sale on another station changed after
    // the item was shown.
    void receiveADelivery_data()
    {
        qvtest::bothDecimalSymbols();
    }
    void receiveADelivery()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepareShop(t, symbol);
        qvtest::switchInterlockOn(t.app());
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Other")}, {QStringLiteral("BarcodeNo"), QStringLiteral("111")}});
        const qint64 id = t.addItem({{QStringLiteral("Item"), QStringLiteral("Bolt")}, {QStringLiteral("BarcodeNo"), QStringLiteral("222")},
                                     {QStringLiteral("Cost"), 10.0}, {QStringLiteral("StockCount"), 5.0},
                                     {QStringLiteral("PriceExclTax"), 15.0}, {QStringLiteral("PriceExclTaxB"), 15.0},
                                     {QStringLiteral("TaxRate"), 12.0}, {QStringLiteral("Tax2Rate"), 3.0},
                                     {QStringLiteral("TaxRateB"), 12.0}});
        EnterStock& g = openGoods(t);
        scan(g, QStringLiteral("222"));
        QCOMPARE(g.Label16->text(), QStringLiteral("Bolt"));
        QVERIFY(g.Text2->hasFocus());
        QVERIFY(g.Command2->isEnabled());
        // Another station sells 2 meanwhile.
        t.db(DataFile::Stock).exec(QStringLiteral("UPDATE \"Inventory\" SET \"StockCount\" = 3 WHERE rowid = ?"), {id});
        typeInto(g.Text5, QStringLiteral("12") + symbol + QStringLiteral("50"));
        typeInto(g.Text2, QStringLiteral("12"));
        QTest::keyClick(g.Text2, Qt::Key_F12);

        QVERIFY(!holdsFlag1(t));
        const QVariantMap r = item(t, id);
        QCOMPARE(r.value("StockCount").toDouble(), 15.0);
        QCOMPARE(r.value("Cost").toDouble(), 12.5);
        QCOMPARE(r.value("MarginB").toDouble(), 20.0);     // B's price stays, its profit follows the cost
        QCOMPARE(r.value("PriceExclTaxB").toDouble(), 15.0);
        QCOMPARE(r.value("StockValue").toDouble(), 187.5);
        const QList<QVariantMap> rows = t.rows(DataFile::Stock, QStringLiteral("InwardsGoods"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).value("Item").toString(), QStringLiteral("Bolt"));
        QCOMPARE(rows.at(0).value("StockCount").toDouble(), 12.0);
        QCOMPARE(rows.at(0).value("Cost").toDouble(), 12.5);
        QCOMPARE(rows.at(0).value("StockValue").toDouble(), 150.0);
        QCOMPARE(rows.at(0).value("Tax").toDouble(), 18.0);
        QCOMPARE(rows.at(0).value("Tax2").toDouble(), 4.5);
        QCOMPARE(rows.at(0).value("TaxB").toDouble(), 18.0);
        // Back to waiting for the next code.
        QVERIFY(!g.Command2->isEnabled());
        QCOMPARE(g.Command1->text(), t.app().text(7));
        QVERIFY(g.Combo1->lineEdit()->hasFocus());
        QCOMPARE(g.Text2->text(), QStringLiteral("1"));
        QTest::keyClick(g.Combo1->lineEdit(), Qt::Key_F12); // disabled: nothing happens
        QCOMPARE(t.rows(DataFile::Stock, QStringLiteral("InwardsGoods")).size(), 1);
    }


    // A scan with its Enter selects the item and waits in Quantity with Add Stock ready, as
    // a pick from the list does: nothing is received until Add Stock. Profit % is the
    // profit of price A over the cost, two decimals, also for an item that stored none.
    void scanWaitsForTheQuantity_data()
    {
        qvtest::bothDecimalSymbols();
    }
    void scanWaitsForTheQuantity()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepareShop(t, symbol);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Other")}, {QStringLiteral("BarcodeNo"), QStringLiteral("111")}});
        const qint64 bread = t.addItem({{QStringLiteral("Item"), QStringLiteral("Bread")}, {QStringLiteral("BarcodeNo"), QStringLiteral("222")},
                                        {QStringLiteral("Cost"), 0.9}, {QStringLiteral("StockCount"), 5.0},
                                        {QStringLiteral("PriceExclTax"), 2.2}, {QStringLiteral("Margin"), 144.444444444444}});
        const qint64 milk = t.addItem({{QStringLiteral("Item"), QStringLiteral("Milk")}, {QStringLiteral("BarcodeNo"), QStringLiteral("333")},
                                       {QStringLiteral("Cost"), 1.0}, {QStringLiteral("PriceExclTax"), 1.5}});
        EnterStock& g = openGoods(t);
        scanFromTheWedge(g, QStringLiteral("222"));
        QCOMPARE(g.Label16->text(), QStringLiteral("Bread"));
        QVERIFY(t.rows(DataFile::Stock, QStringLiteral("InwardsGoods")).isEmpty());
        QCOMPARE(item(t, bread).value("StockCount").toDouble(), 5.0);
        QVERIFY(g.Text2->hasFocus());
        QVERIFY(g.Text2->isEnabled());
        QVERIFY(g.Text5->isEnabled());
        QVERIFY(g.Command2->isEnabled());
        QCOMPARE(g.Text7->text(), shown(QStringLiteral("144.44"), symbol));

        typeInto(g.Text2, QStringLiteral("6"));
        QTest::keyClick(g.Text2, Qt::Key_Return);
        QCOMPARE(item(t, bread).value("StockCount").toDouble(), 11.0);
        QCOMPARE(t.rows(DataFile::Stock, QStringLiteral("InwardsGoods")).size(), 1);

        // The next scan, an item with no profit stored.
        scanFromTheWedge(g, QStringLiteral("333"));
        QCOMPARE(g.Label16->text(), QStringLiteral("Milk"));
        QCOMPARE(g.Text7->text(), shown(QStringLiteral("50.00"), symbol));
        QVERIFY(g.Text2->hasFocus());
        QCOMPARE(t.rows(DataFile::Stock, QStringLiteral("InwardsGoods")).size(), 1);
        typeInto(g.Text5, QStringLiteral("1") + symbol + QStringLiteral("2"));
        QCOMPARE(g.Text7->text(), shown(QStringLiteral("25.00"), symbol));
        QTest::mouseClick(g.Command2, Qt::LeftButton);
        QCOMPARE(item(t, milk).value("Margin").toDouble(), 25.0);
        QCOMPARE(item(t, milk).value("StockCount").toDouble(), 1.0);
    }

    // A scanner types into whatever holds the keyboard, without first clearing the box:
    // the code box takes each scan cleanly as the window opens, after an unknown code and
    // after a delivery, its text selected or empty.
    void theCodeBoxTakesEachScanCleanly()
    {
        TestApp t;
        prepareShop(t);
        for (const auto& [name, code] : {std::pair{"Other", "111"}, std::pair{"Bread", "222"}})
            t.addItem({{QStringLiteral("Item"), QString::fromLatin1(name)},
                       {QStringLiteral("BarcodeNo"), QString::fromLatin1(code)}});
        EnterStock& g = openGoods(t);
        const auto scanned = [&](const QString& code) {
            QCoreApplication::processEvents();
            QWidget* keyboard = QApplication::focusWidget();
            QVERIFY(keyboard == g.Combo1 || keyboard == g.Combo1->lineEdit());
            const QLineEdit* box = g.Combo1->lineEdit();
            QVERIFY2(box->text().isEmpty() || box->selectedText() == box->text(), qPrintable(box->text()));
            QTest::keyClicks(keyboard, code);
            QTest::keyClick(keyboard, Qt::Key_Return);
        };
        scanned(QStringLiteral("222"));
        QCOMPARE(g.Label16->text(), QStringLiteral("Bread"));
        QVERIFY(t.dialogs().messageNumbers().isEmpty());
        typeInto(g.Text2, QStringLiteral("2"));
        QTest::keyClick(g.Text2, Qt::Key_Return);
        QCOMPARE(t.rows(DataFile::Stock, QStringLiteral("InwardsGoods")).size(), 1);

        scanned(QStringLiteral("999"));
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1210});
        scanned(QStringLiteral("111"));
        QCOMPARE(g.Label16->text(), QStringLiteral("Other"));
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1210});
    }

    // A linked item moves its parent's stock; a link to a missing parent is refused and
    // nothing of the delivery is stored.
    void linkedItems()
    {
        TestApp t;
        prepareShop(t);
        const qint64 box = t.addItem({{QStringLiteral("Item"), QStringLiteral("Box")}, {QStringLiteral("BarcodeNo"), QStringLiteral("1")},
                                      {QStringLiteral("StockCount"), 10.0}});
        const qint64 single = t.addItem({{QStringLiteral("Item"), QStringLiteral("Single")}, {QStringLiteral("BarcodeNo"), QStringLiteral("2")},
                                         {QStringLiteral("Parent1"), QStringLiteral("Box")}, {QStringLiteral("ParentQty1"), 24.0},
                                         {QStringLiteral("ParentEnable1"), 1}, {QStringLiteral("StockCount"), 4.0},
                                         {QStringLiteral("Cost"), 1.0}});
        const qint64 orphan = t.addItem({{QStringLiteral("Item"), QStringLiteral("Orphan")}, {QStringLiteral("BarcodeNo"), QStringLiteral("3")},
                                         {QStringLiteral("Parent1"), QStringLiteral("Nothing")}, {QStringLiteral("ParentQty1"), 2.0},
                                         {QStringLiteral("ParentEnable1"), 1}, {QStringLiteral("Cost"), 1.0}});
        EnterStock& g = openGoods(t);
        scan(g, QStringLiteral("2"));
        typeInto(g.Text2, QStringLiteral("3"));
        QTest::mouseClick(g.Command2, Qt::LeftButton);
        QCOMPARE(item(t, box).value("StockCount").toDouble(), 82.0);
        QCOMPARE(item(t, single).value("StockCount").toDouble(), 4.0);
        QCOMPARE(g.Label16->text(), QStringLiteral("Box")); // the record whose stock moved
        QCOMPARE(t.rows(DataFile::Stock, QStringLiteral("InwardsGoods")).value(0).value("Item").toString(), QStringLiteral("Single"));

        scan(g, QStringLiteral("3"));
        typeInto(g.Text5, QStringLiteral("7"));
        typeInto(g.Text2, QStringLiteral("5"));
        QTest::mouseClick(g.Command2, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers().last(), 2341);
        QCOMPARE(item(t, orphan).value("Cost").toDouble(), 1.0);
        QCOMPARE(t.rows(DataFile::Stock, QStringLiteral("InwardsGoods")).size(), 1);
    }

    // Two items share a barcode: typing it shows the first without the chooser (a scanner
    // keeps typing); Enter offers the chooser, ">" moves to the second and OK receives it.
    void sharedBarcodeChooser()
    {
        TestApp t;
        prepareShop(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Red")}, {QStringLiteral("BarcodeNo"), QStringLiteral("77")},
                   {QStringLiteral("CommonBC"), 1}});
        const qint64 blue = t.addItem({{QStringLiteral("Item"), QStringLiteral("Blue")}, {QStringLiteral("BarcodeNo"), QStringLiteral("77")},
                                       {QStringLiteral("CommonBC"), 1}});
        EnterStock& g = openGoods(t);
        g.Combo1->setFocus();
        g.Combo1->lineEdit()->selectAll();
        QTest::keyClicks(g.Combo1->lineEdit(), QStringLiteral("77"));
        QVERIFY(!g.choosing());
        QCOMPARE(g.Label16->text(), QStringLiteral("Red"));
        QTest::keyClick(g.Combo1->lineEdit(), Qt::Key_Return);
        QVERIFY(g.choosing());
        QVERIFY(!g.Command2->isEnabled());
        QTest::mouseClick(g.SelectNext, Qt::LeftButton);
        QCOMPARE(g.SelectName->text(), QStringLiteral("Blue"));
        QTest::mouseClick(g.SelectNext, Qt::LeftButton); // past the last: stays
        QCOMPARE(g.SelectName->text(), QStringLiteral("Blue"));
        QTest::mouseClick(g.SelectOK, Qt::LeftButton);
        QVERIFY(!g.choosing());
        QVERIFY(g.Text2->hasFocus());
        typeInto(g.Text2, QStringLiteral("4"));
        QTest::keyClick(g.Text2, Qt::Key_Return);
        QCOMPARE(item(t, blue).value("StockCount").toDouble(), 4.0);
    }

    // A scanned code that begins another item's code receives its own item, not the one
    // the typing could be completed to; the code list holds every code in table order,
    // read on as it is scrolled, and choosing from it receives the chosen item.
    void scannedPrefixOfAnotherCodeAndTheWholeList()
    {
        TestApp t;
        prepareShop(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Long")}, {QStringLiteral("BarcodeNo"), QStringLiteral("93012")}});
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Short")}, {QStringLiteral("BarcodeNo"), QStringLiteral("930")}});
        QStringList codes{QStringLiteral("93012"), QStringLiteral("930")};
        for (int i = 0; i < 700; ++i) {
            codes << QStringLiteral("5%1").arg(i, 5, 10, QLatin1Char('0'));
            t.addItem({{QStringLiteral("Item"), QStringLiteral("Filler %1").arg(i)}, {QStringLiteral("BarcodeNo"), codes.last()}});
        }
        EnterStock& g = openGoods(t);
        scanFromTheWedge(g, QStringLiteral("930"));
        QCOMPARE(g.Combo1->currentText(), QStringLiteral("930"));
        QCOMPARE(g.Label16->text(), QStringLiteral("Short"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // Cancel: the box waits again

        QStringList listed;
        QAbstractItemModel* list = g.Combo1->model();
        for (int row = 0; row < list->rowCount() || list->canFetchMore({}); ++row) {
            if (row == list->rowCount())
                list->fetchMore({});
            listed << list->index(row, 0).data().toString();
        }
        QCOMPARE(listed, codes);
        g.Combo1->setCurrentIndex(650);
        emit g.Combo1->activated(650);
        QCOMPARE(g.Label16->text(), QStringLiteral("Filler 648"));
    }

    // An unknown code: Enter says so and the box takes the next code; Close returns to
    // the inventory window, enabled, with its list re-read.
    void unknownCodeAndClose()
    {
        TestApp t;
        prepareShop(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Red")}, {QStringLiteral("BarcodeNo"), QStringLiteral("77")}});
        EnterStock& g = openGoods(t);
        Form60& f = *t.app().loadedForm<Form60>();
        QVERIFY(!f.isEnabled());
        scan(g, QStringLiteral("999"));
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1210});
        QVERIFY(g.Combo1->isEnabled());
        QCOMPARE(g.Label16->text(), QString());
        QTest::keyClick(g.Combo1->lineEdit(), Qt::Key_Escape); // Cancel
        QCOMPARE(g.Command1->text(), t.app().text(7));
        QTest::mouseClick(g.Command1, Qt::LeftButton); // Close
        QVERIFY(!t.app().isLoaded<EnterStock>());
        QVERIFY(f.isEnabled());
    }

    // The close box is the window's Cancel while a delivery is being taken (the code box
    // gets the keyboard back for the next scan), and its Close while waiting for a code
    // (the inventory window takes the keyboard).
    void closeBoxCancelsThenCloses()
    {
        TestApp t;
        prepareShop(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Red")}, {QStringLiteral("BarcodeNo"), QStringLiteral("77")},
                   {QStringLiteral("StockCount"), 2.0}});
        EnterStock& g = openGoods(t);
        Form60& f = *t.app().loadedForm<Form60>();
        scan(g, QStringLiteral("77"));
        QVERIFY(g.Command2->isEnabled());
        closeBox(g);
        QVERIFY(t.app().isLoaded<EnterStock>());
        QVERIFY(!g.Command2->isEnabled());
        QCOMPARE(g.Command1->text(), t.app().text(7));
        QVERIFY(g.Combo1->lineEdit()->hasFocus());
        QVERIFY(t.rows(DataFile::Stock, QStringLiteral("InwardsGoods")).isEmpty());
        closeBox(g);
        QVERIFY(!t.app().isLoaded<EnterStock>());
        QVERIFY(f.isEnabled());
        QVERIFY(f.holdsKeyboard());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.CommandQuit));
    }
};

QV_TEST(EnterStockTest)
#include "EnterStockTest.moc"
