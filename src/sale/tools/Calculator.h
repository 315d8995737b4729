#pragma once

#include "platform/Form.h"

#include <QPointer>

#include <map>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class HelpTooltips;

// The pop-up pocket calculator of touch tills: four functions worked strictly left to
// right with one accumulator and one pending operator (no precedence; "=" does not repeat
// the last operation), a display of at most 12 characters. Apply writes the result into
// the box of the opener that last had the focus (`CalculatorTargetField`): as money into
// Transaction Details' tender, cash-out and fees boxes and the discount calculator's
// amount and net total, as typed into the Price Computer's quantity. Opened from a touch
// screen it only calculates. Close writes nothing. Both unload the window, so each
// opening starts with an empty display, accumulator 0 and no pending operator.
class Calculator : public Form
{
    Q_OBJECT
public:
    // Who opened it (`CalculatorCaller`).
    enum Caller { TouchScreen = 1, TransactionDetails = 17, PriceComputer = 55, DiscountCalculator = 58 };
    enum Operator { None = 0, Add = 1, Subtract = 2, Multiply = 3, Divide = 4 };

    explicit Calculator(App& app);
    ~Calculator() override;

    // The calculator picture of `caller`: the caller waits disabled until Apply or Close.
    static void Open(App& app, Form& caller, int callerId);

    void Form_Load() override;
    void Form_Activate() override;

    void cmdNumber_Click(int digit);
    void cmdOperator_Click(int op);
    void cmdDecimal_Click();
    void cmdPlusMinus_Click();
    void cmdClearEntry_Click(); // CE
    void cmdClear_Click();      // C
    void cmdEquals_Click();     // "=": evaluate
    void Backspace();
    void Command1_Click(); // Apply
    void OK_Click();       // Close

    QPushButton* cmdNumber(int digit) const;
    QPushButton* cmdOperator(int op) const;
    double accumulator() const { return m_accumulator; }

    QLineEdit* txtDisplay = nullptr;
    QLabel* Label1 = nullptr; // the pending operator's symbol
    QPushButton* cmdDecimal = nullptr;
    QPushButton* cmdPlusMinus = nullptr;
    QPushButton* cmdClearEntry = nullptr;
    QPushButton* cmdClear = nullptr;
    QPushButton* cmdEquals = nullptr;
    QPushButton* Command1 = nullptr; // Apply
    QPushButton* OK = nullptr;       // Close

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setDisplay(const QString& text);
    // The display as a number; what does not read as one counts as 0.
    double displayValue() const;
    // The keyboard works whichever control has the focus; true when the key was taken.
    bool key(QKeyEvent* event);
    Form* callerWindow() const;
    void returnTo(QWidget* box, const QString& text, bool write);

    std::map<int, QPushButton*> m_numbers;
    std::map<int, QPushButton*> m_operators;
    HelpTooltips* m_tips = nullptr;
    QPointer<Form> m_caller;
    double m_accumulator = 0;
    int m_pending = None;
    bool m_newNumber = false;
};

} // namespace qv
