#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "settings/PageFixture.h"
#include "settings/PreferencePage.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/TouchWindowFixture.h"
#include "shell/Form7.h"
#include "support/TestApp.h"
#include "support/GuidedHelp.h"
#include "support/ShopSteps.h"
#include "support/TestRegistry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using namespace qv;
using Page = PreferencePage::Page;

namespace {

QStringList& steps()
{
    static QStringList log;
    return log;
}

// A page with the skeleton's parts: two tabs, a yes/no, a number and a text setting.
template<Page P>
class TestPage : public PreferencePage
{
public:
    // The boxes cover three kinds of setting: a flag, a number and a text. Frames belong to the
    // page and boxes to the frames, so Qt deletes them all with the page.
    explicit TestPage(App& app)
        : PreferencePage(app, P, QStringLiteral("Test page"))
    {
        frame1 = new QWidget(this);
        frame2 = new QWidget(this);
        Check1 = new QCheckBox(frame1);
        Text1 = new QLineEdit(frame1);
        Text2 = new QLineEdit(frame2);
        binder().bind(Check1, "Global3", "StockCon1");
        binder().bind(Text1, "Global3", "Fee");
        binder().bind(Text2, "Global3", "Currency");
        guardNumberBox(Text1, NumericKeys::DigitsDecimal);
    }

    QWidget* frame1;
    QWidget* frame2;
    QCheckBox* Check1;
    QLineEdit* Text1;
    QLineEdit* Text2;
    // Handed out by storeFailureMessage(), so a test can change it on an open page and see that
    // the page's own number is the one reported.
    int failureMessage = 1277;

protected:
    // Each tab joins a text number, a default caption and the frame to show for it.
    void addTabs() override
    {
        steps() << QStringLiteral("tabs");
        addTab(2011, QStringLiteral("Layouts"), frame1);
        addTab(308, QStringLiteral("Roll Prints"), frame2);
    }
    // Logs the tick along with the step, which reveals whether the row was already in the boxes
    // when the activation ran: "activate 1" for a stored flag of 1, "activate 0" if it came too
    // early.
    void activatePage() override { steps() << QStringLiteral("activate %1").arg(Check1->isChecked() ? 1 : 0); }
    void ScaleFormToScreen() override { steps() << QStringLiteral("scale"); }
    void ApplyLanguageTexts() override { steps() << QStringLiteral("language"); }
    void fillLists() override { steps() << QStringLiteral("lists"); }
    void ShowWizardPanel() override { steps() << QStringLiteral("wizard"); }
    int storeFailureMessage() const override { return failureMessage; }
};

using General = TestPage<Page::Form5>;
using PosSettings = TestPage<Page::Prefs2>;

// Stands for a touch screen.
class Screen : public Form
{
public:
    explicit Screen(App& app)
        : Form(app)
    {}
    void Form_Activate() override { steps() << QStringLiteral("screen activated"); }
};

} // namespace

class PreferencePageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<qvtest::TestApp> t;
    App& app() { return t->app(); }

    void writeRow(const QString& table, const QVariantMap& fields) { t->writeSettingsRow(table, fields); }
    // Reads the row through the TestApp and not from a box, so a test can tell what was stored
    // from what is merely shown.
    QVariant stored(const QString& field, const QString& table = QStringLiteral("Global3"))
    {
        return t->row(DataFile::Prefs, table).value(field);
    }
    // Opens the General page as the opener does: loaded, shown, in edit.
    General& openGeneral()
    {
        // The cast holds because init registers an opener for Form5 that returns a General.
        auto& page = static_cast<General&>(*preferencePages(app()).open(Page::Form5));
        app().show(page);
        page.enterEdit();
        // OK leaves the General page disabled but loaded, so a page opened a second time must be
        // enabled before it takes input.
        page.setEnabled(true);
        return page;
    }

private slots:
    void init()
    {
        t = std::make_unique<qvtest::TestApp>();
        // Drops whatever the previous test or data row left in the static log.
        steps().clear();
        auto& pages = preferencePages(app());
        // The opener takes the App as its argument and captures nothing, so each page is made in
        // the App that asks for it.
        pages.setOpener(Page::Form5, [](App& a) -> PreferencePage& { return a.form<General>(); });
        pages.setOpener(Page::Prefs2, [](App& a) -> PreferencePage& { return a.form<PosSettings>(); });
        // Only the two test pages, and no sale screen behind them.
        for (Page other : {Page::Prefs3, Page::Prefs4, Page::Prefs5, Page::MorePrefs})
            pages.setOpener(other, {});
        // With the hooks empty, leaving a page involves no touch screen. okReturnsToTheSaleScreen
        // fills them in again to record their order.
        pages.chooseTouchScreen = nullptr;
        pages.MenuCaptionsModule1 = nullptr;
        pages.SelectFirstGroup = nullptr;
        pages.focusEntryBox = nullptr;
        pages.showForm7 = nullptr;
    }
    void cleanup() { t.reset(); }

    // Each application object has pages of its own, registered as its program said for
    // it: another App told to register none leaves this one's openers as they are, and
    // the pages come only on first use.
    void pagesAreRegisteredForEachApp()
    {
        qvtest::TestApp bare;
        // The empty set is given before the pages of this App are first asked for; the checks at
        // the end show that it still holds then.
        providePreferencePages(bare.app(), {});
        qvtest::TestApp shop;
        // Asking through loadedPreferencePages creates nothing and gives null until
        // preferencePages has been called for that App.
        QVERIFY(!loadedPreferencePages(shop.app()));
        PreferencePages& pages = preferencePages(shop.app());
        QCOMPARE(loadedPreferencePages(shop.app()), &pages);
        QCOMPARE(&preferencePages(shop.app()), &pages);
        for (Page page : {Page::Form5, Page::Prefs2, Page::Prefs3, Page::Prefs4, Page::Prefs5, Page::MorePrefs})
            QVERIFY(pages.hasOpener(page));
        QVERIFY(pages.chooseTouchScreen);

        PreferencePages& none = preferencePages(bare.app());
        QVERIFY(&none != &pages);
        QVERIFY(!none.hasOpener(Page::Form5));
        // Opening a page that has no opener gives null, so callers have to test the result before
        // using it.
        QVERIFY(!none.open(Page::Form5));
        QVERIFY(!none.chooseTouchScreen);
    }

    // The two rows differ in one step: "language" runs only for a language other than the default,
    // after the scaling and before the lists are filled.
    void loadRunsTheStepsInOrder_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("generalCaption");
        QTest::newRow("default language") << QStringLiteral("English Default")
            << QStringList{"tabs", "wizard", "activate 1", "scale", "lists"} << QStringLiteral("&General");
        QTest::newRow("other language") << QStringLiteral("Deutsch")
            << QStringList{"tabs", "wizard", "activate 1", "scale", "language", "lists"} << QStringLiteral("&Allgemein");
    }

    void loadRunsTheStepsInOrder()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, expected);
        QFETCH(QString, generalCaption);
        qvtest::ShopLocale shop;
        // The start has to come before the page is opened, since the load decides by the language
        // whether to apply the texts.
        shop.language = language;
        qvtest::startAsTheShop(app(), shop);
        // Set in both rows, yet the default language must still show the built-in "&General".
        app().language().setText(108, QStringLiteral("&Allgemein"));
        writeRow(QStringLiteral("Global3"), {{"StockCon1", 1}});

        auto& page = *preferencePages(app()).open(Page::Prefs2);
        QCOMPARE(steps(), expected); // the activation already sees the stored row
        QVERIFY(page.isHidden());    // loaded, not shown
        QCOMPARE(page.SSCommand1->text(), generalCaption);
        // No text is set for this button, so its default caption is expected in the other language
        // too.
        QCOMPARE(page.SSCommand5->text(), QStringLiteral("Printing &3"));
        QCOMPARE(page.OkButton->objectName(), QStringLiteral("Command1"));
        // Activation disables the page's own button only.
        QVERIFY(!page.SSCommand2->isEnabled());
        for (QPushButton* b : {page.SSCommand1, page.SSCommand3, page.SSCommand4, page.SSCommand5, page.SSCommand6})
            QVERIFY(b->isEnabled());
    }

    void tabStripShowsTheFrameOfTheSelectedTab()
    {
        auto& page = openGeneral();
        QCOMPARE(page.TabStrip1->count(), 2);
        QCOMPARE(page.TabStrip1->tabText(1), QStringLiteral("Roll Prints"));
        // isHidden() looks at the frame's own state, whereas isVisible() would also depend on its
        // parents.
        QVERIFY(!page.frame1->isHidden());
        QVERIFY(page.frame2->isHidden());

        QTest::mouseClick(page.TabStrip1, Qt::LeftButton, {}, page.TabStrip1->tabRect(1).center());
        QVERIFY(page.frame1->isHidden());
        QVERIFY(!page.frame2->isHidden());

        // A caption that matches no tab text changes nothing.
        page.TabStrip1->setTabText(0, QStringLiteral("Unknown"));
        // The strip does move to the renamed tab, but frames are found by caption and "Unknown"
        // has none, so the second frame stays in view.
        page.TabStrip1->setCurrentIndex(0);
        QVERIFY(page.frame1->isHidden());
        QVERIFY(!page.frame2->isHidden());
    }

    void numberBoxesAreGuarded()
    {
        auto& general = openGeneral();
        general.Text1->clear();
        QCOMPARE(general.Text1->text(), QStringLiteral("0")); // never left empty
        general.Text1->selectAll();
        // The selected "0" is replaced as the keys arrive: x, the comma and the minus are dropped,
        // while 1, 5, the point and 5 go in, which leaves "15.5".
        QTest::keyClicks(general.Text1, QStringLiteral("x1,5-.5"));
        QCOMPARE(general.Text1->text(), QStringLiteral("15.5"));
        QTest::keyClick(general.Text1, Qt::Key_Backspace);
        // A trailing point is allowed while typing; the guard does not tidy a half-finished
        // number.
        QCOMPARE(general.Text1->text(), QStringLiteral("15."));
    }

    void pageButtonStoresTheRowAndShowsTheTarget()
    {
        auto& general = openGeneral();
        general.Check1->setChecked(true);
        general.Text1->setText(QStringLiteral("2.5"));
        // Removes the steps of the General page's own load, so the "activate 1" found below can
        // only come from the target page.
        steps().clear();

        QTest::mouseClick(general.SSCommand2, Qt::LeftButton);

        QCOMPARE(stored("StockCon1").toInt(), 1);
        QCOMPARE(stored("Fee").toDouble(), 2.5);
        auto* pos = app().loadedForm<PosSettings>();
        QVERIFY(pos);
        QVERIFY(pos->isVisible());
        QVERIFY(pos->isEnabled());
        QVERIFY(!pos->SSCommand2->isEnabled());
        QVERIFY(pos->Check1->isChecked()); // the target shows what was just stored
        QVERIFY(general.isHidden());
        QVERIFY(steps().contains(QStringLiteral("activate 1")));

        // Back again: the General page, loaded and hidden, shows the row as stored now.
        pos->Text1->setText(QStringLiteral("3"));
        // General still had 2.5 in its box from the first visit. Seeing 3 there shows that a page
        // already loaded reads the row again when it is shown.
        QTest::mouseClick(pos->SSCommand1, Qt::LeftButton);
        QVERIFY(general.isVisible());
        QCOMPARE(general.Text1->text(), QStringLiteral("3"));
        QVERIFY(pos->isHidden());
    }

    void aRowThatCannotBeStoredKeepsThePageOpen_data()
    {
        QTest::addColumn<bool>("viaOk");
        QTest::addColumn<int>("message");
        QTest::newRow("page button") << false << 1277;
        QTest::newRow("OK") << true << 1277;
        QTest::newRow("page's own message") << true << 1300;
    }

    // Leaves a page holding two good edits and one that does not convert, by OK or by a page
    // button. The refusal must store nothing, open nothing and run no part of the return; once the
    // number is corrected, the same way out stores all three.
    void aRowThatCannotBeStoredKeepsThePageOpen()
    {
        QFETCH(bool, viaOk);
        QFETCH(int, message);
        auto& general = openGeneral();
        general.failureMessage = message;
        qvtest::startAsTheShop(app());
        // Guided help sets WizardActive to 1, a mark the return resets. Finding it still 1 after
        // the refusal shows that the return did not begin.
        qvtest::startGuidedHelp(*t, 1601);
        general.Check1->setChecked(true);
        general.Text2->setText(QStringLiteral("EUR"));
        general.Text1->setText(QStringLiteral("1.2.3"));

        QTest::mouseClick(viaOk ? general.OkButton : general.SSCommand2, Qt::LeftButton);

        QCOMPARE(t->dialogs().messageNumbers(), QList<int>{message});
        QVERIFY(general.isVisible());
        QCOMPARE(general.Text1->text(), QStringLiteral("1.2.3"));
        QVERIFY(general.Check1->isChecked());
        // The tick was valid but is not stored, because the bad number in the same row holds
        // everything back.
        QCOMPARE(stored("StockCon1").toInt(), 0);
        QCOMPARE(stored("Currency").toString(), QStringLiteral("$"));
        // The row is stored before the target page is loaded, so after a refusal the target does
        // not even exist.
        QVERIFY(!app().isLoaded<PosSettings>());
        // Nothing of the return happened.
        QCOMPARE(app().state().WizardActive, qint16(1));
        QCOMPARE(app().state().CurrencySymbol, QStringLiteral("$"));

        // Corrected, the page is left with every edit stored.
        general.Text1->setText(QStringLiteral("1.5"));
        QTest::mouseClick(viaOk ? general.OkButton : general.SSCommand2, Qt::LeftButton);
        QVERIFY(general.isHidden());
        QCOMPARE(stored("Fee").toDouble(), 1.5);
        QCOMPARE(stored("StockCon1").toInt(), 1);
        QCOMPARE(stored("Currency").toString(), QStringLiteral("EUR"));
    }

    // Both ways share the first four steps. From the sale screen the focus goes to the entry box
    // and the screen is enabled; from the log-in Form7 is shown and the screen stays disabled.
    void okReturnsToTheSaleScreen_data()
    {
        QTest::addColumn<int>("fromLogIn");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("screenEnabled");
        QTest::newRow("from the sale screen")
            << 0 << QStringList{"choose", "screen activated", "captions", "first group", "focus Text18"} << true;
        QTest::newRow("from the log-in")
            << 1 << QStringList{"choose", "screen activated", "captions", "first group", "Form7"} << false;
    }

    void okReturnsToTheSaleScreen()
    {
        QFETCH(int, fromLogIn);
        QFETCH(QStringList, expected);
        QFETCH(bool, screenEnabled);
        // The station's sales archive, which the start takes as the folder Regenerate reads.
        writeRow(QStringLiteral("Local"), {{"YN2", 1}, {"T6", "/mnt/archive/"}});
        // The shop's start and first log-in: the touch screen's activation applied its
        // button fonts.
        touchwin::prepare(*t);
        Touch2& touch = touchwin::open<Touch2>(*t);
        auto& st = app().state();
        // Confirms the starting value, since the return is expected to set it back to 0 and that
        // check would otherwise prove nothing.
        QCOMPARE(st.TouchFontsApplied, qint16(1));
        if (fromLogIn == 1) {
            // The transaction manager called up with F5, the guided help started there, and
            // its Preferences button with the administrator's password: the manager opens
            // the General page (this stand-in) and goes.
            touchwin::preferencesButtonOnManager(*t, touch, [this](Form7& manager) {
                qvtest::startGuidedHelp(*t, 1601);
                manager.openGeneralPage = [this] { openGeneral(); };
            });
            QVERIFY(!road::manager(*t));
        } else {
            touchwin::startGuidedHelpFrom(*t, touch, 1601);
        }
        QCOMPARE(st.PrefsFromLogIn, qint16(fromLogIn));

        // Lives on the stack of this test, and the hook below hands out its address, so the return
        // has to run before the function ends.
        Screen screen(app());
        auto& pages = preferencePages(app());
        pages.chooseTouchScreen = [&](App&) -> Form* {
            steps() << QStringLiteral("choose");
            return &screen;
        };
        pages.MenuCaptionsModule1 = [](Form&) { steps() << QStringLiteral("captions"); };
        pages.SelectFirstGroup = [](Form&) { steps() << QStringLiteral("first group"); };
        pages.focusEntryBox = [](Form&) { steps() << QStringLiteral("focus Text18"); };
        pages.showForm7 = [](App&) { steps() << QStringLiteral("Form7"); };

        // From the log-in the manager has already opened the page, and the test goes on with that
        // one; otherwise it is opened here.
        General& general = fromLogIn == 1 ? *app().loadedForm<General>() : openGeneral();
        QVERIFY(general.isVisible());
        general.Text2->setText(QStringLiteral("EUR"));
        // Loading the page has logged its own steps; cleared here, the log holds just the steps of
        // the return.
        steps().clear();
        QTest::mouseClick(general.OkButton, Qt::LeftButton);

        QCOMPARE(steps(), expected);
        QCOMPARE(st.ActiveTouchScreen.data(), &screen);
        QCOMPARE(screen.isEnabled(), screenEnabled);
        QVERIFY(screen.isVisible());
        // The return uses this flag to choose its last step and then clears it, so a later visit
        // from the sale screen is not taken for one from the log-in.
        QCOMPARE(st.PrefsFromLogIn, qint16(0));
        QCOMPARE(st.WizardActive, qint16(0));
        QCOMPARE(st.TouchFontsApplied, qint16(0));
        QCOMPARE(st.CurrencySymbol, QStringLiteral("EUR"));
        QCOMPARE(stored("Currency").toString(), QStringLiteral("EUR"));
        // The return reads the Local row: YN2 of 1 puts the archive in use and T6 names its
        // folder.
        QCOMPARE(st.SalesArchiveInUse, qint16(1));
        QCOMPARE(st.SalesArchiveFolder, QStringLiteral("/mnt/archive/"));
        QVERIFY(general.isHidden());
        QVERIFY(!general.isEnabled()); // OK disables the General page
        // At this speed level the page is only hidden and disabled, and stays loaded for the next
        // visit.
        QVERIFY(app().isLoaded<General>());
    }

    void okWithoutRemoteRegenerateClearsTheArchive()
    {
        // A station that kept its sales archive in "/old/": a first visit to the preferences
        // puts it in use.
        writeRow(QStringLiteral("Local"), {{"YN2", 1}, {"T6", "/old/"}});
        qvtest::startAsTheShop(app());
        auto& st = app().state();
        // Calls the return directly, without the OK button; true means the page could be left.
        QVERIFY(openGeneral().ReturnFromPreferences());
        QCOMPARE(st.SalesArchiveInUse, qint16(1));
        QCOMPARE(st.SalesArchiveFolder, QStringLiteral("/old/"));
        // Regenerating from the archive unticked (as the networking page stores it), the
        // next OK leaves it.
        writeRow(QStringLiteral("Local"), {{"YN2", 0}});
        // The state still holds "/old/" from the first return, so this one must actively clear
        // both the flag and the folder.
        QVERIFY(openGeneral().ReturnFromPreferences());
        QCOMPARE(st.SalesArchiveInUse, qint16(0));
        QCOMPARE(st.SalesArchiveFolder, QString());
    }

    void okAtTheLowestSpeedUnloadsThePages_data()
    {
        QTest::addColumn<QString>("speed");
        QTest::addColumn<bool>("unloaded");
        QTest::newRow("lowest") << QStringLiteral("Low") << true;
        QTest::newRow("medium") << QStringLiteral("Medium") << false;
    }

    void okAtTheLowestSpeedUnloadsThePages()
    {
        QFETCH(QString, speed);
        QFETCH(bool, unloaded);
        // The lowest level goes by its caption in the shop's language. Text 413 is therefore set
        // to the same word that the "lowest" row stores.
        app().language().setText(413, QStringLiteral("Low"));
        // The station's speed level as its settings page stores it; the start takes it.
        const auto [table, field] = app().settings().location(QStringLiteral("SpeedControlLevel"));
        // The table and field come from the settings' own lookup, so the test does not depend on
        // where the speed level is kept.
        app().settings().storeField(table, field, speed);
        qvtest::startAsTheShop(app());
        QCOMPARE(app().state().SpeedLevel, speed);
        auto& general = openGeneral();
        // Going on to the second page leaves General loaded but hidden, so there are two pages for
        // the return to unload.
        QTest::mouseClick(general.SSCommand2, Qt::LeftButton);
        QVERIFY(app().isLoaded<PosSettings>());

        // At the lowest speed this call unloads the very page it is made on, and General too. No
        // pointer to the page is kept, and the checks below ask the App and do not touch the
        // earlier reference.
        QVERIFY(app().loadedForm<PosSettings>()->ReturnFromPreferences());
        QCOMPARE(app().isLoaded<General>(), !unloaded);
        QCOMPARE(app().isLoaded<PosSettings>(), !unloaded);
    }
};

QV_TEST(PreferencePageTest)
#include "PreferencePageTest.moc"
