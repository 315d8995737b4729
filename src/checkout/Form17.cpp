/*
 * Takes the payment for a sale: it works out what is due, received and owing, and gathers the
 * finished sale for storing. `OpenFromDone` fills the boxes from the running totals, after which
 * `Recalculate` derives the other figures from the boxes' text and may change the sale's type,
 * which `applyType` then carries to the controls. `m_recalculating` keeps the boxes written along
 * the way from starting the sum again. The five tenders share one index order throughout: cash,
 * cheque, card, EFTPOS, other. `saleToStore` reads the same boxes and the runtime state, so it has
 * to come after a recalculation.
 */
#include "checkout/Form17.h"

#include "checkout/CashRounding.h"
#include "checkout/Form58.h"
#include "checkout/SaleSums.h"
#include "core/NumericGuards.h"
#include "core/ScreenScaling.h"
#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Controls.h"
#include "sale/items/SaleLine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTimer>

namespace qv {

namespace {

// The saved tenders of the running program.
class SavedTenders : public QObject
{
public:
    explicit SavedTenders(QObject* parent)
        : QObject(parent)
    {
        // The class has no Q_OBJECT, so findChild cannot tell it from another QObject by type. The
        // lookup in `savedTenders` rests on this name, which must stay unique among the App's
        // direct children.
        setObjectName(QStringLiteral("SavedTenders"));
    }
    std::array<double, 5> amounts{};
};

} // namespace

// Created at the first call as a child of the App, so the amounts outlive this window and go with
// the App. The reference stays good for as long.
std::array<double, 5>& Form17::savedTenders(App& app)
{
    auto* kept = app.findChild<SavedTenders*>(QStringLiteral("SavedTenders"), Qt::FindDirectChildrenOnly);
    if (!kept)
        kept = new SavedTenders(&app);
    return kept->amounts;
}

void Form17::clearSavedTenders(App& app)
{
    // 0 stands for nothing kept: `OpenFromDone` brings back only amounts above 0.
    savedTenders(app).fill(0);
}

void Form17::SaveTenders()
{
    std::array<double, 5>& kept = savedTenders(app());
    // An empty or unreadable box is kept as 0.
    for (int i = 0; i < 5; ++i)
        kept[size_t(i)] = value(tender(i));
}

void Form17::Form_Load()
{
    App& a = app();
    ScaleFormToScreen(a, *this);
    TransactionType->clear();
    // The order counts: `applyType` selects entry 0 for a cash sale and entry 1 for a charge.
    TransactionType->addItems({a.text(985), a.text(1031)});
    if (!a.state().LanguageIsDefault)
        applyLanguageTexts();
    // The captions that come from the settings whatever the language.
    const QString chequeWord = a.settings().text(QStringLiteral("ChequeWord"));
    // An empty setting leaves the label with the caption it already has.
    if (!chequeWord.isEmpty())
        Label19->setText(chequeWord);
    const QString other = a.settings().text(QStringLiteral("OtherTenderCaption"));
    Label20->setText(other.isEmpty() ? a.text(660) : other);
    {
        // Signals are blocked so that showing the stored setting is not taken for the operator
        // ticking the box.
        const QSignalBlocker block(Check204);
        Check204->setChecked(a.settings().flag(QStringLiteral("TaxToggleOn")));
    }
    Frame2->setTitle(a.text(Check204->isChecked() ? 328 : 260));
    {
        const QSignalBlocker block(Check3);
        Check3->setChecked(a.settings().flag(QStringLiteral("AskBeforeCompleting")));
    }
    Check4->setChecked(a.settings().flag(QStringLiteral("DespatchedFlag")));
}

// `i` must be 0 to 4 and is not checked. The saved tenders, the stored sale and the payments text
// rely on this order, and `applyType` on 3 being EFTPOS.
QLineEdit* Form17::tender(int i) const
{
    QLineEdit* const boxes[5] = {CashTendered, ChequeTendered, CardTendered, EftposTendered, OtherTendered};
    return boxes[i];
}

QLineEdit* Form17::tenderDetails(int i) const
{
    QLineEdit* const boxes[5] = {CashTenderDetails, ChequeTenderDetails, CardTenderDetails, EftposTenderDetails,
                                 OtherTenderDetails};
    return boxes[i];
}

// Empty or unreadable text counts as 0, so sums can be made while the operator is still typing.
double Form17::value(const QLineEdit* box) const
{
    return readTypedNumber(const_cast<Form17*>(this)->app(), box->text()).value_or(0);
}

SaleSums Form17::saleSums() const
{
    App& a = const_cast<Form17*>(this)->app();
    return SaleSums(a.state().NormalFormat, decimalSymbol(a));
}

void Form17::setBox(QLineEdit* box, const QString& text)
{
    // Setting a line edit's text moves the cursor to the end and drops the selection even when the
    // text is the same, so an unchanged box is left alone.
    if (box->text() != text)
        box->setText(text);
}

// The box holds the amount as the money format shows it, and `value` later reads back that rounded
// figure.
void Form17::setBox(QLineEdit* box, double amount)
{
    setBox(box, formatMoney(app(), amount));
}

SaleStore::Type Form17::currentType() const
{
    return m_type;
}

QString Form17::typeText(SaleStore::Type type) const
{
    App& a = const_cast<Form17*>(this)->app();
    switch (type) {
    case SaleStore::Type::CashSale: return a.text(985);
    case SaleStore::Type::Charge: return a.text(1031);
    case SaleStore::Type::Refund: return a.text(1032);
    case SaleStore::Type::JobCosting: return a.text(681);
    }
    return {};
}

void Form17::OpenFromDone()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.TenderFilledIn = 0;
    {
        // The totals and type are put in place without a recalculation at each box; one call to
        // `Recalculate` follows when they are complete.
        QScopedValueRollback guard(m_recalculating, true);
        // The sale's totals as the sale screen ran them up, whether or not a window showed them.
        SaleTotalInclTax->setText(formatMoney(a, s.RunningTotal));
        SaleTotalExclTax->setText(formatMoney(a, s.RunningExclTax));
        // A refund is not chosen here: it comes out of `Recalculate` when the amount due falls
        // below 0.
        m_type = s.TransactionKind == 4 ? SaleStore::Type::JobCosting
            : s.TransactionKind == 2   ? SaleStore::Type::Charge
                                       : SaleStore::Type::CashSale;
        applyType();
    }
    enterPrintDestination();
    // The conversion currency and the amount due in it.
    Label26->setText(s.ConversionCurrency);
    Recalculate();
    // Tenders kept when the window was left for another come back, with their cents.
    if (s.RegeneratingTransaction != 1) {
        // Brought back after `Recalculate`, which settles the type: `applyType` empties and
        // disables the tenders of a sale that is not a cash sale. A tender disabled by now, such
        // as EFTPOS with sending off, is not restored.
        const std::array<double, 5> kept = savedTenders(a);
        for (int i = 0; i < 5; ++i) {
            if (kept[size_t(i)] > 0 && tender(i)->isEnabled())
                setBox(tender(i), kept[size_t(i)]);
        }
    }
    // The caption names the sale (a job costing under its own title), its station and slot.
    setWindowTitle(a.text(m_type == SaleStore::Type::JobCosting ? 318 : 259) + QLatin1Char(' ')
                   + QString::number(s.CurrentRefNumber) + QLatin1Char(' ') + a.text(319) + QLatin1Char(' ')
                   + QString::number(s.CurrentStn) + QStringLiteral(" - ") + s.CurrentSimulDetail);
    // Goods go out with the sale, and come back with a refund: ticked at every entry.
    Check4->setText(a.text(m_type == SaleStore::Type::Refund ? 770 : 805));
    // Overrules the setting that `Form_Load` put in the box, and the setting is then brought into
    // line.
    Check4->setChecked(true);
    a.settings().setValue(QStringLiteral("DespatchedFlag"), true);
    if (a.settings().flag(QStringLiteral("AlwaysShowOwingRounded")) && s.RegeneratingTransaction != 1)
        ShowOwingRounded();
    a.show(*this);
    // The window may still be disabled from an earlier use, as the currency convertor disables it
    // while open.
    setEnabled(true);
    ShowWizardPanel();
    repaint();
    focusCashBox();
    if (reprinting()) {
        enterReprint();
    } else if (a.settings().flag(QStringLiteral("QuickSell"))) {
        // Once the sale screen's Done has finished handing over, as an activation runs.
        QMetaObject::invokeMethod(this, [this] { QuickSell(); }, Qt::QueuedConnection);
    }
}

void Form17::QuickSell()
{
    // Checked again because the call was queued: by the time it runs the window may have been
    // hidden or disabled.
    if (!isVisible() || !isEnabled() || reprinting())
        return;
    if (m_type == SaleStore::Type::CashSale) {
        // The owing in cash: as shown (rounded when the owing is shown rounded), or the
        // amount due when cash is not rounded; a cash tender rounded up is made whole.
        const bool roundingOff = app().settings().flag(QStringLiteral("CashRoundingOff"));
        // Owing is negative in its box, so the sign is turned: -10.00 shown becomes a cash tender
        // of 10.00.
        setBox(CashTendered, roundingOff ? value(AmountDue) : -value(OwingOrChange));
        if (value(OwingOrChange) < 0)
            setBox(CashTendered, value(AmountDue));
    }
    // A charge, refund or job costing arrives here without a tender.
    CompleteTransaction();
}

SaleStore::Sale Form17::saleToStore() const
{
    App& a = const_cast<Form17*>(this)->app();
    const RuntimeState& s = a.state();
    SaleStore::Sale sale;
    sale.stn = s.CurrentStn;
    sale.refNumber = s.CurrentRefNumber;
    sale.userName = s.CurrentUserName;
    // A sale without a customer is stored with an empty customer number.
    sale.customer = s.SaleCustomer.isValid() ? s.SaleCustomer.toString() : QString();
    sale.when = QDateTime::currentDateTime();
    sale.type = m_type;
    sale.typeText = typeText(m_type);
    sale.cashRefund = CashRefundChoice->isChecked();
    sale.regenerating = s.RegeneratingTransaction == 1;
    sale.orderNo = CustomerOrderNumber->text();
    sale.despatched = Check4->isChecked();

    const double incl = value(SaleTotalInclTax);
    const double excl = value(SaleTotalExclTax);
    // The ratio of the totals with and without tax: 115 and 100 give 1.15. When either total is 0
    // the factor is 1, which avoids a division by 0 and leaves fees and discount untaxed.
    const double tf = (incl == 0 || excl == 0) ? 1.0 : incl / excl;
    const double fees = value(FeesAmount);
    const double discount = value(SaleDiscount);
    const double runningTax = s.RunningTotal - s.RunningExclTax;
    // Fees and discount carry tax at the sale's average rate. With totals of 115 and 100, a fee of
    // 10 and no discount, this is 15 + 1.5 = 16.5.
    sale.netTax = runningTax + (tf - 1) * fees + (tf - 1) * discount;
    sale.tax1 = s.RunningInclTax1 - s.RunningExclTax;
    // The second tax is what remains of the running tax after the first, so the two add up to it.
    // Totals of 100 without tax, 105 with the first tax and 112 with both give 5 and 7.
    sale.tax2 = runningTax - (s.RunningInclTax1 - s.RunningExclTax);
    sale.totalPriceTaxed = s.RunningTotal;
    sale.grossTaxed = value(GrossAmount) * tf;
    sale.gross = s.RunningExclTax + fees;
    sale.discount = discount;
    sale.net = value(NetAmount);
    sale.discountTaxed = discount * tf;
    sale.netTaxed = sale.net * tf;
    sale.otherTaxed = fees * tf;
    sale.cashOut = value(CashOutAmount);
    sale.fees = fees;
    sale.amountDue = value(AmountDue);
    sale.tax1Diff = s.Tax1DiffTotal;
    sale.tax2Diff = s.Tax2DiffTotal;
    sale.taxToggled = 0;
    sale.profit = s.RunningProfit;
    // A cash sale stores the text built by `rebuildPayments`, with its tenders; the other types
    // have no tenders to name and store the details alone.
    sale.payments = m_type == SaleStore::Type::CashSale ? PaymentsText->text() : TransactionDetailsText->text();
    sale.received = value(ReceivedAmount);
    sale.outstanding = sale.amountDue - sale.received;
    // The same order as in `tender`, or an amount would be stored under another kind of payment.
    SaleStore::Tender* tenders[5] = {&sale.cash, &sale.cheque, &sale.card, &sale.eftpos, &sale.other};
    for (int i = 0; i < 5; ++i)
        *tenders[i] = SaleStore::Tender{value(tender(i)), tenderDetails(i)->text()};
    sale.details = TransactionDetailsText->text();
    sale.owingOrChange = value(OwingOrChange);
    // A reprint is not posted, since that would enter the sale in the customer's account a second
    // time. Job costings and sales without a chosen customer get no posting either.
    if (s.CustomerChosenForSale == 1 && m_customer && m_type != SaleStore::Type::JobCosting && !sale.regenerating) {
        SaleStore::Posting posting = *m_customer;
        // A refund counts as paid only when given in cash. isVisible is false while the window
        // itself is hidden, so the choice is seen only with the window up.
        posting.paid = m_type == SaleStore::Type::CashSale
            || (m_type == SaleStore::Type::Refund && Frame5->isVisible() && CashRefundChoice->isChecked());
        sale.posting = posting;
    }
    return sale;
}

bool Form17::reprinting() const
{
    return const_cast<Form17*>(this)->app().state().RegeneratingTransaction == 1;
}

void Form17::ShowWizardPanel()
{
    App& a = app();
    RuntimeState& s = a.state();
    // A topic on this list ends the guide altogether, not just its panel: with `WizardActive` at 0
    // later calls return early.
    if (wizardTopicIs(a, s.WizardTopic, saleEntryTopicsNotServed())) {
        s.WizardActive = 0;
        Frame1000->hide();
        return;
    }
    if (s.WizardActive != 1)
        return;
    // The first steps bring the panel forward; later ones only refresh it.
    if (s.WizardStep == 1 || s.WizardStep == 2)
        Frame1000->showAndRefresh();
    else
        Frame1000->update();
    Frame1000->applyStepFontSize(s.ScreenScaleX);
    Frame1000->setCaption(s.WizardTopic);
    Frame1000->setStepText(wizardParagraphs(a, {1729, 1730, 1731, 1732, 1733, 1734, 1735, 1736}));
}

void Form17::changeEvent(QEvent* event)
{
    // Another window in front hides the panel.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && Frame1000)
        Frame1000->hide();
    Form::changeEvent(event);
}

void Form17::applyType()
{
    App& a = app();
    RuntimeState& s = a.state();
    const SaleStore::Type t = m_type;
    const bool cash = t == SaleStore::Type::CashSale;
    // The guard puts back the value it found, so a caller that had recalculation held off still
    // has it held off afterwards.
    QScopedValueRollback guard(m_recalculating, true);
    {
        const QSignalBlocker block(TransactionType);
        if (t == SaleStore::Type::CashSale || t == SaleStore::Type::Charge) {
            TransactionType->setCurrentIndex(t == SaleStore::Type::Charge ? 1 : 0);
        } else {
            // Refund and job costing are not in the list: the box shows them as its text.
            TransactionType->setPlaceholderText(typeText(t));
            TransactionType->setCurrentIndex(-1);
        }
    }
    // The operator can switch only between cash sale and charge. A refund follows from the amount
    // due and a job costing from the kind of transaction.
    TransactionType->setEnabled(t == SaleStore::Type::CashSale || t == SaleStore::Type::Charge);
    Frame5->setVisible(t == SaleStore::Type::Refund && s.RegeneratingTransaction != 1);
    const bool eftposOn = a.settings().flag(QStringLiteral("SendToEftpos"));
    for (int i = 0; i < 5; ++i) {
        // Only a cash sale takes tenders. Amounts left from before are set to 0, or they would
        // still count as received.
        if (!cash)
            setBox(tender(i), 0.0);
        // The EFTPOS tender, its details and its label only while it goes to a terminal.
        tender(i)->setEnabled(cash && (i != 3 || eftposOn));
        tenderDetails(i)->setEnabled(cash && (i != 3 || eftposOn));
        tenderDetails(i)->setVisible(cash);
    }
    for (QLabel* l : {Label8, Label19, Label20})
        l->setEnabled(cash);
    namedLabel("Label21")->setEnabled(cash && eftposOn);
    Command11->setEnabled(cash);
    Command1->setEnabled(t != SaleStore::Type::Refund);
    Command13->setEnabled(cash);
    const bool charges = t != SaleStore::Type::Refund;
    FeesAmount->setEnabled(charges);
    CashOutAmount->setEnabled(charges);
    OwingOrChange->setEnabled(t != SaleStore::Type::JobCosting);
    // Comes last so that the enabling above does not undo what it sets.
    lockForReprint();
}

void Form17::Recalculate()
{
    // Writing the boxes below can lead back here; the flag ends such a nested call at once.
    if (m_recalculating)
        return;
    QScopedValueRollback guard(m_recalculating, true);
    App& a = app();
    RuntimeState& s = a.state();
    for (QLineEdit* box : {FeesAmount, CashOutAmount, CashTendered, ChequeTendered, CardTendered, EftposTendered,
                           OtherTendered}) {
        // Emptied amounts get a visible 0, the value they count as anyway.
        if (box->text().isEmpty())
            box->setText(QStringLiteral("0"));
    }
    const SaleSums sums = saleSums();
    const SaleSums::Charges charges = sums.charges(value(SaleTotalInclTax), value(SaleTotalExclTax), value(FeesAmount),
                                                   value(SaleDiscount), value(CashOutAmount), taxInclusiveView());
    setBox(GrossAmount, charges.gross);
    setBox(NetAmount, charges.net);
    setBox(UnroundedTotal, charges.unrounded);

    const bool roundingOn = s.CashRoundingMode >= 1 && s.CashRoundingMode <= 3;
    // A mode outside 1 to 3 means no rounding, and the unit is then passed as 0.
    const double roundingUnit = roundingOn ? a.settings().number(QStringLiteral("CashRoundingUnit")) : 0;
    // A change of type can change the tenders, which calls for a second round. A cash sale whose
    // due comes to -5.00 turns into a refund, `applyType` empties its tenders, and the second
    // round works out the payment with zeros. The limit of two rules out an endless switch between
    // types.
    for (int pass = 0; pass < 2; ++pass) {
        std::array<double, 5> tenders{};
        for (int i = 0; i < 5; ++i)
            tenders[size_t(i)] = value(tender(i));
        const SaleSums::Payment payment =
            sums.payment(charges.unrounded, tenders, m_type, s.CashRoundingMode, roundingUnit);
        setBox(AmountDue, payment.due);
        // The type follows the amount due: below 0 it is a refund, else the kind's type.
        const SaleStore::Type t = SaleSums::typeFor(s.TransactionKind, payment.due);
        if (t != m_type) {
            m_type = t;
            // The flag is lowered because `applyType` has its own guard, and raised again for the
            // rest of this sum; `guard` clears it at the end.
            m_recalculating = false;
            applyType();
            m_recalculating = true;
            continue; // the tenders may have changed
        }
        setBox(ReceivedAmount, payment.received);
        break;
    }
    // Read back from the box so that the balance is struck on the amount the operator sees.
    const double due = value(AmountDue);
    const SaleSums::Balance balance = sums.balance(due, value(ReceivedAmount), charges.exclTax);
    setBox(OwingOrChange, balance.owingOrChange);
    // Below 0 the customer still owes; from 0 up the box shows change. Caption and colour follow
    // the sign.
    const bool owes = balance.owingOrChange < 0;
    Label2->setText(owes ? a.text(802) : a.text(2192));
    const QString colour = owes ? QStringLiteral("#FF8080") : QStringLiteral("#8080FF");
    OwingOrChange->setStyleSheet(QStringLiteral("background-color: %1").arg(colour));
    TotalExclTax->setText(sums.text(charges.exclTax));
    TaxAmount->setText(sums.text(balance.tax));
    // A rate of 0 means there is nothing to convert by, and the label keeps its text.
    if (s.ConversionRate != 0)
        Label27->setText(formatAlternativeMoney(a, due * s.ConversionRate));
    // OK reads "Next" while an EFTPOS amount waits to be sent.
    const bool eftposWaiting = value(EftposTendered) > 0 && !m_eftposSent;
    Command3->setText(eftposWaiting ? a.text(100) : a.text(1));
    // Last, because the text lists the tenders as the type and the sums have left them.
    rebuildPayments();
}

void Form17::rebuildPayments()
{
    App& a = app();
    // The words stand in the order of `tender`, whose index picks them below.
    const QString words[5] = {a.text(656), a.settings().text(QStringLiteral("ChequeWord")), a.text(658), a.text(659),
                              a.settings().text(QStringLiteral("OtherTenderCaption")).isEmpty()
                                  ? a.text(660)
                                  : a.settings().text(QStringLiteral("OtherTenderCaption"))};
    QString lines;
    for (int i = 0; i < 5; ++i) {
        const double amount = value(tender(i));
        // A tender of 0 or less is not mentioned, even if details were typed for it.
        if (amount > 0) {
            lines += words[i] + QLatin1Char(' ') + tenderDetails(i)->text() + QStringLiteral(": ")
                + a.state().CurrencySymbol + formatMoney(a, amount) + QStringLiteral(", ");
        }
    }
    // The customer line heads the payments text: "Customer 12 Brown: ".
    const QString customer = m_customer ? a.text(1029) + QLatin1Char(' ') + m_customer->customerNo + QLatin1Char(' ')
            + m_customer->surname + QStringLiteral(": ")
                                        : QString();
    const QString payments = customer + lines + QLatin1Char(' ') + TransactionDetailsText->text();
    if (PaymentsText->text() != payments)
        PaymentsText->setText(payments);
}

void Form17::applyChequeFee()
{
    App& a = app();
    const double fee = a.settings().number(QStringLiteral("DefaultChequeFee"));
    // Without a default fee the fees box is left to the operator. With one, this method owns the
    // box and also overwrites an amount typed by hand.
    if (fee == 0)
        return;
    // The fee is written with recalculation held off, so the totals take it in only when
    // `Recalculate` runs afterwards.
    QScopedValueRollback guard(m_recalculating, true);
    if (value(ChequeTendered) > 0) {
        // A reprint keeps the fees the sale was stored with.
        if (a.state().RegeneratingTransaction != 1)
            setBox(FeesAmount, fee);
    } else {
        setBox(FeesAmount, 0.0);
    }
}

// Changes only what the owing box shows; the amount due stays as it is and the next `Recalculate`
// writes the box afresh.
void Form17::ShowOwingRounded()
{
    App& a = app();
    const RuntimeState& s = a.state();
    const double received = value(ReceivedAmount);
    // Nothing received counts as paid all in cash.
    const bool pureCash = m_type == SaleStore::Type::CashSale
        && formatMoney(a, value(CashTendered)) == formatMoney(a, received);
    if (pureCash && s.CashRoundingMode >= 1 && s.CashRoundingMode <= 3) {
        const double rounded = CashRounding::round(
            value(UnroundedTotal), CashRounding::Mode(s.CashRoundingMode),
            CashRounding::unitOf(a.settings().number(QStringLiteral("CashRoundingUnit"))), s.NormalFormat);
        // Shown negative as money owed: a total of 10.02 rounded to the nearest 0.05 appears as
        // -10.00.
        setBox(OwingOrChange, -rounded);
    } else if (received != 0) {
        setBox(OwingOrChange, UnroundedTotal->text());
    }
}

void Form17::flashOwing()
{
    // Three flashes: light yellow, then light grey, 300 ms each; then its own colour again.
    runSteps(6, 300, [this](int step) {
        // Step 6 comes after the six coloured ones, 0 to 5, and closes the flash: `Recalculate`
        // sets the colour that fits the balance.
        if (step >= 6) {
            Recalculate();
            return;
        }
        OwingOrChange->setStyleSheet(step % 2 == 0 ? QStringLiteral("background-color: #FFFF80")
                                                   : QStringLiteral("background-color: #C0C0C0"));
    });
}

// Calls `step` with 0 up to and including `steps`, so 6 gives seven calls; the last one is for
// tidying up. Step 0 runs before this method returns, the others from the timer.
void Form17::runSteps(int steps, int intervalMs, std::function<void(int)> step)
{
    // One sequence runs at a time: a new one replaces the old, which then does not get its closing
    // call.
    stopSteps();
    m_steps = std::move(step);
    m_stepCount = steps;
    m_step = 0;
    if (!m_stepTimer) {
        m_stepTimer = new QTimer(this);
        connect(m_stepTimer, &QTimer::timeout, this, [this] {
            if (!m_steps)
                return;
            const int step = m_step++;
            // A copy is called because `stopSteps` clears `m_steps` before the last step runs, and
            // a step may start another sequence.
            const auto action = m_steps;
            if (m_step > m_stepCount)
                stopSteps();
            action(step);
        });
    }
    m_stepTimer->start(intervalMs);
    // The first step at once.
    const int first = m_step++;
    m_steps(first);
}

void Form17::stopSteps()
{
    // The timer is kept for the next sequence. Clearing the function also lets go of what it
    // captured.
    if (m_stepTimer)
        m_stepTimer->stop();
    m_steps = nullptr;
}

} // namespace qv
