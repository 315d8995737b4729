/*
 * Checks how item buttons are filled from the inventory and what a press on one hands to the sale.
 * Each test builds its own TestApp, stores settings and items, then presses a group, which loads
 * that group's items into the slots of the ItemButtonTable and puts captions, looks and tooltips
 * on the screen's panel. The slot table belongs to the app and not to a screen, so two screens of
 * one app write over each other's slots. A press goes through Click or Sell, which compares the
 * button with its slot and the inventory before it changes the current item in RuntimeState. Items
 * and settings therefore have to be in place before the group is pressed.
 */
#include "core/GroupTitles.h"
#include "core/NumericGuards.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "platform/NumberText.h"
#include "sale/touch/ItemButtonRecord.h"
#include "sale/touch/ScannedItem.h"
#include "support/TestRegistry.h"
#include "TouchLogicFixture.h"

#include <QApplication>
#include <QDir>
#include <QTest>

using namespace qv;
using namespace qvtest;

namespace {

// One item with distinct prices and rates at every level.
QVariantMap pricedItem(const QString& name)
{
    // The tax-inclusive prices contain tax 1 alone: 20.00 at 12 % gives 22.40, 30.00 at 14 % gives
    // 34.20 and the special 5.00 at 5 % gives 5.25. No two levels share a price or a rate, so a
    // value taken from the wrong level fails a comparison.
    return {{QStringLiteral("Item"), name},
            {QStringLiteral("Group"), QStringLiteral("G")},
            {QStringLiteral("BarcodeNo"), QStringLiteral("9300")},
            {QStringLiteral("StockNo"), QStringLiteral("S-7")},
            {QStringLiteral("Unit"), QStringLiteral("each")},
            {QStringLiteral("Cost"), 3.25},
            {QStringLiteral("Category"), QStringLiteral("Snacks")},
            {QStringLiteral("StockCount"), 12},
            {QStringLiteral("LowStockAlarm"), 2},
            {QStringLiteral("PriceExclTax"), 10.0},
            {QStringLiteral("PriceInclTax"), 11.0},
            {QStringLiteral("TaxRate"), 10.0},
            {QStringLiteral("Tax2Rate"), 1.0},
            {QStringLiteral("PriceExclTaxB"), 20.0},
            {QStringLiteral("PriceInclTaxB"), 22.4},
            {QStringLiteral("TaxRateB"), 12.0},
            {QStringLiteral("Tax2RateB"), 2.0},
            {QStringLiteral("PriceExclTaxC"), 30.0},
            {QStringLiteral("PriceInclTaxC"), 34.2},
            {QStringLiteral("TaxRateC"), 14.0},
            {QStringLiteral("Tax2RateC"), 3.0},
            {QStringLiteral("SpecExcl"), 5.0},
            {QStringLiteral("SpecIncl"), 5.25},
            {QStringLiteral("TaxRateS"), 5.0},
            {QStringLiteral("Tax2RateS"), 4.0}};
}

} // namespace

// Qt Test runs the private slots. One that has a partner ending in _data runs once for each row of
// it, and since the app is created inside the test function, no slot contents or current item
// carry over from row to row.
class ItemButtonsLogicTest : public QObject
{
    Q_OBJECT

private slots:
    // The rows cross the number the tooltip begins with, the money format and the decimal symbol.
    // The rest of the item stays the same, so a difference between two rows comes from these
    // settings or the price.
    void tooltip_data()
    {
        QTest::addColumn<int>("useStockNumbers");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("tooltip");

        // With 0 the tooltip starts with the barcode 4711, with 1 it starts with the stock number
        // 123.
        QTest::newRow("barcode") << 0 << "0.00" << "." << 2.5 << "4711 Milk $2.50 litre - Stock: 40";
        QTest::newRow("stock number") << 1 << "0.00" << "." << 2.5 << "123 Milk $2.50 litre - Stock: 40";
        QTest::newRow("grouped format") << 1 << "###,##0.00" << "." << 2.5 << "123 Milk $2.50 litre - Stock: 40";
        QTest::newRow("comma") << 1 << "0.00" << "," << 2.5 << "123 Milk $2,50 litre - Stock: 40";
        // The format is written with a comma for grouping and a point for decimals whatever the
        // symbol. Under the comma symbol the two change places in the output, so 1234.5 becomes
        // 1,234.50 here and 1.234,50 in the next row.
        QTest::newRow("thousands") << 1 << "###,##0.00" << "." << 1234.5 << "123 Milk $1,234.50 litre - Stock: 40";
        QTest::newRow("thousands, comma") << 1 << "###,##0.00" << "," << 1234.5 << "123 Milk $1.234,50 litre - Stock: 40";
        // The price shown is rounded to the format, and the tooltip shows that rounded price.
        QTest::newRow("rounded") << 1 << "0.00" << "." << 2.675 << "123 Milk $2.68 litre - Stock: 40";
        // As a double, 2.675 lies slightly below its decimal value, so rounding the raw binary
        // number would give 2.67. The expected 2.68 needs rounding that goes by the decimal
        // digits.
        QTest::newRow("rounded, comma") << 1 << "0.00" << "," << 2.675 << "123 Milk $2,68 litre - Stock: 40";
        // The point in 2.000 is the grouping sign: 1999.5 rounds up to two thousand and the format
        // has no decimals.
        QTest::newRow("whole, comma") << 1 << "###,##0" << "," << 1999.5 << "123 Milk $2.000 litre - Stock: 40";
        // A small negative price that rounds to zero loses its minus sign.
        QTest::newRow("negative") << 1 << "0.00" << "," << -0.001 << "123 Milk $0,00 litre - Stock: 40";
    }

    // The tooltip an item button gets when it is filled.
    void tooltip()
    {
        QFETCH(int, useStockNumbers);
        QFETCH(QString, format);
        QFETCH(QString, decimal);
        QFETCH(double, price);
        QFETCH(QString, tooltip);
        TestApp t;
        prepareSaleScreen(t, {.shop = {.normalFormat = format}, .stockNumbers = useStockNumbers == 1});
        // The symbol must be set before the group is pressed, because the price text and the
        // tooltip are composed while the slot is filled.
        t.app().settings().setValue(QStringLiteral("DecimalSymbol"), decimal);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Milk")},
                   {QStringLiteral("Group"), QStringLiteral("G")},
                   {QStringLiteral("StockNo"), QStringLiteral("123")},
                   {QStringLiteral("BarcodeNo"), QStringLiteral("4711")},
                   {QStringLiteral("Unit"), QStringLiteral("litre")},
                   {QStringLiteral("PriceInclTax"), price},
                   {QStringLiteral("StockCount"), 40}});
        TouchLogic screen(t.app(), 62);
        pressGroup(t.app(), screen, QStringLiteral("G"));
        // The table is reached through the app, and slot 0 belongs to the first button of the page
        // just loaded.
        const ItemButtonSlot& slot = ItemButtonTable::of(t.app()).slot(0);
        QCOMPARE(slot.ButtonTooltipTexts, tooltip);
        // The tooltip composed afresh from the slot's price text (as after a sale) is the same.
        QCOMPARE(ItemButtonTable::tooltipText(t.app(), useStockNumbers ? QStringLiteral("123") : QStringLiteral("4711"),
                                              QStringLiteral("Milk"), slot.record.ButtonPriceInclTax, QStringLiteral("litre"),
                                              QStringLiteral("40")),
                 tooltip);
        // A price text is read back under the decimal symbol and formatted again.
        const bool point = decimal == QLatin1String(".");
        // The input is written with the row's own symbol, since the same text read under the other
        // one would be a different number. The expected price goes through NumberText::format
        // because the row's format decides on grouping and decimals.
        QCOMPARE(ItemButtonTable::tooltipText(t.app(), QStringLiteral("1"), QStringLiteral("Big"),
                                              point ? QStringLiteral("1,234.50") : QStringLiteral("1.234,50"),
                                              QStringLiteral("kg"), QStringLiteral("2.5")),
                 QStringLiteral("1 Big $") + NumberText::format(1234.5, format, decimal.at(0)) + QStringLiteral(" kg - Stock: 2.5"));
    }

    // T2 gives the back colour and T5 the text colour, both as numbers stored in text. T4 holds
    // the picture's path and YN1 the tick that shows it.
    void look_data()
    {
        QTest::addColumn<QVariant>("t2");
        QTest::addColumn<QVariant>("t5");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<int>("showPicture");
        QTest::addColumn<QString>("back");    // "default", "unchanged" or a colour name
        QTest::addColumn<QString>("text");    // "unchanged" or a colour name
        QTest::addColumn<int>("pictureStep"); // ItemButtonLook::Picture

        const int front = int(ItemButtonLook::Picture::Front);
        const int behind = int(ItemButtonLook::Picture::Behind);
        // An empty T2 gives the default back, while 12 in T5 gives the light red #ff0000.
        QTest::newRow("default back, light red text") << QVariant(QString()) << QVariant(QStringLiteral("12")) << "" << 0
                                                       << "default" << "#ff0000" << behind;
        // The two fields treat a missing value differently: no T2 means the default back, no T5
        // means black text. The picture tick alone, without a path, leaves the picture behind.
        QTest::newRow("no colours") << QVariant() << QVariant() << "" << 1 << "default" << "#000000" << behind;
        QTest::newRow("99 leaves the back") << QVariant(QStringLiteral("99")) << QVariant(QStringLiteral("1")) << "" << 0
                                            << "unchanged" << "#000080" << behind;
        // Text that is no number leaves the colour as it was and does not count as 0, which would
        // have turned the text black.
        QTest::newRow("not a number") << QVariant(QStringLiteral("3")) << QVariant(QStringLiteral("red")) << "" << 0
                                      << "#008080" << "unchanged" << behind;
        // A fraction is rounded to the nearest colour number, so 2.6 gives the same #008080 as the
        // 3 in the row above. A number below the range, here -1, changes nothing.
        QTest::newRow("rounded") << QVariant(QStringLiteral("2.6")) << QVariant(QStringLiteral("-1")) << "" << 0 << "#008080"
                                 << "unchanged" << behind;
        QTest::newRow("picture not ticked") << QVariant() << QVariant() << "pics/milk.png" << 0 << "default" << "#000000"
                                            << behind;
        // The picture comes to the front only when there is a path and the tick is set. The row
        // before has the path without the tick.
        QTest::newRow("picture shown") << QVariant() << QVariant() << "pics/milk.png" << 1 << "default" << "#000000" << front;
        // Backslashes in a stored path count as folder separators, and look() expects the same
        // full path as for the row with a forward slash.
        QTest::newRow("old-style path") << QVariant() << QVariant() << "pics\\milk.png" << 1 << "default" << "#000000"
                                        << front;
    }

    // Colours and picture of a filled button.
    void look()
    {
        QFETCH(QVariant, t2);
        QFETCH(QVariant, t5);
        QFETCH(QString, picture);
        QFETCH(int, showPicture);
        QFETCH(QString, back);
        QFETCH(QString, text);
        QFETCH(int, pictureStep);
        TestApp t;
        prepareSaleScreen(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Milk")},
                   {QStringLiteral("Group"), QStringLiteral("G")},
                   {QStringLiteral("T2"), t2},
                   {QStringLiteral("T5"), t5},
                   {QStringLiteral("T4"), picture},
                   {QStringLiteral("YN1"), showPicture}});
        TouchLogic screen(t.app(), 24);
        pressGroup(t.app(), screen, QStringLiteral("G"));

        // Reading the optional's value also requires that the first button was given a look at
        // all.
        const ItemButtonLook look = screen.panel.looks.at(0).value();
        // An empty colour in the look means the button keeps the one it has, which differs from
        // being given the default.
        if (back == QLatin1String("unchanged"))
            QVERIFY(!look.backColour);
        else if (back == QLatin1String("default")) // the start-up window's back colour, taken as it showed
            QCOMPARE(look.backColour.value(), QApplication::palette().color(QPalette::Window));
        else
            QCOMPARE(look.backColour.value(), QColor(back));
        if (text == QLatin1String("unchanged"))
            QVERIFY(!look.textColour);
        else
            QCOMPARE(look.textColour.value(), QColor(text));
        QCOMPARE(int(look.picture), pictureStep);
        // The stored path is relative and is resolved against the app's data folder. It matters
        // only when the picture is in front.
        if (look.picture == ItemButtonLook::Picture::Front)
            QCOMPARE(look.picturePath, QDir(t.folder()).filePath(QStringLiteral("pics/milk.png")));
        // The caption is set in every row, even when a picture covers the button.
        QCOMPARE(screen.panel.captions.at(0), QStringLiteral("Milk"));
    }

    void sale_data()
    {
        // The flag column names the inventory field set to 1 on the item, and an empty one sets
        // none. The remaining columns are the prices and the tax-2 rate the press must hand over.
        QTest::addColumn<int>("level"); // language text of the price level
        QTest::addColumn<QString>("flag");
        QTest::addColumn<double>("excl");
        QTest::addColumn<QString>("incl");
        QTest::addColumn<double>("tax1Price");
        QTest::addColumn<double>("tax2");

        QTest::newRow("A") << 869 << "" << 10.0 << "11.00" << 11.0 << 1.0;
        // A flag works for its own level only. UseSpecialB leaves level A at 10.00, and further
        // down UseSpecial, which is level A's, leaves C at 30.00.
        QTest::newRow("A, B's flag set") << 869 << "UseSpecialB" << 10.0 << "11.00" << 11.0 << 1.0;
        QTest::newRow("B, its flag set") << 870 << "UseSpecialB" << 5.0 << "5.25" << 5.25 << 4.0;
        QTest::newRow("C") << 871 << "" << 30.0 << "34.20" << 34.2 << 3.0;
        QTest::newRow("C, A's flag set") << 871 << "UseSpecial" << 30.0 << "34.20" << 34.2 << 3.0;
        // The Special level uses the special price by itself, without a flag on the item.
        QTest::newRow("Special, no flag") << 740 << "" << 5.0 << "5.25" << 5.25 << 4.0;
    }

    // A press hands over the prices of the level, or the special price with the special
    // tax rates when the level's flag is set, from the fourth button of the page.
    void sale()
    {
        QFETCH(int, level);
        QFETCH(QString, flag);
        QFETCH(double, excl);
        QFETCH(QString, incl);
        QFETCH(double, tax1Price);
        QFETCH(double, tax2);
        TestApp t;
        prepareSaleScreen(t, {.priceLevel = level});
        RuntimeState& st = t.app().state();
        // Three filler items take buttons 0 to 2, so Pretzel lands on index 3. A press that always
        // used the first slot would sell the wrong item.
        addItems(t, QStringLiteral("G"), 3, QStringLiteral("a"));
        QVariantMap item = pricedItem(QStringLiteral("Pretzel"));
        if (!flag.isEmpty())
            item.insert(flag, 1);
        t.addItem(item);
        TouchLogic screen(t.app(), 62);
        pressGroup(t.app(), screen, QStringLiteral("G"));
        QCOMPARE(screen.panel.captions.at(3), QStringLiteral("Pretzel"));

        QCOMPARE(screen.items.Click(3), ItemButtons::Next::ShowPriceComputer);
        QCOMPARE(st.CurrentItem.name, QStringLiteral("Pretzel"));
        QCOMPARE(st.CurrentItem.priceExclTax, excl);
        QCOMPARE(formatMoney(t.app(), st.CurrentItem.priceInclTax), incl);
        // This is the price with tax 1 only: for level C, 30.00 plus 14 % is 34.20, and the tax-2
        // rate of 3 is not in it. The fuzzy comparison allows for differences in the last binary
        // digits.
        QVERIFY(qFuzzyCompare(st.CurrentItem.priceInclTax1, tax1Price));
        QCOMPARE(st.CurrentItem.tax2Rate, tax2);
        // The number handed over is the barcode, not the stock number S-7.
        QCOMPARE(st.CurrentItem.number, QStringLiteral("9300"));
        QCOMPARE(st.CurrentItem.unit, QStringLiteral("each"));
        QCOMPARE(QVariant(st.CurrentItem.cost).toString(), QStringLiteral("3.25"));
        QCOMPARE(st.CurrentItem.stockCount, 12.0);
        QCOMPARE(st.CurrentItem.lowStockAlarm, 2.0);
        QCOMPARE(st.CurrentItem.group, QStringLiteral("G"));
        QCOMPARE(st.CurrentItem.category, QStringLiteral("Snacks"));
        // The press also leaves the screen's query on the record of the item sold.
        QCOMPARE(screen.query.field(QStringLiteral("Item")).toString(), QStringLiteral("Pretzel"));
    }

    // A press hands over what the page load put into the slot (price, special price and
    // its tax even when the flag was cleared since) but the stock count of now; it changes
    // neither the slot nor the current tax-1 rate.
    void pressUsesThePageLoadButTodaysStock()
    {
        TestApp t;
        prepareSaleScreen(t);
        RuntimeState& st = t.app().state();
        // The apostrophe is deliberate: a name put unescaped into an SQL string would end the
        // string early, and the item would not be found.
        QVariantMap item = pricedItem(QStringLiteral("Kid's meal"));
        item.insert(QStringLiteral("UseSpecial"), 1);
        t.addItem(item);
        // Wine is in another group, so it takes no button on the page, and its rate of 17.5 cannot
        // be mistaken for one of the meal's.
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Wine")},
                   {QStringLiteral("Group"), QStringLiteral("H")},
                   {QStringLiteral("BarcodeNo"), QStringLiteral("W1")},
                   {QStringLiteral("TaxRate"), 17.5}});
        TouchLogic screen(t.app(), 62);
        pressGroup(t.app(), screen, QStringLiteral("G"));
        // Wine scanned before: its tax-1 rate is the current one.
        QCOMPARE(LookUpEntryCode(t.app(), screen.query, QStringLiteral("W1"), {}), LookUpResult::ShowPriceComputer);
        QCOMPARE(st.CurrentItem.tax1Rate, 17.5);
        // The inventory changes behind the loaded page. From here on a 99 shows that a price was
        // read again, and a stock count of 12 shows that the old one was kept.
        t.db(DataFile::Stock).exec(QStringLiteral(
            "UPDATE Inventory SET UseSpecial = 0, SpecExcl = 99, SpecIncl = 99, StockCount = 7, Tax2RateS = 6 WHERE Item <> 'Wine'"));
        // This has to be a copy. A reference would follow the slot, and the comparison after the
        // press would always succeed.
        const ItemButtonSlot before = ItemButtonTable::of(t.app()).slot(0);

        QCOMPARE(screen.items.Sell(0), ItemButtons::Next::ShowPriceComputer);
        QCOMPARE(st.CurrentItem.priceExclTax, 5.0);
        QCOMPARE(formatMoney(t.app(), st.CurrentItem.priceInclTax), QStringLiteral("5.25"));
        QVERIFY(qFuzzyCompare(st.CurrentItem.priceInclTax1, 5.25));
        // The page load decides that the special rate applies, but its value is read at the press:
        // 6 as stored now, not the 4 of the load nor the normal rate of 1.
        QCOMPARE(st.CurrentItem.tax2Rate, 6.0);
        QCOMPARE(st.CurrentItem.stockCount, 7.0);
        QCOMPARE(st.CurrentItem.tax1Rate, 17.5);
        const ItemButtonSlot& after = ItemButtonTable::of(t.app()).slot(0);
        QCOMPARE(after.ButtonTooltipTexts, before.ButtonTooltipTexts);
        QCOMPARE(after.record.ButtonPriceInclTax, before.record.ButtonPriceInclTax);
    }

    // Buttons whose slot does not hold what they show sell nothing and leave the current
    // item alone: a caption emptied by paging, a slot another screen has filled since, an
    // item deleted since the page was loaded.
    void staleButtonsSellNothing()
    {
        TestApp t;
        prepareSaleScreen(t);
        RuntimeState& st = t.app().state();
        // A page holds 62 buttons, so 70 items leave eight for the second page: button index n
        // there shows item 63 + n.
        addItems(t, QStringLiteral("G"), 70, QStringLiteral("g"));
        addItems(t, QStringLiteral("H"), 3, QStringLiteral("h"));
        TouchLogic standard(t.app(), 62);
        TouchLogic large(t.app(), 24);
        pressGroup(t.app(), standard, QStringLiteral("G"));
        standard.pages.Command88_Click(); // g063..g070 on buttons 1 to 8
        QCOMPARE(standard.items.Sell(7), ItemButtons::Next::ShowPriceComputer);
        QCOMPARE(st.CurrentItem.name, QStringLiteral("g070"));

        // Index 20 lies beyond the eight items of this page, so its caption is empty and the press
        // stops there.
        QCOMPARE(standard.items.Click(20), ItemButtons::Next::Nothing);
        QVERIFY(!standard.items.slotIsCurrent(20));
        QCOMPARE(st.CurrentItem.name, QStringLiteral("g070"));

        pressGroup(t.app(), large, QStringLiteral("H")); // overwrites slots 0 to 2
        // Loading the other screen changes the shared slots but not this panel: the button still
        // reads g063 while slot 0 now holds h001. Selling by the slot alone would sell an item the
        // operator does not see.
        QCOMPARE(standard.panel.captions.at(0), QStringLiteral("g063"));
        QCOMPARE(standard.items.Sell(0), ItemButtons::Next::Nothing);
        QCOMPARE(st.CurrentItem.name, QStringLiteral("g070"));
        QCOMPARE(large.items.Sell(0), ItemButtons::Next::ShowPriceComputer);
        QCOMPARE(st.CurrentItem.name, QStringLiteral("h001"));

        // g068 is on index 5, a slot the three items of H did not reach. Slot and caption still
        // agree, so only the look into the inventory can stop this sale.
        t.db(DataFile::Stock).exec(QStringLiteral("DELETE FROM Inventory WHERE Item = 'g068'"));
        QCOMPARE(standard.items.Sell(5), ItemButtons::Next::Nothing);
        QCOMPARE(st.CurrentItem.name, QStringLiteral("h001"));

        // One stale button does not spoil the page: index 6 keeps its own slot and sells as
        // before.
        QCOMPARE(standard.items.Sell(6), ItemButtons::Next::ShowPriceComputer); // g069 is still there
        QCOMPARE(st.CurrentItem.name, QStringLiteral("g069"));
    }

    // The tooltip shows only over a button that shows an item; over the picture of an
    // empty button the button's tooltip is emptied and the picture's left alone.
    void mouseOver()
    {
        TestApp t;
        prepareSaleScreen(t);
        addItems(t, QStringLiteral("G"), 2, QStringLiteral("g"));
        TouchLogic screen(t.app(), 24);
        pressGroup(t.app(), screen, QStringLiteral("G"));
        auto& p = screen.panel;
        const QString slot0 = ItemButtonTable::of(t.app()).slot(0).ButtonTooltipTexts;

        screen.items.MouseOverButton(0);
        screen.items.MouseOverPicture(0);
        QCOMPARE(p.tooltips.at(0), slot0);
        QCOMPARE(p.pictureTooltips.at(0), slot0);

        // Two items fill buttons 0 and 1, which leaves 2 to 23 empty. The old texts are planted so
        // that an emptied tooltip can be told from one that was never set.
        for (int slot = 2; slot < 24; ++slot) {
            p.tooltips[slot] = QStringLiteral("old");
            p.pictureTooltips[slot] = QStringLiteral("old picture");
            screen.items.MouseOverButton(slot);
            QCOMPARE(p.tooltips.at(slot), QString());
            // The call before has just emptied this text, so it is planted again for the picture's
            // handler.
            p.tooltips[slot] = QStringLiteral("old");
            screen.items.MouseOverPicture(slot);
            QCOMPARE(p.tooltips.at(slot), QString());
            QCOMPARE(p.pictureTooltips.at(slot), QStringLiteral("old picture"));
        }
    }

    // A slot is emptied before it is filled: an empty price, rate or stock level is 0 in
    // it, never the value of the item the slot held before.
    void emptyNumbersAreZeroInTheSlot()
    {
        TestApp t;
        prepareSaleScreen(t);
        // An invalid QVariant stands for a field without a value, as opposed to a stored 0.
        const QVariant none;
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Loose")},
                   {QStringLiteral("Group"), QStringLiteral("G")},
                   {QStringLiteral("PriceExclTax"), none},
                   {QStringLiteral("PriceInclTax"), none},
                   {QStringLiteral("TaxRate"), none},
                   {QStringLiteral("LowStockAlarm"), none}});
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Priced")},
                   {QStringLiteral("Group"), QStringLiteral("P")},
                   {QStringLiteral("PriceExclTax"), 8.0},
                   {QStringLiteral("PriceInclTax"), 8.8},
                   {QStringLiteral("TaxRate"), 10.0},
                   {QStringLiteral("LowStockAlarm"), 3}});
        TouchLogic screen(t.app(), 62);
        // The first button holds a priced item before the group of the loose one is loaded.
        pressGroup(t.app(), screen, QStringLiteral("P"));
        // The reference stays on slot 0 through the next group press, so the same name shows the
        // slot before and after it is refilled.
        const ItemButtonSlot& s = ItemButtonTable::of(t.app()).slot(0);
        // The slot must hold figures other than 0 first, or the zeros checked below would prove
        // nothing.
        QCOMPARE(s.record.ButtonPriceExclTax, 8.0);
        QCOMPARE(s.record.ButtonLowStockAlarm, 3.0);
        pressGroup(t.app(), screen, QStringLiteral("G"));
        QCOMPARE(s.record.ButtonPriceExclTax, 0.0);
        // The slot keeps this price as text, so a missing price becomes a formatted zero and not
        // an empty string.
        QCOMPARE(s.record.ButtonPriceInclTax, formatMoney(t.app(), 0));
        QCOMPARE(s.record.ButtonTaxRate, 0.0);
        QCOMPARE(s.record.ButtonLowStockAlarm, 0.0);
        // The name shows that the zeros belong to the newly loaded item and not to a slot that was
        // merely emptied.
        QCOMPARE(s.filledItem, QStringLiteral("Loose"));
    }
};

// The class is declared with Q_OBJECT in a source file, so moc's output has to be included here,
// after the class definition.
QV_TEST(ItemButtonsLogicTest)
#include "ItemButtonsLogicTest.moc"
