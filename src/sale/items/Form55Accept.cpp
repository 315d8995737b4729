/*
 * Takes the line held in the Price Computer's boxes into the sale, or turns it away. The accept,
 * automatic accept and refund actions all end in acceptLine, which claims the accepting stage,
 * reads the quantity, gathers the other boxes through lineEntry and passes the result to
 * SaleLine::acceptIntoSale. That call receives this window as its view, and the show and leave
 * methods further down are what it can call back. The boxes are read before the entry is handed
 * on, so one that cannot be read stops the line first.
 */
#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "core/data/Ports.h"
#include "core/data/Settings.h"
#include "core/ports/ProgramWindows.h"
#include "core/ports/StockSelector.h"
#include "platform/BusyCursor.h"
#include "platform/DroppedFailure.h"
#include "platform/NumberText.h"
#include "platform/Sound.h"
#include "sale/items/Form55.h"
#include "sale/items/Form56.h"
#include "sale/items/SaleLine.h"
#include "sale/touch/TouchScreen.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTableView>

#include <cmath>
#include <utility>

namespace qv {

bool Form55::AcceptSaleLine()
{
    return acceptLine();
}

bool Form55::AutoAcceptSaleLine()
{
    const bool accepted = AcceptSaleLine();
    // Set after the attempt and whatever its outcome, so the accept itself still runs with the
    // earlier value.
    app().state().PriceComputerAuto = 1;
    return accepted;
}

// Flips the sign of the quantity and then accepts as usual: 3 becomes -3, while a quantity already
// at -3 turns back into 3. Zero or unreadable text is refused before the box is rewritten.
bool Form55::RefundSaleLine()
{
    App& a = app();
    const QChar symbol = decimalSymbol(a);
    const std::optional<double> q = NumberText::read(LineQuantity->text(), symbol);
    if (!q || *q == 0) {
        a.message(1276, Icon::Exclamation);
        setQuantityText(a.state().PriceComputerQuantity);
        LineQuantity->setFocus();
        LineQuantity->selectAll();
        return false;
    }
    setQuantityText(NumberText::general(-*q, symbol));
    return AcceptSaleLine();
}

std::optional<SaleLine::Entry> Form55::lineEntry(double quantity) const
{
    const QChar symbol = decimalSymbol(app());
    const RuntimeState& s = app().state();
    auto read = [symbol](const QLineEdit* box) { return NumberText::read(box->text(), symbol); };
    const std::optional<double> unitExcl = read(LineUnitPriceExclTax);
    const std::optional<double> unitIncl = read(LineUnitPriceInclTax);
    const std::optional<double> unitIncl1 = read(LineUnitPriceTax1);
    // The three unit prices are required. Cost, original price and discount fall back to 0 when
    // unreadable, while the low-stock level stays empty so that no level can be told from a level
    // of 0.
    if (!unitExcl || !unitIncl || !unitIncl1)
        return std::nullopt;
    SaleLine::Entry e;
    e.stockNo = LineStockNo->text();
    e.item = LineItem->text();
    e.unit = LineUnit->text();
    // The line shown is the current item's.
    e.group = s.CurrentItem.group;
    e.category = s.CurrentItem.category;
    e.amounts.quantity = quantity;
    e.amounts.unitExclTax = *unitExcl;
    e.amounts.unitInclTax = *unitIncl;
    e.amounts.unitInclTax1 = *unitIncl1;
    e.amounts.unitCost = read(Text7).value_or(0);
    e.amounts.tax1Factor = s.Tax1Factor;
    e.amounts.tax2Factor = s.Tax2Factor;
    e.originalPrice = read(Text24).value_or(0);
    e.priceChangeDiscount = read(Text25).value_or(0);
    e.lowStockLevel = read(Text22);
    return e;
}

bool Form55::acceptLine(bool automatic)
{
    // Held until the method returns, through every early exit. When the stage cannot be claimed,
    // the call ends without a message and the boxes stay as they are.
    const SaleLine::Hold accepting(app(), SaleLine::Hold::Stage::Accepting);
    if (!accepting)
        return false;
    BusyCursor busy;
    App& a = app();

    // The quantity first: a refused line writes nothing and changes no total.
    const std::optional<double> q = NumberText::read(LineQuantity->text(), decimalSymbol(a));
    if (!q || *q == 0)
        return refuseQuantity(automatic);
    const std::optional<SaleLine::Entry> entry = lineEntry(*q);
    // An unreadable price abandons the line, whereas a bad quantity gives the operator a chance to
    // correct it.
    if (!entry) {
        SaleLine::abandonLine(a, {}, this);
        return false;
    }
    return SaleLine::acceptIntoSale(a, *entry, LineQuantity->text(), SaleLine::newLineWrites(a), nullptr, this);
}

// Fills the current item as well as the boxes. The item's group and category are left as the state
// has them, and lineEntry will take those.
Form55& Form55::enterRepostTexts(App& app, const SaleLine::RepostTexts& t)
{
    RuntimeState& s = app.state();
    s.CurrentItem.name = t.item;
    s.CurrentItem.unit = t.unit;
    s.CurrentItem.number = t.stockNo;
    Form55& pc = app.form<Form55>();
    pc.LineStockNo->setText(t.stockNo);
    pc.LineItem->setText(t.item);
    pc.LineUnitPriceExclTax->setText(t.unitExclTax);
    pc.LineUnit->setText(t.unit);
    pc.LineUnitPriceInclTax->setText(t.unitInclTax);
    pc.LineUnitPriceTax1->setText(t.unitInclTax1);
    return pc;
}

bool Form55::refuseQuantity(bool automatic)
{
    App& a = app();
    SaleLine::colourEntryBox(a, a.state().SaleScreenMode, false);
    a.message(1276, Icon::Exclamation);
    // The rejected text is replaced by the quantity kept in the state, so the operator does not
    // start again from the 0 or the unreadable entry.
    setQuantityText(a.state().PriceComputerQuantity);
    SaleLine::UnloadAtLowestSpeed(a, salePreferencePages());
    if (automatic || worksUnseen()) {
        // Nobody is at the quantity of a line taken by itself, and nothing can be
        // corrected on a window that is not shown: back to the sale screen, which takes
        // the keyboard.
        PriceComputerBack();
    } else {
        LineQuantity->setFocus();
        LineQuantity->selectAll();
    }
    return false;
}

// ---- What the line being accepted shows here ----------------------------------------------

void Form55::showAccepting()
{
    FirstTouch = 0;
    Label15->setText(app().text(690));
    Label15->show();
}

void Form55::showAccepted(const SaleLine::Acceptance& accepted)
{
    App& a = app();
    const QChar symbol = decimalSymbol(a);
    const PriceComputer::LineValues& v = accepted.values;
    // Both flags describe the line just accepted and must be 0 before the next one opens;
    // quantityTaken reads the second.
    ClearText1 = 0;
    Text1DontSetFocus = 0;
    Text8->setText(NumberText::general(v.profit, symbol));
    Text19->setText(v.totalExclTaxText);
    LineTotalInclTax->setText(v.totalInclTaxText);
    Text10->setText(v.totalInclTax1Text);
    showRunningTotals();
    Text25->setText(QStringLiteral("0"));
}

void Form55::showStockAfterLine(const std::optional<SaleLine::StockAfterLine>& stock)
{
    App& a = app();
    const QChar symbol = decimalSymbol(a);
    if (stock) {
        Text21->setText(NumberText::general(stock->before, symbol));
        Text22->setText(NumberText::general(stock->lowStockAlarm, symbol));
        Text23->setText(NumberText::general(stock->after, symbol));
        // The message needs a level strictly below the alarm: with an alarm of 4, ending at 4
        // stays quiet and ending at 3 shows it.
        if (stock->after < stock->lowStockAlarm) {
            Label3->setText(a.text(1050));
            Label3->show();
        }
    }
    // Done last, so the level before the line gives way to the level after it. Going from 5 to 3,
    // the box ends at 3.
    Text21->setText(Text23->text());
}

void Form55::leaveLine()
{
    setQuantityText(app().state().PriceComputerQuantity);
    Text24->setText(QStringLiteral("0"));
    hide();
}

void Form55::showAcceptingOver()
{
    Label15->hide();
}

// A line that could not be stored stays up only where an operator can see it.
bool Form55::keepsUnstoredLine() const
{
    return !worksUnseen();
}

void Form55::leaveUnstoredLine()
{
    PriceComputerBack();
}

} // namespace qv
