/*
 * Exercises the plain screen with large buttons: its group pages, its item arrows, the prices and
 * tax rates a scan hands over, and its font sizes. Every test function starts from a fresh shop,
 * puts its items or settings in first and then opens the screen, which takes them from there.
 * Results are read both from the buttons, as captions, bold type and enabled state, and from the
 * runtime state, as the current group and the current item.
 */
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "support/TestRegistry.h"
#include "PlainFixture.h"

#include <QGroupBox>
#include <QTest>

using namespace qv;
using namespace qvtest;
using namespace plain;
using screens::keyAtKeyboard;
using screens::keyboard;

class Touch1LBTest : public QObject
{
    Q_OBJECT

private slots:
    // 24 large item positions and ten group buttons a page: page 1 offers titles 1 to 10,
    // page 2 titles 11 to 20; titles 21 to 40 never appear.
    void largeButtonsAndGroupPages_data()
    {
        QTest::addColumn<bool>("page2");
        QTest::addColumn<int>("k");
        QTest::addColumn<QString>("title");
        // k is the button's index on its page, so the title number is k + 1 on page 1 and k + 11
        // on page 2; index 9 gives G10 and G20.
        QTest::newRow("page 1, Command60") << false << 0 << "G01";
        QTest::newRow("page 1, Command69") << false << 9 << "G10";
        QTest::newRow("page 2, Command60") << true << 0 << "G11";
        QTest::newRow("page 2, Command69") << true << 9 << "G20";
    }

    void largeButtonsAndGroupPages()
    {
        QFETCH(bool, page2);
        QFETCH(int, k);
        QFETCH(QString, title);
        TestApp t;
        prepare(t);
        // The only item added goes into the group under test, so seeing x001 later shows that the
        // press really chose that group.
        addItems(t, title, 1, QStringLiteral("x"));
        {
            // As designed, before the screen scales itself.
            Touch1LB design(t.app());
            QCOMPARE(design.itemButtonCount(), 24);
            QCOMPARE(design.groupButtonCount(), 10);
            // The index is one less than the number in the button's name, so index 23 is
            // Command24, the last item position.
            QCOMPARE(design.itemButton(23)->objectName(), QStringLiteral("Command24"));
            QCOMPARE(design.itemButton(23)->geometry(), twipRect(5160, 4560, 1680, 1080));
            // Command83 continues the row of the last item button: 5160 + 1680 = 6840, with the
            // same top and size.
            QCOMPARE(design.Command83->geometry(), twipRect(6840, 4560, 1680, 1080));
            QCOMPARE(design.groupButton(1)->geometry(), twipRect(120, 480, 1200, 360));
            // Buttons 1 and 9 share a row but stand only four widths apart, 120 + 4 x 1200 = 4920,
            // so the index does not simply count along the row.
            QCOMPARE(design.groupButton(9)->geometry(), twipRect(4920, 480, 1200, 360));
            QCOMPARE(design.Frame7->geometry(), twipRect(2640, 1080, 3615, 1215));
        }
        Touch1LB& s = touchwin::open<Touch1LB>(t);
        RuntimeState& st = t.app().state();
        QCOMPARE(s.objectName(), QStringLiteral("Touch1LB"));
        QCOMPARE(st.MonoTouchScreen, qint16(1));

        if (page2) {
            QTest::mouseClick(s.Command100, Qt::LeftButton);
            QCOMPARE(s.groupButton(0)->caption(), QStringLiteral("G11"));
            QCOMPARE(s.groupButton(9)->caption(), QStringLiteral("G20"));
            // Turning the page already chooses a group, the first title on the new page, before
            // any group button is pressed.
            QCOMPARE(st.CurrentTouchGroup, QStringLiteral("G11"));
        } else {
            QCOMPARE(s.groupButton(9)->caption(), QStringLiteral("G10"));
        }
        QTest::mouseClick(s.groupButton(k), Qt::LeftButton);
        QCOMPARE(st.CurrentTouchGroup, title);
        // The list must hold k and nothing else, so the button that was bold before has to lose
        // its bold type.
        QCOMPARE(boldGroups(s), QList<int>{k});
        QCOMPARE(touchwin::shownItems(s), QStringList{QStringLiteral("x001")});
        QCOMPARE(keyboard(), static_cast<QWidget*>(s.Text18));
    }

    // A group of 25 items on 24 positions, paged forward and back.
    void arrowsWalkTheGroupBothWays()
    {
        TestApp t;
        prepare(t);
        addItems(t, QStringLiteral("G01"), 25, QStringLiteral("a"));
        // This item must never show up in the captions below; it would reveal a walk that runs on
        // into the next group.
        addItems(t, QStringLiteral("G02"), 1, QStringLiteral("b"));
        Touch1LB& s = touchwin::open<Touch1LB>(t);

        // No group button is pressed first: the screen opens on G01 by itself.
        QCOMPARE(captions(s), run(QStringLiteral("a"), 1, 24, 24));
        QVERIFY(s.Command88->isEnabled());
        QTest::mouseClick(s.Command88, Qt::LeftButton);
        QCOMPARE(captions(s), run(QStringLiteral("a"), 25, 25, 24));
        QVERIFY(!s.Command88->isEnabled());
        QTest::mouseClick(s.Command87, Qt::LeftButton);
        // Going back lists the items in falling order from the last one, a025 to a002 on 24
        // positions. One item, a001, is still left, so both arrows stay enabled.
        QCOMPARE(captions(s), run(QStringLiteral("a"), 25, 2, 24));
        QVERIFY(s.Command87->isEnabled() && s.Command88->isEnabled());
        QTest::mouseClick(s.Command87, Qt::LeftButton);
        // The next step back shows a001 alone, followed by 23 empty captions. Nothing comes before
        // it, so the back arrow is disabled.
        QCOMPARE(captions(s), run(QStringLiteral("a"), 1, 1, 24));
        QVERIFY(!s.Command87->isEnabled());
        QCOMPARE(keyboard(), static_cast<QWidget*>(s.Text18));
    }

    // A scanned item hands over the prices and both tax rates of the level in force, or
    // the special ones (with the special tax rates) when the level's use-special box is
    // ticked.
    void scanHandsOverTheLevelsTaxRates_data()
    {
        // f6 is the number of F6 presses before the scan. The level starts at A and each press
        // moves it on, to B, C and then Special.
        QTest::addColumn<int>("f6");
        QTest::addColumn<bool>("useSpecial");
        QTest::addColumn<double>("excl");
        QTest::addColumn<double>("tax1");
        QTest::addColumn<double>("tax2");
        QTest::newRow("A") << 0 << false << 10.0 << 12.5 << 1.0;
        QTest::newRow("B") << 1 << false << 20.0 << 5.0 << 2.0;
        QTest::newRow("C") << 2 << false << 30.0 << 6.0 << 3.0;
        QTest::newRow("Special") << 3 << false << 40.0 << 7.0 << 4.0;
        // The level stays A here, yet the row expects the same three numbers as Special, because
        // the ticked box replaces the price and both tax rates together.
        QTest::newRow("A with use-special") << 0 << true << 40.0 << 7.0 << 4.0;
    }

    void scanHandsOverTheLevelsTaxRates()
    {
        QFETCH(int, f6);
        QFETCH(bool, useSpecial);
        QFETCH(double, excl);
        QFETCH(double, tax1);
        QFETCH(double, tax2);
        TestApp t;
        prepare(t);
        // Every level has its own price and its own pair of rates, so a value taken from the wrong
        // level cannot pass by chance.
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Tea")},
                   {QStringLiteral("Group"), QStringLiteral("G09")},
                   {QStringLiteral("BarcodeNo"), QStringLiteral("900")},
                   {QStringLiteral("PriceExclTax"), 10.0},
                   {QStringLiteral("TaxRate"), 12.5},
                   {QStringLiteral("Tax2Rate"), 1.0},
                   {QStringLiteral("PriceExclTaxB"), 20.0},
                   {QStringLiteral("TaxRateB"), 5.0},
                   {QStringLiteral("Tax2RateB"), 2.0},
                   {QStringLiteral("PriceExclTaxC"), 30.0},
                   {QStringLiteral("TaxRateC"), 6.0},
                   {QStringLiteral("Tax2RateC"), 3.0},
                   {QStringLiteral("SpecExcl"), 40.0},
                   {QStringLiteral("TaxRateS"), 7.0},
                   {QStringLiteral("Tax2RateS"), 4.0},
                   {QStringLiteral("UseSpecial"), useSpecial ? 1 : 0}});
        touchwin::open<Touch1LB>(t);
        RuntimeState& st = t.app().state();
        // The level has to be set before the scan, since the item's prices are taken over when the
        // code is entered.
        for (int i = 0; i < f6; ++i)
            keyAtKeyboard(Qt::Key_F6);
        screens::typeAtKeyboard(QStringLiteral("900"));
        Form55* pc = t.app().loadedForm<Form55>();
        QVERIFY(pc && pc->isVisible());
        QCOMPARE(st.CurrentItem.name, QStringLiteral("Tea"));
        QCOMPARE(st.CurrentItem.priceExclTax, excl);
        QCOMPARE(st.CurrentItem.tax1Rate, tax1);
        QCOMPARE(st.CurrentItem.tax2Rate, tax2);
        // Only the first tax goes into this price: level A gives 10 x 1.125 = 11.25, and its
        // second rate of 1 % is left out.
        QCOMPARE(st.CurrentItem.priceInclTax1, excl * (1 + tax1 / 100));
    }

    // The first activation sets the font sizes of the 24 item and the 10 group buttons;
    // later activations leave them.
    void fontSizesOnceAtFirstActivation()
    {
        TestApp t;
        prepare(t);
        Settings& set = t.app().settings();
        // Both sizes are stored before the screen opens, because the first activation is the one
        // that reads them.
        touchwin::storeSetting(t, QStringLiteral("ItemButtonFontSize"), QStringLiteral("14"));
        touchwin::storeSetting(t, QStringLiteral("GroupButtonFontSize"), QStringLiteral("9"));
        Touch1LB& s = touchwin::open<Touch1LB>(t);
        for (int slot = 0; slot < 24; ++slot)
            QCOMPARE(s.itemButton(slot)->font().pointSizeF(), 14.0);
        for (int k = 0; k < 10; ++k)
            QCOMPARE(s.groupButton(k)->font().pointSizeF(), 9.0);
        // The setting changes while the screen is open, and showing it again activates it a second
        // time. A size of 20 here would mean that the fonts were set anew; 14 shows that they were
        // left alone.
        set.setValue(QStringLiteral("ItemButtonFontSize"), QStringLiteral("20"));
        t.app().show(s);
        QCOMPARE(s.itemButton(0)->font().pointSizeF(), 14.0);
    }
};

QV_TEST(Touch1LBTest)
#include "Touch1LBTest.moc"
