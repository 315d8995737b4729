#pragma once

#include "platform/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

// Transaction Details: where a sale handed over by Done is paid, or cancelled, or taken
// back to the sale screen.
//
// What stands today: the sale totals handed over by Done (including and excluding tax),
// the cash box that Done focuses, Cancel [F5] (the sale is voided: its lines go, their
// stock comes back) and Back [F11] (the sale stays open on the sale screen). Tenders,
// fees, discount, the amount due and completing the sale are not built yet: OK stays
// disabled and says so, and the discount and amount-due boxes hold 0 out of sight.
class Form17 : public Form
{
    Q_OBJECT
public:
    explicit Form17(App& app);

    void Form_Load() override;

    // Entry from a Done (the touch screens' and the Sales Schedule's): the sale totals
    // take the Price Computer's running totals before the window is shown, so that its
    // activation sees them; the window is shown and enabled, the discount is set again
    // when one was given earlier in the sale, and the cash box is focused with its text
    // selected.
    void OpenFromDone();

    // Cancel [F5]: after the operator confirms, the sale is voided: in one transaction its
    // lines are deleted and their stock is given back. When that fails nothing changes:
    // the operator is told and the sale stays open here. Otherwise the running totals and
    // the current item are cleared and the operator is back at the sale screen (and at
    // the transaction manager, where one is shown). False when the sale was not voided.
    bool CancelTransaction();
    void Command6_Click() { CancelTransaction(); }

    // Back [F11]: to the sale screen with the sale kept; the next Done opens a fresh window.
    void BackToSaleScreen();
    void Command2_Click() { BackToSaleScreen(); }

    // The discount action: re-applies a discount set earlier in the sale (the discount
    // calculator is not built yet, so there is none to re-apply).
    void DCAgain() {}

    QLineEdit* SaleTotalInclTax = nullptr; // Text42
    QLineEdit* SaleTotalExclTax = nullptr; // Text43
    QLineEdit* SaleDiscount = nullptr;     // Text3, negative when a discount is set
    QLineEdit* AmountDue = nullptr;        // answer
    QLineEdit* CashTendered = nullptr;     // Text22
    QLabel* Label1 = nullptr;              // "Incl tax"
    QLabel* Label29 = nullptr;             // "Excl Tax"
    QLabel* Label8 = nullptr;              // "Cash"
    QPushButton* Command3 = nullptr;       // &OK
    QPushButton* Command6 = nullptr;       // &Cancel [F5]
    QPushButton* Command2 = nullptr;       // << &Back [F11]

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void focusCashBox();
    // The sale screen of the mode in force shown, enabled and its entry box focused.
    void showSaleScreen();
};

} // namespace qv
