// The four sale screens driven as a shop drives them, from the start-up window on the demo
// shop: the price level as the window title and the status bar show it, however it is
// changed, and the page arrows of a group at the edge of a page.

#include "TouchWindowFixture.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "road/RoadFixture.h"
#include "sale/items/Form55.h"
#include "sale/items/Form56.h"
#include "sale/schedule/ScheduleSaleMode.h"
#include "sale/selector/Form4.h"
#include "sale/touch/StatusBar.h"
#include "sale/touch/TouchScreenWindow.h"
#include "settings/PageFixture.h"
#include "settings/Prefs2.h"
#include "shell/Form14.h"
#include "shell/Form7.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QPushButton>
#include <QSet>
#include <QTest>

using namespace qv;
using touchwin::shownItems;

namespace {

struct ScreenKind
{
    const char* className;
    bool colour;
    bool large;
};

const ScreenKind kKinds[] = {
    {"qv::Touch2", true, false},
    {"qv::Touch2LB", true, true},
    {"qv::Touch1", false, false},
    {"qv::Touch1LB", false, true},
};

// The demo shop with the screen kind chosen as the settings pages store it, started as a
// shop starts: the start-up window, Local and the transaction manager's OK.
TouchScreenWindow* startScreen(qvtest::TestApp& t, const ScreenKind& kind, const std::function<void()>& beforeStart = {})
{
    road::fillShop(t);
    Settings& settings = t.app().settings();
    settings.setValue(QStringLiteral("ColourTouchScreenOn"), kind.colour);
    settings.store(QStringLiteral("Local"));
    settings.setValue(QStringLiteral("UseLargeButtons"), kind.large);
    settings.store(QStringLiteral("Global3"));
    if (beforeStart)
        beforeStart();
    TouchScreenWindow& screen = road::startUpScreen(t);
    Form7* manager = road::manager(t);
    if (!manager)
        return nullptr;
    QTest::mouseClick(manager->Command1, Qt::LeftButton);
    if (QLatin1String(screen.metaObject()->className()) != QLatin1String(kind.className) || !screen.isEnabled())
        return nullptr;
    return &screen;
}

void screenKindRows()
{
    QTest::addColumn<int>("kind");
    for (int k = 0; k < int(std::size(kKinds)); ++k)
        QTest::newRow(kKinds[k].className + 4) << k;
}

// The level panel of the transaction set: "Ref No: 7 - Price B".
QString levelShown(App& a, const TouchScreenWindow& screen)
{
    if (!transactionSetShown(a, *screen.StatusBar1))
        return QStringLiteral("(station set shown: %1)").arg(screen.StatusBar1->panelText(1));
    const QString panel = screen.StatusBar1->panelText(1);
    return panel.mid(panel.lastIndexOf(QStringLiteral(" - ")) + 3);
}

QString levelInTitle(App& a, const TouchScreenWindow& screen)
{
    for (int n : {869, 870, 871, 740})
        if (screen.windowTitle().contains(QStringLiteral(". ") + a.text(n) + QStringLiteral(". ")))
            return a.text(n);
    return QStringLiteral("(no level in \"%1\")").arg(screen.windowTitle());
}

// The Main Menu by its key, a price group chosen in its box by the keyboard, and Close.
void chooseInMainMenu(qvtest::TestApp& t, TouchScreenWindow& screen, const QString& level)
{
    QTest::keyClick(screen.Text18, Qt::Key_F4);
    Form14* menu = t.app().loadedForm<Form14>();
    QVERIFY(menu && menu->isVisible());
    menu->Combo1->setFocus();
    const int wanted = menu->Combo1->findText(level);
    QVERIFY(wanted >= 0);
    while (menu->Combo1->currentIndex() != wanted) {
        const int before = menu->Combo1->currentIndex();
        QTest::keyClick(menu->Combo1, before < wanted ? Qt::Key_Down : Qt::Key_Up);
        QVERIFY(menu->Combo1->currentIndex() != before);
    }
    QTest::mouseClick(menu->Command1, Qt::LeftButton);
}

// A press on a button of the sale screens that opens no window of its own, or a road
// that leaves the touch screen and comes back to it.
enum class Press {
    Grid,
    AutoMan,
    GroupPage,
    GroupButton,
    GridShifted,
    StatusBar,
    StockSelectorAndBack,
    ScheduleAndBack,
    SelectorNext,
    SelectorRefresh,
    SelectorAutoMan,
    ScheduleAutoReturn,
    ScheduleAutoMan,
};

void press(qvtest::TestApp& t, TouchScreenWindow& screen, Press what)
{
    App& a = t.app();
    switch (what) {
    case Press::Grid: QTest::mouseClick(screen.Command85, Qt::LeftButton); break;
    case Press::AutoMan: QTest::mouseClick(screen.Command84, Qt::LeftButton); break;
    case Press::GroupPage: QTest::mouseClick(screen.Command100, Qt::LeftButton); break;
    case Press::GroupButton: QTest::mouseClick(screen.groupButton(1), Qt::LeftButton); break;
    case Press::GridShifted:
        QTest::mouseClick(screen.Command85, Qt::LeftButton);
        QTest::mouseClick(screen.DBGrid1->viewport(), Qt::LeftButton);
        break;
    case Press::StatusBar: QTest::mouseClick(screen.StatusBar1, Qt::LeftButton); break;
    case Press::StockSelectorAndBack:
        QTest::mouseClick(screen.Image13, Qt::LeftButton);
        QVERIFY(a.form<Form4>().isVisible());
        QTest::mouseClick(a.form<Form4>().Command5, Qt::LeftButton);
        QVERIFY(screen.isVisible());
        break;
    case Press::ScheduleAndBack:
        QTest::mouseClick(screen.Image12, Qt::LeftButton);
        QVERIFY(a.form<Form56>().isVisible());
        QTest::mouseClick(a.form<Form56>().Command1, Qt::LeftButton);
        QVERIFY(screen.isVisible());
        break;
    case Press::SelectorNext:
    case Press::SelectorRefresh:
    case Press::SelectorAutoMan: {
        QTest::mouseClick(screen.Image13, Qt::LeftButton);
        Form4& selector = a.form<Form4>();
        QVERIFY(selector.isVisible());
        QPushButton* b = what == Press::SelectorNext ? selector.Command9
                       : what == Press::SelectorRefresh ? selector.Command3
                                                        : selector.Command4;
        QTest::mouseClick(b, Qt::LeftButton);
        break;
    }
    case Press::ScheduleAutoReturn:
    case Press::ScheduleAutoMan: {
        QTest::mouseClick(screen.Image12, Qt::LeftButton);
        ScheduleSaleMode& mode = a.form<Form56>().saleMode();
        QTest::mouseClick(what == Press::ScheduleAutoReturn ? static_cast<QWidget*>(mode.Check1) : mode.Command4,
                          Qt::LeftButton);
        break;
    }
    }
}

} // namespace

class SaleScreenRoadTest : public QObject
{
    Q_OBJECT

private slots:
    void statusBarFollowsThePriceLevel_data() { screenKindRows(); }

    // The level changed in the Main Menu's price group box, then by F6, then in the menu
    // again: after each change the title and the status bar name the level in force, the
    // entry box has the keyboard, and the next item sold takes its price at that level.
    void statusBarFollowsThePriceLevel()
    {
        QFETCH(int, kind);
        qvtest::TestApp t;
        App& a = t.app();
        TouchScreenWindow* screen = startScreen(t, kKinds[kind]);
        QVERIFY(screen);
        if (!transactionSetShown(a, *screen->StatusBar1))
            QTest::mouseClick(screen->StatusBar1, Qt::LeftButton);
        QCOMPARE(levelShown(a, *screen), a.text(869));

        const struct
        {
            const char* way;
            int level;
        } changes[] = {{"menu", 870}, {"F6", 871}, {"menu", 869}, {"F6", 870}, {"F6", 871}, {"menu", 740}};
        for (const auto& change : changes) {
            const QString level = a.text(change.level);
            if (QLatin1String(change.way) == QLatin1String("F6"))
                QTest::keyClick(screen->Text18, Qt::Key_F6);
            else
                chooseInMainMenu(t, *screen, level);
            const QByteArray where = QByteArray(change.way) + " to " + level.toUtf8();
            QVERIFY2(screen->isEnabled(), where);
            QCOMPARE(a.state().CurrentPriceGroup, level);
            QCOMPARE(levelInTitle(a, *screen), level);
            QCOMPARE(levelShown(a, *screen), level);
            QCoreApplication::processEvents();
            QVERIFY2(QApplication::focusWidget() == screen->Text18, where);
        }

        // The Main Menu stored the station's level; a sale goes on at it: Special is 80 %
        // of the demo shop's price A, Espresso 1.80 selling at 1.44.
        QCOMPARE(a.settings().text(QStringLiteral("StationPriceGroup")), a.text(740));
        road::scan(*screen, QStringLiteral("4000000000013"));
        Form55* pc = road::priceComputer(t);
        QVERIFY(pc);
        QCOMPARE(pc->LineUnitPriceExclTax->text(), QStringLiteral("1.44"));
        road::acceptWithQuantity(*pc, QStringLiteral("1"));
        QCOMPARE(road::openLines(t).size(), 1);
        // The activation after the line turns the bar to its other set; a click turns it back.
        if (!transactionSetShown(a, *screen->StatusBar1))
            QTest::mouseClick(screen->StatusBar1, Qt::LeftButton);
        QCOMPARE(levelShown(a, *screen), a.text(740));
    }

    void aScanAfterASideButtonSells_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("what");
        const std::pair<Press, const char*> presses[] = {
            {Press::Grid, "Grid"},
            {Press::AutoMan, "Auto/Man"},
            {Press::GroupPage, "group page"},
            {Press::GroupButton, "group button"},
            {Press::GridShifted, "grid moved"},
            {Press::StatusBar, "status bar"},
            {Press::StockSelectorAndBack, "Stock Selector and back"},
            {Press::ScheduleAndBack, "schedule and back"},
        };
        for (int k = 0; k < int(std::size(kKinds)); ++k)
            for (const auto& [what, name] : presses)
                QTest::newRow(QByteArray(kKinds[k].className + 4) + ", " + name) << k << int(what);
        // The other two sale screens' buttons of the same kind, reached from the standard
        // colour screen.
        const std::pair<Press, const char*> others[] = {
            {Press::SelectorNext, "Stock Selector, >"},
            {Press::SelectorRefresh, "Stock Selector, Refresh Quantity"},
            {Press::SelectorAutoMan, "Stock Selector, Auto/Man"},
            {Press::ScheduleAutoReturn, "schedule, Auto-return"},
            {Press::ScheduleAutoMan, "schedule, Auto/Man"},
        };
        for (const auto& [what, name] : others)
            QTest::newRow(name) << 0 << int(what);
    }

    // After a press on a button that opens no window, the scanner's code and its Enter go
    // to the entry box of the screen in front: the code makes a line.
    void aScanAfterASideButtonSells()
    {
        QFETCH(int, kind);
        QFETCH(int, what);
        qvtest::TestApp t;
        TouchScreenWindow* screen = startScreen(t, kKinds[kind]);
        QVERIFY(screen);
        road::confirmFloat(t);
        t.dialogs().clear();
        press(t, *screen, Press(what));
        QCoreApplication::processEvents();
        QWidget* keyboard = QApplication::focusWidget();
        QVERIFY2(keyboard && qobject_cast<QLineEdit*>(keyboard),
                 qPrintable(QStringLiteral("the keyboard is on %1")
                                .arg(keyboard ? keyboard->objectName() : QStringLiteral("nothing"))));
        QTest::keyClicks(keyboard, QStringLiteral("4000000000013"));
        QTest::keyClick(keyboard, Qt::Key_Return);
        if (Form55* pc = road::priceComputer(t))
            road::acceptWithQuantity(*pc, QStringLiteral("1"));
        const QList<QVariantMap> lines = road::openLines(t);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().value(QStringLiteral("Description")).toString(), QStringLiteral("Espresso"));
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>());
    }

    void anUnknownCodeIsReplacedByTheNextScan_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("where");
        for (int k = 0; k < int(std::size(kKinds)); ++k)
            QTest::newRow(kKinds[k].className + 4) << k << QStringLiteral("touch screen");
        QTest::newRow("Stock Selector") << 0 << QStringLiteral("Stock Selector");
        QTest::newRow("schedule") << 0 << QStringLiteral("schedule");
    }

    // A code no item has: message 1297, answered on a real message box with Enter, and
    // the code stays in the entry box with its whole text selected, so that the scanner's
    // next code replaces it and sells.
    void anUnknownCodeIsReplacedByTheNextScan()
    {
        QFETCH(int, kind);
        QFETCH(QString, where);
        unknownCodeThenScan(kind, where, false);
    }

    // The same with a touch on the entry box between the two scans, as an operator taps
    // the box before scanning again: the touch puts the cursor into the code and ends its
    // selection, and the next scan still replaces the code no item has.
    void anUnknownCodeIsReplacedAfterATouchOnTheBox_data() { anUnknownCodeIsReplacedByTheNextScan_data(); }
    void anUnknownCodeIsReplacedAfterATouchOnTheBox()
    {
        QFETCH(int, kind);
        QFETCH(QString, where);
        unknownCodeThenScan(kind, where, true);
    }

private:
    void unknownCodeThenScan(int kind, const QString& where, bool touchBetween)
    {
        qvtest::TestApp t;
        TouchScreenWindow* screen = startScreen(t, kKinds[kind]);
        QVERIFY(screen);
        road::confirmFloat(t);
        QLineEdit* entry = screen->Text18;
        if (where == QLatin1String("Stock Selector")) {
            QTest::mouseClick(screen->Image13, Qt::LeftButton);
            entry = t.app().form<Form4>().Text18;
        } else if (where == QLatin1String("schedule")) {
            QTest::mouseClick(screen->Image12, Qt::LeftButton);
            entry = t.app().form<Form56>().ScheduleScanBox;
        }
        t.dialogs().clear();
        // The message comes up as a box of its own, which takes the keyboard until its OK.
        t.dialogs().whileShown = [](const Message& m) {
            QWidget* behind = QApplication::activeWindow();
            QMessageBox box(QMessageBox::Warning, m.title, m.text, QMessageBox::Ok, behind);
            QTimer::singleShot(0, &box, [&box] {
                box.activateWindow();
                QTest::keyClick(&box, Qt::Key_Return);
            });
            box.exec();
            // The window manager gives the window behind the box its activation back.
            if (behind)
                behind->activateWindow();
        };
        const auto scanAtTheKeyboard = [](const QString& code) {
            QCoreApplication::processEvents();
            QWidget* keyboard = QApplication::focusWidget();
            QVERIFY(keyboard);
            QTest::keyClicks(keyboard, code);
            QTest::keyClick(keyboard, Qt::Key_Return);
        };
        scanAtTheKeyboard(QStringLiteral("4000000099999"));
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1297});
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(entry));
        QCOMPARE(entry->selectedText(), QStringLiteral("4000000099999"));
        if (touchBetween) {
            QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(entry->width() - 4, entry->height() / 2));
            QVERIFY(!entry->hasSelectedText());
        }

        scanAtTheKeyboard(QStringLiteral("4000000000013"));
        if (Form55* pc = road::priceComputer(t))
            road::acceptWithQuantity(*pc, QStringLiteral("1"));
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1297});
        const QList<QVariantMap> lines = road::openLines(t);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().value(QStringLiteral("Description")).toString(), QStringLiteral("Espresso"));
    }

private slots:

    void pageArrowsAtTheEdgeOfAPage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("items");
        for (int k = 0; k < int(std::size(kKinds)); ++k) {
            const int page = kKinds[k].large ? 24 : 62;
            for (int items : {page - 1, page, page + 1})
                QTest::newRow(QByteArray(kKinds[k].className + 4) + ", " + QByteArray::number(items)) << k << items;
        }
    }

    // A group of one item less, exactly as many and one more than a page: the next-page
    // arrow works only while there is a further item, no press of either arrow shows an
    // empty page, and walking on and back reaches every item of the group.
    void pageArrowsAtTheEdgeOfAPage()
    {
        QFETCH(int, kind);
        QFETCH(int, items);
        qvtest::TestApp t;
        App& a = t.app();
        QStringList group;
        TouchScreenWindow* screen = startScreen(t, kKinds[kind], [&] {
            // A sixth group title and its items, as the inventory stores them.
            t.db(DataFile::Stock).exec(QStringLiteral("UPDATE \"Groups\" SET \"Group06\" = 'Many'"));
            for (int i = 1; i <= items; ++i) {
                const QString name = QStringLiteral("Many %1").arg(i, 3, 10, QLatin1Char('0'));
                t.addItem({{QStringLiteral("Item"), name},
                           {QStringLiteral("Group"), QStringLiteral("Many")},
                           {QStringLiteral("StockNo"), QStringLiteral("M%1").arg(i)},
                           {QStringLiteral("BarcodeNo"), QStringLiteral("99%1").arg(i, 6, 10, QLatin1Char('0'))},
                           {QStringLiteral("PriceExclTax"), 1.0},
                           {QStringLiteral("PriceInclTax"), 1.1}});
                group << name;
            }
        });
        QVERIFY(screen);
        const int page = screen->itemButtonCount();
        QCOMPARE(page, kKinds[kind].large ? 24 : 62);
        QVERIFY(road::pressGroup(*screen, QStringLiteral("Many")));
        QCOMPARE(shownItems(*screen), group.mid(0, page));
        QCOMPARE(screen->Command88->isEnabled(), items > page);

        QSet<QString> reached(group.begin(), group.begin() + std::min(items, page));
        for (bool forward : {true, false}) {
            QPushButton* arrow = forward ? screen->Command88 : screen->Command87;
            for (int presses = 0; arrow->isEnabled(); ++presses) {
                QVERIFY2(presses < 4, forward ? "next" : "previous");
                QTest::mouseClick(arrow, Qt::LeftButton);
                const QStringList shown = shownItems(*screen);
                QVERIFY2(!shown.isEmpty(), forward ? "next page empty" : "previous page empty");
                for (const QString& item : shown)
                    reached.insert(item);
            }
        }
        QCOMPARE(reached.size(), items);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>());

        // The shop goes on: an item of the page shown sells.
        QVERIFY(road::pressItem(*screen, shownItems(*screen).constFirst()));
        Form55* pc = road::priceComputer(t);
        QVERIFY(pc);
        road::acceptWithQuantity(*pc, QStringLiteral("1"));
        QCOMPARE(road::openLines(t).size(), 1);
    }

    void scheduleStartGivesTheFirstPageAtF11_data() { screenKindRows(); }

    // A shop that starts on the Sales Schedule (chosen on the POS page): after the log-in
    // and the float, F11 at the schedule brings the touch screen with the first group's
    // items on its page and the status bar naming the mode, and an item of the page sells.
    void scheduleStartGivesTheFirstPageAtF11()
    {
        QFETCH(int, kind);
        qvtest::TestApp t;
        App& a = t.app();
        road::fillShop(t);
        Settings& settings = a.settings();
        settings.setValue(QStringLiteral("ColourTouchScreenOn"), kKinds[kind].colour);
        settings.store(QStringLiteral("Local"));
        settings.setValue(QStringLiteral("UseLargeButtons"), kKinds[kind].large);
        settings.store(QStringLiteral("Global3"));
        {
            Prefs2& page = pagetest::openPage<Prefs2>(a, PreferencePage::Page::Prefs2);
            pagetest::showTabOf(page, page.List2);
            const QList<QListWidgetItem*> schedule = page.List2->findItems(a.text(1070), Qt::MatchExactly);
            QCOMPARE(schedule.size(), 1);
            QTest::mouseClick(page.List2->viewport(), Qt::LeftButton, {},
                              page.List2->visualItemRect(schedule.constFirst()).center());
            QTest::mouseClick(page.OkButton, Qt::LeftButton);
            QCOMPARE(settings.text(QStringLiteral("StartupMode")), a.text(1070));
        }

        TouchScreenWindow& screen = road::startUpScreen(t);
        Form7* manager = road::manager(t);
        QVERIFY(manager);
        QTest::mouseClick(manager->Command1, Qt::LeftButton);
        QVERIFY(road::confirmFloat(t));
        Form56* schedule = a.loadedForm<Form56>();
        QVERIFY(schedule && schedule->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(schedule->ScheduleScanBox));
        t.dialogs().clear();

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
        QCoreApplication::processEvents();
        QVERIFY(screen.isVisible() && screen.isEnabled());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(screen.Text18));
        QCOMPARE(a.state().SaleScreenMode, qint16(1));
        const QStringList shown = shownItems(screen);
        QVERIFY2(!shown.isEmpty(), "the touch screen shows an empty page");
        if (transactionSetShown(a, *screen.StatusBar1))
            QTest::mouseClick(screen.StatusBar1, Qt::LeftButton);
        const QString modePanel = a.text(1022) + QLatin1Char(' ') + a.text(680);
        bool named = false;
        for (int panel = 1; panel <= StatusBar::PanelCount; ++panel)
            named = named || screen.StatusBar1->panelText(panel) == modePanel;
        QVERIFY2(named, qPrintable(modePanel));

        QVERIFY(road::pressItem(screen, shown.constFirst()));
        Form55* pc = road::priceComputer(t);
        QVERIFY(pc);
        road::acceptWithQuantity(*pc, QStringLiteral("1"));
        QCOMPARE(road::openLines(t).size(), 1);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>());
    }
};

QV_TEST(SaleScreenRoadTest)
#include "SaleScreenRoadTest.moc"
