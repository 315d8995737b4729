/*
 * Turns flags of the runtime state into lines of space-separated numbers and prints them on a
 * canvas. Each Show function prints what its matching line builder returns, so the lines can also
 * be had without a canvas. The selector and interlock prints clear the canvas first; the schedule
 * print does not.
 */
#include "sale/tools/SaleStateDiagnostics.h"

#include "core/data/App.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "platform/PrintCanvas.h"

#include <QFile>

#include <initializer_list>

namespace qv {

namespace {

QString line(std::initializer_list<int> values)
{
    QStringList parts;
    for (int v : values)
        parts << QString::number(v);
    return parts.join(QLatin1Char(' '));
}

// The three lines both prints begin with. The schedule's overflow switch, the selector's
// cycle flag and its reopen request are only ever cleared in this system, so they print
// as the 0 they always are.
QStringList commonLines(const RuntimeState& s)
{
    constexpr int scheduleOverflowCheckOff = 0;
    return {line({s.TransDetailsFilled, s.RegeneratingTransaction, s.PriceComputerAuto, s.SaleScreenMode}),
            line({s.LogInPriceComputerPass, s.SuppressAutoReturn, s.LogInLineAccepted, scheduleOverflowCheckOff}),
            line({s.TransactionOkPressed, s.SaleScreenReturnedFlag, s.TransCompleteShown, s.TransDetailsOpen})};
}

void print(PrintCanvas& surface, const QStringList& lines)
{
    for (const QString& l : lines)
        surface.Print(l);
}

} // namespace

QStringList StateFlagLinesSchedule(App& app)
{
    const RuntimeState& s = app.state();
    return commonLines(s) << line({s.SaleScreenMode});
}

QStringList StateFlagLinesSelector(App& app)
{
    const RuntimeState& s = app.state();
    constexpr int stockSelectorCycleFlag = 0;
    constexpr int reopenStockSelector = 0;
    // Plus binds tighter than <<, so the added space ends the fourth line: flags 1, 0 and 1 give
    // "1 0 1 ". The list comes to six lines.
    QStringList lines = commonLines(s);
    // The fourth value of the line is empty.
    lines << line({s.StockSelectorLeft, s.StockSelectorItemChosen, s.StockSelectorDone}) + QLatin1Char(' ')
          << line({stockSelectorCycleFlag, reopenStockSelector}) << line({s.SaleScreenMode});
    return lines;
}

QStringList InterlockValueLines(App& app)
{
    RuntimeState& s = app.state();
    // Has to run before the copies below are taken, so that they hold the state it leaves.
    ReadInterlockFlags(app);
    const QString paths[] = {s.FlagFilePath1, s.FlagFilePath2, s.FlagFilePath3};
    const int values[] = {s.FlagValue1, s.FlagValue2, s.FlagValue3};
    QStringList lines;
    for (int i = 0; i < 3; ++i) {
        // Opening is just a test of presence; the content is not read here. A file that does not
        // open loses its line, so with the second alone readable the result is one line holding
        // FlagValue2.
        QFile file(paths[i]);
        if (!paths[i].isEmpty() && file.open(QIODevice::ReadOnly))
            lines << QString::number(values[i]);
    }
    return lines;
}

void ShowStateFlagsSchedule(App& app, PrintCanvas& surface)
{
    print(surface, StateFlagLinesSchedule(app));
}

void ShowStateFlagsSelector(App& app, PrintCanvas& surface)
{
    surface.Cls();
    print(surface, StateFlagLinesSelector(app));
}

void ShowInterlockValues(App& app, PrintCanvas& surface)
{
    surface.Cls();
    print(surface, InterlockValueLines(app));
}

} // namespace qv
