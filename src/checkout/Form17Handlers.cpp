/*
 * Handles what the operator does in the payment window: clicks and focus in the amount boxes,
 * function keys, choice of type and customer, discount, card details, print destination and tax
 * view. Handlers write to the boxes and the shared RuntimeState, and those that change the sum to
 * pay then call Recalculate. Card entry is a chain of steps, from button to type list to number
 * panel, during which lockForCard keeps the rest of the window disabled until a number passes or
 * the operator cancels. Tenders are kept with SaveTenders before the customer register or the cash
 * drawer opens, and are dropped before a discount is worked out by hand. Completing, cancelling
 * and leaving the sale are started from here by key.
 */
#include "checkout/Form17.h"

#include "checkout/CardCheck.h"
#include "printing/CashDrawer.h"
#include "checkout/CurrConvert.h"
#include "checkout/Form58.h"
#include "checkout/NumLock.h"
#include "core/AdminGuard.h"
#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/ports/Registers.h"
#include "platform/ReadableColours.h"
#include "printing/TitlesAndFooters.h"
#include "printing/TransactionPrinting.h"
#include "sale/tools/TouchTools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>

namespace qv {

// Returns true just for the click that fills a tender; other events go on to Form's own filter, so
// the boxes keep their normal behaviour.
bool Form17::eventFilter(QObject* watched, QEvent* event)
{
    // The pointer over the drawer keeps the tenders, as pressing it does.
    if (watched == Image2 && event->type() == QEvent::Enter)
        SaveTenders();
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return Form::eventFilter(watched, event);
    App& a = app();
    RuntimeState& s = a.state();
    if (event->type() == QEvent::FocusIn) {
        // The box the on-screen keypad writes into is the one touched last.
        const int field = box->property("keypadField").toInt();
        // A box without the keypadField property reads as 0, so focusing it leaves both the keypad
        // and the calculator target as they were.
        if (field > 0)
            s.KeypadTargetField = qint16(field);
        // The calculator's Apply fills the tender, cash-out or fees box touched last.
        if ((field >= 22 && field <= 26) || field == 2 || field == 5)
            s.CalculatorTargetField = qint16(field);
        // Cash is typed on the number pad: NumLock goes on once a sale screen's Done
        // brought the operator here.
        if (box == CashTendered && s.OpenTenderKeypad == 1) {
            s.OpenTenderKeypad = 0;
            NumLock::SwitchNumLockOn();
        }
    }
    // The index follows tender(): 0 is cash and 1 is cheque, the two with a fill rule of their own
    // below. It stays -1 for a line edit that is no tender.
    int index = -1;
    for (int i = 0; i < 5; ++i)
        if (tender(i) == box)
            index = i;
    // TenderFilledIn is shared by the five tenders, so after one fill a click in another tender
    // just places the cursor. Opening the discount calculator, completing, cancelling or going
    // back to the sale screen sets it to 0 again.
    if (event->type() == QEvent::MouseButtonPress && index >= 0 && s.TenderFilledIn == 0 && box->isEnabled()) {
        // The first click in a tender fills it with what is still to pay.
        s.TenderFilledIn = 1;
        // OwingOrChange is negative while money is owed, hence the sign change: at -30.00 the cash
        // box gets 30.00. A cheque gets the amount due plus the fee, so 50.00 with a fee of 2.00
        // gives 52.00. The other three get the amount due as it stands, without taking off what
        // other tenders already hold.
        double fill = value(AmountDue);
        if (index == 0)
            fill = -value(OwingOrChange);
        else if (index == 1)
            fill += a.settings().number(QStringLiteral("DefaultChequeFee"));
        // QString::number writes a dot whatever the locale, so the dot is exchanged for the
        // decimal symbol the boxes are read with.
        QString text = QString::number(fill, 'f', 2);
        text.replace(QLatin1Char('.'), decimalSymbol(a));
        box->setText(text);
        box->setFocus();
        box->selectAll();
        // The press stops here. Passed on, it would make the line edit place its cursor and lose
        // the selection just made, and typing would no longer replace the filled amount.
        return true;
    }
    if (event->type() == QEvent::FocusOut && (index >= 0 || box == FeesAmount || box == CashOutAmount)) {
        // An amount is shown formatted once its box is left.
        if (box->text() == QString(decimalSymbol(a)) || box->text().isEmpty())
            box->setText(QStringLiteral("0"));
        // Text that does not read as a number stays as typed, so the operator can see and correct
        // it.
        if (readTypedNumber(a, box->text()))
            setBox(box, value(box));
    }
    return Form::eventFilter(watched, event);
}

// m_customer, CustomerChosenForSale and SaleCustomer describe the same choice and must change
// together; CustomerCleared undoes all three. The payments text is rebuilt last, once they agree.
void Form17::CustomerChosen(const QString& customerNo, const QString& surname, const QString& company,
                            qint64 customerRow)
{
    RuntimeState& s = app().state();
    m_customer = SaleStore::Posting{customerNo, surname, company, true, customerRow};
    s.CustomerChosenForSale = 1;
    s.SaleCustomer = customerNo;
    CustomerLabel->setText(customerNo + QStringLiteral(" ") + surname + QStringLiteral(" ") + company);
    rebuildPayments();
}

void Form17::CustomerCleared()
{
    RuntimeState& s = app().state();
    m_customer.reset();
    s.CustomerChosenForSale = 0;
    s.SaleCustomer = QVariant();
    CustomerLabel->clear();
    rebuildPayments();
}

double Form17::amountDue() const
{
    return value(AmountDue);
}

void Form17::setPrintCustomer(bool print)
{
    Check2->setChecked(print);
}

// This switch and the one in printType translate the same m_type into two separate enums, so a new
// sale type needs a case in both. The return after the switch covers a value outside the enum.
TransactionDetails::Kind Form17::transactionKind() const
{
    switch (m_type) {
    case SaleStore::Type::CashSale: return Kind::CashSale;
    case SaleStore::Type::Charge: return Kind::Charge;
    case SaleStore::Type::Refund: return Kind::Refund;
    case SaleStore::Type::JobCosting: return Kind::JobCosting;
    }
    return Kind::CashSale;
}

// Does nothing unless the sale is a charge, so a refund or job costing is not turned into a cash
// sale by this call.
void Form17::chooseCashSale()
{
    if (m_type != SaleStore::Type::Charge)
        return;
    TransactionType->setCurrentIndex(0);
    typeChosen(0);
}

// Index 1 gives kind 2 (charge) and other indexes give kind 1, but kind 4 is kept whatever is
// picked. m_type is looked at after Recalculate, so the test below sees the type as it stands once
// the choice has been worked through.
void Form17::typeChosen(int index)
{
    RuntimeState& s = app().state();
    if (s.TransactionKind != 4)
        s.TransactionKind = index == 1 ? 2 : 1;
    Recalculate();
    // A charge goes on a customer's account: choosing it asks for the customer each time,
    // except while a stored transaction is printed again.
    if (m_type == SaleStore::Type::Charge && s.RegeneratingTransaction != 1)
        OpenCustomerRegister();
}

void Form17::chooseCashRefund()
{
    CashRefundChoice->setChecked(true);
}

void Form17::clearSaleDiscount()
{
    SaleDiscount->setText(formatMoney(app(), 0));
}

// A charge or refund starts in the transaction details, the other types in the cash box.
// focusAfterDiscount makes the same split.
QWidget* Form17::paymentEntry()
{
    return m_type == SaleStore::Type::Charge || m_type == SaleStore::Type::Refund ? TransactionDetailsText : CashTendered;
}

void Form17::focusCash(bool selectText)
{
    takeKeyboard(CashTendered);
    if (selectText)
        CashTendered->selectAll();
}

void Form17::returnFromPreview()
{
    // Enabling comes first, because a disabled window cannot give the keyboard focus to one of its
    // buttons.
    setEnabled(true);
    activateWindow();
    if (Command3)
        Command3->setFocus();
    update();
}

// ---- Card number -------------------------------------------------------------------------

void Form17::lockForCard(bool locked)
{
    // Everything but the card list and its panel waits while the card is documented, and
    // comes back as it was.
    if (locked) {
        // The list holds the state of one lock. Locking again before unlocking would record
        // widgets that are already disabled, and the unlock would then leave them so.
        m_lockedForCard.clear();
        for (QWidget* w : std::initializer_list<QWidget*>{Frame2, CashTendered, ChequeTendered, CardTendered,
                                                          EftposTendered, OtherTendered, TransactionType, Command3,
                                                          Command6, Command2, Command11, Image2, Command12, Command5,
                                                          Command9, Command13, Command17, Command16, Check2, Check3}) {
            m_lockedForCard.append({w, w->isEnabled()});
            w->setEnabled(false);
        }
        return;
    }
    for (const auto& [w, enabled] : std::as_const(m_lockedForCard))
        if (w)
            w->setEnabled(enabled);
    m_lockedForCard.clear();
}

void Form17::Command11_Click()
{
    App& a = app();
    // Card details need an amount to belong to: zero or a negative amount sends the operator back
    // to the card box before anything is locked or cleared.
    if (!(value(CardTendered) > 0)) {
        a.message(1213, Icon::Information);
        CardTendered->setFocus();
        CardTendered->selectAll();
        return;
    }
    lockForCard(true);
    CardNumber->clear();
    CardTenderDetails->clear();
    a.state().SkipSelectOnFocus = 0;
    // The first type is marked, so that the arrow keys and Enter choose from the keyboard.
    CardTypeList->setCurrentRow(0);
    CardTypeList->show();
    CardTypeList->raise();
    CardTypeList->setFocus();
}

// The row is -1 when Enter is pressed with no type marked; the list then stays open. Otherwise the
// type becomes the start of the card details, and the masked number is added to it later.
void Form17::CardTypeChosen(int row)
{
    if (row < 0)
        return;
    CardTenderDetails->setText(CardTypeList->item(row)->text());
    CardTypeList->hide();
    ValidateCardPanel->show();
    ValidateCardPanel->raise();
    // While the number panel is up its own button is the default one. Both ways out,
    // Command15_Click and Command14_Click, must hand the default back to Command3.
    Command3->setDefault(false);
    Command15->setDefault(true);
    CardNumber->setFocus();
}

void Form17::LeaveCardTypeList()
{
    // Leaving the list without a type is the panel's Cancel before anything was chosen.
    CardTypeList->hide();
    lockForCard(false);
    CardTenderDetails->setFocus();
}

// An empty number is ignored and a refused one is marked for retyping. In both cases the panel
// stays up and the window stays locked, so the way on is a valid number or Command14_Click.
void Form17::Command15_Click()
{
    App& a = app();
    const QString number = CardNumber->text();
    if (number.isEmpty())
        return;
    const CardCheck::Result result = CardCheck::check(number);
    // Set before the result is tested, so it also holds the outcome of a refused number.
    CCNumberOK = int(result);
    if (result != CardCheck::Result::Valid) {
        if (result == CardCheck::Result::Invalid)
            a.messageText(a.text(1216) + QLatin1Char(' ') + number, Icon::Critical, Buttons::Ok, {}, 1216);
        else
            a.message(1277, Icon::Exclamation);
        CardNumber->setFocus();
        CardNumber->selectAll();
        return;
    }
    Command15->setDefault(false);
    Command3->setDefault(true);
    a.messageText(a.text(1214) + QLatin1Char(' ') + number + QLatin1Char(' ') + a.text(1215), Icon::Information,
                  Buttons::Ok, {}, 1214);
    ValidateCardPanel->hide();
    // Only the last four digits are kept, shown, stored and printed.
    CardTenderDetails->setText(CardTenderDetails->text() + QLatin1Char(' ') + CardCheck::masked(number)
                               + QLatin1Char(' '));
    // The box is emptied because hiding the panel would leave the full number in it.
    CardNumber->clear();
    lockForCard(false);
    CardTenderDetails->setFocus();
    CardTenderDetails->end(false);
}

// Cancelling drops the number but keeps the card type already chosen. The added space and the
// cursor at the end let the operator type on behind it.
void Form17::Command14_Click()
{
    Command15->setDefault(false);
    Command3->setDefault(true);
    ValidateCardPanel->hide();
    CardNumber->clear();
    lockForCard(false);
    CardTenderDetails->setText(CardTenderDetails->text() + QLatin1Char(' '));
    CardTenderDetails->setFocus();
    CardTenderDetails->end(false);
}

void Form17::Image2_Click()
{
    App& a = app();
    a.state().CalculatorTargetField = 0; // the drawer is no box the calculator could fill
    SaveTenders();
    CashDrawer::Options options;
    options.caller = this;
    options.reportNotSetUp = false;
    CashDrawer::open(a, options);
    // The window was passed to the drawer as caller; it is enabled again here whatever the outcome
    // of opening.
    setEnabled(true);
}

// Reached by F9 and from the standard discount question in passCompletionCheck. A refused password
// returns before the tenders are touched. Past it, tenders and cash out are zeroed, both in the
// boxes and among the kept tenders, because they were entered against an amount due that the
// discount will change.
void Form17::OpenDiscountCalculator()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.TenderFilledIn = 0;
    s.SkipSelectOnFocus = 0;
    if (a.settings().flag(QStringLiteral("RestrictPriceChanging"))) {
        if (!AdminGuard(a, this)) {
            setEnabled(true);
            focusCashBox();
            return;
        }
        // Past the password the discount may be worked out by hand.
        s.DiscountFromDetails = 1;
    }
    {
        // The flag is raised while the six boxes are zeroed and put back at the closing brace,
        // before the single Recalculate that follows.
        QScopedValueRollback guard(m_recalculating, true);
        for (int i = 0; i < 5; ++i)
            setBox(tender(i), 0.0);
        setBox(CashOutAmount, 0.0);
    }
    clearSavedTenders(a);
    Recalculate();
    showDiscountCalculator();
}

// The percentage goes into RuntimeState, where completionFigures reads it too. Unlike
// OpenDiscountCalculator, this path asks for no password and leaves the tenders alone.
void Form17::OpenStandardDiscount(double percent)
{
    app().state().CustomerStandardDiscount = percent;
    showDiscountCalculator();
}

void Form17::showDiscountCalculator()
{
    App& a = app();
    // Showing this box also makes discountOpen false in completionFigures, which counts the
    // discount as open just while the box is hidden.
    SaleDiscount->show();
    namedLabel("Label4")->show();
    Form58& calculator = a.form<Form58>();
    a.show(calculator);
    setEnabled(false);
}

void Form17::Command13_Click()
{
    app().state().SkipSelectOnFocus = 0;
    // The sign is turned as for the cash fill: -30.00 owing opens the converter with 30.00.
    app().form<CurrConvert>().openForTender(-value(OwingOrChange));
}

void Form17::applyDiscount(double discount)
{
    SaleDiscount->show();
    namedLabel("Label4")->show();
    setBox(SaleDiscount, discount);
    Recalculate();
}

void Form17::focusAfterDiscount()
{
    if (m_type == SaleStore::Type::Charge || m_type == SaleStore::Type::Refund) {
        TransactionDetailsText->setFocus();
        TransactionDetailsText->selectAll();
    } else {
        focusCashBox();
    }
}

void Form17::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // The keys press their buttons, and do nothing while the button is locked.
    case Qt::Key_F9:
        if (Command1->isEnabled())
            OpenDiscountCalculator();
        event->accept();
        return;
    case Qt::Key_F5:
        if (Command6->isEnabled())
            CancelTransaction();
        event->accept();
        return;
    case Qt::Key_F8:
        Image2_Click();
        event->accept();
        return;
    case Qt::Key_F11:
        if (Command2->isEnabled())
            BackToSaleScreen();
        event->accept();
        return;
    case Qt::Key_F12:
        ChargeKey();
        event->accept();
        return;
    case Qt::Key_Escape:
        // The number panel is tested before the type list, here and for Enter, so the key acts on
        // the step in progress. With neither showing, Escape goes to the base class.
        if (ValidateCardPanel->isVisible()) {
            Command14_Click();
            event->accept();
            return;
        }
        if (CardTypeList->isVisible()) {
            LeaveCardTypeList();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ValidateCardPanel->isVisible()) {
            Command15_Click();
            event->accept();
            return;
        }
        // The list's arrow keys move among the card types; Enter chooses the one marked.
        if (CardTypeList->isVisible()) {
            CardTypeChosen(CardTypeList->currentRow());
            event->accept();
            return;
        }
        // Enter typed in a box is OK, the window's default button.
        if (Command3->isEnabled() && !CardTypeList->isVisible()) {
            event->accept();
            CompleteTransaction();
            return;
        }
        break;
    default:
        break;
    }
    Form::keyPressEvent(event);
}

void Form17::OpenCustomerRegister()
{
    // Kept before the register opens, so that the tenders typed so far are not lost while a
    // customer is chosen.
    SaveTenders();
    port<CustomerRegister>(app()).openFromDetails();
}

void Form17::OpenTitlesAndFooters()
{
    App& a = app();
    a.state().SkipSelectOnFocus = 0;
    if (!a.settings().flag(QStringLiteral("SalesPrintingOn"))) {
        a.message(1220, Icon::Information);
        takeKeyboard(CashTendered);
        return;
    }
    openTitlesAndFooters(a, printType(), *this);
}

void Form17::Command17_Click()
{
    openKeypad(app(), *this, 17);
}

void Form17::Image10_Click()
{
    app().state().SkipSelectOnFocus = 0;
    openCalculator(app(), *this, 17);
}

qv::TransactionType Form17::printType() const
{
    switch (m_type) {
    case SaleStore::Type::CashSale: return qv::TransactionType::CashSale;
    case SaleStore::Type::Charge: return qv::TransactionType::Charge;
    case SaleStore::Type::Refund: return qv::TransactionType::Refund;
    case SaleStore::Type::JobCosting: return qv::TransactionType::JobCosting;
    }
    return qv::TransactionType::CashSale;
}

void Form17::showPrintDestination(const QString& text, bool printingOn)
{
    Label25->setText(text);
    Label25->setStyleSheet(QStringLiteral("color: %1; font-weight: bold")
                               .arg(printingOn ? QColor(Qt::darkBlue).name() : warningRed().name()));
    Check2->setEnabled(printingOn);
    Combo2->setEnabled(printingOn);
    Label11->setEnabled(printingOn);
    Command5->setEnabled(printingOn);
    // Must come last: the lines above may enable Check2 and Command5 again, which a reprint keeps
    // locked.
    lockForReprint();
}

void Form17::showDestination(const DestinationDisplay& d)
{
    showPrintDestination(d.label, d.printingOn);
    if (d.copies)
        Combo2->setCurrentText(*d.copies);
}

// Brings the setting, PrintDestination and the label into agreement. PrintByDefault is applied
// first, since it can switch on the printing flag that the rest goes by. With printing off the
// destination is 0; with printing on, a leftover 0 becomes 1.
void Form17::enterPrintDestination()
{
    App& a = app();
    RuntimeState& s = a.state();
    Settings& set = a.settings();
    if (set.flag(QStringLiteral("PrintByDefault")) && !set.flag(QStringLiteral("SalesPrintingOn"))) {
        set.setValue(QStringLiteral("SalesPrintingOn"), true);
        s.PrintDestination = 1;
    }
    const QString copies = set.text(QStringLiteral("PrintCopies")).trimmed();
    {
        // Blocked so that filling in the configured number of copies is not signalled as a choice
        // by the operator.
        const QSignalBlocker block(Combo2);
        Combo2->setCurrentText(copies.isEmpty() ? QStringLiteral("1") : copies);
    }
    if (!set.flag(QStringLiteral("SalesPrintingOn"))) {
        s.PrintDestination = 0;
        showPrintDestination(a.text(746), false);
        return;
    }
    if (s.PrintDestination == 0)
        s.PrintDestination = 1;
    // Destination 1 is printer A and 2 is printer B; other values show text 1067.
    switch (s.PrintDestination) {
    case 1: showPrintDestination(a.text(807) + QStringLiteral(" A ") + a.text(1053), true); break;
    case 2: showPrintDestination(a.text(807) + QStringLiteral(" B ") + a.text(1053), true); break;
    default: showPrintDestination(a.text(1067), true); break;
    }
}

void Form17::Command9_Click()
{
    showDestination(TogglePrinters(app()));
    takeKeyboard();
    focusCashBox();
}

int Form17::copiesToPrint() const
{
    if (!app().settings().flag(QStringLiteral("SalesPrintingOn")))
        return 1;
    // Text that is no whole number, such as "abc", leaves ok false and gives 1, as do "0" and
    // "-2"; " 3 " gives 3.
    bool ok = false;
    const int copies = Combo2->currentText().trimmed().toInt(&ok);
    // No copies would leave the customer without a receipt: at least one is printed.
    return ok && copies >= 1 ? copies : 1;
}

void Form17::Command16_Click()
{
    app().state().SkipSelectOnFocus = 0;
    PreviewTransaction(app(), openSaleFigures());
}

// Gathers the figures for both the preview and the completion. A preview may run in either tax
// view, while CompleteTransaction leaves the inclusive view beforehand, so its fees and discount
// are taken as shown.
OpenSaleFigures Form17::openSaleFigures() const
{
    App& a = const_cast<Form17*>(this)->app();
    OpenSaleFigures f;
    f.type = printType();
    const double incl = value(SaleTotalInclTax);
    const double excl = value(SaleTotalExclTax);
    // The ratio of the totals serves as tax factor: 115.00 over 100.00 gives 1.15, so a fee shown
    // as 2.30 including tax is passed on as 2.00. A zero total gives 1.0, which avoids dividing by
    // zero and leaves the amounts unchanged.
    const double tf = (incl == 0 || excl == 0) ? 1.0 : incl / excl;
    const bool inclusive = taxInclusiveView();
    f.feesExclTax = inclusive ? value(FeesAmount) / tf : value(FeesAmount);
    f.discountExclTax = inclusive ? value(SaleDiscount) / tf : value(SaleDiscount);
    f.cashOut = value(CashOutAmount);
    f.amountDue = value(AmountDue);
    f.amountDueBeforeRounding = value(UnroundedTotal);
    f.received = value(ReceivedAmount);
    f.tenderSummary = PaymentsText->text();
    f.payments = PaymentsText->text();
    // The tick alone is not enough: without a chosen customer there are no details to print.
    f.printCustomer = Check2->isChecked() && m_customer.has_value();
    if (m_customer)
        f.customer = customerByNumber(a, m_customer->customerNo);
    return f;
}

bool Form17::taxInclusiveView() const
{
    return Check204->isChecked();
}

// Expects Check204 to have changed already: the tick tells the new view while fees and discount
// still show the old one. With totals of 115.00 and 100.00, a fee of 2.00 becomes 2.30 on ticking
// and 2.00 again on unticking. Calling it without a change of the tick would convert the amounts a
// second time.
void Form17::ToggleTaxes()
{
    App& a = app();
    const bool inclusive = taxInclusiveView();
    a.settings().setValue(QStringLiteral("TaxToggleOn"), inclusive);
    const double incl = value(SaleTotalInclTax);
    const double excl = value(SaleTotalExclTax);
    const double tf = (incl == 0 || excl == 0) ? 1.0 : incl / excl;
    {
        QScopedValueRollback guard(m_recalculating, true);
        // Fees and discount are converted into the new view; cash out and tenders are not.
        const double factor = inclusive ? tf : 1.0 / tf;
        setBox(FeesAmount, value(FeesAmount) * factor);
        setBox(SaleDiscount, value(SaleDiscount) * factor);
    }
    Frame2->setTitle(a.text(inclusive ? 328 : 260));
    Recalculate();
}

void Form17::ChargeKey()
{
    RuntimeState& s = app().state();
    // Kind 4 cannot be turned into a charge. The type box is disabled by lockPayment and
    // lockForCard, so F12 also does nothing once an EFTPOS amount was sent or while a card is
    // being entered.
    if (s.TransactionKind == 4 || !TransactionType->isEnabled())
        return;
    s.TransactionKind = 2;
    Recalculate();
    // A charge goes on a customer's account: the register comes up to choose one.
    OpenCustomerRegister();
}

} // namespace qv
