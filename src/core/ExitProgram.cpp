#include "core/ExitProgram.h"

#include "core/Backup.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "core/ports/ProgramWindows.h"
#include "platform/Controls.h"
#include "platform/ProgramLauncher.h"

#include <QCoreApplication>
#include <QDir>

namespace qv {

namespace {

// What the exit's copy holds, and on a server shop what it does not.
constexpr int ExitCopyText = 2979;
constexpr int ServerNotInCopyText = 2999;

// One place of the order in which the program's end unloads the windows: a window of the
// program, or the sale screen or group editor in use.
struct ExitPlace
{
    enum Kind { Window, SaleScreen, GroupEditor } kind = Window;
    ProgramWindow window = ProgramWindow::Calculator;
};

constexpr ExitPlace place(ProgramWindow window)
{
    return {ExitPlace::Window, window};
}

} // namespace

void UnloadAllForms(App& app)
{
    using W = ProgramWindow;
    static constexpr ExitPlace order[] = {
        place(W::Calculator),         place(W::CurrencyConvertor), place(W::InwardsGoods),
        {ExitPlace::SaleScreen},      place(W::Backdrop),          place(W::CustomerRegister),
        place(W::PrinterTypes),       place(W::MainMenu),          place(W::NonInventoryItems),
        place(W::Reports),            place(W::TransactionDetails), place(W::Till),
        {ExitPlace::GroupEditor},     place(W::DatabaseEditor),    place(W::TitleAndFooters),
        place(W::StartUp),            place(W::StockSelector),     place(W::GeneralPreferences),
        place(W::PriceComputer),      place(W::SalesSchedule),     place(W::DiscountCalculator),
        place(W::Users),              place(W::Inventory),         place(W::ReportCanvas),
        place(W::TransactionManager), place(W::SupplierRegister),  place(W::About),
        place(W::Networking),         place(W::PosSettings),       place(W::Printing1),
        place(W::Printing2),          place(W::Printing3),         place(W::AdminPassword),
        place(W::Keypad),             place(W::DoneConfirmation)};
    RuntimeState& s = app.state();
    for (const ExitPlace& p : order) {
        step([&] {
            if (p.kind == ExitPlace::SaleScreen) {
                if (Form* screen = s.ActiveTouchScreen.data())
                    app.unload(*screen);
            } else if (p.kind == ExitPlace::GroupEditor) {
                if (Form* groups = s.ActiveGroupsForm.data())
                    app.unload(*groups);
            } else {
                unloadWindow(app, p.window);
            }
        });
    }
    // Windows of the registry not in the list (the other touch screens, editors) go too.
    for (Form* f : app.loadedForms()) {
        // An unload above may have taken this one along.
        if (app.loadedForms().contains(f))
            step([&] { app.unload(*f); });
    }
}

void UnloadPreferenceForms(App& app)
{
    for (ProgramWindow page : {ProgramWindow::GeneralPreferences, ProgramWindow::PosSettings, ProgramWindow::Printing1,
                               ProgramWindow::Printing2, ProgramWindow::Printing3, ProgramWindow::Networking})
        unloadWindow(app, page);
}

qint64 StoreTransactionCounter(App& app)
{
    qint64 stored = -1;
    step([&] {
        Database& sales = databaseFor(app, QStringLiteral("Summary"));
        const QString summary = quoteIdentifier(QStringLiteral("Summary"));
        Database& prefs = databaseFor(app, QStringLiteral("Global"));
        const QString global = quoteIdentifier(QStringLiteral("Global"));
        const QString ref = quoteIdentifier(QStringLiteral("RefNumber"));
        // Another station must not number a sale between the read and the write.
        const InterlockHold flag3(app, 3);
        if (!flag3)
            return;
        const QVariant highest = sales.scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(ref, summary));
        if (!highest.isNull()) {
            const qint64 current = prefs.scalar(QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(ref, global)).toLongLong();
            const qint64 value = std::max(current, highest.toLongLong());
            prefs.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(global, ref), {value});
            stored = value;
        }
    });
    return stored;
}

namespace {

// The exit hooks of one application object, kept as its child.
class HeldExitHooks : public QObject
{
public:
    explicit HeldExitHooks(App& app)
        : QObject(&app)
    {
        setObjectName(QStringLiteral("ExitHooks"));
    }
    ExitHooks hooks;
};

} // namespace

ExitHooks& exitHooks(App& app)
{
    auto* held = app.findChild<HeldExitHooks*>(QStringLiteral("ExitHooks"), Qt::FindDirectChildrenOnly);
    if (!held)
        held = new HeldExitHooks(app);
    return held->hooks;
}

void ExitProgram(App& app)
{
    // 1. The counter, while the sales files are still open.
    StoreTransactionCounter(app);
    // 2. (The outside accounting export is not part of this system.)
    // 3.
    step([&] { UnloadAllForms(app); });
    // 4. The full copy.
    BackupRun copy;
    step([&] { copy = FullBackupOnExitRoutine(app); });
    // 5. The question comes after what the copy holds, so that a shop whose data is on its
    // database server knows that this copy does not cover it.
    Message m;
    m.number = 1336;
    m.text = app.text(1336);
    if (!copy.copied.isEmpty() || copy.serverLeftOut) {
        QString held = app.text(ExitCopyText).arg(QDir::toNativeSeparators(autoBackupFolder(app)), copy.copied.join(QStringLiteral(", ")));
        if (copy.serverLeftOut)
            held += QStringLiteral("\n\n") + app.text(ServerNotInCopyText);
        m.text = held + QStringLiteral("\n\n") + m.text;
    }
    m.icon = Icon::Question;
    m.title = app.state().AppTitle;
    m.defaultNo = true;
    if (app.dialogs().show(m, Buttons::YesNo) == Answer::Yes) {
        step([&] {
            ExitHooks& hooks = exitHooks(app);
            if (hooks.startUtility)
                hooks.startUtility(app);
            else
                ProgramLauncher::startUtility(app.dataFolder());
        });
    }
    // 6.
    if (ExitHooks& hooks = exitHooks(app); hooks.quit)
        hooks.quit();
    else
        QCoreApplication::quit();
}

} // namespace qv
