#include "sale/items/SaleLine.h"

#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/Interlock.h"
#include "core/data/OpenSaleLost.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/ports/ProgramWindows.h"
#include "platform/DroppedFailure.h"
#include "platform/NumberText.h"
#include "platform/Sound.h"
#include "sale/items/Form56.h"
#include "core/data/Ports.h"

#include <QLineEdit>
#include <QTableView>

#include <cmath>
#include <utility>

namespace qv {

namespace {

// The sound of a line being accepted, kept by the App: a line accepted unseen is heard
// as one shown in the Price Computer is.
Sound& lineSound(App& app)
{
    const QString name = QStringLiteral("qvSaleLineSound");
    if (auto* sound = app.findChild<Sound*>(name, Qt::FindDirectChildrenOnly))
        return *sound;
    auto* sound = new Sound(app.dataFolder(), &app);
    sound->setObjectName(name);
    return *sound;
}

// Back to the sale screen once a line has failed or was not stored: through the window
// showing the line, which leaves with it, or straight.
void leaveUnstored(App& app, SaleLine::LineView* view)
{
    if (view)
        view->leaveUnstoredLine();
    else
        SaleLine::backToSaleScreen(app);
}

// Tells why the line was not stored (message `number`, `text` in full) and goes back to
// the sale screen; `lineFlag` (the line's flag 1) is given back once it has been told,
// before the sale screen comes.
void refuseLine(App& app, int number, const QString& text, SaleLine::LineView* view, InterlockHold lineFlag)
{
    app.messageText(text, Icon::Exclamation, Buttons::Ok, {}, number);
    SaleLine::UnloadAtLowestSpeed(app, salePreferencePages());
    lineFlag.release();
    leaveUnstored(app, view);
    if (view)
        view->showAcceptingOver();
}

void failLine(App& app, const QString& why, SaleLine::LineView* view, InterlockHold lineFlag)
{
    // `why`: the database's failure, told after the message's own sentence.
    const QString text = why.isEmpty() ? app.text(1298) : app.text(1298) + QStringLiteral("\n\n") + why;
    refuseLine(app, 1298, text, view, std::move(lineFlag));
}

void returnToSaleScreen(App& app, int mode)
{
    RuntimeState& s = app.state();
    Form56& schedule = app.form<Form56>();
    if (!schedule.AutoReturnToTouch()) {
        // Without Auto-return the journal comes up after each line.
        app.show(schedule);
        app.handOver(schedule, schedule.scanBox());
        return;
    }
    if (s.RegeneratingTransaction != 0)
        return;
    const bool forced = s.AutoModeForced == 1 || s.ManModeForced == 1;
    if (forced) {
        s.AutoModeForced = 0;
        s.ManModeForced = 0;
    }
    if (SaleLine::Screen* screen = SaleLine::lineScreen(app, mode))
        screen->backAfterLine(forced);
}

// A line whose storing was not known, found stored as the operator asked another: it is on
// the sale after all, whatever becomes of the other. The sale in hand takes it in as a
// resumed sale takes its stored lines (nothing written, no stock moved, its own figures),
// the journal shows it, the screen's lines are read again (they hold it, and the other
// when that was stored), and the operator is told so.
void takeInEarlierLine(App& app, const QVariantMap& storedRow, SaleLine::Screen* screen)
{
    RuntimeState& s = app.state();
    const std::optional<SaleLine::StoredLine> line = SaleLine::readStoredLine(storedRow);
    const std::optional<SaleLine::Entry> entry = line ? SaleLine::repostEntry(app, storedRow, *line) : std::nullopt;
    if (entry) {
        const SaleLine::Acceptance taken = SaleLine::accept(app, *entry, SaleLine::Writes{false, false}, &*line);
        if (taken.values.taxRate)
            s.TaxRateCalc = *taken.values.taxRate;
        app.form<Form56>().journal().PrintLine(SaleLine::journalLine(
            app, *entry, taken.values, SaleLine::repostTexts(app, storedRow).quantity, s.TaxRateCalc));
    }
    if (SaleLine::PriceComputerPort* pc = loadedPort<SaleLine::PriceComputerPort>(app))
        pc->showRunningTotals();
    if (screen)
        step([&] { screen->showStoredSaleLine({}); });
    app.messageText(app.text(2611).arg(storedRow.value(QStringLiteral("Description")).toString()), Icon::Information,
                    Buttons::Ok, {}, 2611);
}

} // namespace

SaleLine::Writes SaleLine::newLineWrites(App& app)
{
    // A line the transaction manager took in is stored already; a non-inventory item moves
    // no stock, nor does a line of a sale being regenerated.
    const RuntimeState& s = app.state();
    Writes writes;
    writes.row = s.LogInLineAccepted != 1;
    writes.stock = writes.row && s.RegeneratingTransaction != 1 && s.NisCaller != 1;
    return writes;
}

bool SaleLine::acceptIntoSale(App& app, const Entry& entry, const QString& quantityText, const Writes& writes,
                              const StoredLine* stored, LineView* view)
{
    RuntimeState& s = app.state();
    const int mode = s.SaleScreenMode;
    const QChar symbol = decimalSymbol(app);

    colourEntryBox(app, mode, true);
    Screen* screen = lineScreen(app, mode);
    if (screen) {
        // The line total as the total box shows it.
        screen->showLineBeingAccepted(
            NumberText::format(entry.amounts.quantity * entry.amounts.unitInclTax, s.NormalFormat, symbol));
    }
    s.LastLinePrice = 0;
    if (s.LogInLineAccepted != 1)
        lineSound(app).play(QStringLiteral("type.wav"), Sound::Wait::UntilEnd);
    if (view)
        view->showAccepting();

    // Flag 1 over the writing of the line, where the stations share the folder's files: it
    // keeps the line from a station working on the whole inventory or on every station's
    // open sale (an item's record being edited, a stock count, the transaction manager's
    // slots), and it is the queue in which the tills' lines take turns at the files, which
    // SQLite lets one of them write at a time. It is given back once the line is stored:
    // what follows only shows it. A stored line being re-posted writes nothing, so it waits
    // for no other station. On the shop's server a line takes no shop-wide flag: its stock
    // moves by one update that adds to the item's own row, which the server keeps locked to
    // the line's commit, so two tills selling one item take turns on that row alone and
    // tills selling different items never wait for each other; and its row goes under the
    // station's own open sale, which no other station writes while this one holds it. What
    // flag 1 still guards there are the transaction manager's actions over the open sales
    // of every station (taking a new open-sale slot, clearing them all): they read or write
    // the open lines of all the stations, not one row the server could lock for them.
    const bool shopWideFlag = !stored && app.state().ServerInUse != 1;
    InterlockHold flag1;
    if (shopWideFlag)
        flag1 = InterlockHold(app, 1);
    if (shopWideFlag && !flag1) {
        // The operator gave up waiting: nothing is written. A line on a window that is
        // shown stays there to be tried again; one worked unseen goes back to the sale
        // screen, which would otherwise stay disabled behind a window nobody sees.
        colourEntryBox(app, mode, false);
        if (view)
            view->showAcceptingOver();
        if (!view || !view->keepsUnstoredLine())
            leaveUnstored(app, view);
        return false;
    }
    const Acceptance accepted = accept(app, entry, writes, stored);
    // An earlier line found stored meanwhile, before this one's outcome is told.
    if (!accepted.earlierLine.isEmpty())
        takeInEarlierLine(app, accepted.earlierLine, screen);
    if (!accepted.ok && accepted.unreachable && view && view->keepsUnstoredLine()) {
        // The shop's server did not answer: nothing was stored, and the line stays on show
        // as it is, so that the same press stores it once the server answers again.
        app.messageText(app.text(1298) + QStringLiteral("\n\n") + accepted.error, Icon::Exclamation, Buttons::Ok, {},
                        1298);
        flag1.release();
        colourEntryBox(app, mode, false);
        view->showAcceptingOver();
        return false;
    }
    if (!accepted.ok && OpenSaleLost::is(app, s.CurrentStn)) {
        // Refused because another till took the sale up: no line goes to it from here, and
        // that alone is said (not that the line may be tried again).
        refuseLine(app, 2904, app.text(2904).arg(s.CurrentStn), view, std::move(flag1));
        return false;
    }
    if (!accepted.ok) {
        failLine(app, accepted.error, view, std::move(flag1));
        return false;
    }

    // ---- Stored: what follows shows the line and goes back to the sale screen ----
    flag1.release();
    // A line without a price keeps the last line's tax percentage for the journal.
    if (accepted.values.taxRate)
        s.TaxRateCalc = *accepted.values.taxRate;
    if (view) {
        view->showAccepted(accepted);
    } else if (PriceComputerPort* pc = loadedPort<PriceComputerPort>(app)) {
        // The running totals on the Price Computer are the sale's also after a line it did
        // not show.
        pc->showRunningTotals();
    }
    if (accepted.stockKept) {
        std::optional<StockAfterLine> stock;
        if (s.RegeneratingTransaction != 1) {
            const auto count = [](double v) { return std::isfinite(v) ? v : 0.0; };
            const double before = count(s.CurrentItem.stockCount);
            stock = StockAfterLine{before, count(s.CurrentItem.lowStockAlarm), before - entry.amounts.quantity};
        }
        if (view)
            view->showStockAfterLine(stock);
        if (screen)
            screen->showAfterStockedLine();
    }
    if (screen) {
        // The line is stored: a list of lines that cannot be read again keeps what it
        // showed and is filled on its next refresh.
        if (accepted.rowWritten && accepted.earlierLine.isEmpty())
            step([&] { screen->showStoredSaleLine(accepted.storedRow); });
        screen->showLineStored();
    }
    app.form<Form56>().journal().PrintLine(journalLine(app, entry, accepted.values, quantityText, s.TaxRateCalc));

    s.LowStockAlarmSounded = 0;
    s.NisCaller = 0;
    if (view)
        view->leaveLine();
    returnToSaleScreen(app, mode);

    QList<ProgramWindow> unloaded = salePreferencePages();
    if (s.RegeneratingTransaction != 1)
        unloaded << ProgramWindow::MainMenu;
    UnloadAtLowestSpeed(app, unloaded);
    if (view)
        view->showAcceptingOver();
    return true;
}

void SaleLine::abandonLine(App& app, const QString& why, LineView* view)
{
    failLine(app, why, view, InterlockHold{});
}

void SaleLine::backToSaleScreen(App& app)
{
    RuntimeState& s = app.state();
    s.NisCaller = 0;
    s.LowStockAlarmSounded = 0;
    if (Form* screen = saleScreen(app, s.SaleScreenMode)) {
        app.show(*screen);
        colourEntryBox(app, s.SaleScreenMode, false);
        app.handOver(*screen, entryBox(app, s.SaleScreenMode));
    }
}

} // namespace qv
