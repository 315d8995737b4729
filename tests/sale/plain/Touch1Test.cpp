#include "core/NumericGuards.h"
#include "platform/NumberText.h"
#include "core/data/DataFiles.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "sale/touch/ItemButtonRecord.h"
#include "support/TestRegistry.h"
#include "PlainFixture.h"

#include <QApplication>
#include <QImage>
#include <QTest>

using namespace qv;
using namespace qvtest;
using namespace plain;
using screens::keyAtKeyboard;
using screens::keyboard;

namespace {

// An item with its own price at each of the four levels: excl 10, 20, 30, 40 (special),
// incl 11.25, 22, 33, 44, tax-1 12.5 at A, 10 elsewhere, tax-2 1, 2, 3, 4.
QVariantMap fourLevels(const QString& name, const QString& group)
{
    return {{QStringLiteral("Item"), name},
            {QStringLiteral("Group"), group},
            {QStringLiteral("BarcodeNo"), QStringLiteral("B-") + name},
            {QStringLiteral("StockNo"), QStringLiteral("S-") + name},
            {QStringLiteral("PriceExclTax"), 10.0},
            {QStringLiteral("PriceInclTax"), 11.25},
            {QStringLiteral("TaxRate"), 12.5},
            {QStringLiteral("Tax2Rate"), 1.0},
            {QStringLiteral("PriceExclTaxB"), 20.0},
            {QStringLiteral("PriceInclTaxB"), 22.0},
            {QStringLiteral("TaxRateB"), 10.0},
            {QStringLiteral("Tax2RateB"), 2.0},
            {QStringLiteral("PriceExclTaxC"), 30.0},
            {QStringLiteral("PriceInclTaxC"), 33.0},
            {QStringLiteral("TaxRateC"), 10.0},
            {QStringLiteral("Tax2RateC"), 3.0},
            {QStringLiteral("SpecExcl"), 40.0},
            {QStringLiteral("SpecIncl"), 44.0},
            {QStringLiteral("TaxRateS"), 10.0},
            {QStringLiteral("Tax2RateS"), 4.0},
            {QStringLiteral("StockCount"), 9}};
}

} // namespace

class Touch1Test : public QObject
{
    Q_OBJECT

private slots:
    // The standard plain layout; the screen marks itself plain, and neither item nor
    // group buttons take the colours their items and titles carry.
    void plainStandardScreen()
    {
        TestApp t;
        prepare(t);
        RuntimeState& st = t.app().state();
        // The first title's colours as the group editor stores them.
        t.db(DataFile::Stock).exec(QStringLiteral("UPDATE \"Groups\" SET \"ButtonColor1\" = '9', \"TextColor1\" = '12'"));
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Red Tea")},
                   {QStringLiteral("Group"), QStringLiteral("G01")},
                   {QStringLiteral("T2"), 12},
                   {QStringLiteral("T5"), 15}});
        {
            // As designed, before the screen scales itself.
            Touch1 design(t.app());
            QCOMPARE(design.itemButtonCount(), 62);
            QCOMPARE(design.groupButtonCount(), 20);
            QCOMPARE(design.itemButton(61)->objectName(), QStringLiteral("Command82"));
            QCOMPARE(design.itemButton(61)->geometry(), twipRect(6120, 5040, 1200, 600));
            QCOMPARE(design.Command83->geometry(), twipRect(7320, 5040, 1200, 600));
            QCOMPARE(design.itemPicture(61)->objectName(), QStringLiteral("Image182"));
            QCOMPARE(design.itemPicture(61)->geometry(), design.itemButton(61)->geometry());
            QCOMPARE(design.groupButton(19)->objectName(), QStringLiteral("Command79"));
        }
        Touch1& s = touchwin::open<Touch1>(t);
        QCOMPARE(s.objectName(), QStringLiteral("Touch1"));
        QCOMPARE(st.MonoTouchScreen, qint16(1));

        QCOMPARE(s.groupButton(0)->caption(), QStringLiteral("G01"));
        QCOMPARE(s.groupButton(19)->caption(), QStringLiteral("G20"));
        QCOMPARE(s.itemCaption(0), QStringLiteral("Red Tea"));
        QVERIFY(!s.itemButton(0)->backColour().isValid());
        QVERIFY(!s.itemButton(0)->textColour().isValid());
        QVERIFY(!s.groupButton(0)->backColour().isValid());
        QVERIFY(!s.groupButton(0)->textColour().isValid());
        QVERIFY(s.itemButton(0)->styleSheet().isEmpty());
        QCOMPARE(keyboard(), static_cast<QWidget*>(s.Text18));
    }

    // Page 1 offers titles 1 to 20, page 2 titles 21 to 40; a group button selects its
    // title, bold alone, fills the page and gives the keyboard back to the entry box.
    void groupButtonsSelectTheirTitle_data()
    {
        QTest::addColumn<bool>("page2");
        QTest::addColumn<int>("k");
        QTest::addColumn<QString>("title");
        QTest::newRow("page 1, Command60") << false << 0 << "G01";
        QTest::newRow("page 1, Command65") << false << 5 << "G06";
        QTest::newRow("page 1, Command79") << false << 19 << "G20";
        QTest::newRow("page 2, Command60") << true << 0 << "G21";
        QTest::newRow("page 2, Command65") << true << 5 << "G26";
        QTest::newRow("page 2, Command79") << true << 19 << "G40";
    }

    void groupButtonsSelectTheirTitle()
    {
        QFETCH(bool, page2);
        QFETCH(int, k);
        QFETCH(QString, title);
        TestApp t;
        prepare(t);
        addItems(t, title, 2, QStringLiteral("x"));
        Touch1& s = touchwin::open<Touch1>(t);
        RuntimeState& st = t.app().state();

        if (page2) {
            QTest::mouseClick(s.Command100, Qt::LeftButton);
            QCOMPARE(s.Command100->text(), QStringLiteral("&2"));
            QCOMPARE(s.groupButton(0)->caption(), QStringLiteral("G21"));
            QCOMPARE(s.groupButton(19)->caption(), QStringLiteral("G40"));
            // The page button selects the first group of the page.
            QCOMPARE(st.CurrentTouchGroup, QStringLiteral("G21"));
            QCOMPARE(boldGroups(s), QList<int>{0});
        }
        QTest::mouseClick(s.groupButton(k), Qt::LeftButton);
        QCOMPARE(st.CurrentTouchGroup, title);
        QCOMPARE(boldGroups(s), QList<int>{k});
        QCOMPARE(touchwin::shownItems(s), (QStringList{QStringLiteral("x001"), QStringLiteral("x002")}));
        QCOMPARE(keyboard(), static_cast<QWidget*>(s.Text18));

        // The page button twice comes back to the same page with its first group.
        QTest::mouseClick(s.Command100, Qt::LeftButton);
        QTest::mouseClick(s.Command100, Qt::LeftButton);
        QCOMPARE(s.Command100->text(), page2 ? QStringLiteral("&2") : QStringLiteral("&1"));
        QCOMPARE(st.CurrentTouchGroup, page2 ? QStringLiteral("G21") : QStringLiteral("G01"));
        QCOMPARE(boldGroups(s), QList<int>{0});
        QCOMPARE(keyboard(), static_cast<QWidget*>(s.Text18));

        // A title no item carries leaves every position empty, with no message.
        QTest::mouseClick(s.groupButton(k == 3 ? 4 : 3), Qt::LeftButton);
        QVERIFY(touchwin::shownItems(s).isEmpty());
        QVERIFY(t.dialogs().calls.isEmpty());
    }

    // A group of 100 items paged with the arrows, forward and back: each page is whole
    // and in order, the arrows are off at the group's two ends, positions a page does not
    // reach are empty buttons (their old pictures gone), and the keyboard stays in the
    // entry box.
    void arrowsWalkTheGroupBothWays()
    {
        TestApp t;
        prepare(t);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(t.path(QStringLiteral("b062.png"))));
        addItems(t, QStringLiteral("G01"), 1, QStringLiteral("a"));
        for (int i = 1; i <= 100; ++i) {
            QVariantMap extra;
            if (i == 62)
                extra = {{QStringLiteral("T4"), QStringLiteral("b062.png")}, {QStringLiteral("YN1"), 1}};
            const QString name = QStringLiteral("b%1").arg(i, 3, 10, QLatin1Char('0'));
            extra.insert(QStringLiteral("Item"), name);
            extra.insert(QStringLiteral("Group"), QStringLiteral("G02"));
            t.addItem(extra);
        }
        addItems(t, QStringLiteral("G03"), 1, QStringLiteral("c"));
        Touch1& s = touchwin::open<Touch1>(t);

        QTest::mouseClick(s.groupButton(1), Qt::LeftButton);
        QCOMPARE(captions(s), run(QStringLiteral("b"), 1, 62, 62));
        QVERIFY(s.itemButton(61)->isHidden());
        QVERIFY(s.itemPicture(61)->hasPicture());
        QVERIFY(s.Command87->isEnabled() && s.Command88->isEnabled());

        QTest::mouseClick(s.Command88, Qt::LeftButton);
        QCOMPARE(captions(s), run(QStringLiteral("b"), 63, 100, 62));
        QVERIFY(!s.Command88->isEnabled());
        QVERIFY(s.Command87->isEnabled());
        QVERIFY(!s.itemButton(61)->isHidden());
        QVERIFY(!s.itemPicture(61)->hasPicture());
        QCOMPARE(keyboard(), static_cast<QWidget*>(s.Text18));

        QTest::mouseClick(s.Command87, Qt::LeftButton);
        QCOMPARE(captions(s), run(QStringLiteral("b"), 100, 39, 62));
        QVERIFY(s.Command87->isEnabled() && s.Command88->isEnabled());

        QTest::mouseClick(s.Command87, Qt::LeftButton);
        QCOMPARE(captions(s), run(QStringLiteral("b"), 38, 1, 62));
        QVERIFY(!s.Command87->isEnabled());

        // An empty position sells nothing: the item sold before stays the current one.
        QTest::mouseClick(s.itemButton(0), Qt::LeftButton); // b038
        Form55* pc = t.app().loadedForm<Form55>();
        QVERIFY(pc && pc->isVisible());
        QTest::mouseClick(pc->Command2, Qt::LeftButton); // Back
        QCOMPARE(t.app().state().CurrentItem.name, QStringLiteral("b038"));
        QTest::mouseClick(s.itemButton(50), Qt::LeftButton);
        QCOMPARE(t.app().state().CurrentItem.name, QStringLiteral("b038"));
        QVERIFY(!pc->isVisible());
        QVERIFY(t.dialogs().calls.isEmpty());
        QCOMPARE(keyboard(), static_cast<QWidget*>(s.Text18));
    }

    // A press hands the Price Computer the item at the level in force, chosen with F6:
    // the level's prices and tax rates, or the special ones with the level's use-special
    // box, the special tax-2 rate going with the special price.
    void pressSellsAtThePriceLevel_data()
    {
        QTest::addColumn<int>("f6");
        QTest::addColumn<bool>("useSpecial");
        QTest::addColumn<double>("excl");
        QTest::addColumn<QString>("incl");
        QTest::addColumn<double>("tax1Price");
        QTest::addColumn<double>("tax2");
        QTest::newRow("A") << 0 << false << 10.0 << "11.25" << 11.25 << 1.0;
        QTest::newRow("B") << 1 << false << 20.0 << "22.00" << 22.0 << 2.0;
        QTest::newRow("C") << 2 << false << 30.0 << "33.00" << 33.0 << 3.0;
        QTest::newRow("Special") << 3 << false << 40.0 << "44.00" << 44.0 << 4.0;
        QTest::newRow("A with use-special") << 0 << true << 40.0 << "44.00" << 44.0 << 4.0;
        QTest::newRow("B with A's use-special") << 1 << true << 20.0 << "22.00" << 22.0 << 2.0;
    }

    void pressSellsAtThePriceLevel()
    {
        QFETCH(int, f6);
        QFETCH(bool, useSpecial);
        QFETCH(double, excl);
        QFETCH(QString, incl);
        QFETCH(double, tax1Price);
        QFETCH(double, tax2);
        TestApp t;
        prepare(t);
        QVariantMap item = fourLevels(QStringLiteral("Tea"), QStringLiteral("G01"));
        item.insert(QStringLiteral("UseSpecial"), useSpecial ? 1 : 0);
        t.addItem(item);
        Touch1& s = touchwin::open<Touch1>(t);
        App& a = t.app();
        RuntimeState& st = a.state();
        for (int i = 0; i < f6; ++i)
            keyAtKeyboard(Qt::Key_F6);
        QCOMPARE(keyboard(), static_cast<QWidget*>(s.Text18));

        QTest::mouseClick(s.itemButton(0), Qt::LeftButton);
        Form55* pc = a.loadedForm<Form55>();
        QVERIFY(pc && pc->isVisible());
        QCOMPARE(st.CurrentItem.name, QStringLiteral("Tea"));
        QCOMPARE(st.CurrentItem.priceExclTax, excl);
        QCOMPARE(formatMoney(a, st.CurrentItem.priceInclTax), incl);
        QCOMPARE(st.CurrentItem.priceInclTax1, tax1Price);
        QCOMPARE(st.CurrentItem.tax2Rate, tax2);
        QCOMPARE(st.CurrentItem.stockCount, 9.0);
        QCOMPARE(st.CurrentItem.number, QStringLiteral("B-Tea"));
        QVERIFY(t.dialogs().calls.isEmpty());
    }

    // F6 during an open sale refills the whole page at the new level, also when the item
    // just sold is on it, and the page starts again at the group's first item: no button
    // keeps the old level, no page mixes two pages.
    void priceLevelKeyRefillsEveryButton()
    {
        TestApp t;
        prepare(t);
        for (int i = 1; i <= 70; ++i)
            t.addItem(fourLevels(QStringLiteral("b%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("G01")));
        Touch1& s = touchwin::open<Touch1>(t);
        App& a = t.app();
        ItemButtonTable& table = ItemButtonTable::of(a);

        QTest::mouseClick(s.Command88, Qt::LeftButton);
        QCOMPARE(captions(s), run(QStringLiteral("b"), 63, 70, 62));
        QTest::mouseClick(s.itemButton(2), Qt::LeftButton); // b065
        Form55* pc = a.loadedForm<Form55>();
        QVERIFY(pc && pc->isVisible());
        QCOMPARE(a.state().CurrentItem.name, QStringLiteral("b065"));
        QTest::mouseClick(pc->Command2, Qt::LeftButton); // Back
        QCOMPARE(keyboard(), static_cast<QWidget*>(s.Text18));

        keyAtKeyboard(Qt::Key_F6);
        QCOMPARE(captions(s), run(QStringLiteral("b"), 1, 62, 62));
        for (int slot = 0; slot < 62; ++slot)
            QCOMPARE(table.slot(slot).record.ButtonPriceInclTax, QStringLiteral("22.00"));
        QCOMPARE(keyboard(), static_cast<QWidget*>(s.Text18));
    }

    // After a line, with stock levels kept, the screen's activation gives the sold item's
    // button a tooltip with the stock stored now; the rest of the page stays as it is.
    void activationRefreshesTheSoldItemsStock()
    {
        TestApp t;
        prepare(t);
        addItems(t, QStringLiteral("G01"), 5, QStringLiteral("a"), {{QStringLiteral("StockCount"), 20}});
        Touch1& s = touchwin::open<Touch1>(t);
        App& a = t.app();
        ItemButtonTable& table = ItemButtonTable::of(a);
        QVERIFY(table.slot(2).ButtonTooltipTexts.endsWith(QStringLiteral("Stock: 20")));
        const QString untouched = table.slot(3).ButtonTooltipTexts;

        // The other items sold meanwhile at another station; three of a003 sold here, the
        // screen coming back after the line.
        t.db(DataFile::Stock).exec(QStringLiteral("UPDATE \"Inventory\" SET \"StockCount\" = 11 WHERE \"Item\" <> 'a003'"));
        QTest::mouseClick(s.itemButton(2), Qt::LeftButton);
        Form55* pc = a.loadedForm<Form55>();
        QVERIFY(pc && pc->isVisible());
        road::acceptWithQuantity(*pc, QStringLiteral("3"));
        QVERIFY(!pc->isVisible());
        QCOMPARE(keyboard(), static_cast<QWidget*>(s.Text18));
        QCOMPARE(road::stockOf(t, QStringLiteral("a003")), 17.0);
        QVERIFY(table.slot(2).ButtonTooltipTexts.endsWith(QStringLiteral("Stock: 17")));
        QCOMPARE(table.slot(3).ButtonTooltipTexts, untouched);
        QCOMPARE(touchwin::shownItems(s), run(QStringLiteral("a"), 1, 5, 5));
    }

    // A picture hides its item's button and sells the item when clicked, with the item's
    // tooltip; a picture named but switched off, or switched on with no file named, shows
    // the button. Another group takes every picture away.
    void picturesStandInForTheirButtons()
    {
        TestApp t;
        prepare(t);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(t.path(QStringLiteral("tea.png"))));
        const std::tuple<const char*, const char*, int> items[] = {
            {"a Tea", "tea.png", 1}, {"b Off", "tea.png", 0}, {"c No file", "", 1}, {"d Missing", "gone.png", 1}};
        for (const auto& [name, file, on] : items) {
            t.addItem({{QStringLiteral("Item"), QString::fromLatin1(name)},
                       {QStringLiteral("Group"), QStringLiteral("G01")},
                       {QStringLiteral("T4"), QString::fromLatin1(file)},
                       {QStringLiteral("YN1"), on},
                       {QStringLiteral("PriceExclTax"), 1.0},
                       {QStringLiteral("PriceInclTax"), 1.1}});
        }
        Touch1& s = touchwin::open<Touch1>(t);
        App& a = t.app();

        QVERIFY(s.itemButton(0)->isHidden());
        QVERIFY(s.itemPicture(0)->hasPicture());
        QVERIFY(!s.itemButton(1)->isHidden());
        QVERIFY(!s.itemButton(2)->isHidden());
        // A file that cannot be read still hides the button; the position still sells.
        QVERIFY(s.itemButton(3)->isHidden());
        QVERIFY(!s.itemPicture(3)->hasPicture());

        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(s.itemPicture(0), &enter);
        QCOMPARE(s.itemPicture(0)->toolTip(), ItemButtonTable::of(a).slot(0).ButtonTooltipTexts);
        QVERIFY(s.itemPicture(0)->toolTip().contains(QStringLiteral("a Tea $1.10")));
        QTest::mouseClick(s.itemPicture(0), Qt::LeftButton);
        QCOMPARE(a.state().CurrentItem.name, QStringLiteral("a Tea"));
        Form55* pc = a.loadedForm<Form55>();
        QVERIFY(pc && pc->isVisible());
        QCOMPARE(pc->LineItem->text(), QStringLiteral("a Tea"));
        QTest::mouseClick(pc->Command2, Qt::LeftButton);
        QTest::mouseClick(s.itemPicture(3), Qt::LeftButton);
        QCOMPARE(a.state().CurrentItem.name, QStringLiteral("d Missing"));
        QTest::mouseClick(pc->Command2, Qt::LeftButton);

        QTest::mouseClick(s.groupButton(1), Qt::LeftButton);
        for (int slot = 0; slot < s.itemButtonCount(); ++slot) {
            QVERIFY(!s.itemButton(slot)->isHidden());
            QVERIFY(!s.itemPicture(slot)->hasPicture());
        }
    }

    // An item renamed or deleted since its page was filled sells nothing and says so.
    void goneItemSellsNothing_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("renamed") << "UPDATE \"Inventory\" SET \"Item\" = 'Tea 2' WHERE \"Item\" = 'Tea'";
        QTest::newRow("deleted") << "DELETE FROM \"Inventory\" WHERE \"Item\" = 'Tea'";
    }

    void goneItemSellsNothing()
    {
        QFETCH(QString, change);
        TestApp t;
        prepare(t);
        t.addItem(fourLevels(QStringLiteral("Tea"), QStringLiteral("G01")));
        t.addItem(fourLevels(QStringLiteral("Milk"), QStringLiteral("G02")));
        Touch1& s = touchwin::open<Touch1>(t);
        App& a = t.app();
        // Milk scanned and put back first: it stays the current item.
        screens::typeAtKeyboard(QStringLiteral("B-Milk"));
        Form55* pc = a.loadedForm<Form55>();
        QVERIFY(pc && pc->isVisible());
        QTest::mouseClick(pc->Command2, Qt::LeftButton); // Back
        QCOMPARE(a.state().CurrentItem.name, QStringLiteral("Milk"));
        t.db(DataFile::Stock).exec(change);

        QTest::mouseClick(s.itemButton(0), Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1297});
        QCOMPARE(a.state().CurrentItem.name, QStringLiteral("Milk"));
        QVERIFY(!pc->isVisible());
        QCOMPARE(keyboard(), static_cast<QWidget*>(s.Text18));
    }

    // A code typed or scanned into the entry box and Enter: a barcode or a stock number
    // opens the Price Computer on its item; an unknown code, or one that matches only
    // without regard to case, says so and stays in the box.
    void entryBoxLooksUpCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QList<int>>("messages");
        QTest::newRow("barcode") << "B-Tea" << "Tea" << QList<int>{};
        QTest::newRow("stock number") << "S-Tea" << "Tea" << QList<int>{};
        QTest::newRow("unknown") << "nope" << "" << QList<int>{1297};
        QTest::newRow("other case") << "b-tea" << "" << QList<int>{1297};
    }

    void entryBoxLooksUpCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, item);
        QFETCH(QList<int>, messages);
        TestApp t;
        prepare(t);
        t.addItem(fourLevels(QStringLiteral("Tea"), QStringLiteral("G07")));
        Touch1& s = touchwin::open<Touch1>(t);
        App& a = t.app();

        screens::typeAtKeyboard(code);
        QCOMPARE(t.dialogs().messageNumbers(), messages);
        Form55* pc = a.loadedForm<Form55>();
        const bool sold = !item.isEmpty();
        QCOMPARE(pc && pc->isVisible(), sold);
        if (sold) {
            QCOMPARE(pc->LineItem->text(), item);
            QVERIFY(s.Text18->text().isEmpty());
            QCOMPARE(keyboard(), static_cast<QWidget*>(pc->LineQuantity));
        } else {
            QCOMPARE(s.Text18->text(), code);
            QCOMPARE(keyboard(), static_cast<QWidget*>(s.Text18));
        }
    }

    // The close box leaves the sale screen where it is: the program is left through its
    // exit picture only.
    void closeBoxIsRefused()
    {
        TestApp t;
        prepare(t);
        Touch1& s = touchwin::open<Touch1>(t);
        screens::closeBox(s);
        QVERIFY(s.isVisible());
        QCOMPARE(t.app().loadedForm<Touch1>(), &s);
        QCOMPARE(keyboard(), static_cast<QWidget*>(s.Text18));
    }
};

QV_TEST(Touch1Test)
#include "Touch1Test.moc"
