#include "checkout/Form17.h"

#include "printing/CashDrawer.h"
#include "checkout/Form58.h"
#include "checkout/SaleCancellation.h"
#include "checkout/TransComplete.h"
#include "core/NumericGuards.h"
#include "sale/items/Regenerate.h"
#include "core/data/OpenSaleLost.h"
#include "core/data/App.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/Interlock.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/BusyCursor.h"
#include "platform/Controls.h"
#include "platform/SerialPort.h"
#include "platform/Sound.h"
#include "printing/TransactionPrinting.h"
#include "core/ports/ProgramWindows.h"
#include "core/ports/SalesSchedule.h"
#include "core/ports/StockSelector.h"
#include "sale/items/SaleLine.h"
#include "core/ports/SaleScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace qv {

void Form17::lockForReprint()
{
    if (!reprinting())
        return;
    Frame2->setEnabled(false);
    for (int i = 0; i < 5; ++i) {
        tender(i)->setEnabled(false);
        tenderDetails(i)->setEnabled(false);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{Command11, ReceivedAmount, OwingOrChange, Command13, Command17,
                                                      Command16, Command12, Command5, Check2, Check4})
        w->setEnabled(false);
}

void Form17::enterReprint()
{
    App& a = app();
    RuntimeState& s = a.state();
    lockForReprint();
    // A reprint is there to print: with printing off it goes to printer A.
    if (Label25->text() == a.text(746))
        showDestination(TogglePrinters(a));
    // The stored sale is read under flag 1, given back on every way out.
    m_recallFailure.reset();
    bool recalled = false;
    if (const InterlockHold flag1{a, 1}) {
        const bool withCustomer = !s.RegenCustomerNo.toString().isEmpty();
        // With a customer the register opens over this window by itself, finds that
        // customer, hands it back and brings back what the sale was stored with.
        if (withCustomer)
            OpenCustomerRegister();
        recalled = (withCustomer || RecallStoredSale()) && recallStoredType();
    }
    // A stored sale that could not be read is no reprint: the regeneration that handed it
    // over refuses it whole (recallFailure()).
    if (!recalled && !m_recallFailure)
        a.message(1278, Icon::Information);
    // Handed back (the register may stay up for a customer it could not find).
    if (isVisible() && isEnabled()) {
        takeKeyboard();
        focusCashBox();
    }
}

std::optional<StoredPayments> Form17::readStoredSale()
{
    try {
        return regeneratedPayments(app());
    } catch (const DbError& e) {
        // The boxes keep what they show; a reprint without the tenders and type it was
        // stored with is not printed (recallFailure()).
        m_recallFailure = e;
        return std::nullopt;
    }
}

bool Form17::recallStoredType()
{
    App& a = app();
    RuntimeState& s = a.state();
    const std::optional<StoredPayments> stored = readStoredSale();
    if (!stored)
        return false;
    if (stored->type != a.text(1031) || m_type == SaleStore::Type::Charge)
        return true;
    // A charge takes no tenders; the payments text stays the one it was stored with.
    const QString payments = PaymentsText->text();
    s.TransactionKind = 2;
    Recalculate();
    PaymentsText->setText(payments);
    return true;
}

bool Form17::RecallStoredSale()
{
    App& a = app();
    RuntimeState& s = a.state();
    const std::optional<StoredPayments> stored = readStoredSale();
    // No stored summary (or none that could be read): the window keeps what it shows.
    if (!stored)
        return false;
    if (QLabel* label = findChild<QLabel*>(QStringLiteral("Label4")))
        label->setVisible(true);
    SaleDiscount->setVisible(true);
    QLineEdit* const amounts[] = {SaleDiscount,  CashOutAmount,  FeesAmount,     CashTendered,
                                  ChequeTendered, CardTendered, EftposTendered, OtherTendered};
    for (int i = 0; i < 8; ++i)
        if (stored->amounts[i])
            amounts[i]->setText(formatMoney(a, *stored->amounts[i]));
    QLineEdit* const texts[] = {CashTenderDetails,   ChequeTenderDetails, CardTenderDetails,
                                EftposTenderDetails, OtherTenderDetails,  TransactionDetailsText,
                                PaymentsText};
    // The payments text last: the boxes before it rebuild it as they change, and the
    // sale keeps the one it was stored with.
    for (int i = 0; i < 7; ++i)
        if (stored->texts[i])
            texts[i]->setText(*stored->texts[i]);
    if (stored->saleDate)
        s.ReceiptSaleDate = *stored->saleDate;
    return true;
}

// ---- Completing ----------------------------------------------------------------------------

void Form17::lockPayment(bool locked)
{
    // Unlocked, the type decides again what is open (the EFTPOS tender only while it goes
    // to a terminal).
    for (QWidget* w : std::initializer_list<QWidget*>{TransactionType, CashOutAmount, FeesAmount, AmountDue,
                                                      ReceivedAmount, Command1, Command2, Command11, Label8, Label19,
                                                      namedLabel("Label21"), Label20, namedLabel("Label9"),
                                                      CashTendered, ChequeTendered, CardTendered, EftposTendered,
                                                      OtherTendered, PaymentsText})
        w->setEnabled(!locked);
    if (!locked)
        applyType();
}

bool Form17::PrintTransaction(App& app, const SaleStore::Sale& sale, int copies, double unroundedDue,
                              bool printCustomer, const TransactionPrint* shown)
{
    if (!SaleStore::keepsRecords(sale))
        return true;
    PrintRequest request;
    request.copies = copies;
    request.amountDueBeforeRounding = unroundedDue;
    request.roundingGiven = formatMoney(app, unroundedDue) != formatMoney(app, sale.amountDue);
    request.tenderSummary = sale.payments;
    request.printCustomer = printCustomer;
    if (shown) {
        request.listedPrices = listedPrices(shown->lines);
        if (shown->payments != sale.payments)
            request.payments = shown->payments;
    }
    return qv::PrintTransaction(app, sale.refNumber, request).ok;
}

void Form17::openCashDrawerAfterSale()
{
    App& a = app();
    const bool printing = a.settings().flag(QStringLiteral("SalesPrintingOn"));
    const bool moneyMoved = m_type == SaleStore::Type::CashSale || m_type == SaleStore::Type::Refund;
    if (!printing && !(moneyMoved && a.settings().flag(QStringLiteral("KickDrawerWithoutPrint"))))
        return;
    CashDrawer::Options options;
    options.askPassword = false; // the completion of a sale opens it without the password
    options.reportNotSetUp = false;
    options.reportFailure = false;
    options.waitForQueue = false;
    CashDrawer::open(a, options);
}

bool Form17::CompleteTransaction()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.TenderFilledIn = 0;
    const bool regenerating = s.RegeneratingTransaction == 1;
    // The sale is completed in the view excluding tax, as it is stored.
    if (Check204->isChecked()) {
        Check204->setChecked(false);
        ToggleTaxes();
    }

    if (!regenerating) {
        SaveTenders();
        const CompletionFigures figures = completionFigures();
        for (CompletionCheck c = completionCheck(figures); c; c = completionCheck(figures, c.kind)) {
            if (!passCompletionCheck(c))
                return false;
        }
    }

    // Nothing was stored: the sale stays open here as it was.
    const auto refused = [&](const QString& text, int number) {
        a.messageText(text, Icon::Exclamation, Buttons::Ok, {}, number);
        m_eftposSent = false;
        lockPayment(false);
        focusCashBox();
        return false;
    };
    const auto notStored = [&](const QString& why) {
        return refused(a.text(2190) + QStringLiteral("\n\n") + why, 2190);
    };
    const SaleStore::Sale sale = saleToStore();
    const double unroundedDue = value(UnroundedTotal);
    // The sale as shown here, gathered before the storing clears its lines and running
    // totals: the journal's totals, the receipt's lines and a reprint (under the stored
    // sale's own number) are drawn from it. Lines that cannot be read leave the sale unstored.
    // Its lines are those the storing reads in its transaction, read once.
    TransactionPrint shown;
    try {
        shown = openTransaction(a, openSaleFigures(), false);
    } catch (const DbError& e) {
        return notStored(describeFailure(a, e));
    }
    if (regenerating)
        shown.refNumber = qint32(s.RegenRefNumber);
    SaleStore::Result stored;
    std::vector<QSqlRecord> soldLines;
    {
        // The storing takes the interlock's flags (stock and lines, customer registers,
        // numbering) and gives them back once the sale is stored, before anything is
        // printed or told.
        BusyCursor busy;
        stored = SaleStore::store(a, sale, {}, &soldLines);
    }
    if (stored.flagsRefused) {
        // The operator gave up waiting for another station: the sale stays open here.
        focusCashBox();
        return false;
    }
    if (stored.totalDisagrees)
        return refused(a.text(2792).arg(formatMoney(a, sale.totalPriceTaxed), formatMoney(a, stored.linesTotal)), 2792);
    if (!stored.ok && OpenSaleLost::is(a, sale.stn)) {
        // Refused because another till took the sale up: it is not open here to be tried
        // again, so that alone is said.
        return refused(a.text(2904).arg(sale.stn), 2904);
    }
    if (!stored.ok)
        return notStored(stored.error);
    shown.lines = openSaleLines(a, soldLines);

    // ---- The sale is stored from here on ----
    s.TransactionStored = 0;
    // The number is this sale's: the next sale takes a new one at its first line.
    s.RefNumberAllocated = 0;
    SaleLine::ClearRunningTotals(a);
    s.CustomerChosenForSale = 0;
    s.CustomerStandardDiscount = 0;
    s.SkipSelectOnFocus = 0;
    m_customer.reset();
    clearSavedTenders(a);
    JournalTotals(a, shown);

    const int copies = copiesToPrint();
    // The printing tells the operator itself when a printer fails; the sale stays stored.
    if (regenerating)
        PrintGatheredTransaction(a, shown, copies);
    else
        PrintTransaction(a, sale, copies, unroundedDue, Check2->isChecked(), &shown);
    // A reprint moves no money: the drawer stays shut.
    if (!sale.regenerating)
        openCashDrawerAfterSale();
    // The details belonged to the transaction just stored (its receipt printed them): the
    // next one in this slot starts without them.
    s.CurrentSimulDetail.clear();

    hide();
    a.form<TransComplete>().ShowAfterTransaction();
    if (a.loadedForm<Form17>() == this)
        a.unload(*this);
    return true;
}

CompletionFigures Form17::completionFigures() const
{
    App& a = app();
    Settings& set = a.settings();
    CompletionFigures f;
    f.type = m_type;
    f.amountDue = value(AmountDue);
    f.received = value(ReceivedAmount);
    f.cardTendered = value(CardTendered);
    f.eftposTendered = value(EftposTendered);
    f.cardFloorLimit = set.number(QStringLiteral("CardFloorLimit"));
    f.customerStandardDiscount = a.state().CustomerStandardDiscount;
    f.discountOpen = SaleDiscount->isHidden() && Command1->isEnabled();
    f.askBeforeCompleting = set.flag(QStringLiteral("AskBeforeCompleting"));
    f.sendToEftpos = set.flag(QStringLiteral("SendToEftpos"));
    f.eftposSent = m_eftposSent;
    return f;
}

bool Form17::passCompletionCheck(const CompletionCheck& c)
{
    App& a = app();
    using Kind = CompletionCheck::Kind;
    // A refusal clears the tender it names, in the box and among the kept tenders.
    auto refuse = [&] {
        std::array<double, 5>& kept = savedTenders(a);
        if (c.clears == CompletionCheck::Box::CardTendered) {
            setBox(CardTendered, 0.0);
            kept[2] = 0;
        } else if (c.clears == CompletionCheck::Box::EftposTendered) {
            setBox(EftposTendered, 0.0);
            kept[3] = 0;
        }
        if (c.focus == CompletionCheck::Box::CashTendered)
            focusCashBox();
        return false;
    };
    switch (c.kind) {
    case Kind::FloorLimit: {
        // The warning blinks twice, with a beep each time, beside the question.
        runSteps(3, 500, [this](int step) {
            Label18->setVisible(step % 2 == 0);
            if (step % 2 == 1)
                Sound::beep();
        });
        const Answer go =
            a.messageText(a.text(c.text) + QLatin1Char(' ') + a.text(1304), Icon::Question, Buttons::YesNo, {}, c.text);
        stopSteps();
        Label18->hide();
        return go == Answer::Yes || refuse();
    }
    case Kind::StandardDiscount: {
        // The Enter that means to finish the sale answers No: the discount is given only
        // when the operator says so.
        Message m;
        m.number = c.text;
        m.text = a.text(c.text);
        m.icon = Icon::Question;
        m.title = a.state().AppTitle;
        m.defaultNo = true;
        if (a.dialogs().show(m, Buttons::YesNo) != Answer::Yes)
            return true;
        OpenDiscountCalculator();
        return false;
    }
    case Kind::AskToContinue:
        return a.message(c.text, Icon::Question, Buttons::YesNo) == Answer::Yes || refuse();
    case Kind::EftposOff:
        a.message(c.text, Icon::Exclamation);
        return refuse();
    case Kind::EftposToSend:
        sendEftposAmount(c);
        return false;
    case Kind::Underpaid:
        a.message(c.text, Icon::Exclamation);
        m_eftposSent = false;
        lockPayment(false);
        Recalculate();
        focusCashBox();
        flashOwing();
        return false;
    case Kind::None:
        break;
    }
    return true;
}

void Form17::sendEftposAmount(const CompletionCheck& c)
{
    App& a = app();
    RuntimeState& s = a.state();
    Settings& set = a.settings();
    auto refuse = [&] {
        setBox(EftposTendered, 0.0);
        savedTenders(a)[3] = 0;
        focusCashBox();
    };
    // The amount as money ("25.00", never the "025" typed): asked about, then sent.
    setBox(EftposTendered, value(EftposTendered));
    const QString amount = EftposTendered->text();
    if (a.messageText(a.text(c.text) + QLatin1Char(' ') + s.CurrencySymbol + QLatin1Char(' ') + amount
                          + QStringLiteral(". ") + a.text(1304),
                      Icon::Question, Buttons::YesNo, {}, c.text)
        != Answer::Yes) {
        refuse();
        return;
    }
    SerialPort port;
    if (!port.open(set.text(QStringLiteral("EftposPort")).trimmed(), set.text(QStringLiteral("EftposPortSettings")))
        || !port.output(amount)) {
        a.message(1279, Icon::Exclamation);
        return;
    }
    port.close();
    if (a.messageText(a.text(1308) + s.CurrencySymbol + QLatin1Char(' ') + amount + QStringLiteral(". ") + a.text(1307),
                      Icon::Question, Buttons::YesNo, {}, 1308)
        != Answer::Yes) {
        a.message(1218, Icon::Exclamation);
        refuse();
        return;
    }
    m_eftposSent = true;
    lockPayment(true);
    Recalculate();
    Command3->setFocus();
}

void Form17::focusCashBox()
{
    if (reprinting()) {
        (value(SaleTotalInclTax) == 0 ? Command6 : Command3)->setFocus();
        return;
    }
    CashTendered->setFocus();
    CashTendered->selectAll();
}

void Form17::showSaleScreen()
{
    App& a = app();
    RuntimeState& s = a.state();
    if (s.SaleScreenMode == 4 && s.RegeneratingTransaction != 1) {
        if (StockSelector* selector = loadedPort<StockSelector>(a)) {
            a.show(selector->selectorWindow());
            a.handOver(selector->selectorWindow(), selector->entryBox());
        }
    } else if (s.SaleScreenMode == 56 && s.RegeneratingTransaction != 1) {
        s.SuppressAutoReturn = 1;
        SalesSchedule& schedule = port<SalesSchedule>(a);
        a.show(schedule.scheduleWindow());
        a.handOver(schedule.scheduleWindow(), schedule.scanBox());
    } else if (SaleScreen* touch = asSaleScreen(s.ActiveTouchScreen.data())) {
        // The page is filled again, so that the stock counts on it are fresh.
        s.GroupJustLoaded = 1;
        Form& screen = touch->saleWindow();
        a.show(screen);
        screen.repaint();
        a.handOver(screen, touch->entryBox());
    }
}

bool Form17::CancelTransaction()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.WizardActive = 0;
    s.SkipSelectOnFocus = 0;
    if (a.message(1291, Icon::Question, Buttons::YesNo) != Answer::Yes) {
        focusCashBox();
        return false;
    }
    s.TenderFilledIn = 0;

    SaleCancellation::Result cancelled;
    {
        // Flag 1 guards the stock and the open lines, flag 3 the numbering the sale
        // releases; both are given back before anything is told.
        const InterlockHold stockFlag(a, 1);
        if (!stockFlag) {
            focusCashBox();
            return false;
        }
        const InterlockHold numberingFlag(a, 3);
        if (!numberingFlag) {
            focusCashBox();
            return false;
        }
        BusyCursor busy;
        // Regenerated lines never took stock, nor does job costing.
        const bool returnStock = a.settings().flag(QStringLiteral("InventoryLevelsOn")) && s.JobCostingMode == 0
            && s.RegeneratingTransaction != 1;
        cancelled = SaleCancellation::cancel(a, s.CurrentStn, returnStock);
    }
    if (!cancelled.ok) {
        // Nothing was deleted and no stock moved: the sale stays open here.
        a.message(1277, Icon::Exclamation);
        focusCashBox();
        return false;
    }
    // A sale another till took up is void here only: the operator is told where it went.
    if (OpenSaleLost::is(a, s.CurrentStn))
        a.messageText(a.text(2904).arg(s.CurrentStn), Icon::Information, Buttons::Ok, {}, 2904);

    // ---- The sale is void from here on ----
    s.TransactionOpen = 0;
    s.CurrentSimulDetail.clear();
    s.TransactionCompleted = 1;
    s.TransactionHasLines = 0;
    if (s.SaleScreenMode == 4)
        s.CancelledInStockSelector = 1;
    if (SalesSchedule* schedule = loadedPort<SalesSchedule>(a))
        schedule->scheduleWindow().setEnabled(true);
    s.RefNumberAllocated = 0;
    s.ReturnViaSchedule = 1;
    s.TransDetailsFilled = 0;
    clearSavedTenders(a);
    s.CustomerChosenForSale = 0;
    s.CustomerStandardDiscount = 0;
    s.RegenCustomerNo = 0;

    SaleLine::ClearRunningTotals(a);
    CloseSaleWindows(a);

    const bool regenerating = s.RegeneratingTransaction == 1;
    showSaleScreen();
    if (s.SaleScreenMode == 1 || regenerating)
        s.SaleScreenMode = 1;
    // The sale screen waits behind the transaction manager where it comes up, else it
    // stays usable.
    if (ShowLogInBetweenTransactions(a)) {
        if (Form* screen = SaleLine::saleScreen(a, s.SaleScreenMode))
            screen->setEnabled(false);
    }

    for (ProgramWindow page : salePreferencePages())
        unloadWindow(a, page);
    unloadWindow(a, ProgramWindow::MainMenu);
    if (a.loadedForm<Form17>() == this)
        a.unload(*this);
    return true;
}

void Form17::BackToSaleScreen()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.TenderFilledIn = 0;
    s.SaleGridVisible = 0;
    s.TransDetailsOpen = 1;
    s.SkipSelectOnFocus = 0;
    clearSavedTenders(a);
    if (s.SaleScreenMode == 56) {
        // The schedule takes entries again: its scan box is back before it takes the keyboard.
        if (SalesSchedule* schedule = loadedPort<SalesSchedule>(a))
            schedule->scanBox()->show();
    }
    showSaleScreen();
    QList<ProgramWindow> unloaded = salePreferencePages();
    unloaded << ProgramWindow::MainMenu;
    SaleLine::UnloadAtLowestSpeed(a, unloaded);
    if (a.loadedForm<Form17>() == this)
        a.unload(*this);
}

} // namespace qv