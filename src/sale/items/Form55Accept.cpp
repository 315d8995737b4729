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

namespace {

// The preference pages, unloaded after each line at the lowest speed level.
QList<ProgramWindow> preferenceWindows()
{
    return salePreferencePages();
}

} // namespace

bool Form55::AcceptSaleLine()
{
    return acceptLine();
}

bool Form55::AutoAcceptSaleLine()
{
    const bool accepted = AcceptSaleLine();
    app().state().PriceComputerAuto = 1;
    return accepted;
}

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
    if (!unitExcl || !unitIncl || !unitIncl1)
        return std::nullopt;
    SaleLine::Entry e;
    e.stockNo = LineStockNo->text();
    e.item = LineItem->text();
    e.unit = LineUnit->text();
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

bool Form55::acceptLine(bool fromItem)
{
    if (m_accepting)
        return false;
    const QScopedValueRollback<bool> accepting(m_accepting, true);
    BusyCursor busy;
    App& a = app();

    // The quantity first: a refused line writes nothing and changes no total.
    const std::optional<double> q = NumberText::read(LineQuantity->text(), decimalSymbol(a));
    if (!q || *q == 0)
        return refuseQuantity();
    const RuntimeState& s = a.state();
    const std::optional<SaleLine::Entry> entry = fromItem ? SaleLine::entryFor(a, s.CurrentItem, *q) : lineEntry(*q);
    if (!entry)
        return failLine();
    // A line the transaction manager took in is stored already; a non-inventory item moves
    // no stock, nor does a line of a sale being regenerated.
    SaleLine::Writes writes;
    writes.row = s.LogInLineAccepted != 1;
    writes.stock = writes.row && s.RegeneratingTransaction != 1 && s.NisCaller != 1;
    return acceptEntry(*entry, LineQuantity->text(), writes, nullptr);
}

bool Form55::acceptStoredLine(const std::optional<SaleLine::Entry>& entry, const QString& quantityText,
                              const SaleLine::Writes& writes, const SaleLine::StoredLine* stored)
{
    if (m_accepting)
        return false;
    const QScopedValueRollback<bool> accepting(m_accepting, true);
    BusyCursor busy;
    // The quantity box takes the stored quantity, as a line typed in would, and with it the
    // quantity the station's status shows.
    setQuantityText(quantityText);
    if (!entry)
        return failLine();
    return acceptEntry(*entry, quantityText, writes, stored);
}

bool Form55::acceptEntry(const SaleLine::Entry& entry, const QString& quantityText, const SaleLine::Writes& writes,
                         const SaleLine::StoredLine* stored)
{
    App& a = app();
    RuntimeState& s = a.state();
    const int mode = s.SaleScreenMode;
    showAccepting(mode, entry);
    // Flag 1 from the writing of the line to the end of the acceptance. A stored line being
    // re-posted writes nothing, so it waits for no other station.
    InterlockHold flag1;
    if (!stored)
        flag1 = InterlockHold(a, 1);
    if (!stored && !flag1) {
        // The operator gave up waiting: nothing is written. A line on a window that is
        // shown stays there to be tried again; one worked unseen goes back to the sale
        // screen, which would otherwise stay disabled behind a window nobody sees.
        SaleLine::colourEntryBox(a, mode, false);
        Label15->hide();
        if (worksUnseen())
            PriceComputerBack();
        return false;
    }
    const SaleLine::Acceptance accepted = SaleLine::accept(a, entry, writes, stored);
    if (!accepted.ok)
        return failLine(accepted.error, std::move(flag1));

    showAcceptedLine(accepted);
    if (accepted.stockKept)
        showStockAfterLine(mode, entry.amounts.quantity);
    auto* touch = qobject_cast<TouchScreen*>(s.ActiveTouchScreen.data());
    if (mode == 1 && touch) {
        // The line is stored: a grid that cannot be read again keeps what it showed and
        // is filled on its next refresh.
        if (accepted.rowWritten)
            step([&] { touch->RefreshSaleGrid(); });
        if (s.SaleGridVisible == 0 && a.settings().flag(QStringLiteral("AutoShowGrid"))) {
            if (touch->DBGrid1 && !touch->DBGrid1->isVisible())
                touch->ToggleSaleGrid();
            s.SaleGridVisible = 1;
        }
    }
    a.form<Form56>().journal().PrintLine(SaleLine::journalLine(a, entry, accepted.values, quantityText, TaxRateCalc));

    setQuantityText(s.PriceComputerQuantity);
    s.LowStockAlarmSounded = 0;
    s.NisCaller = 0;
    hide();
    returnToSaleScreen(mode);

    flag1.release();
    QList<ProgramWindow> unloaded = preferenceWindows();
    if (s.RegeneratingTransaction != 1)
        unloaded << ProgramWindow::MainMenu;
    SaleLine::UnloadAtLowestSpeed(a, unloaded);
    Text24->setText(QStringLiteral("0"));
    Label15->hide();
    return true;
}

bool Form55::refuseQuantity()
{
    App& a = app();
    SaleLine::colourEntryBox(a, a.state().SaleScreenMode, false);
    a.message(1276, Icon::Exclamation);
    setQuantityText(a.state().PriceComputerQuantity);
    SaleLine::UnloadAtLowestSpeed(a, preferenceWindows());
    if (worksUnseen()) {
        // Nothing can be corrected on a window that is not shown: back to the sale screen.
        PriceComputerBack();
    } else {
        LineQuantity->setFocus();
        LineQuantity->selectAll();
    }
    return false;
}

bool Form55::failLine(const QString& why, InterlockHold lineFlag)
{
    // `why`: the database's failure, told after the message's own sentence.
    App& a = app();
    if (why.isEmpty())
        a.message(1298, Icon::Exclamation);
    else
        a.messageText(a.text(1298) + QStringLiteral("\n\n") + why, Icon::Exclamation, Buttons::Ok, {}, 1298);
    SaleLine::UnloadAtLowestSpeed(a, preferenceWindows());
    Text24->setText(QStringLiteral("0"));
    lineFlag.release();
    PriceComputerBack();
    Label15->hide();
    return false;
}

void Form55::showAccepting(int mode, const SaleLine::Entry& entry)
{
    App& a = app();
    RuntimeState& s = a.state();
    // The line total as the total box shows it.
    const double total = entry.amounts.quantity * entry.amounts.unitInclTax;
    SaleLine::colourEntryBox(a, mode, true);
    if (mode == 4) {
        if (StockSelector* selector = loadedPort<StockSelector>(a))
            selector->showLineBeingAccepted(NumberText::format(total, s.NormalFormat, decimalSymbol(a)));
    }
    s.LastLinePrice = 0;
    if (s.LogInLineAccepted != 1)
        sound().play(QStringLiteral("type.wav"), Sound::Wait::UntilEnd);
    FirstTouch = 0;
    Label15->setText(a.text(690));
    Label15->show();
}

void Form55::showAcceptedLine(const SaleLine::Acceptance& accepted)
{
    App& a = app();
    const RuntimeState& s = a.state();
    const QChar symbol = decimalSymbol(a);
    const PriceComputer::LineValues& v = accepted.values;
    ClearText1 = 0;
    Text1DontSetFocus = 0;
    Text8->setText(NumberText::general(v.profit, symbol));
    Text19->setText(v.totalExclTaxText);
    LineTotalInclTax->setText(v.totalInclTaxText);
    Text10->setText(v.totalInclTax1Text);
    if (v.taxRate)
        TaxRateCalc = *v.taxRate;
    RunningProfit->setText(NumberText::general(s.RunningProfit, symbol));
    RunningTotalInclTaxDisplay->setText(NumberText::format(s.RunningTotal, s.NormalFormat, symbol));
    Text11->setText(NumberText::format(s.RunningInclTax1, s.NormalFormat, symbol));
    RunningTotalExclTaxDisplay->setText(NumberText::format(s.RunningExclTax, s.NormalFormat, symbol));
    Text25->setText(QStringLiteral("0"));
}

void Form55::showStockAfterLine(int mode, double q)
{
    App& a = app();
    RuntimeState& s = a.state();
    const QChar symbol = decimalSymbol(a);
    if (s.RegeneratingTransaction != 1) {
        const auto count = [](double v) { return std::isfinite(v) ? v : 0.0; };
        const double before = count(s.CurrentItem.stockCount);
        const double alarm = count(s.CurrentItem.lowStockAlarm);
        Text21->setText(NumberText::general(before, symbol));
        Text22->setText(NumberText::general(alarm, symbol));
        Text23->setText(NumberText::general(before - q, symbol));
        if (before - q < alarm) {
            Label3->setText(a.text(1050));
            Label3->show();
        }
    }
    Text21->setText(Text23->text());
    if (mode == 56) {
        a.show(a.form<Form56>());
    } else if (mode == 4) {
        if (s.CancelledInStockSelector == 1)
            s.SkipNextActivation = 1;
        if (Form* selector = SaleLine::saleScreen(a, 4))
            a.show(*selector);
    } else if (mode == 1 && s.CancelledInStockSelector == 1) {
        s.SkipNextActivation = 1;
    }
}

void Form55::returnToSaleScreen(int mode)
{
    App& a = app();
    RuntimeState& s = a.state();
    Form56& schedule = a.form<Form56>();
    if (!schedule.AutoReturnToTouch()) {
        // Without Auto-return the journal comes up after each line.
        a.show(schedule);
        a.handOver(schedule, schedule.ScheduleScanBox);
        return;
    }
    if (s.RegeneratingTransaction != 0)
        return;
    const bool forced = s.AutoModeForced == 1 || s.ManModeForced == 1;
    if (forced) {
        s.AutoModeForced = 0;
        s.ManModeForced = 0;
    }
    if (mode == 1) {
        s.PriceComputerAuto = 0;
        if (auto* touch = qobject_cast<TouchScreen*>(s.ActiveTouchScreen.data())) {
            a.show(*touch);
            SaleLine::colourEntryBox(touch->Text18, false);
            if (touch->Text17)
                touch->Text17->setText(formatMoney(a, s.RunningExclTax));
            if (touch->Text16)
                touch->Text16->setText(formatMoney(a, s.RunningTotal));
            if (forced)
                touch->ToggleTransManagerMode();
            a.handOver(*touch, touch->Text18);
        }
    } else if (mode == 4) {
        if (StockSelector* selector = loadedPort<StockSelector>(a)) {
            a.show(selector->selectorWindow());
            SaleLine::colourEntryBox(selector->entryBox(), false);
            if (forced)
                selector->ToggleTransManagerMode();
            a.handOver(selector->selectorWindow(), selector->entryBox());
        }
    } else if (mode == 56) {
        a.show(schedule);
        SaleLine::colourEntryBox(schedule.ScheduleScanBox, false);
        if (forced)
            schedule.ToggleTransManagerMode();
        a.handOver(schedule, schedule.ScheduleScanBox);
    }
}

} // namespace qv
