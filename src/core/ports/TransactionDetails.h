#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace qv {

class Form;

// Transaction Details (where a sale handed over by Done is paid and completed) as the
// windows around it see it: the sale screens that hand a sale over, the customer register
// that hands a customer back, and the windows it waits behind. Reached through
// port<TransactionDetails>(app), or loadedPort when only an open sale matters.
class TransactionDetails
{
public:
    virtual ~TransactionDetails() = default;
    virtual Form& detailsWindow() = 0;

    // Entry from a Done: the sale's totals in, the window shown with the keyboard in the
    // cash box.
    virtual void OpenFromDone() = 0;
    // A regenerated sale's stored payment back into the boxes; false when its summary is
    // not stored.
    virtual bool RecallStoredSale() = 0;

    // The cash box takes the keyboard, its text selected when `selectText`.
    virtual void focusCash(bool selectText) = 0;
    // Back from the print preview: enabled and active, with the keyboard on OK.
    virtual void returnFromPreview() = 0;

    // What the customer register reads and hands back.
    virtual double amountDue() const = 0;
    virtual void CustomerChosen(const QString& customerNo, const QString& surname, const QString& company,
                                qint64 customerRow)
        = 0;
    virtual void CustomerCleared() = 0;
    virtual void OpenStandardDiscount(double percent) = 0;
    // Print Customer? ticked or not.
    virtual void setPrintCustomer(bool print) = 0;
    // The kind of the transaction, known by itself and never by the words its list shows
    // (a refund, whose amount due is below 0, is not in the list at all).
    enum class Kind { CashSale, Charge, Refund, JobCosting };
    virtual Kind transactionKind() const = 0;
    // A charge made a cash sale again, as choosing Cash Sale in the type list does.
    virtual void chooseCashSale() = 0;
    // A refund paid back in cash rather than to the account.
    virtual void chooseCashRefund() = 0;
    // The discount box back to nothing (a regenerated sale recalls its own after this).
    virtual void clearSaleDiscount() = 0;
    // Where the keyboard goes after a customer hand-over: the details box of a charge or a
    // charge refund, else the cash box.
    virtual QWidget* paymentEntry() = 0;
    // The box a field number names, where the on-screen keypad and the calculator write
    // (1 the details, 2 cash out, 5 fees, 22..26 the tenders, 28..31 and 45 their details,
    // 48 the card number, 49 the order number); nullptr for another number.
    virtual QLineEdit* fieldBox(int field) = 0;
};

} // namespace qv
