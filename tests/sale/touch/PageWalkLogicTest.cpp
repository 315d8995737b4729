#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "sale/items/PriceComputer.h"
#include "sale/touch/ItemButtonRecord.h"
#include "sale/touch/ScannedItem.h"
#include "sale/touch/Touch2.h"
#include "shell/Form14.h"
#include "shell/Form7.h"
#include "support/LogInSteps.h"
#include "support/TestRegistry.h"
#include "TouchLogicFixture.h"
#include "TouchWindowFixture.h"

#include <QRadioButton>
#include <QTest>

using namespace qv;
using namespace qvtest;

namespace {

// names[from-1] .. names[to-1], walking down when from > to.
QStringList run(const QStringList& names, int from, int to)
{
    QStringList out;
    const int stepBy = from <= to ? 1 : -1;
    for (int i = from;; i += stepBy) {
        out << names.at(i - 1);
        if (i == to)
            break;
    }
    return out;
}

} // namespace

class PageWalkLogicTest : public QObject
{
    Q_OBJECT

private slots:
    // The worked example of a 150-item group on the standard layout, between two other
    // groups: which items each press shows, where the cursor stands and which arrows work.
    void workedExampleOf150Items()
    {
        TestApp t;
        prepareSaleScreen(t);
        addItems(t, QStringLiteral("A group"), 5, QStringLiteral("a"));
        const QStringList r = addItems(t, QStringLiteral("Big"), 150, QStringLiteral("r"));
        addItems(t, QStringLiteral("C group"), 5, QStringLiteral("c"));
        TouchLogic screen(t.app(), 62);
        auto& p = screen.panel;
        const auto cursor = [&] { return screen.query.field(QStringLiteral("Item")).toString(); };

        pressGroup(t.app(), screen, QStringLiteral("Big"));
        QCOMPARE(p.captions, run(r, 1, 62));
        QCOMPARE(cursor(), QStringLiteral("r062"));
        QVERIFY(p.previousEnabled && p.nextEnabled);

        screen.pages.Command88_Click();
        QCOMPARE(p.captions, run(r, 63, 124));
        QCOMPARE(cursor(), QStringLiteral("r124"));
        QVERIFY(p.previousEnabled && p.nextEnabled);

        screen.pages.Command88_Click();
        QCOMPARE(p.shown(), run(r, 125, 150));
        QCOMPARE(p.captions.mid(26), QStringList(36, QString()));
        QCOMPARE(cursor(), QStringLiteral("c001")); // the first record after the group
        QVERIFY(p.previousEnabled);
        QVERIFY(!p.nextEnabled);

        screen.pages.Command87_Click();
        QCOMPARE(p.captions, run(r, 150, 89));
        QCOMPARE(cursor(), QStringLiteral("r089"));
        QVERIFY(p.previousEnabled && p.nextEnabled);

        screen.pages.Command87_Click();
        QCOMPARE(p.captions, run(r, 88, 27));
        QCOMPARE(cursor(), QStringLiteral("r027"));
        QVERIFY(p.previousEnabled && p.nextEnabled);

        screen.pages.Command87_Click();
        QCOMPARE(p.shown(), run(r, 26, 1));
        QCOMPARE(p.captions.mid(26), QStringList(36, QString()));
        QCOMPARE(cursor(), QStringLiteral("a005")); // the record before the group
        QVERIFY(!p.previousEnabled);
        QVERIFY(p.nextEnabled);

        screen.pages.Command88_Click();
        QCOMPARE(p.captions, run(r, 1, 62));
        QCOMPARE(cursor(), QStringLiteral("r062"));
        QVERIFY(p.previousEnabled && p.nextEnabled);

        QCOMPARE(t.app().state().ButtonLoadMode, qint16(0));
        QCOMPARE(t.app().state().GroupJustLoaded, qint16(0));
        QVERIFY(!p.busy);
        QCOMPARE(p.beeps, 0);
    }

    // The previous page is the run of records that ends just before the cursor, not the
    // page shown before.
    void previousPageEndsJustBeforeTheCursor()
    {
        TestApp t;
        prepareSaleScreen(t);
        const QStringList r = addItems(t, QStringLiteral("Big"), 150, QStringLiteral("r"));
        TouchLogic screen(t.app(), 62);

        pressGroup(t.app(), screen, QStringLiteral("Big"));
        screen.pages.Command87_Click(); // from r62 on the first page
        QCOMPARE(screen.panel.captions.mid(0, 61), run(r, 61, 1));
        QCOMPARE(screen.panel.captions.at(61), QString());
        QVERIFY(!screen.panel.previousEnabled);

        pressGroup(t.app(), screen, QStringLiteral("Big"));
        screen.pages.Command88_Click();
        screen.pages.Command87_Click();
        QCOMPARE(screen.panel.captions, run(r, 123, 62));
    }

    void pageSizes_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("groupSize");
        QTest::addColumn<bool>("nextAfterFirst");
        QTest::addColumn<int>("secondPage"); // items on the page after Command88; -1: no further page

        QTest::newRow("10 of 62") << 62 << 10 << false << -1;
        QTest::newRow("61 on 62") << 62 << 61 << false << -1;
        QTest::newRow("exactly 62") << 62 << 62 << false << -1;
        QTest::newRow("63 on 62") << 62 << 63 << true << 1;
        QTest::newRow("23 on 24") << 24 << 23 << false << -1;
        QTest::newRow("exactly 24") << 24 << 24 << false << -1;
        QTest::newRow("25 on 24") << 24 << 25 << true << 1;
        QTest::newRow("30 on 24") << 24 << 30 << true << 6;
    }

    // Groups shorter than, as long as and longer than a page, on both layouts, with a
    // following group so that the walk meets another group's records.
    void pageSizes()
    {
        QFETCH(int, buttons);
        QFETCH(int, groupSize);
        QFETCH(bool, nextAfterFirst);
        QFETCH(int, secondPage);
        TestApp t;
        prepareSaleScreen(t);
        const QStringList r = addItems(t, QStringLiteral("G"), groupSize, QStringLiteral("g"));
        addItems(t, QStringLiteral("H"), 3, QStringLiteral("h"));
        TouchLogic screen(t.app(), buttons);
        auto& p = screen.panel;

        pressGroup(t.app(), screen, QStringLiteral("G"));
        const int first = std::min(buttons, groupSize);
        QCOMPARE(p.shown(), run(r, 1, first));
        QCOMPARE(p.nextEnabled, nextAfterFirst);
        if (!nextAfterFirst)
            QCOMPARE(screen.query.field(QStringLiteral("Item")).toString(), QStringLiteral("h001"));
        if (secondPage < 0)
            return;

        screen.pages.Command88_Click();
        QCOMPARE(p.shown(), run(r, buttons + 1, groupSize));
        QVERIFY(p.previousEnabled);
        QVERIFY(!p.nextEnabled);
    }

    void fullPageEndingTheGroup_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::newRow("62 items on 62 buttons") << 62;
        QTest::newRow("24 items on 24 buttons") << 24;
    }

    // A group that fills the page exactly: the next arrow is off and the cursor stands
    // after the group, as after a short page; the previous arrow then shows the group
    // backwards, ending on its first item with that arrow off, so neither arrow ever
    // leads to an empty page.
    void fullPageEndingTheGroup()
    {
        QFETCH(int, buttons);
        TestApp t;
        prepareSaleScreen(t);
        addItems(t, QStringLiteral("F"), 2, QStringLiteral("f"));
        const QStringList r = addItems(t, QStringLiteral("G"), buttons, QStringLiteral("g"));
        addItems(t, QStringLiteral("H"), 3, QStringLiteral("h"));
        TouchLogic screen(t.app(), buttons);
        auto& p = screen.panel;
        const auto cursor = [&] { return screen.query.field(QStringLiteral("Item")).toString(); };

        pressGroup(t.app(), screen, QStringLiteral("G"));
        QCOMPARE(p.captions, r);
        QVERIFY(!p.nextEnabled);
        QCOMPARE(cursor(), QStringLiteral("h001"));

        screen.pages.Command87_Click();
        QCOMPARE(p.captions, run(r, buttons, 1));
        QVERIFY(!p.previousEnabled);
        QVERIFY(p.nextEnabled);
        QCOMPARE(cursor(), QStringLiteral("f002"));

        screen.pages.Command88_Click();
        QCOMPARE(p.captions, r);
        QVERIFY(!p.nextEnabled);
        QCOMPARE(p.beeps, 0);
    }

    // A short last page leaves the buttons without an item blank but with the colours and
    // pictures they had; their slots keep the earlier items.
    void shortPageKeepsTheRestOfTheButtons()
    {
        TestApp t;
        prepareSaleScreen(t);
        const QStringList r = addItems(t, QStringLiteral("G"), 70, QStringLiteral("g"), {{QStringLiteral("T2"), QStringLiteral("4")}});
        TouchLogic screen(t.app(), 62);
        pressGroup(t.app(), screen, QStringLiteral("G"));
        QCOMPARE(screen.panel.lookCalls, 62);

        screen.pages.Command88_Click();
        QCOMPARE(screen.panel.shown(), run(r, 63, 70));
        QCOMPARE(screen.panel.lookCalls, 70); // only the eight buttons that got an item
        const ItemButtonTable& table = ItemButtonTable::of(t.app());
        QCOMPARE(table.slot(0).filledItem, QStringLiteral("g063"));
        QCOMPARE(table.slot(7).filledItem, QStringLiteral("g070"));
        QCOMPARE(table.slot(8).filledItem, QStringLiteral("g009"));
        QCOMPARE(table.slot(61).filledItem, QStringLiteral("g062"));
        QVERIFY(screen.panel.looks.at(8).has_value());
    }

    // After a sale the activation reloads without filling: only the sold item's button
    // gets a new tooltip (today's stock, the slot's price) and the cursor stays on it.
    void refreshAfterASale()
    {
        TestApp t;
        prepareSaleScreen(t);
        const QStringList r = addItems(t, QStringLiteral("G"), 20, QStringLiteral("g"),
                                       {{QStringLiteral("StockCount"), 40}, {QStringLiteral("PriceInclTax"), 2.5}});
        TouchLogic screen(t.app(), 62);
        pressGroup(t.app(), screen, QStringLiteral("G"));
        const QStringList tooltipsBefore = [&] {
            QStringList out;
            for (int i = 0; i < 20; ++i)
                out << ItemButtonTable::of(t.app()).slot(i).ButtonTooltipTexts;
            return out;
        }();

        QCOMPARE(screen.items.Sell(4), ItemButtons::Next::ShowPriceComputer);
        t.db(DataFile::Stock).exec(QStringLiteral("UPDATE Inventory SET StockCount = 37, PriceInclTax = 9 WHERE Item = 'g005'"));
        screen.pages.LoadSelectedTable();

        const ItemButtonTable& table = ItemButtonTable::of(t.app());
        QCOMPARE(table.slot(4).ButtonTooltipTexts, QStringLiteral("Bg005 g005 $2.50  - Stock: 37"));
        for (int i = 0; i < 20; ++i)
            if (i != 4)
                QCOMPARE(table.slot(i).ButtonTooltipTexts, tooltipsBefore.at(i));
        QCOMPARE(screen.panel.captions.mid(0, 20), r);
        QCOMPARE(screen.query.field(QStringLiteral("Item")).toString(), QStringLiteral("g005"));
        QVERIFY(screen.panel.nextEnabled);

        screen.pages.Command88_Click();
        QCOMPARE(screen.panel.shown(), run(r, 6, 20));
    }

    // A refresh for an item not on the page changes no tooltip and ends at the group's end.
    void refreshForAnItemNotShown()
    {
        TestApp t;
        prepareSaleScreen(t);
        addItems(t, QStringLiteral("G"), 10, QStringLiteral("g"));
        addItems(t, QStringLiteral("H"), 1, QStringLiteral("h"));
        TouchLogic screen(t.app(), 62);
        pressGroup(t.app(), screen, QStringLiteral("G"));
        const QString tooltip = ItemButtonTable::of(t.app()).slot(0).ButtonTooltipTexts;
        const auto refresh = [&] {
            screen.panel.captions[20] = QString(); // an empty caption never counts as the sold item
            screen.pages.LoadSelectedTable();
            QCOMPARE(ItemButtonTable::of(t.app()).slot(0).ButtonTooltipTexts, tooltip);
            QVERIFY(!screen.panel.nextEnabled);
        };

        // Nothing sold yet this run: the start leaves no name.
        refresh();
        // An item of another group scanned.
        QCOMPARE(LookUpEntryCode(t.app(), screen.query, QStringLiteral("h001"), {}), LookUpResult::ShowPriceComputer);
        refresh();
        // The sale ended: the step every sale screen runs at its end leaves the name "0".
        PriceComputer::clearCurrentItem(t.app().state());
        QCOMPARE(t.app().state().CurrentItem.name, QStringLiteral("0"));
        refresh();
        // The Main Menu closed to the sale screen: the page loads again under no name, and
        // the refresh after it passes the empty name over the empty button.
        Form14& menu = t.app().form<Form14>();
        t.app().show(menu);
        QTest::mouseClick(menu.Command1, Qt::LeftButton);
        QCOMPARE(t.app().state().CurrentItem.name, QString());
        QCOMPARE(t.app().state().GroupJustLoaded, qint16(1));
        screen.pages.LoadSelectedTable(); // the load the close asks of the sale screen
        refresh();
    }

    // The refresh after a sale (`GroupJustLoaded` 0) fills nothing: it rebuilds the
    // tooltip of the sold item's button and ends there. A load (`GroupJustLoaded` 1: a
    // group, a level) fills every button, the sold item's and the later ones too.
    void soldItemStopsOnlyTheRefresh_data()
    {
        QTest::addColumn<int>("groupJustLoaded");
        QTest::newRow("refresh after a sale") << 0;
        QTest::newRow("load at another price level") << 1;
    }

    void soldItemStopsOnlyTheRefresh()
    {
        QFETCH(int, groupJustLoaded);
        TestApp t;
        prepareSaleScreen(t);
        const QStringList r = addItems(t, QStringLiteral("G"), 20, QStringLiteral("g"), {{QStringLiteral("StockCount"), 40}});
        TouchLogic screen(t.app(), 62);
        pressGroup(t.app(), screen, QStringLiteral("G"));
        QCOMPARE(screen.items.Sell(6), ItemButtons::Next::ShowPriceComputer);
        QCOMPARE(t.app().state().CurrentItem.name, QStringLiteral("g007"));
        t.db(DataFile::Stock).exec(QStringLiteral("UPDATE Inventory SET StockCount = 33 WHERE Item = 'g007'"));

        auto& p = screen.panel;
        for (int i = 0; i < 6; ++i)
            p.captions[i] = QStringLiteral("stale");
        for (int i = 7; i < 20; ++i)
            p.captions[i] = QStringLiteral("kept");
        if (groupJustLoaded == 1)
            screen.pages.ChoosePriceLevel(t.app().text(870));
        screen.pages.LoadSelectedTable();

        if (groupJustLoaded == 1) {
            QCOMPARE(p.captions.mid(0, 20), run(r, 1, 20));
        } else {
            QCOMPARE(p.captions.mid(0, 6), QStringList(6, QStringLiteral("stale")));
            QCOMPARE(p.captions.at(6), QStringLiteral("g007"));
            QCOMPARE(p.captions.mid(7, 13), QStringList(13, QStringLiteral("kept")));
        }
        const QString tooltip = ItemButtonTable::of(t.app()).slot(6).ButtonTooltipTexts;
        QVERIFY2(tooltip.startsWith(QStringLiteral("Bg007 g007 ")) && tooltip.endsWith(QStringLiteral("Stock: 33")), qPrintable(tooltip));
        QCOMPARE(t.app().state().GroupJustLoaded, qint16(0));
        QCOMPARE(t.app().state().ButtonLoadMode, qint16(0));
    }

    // A group without items leaves the blanked page as it is, with both arrows enabled;
    // a title with an apostrophe finds its items.
    void groupTitles()
    {
        TestApp t;
        prepareSaleScreen(t);
        addItems(t, QStringLiteral("Kid's menu"), 3, QStringLiteral("k"));
        addItems(t, QStringLiteral("Other"), 3, QStringLiteral("o"));
        TouchLogic screen(t.app(), 62);

        pressGroup(t.app(), screen, QStringLiteral("Kid's menu"));
        QCOMPARE(screen.panel.shown(), (QStringList{"k001", "k002", "k003"}));

        const int looks = screen.panel.lookCalls;
        pressGroup(t.app(), screen, QStringLiteral("Nobody's group"));
        QVERIFY(screen.panel.shown().isEmpty());
        QCOMPARE(screen.panel.lookCalls, looks);
        QVERIFY(screen.panel.previousEnabled && screen.panel.nextEnabled);
        QVERIFY(!screen.query.inGroup());
        QCOMPARE(t.db(DataFile::Stock).scalar(QStringLiteral("SELECT COUNT(*) FROM Inventory")).toInt(), 6);
    }

    void groupButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("large");
        QTest::addColumn<int>("group");

        QTest::newRow("Command65 page 1") << 65 << "&1" << false << 6;
        QTest::newRow("Command65 page 2") << 65 << "&2" << false << 26;
        QTest::newRow("Command60 page 2") << 60 << "&2" << false << 21;
        QTest::newRow("Command79 page 2") << 79 << "&2" << false << 40;
        QTest::newRow("other caption is page 2") << 60 << "2" << false << 21;
        QTest::newRow("LB Command65 page 1") << 65 << "&1" << true << 6;
        QTest::newRow("LB Command65 page 2") << 65 << "&2" << true << 16;
        QTest::newRow("LB Command69 page 2") << 69 << "&2" << true << 20;
        QTest::newRow("LB has no Command70") << 70 << "&1" << true << 0;
        QTest::newRow("item button") << 59 << "&1" << false << 0;
        QTest::newRow("Command80") << 80 << "&1" << false << 0;
    }

    void groupButtons()
    {
        QFETCH(int, button);
        QFETCH(QString, page);
        QFETCH(bool, large);
        QFETCH(int, group);
        QCOMPARE(PageWalk::groupTitleNumber(button, page, large), group);
    }

    void screenCaptions_data()
    {
        QTest::addColumn<int>("maintain");
        QTest::addColumn<bool>("jobCosting");
        QTest::addColumn<QString>("caption");

        // Another till's sale holds transaction 1 where the station opens transaction 2.
        QTest::newRow("stock levels") << 1 << false << "Quorva - Drinks. Price B. Trans No 2 ... Table 4";
        QTest::newRow("job costing") << 0 << true << "Quorva - Drinks. Price B. JOB COSTING";
        QTest::newRow("plain") << 0 << false << "Quorva - Drinks. Price B. Inventory levels not maintained. Trans No 2 ... Table 4";
    }

    // The caption as the station's start and log-in leave the run: stock levels as the
    // settings page stores them, price level B for the station, Ann logged in on a new
    // transaction under "Table 4" (job costing chosen at the manager, which takes it only
    // while no sale is open).
    void screenCaptions()
    {
        QFETCH(int, maintain);
        QFETCH(bool, jobCosting);
        QFETCH(QString, caption);
        TestApp t;
        touchwin::prepare(t);
        t.app().settings().storeField(QStringLiteral("Global3"), QStringLiteral("StockCon1"), maintain);
        touchwin::storeSetting(t, QStringLiteral("StationPriceGroup"), t.app().text(870));
        if (!jobCosting)
            touchwin::addOpenLine(t, 1, QStringLiteral("Tea"), 1, 1);
        storeLogInByName(t, QStringLiteral("Ann"));
        touchwin::open<Touch2>(t, [jobCosting](Form7& manager) {
            chooseUserForNewTransaction(manager, QStringLiteral("Ann"), QStringLiteral("Table 4"));
            if (jobCosting)
                QTest::mouseClick(manager.Option4, Qt::LeftButton);
        });
        TouchLogic screen(t.app(), 24);
        pressGroup(t.app(), screen, QStringLiteral("Drinks"));
        QCOMPARE(screen.panel.screenCaption, caption);
    }

    // The group load clears the run quantities and the resume flag a resumed sale leaves.
    void loadClearsRunQuantities()
    {
        TestApp t;
        touchwin::prepare(t);
        touchwin::storeAutoReturn(t);
        addItems(t, QStringLiteral("G01"), 1, QStringLiteral("a"));
        Touch2& touch = touchwin::open<Touch2>(t);
        QVERIFY(touchwin::sellOnButton(t, touch, 0));
        // The sale resumed through the transaction manager: its line is posted again.
        touchwin::resumeFromManager(t, touch);
        QVERIFY(!road::manager(t));
        QCOMPARE(t.app().state().ResumeToTouchScreen, qint16(1));
        // No step of the till sets a run quantity yet: the value stands for one the load must clear.
        ItemButtonTable::of(t.app()).slot(3).RunQty = 5;
        TouchLogic screen(t.app(), 62);
        pressGroup(t.app(), screen, QStringLiteral("G"));
        QCOMPARE(ItemButtonTable::of(t.app()).slot(3).RunQty, 0.0);
        QCOMPARE(t.app().state().ResumeToTouchScreen, qint16(0));
    }
};

QV_TEST(PageWalkLogicTest)
#include "PageWalkLogicTest.moc"
