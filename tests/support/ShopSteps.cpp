/*
 * Takes a test through steps at the program's own windows: starting as a given shop, switching
 * tooltips, calling up the manager, parking a sale. Settings are stored through app.settings()
 * first, and the start-up window's buttons are then clicked, so that the program's own handlers
 * carry them into the runtime state. Where the run keeps the shared tables on a server, the start
 * goes on through Remote. A start that does not take ends the process with qFatal, while
 * callUpManager and parkTheSale report failure by their result.
 */
#include "support/ShopSteps.h"
#include "support/ServerStore.h"
#include "support/TestApp.h"

#include "shell/Form14.h"
#include "shell/Form3.h"
#include "shell/Form7.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <utility>

namespace qvtest {

void chooseTheShopsData(qv::Form3& startUp)
{
    // Command5 is Remote, the choice of a run on the server store; a run on the folder presses
    // Command4.
    QTest::mouseClick(onServerStore() ? startUp.Command5 : startUp.Command4, Qt::LeftButton);
}

qv::Form3& showStartUp(qv::App& app)
{
    qv::Form3& startUp = app.form<qv::Form3>();
    // Set before the window is shown, so that it comes up with this delay already in place.
    startUp.setAutoOkDelay(-1);
    app.show(startUp);
    return startUp;
}

void startAsTheShop(qv::App& app, const ShopLocale& shop)
{
    qv::Settings& set = app.settings();
    const std::pair<const char*, const QString*> stored[] = {{"CurrencyPrefix", &shop.currencySymbol},
                                                             {"NormalCurrencyFormat", &shop.normalFormat},
                                                             {"AlternativeCurrencyFormat", &shop.alternativeFormat}};
    // location turns a setting's name into the table and field that hold it.
    for (const auto& [name, value] : stored) {
        const auto [table, field] = set.location(QLatin1String(name));
        set.storeField(table, field, *value);
    }
    // The language page stores the language's name in the shop's Global3 record.
    set.storeField(QStringLiteral("Global3"), QStringLiteral("Group07"), shop.language);
    // The search ignores case, so a file already there under another spelling of the name is kept
    // and no second one is written beside it.
    if (!QFileInfo::exists(qv::findCaseInsensitive(app.dataFolder(), QStringLiteral("language/") + shop.language + QStringLiteral(".txt"))))
        writeLanguageFile(app, app.dataFolder(), shop.language);

    // A QPointer turns null when its window is deleted, so a later window at the same address is
    // not taken for one loaded before.
    QList<QPointer<qv::Form>> loadedBefore;
    for (qv::Form* f : app.loadedForms())
        loadedBefore << f;
    qv::Form3& startUp = showStartUp(app);
    QTest::mouseClick(startUp.Command1, Qt::LeftButton);
    // Looks at the runtime state and not at the settings: those were written above and would match
    // even if OK had done nothing.
    if (app.state().NormalFormat != shop.normalFormat || app.state().CurrencySymbol != shop.currencySymbol)
        qFatal("the start-up window's OK did not take the shop's money settings");
    if (!onServerStore()) {
        app.unload(startUp);
        return;
    }
    // A till of a shop whose shared tables are on its server starts by Remote, which
    // connects to the server; the windows that start loads for the log-in, shown or kept
    // hidden, go again, so that the run stands before the log-in as it does on a folder
    // (a window loaded here would keep the texts of a language chosen after it). The
    // transaction manager's notice that stock levels are not kept is answered with them:
    // the folder's run gives it at its own log-in, and so will this one.
    auto* scripted = dynamic_cast<qv::ScriptedDialogs*>(&app.dialogs());
    // Marks where the messages of this Remote begin, so that earlier ones with the same number
    // stay in the list.
    const qsizetype said = scripted ? scripted->calls.size() : 0;
    QTest::mouseClick(startUp.Command5, Qt::LeftButton);
    if (scripted) {
        // Runs backwards because removeAt moves later entries down: with `said` at 3 and five
        // calls it looks at 4, then 3, and a removal at 4 leaves 3 in its place.
        for (qsizetype i = scripted->calls.size() - 1; i >= said; --i) {
            const auto& call = scripted->calls.at(i);
            if (call.kind == qv::ScriptedDialogs::Call::Show && call.message.number == 1221)
                scripted->calls.removeAt(i);
        }
    }
    // Once Remote has connected, the start-up window is unloaded, so startUp must not be used from
    // here on.
    if (app.isLoaded<qv::Form3>() || app.state().ServerInUse != 1)
        qFatal("the start-up window's Remote did not connect to the shop's server");
    for (qv::Form* f : app.loadedForms()) {
        if (!loadedBefore.contains(f))
            app.unload(*f);
    }
    flushDeletes();
}

void startAsTheProgram(qv::App& app, const QString& programName, const ShopLocale& shop)
{
    const QString testName = QCoreApplication::applicationName();
    // The application name is one for the whole process: it is changed just for the start and put
    // back, so that code reading it later finds the test's own.
    QCoreApplication::setApplicationName(programName);
    startAsTheShop(app, shop);
    QCoreApplication::setApplicationName(testName);
}

void switchTooltips(qv::App& app, bool on)
{
    const bool wasUp = app.isLoaded<qv::Form14>();
    qv::Form14& menu = app.form<qv::Form14>();
    app.show(menu);
    QCoreApplication::processEvents();
    // Image101 is visible while tooltips are off, Image107 while they are on. Asking for on with
    // Image101 visible clicks it; asking for on with Image107 visible changes nothing.
    QToolButton* area = menu.Image101->isVisible() ? menu.Image101 : menu.Image107;
    if ((area == menu.Image101) == on)
        QTest::mouseClick(area, Qt::LeftButton);
    // A menu that was loaded before the call stays loaded, and is now shown even if it was hidden.
    if (!wasUp)
        app.unload(menu);
}

// Writes the texts the app gives at this moment, whatever language `name` stands for, and replaces
// a file already there.
void writeLanguageFile(qv::App& app, const QString& folder, const QString& name)
{
    QDir(folder).mkpath(QStringLiteral("language"));
    QFile file(QDir(folder).filePath(QStringLiteral("language/") + name + QStringLiteral(".txt")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("the language file cannot be written");
    QByteArray out;
    for (int n = 1; n <= qv::LanguageTexts::Count; ++n) {
        const QString item = QStringLiteral("%1: ").arg(n, 4, 10, QLatin1Char('0')) + app.text(n);
        // The files are in the Windows code page: the euro sign is its 0x80.
        QByteArray bytes;
        // Any other character above 255 has no byte here and becomes a question mark.
        for (const QChar c : item)
            bytes += c == QChar(0x20AC) ? char(0x80) : c.unicode() < 256 ? char(c.unicode()) : '?';
        // A line with a comma goes into quotes as a whole, number included: text 12, "Yes, all",
        // becomes "0012: Yes, all" with the quotes written.
        out += item.contains(QLatin1Char(',')) ? '"' + bytes + '"' : bytes;
        out += "\r\n";
    }
    file.write(out);
}

void storeColourTouchScreen(qv::App& app, bool on)
{
    qv::Settings& set = app.settings();
    // AllowColourButtons is stored as 1 even when `on` is false; `on` decides ColourTouchScreenOn
    // alone.
    for (const auto& [name, value] : {std::pair{"AllowColourButtons", true}, std::pair{"ColourTouchScreenOn", on}}) {
        const auto [table, field] = set.location(QLatin1String(name));
        set.storeField(table, field, value ? 1 : 0);
    }
}

void storeNetworking(qv::App& app, const QVariantMap& fields)
{
    qv::Settings& set = app.settings();
    // The fields are set one by one and the Local table is stored once, after the last.
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        set.setField(QStringLiteral("Local"), it.key(), it.value());
    set.store(QStringLiteral("Local"));
}

void connectWithNetworking(qv::App& app, const QVariantMap& fields, bool remote)
{
    // The order matters: the new fields must be stored and copied to the state before the paths
    // are switched.
    storeNetworking(app, fields);
    qv::CopyNetworkSettingsToState(app);
    qv::UseRemotePaths(app, remote);
}

qv::Form7* callUpManager(qv::App& app)
{
    // Waiting events are handled first, so that the focus has settled; F5 goes to the widget
    // holding it, and without one there is nowhere to send the key.
    QCoreApplication::processEvents();
    QWidget* keys = QApplication::focusWidget();
    if (!keys)
        return nullptr;
    QTest::keyClick(keys, Qt::Key_F5);
    // keyClick returns after the key has been handled, so a manager it called up is found here;
    // one that is loaded but hidden counts as failure.
    qv::Form7* manager = app.loadedForm<qv::Form7>();
    if (!manager || !manager->isVisible())
        return nullptr;
    manager->noticePauses = false;
    return manager;
}

bool parkTheSale(qv::App& app)
{
    qv::Form7* manager = callUpManager(app);
    if (!manager)
        return false;
    QTest::mouseClick(manager->Command4, Qt::LeftButton);
    QTest::mouseClick(manager->Command1, Qt::LeftButton);
    // The manager window going away is taken as the sign that the sale was parked.
    return !manager->isVisible();
}

} // namespace qvtest
