/*
 * Takes a touch screen through the opening and closing of one sale line: the window is disabled
 * while the line is open, the grid may come up once it is stored, and the screen then returns with
 * fresh totals.
 */
#include "sale/touch/TouchScreen.h"

#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"

#include <QLineEdit>
#include <QTableView>

namespace qv {

void TouchScreen::waitForLine()
{
    setEnabled(false);
}

void TouchScreen::showLineStored()
{
    RuntimeState& s = app().state();
    if (s.SaleGridVisible == 0 && app().settings().flag(QStringLiteral("AutoShowGrid"))) {
        // ToggleSaleGrid would hide a grid that is already in view, hence the test.
        if (DBGrid1 && !DBGrid1->isVisible())
            ToggleSaleGrid();
        s.SaleGridVisible = 1;
    }
}

void TouchScreen::backAfterLine(bool forcedMode)
{
    App& a = app();
    RuntimeState& s = a.state();
    s.PriceComputerAuto = 0;
    a.show(*this);
    SaleLine::colourEntryBox(Text18, false);
    if (Text17)
        Text17->setText(formatMoney(a, s.RunningExclTax));
    if (Text16)
        Text16->setText(formatMoney(a, s.RunningTotal));
    if (forcedMode)
        ToggleTransManagerMode();
    a.handOver(*this, Text18);
}

} // namespace qv
