#pragma once

#include "platform/Form.h"

#include <QPointer>

#include <map>

class QLineEdit;
class QPushButton;

namespace qv {

// The on-screen keypad of touch tills without a keyboard: 51 keys in four typewriter
// rows over an entry line. Opened by a window's TouchPad button after the operator
// touched the box to fill (`KeypadTargetField`); OK writes the typed text into that box,
// as money when the box holds an amount, and hands the keyboard back to the caller;
// Cancel writes nothing. Amount boxes and the card number get the numeric mode (letters
// and symbols disabled), every other box the text mode.
class Keypad : public Form
{
    Q_OBJECT
public:
    explicit Keypad(App& app);

    // The TouchPad button of `caller` (15 Non-Inventory Items, 17 Transaction Details):
    // the caller waits disabled while the keypad is up.
    static void Open(App& app, Form& caller, int callerId);

    void Form_Load() override;
    void Form_Activate() override;

    void EnableAlpha();   // text mode
    void DisableAlpha();  // numeric mode
    void ButtonEtcTexts();
    bool numericMode() const { return m_numeric; }

    // A key by its control number (Command1 .. Command51); null for another number.
    QPushButton* key(int number) const;
    void KeyClick(int number);
    void Command49_Click(); // OK
    void Command50_Click(); // Cancel

    QLineEdit* Text1 = nullptr; // the entry line

private:
    void shift();
    QWidget* callerWindow(int callerId) const;
    // The box of the caller a field number names, and whether it takes money.
    QLineEdit* target(int callerId, int field, bool& money) const;

    std::map<int, QPushButton*> m_keys;
    std::map<int, std::pair<QString, QString>> m_captions; // normal, shifted
    QPointer<Form> m_caller;
    bool m_numeric = false;
};

} // namespace qv
