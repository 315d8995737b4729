#pragma once

#include "core/ports/Registers.h"
#include "registers/RegisterForm.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qv {

// The Customer Register: the register window for customers, with the receipts panel
// (money taken on account or paid back), the account history, Update Balance, the trash
// of postings, and the hand-over of the chosen customer to the sale (OK) or none (Cancel).
class Form11 : public RegisterForm, public CustomerRegister
{
    Q_OBJECT
public:
    explicit Form11(App& app);

    void Form_Load() override;
    void Form_Activate() override;
    void leaveUnread() override { Command7_Click(); }
    bool leavesWhenUnread() const override;

    // Opened from Transaction Details' Customers button: the register in front of the
    // disabled Transaction Details.
    static void OpenFromDetails(App& app);
    void openFromDetails() override { OpenFromDetails(app()); }
    void returnFromCanvas() override { backFromCanvas(); }
    // Opened from the Main Menu.
    static void OpenFromMenu(App& app);

    // OK: the current customer is handed to the sale of Transaction Details; opened from
    // the Main Menu, back to the sale screen with nobody handed. With no current customer
    // nobody is assigned (a beep).
    void Command1_Click();
    // Cancel: no customer for the sale of Transaction Details; opened from the Main Menu,
    // back to the sale screen, the sale as it was.
    void Command7_Click();

    // Receipting (`Command16`): the receipts panel.
    void Command16_Click();
    void ReceivedChanged();    // Text27 change
    bool PostReceipt();        // Apply and OK share it; false when nothing could be stored
    void Command18_Click();    // Apply
    void Command11_Click();    // panel OK
    void Command12_Click();    // panel Close
    // Update Balance (`Command4`): the balance from the account's postings. A balance that
    // the postings do not explain (brought in with no postings behind it, or kept by the
    // postings' own running balance) is stored over only when the operator says so.
    void Command4_Click();
    // The same on the register's activation, which keeps such a balance without asking.
    void UpdateBalance(bool ask);
    // Trash (`Image3`): the postings of this account or of all, and their balances.
    void Image3_Click();
    // History on the canvas (`Command14`) or the printer (`Command17`). False when a
    // posting could not be read (told): the history drawn is not the account's whole.
    void Command14_Click();
    void Command17_Click();
    bool drawHistory(PrintCanvas& canvas, bool toPrinter);
    // A regenerated sale: its stored discount, cash out, fees, tenders and their details,
    // details and payments text back into Transaction Details, and its sale date.
    void RecallRegenerated();

    QPushButton* Command7 = nullptr; // Cancel
    QGroupBox* Frame6 = nullptr;     // receipts panel
    QLineEdit* Text25 = nullptr;     // date
    QLineEdit* Text26 = nullptr;     // details
    QLineEdit* Text27 = nullptr;     // received
    QLineEdit* Text28 = nullptr;     // balance to date
    QLineEdit* Text29 = nullptr;     // new balance
    QLabel* Label24 = nullptr;       // debt / credit
    QCheckBox* Check5 = nullptr;     // Layby?
    QCheckBox* Check3 = nullptr;     // trash only this customer
    QToolButton* Image3 = nullptr;   // trash
    QPushButton* Command18 = nullptr; // Apply
    QPushButton* Command11 = nullptr; // OK
    QPushButton* Command12 = nullptr; // Close
    QPushButton* Command14 = nullptr; // View History
    QPushButton* Command17 = nullptr; // Print History
    QLineEdit* Text35 = nullptr;      // history start date
    QLineEdit* Text36 = nullptr;      // history end date

protected:
    void enableHandOver(bool on) override;
    // A resize does nothing but clear the flag of a canvas that ran over or of the window's
    // scaling, so that neither is left for the supplier register's next resize.
    void resizeEvent(QResizeEvent* event) override;

private:
    // Puts the register on the regenerated sale's customer; false when there is none.
    bool findRegeneratedCustomer();
    void closePanel();
    // The register opened from the Main Menu left by OK or Cancel (unloaded): the sale
    // screen has the keyboard again.
    void backToTheSaleScreen(bool cancelled);
    void colourBySign(QLineEdit* box);
};

} // namespace qv
