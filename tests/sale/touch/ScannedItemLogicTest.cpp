/*
 * Exercises LookUpEntryCode, which turns a typed or scanned code into the current item of the
 * sale. Each test builds its own TestApp, prepares the sale screen, adds items, creates a
 * TouchLogic and presses a group before it looks anything up. The lookup gets the code, the
 * screen's query and a set of hooks; its outcome is then read from the returned LookUpResult, from
 * RuntimeState's CurrentItem and from the recorded dialogs. The query is shared with the page
 * arrows, so where a lookup leaves it matters too. The hooks stand in for the screen: one picks
 * among items with a shared barcode, another switches the scanning mode.
 */
#include "core/NumericGuards.h"
#include "platform/NumberText.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "sale/touch/ItemButtonRecord.h"
#include "sale/touch/ScannedItem.h"
#include "sale/tools/SelectItemChooser.h"
#include "support/TestRegistry.h"
#include "TouchLogicFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace qv;
using namespace qvtest;

namespace {

// Builds one record as a map from field name to value. The group defaults to G, the group most
// tests press, so a test names a group only when the order or membership of groups matters.
QVariantMap item(const QString& name, const QString& barcode, const QString& stockNo, const QString& group = QStringLiteral("G"))
{
    return {{QStringLiteral("Item"), name},
            {QStringLiteral("BarcodeNo"), barcode},
            {QStringLiteral("StockNo"), stockNo},
            {QStringLiteral("Group"), group}};
}

// Works on its own copy of the map and adds three price levels plus a special price. The sets
// share no price and no tax rate within a column, so a value read from the wrong level shows up as
// a wrong number.
QVariantMap withLevels(QVariantMap m)
{
    // Each inclusive price is the exclusive one with the first tax only: 20 at 12 % gives 22.4, 30
    // at 14 % gives 34.2, and 5 at 5 % gives 5.25. The second rate is not part of it.
    const std::pair<const char*, double> prices[] = {
        {"PriceExclTax", 10},  {"PriceInclTax", 11},   {"TaxRate", 10},  {"Tax2Rate", 1},
        {"PriceExclTaxB", 20}, {"PriceInclTaxB", 22.4}, {"TaxRateB", 12}, {"Tax2RateB", 2},
        {"PriceExclTaxC", 30}, {"PriceInclTaxC", 34.2}, {"TaxRateC", 14}, {"Tax2RateC", 3},
        {"SpecExcl", 5},       {"SpecIncl", 5.25},      {"TaxRateS", 5},  {"Tax2RateS", 4},
        {"Cost", 2.5},         {"StockCount", 12},      {"LowStockAlarm", 2}};
    for (const auto& [field, value] : prices)
        m.insert(QString::fromUtf8(field), value);
    m.insert(QStringLiteral("Unit"), QStringLiteral("each"));
    return m;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data supplies the rows for
// the slot of the same name. No application state passes from one row or test to the next.
class ScannedItemLogicTest : public QObject
{
    Q_OBJECT

private slots:
    void scannerF1_data()
    {
        QTest::addColumn<int>("level");
        // Name of the record field to set to 1; an empty string means no field is added.
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("useStockNumbers");
        QTest::addColumn<double>("excl");
        QTest::addColumn<QString>("incl");
        QTest::addColumn<double>("tax1");
        QTest::addColumn<double>("tax2");
        // The code expected in CurrentItem.number: the stock number when useStockNumbers is 1,
        // otherwise the barcode.
        QTest::addColumn<QString>("number");

        // Without a flag the level's own columns count: 871 reads the C set, so 30, 34.2, 14 and
        // 3.
        QTest::newRow("C, flag clear") << 871 << "UseSpecial" << 0 << 30.0 << "34.2" << 14.0 << 3.0 << "B1";
        QTest::newRow("A, flag set") << 869 << "UseSpecial" << 1 << 5.0 << "5.25" << 5.0 << 4.0 << "S1";
        // The flag belongs to a level: at 870 it is UseSpecialB, whereas at 869 it is UseSpecial.
        // Either one replaces the prices and both rates with the special set.
        QTest::newRow("B, flag set") << 870 << "UseSpecialB" << 0 << 5.0 << "5.25" << 5.0 << 4.0 << "B1";
        // Level 740 takes the special set by itself, with no flag on the record.
        QTest::newRow("Special, no flag") << 740 << "" << 0 << 5.0 << "5.25" << 5.0 << 4.0 << "B1";
    }

    // A scanned item takes its prices and both tax rates from the record at the level in
    // force, or the special price with the special rates.
    void scannerF1()
    {
        QFETCH(int, level);
        QFETCH(QString, flag);
        QFETCH(int, useStockNumbers);
        QFETCH(double, excl);
        QFETCH(QString, incl);
        QFETCH(double, tax1);
        QFETCH(double, tax2);
        QFETCH(QString, number);
        TestApp t;
        prepareSaleScreen(t, {.priceLevel = level, .stockNumbers = useStockNumbers == 1});
        RuntimeState& st = t.app().state();
        QVariantMap m = withLevels(item(QStringLiteral("Soup"), QStringLiteral("B1"), QStringLiteral("S1")));
        if (!flag.isEmpty())
            m.insert(flag, 1);
        t.addItem(m);
        // Bun has a category and Soup has none. Selling Bun first leaves a value in CurrentItem
        // that the Soup lookup has to clear.
        QVariantMap bun = item(QStringLiteral("Bun"), QStringLiteral("B2"), QStringLiteral("S2"));
        bun.insert(QStringLiteral("Category"), QStringLiteral("Bakery"));
        t.addItem(bun);
        TouchLogic screen(t.app(), 62);
        pressGroup(t.app(), screen, QStringLiteral("G"));
        // The item before has a category.
        QCOMPARE(LookUpEntryCode(t.app(), screen.query, QStringLiteral("S2"), {}), LookUpResult::ShowPriceComputer);
        QCOMPARE(st.CurrentItem.category, QStringLiteral("Bakery"));

        // The code is the stock number in each row, even where the barcode is expected in
        // CurrentItem.number, so that number cannot simply be an echo of what was typed.
        QCOMPARE(LookUpEntryCode(t.app(), screen.query, QStringLiteral("S1"), {}), LookUpResult::ShowPriceComputer);
        QCOMPARE(st.CurrentItem.name, QStringLiteral("Soup"));
        QCOMPARE(st.CurrentItem.priceExclTax, excl);
        // Compared as formatted text, so the check covers the price as a user would read it, such
        // as 34.2, rather than the exact bits of a double.
        QCOMPARE(NumberText::general(st.CurrentItem.priceInclTax, decimalSymbol(t.app())), incl);
        QCOMPARE(st.CurrentItem.tax1Rate, tax1);
        QCOMPARE(st.CurrentItem.tax2Rate, tax2);
        // The price with the first tax is computed, so a tolerance is needed: 30 * (1 + 14 / 100)
        // need not equal 34.2 bit for bit. qFuzzyCompare is unsuitable around zero, so rows need a
        // nonzero exclusive price.
        QVERIFY(qFuzzyCompare(st.CurrentItem.priceInclTax1, excl * (1 + tax1 / 100)));
        QCOMPARE(st.CurrentItem.number, number);
        QCOMPARE(st.CurrentItem.unit, QStringLiteral("each"));
        QCOMPARE(st.CurrentItem.cost, 2.5);
        QCOMPARE(st.CurrentItem.stockCount, 12.0);
        QCOMPARE(st.CurrentItem.lowStockAlarm, 2.0);
        QCOMPARE(st.CurrentItem.group, QStringLiteral("G"));
        QCOMPARE(st.CurrentItem.category, QString()); // empty, not the category of the item before
    }

    void lookUp_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("sold");

        // Results are kept as int so that the column uses a built-in type and the enum need not be
        // known to Qt's meta-type system.
        const int shown = int(LookUpResult::ShowPriceComputer);
        const int notFound = int(LookUpResult::NotFound);
        // 111 is Milk's barcode and also Bread's stock number. Bread's group sorts ahead of
        // Milk's, so taking the first record that matches either field would sell Bread.
        QTest::newRow("barcode before another's stock number") << "111" << shown << "Milk";
        QTest::newRow("stock number") << "S1" << shown << "Milk";
        // Cheese has the barcode ABC, which differs from the code only in case. That is not a
        // match, and no stock number equals abc either.
        QTest::newRow("barcode only in other case") << "abc" << notFound << "";
        QTest::newRow("stock number in other case") << "s1" << notFound << "";
        // Apples has the barcode XYZ and comes earlier in the view, but matches only when case is
        // ignored. The search must go on to the stock number xyz, which belongs to Pears.
        QTest::newRow("case-blind barcode, exact stock number") << "xyz" << shown << "Pears";
        // The code holds both a single and a double quote, so it would break a query or filter
        // that pasted it in without escaping.
        QTest::newRow("quotes are a value") << "O'Brien\"s" << shown << "Stout";
        QTest::newRow("not in the inventory") << "nothing" << notFound << "";
        QTest::newRow("barcode without value, stock number matches") << "S9" << shown << "Loose tea";
        // An empty code returns Nothing, a result apart from NotFound, and shows no message.
        QTest::newRow("empty box") << "" << int(LookUpResult::Nothing) << "";
    }

    // Which record a typed or scanned code sells: an exact barcode first, else an exact
    // stock number; message 1297 when neither matches exactly.
    void lookUp()
    {
        QFETCH(QString, code);
        QFETCH(int, result);
        QFETCH(QString, sold);
        TestApp t;
        prepareSaleScreen(t);
        t.addItem(item(QStringLiteral("Milk"), QStringLiteral("111"), QStringLiteral("S1")));
        t.addItem(item(QStringLiteral("Bread"), QStringLiteral("222"), QStringLiteral("111"), QStringLiteral("A first group")));
        t.addItem(item(QStringLiteral("Cheese"), QStringLiteral("ABC"), QStringLiteral("C3")));
        t.addItem(item(QStringLiteral("Apples"), QStringLiteral("XYZ"), QStringLiteral("A4"), QStringLiteral("A first group")));
        t.addItem(item(QStringLiteral("Pears"), QStringLiteral("P5"), QStringLiteral("xyz")));
        t.addItem(item(QStringLiteral("Stout"), QStringLiteral("O'Brien\"s"), QStringLiteral("S6")));
        QVariantMap tea = item(QStringLiteral("Loose tea"), QString(), QStringLiteral("S9"));
        // Replaces the empty string with an invalid QVariant, so the record has no barcode value
        // at all and must still be found by its stock number.
        tea.insert(QStringLiteral("BarcodeNo"), QVariant());
        t.addItem(tea);
        TouchLogic screen(t.app(), 62);
        pressGroup(t.app(), screen, QStringLiteral("G"));
        RuntimeState& st = t.app().state();
        // Bread sold before.
        QCOMPARE(LookUpEntryCode(t.app(), screen.query, QStringLiteral("222"), {}), LookUpResult::ShowPriceComputer);
        QCOMPARE(st.CurrentItem.name, QStringLiteral("Bread"));

        QCOMPARE(int(LookUpEntryCode(t.app(), screen.query, code, {})), result);
        if (result == int(LookUpResult::ShowPriceComputer)) {
            QCOMPARE(st.CurrentItem.name, sold);
            // The query itself must also end up on the sold record, not just CurrentItem.
            QCOMPARE(screen.query.field(QStringLiteral("Item")).toString(), sold);
            QVERIFY(t.dialogs().messageNumbers().isEmpty());
        } else {
            QCOMPARE(st.CurrentItem.name, QStringLiteral("Bread"));
            // NotFound shows message 1297 exactly once; Nothing shows none.
            QCOMPARE(t.dialogs().messageNumbers(),
                     result == int(LookUpResult::NotFound) ? QList<int>{1297} : QList<int>{});
            // The guard is needed because no dialog call exists for the empty code, and first()
            // must not be called on an empty list.
            if (result == int(LookUpResult::NotFound))
                QCOMPARE(t.dialogs().calls.first().message.icon, Icon::Exclamation);
        }
    }

    // A shared barcode opens the chooser on the first item in the view's order; its
    // buttons move among the items with that barcode and OK sells the one shown.
    void sharedBarcodeChooser()
    {
        TestApp t;
        prepareSaleScreen(t);
        // CommonBC marks the item as sharing its barcode; the lookup asks for a choice only when
        // the item it finds carries this mark.
        const auto add = [&](const QString& name, const QString& group, const QString& barcode, const QString& stockNo) {
            QVariantMap m = item(name, barcode, stockNo, group);
            m.insert(QStringLiteral("CommonBC"), 1);
            t.addItem(m);
        };
        // Items are added out of order on purpose. The view sorts by group and then name, giving
        // Cola 1L, Cola 2L, Cola crate, Cola can, so the chooser must start on Cola 1L although it
        // was added third.
        add(QStringLiteral("Cola can"), QStringLiteral("Drinks B"), QStringLiteral("555"), QStringLiteral("K1"));
        add(QStringLiteral("Cola 2L"), QStringLiteral("Drinks A"), QStringLiteral("555"), QStringLiteral("K2"));
        add(QStringLiteral("Cola 1L"), QStringLiteral("Drinks A"), QStringLiteral("555"), QStringLiteral("K3"));
        // Marked as shared but with another barcode, so it must not turn up among the choices for
        // 555; its stock number merely begins with the same digits.
        add(QStringLiteral("Cola crate"), QStringLiteral("Drinks A"), QStringLiteral("C-9"), QStringLiteral("555X"));
        TouchLogic screen(t.app(), 62);
        pressGroup(t.app(), screen, QStringLiteral("Drinks A"));
        RuntimeState& st = t.app().state();

        // The screen's chooser, its buttons pressed while it waits.
        QWidget host;
        SelectItemChooser chooser(t.app(), host, QStringLiteral("Frame7"));
        QStringList seen;
        qint16 chosenAtOk = 0;
        EntryCodeHooks hooks;
        hooks.chooseItem = [&](SelectItemChoice& c) {
            // run() does not return until the choice is made, so the presses have to be queued
            // before it is called. The zero timer fires once run() processes events; queued after
            // run(), they would never happen.
            QTimer::singleShot(0, &chooser, [&] {
                seen << chooser.SelectName->text();
                for (QPushButton* b : {chooser.SelectLast, chooser.SelectNext /* nothing further: stays */, chooser.SelectFirst,
                                       chooser.SelectPrevious, chooser.SelectNext}) {
                    b->click();
                    seen << chooser.SelectName->text();
                }
                chooser.SelectOK->click();
                // Read straight after the click, because the value is back at 0 by the time the
                // lookup returns.
                chosenAtOk = st.SelectItemChosen;
            });
            chooser.run(c, {});
        };
        QCOMPARE(LookUpEntryCode(t.app(), screen.query, QStringLiteral("555"), hooks), LookUpResult::ShowPriceComputer);
        // The first name is the one on opening, then one follows per press: Last goes to Cola can,
        // Next stays there, First goes to Cola 1L, Previous stays there, and Next reaches Cola 2L,
        // which OK then sells.
        QCOMPARE(seen, (QStringList{"Cola 1L", "Cola can", "Cola can", "Cola 1L", "Cola 1L", "Cola 2L"}));
        QCOMPARE(st.CurrentItem.name, QStringLiteral("Cola 2L"));
        QCOMPARE(chosenAtOk, qint16(1));
        QCOMPARE(st.SelectItemChosen, qint16(0));

        // Found by its stock number: the chooser starts there and its buttons move among
        // the items whose barcode equals the code as the database compares it.
        seen.clear();
        // Now no barcode equals ab5 exactly, so the code finds Cola crate by its stock number.
        // Cola 1L and Cola can match ab5 only when case is ignored, and Cola 2L keeps 555.
        t.db(DataFile::Stock).exec(QStringLiteral("UPDATE Inventory SET BarcodeNo = 'AB5' WHERE Item IN ('Cola 1L', 'Cola can')"));
        t.db(DataFile::Stock).exec(QStringLiteral("UPDATE Inventory SET StockNo = 'ab5' WHERE Item = 'Cola crate'"));
        // Drives the choice object directly, without the widget. Whatever record it stands on when
        // the hook returns is the one sold.
        hooks.chooseItem = [&](SelectItemChoice& c) {
            seen << c.SelectName();
            c.SelectNext();
            seen << c.SelectName();
            c.SelectFirst();
            seen << c.SelectName();
        };
        QCOMPARE(LookUpEntryCode(t.app(), screen.query, QStringLiteral("ab5"), hooks), LookUpResult::ShowPriceComputer);
        // Cola crate is the starting point without belonging to the set, since its barcode is C-9.
        // Next moves on in view order to Cola can, and First goes back to Cola 1L.
        QCOMPARE(seen, (QStringList{"Cola crate", "Cola can", "Cola 1L"}));
        QCOMPARE(st.CurrentItem.name, QStringLiteral("Cola 1L"));
    }

    // Several items share a barcode, but the first in the view's order is not marked as
    // shared: it is sold at once.
    void firstOfSeveralNotShared()
    {
        TestApp t;
        prepareSaleScreen(t);
        t.addItem(item(QStringLiteral("Tea A"), QStringLiteral("777"), QStringLiteral("T1")));
        QVariantMap second = item(QStringLiteral("Tea B"), QStringLiteral("777"), QStringLiteral("T2"));
        // Only the second item is marked. Tea A comes first in the view, and its missing mark
        // alone decides that chooseItem is not called.
        second.insert(QStringLiteral("CommonBC"), 1);
        t.addItem(second);
        TouchLogic screen(t.app(), 62);
        pressGroup(t.app(), screen, QStringLiteral("G"));
        int asked = 0;
        EntryCodeHooks hooks;
        hooks.chooseItem = [&](SelectItemChoice&) { ++asked; };
        QCOMPARE(LookUpEntryCode(t.app(), screen.query, QStringLiteral("777"), hooks), LookUpResult::ShowPriceComputer);
        QCOMPARE(asked, 0);
        QCOMPARE(t.app().state().CurrentItem.name, QStringLiteral("Tea A"));
    }

    void forcedMode_data()
    {
        QTest::addColumn<int>("forceAuto");
        QTest::addColumn<int>("forceMan");
        QTest::addColumn<int>("shown"); // language text on Command84
        QTest::addColumn<int>("autoForced");
        QTest::addColumn<int>("manForced");

        // Text 68 on the button stands for Man and 27 for Auto in these rows. A mode is forced
        // only if the screen is not already in it, so the rows that match expect two zeros.
        QTest::newRow("force Auto in Man") << 1 << 0 << 68 << 1 << 0;
        QTest::newRow("force Auto in Auto") << 1 << 0 << 27 << 0 << 0;
        QTest::newRow("force Man in Auto") << 0 << 1 << 27 << 0 << 1;
        QTest::newRow("force Man in Man") << 0 << 1 << 68 << 0 << 0;
        // With both fields set, Auto is taken and Man is ignored, so the mode is switched once and
        // not back again.
        QTest::newRow("both in Man: Auto only") << 1 << 1 << 68 << 1 << 0;
        QTest::newRow("neither") << 0 << 0 << 68 << 0 << 0;
    }

    // An item's own scanning mode switches the screen before the Price Computer opens.
    void forcedMode()
    {
        QFETCH(int, forceAuto);
        QFETCH(int, forceMan);
        QFETCH(int, shown);
        QFETCH(int, autoForced);
        QFETCH(int, manForced);
        TestApp t;
        prepareSaleScreen(t);
        QVariantMap m = item(QStringLiteral("Nails"), QStringLiteral("N1"), QStringLiteral("N1"));
        m.insert(QStringLiteral("ParentEnable9"), forceAuto);
        m.insert(QStringLiteral("ParentEnable10"), forceMan);
        t.addItem(m);
        TouchLogic screen(t.app(), 62);
        pressGroup(t.app(), screen, QStringLiteral("G"));
        int toggles = 0;
        EntryCodeHooks hooks;
        // The lookup learns the current mode from this caption, so it must be the application's
        // own text for the number and not a fixed string.
        hooks.autoManCaption = t.app().text(shown);
        hooks.toggleTransManagerMode = [&] { ++toggles; };
        QCOMPARE(LookUpEntryCode(t.app(), screen.query, QStringLiteral("N1"), hooks), LookUpResult::ShowPriceComputer);
        QCOMPARE(int(t.app().state().AutoModeForced), autoForced);
        QCOMPARE(int(t.app().state().ManModeForced), manForced);
        // At most one of the two flags is set in a row, so their sum is the number of switches
        // expected: one when a mode is forced, otherwise none.
        QCOMPARE(toggles, autoForced + manForced);
    }

    // A special price carries the special tax-2 rate whether the item is pressed or
    // scanned; scanning changes no slot, so the button still hands over its own values.
    void specialPriceSameFromButtonAndScan()
    {
        TestApp t;
        prepareSaleScreen(t, {.priceLevel = 870});
        RuntimeState& st = t.app().state();
        QVariantMap special = withLevels(item(QStringLiteral("Pie"), QStringLiteral("P1"), QStringLiteral("P1")));
        special.insert(QStringLiteral("UseSpecialB"), 1);
        t.addItem(special);
        t.addItem(withLevels(item(QStringLiteral("Roll"), QStringLiteral("R1"), QStringLiteral("R1"))));
        TouchLogic screen(t.app(), 62);
        pressGroup(t.app(), screen, QStringLiteral("G"));
        // Confirms that slot 0 holds Pie, since the presses and slot comparisons below rely on
        // that index.
        QCOMPARE(screen.panel.captions.at(0), QStringLiteral("Pie"));

        QCOMPARE(screen.items.Sell(0), ItemButtons::Next::ShowPriceComputer);
        // Saved now because the scans that follow overwrite CurrentItem.
        const double pressedTax2 = st.CurrentItem.tax2Rate;
        const double pressedPriceTax1 = st.CurrentItem.priceInclTax1;
        // Has to be a copy. With a reference, as used for slotAfter, the later comparison would
        // set the slot against itself and could not fail.
        const ItemButtonSlot slotBefore = ItemButtonTable::of(t.app()).slot(0);

        QCOMPARE(LookUpEntryCode(t.app(), screen.query, QStringLiteral("P1"), {}), LookUpResult::ShowPriceComputer);
        // 4 is the special second rate; level B's own rate would be 2, which is what Roll, without
        // the flag, gets below.
        QCOMPARE(st.CurrentItem.tax2Rate, 4.0);
        QCOMPARE(pressedTax2, 4.0);

        QCOMPARE(LookUpEntryCode(t.app(), screen.query, QStringLiteral("R1"), {}), LookUpResult::ShowPriceComputer);
        QCOMPARE(st.CurrentItem.tax2Rate, 2.0);
        const ItemButtonSlot& slotAfter = ItemButtonTable::of(t.app()).slot(0);
        QCOMPARE(slotAfter.record.ButtonTaxRate, slotBefore.record.ButtonTaxRate);
        QCOMPARE(slotAfter.ButtonTooltipTexts, slotBefore.ButtonTooltipTexts);

        // CurrentItem holds Roll's values at this point, so getting 4 again proves that the press
        // reads them from the slot.
        QCOMPARE(screen.items.Sell(0), ItemButtons::Next::ShowPriceComputer);
        QCOMPARE(st.CurrentItem.priceInclTax1, pressedPriceTax1);
        QCOMPARE(st.CurrentItem.tax2Rate, 4.0);
    }

    // The lookup moves the item query, so a page arrow afterwards starts from the item
    // found; an item of another group leaves the next page empty.
    void lookUpMovesTheCursor()
    {
        TestApp t;
        prepareSaleScreen(t);
        const QStringList g = addItems(t, QStringLiteral("G"), 10, QStringLiteral("g"));
        addItems(t, QStringLiteral("H"), 10, QStringLiteral("h"));
        TouchLogic screen(t.app(), 62);
        pressGroup(t.app(), screen, QStringLiteral("G"));

        QCOMPARE(LookUpEntryCode(t.app(), screen.query, QStringLiteral("g005"), {}), LookUpResult::ShowPriceComputer);
        // The query stands on g005, so the next page starts one further on and shows the remaining
        // five, g006 to g010.
        screen.pages.Command88_Click();
        QCOMPARE(screen.panel.shown(), g.mid(5));

        QCOMPARE(LookUpEntryCode(t.app(), screen.query, QStringLiteral("h004"), {}), LookUpResult::ShowPriceComputer);
        // One step back from h004 is h003, which is outside group G, so the page comes up empty
        // and without a beep.
        screen.pages.Command87_Click(); // h003: not the group's
        QVERIFY(screen.panel.shown().isEmpty());
        QCOMPARE(screen.panel.beeps, 0);

        // The record just after the group (h001): one step back is the group's last item.
        QCOMPARE(LookUpEntryCode(t.app(), screen.query, QStringLiteral("h001"), {}), LookUpResult::ShowPriceComputer);
        // Group H follows G directly in the view, so stepping back from h001 crosses into G and
        // lands on g010.
        screen.pages.Command87_Click();
        QCOMPARE(screen.panel.shown().first(), QStringLiteral("g010"));
    }
};

// The moc file is included below because a class with Q_OBJECT that is defined in a .cpp file
// needs its generated code in the same translation unit.
QV_TEST(ScannedItemLogicTest)
#include "ScannedItemLogicTest.moc"
