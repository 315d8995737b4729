#pragma once

#include "core/ports/TillWindow.h"
#include "platform/Form.h"

#include <QPointer>

#include <array>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class PrintCanvas;
class WizardPanel;

// The till (cash drawer) balance: the float, the money added or withdrawn by hand, the
// turnover of the completed sales and the balance that should be in the drawer, and the
// takings by kind since the last till clear. The figures live in the one `Global3` record;
// the window shows them as the record holds them each time it is shown (completions on
// any station add to the record), and every change it makes is added to the record in
// one statement, so that it never writes back an old copy over another station's sales.
class Form18 : public Form, public TillWindow
{
    Q_OBJECT
public:
    explicit Form18(App& app);

    void Form_Load() override;
    void Form_Activate() override;

    // In front of `screen` with the keyboard, so that the float is confirmed before the
    // first sale (showTillOnFirstSaleScreen; while a log-in is pending it waits unseen
    // until ComeForwardIfWaiting); OK (or the close box) hands the keyboard back to the
    // screen's `entry` box.
    void showBeforeSaleScreen(Form& screen, QWidget* entry) override;
    // At start-up the window waits unseen while the log-in is up (the two would cover
    // each other); when the log-in hands the sale screen over, the window, still waiting
    // for its OK, comes in front of it with the keyboard; its OK then hands the keyboard
    // to the screen the log-in chose.
    static void ComeForwardIfWaiting(App& app);

    // The figures of the record into the boxes.
    void LoadFromRecord();

    void ConfirmTillBalance(); // OK: the float set, additions and withdrawals added
    void EmptyTillThing();     // the till clear, after the operator confirms
    void RestoreTillBalances(); // gives back the figures of the last clear, once
    void ToggleTillTakings();  // Details: the takings view and back
    void UnlockTillEntry();    // Modify: the entry boxes (password when till access is restricted)
    // Print (takings view): after the operator confirms, the till report on the printer
    // chosen. False when it was not asked for, cancelled or could not be printed.
    bool PrintTillBalance();
    // The till report as the boxes show it, from the company name to the time printed.
    void drawTillReport(PrintCanvas& canvas) const;

    // The eleven figures, in the record's order.
    static const std::array<const char*, 11>& fieldNames();

    QFrame* Frame1 = nullptr;       // balance boxes
    QLabel* BalanceNote = nullptr;  // what the balance boxes hold
    QLabel* ModifyNote = nullptr;   // under the greyed balance boxes: Modify unlocks them
    QLineEdit* StartBalance = nullptr;
    QLineEdit* Text2 = nullptr;     // addition
    QLineEdit* Text9 = nullptr;     // withdrawal
    QLineEdit* Text1 = nullptr;     // net additions/withdrawals
    QLineEdit* Turnover = nullptr;
    QLineEdit* TillBalance = nullptr;
    QFrame* Frame2 = nullptr;       // takings
    QLabel* TakingsNote = nullptr;  // what the takings boxes hold
    QLineEdit* Text3 = nullptr;     // cash
    QLineEdit* Text4 = nullptr;     // cheque
    QLineEdit* Text6 = nullptr;     // card
    QLineEdit* Text5 = nullptr;     // EFTPOS
    QLineEdit* Text7 = nullptr;     // other
    QLineEdit* Text8 = nullptr;     // invoice
    QLineEdit* Text10 = nullptr;    // tax
    QPushButton* Command2 = nullptr; // OK
    QPushButton* Command1 = nullptr; // Restore Balances
    QPushButton* Command3 = nullptr; // Details
    QPushButton* Command4 = nullptr; // Modify
    QPushButton* Image1 = nullptr;   // Empty Till
    QPushButton* Command5 = nullptr; // Print
    WizardPanel* Frame1000 = nullptr; // the guided-help panel

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    double number(const QLineEdit* box) const;
    std::optional<std::array<double, 11>> readFigures(); // the record's eleven figures
    void leave(); // OK's hand-over: the sale screen it came from, or the log-in
    QPointer<Form> m_saleScreen;  // the sale screen waiting behind the window
    QPointer<QWidget> m_saleEntry; // and its entry box
    std::optional<std::array<double, 11>> m_kept; // the figures before the last clear
    bool m_unlocked = false;
    bool m_waitingForLogIn = false; // brought up at start, not shown until the log-in hands over
};

} // namespace qv
