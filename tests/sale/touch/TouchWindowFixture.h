#pragma once

// The colour touch screens driven as windows: a TestApp with the language texts, group
// titles and settings the screen reads, and helpers to open a screen as the log-in does.

#include "shell/Form3.h"
#include "shell/Form7.h"
#include "core/Passwords.h"
#include "core/data/App.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "sale/items/Form55.h"
#include "sale/plain/Touch1.h"
#include "sale/plain/Touch1LB.h"
#include "sale/touch/ColourTouchScreen.h"
#include "sale/touch/Touch2LB.h"
#include "road/RoadFixture.h"
#include "settings/Form5.h"
#include "settings/PageFixture.h"
#include "support/GuidedHelp.h"
#include "support/LogInSteps.h"
#include "support/ServerStore.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"
#include "TouchLogicFixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QPushButton>
#include <QTest>
#include <QStringList>

#include <functional>
#include <type_traits>

namespace touchwin {

// Texts of the touch screen, the status bar and the Price Computer; 40 group titles
// "G01" .. "G40"; price level A for the station; stock levels not kept. What the run
// holds comes from the start and the log-in (see open).
inline void prepare(qvtest::TestApp& t)
{
    qvtest::prepareSaleScreen(t);
    qv::App& a = t.app();
    const std::pair<int, const char*> texts[] = {
        {1277, "The entry cannot be processed."}, {1301, "A sale is open."}, {1302, "Leave the program?"},
        {1001, "Ref No"}, {2005, "Mode"}, {2006, "Data"}, {1017, "Remote"}, {679, "Local"}, {1111, "Rounding"},
        {330, "Quick sell"}, {2001, "On"}, {2002, "Off"}, {807, "Printer"}, {2003, "Roll"}, {2004, "A4"},
        {649, "Stock levels"}, {1022, "Mode:"}, {680, "Sales"}, {681, "Job Costing"}, {987, "Quantity"},
        {639, "Sale lines"}, {413, "Slowest"}, {1454, "Auto or Man help"}, {1455, "Grid help"},
        {1456, "Grid tip"}, {1563, "Current Settings - click for more"}};
    for (const auto& [n, text] : texts)
        a.language().setText(n, QString::fromUtf8(text));
    // The group titles as the group editor stores them; the start reads them.
    QStringList titles;
    QVariantList names;
    for (int i = 0; i < 40; ++i) {
        titles << QStringLiteral("\"Group%1\" = ?").arg(i + 1, 2, 10, QLatin1Char('0'));
        names << QStringLiteral("G%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    }
    t.db(qv::DataFile::Stock).exec(QStringLiteral("UPDATE \"Groups\" SET ") + titles.join(QStringLiteral(", ")), names);
    qv::Settings& settings = a.settings();
    // The speed level and the touch font the start takes.
    for (const auto& [name, value] : {std::pair{"SpeedControlLevel", "0"}, std::pair{"TouchFontName", "Arial"}}) {
        const auto [table, field] = settings.location(QLatin1String(name));
        settings.storeField(table, field, QLatin1String(value));
    }
    const auto [table, field] = settings.location(QStringLiteral("StationPriceGroup"));
    settings.storeField(table, field, a.text(869));
    settings.storeField(QStringLiteral("Global3"), QStringLiteral("AutoBarCode"), 0);
    settings.storeField(QStringLiteral("Global3"), QStringLiteral("StockCon1"), 0);
    // The last transaction was number 4: the first line sold takes 5.
    t.dbOf(qv::DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"RefNumber\" = 4"));
}

// A setting stored as its settings page stores it.
inline void storeSetting(qvtest::TestApp& t, const QString& name, const QVariant& value)
{
    qv::Settings& set = t.app().settings();
    const auto [table, field] = set.location(name);
    set.storeField(table, field, value);
}

// The cash rounding chosen on the settings page (0 none, 1 up, 2 down, 3 nearest), which
// the transaction manager takes as the operator logs in.
inline void storeCashRounding(qvtest::TestApp& t, int mode)
{
    const char* names[] = {"CashRoundingUp", "CashRoundingDown", "CashRoundingNearest"};
    for (int i = 0; i < 3; ++i)
        storeSetting(t, QLatin1String(names[i]), mode == i + 1);
}

// Which data the start-up window's choice starts on: this station's (Local) or the
// server's (Remote).
enum class Data { Local, Remote };

// The start-up window's OK and Local (or Remote), as a shop starts, on settings that
// choose `Screen` (the colour box and the large buttons) and open the touch screen at
// start: the code that sets the active touch screen in the program sets it here. The
// transaction manager comes up in front of the screen for the log-in.

template<class Screen>
Screen& startUp(qvtest::TestApp& t, Data data = Data::Local)
{
    constexpr bool colour = std::is_base_of_v<qv::ColourTouchScreen, Screen>;
    constexpr bool large = std::is_same_v<Screen, qv::Touch1LB> || std::is_same_v<Screen, qv::Touch2LB>;
    storeSetting(t, QStringLiteral("AllowColourButtons"), colour);
    storeSetting(t, QStringLiteral("ColourTouchScreenOn"), colour);
    storeSetting(t, QStringLiteral("UseLargeButtons"), large);
    storeSetting(t, QStringLiteral("StartupMode"), t.app().text(1068));
    // Remote needs the server's folder on the Networking page: here the data folder is the
    // server's too.
    if (data == Data::Remote && t.app().settings().text(QStringLiteral("RemotePrefsFolder")).trimmed().isEmpty())
        storeSetting(t, QStringLiteral("RemotePrefsFolder"), t.folder());
    // The till program names itself so; the start takes the name as the windows' title.
    QCoreApplication::setApplicationName(QStringLiteral("Quorva"));
    // The start loads the shop's language file: it holds the texts the test set.
    const QString language = t.app().state().LanguageInUse;
    qvtest::writeLanguageFile(t.app(), t.folder(), language.isEmpty() ? QStringLiteral("English Default") : language);
    qv::Form3& start = t.app().form<qv::Form3>();
    start.setAutoOkDelay(-1);
    t.app().show(start);
    start.Command1_Click();
    // A till of a shop whose shared tables are on its server starts by Remote.
    const bool remote = data == Data::Remote || qvtest::onServerStore();
    QTest::mouseClick(remote ? start.Command5 : start.Command4, Qt::LeftButton);
    auto* screen = qobject_cast<Screen*>(t.app().state().ActiveTouchScreen.data());
    if (!screen)
        qFatal("the start did not open the touch screen the settings choose");
    return *screen;
}

// Started as above, then the transaction manager's OK (free access logs in): the run's
// first log-in, with the till window in front of the screen for the float. `atManager` is
// what the operator does on the manager before its OK (job costing chosen, the guided help).
template<class Screen>
Screen& logIn(qvtest::TestApp& t, const std::function<void(qv::Form7&)>& atManager = {}, Data data = Data::Local)
{
    Screen& screen = startUp<Screen>(t, data);
    qv::Form7* manager = t.app().loadedForm<qv::Form7>();
    if (!manager || !manager->isVisible())
        qFatal("the transaction manager did not come up in front of the touch screen");
    manager->noticePauses = false;
    if (atManager)
        atManager(*manager);
    QTest::mouseClick(manager->Command1, Qt::LeftButton);
    return screen;
}

// The screen as before the first sale of a run: logged in as above, then the till
// window's OK on the float hands the screen the keyboard.
template<class Screen>
Screen& open(qvtest::TestApp& t, const std::function<void(qv::Form7&)>& atManager = {}, Data data = Data::Local)
{
    const qsizetype recorded = t.dialogs().calls.size();
    Screen& screen = logIn<Screen>(t, atManager, data);
    road::confirmFloat(t);
    // The start's notices (stock levels not kept, ...) are answered as the scripted dialogs
    // answer them; what the test records begins at the screen.
    t.dialogs().calls.erase(t.dialogs().calls.begin() + recorded, t.dialogs().calls.end());
    return screen;
}

// The Price Computer's Auto-return ticked, as its box stores it: the screen comes back
// after each line.
inline void storeAutoReturn(qvtest::TestApp& t)
{
    t.dbOf(qv::DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"AutoReturn\" = 1"));
}

// On a screen already open (Auto-return ticked): item button `slot` pressed, `quantity`
// typed into the Price Computer and the line accepted. Returns whether the Price Computer
// came up, took the line and gave the screen back.
inline bool sellOnButton(qvtest::TestApp& t, qv::TouchScreenWindow& screen, int slot, const QString& quantity = QStringLiteral("1"))
{
    QTest::mouseClick(screen.itemButton(slot), Qt::LeftButton);
    qv::Form55* pc = t.app().loadedForm<qv::Form55>();
    if (!pc || !pc->isVisible())
        return false;
    pc->LineQuantity->setText(quantity);
    QTest::mouseClick(pc->Image1, Qt::LeftButton);
    return !pc->isVisible() && screen.isEnabled();
}

// The screen as before the first sale of a run, logged in by name as Ann on a new
// transaction under the details "Table 4" (the run's first: number 1), with simultaneous
// transactions on: as open, the manager's OK and the float confirmed.
template<class Screen>
Screen& openAtTable(qvtest::TestApp& t)
{
    qvtest::storeLogInByName(t, QStringLiteral("Ann"));
    return open<Screen>(t, [](qv::Form7& manager) {
        qvtest::chooseUserForNewTransaction(manager, QStringLiteral("Ann"), QStringLiteral("Table 4"));
    });
}

// On a screen already open: the transaction manager called up with F5, the guided help
// started there on the topic of text `topicText`, and the manager's OK back to the screen.
inline void startGuidedHelpFrom(qvtest::TestApp& t, qv::TouchScreenWindow& screen, int topicText)
{
    QTest::keyClick(screen.Text18, Qt::Key_F5);
    qv::Form7* manager = t.app().loadedForm<qv::Form7>();
    if (!manager || !manager->isVisible())
        qFatal("F5 did not bring up the transaction manager");
    qvtest::startGuidedHelp(t, topicText);
    QTest::mouseClick(manager->Command1, Qt::LeftButton);
    if (t.app().state().WizardActive != 1)
        qFatal("the guided help did not start");
}

// On a screen already open: the transaction manager called up with F5 and its OK, which
// resumes the sale open on the station (its stored lines posted again on the schedule).
inline void resumeFromManager(qvtest::TestApp& t, qv::TouchScreenWindow& screen)
{
    QTest::keyClick(screen.Text18, Qt::Key_F5);
    qv::Form7* manager = road::manager(t);
    if (!manager)
        qFatal("F5 did not bring up the transaction manager");
    manager->noticePauses = false;
    QTest::mouseClick(manager->Command1, Qt::LeftButton);
}

// On a screen already open: the transaction manager called up with F5, what the operator
// does there first (`atManager`), then its Preferences button with the administrator's
// password the shop set typed at the prompt.
inline void preferencesButtonOnManager(qvtest::TestApp& t, qv::TouchScreenWindow& screen,
                                       const std::function<void(qv::Form7&)>& atManager = {})
{
    qv::App& a = t.app();
    a.settings().storeField(QStringLiteral("Global3"), QStringLiteral("AdminPW"), qv::Passwords::hash(QStringLiteral("Boss")));
    QTest::keyClick(screen.Text18, Qt::Key_F5);
    qv::Form7* manager = a.loadedForm<qv::Form7>();
    if (!manager || !manager->isVisible())
        qFatal("F5 did not bring up the transaction manager");
    if (atManager)
        atManager(*manager);
    pagetest::answerAdminPrompt(a, QStringLiteral("Boss"));
    QTest::mouseClick(manager->Command2, Qt::LeftButton);
}

// As above: the preferences open on their General page, which is returned.
inline qv::Form5& preferencesFromManager(qvtest::TestApp& t, qv::TouchScreenWindow& screen)
{
    preferencesButtonOnManager(t, screen);
    qv::Form5* general = t.app().loadedForm<qv::Form5>();
    if (!general || !general->isVisible())
        qFatal("the manager's Preferences button did not open the General page");
    return *general;
}

// The captions of the item buttons that show an item, in page order.
inline QStringList shownItems(const qv::TouchScreenWindow& screen)
{
    QStringList out;
    for (int slot = 0; slot < screen.itemButtonCount(); ++slot) {
        const QString c = screen.itemCaption(slot);
        if (!c.isEmpty())
            out << c;
    }
    return out;
}

// An open-sale line of station slot `stn`.
inline void addOpenLine(qvtest::TestApp& t, int stn, const QString& item, double quantity, double price)
{
    t.insertRow(qv::DataFile::LocalTmp, QStringLiteral("Temporary"),
                {{QStringLiteral("STN"), stn},
                 {QStringLiteral("StockNo"), QStringLiteral("N-") + item},
                 {QStringLiteral("Description"), item},
                 {QStringLiteral("Quantity"), quantity},
                 {QStringLiteral("Price"), price},
                 {QStringLiteral("PriceTaxed"), price * 1.1},
                 {QStringLiteral("TotalPrice"), price * quantity},
                 {QStringLiteral("TotalPriceTaxed"), price * quantity * 1.1},
                 {QStringLiteral("RefNumber"), 5}});
}

} // namespace touchwin
