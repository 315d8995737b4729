// After every way a sale can end, the next lines sell the items the operator chooses: on
// each sale screen the shop can start on (the touch screen, the Stock Selector, the Sales
// Schedule), in Man and in Auto mode, a sale of one croissant is completed, cancelled in
// Transaction Details, parked, cleared on the transaction manager or refused at checkout
// and gone back from; then a croissant and an espresso are scanned on the same screen.
// The Sales Schedule has no key for the transaction manager: it is left for the touch
// screen (F11) to park or clear, and taken up again from there (F11).
// Each scan sells its own item, line for line and in the stock, and the screen has the
// keyboard after each. Driven through the real windows offscreen, from the start-up window.

#include "checkout/Form17.h"
#include "checkout/Form18.h"
#include "checkout/TransComplete.h"
#include "core/Language.h"
#include "sale/items/Form56.h"
#include "sale/selector/Form4.h"
#include "sale/tools/SaleLinesGrid.h"
#include "support/TestRegistry.h"
#include "RoadFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace qv;
using namespace road;

namespace {

const QString Croissant = QStringLiteral("4000000000211");
const QString Espresso = QStringLiteral("4000000000013");

QWidget* keyboard()
{
    QCoreApplication::processEvents();
    return QApplication::focusWidget();
}

void keyAtKeyboard(Qt::Key key)
{
    QWidget* w = keyboard();
    QVERIFY2(w, "nothing holds the keyboard");
    QTest::keyClick(w, key);
}

// A shop started on the screen of `modeText` (1068 touch screen, 1069 Stock Selector,
// 1070 Sales Schedule) in the entry mode given, stock levels kept: the start-up window,
// Local, the manager's OK and the float's OK, the screen's entry box holding the keyboard.
struct Shop
{
    qvtest::TestApp t;
    App& a = t.app();
    RuntimeState& s = a.state();
    int mode = 1;

    bool start(int modeText, bool autoMode, const QString& symbol)
    {
        fillShop(t);
        setDecimalSymbol(t, symbol);
        SelectLanguage(a);
        Settings& set = a.settings();
        set.setValue(QStringLiteral("StartupMode"), a.text(modeText));
        set.setValue(QStringLiteral("InventoryLevelsOn"), true);
        set.setValue(QStringLiteral("AutoEntryMode"), autoMode);
        set.setValue(QStringLiteral("PriceComputerDelayMs"), 0);
        set.storeAll();
        mode = modeText == 1069 ? 4 : modeText == 1070 ? 56 : 1;

        Form3& startUp = qvtest::showStartUp(a);
        startUp.Command1_Click();
        qvtest::chooseTheShopsData(startUp);
        Form7* m = manager(t);
        if (!m)
            return false;
        m->noticePauses = false;
        QTest::mouseClick(m->Command1, Qt::LeftButton);
        Form18* till = a.loadedForm<Form18>();
        if (!till || !till->isVisible())
            return false;
        QTest::mouseClick(till->Command2, Qt::LeftButton);
        return atScreen();
    }

    Form* screen()
    {
        switch (mode) {
        case 4: return a.loadedForm<Form4>();
        case 56: return a.loadedForm<Form56>();
        default: return s.ActiveTouchScreen.data();
        }
    }

    QLineEdit* entry()
    {
        switch (mode) {
        case 4: return a.loadedForm<Form4>() ? a.loadedForm<Form4>()->Text18 : nullptr;
        case 56: return a.loadedForm<Form56>() ? a.loadedForm<Form56>()->ScheduleScanBox : nullptr;
        default: {
            auto* touch = qobject_cast<TouchScreenWindow*>(s.ActiveTouchScreen.data());
            return touch ? touch->Text18 : nullptr;
        }
        }
    }

    // The sale screen in front and usable, its entry box holding the keyboard.
    bool atScreen()
    {
        Form* w = screen();
        return w && w->isVisible() && w->isEnabled() && s.SaleScreenMode == mode && keyboard() == entry()
            && !priceComputer(t);
    }

    // A code scanned into the entry box and Enter; in Man mode the Price Computer shows the
    // item scanned and Enter there accepts it.
    void scan(const QString& code, const QString& item)
    {
        QVERIFY2(atScreen(), qPrintable(QStringLiteral("the screen does not hold the keyboard before ") + item));
        QTest::keyClicks(keyboard(), code);
        QTest::keyClick(keyboard(), Qt::Key_Return);
        if (Form55* pc = priceComputer(t)) {
            QCOMPARE(pc->LineItem->text(), item);
            QCOMPARE(keyboard(), static_cast<QWidget*>(pc->LineQuantity));
            QTest::keyClick(keyboard(), Qt::Key_Return);
        }
        QVERIFY2(atScreen(), qPrintable(QStringLiteral("the screen does not hold the keyboard after ") + item));
    }

    // Done [F12]: Transaction Details.
    Form17* done()
    {
        keyAtKeyboard(Qt::Key_F12);
        Form17* details = a.loadedForm<Form17>();
        return details && details->isVisible() ? details : nullptr;
    }

    // The transaction manager's OK: the sale screen again. The Sales Schedule, left for
    // the touch screen to reach the manager, is taken up again there by its key (F11).
    bool managerOk()
    {
        Form7* m = manager(t);
        if (!m)
            return false;
        m->noticePauses = false;
        QTest::mouseClick(m->Command1, Qt::LeftButton);
        if (mode == 56 && s.SaleScreenMode == 1)
            QTest::keyClick(keyboard(), Qt::Key_F11);
        return atScreen();
    }

    // The transaction manager called up over the sale by its key (F5); the Sales
    // Schedule has none and is left for the touch screen first (F11).
    Form7* callUpManager()
    {
        if (mode == 56)
            QTest::keyClick(keyboard(), Qt::Key_F11);
        return qvtest::callUpManager(a);
    }

    // A code scanned in Man mode and the quantity typed over the Price Computer's, then Enter.
    void scanWithQuantity(const QString& code, const QString& item, const QString& quantity)
    {
        QVERIFY(atScreen());
        QTest::keyClicks(keyboard(), code);
        QTest::keyClick(keyboard(), Qt::Key_Return);
        Form55* pc = priceComputer(t);
        QVERIFY(pc);
        QCOMPARE(pc->LineItem->text(), item);
        QCOMPARE(keyboard(), static_cast<QWidget*>(pc->LineQuantity));
        pc->LineQuantity->selectAll();
        QTest::keyClicks(keyboard(), quantity);
        QTest::keyClick(keyboard(), Qt::Key_Return);
        QVERIFY2(atScreen(), qPrintable(QStringLiteral("the screen does not hold the keyboard after ") + item));
    }

    // The sale in hand ended as `ending` says, as the operator ends it on the touch screen.
    void end(const QString& ending)
    {
        if (ending == QLatin1String("completed")) {
            Form17* details = done();
            QVERIFY(details);
            QTest::keyClicks(keyboard(), QStringLiteral("100"));
            QTest::mouseClick(details->Command3, Qt::LeftButton);
            TransComplete* confirmation = a.loadedForm<TransComplete>();
            QVERIFY(confirmation && confirmation->isVisible());
            QTest::keyClick(confirmation, Qt::Key_Return);
        } else if (ending == QLatin1String("cancelled")) {
            QVERIFY(done());
            keyAtKeyboard(Qt::Key_F5); // Cancel, and Yes to its question
        } else if (ending == QLatin1String("parked")) {
            Form7* m = callUpManager();
            QVERIFY(m);
            QTest::mouseClick(m->Command4, Qt::LeftButton); // New
        } else if (ending == QLatin1String("cleared")) {
            Form7* m = callUpManager();
            QVERIFY(m);
            QTest::mouseClick(m->Command6, Qt::LeftButton); // Clear Data, and Yes
        } else { // refused: too little cash, then Back
            Form17* details = done();
            QVERIFY(details);
            QTest::keyClicks(keyboard(), QStringLiteral("1"));
            QTest::mouseClick(details->Command3, Qt::LeftButton);
            QVERIFY(details->isVisible());
            keyAtKeyboard(Qt::Key_F11);
            return;
        }
        QVERIFY(managerOk());
    }

    // The touch screen's sale grid shows what a read of the sale's lines shows: the same
    // rows in the same order, every field with the same value of the same type (so each
    // shows as the read's does, the money in the station's format), the last line current;
    // and those are the lines the sale in hand holds.
    void gridAsRead(const char* when)
    {
        auto* touch = qobject_cast<TouchScreenWindow*>(s.ActiveTouchScreen.data());
        QVERIFY2(touch, when);
        QStandardItemModel& shown = *touch->Data2();
        QStandardItemModel read;
        QTableView view;
        view.setModel(&read);
        RefreshSaleLinesGrid(a, view, read);
        QVERIFY2(shown.rowCount() == read.rowCount() && shown.columnCount() == read.columnCount(),
                 qPrintable(QStringLiteral("%1: %2 x %3 shown, %4 x %5 read")
                                .arg(QLatin1String(when))
                                .arg(shown.rowCount())
                                .arg(shown.columnCount())
                                .arg(read.rowCount())
                                .arg(read.columnCount())));
        QStringList items;
        for (int r = 0; r < shown.rowCount(); ++r) {
            items << shown.index(r, 5).data().toString();
            for (int c = 0; c < shown.columnCount(); ++c) {
                const QVariant x = shown.index(r, c).data();
                const QVariant y = read.index(r, c).data();
                QVERIFY2(x.typeId() == y.typeId() && x.isNull() == y.isNull() && x == y,
                         qPrintable(QStringLiteral("%1: line %2, field %3 shows %4 (%5), read %6 (%7)")
                                        .arg(QLatin1String(when))
                                        .arg(r)
                                        .arg(read.headerData(c, Qt::Horizontal).toString())
                                        .arg(x.toString(), QString::fromLatin1(x.typeName()), y.toString(),
                                             QString::fromLatin1(y.typeName()))));
            }
        }
        QCOMPARE(items, openItems());
        QCOMPARE(touch->DBGrid1->currentIndex().row(), shown.rowCount() - 1);
    }

    QStringList openItems()
    {
        QStringList items;
        for (const QVariantMap& row : t.rows(DataFile::LocalTmp, QStringLiteral("Temporary"), QStringLiteral("STN = ?"),
                                             {s.CurrentStn}))
            items << row.value(QStringLiteral("Description")).toString();
        return items;
    }
};

} // namespace

class SaleEndsRoadTest : public QObject
{
    Q_OBJECT

private slots:
    void nextLinesSellTheirOwnItems_data()
    {
        QTest::addColumn<int>("modeText");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("autoMode");
        QTest::addColumn<QString>("symbol");
        const std::pair<int, const char*> places[] = {
            {1068, "touch screen"}, {1069, "Stock Selector"}, {1070, "Sales Schedule"}};
        // The money on these lines is the items' own; the two decimal symbols take turns.
        int row = 0;
        for (const auto& [modeText, place] : places) {
            for (const char* ending : {"completed", "cancelled", "parked", "cleared", "refused"}) {
                for (const bool autoMode : {false, true}) {
                    const QString symbol = row++ % 2 == 0 ? QStringLiteral(".") : QStringLiteral(",");
                    QTest::addRow("%s, %s, %s", place, ending, autoMode ? "Auto" : "Man")
                        << modeText << QString::fromLatin1(ending) << autoMode << symbol;
                }
            }
        }
    }

    void nextLinesSellTheirOwnItems()
    {
        QFETCH(int, modeText);
        QFETCH(QString, ending);
        QFETCH(bool, autoMode);
        QFETCH(QString, symbol);
        Shop shop;
        QVERIFY2(shop.start(modeText, autoMode, symbol), "the shop did not start on its sale screen");
        App& a = shop.a;
        RuntimeState& s = shop.s;

        // The sale that ends.
        shop.scan(Croissant, QStringLiteral("Croissant"));
        QCOMPARE(shop.openItems(), QStringList{QStringLiteral("Croissant")});
        QCOMPARE(stockOf(shop.t, QStringLiteral("Croissant")), 39.0);
        const int stn = s.CurrentStn;
        double croissants = 39; // the stock once the sale has ended
        QStringList kept;       // the lines of the sale in hand once it has ended

        if (ending == QLatin1String("completed")) {
            Form17* details = shop.done();
            QVERIFY(details);
            QTest::keyClicks(keyboard(), QStringLiteral("10"));
            QTest::mouseClick(details->Command3, Qt::LeftButton);
            TransComplete* confirmation = a.loadedForm<TransComplete>();
            QVERIFY(confirmation && confirmation->isVisible());
            QTest::keyClick(confirmation, Qt::Key_Return);
            QVERIFY(shop.managerOk());
        } else if (ending == QLatin1String("cancelled")) {
            QVERIFY(shop.done());
            keyAtKeyboard(Qt::Key_F5); // Cancel, and Yes to its question
            QVERIFY(shop.t.dialogs().messageNumbers().contains(1291));
            croissants = 40;
            QVERIFY(shop.managerOk());
        } else if (ending == QLatin1String("parked")) {
            Form7* m = shop.callUpManager();
            QVERIFY(m);
            QTest::mouseClick(m->Command4, Qt::LeftButton); // New
            QVERIFY(shop.managerOk());
            QVERIFY(s.CurrentStn != stn);
        } else if (ending == QLatin1String("cleared")) {
            Form7* m = shop.callUpManager();
            QVERIFY(m);
            QTest::mouseClick(m->Command6, Qt::LeftButton); // Clear Data, and Yes
            croissants = 40;
            QVERIFY(shop.managerOk());
        } else { // refused: too little cash, then Back
            Form17* details = shop.done();
            QVERIFY(details);
            QTest::keyClicks(keyboard(), QStringLiteral("1"));
            QTest::mouseClick(details->Command3, Qt::LeftButton);
            QVERIFY(details->isVisible());
            QCOMPARE(shop.t.row(DataFile::Sales, QStringLiteral("Summary")), QVariantMap{});
            keyAtKeyboard(Qt::Key_F11);
            QVERIFY(shop.atScreen());
            kept << QStringLiteral("Croissant");
        }
        QCOMPARE(stockOf(shop.t, QStringLiteral("Croissant")), croissants);
        QCOMPARE(shop.openItems(), kept);
        shop.t.dialogs().clear();

        // Two scans of two items on the same screen.
        shop.scan(Croissant, QStringLiteral("Croissant"));
        shop.scan(Espresso, QStringLiteral("Espresso"));
        QCOMPARE(shop.openItems(), kept + QStringList({QStringLiteral("Croissant"), QStringLiteral("Espresso")}));
        QCOMPARE(stockOf(shop.t, QStringLiteral("Croissant")), croissants - 1);
        QCOMPARE(stockOf(shop.t, QStringLiteral("Espresso")), 199.0);
        QCOMPARE(s.RunningTotal, (kept.size() + 1) * 2.20 + 1.98);
        QCOMPARE(shop.t.dialogs().messageNumbers(), QList<int>{});
    }

    // The touch screen's sale grid lists each line as it is stored, shown or kept for its
    // Grid button, under either decimal symbol: in Man mode a part quantity and a refund
    // typed on the Price Computer, in Auto mode lines accepted unseen; and after each way a
    // sale ends, the next sale's lines and no others.
    void theSaleGridListsTheLinesInHand_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("autoMode");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("gridShown");
        for (const char* ending : {"completed", "cancelled", "parked", "cleared", "refused"})
            for (const bool autoMode : {false, true})
                for (const bool shown : {false, true})
                    QTest::addRow("%s, %s, grid %s", ending, autoMode ? "Auto" : "Man", shown ? "shown" : "hidden")
                        << QString::fromLatin1(ending) << autoMode << QString::fromLatin1(shown ? "," : ".") << shown;
    }

    void theSaleGridListsTheLinesInHand()
    {
        QFETCH(QString, ending);
        QFETCH(bool, autoMode);
        QFETCH(QString, symbol);
        QFETCH(bool, gridShown);
        Shop shop;
        QVERIFY2(shop.start(1068, autoMode, symbol), "the shop did not start on its sale screen");
        auto* touch = qobject_cast<TouchScreenWindow*>(shop.s.ActiveTouchScreen.data());
        QVERIFY(touch);
        if (gridShown) {
            QTest::mouseClick(touch->Command85, Qt::LeftButton); // the Grid button
            QVERIFY(touch->DBGrid1->isVisible());
            touch->Text18->setFocus();
        }
        QVERIFY(shop.atScreen());

        shop.scan(Croissant, QStringLiteral("Croissant"));
        shop.gridAsRead("the first line");
        if (autoMode) {
            shop.scan(Espresso, QStringLiteral("Espresso"));
            shop.gridAsRead("the second line");
            shop.scan(Croissant, QStringLiteral("Croissant"));
            shop.gridAsRead("the third line");
        } else {
            shop.scanWithQuantity(Espresso, QStringLiteral("Espresso"), inForm(QStringLiteral("2.5"), symbol));
            shop.gridAsRead("a part quantity");
            shop.scanWithQuantity(Croissant, QStringLiteral("Croissant"), QStringLiteral("-1"));
            shop.gridAsRead("a refund");
        }
        QCOMPARE(shop.openItems(), (QStringList{QStringLiteral("Croissant"), QStringLiteral("Espresso"),
                                                QStringLiteral("Croissant")}));

        shop.end(ending);
        if (QTest::currentTestFailed())
            return;
        shop.gridAsRead("the sale ended");
        shop.scan(Espresso, QStringLiteral("Espresso"));
        shop.gridAsRead("the next sale's first line");
        shop.scan(Croissant, QStringLiteral("Croissant"));
        shop.gridAsRead("the next sale's second line");
        QVERIFY(!shop.t.dialogs().messageNumbers().contains(1298));
        // The Grid button shows the same lines (hidden first where the grid is up).
        if (touch->DBGrid1->isVisible())
            QTest::mouseClick(touch->Command85, Qt::LeftButton);
        QTest::mouseClick(touch->Command85, Qt::LeftButton);
        QVERIFY(touch->DBGrid1->isVisible());
        shop.gridAsRead("the grid shown");
    }
};

QV_TEST(SaleEndsRoadTest)
#include "SaleEndsRoadTest.moc"
