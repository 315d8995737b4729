/*
 * Drives the main menu with clicks and keys and checks which area opens, which message or password
 * prompt stands before it, and whether the menu stays, is disabled or goes. The areas are
 * functions in a table kept outside the app. Some tests swap them for lambdas that merely count,
 * others leave them connected and follow the real windows. init gives each test a new app with a
 * password and one titled group, and cleanup connects the areas again. Functions, typed input and
 * prompt answers have to be in place before the click or key that needs them.
 */
#include "TillRoad.h"
#include "checkout/CurrConvert.h"
#include "checkout/Form18.h"
#include "core/Form6.h"
#include "core/GroupTitles.h"
#include "core/Passwords.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/frmAbout.h"
#include "platform/Database.h"
#include "settings/Form5.h"
#include "settings/PageFixture.h"
#include "platform/ProgramLauncher.h"
#include "shell/Form14.h"
#include "support/ShopSteps.h"
#include "support/Programs.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QToolButton>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

using namespace qv;
using namespace pagetest;

class MainMenuTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<qvtest::TestApp> t;
    // Valid only between init and cleanup, as the pointer is empty outside them.
    App& app() { return t->app(); }
    // Once a menu has been unloaded its reference must not be used again, so the tests that open
    // the menu twice take the second one under a new name.
    Form14& openMenu()
    {
        Form14& menu = app().form<Form14>();
        app().show(menu);
        return menu;
    }
    // `field` is a column of the settings record, such as "StockDB" or "TillAccess"; 1 puts the
    // password before that area. The tests call it before the menu opens.
    void restrict(const char* field)
    {
        t->writeSettingsRow(QStringLiteral("Global3"), {{QLatin1String(field), 1}});
    }
    // The first group's title as the group editor stores it, read into the run as the
    // start and the editor read the titles.
    void storeFirstGroupTitle(const QString& title)
    {
        Database& stock = t->db(DataFile::Stock);
        // The UPDATE below needs a row to change and would do nothing in an empty table. An empty
        // title is what makes the shop count as having no groups.
        if (stock.scalar(QStringLiteral("SELECT COUNT(*) FROM \"Groups\"")).toInt() == 0)
            stock.exec(QStringLiteral("INSERT INTO \"Groups\" DEFAULT VALUES"));
        stock.exec(QStringLiteral("UPDATE \"Groups\" SET \"Group01\" = ?"), {title});
        QVERIFY(LoadGroupTitles(app()));
    }

private slots:
    void init()
    {
        t = std::make_unique<qvtest::TestApp>();
        // The password is stored as a hash, while the tests type the plain word "Boss" into the
        // prompt.
        app().settings().storeField(QStringLiteral("Global3"), QStringLiteral("AdminPW"), Passwords::hash("Boss"));
        // Without a titled group the inventory would send the user to the group editor, so each
        // test starts with one.
        storeFirstGroupTitle(QStringLiteral("Drinks"));
        preferencePages(app()).chooseTouchScreen = nullptr;
    }
    void cleanup()
    {
        // The areas as the program connects them, for the next test.
        mainMenuAreas() = {};
        connectMainMenuAreas(mainMenuAreas());
        t.reset();
    }

    // An area whose window is not part of the system says so plainly, and the menu stays.
    void areaNotAvailableSaysSo()
    {
        // An empty entry stands for an area without a window. The click must end in message 1284
        // and leave the menu loaded.
        mainMenuAreas().customerRegister = nullptr;
        Form14& menu = openMenu();
        QTest::mouseClick(menu.Image4, Qt::LeftButton);
        QCOMPARE(t->dialogs().messageNumbers(), QList<int>{1284});
        QVERIFY(app().isLoaded<Form14>());
    }

    // A connected area opens through its entry and the menu goes.
    void connectedAreaOpens()
    {
        // Both areas add to the same counter, so the values 1 and 2 also show that neither key
        // opened more than one area. The keys go to different controls, since they have to work
        // wherever the focus is.
        int opened = 0;
        mainMenuAreas().supplierRegister = [&](App&) { ++opened; };
        mainMenuAreas().customerRegister = [&](App&) { ++opened; };
        Form14& menu = openMenu();
        QTest::keyClick(menu.Combo1, Qt::Key_F12);
        QCOMPARE(opened, 1);
        QVERIFY(!app().isLoaded<Form14>());
        // The first area took the menu away, so the second key needs a new one.
        Form14& again = openMenu();
        QTest::keyClick(again.Command1, Qt::Key_F10);
        QCOMPARE(opened, 2);
        // Set by the menu and not by the area, since the lambda here only counts.
        QCOMPARE(app().state().CustomerRegisterFromMenu, qint16(1));
    }

    void restrictedAreasAskThePassword_data()
    {
        QTest::addColumn<bool>("restricted");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        // The typed text is empty because no prompt comes up in this row and none is answered.
        QTest::newRow("not restricted") << false << "" << true;
        QTest::newRow("restricted, wrong") << true << "nope" << false;
        QTest::newRow("restricted, right") << true << "Boss" << true;
    }

    void restrictedAreasAskThePassword()
    {
        QFETCH(bool, restricted);
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        int groups = 0;
        mainMenuAreas().groupEditor = [&](App&) { ++groups; };
        if (restricted)
            restrict("StockDB");
        Form14& menu = openMenu();
        // The answer is arranged before the click, because the prompt comes up while the click is
        // still being handled.
        if (restricted)
            answerAdminPrompt(app(), typed);
        QTest::mouseClick(menu.Image12, Qt::LeftButton);
        QCOMPARE(groups, opens ? 1 : 0);
        // A wrong password gives message 1242 and leaves the menu open for another try; the right
        // one opens the area with no message and the menu goes from sight.
        QCOMPARE(t->dialogs().messageNumbers(), opens ? QList<int>{} : QList<int>{1242});
        QVERIFY(menu.isEnabled());
        QCOMPARE(menu.isVisible(), !opens);
    }

    void inventoryWithoutGroupsLeadsToTheGroups()
    {
        int groups = 0;
        int inventory = 0;
        mainMenuAreas().groupEditor = [&](App&) { ++groups; };
        mainMenuAreas().inventory = [&](App&) { ++inventory; };
        // Replaces the "Drinks" that init stored, and does so before the menu opens.
        storeFirstGroupTitle(QString());
        Form14& menu = openMenu();
        QTest::keyClick(menu.Command1, Qt::Key_F11);
        // One key leads to the message, then to the group editor in place of the inventory, whose
        // own function must not run.
        QCOMPARE(t->dialogs().messageNumbers(), QList<int>{1268});
        QCOMPARE(groups, 1);
        QCOMPARE(inventory, 0);
    }

    void tillIsRefusedDuringASale()
    {
        int till = 0;
        mainMenuAreas().till = [&](App&) { ++till; };
        road::fillShop(*t);
        // Set before the till starts, so that the second half of the test meets the password
        // prompt.
        restrict("TillAccess");
        tillroad::startTill(*t);
        // Drops what the start of the till reported, so that the lists compared below hold only
        // the menu's messages.
        t->dialogs().clear();
        // A line sold, then the Main Menu called up from the sale screen with F4.
        QVERIFY(tillroad::sellAtKeyboard(*t, tillroad::kEspresso));
        QTest::keyClick(tillroad::keyboard(), Qt::Key_F4);
        Form14* menu = app().loadedForm<Form14>();
        QVERIFY(menu && menu->isVisible());
        // No password answer is arranged here although the till is restricted: during a sale the
        // refusal, message 1246, is all that may come.
        QTest::mouseClick(menu->Image2, Qt::LeftButton);
        QCOMPARE(t->dialogs().messageNumbers(), QList<int>{1246});
        QCOMPARE(till, 0);

        // Back to the sale and paid; the next sale not begun, the till opens from the
        // menu once the password is given.
        QTest::mouseClick(menu->Command1, Qt::LeftButton);
        QVERIFY(tillroad::payCash(*t, QStringLiteral("100")));
        QTest::mouseClick(road::manager(*t)->Command1, Qt::LeftButton);
        QTest::keyClick(tillroad::keyboard(), Qt::Key_F4);
        // Looked up again, since the menu called up by this second F4 need not be the one left
        // before.
        menu = app().loadedForm<Form14>();
        QVERIFY(menu && menu->isVisible());
        t->dialogs().clear();
        answerAdminPrompt(app(), QStringLiteral("Boss"));
        QTest::mouseClick(menu->Image2, Qt::LeftButton);
        QVERIFY(t->dialogs().messageNumbers().isEmpty());
        QCOMPARE(till, 1);
        QCOMPARE(app().state().TillOpenedFromMenu, qint16(1));
    }

    void resetSerialNumber_data()
    {
        QTest::addColumn<QVariant>("entry"); // invalid: Cancel
        QTest::addColumn<int>("stored");
        QTest::addColumn<QList<int>>("messages");
        // The record keeps one less than the number typed: 1001 is stored as 1000 and 500 as 499.
        // The other two rows expect 40, the value put there beforehand, because 12.5 and Cancel
        // must change nothing and both give message 1324.
        QTest::newRow("default") << QVariant(QStringLiteral("1001")) << 1000 << QList<int>{};
        QTest::newRow("typed") << QVariant(QStringLiteral("500")) << 499 << QList<int>{};
        QTest::newRow("not whole") << QVariant(QStringLiteral("12.5")) << 40 << QList<int>{1324};
        QTest::newRow("cancel") << QVariant() << 40 << QList<int>{1324};
    }

    void resetSerialNumber()
    {
        QFETCH(QVariant, entry);
        QFETCH(int, stored);
        QFETCH(QList<int>, messages);
        // 40 matches none of the results expected after a valid entry, so both a write and its
        // absence can be seen.
        t->dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"RefNumber\" = 40"));
        Form14& menu = openMenu();
        // The queue feeds the input box that the click brings up; an empty optional stands for
        // Cancel.
        if (entry.isValid())
            t->dialogs().inputs.enqueue(entry.toString());
        else
            t->dialogs().inputs.enqueue(std::nullopt);
        // The password is asked for here although the test has set no restriction.
        answerAdminPrompt(app(), QStringLiteral("Boss"));
        QTest::mouseClick(menu.Image3, Qt::LeftButton);
        QCOMPARE(t->dialogs().messageNumbers(), messages);
        QCOMPARE(t->row(DataFile::Prefs, QStringLiteral("Global")).value(QStringLiteral("RefNumber")).toInt(), stored);
        // The flag has to be back at 0 on each way out, whether the number was stored, refused or
        // cancelled.
        QCOMPARE(app().state().FlagHeld3, qint16(0));
        QVERIFY(menu.isVisible() && menu.isEnabled());
    }

    void preferencesOpenOnTheGeneralPage()
    {
        Form14& menu = openMenu();
        answerAdminPrompt(app(), QStringLiteral("Boss"));
        // F4 calls up the menu from the sale screen, but within the menu it opens the preferences.
        // Option6 being ticked tells that the general page is the one shown.
        QTest::keyClick(menu.Command1, Qt::Key_F4);
        Form5* page = app().loadedForm<Form5>();
        QVERIFY(page && page->isVisible() && page->isEnabled());
        QVERIFY(page->Option6->isChecked());
        QVERIFY(!app().isLoaded<Form14>());
    }

    // The till and the currency convertor are the checkout's own windows: the menu opens
    // them, and the convertor's Close gives the menu its keyboard back.
    void tillAndConvertorOpenFromTheMenu()
    {
        // No area is replaced here, so the clicks go through to the windows that the program
        // itself connects.
        Form14& menu = openMenu();
        QTest::mouseClick(menu.Image2, Qt::LeftButton);
        Form18* till = app().loadedForm<Form18>();
        QVERIFY(till && till->isVisible());
        QVERIFY(!menu.isVisible());
        // Activation reaches a window through the event loop, so pending events are handled before
        // the active window is asked for.
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(till));

        app().unload(*till);
        Form14& again = openMenu();
        QTest::mouseClick(again.Image11, Qt::LeftButton);
        // A QPointer turns null when its window is deleted, which a plain pointer would not show.
        // The deletion may wait for the event loop, hence the check below that keeps trying for a
        // while.
        QPointer<CurrConvert> convertor = app().loadedForm<CurrConvert>();
        QVERIFY(convertor && convertor->isVisible());
        // While the convertor is open the menu stays loaded but takes no input; closing it must
        // enable the menu again and put the focus on Command1.
        QVERIFY(!again.isEnabled());
        QVERIFY(t->dialogs().messageNumbers().isEmpty());
        QTest::mouseClick(convertor->Command4, Qt::LeftButton);
        QTRY_VERIFY(convertor.isNull());
        QVERIFY(again.isEnabled() && again.isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(again.Command1));
    }

    // On a started till, F4 and the users' picture: the menu makes way for the users'
    // window, whose OK stores the names and brings the menu back with the keyboard. The
    // menu's Back then returns to the sale screen.
    void usersOpenAndReturn()
    {
        road::fillShop(*t);
        ColourTouchScreen& screen = tillroad::startTill(*t);
        // Clears what the start reported, so the empty list checked after OK speaks for the users'
        // window alone.
        t->dialogs().clear();
        QTest::keyClick(tillroad::keyboard(), Qt::Key_F4);
        Form14* menu = app().loadedForm<Form14>();
        QVERIFY(menu && menu->isVisible());
        QTest::mouseClick(menu->Image6, Qt::LeftButton);
        Form6* users = app().loadedForm<Form6>();
        QVERIFY(users && users->isVisible());
        QVERIFY(!menu->isVisible());
        // Field 1 belongs to the column Name1, read back from the database below.
        QTest::keyClicks(users->Text(1), QStringLiteral("Dora"));
        QTest::mouseClick(users->Command1, Qt::LeftButton);
        QVERIFY(t->dialogs().messageNumbers().isEmpty());
        QVERIFY(!app().isLoaded<Form6>());
        QCOMPARE(t->row(DataFile::Prefs, QStringLiteral("Users")).value(QStringLiteral("Name1")).toString(),
                 QStringLiteral("Dora"));
        // The same pointer as before is used: the menu was only hidden behind the users' window,
        // not unloaded.
        QVERIFY(menu->isVisible() && menu->isEnabled());
        QCOMPARE(tillroad::keyboard(), static_cast<QWidget*>(menu->Command1));
        // The till window may be absent or merely hidden; either way it must not come up in place
        // of the menu.
        QVERIFY(!app().loadedForm<Form18>() || !app().loadedForm<Form18>()->isVisible());

        QTest::mouseClick(menu->Command1, Qt::LeftButton);
        QVERIFY(screen.isVisible() && screen.isEnabled());
        QCOMPARE(tillroad::keyboard(), static_cast<QWidget*>(screen.Text18));
    }

    // The About box opens centred, with the menu disabled until its OK.
    void aboutDisablesTheMenuUntilOk()
    {
        qvtest::startAsTheProgram(app(), QStringLiteral("Quorvanta"));
        Form14& menu = openMenu();
        QTest::mouseClick(menu.Image10, Qt::LeftButton);
        frmAbout* about = app().loadedForm<frmAbout>();
        QVERIFY(about && about->isVisible());
        QVERIFY(!menu.isEnabled());
        // In the middle of the screen (give or take the frame the window system adds).
        const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
        // The distance is the sum of both offsets, so 4 pixels across and 4 down still pass. The
        // frame is measured along with the window, and the available area leaves out panels and
        // task bars.
        QVERIFY2((about->frameGeometry().center() - middle).manhattanLength() <= 8,
                 qPrintable(QStringLiteral("at %1,%2").arg(about->x()).arg(about->y())));
        QCOMPARE(about->windowTitle(), QStringLiteral("About Quorvanta"));
        QVERIFY(about->lblVersion->text().startsWith(QStringLiteral("Version ")));
        // What this build is: its word size, system and processor.
        const QString description = about->lblDescription->text();
        QVERIFY2(description.startsWith(QStringLiteral("Quorvanta %1-bit Point-of-Sale system for ").arg(QSysInfo::WordSize))
                     && description.contains(QSysInfo::buildCpuArchitecture()),
                 qPrintable(description));
        // The replacement reports that the tool could not be started, so the test launches nothing
        // on the machine and gets message 1225, which has to name Qt, in its place.
        about->startTool = [](const QString&) { return false; };
        QTest::mouseClick(about->cmdSysInfo, Qt::LeftButton);
        QCOMPARE(t->dialogs().messageNumbers(), QList<int>{1225});
        QVERIFY(t->dialogs().calls.first().message.text.contains(QStringLiteral("Qt ")));
        // Escape has to work like OK: the box is unloaded and the menu takes input again.
        QTest::keyClick(about->cmdOK, Qt::Key_Escape);
        QVERIFY(menu.isEnabled() && menu.isVisible());
        QVERIFY(!app().isLoaded<frmAbout>());
    }

    void allowTooltipsIsStored()
    {
        Form14& menu = openMenu();
        // Clicks near the left edge, where the tick box is. The middle of a wide check box can lie
        // beyond its caption, where a click does nothing.
        QTest::mouseClick(menu.Check1, Qt::LeftButton, {}, QPoint(5, menu.Check1->height() / 2));
        QCOMPARE(app().state().TooltipsAllowed, qint16(1));
        QCOMPARE(t->row(DataFile::Prefs, QStringLiteral("Global")).value(QStringLiteral("YN2")).toInt(), 1);
        // The next menu finds it ticked and turns the tooltips on.
        app().unload(menu);
        // Switched off between the two menus, so that the 1 found below must come from the new
        // menu reading the stored value and not from what the first one left behind.
        qvtest::switchTooltips(app(), false);
        Form14& again = openMenu();
        QVERIFY(again.Check1->isChecked());
        QCOMPARE(app().state().TooltipsAllowed, qint16(1));
        QVERIFY(!again.Image101->isVisible());
    }

    // One "Information" area switches the help tooltips: the tooltips-on picture lies over
    // the tooltips-off one, so a click where the area is turns them on, the next off.
    void informationAreaSwitchesTooltipsOnThenOff()
    {
        Form14& menu = openMenu();
        // childAt gives the topmost control at a point, so a picture covered by another is not
        // counted even though Qt calls it visible. The list must hold exactly one at each moment,
        // or the user would see two areas or none.
        const auto shownInformation = [&menu] {
            QList<QWidget*> shown;
            for (auto* b : menu.findChildren<QAbstractButton*>())
                // Seen: shown and not lying under another control.
                if (b->isVisible() && b->text() == QStringLiteral("Information")
                    && b->parentWidget()->childAt(b->geometry().center()) == b)
                    shown << b;
            return shown;
        };
        QCOMPARE(shownInformation().size(), 1);
        const QPoint area = menu.Image101->geometry().center();
        QCOMPARE(menu.Image107->geometry(), menu.Image101->geometry());
        for (const qint16 expected : {qint16(1), qint16(0), qint16(1)}) {
            // The click goes to whatever lies at that point, as a user's would. Sent straight to
            // one picture, it would not show that the other takes over the same place.
            QWidget* under = menu.Image101->parentWidget()->childAt(area);
            QVERIFY(under);
            QTest::mouseClick(under, Qt::LeftButton, {}, under->rect().center());
            QCOMPARE(app().state().TooltipsAllowed, expected);
            QCOMPARE(shownInformation().size(), 1);
        }
        // Each switch is announced once, whether on or off, so three clicks give 1251 three times.
        QCOMPARE(t->dialogs().messageNumbers(), (QList<int>{1251, 1251, 1251}));
    }

    // The label writer started from the menu is reaped once it ends, even where the till is
    // the first process of its system (a container), which is handed every process left
    // without its parent: no finished process stays behind as the till's child.
    void labelWriterStartedFromTheMenuIsReapedWhenItEnds()
    {
        const QString programs = qvtest::programFolder();
        // The label writer is a separate program, so without it the test is skipped and does not
        // fail.
        if (!QFileInfo(QDir(programs).filePath(QStringLiteral("QVBarcode"))).isExecutable())
            QSKIP("the label writer is not built beside the tests");
        // Makes this process take over descendants whose parent has ended, as the first process of
        // a container does. The guard below undoes it even when a check leaves the test early, so
        // the following tests run as usual.
        QVERIFY(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
        auto asBefore = qScopeGuard([] { ::prctl(PR_SET_CHILD_SUBREAPER, 0); });
        const Seam<QString>::Override besideTheTests(ProgramLauncher::defaultProgramFolder, programs);
        // Finds the label writers that are children of this process, from lines like "4711
        // (QVBarcode) S 4200 ...". The name may itself hold blanks or brackets, so the split
        // starts after the last ')': the state comes first and the parent's number second, here
        // 4200.
        const auto labelWriters = [] {
            QList<qint64> found;
            for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
                QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
                // A process can end between the listing and this open, and some folders in /proc
                // belong to no process; both are passed over.
                if (!stat.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray line = stat.readAll();
                const qsizetype close = line.lastIndexOf(')');
                const QList<QByteArray> rest = line.mid(close + 2).split(' ');
                if (line.contains("(QVBarcode)") && rest.size() > 1 && rest[1].toLongLong() == ::getpid())
                    found << entry.toLongLong();
            }
            return found;
        };

        Form14& menu = openMenu();
        QTest::mouseClick(menu.Command5, Qt::LeftButton);
        QVERIFY(t->dialogs().messageNumbers().isEmpty());
        // Starting takes time, and the program counts only once this process is its parent, so the
        // check is repeated for up to ten seconds.
        QTRY_COMPARE_WITH_TIMEOUT(labelWriters().size(), 1, 10000);
        const qint64 pid = labelWriters().first();
        QVERIFY(::kill(pid_t(pid), SIGTERM) == 0);
        // Gone altogether, not left as a finished child.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)), 10000);
        QVERIFY(app().isLoaded<Form14>());
    }

    void fitsTheSmallScreen()
    {
        Form14& menu = openMenu();
        // Covers nested controls too: mapTo turns each position into the menu's own coordinates
        // before comparing. Hidden controls are left out because they cannot be cut off on screen,
        // and the object name in the message tells which control sticks out.
        for (QWidget* w : menu.findChildren<QWidget*>()) {
            if (w->isHidden())
                continue;
            const QRect r(w->mapTo(&menu, QPoint(0, 0)), w->size());
            QVERIFY2(menu.rect().contains(r), qPrintable(w->objectName()));
        }
    }
};

QV_TEST(MainMenuTest)
#include "MainMenuTest.moc"
