/*
 * Drives the sale screens by mouse and key events and checks which window answers, which lines the
 * open sale stores and which widget holds the keyboard. Every test function builds its own
 * TestApp, so no row sees the shop or the sale of another. Settings and items go in before a
 * screen is opened, and the other windows are then looked up as loaded forms of the same App.
 * Scans and function keys are sent without naming a widget, so a focus check also guards the step
 * that comes after it.
 */
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "road/RoadFixture.h"
#include "sale/items/Form56.h"
#include "sale/selector/Form4.h"
#include "support/TestRegistry.h"
#include "PlainFixture.h"

#include <QTest>
#include <QToolButton>

using namespace qv;
using namespace qvtest;
using namespace plain;
using screens::keyAtKeyboard;
using screens::keyboard;

class PlainSaleTest : public QObject
{
    Q_OBJECT

private slots:
    // The start-up's colour box and the large-button setting choose the sale screen; the
    // transaction manager's OK hands the keyboard to its entry box.
    void startUpChoosesTheSaleScreen_data()
    {
        QTest::addColumn<bool>("colour");
        QTest::addColumn<bool>("large");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("mono");
        // The colour box alone decides the mono flag, as its inverse, and picks Touch1 or Touch2;
        // the large-button setting just adds the LB. Colour off with large on therefore expects
        // Touch1LB and 1.
        QTest::newRow("plain") << false << false << "Touch1" << 1;
        QTest::newRow("plain, large buttons") << false << true << "Touch1LB" << 1;
        QTest::newRow("colour") << true << false << "Touch2" << 0;
        QTest::newRow("colour, large buttons") << true << true << "Touch2LB" << 0;
    }

    void startUpChoosesTheSaleScreen()
    {
        QFETCH(bool, colour);
        QFETCH(bool, large);
        QFETCH(QString, screen);
        QFETCH(int, mono);
        TestApp t;
        road::fillShop(t);
        Settings& set = t.app().settings();
        // Both settings must be stored before startUpScreen below, because the screen is chosen
        // while the shop starts. They are kept in different places, Local and Global3, hence the
        // two store calls.
        set.setValue(QStringLiteral("ColourTouchScreenOn"), colour);
        set.store(QStringLiteral("Local"));
        set.setValue(QStringLiteral("UseLargeButtons"), large);
        set.store(QStringLiteral("Global3"));

        TouchScreenWindow& touch = road::startUpScreen(t);
        QCOMPARE(touch.objectName(), screen);
        QCOMPARE(t.app().state().MonoTouchScreen, qint16(mono));
        QTest::mouseClick(road::manager(t)->Command1, Qt::LeftButton);
        QVERIFY(road::confirmFloat(t));
        // QCOMPARE needs the same type on both sides, so the entry box is cast to the widget
        // pointer it is compared with.
        QCOMPARE(keyboard(), static_cast<QWidget*>(touch.Text18));
        // The demo shop's first group is on the page.
        QVERIFY(road::slotOf(touch, QStringLiteral("Espresso")) >= 0);
    }

    // A sale on each plain screen under each decimal symbol: a group button, the next
    // page and back, a press on an item with a quantity typed, then a scan. Each line is
    // stored in the open sale and the totals follow; the keyboard is back in the entry box
    // after each line.
    void saleThroughGroupsPagesAndAScan_data()
    {
        QTest::addColumn<bool>("large");
        QTest::addColumn<QString>("symbol");
        // The symbol changes how the totals are written on the screen; the stored numbers are
        // expected to be the same for both.
        QTest::newRow("Touch1, point") << false << ".";
        QTest::newRow("Touch1, comma") << false << ",";
        QTest::newRow("Touch1LB, point") << true << ".";
        QTest::newRow("Touch1LB, comma") << true << ",";
    }

    void saleThroughGroupsPagesAndAScan()
    {
        QFETCH(bool, large);
        QFETCH(QString, symbol);
        TestApp t;
        prepare(t, symbol);
        // Apple is given no group here and is sold by its code at the end. The b items have codes
        // from 201 up, such as 2027 for b027, so none of them shares 1001.
        screens::addPricedItem(t, QStringLiteral("Apple"), QStringLiteral("1001"), 1, 1.1, 10);
        // Three items more than a page holds, 27 on the large screen and 65 on the other, so there
        // is a second page and it is only partly filled.
        const int buttons = large ? 24 : 62;
        const int count = buttons + 3;
        for (int i = 1; i <= count; ++i)
            screens::addPricedItem(t, QStringLiteral("b%1").arg(i, 3, 10, QLatin1Char('0')),
                                   QStringLiteral("20%1").arg(i), 2.5, 2.75, 10, 0,
                                   {{QStringLiteral("Group"), QStringLiteral("G02")}});
        // The cast gives both branches the base class as their type; without it the conditional
        // operator would find no common type for two unrelated screen classes.
        TouchScreenWindow& s = large ? static_cast<TouchScreenWindow&>(touchwin::open<Touch1LB>(t))
                                     : touchwin::open<Touch1>(t);
        App& a = t.app();

        // The index counts from 0, so this is the second group button, G02, the group the b items
        // were put in.
        QTest::mouseClick(s.groupButton(1), Qt::LeftButton);
        QCOMPARE(captions(s), run(QStringLiteral("b"), 1, buttons, buttons));
        QTest::mouseClick(s.Command88, Qt::LeftButton);
        // The second page holds the three items left over, b025 to b027 on the large screen, and
        // run pads the other positions with empty captions.
        QCOMPARE(captions(s), run(QStringLiteral("b"), buttons + 1, count, buttons));
        QTest::mouseClick(s.Command87, Qt::LeftButton);
        // Paging back does not restore the first page: it fills the buttons from the last item
        // downwards. With 27 items on 24 buttons that is b027 to b004, which leaves b001 to b003
        // off the page.
        QCOMPARE(captions(s), run(QStringLiteral("b"), count, 4, buttons));
        QCOMPARE(keyboard(), static_cast<QWidget*>(s.Text18));

        // b005 can be pressed because the page reached by going back still holds it; b001 to b003
        // would not be found here.
        QVERIFY(road::pressItem(s, QStringLiteral("b005")));
        Form55* pc = a.loadedForm<Form55>();
        QVERIFY(pc && pc->isVisible());
        QCOMPARE(keyboard(), static_cast<QWidget*>(pc->LineQuantity));
        screens::retype(pc->LineQuantity, QStringLiteral("2"));
        QTest::keyClick(pc->LineQuantity, Qt::Key_Return);
        QList<QVariantMap> lines = screens::openLines(t);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].value(QStringLiteral("Description")).toString(), QStringLiteral("b005"));
        QCOMPARE(lines[0].value(QStringLiteral("Quantity")).toDouble(), 2.0);
        QCOMPARE(lines[0].value(QStringLiteral("Price")).toDouble(), 2.5);
        // Two at 2.75 with tax make 5.50, while the stored price stays the 2.50 without tax.
        QCOMPARE(lines[0].value(QStringLiteral("TotalPriceTaxed")).toDouble(), 5.5);
        QCOMPARE(s.Text16->text(), screens::money(QStringLiteral("5.50"), symbol));
        QCOMPARE(keyboard(), static_cast<QWidget*>(s.Text18));

        // The code is typed wherever the keyboard is, so this scan relies on the check just above
        // that the entry box has it again.
        screens::typeAtKeyboard(QStringLiteral("1001"));
        QVERIFY(pc->isVisible());
        QCOMPARE(keyboard(), static_cast<QWidget*>(pc->LineQuantity));
        // Return without typing a quantity takes the one offered, so the line comes to a single
        // Apple at 1.10.
        keyAtKeyboard(Qt::Key_Return);
        lines = screens::openLines(t);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[1].value(QStringLiteral("Description")).toString(), QStringLiteral("Apple"));
        QCOMPARE(lines[1].value(QStringLiteral("TotalPriceTaxed")).toDouble(), 1.1);
        // The first total includes tax, 5.50 + 1.10 = 6.60; the second leaves it out, 2 x 2.50 +
        // 1.00 = 6.00.
        QCOMPARE(s.Text16->text(), screens::money(QStringLiteral("6.60"), symbol));
        QCOMPARE(s.Text17->text(), screens::money(QStringLiteral("6.00"), symbol));
        QCOMPARE(keyboard(), static_cast<QWidget*>(s.Text18));
        QVERIFY(t.dialogs().calls.isEmpty());
    }

    // The switches between the sale screens from a plain screen: the schedule (F11, its
    // picture) and the Stock Selector (F10, its picture) open from it, and their own
    // TouchScreen keys bring it back with the keyboard in its entry box.
    void switchesBetweenTheSaleScreens()
    {
        TestApp t;
        prepare(t);
        screens::addPricedItem(t, QStringLiteral("Apple"), QStringLiteral("1001"), 1, 1.1, 10);
        App& a = t.app();
        RuntimeState& s = a.state();
        Touch1& touch = touchwin::open<Touch1>(t);

        // Each way in and out is tried in turn: in by F11 and back by the button, then in by the
        // picture and back by F11. The mode is 56 on the schedule and 1 on the touch screen.
        keyAtKeyboard(Qt::Key_F11);
        Form56* schedule = a.loadedForm<Form56>();
        QVERIFY(schedule && schedule->isVisible());
        QCOMPARE(s.SaleScreenMode, qint16(56));
        QCOMPARE(keyboard(), static_cast<QWidget*>(schedule->ScheduleScanBox));
        QTest::mouseClick(schedule->Command1, Qt::LeftButton);
        QCOMPARE(s.SaleScreenMode, qint16(1));
        // Being visible is not enough, since a window can be on show and still be disabled; the
        // touch screen must also take input again.
        QVERIFY(touch.isVisible() && touch.isEnabled());
        QCOMPARE(keyboard(), static_cast<QWidget*>(touch.Text18));

        QTest::mouseClick(touch.Image12, Qt::LeftButton);
        QCOMPARE(s.SaleScreenMode, qint16(56));
        keyAtKeyboard(Qt::Key_F11);
        QCOMPARE(s.SaleScreenMode, qint16(1));
        QCOMPARE(keyboard(), static_cast<QWidget*>(touch.Text18));

        keyAtKeyboard(Qt::Key_F10);
        Form4* selector = a.loadedForm<Form4>();
        QVERIFY(selector && selector->isVisible());
        QCOMPARE(s.SaleScreenMode, qint16(4));
        keyAtKeyboard(Qt::Key_F10);
        QCOMPARE(s.SaleScreenMode, qint16(1));
        QCOMPARE(keyboard(), static_cast<QWidget*>(touch.Text18));

        // The selector pointer from the first visit is used again, so the window has to stay
        // loaded after F10 has left it.
        QTest::mouseClick(touch.Image13, Qt::LeftButton);
        QVERIFY(selector->isVisible());
        QCOMPARE(s.SaleScreenMode, qint16(4));
        QCOMPARE(keyboard(), static_cast<QWidget*>(selector->Text18));
        keyAtKeyboard(Qt::Key_F10);
        QCOMPARE(keyboard(), static_cast<QWidget*>(touch.Text18));
    }
};

// The moc file is included after the class because Q_OBJECT stands in a source file here, and its
// generated code needs the full class definition.
QV_TEST(PlainSaleTest)
#include "PlainSaleTest.moc"
