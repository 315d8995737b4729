/*
 * Builds an on-screen keyboard from a key table and carries what is typed on it back into a box of
 * the window that opened it. Open records the caller's id in the runtime state, disables the
 * caller and shows the form; Form_Activate reads that id and KeypadTargetField to choose which
 * keys work. KeypadTargetField has to be set before Open, since nothing here sets it. Clicks run
 * through KeyClick, which edits Text1 or passes on to shift, OK or Cancel. OK and Cancel unload
 * the form and re-enable a caller with id 15 or 17.
 */
#include "sale/tools/Keypad.h"
#include "sale/tools/TouchTools.h"

#include "core/NumericGuards.h"
#include "core/ScreenScaling.h"
#include "core/data/App.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"
#include "core/ports/TransactionDetails.h"
#include "sale/tools/Form15.h"

#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace qv {

namespace {

struct KeyDef
{
    // The number in the control's name, not the character typed: the "4" key is 13, while 4 is
    // Backspace.
    int number;
    const char* normal;
    const char* shifted; // nullptr: the key does not change with Shift
};

// The four rows, left to right.
const std::vector<std::vector<KeyDef>>& rows()
{
    static const std::vector<std::vector<KeyDef>> r{
        {{1, "1", "!"}, {2, "2", "@"}, {3, "3", "#"}, {13, "4", "$"}, {12, "5", "%"}, {11, "6", "^"},
         {10, "7", "&&"}, {9, "8", "*"}, {8, "9", "("}, {7, "0", ")"}, {6, "-", "_"}, {5, "=", "+"},
         {4, "BkSp", nullptr}},
        {{26, "q", "Q"}, {25, "w", "W"}, {24, "e", "E"}, {23, "r", "R"}, {22, "t", "T"}, {21, "y", "Y"},
         {20, "u", "U"}, {18, "i", "I"}, {14, "o", "O"}, {15, "p", "P"}, {16, "[", "{"}, {17, "]", "}"},
         {19, "\\", "|"}},
        {{37, "a", "A"}, {36, "s", "S"}, {35, "d", "D"}, {34, "f", "F"}, {33, "g", "G"}, {32, "h", "H"},
         {31, "j", "J"}, {30, "k", "K"}, {29, "l", "L"}, {28, ";", ":"}, {27, "'", "\""}, {51, "Space", nullptr}},
        {{48, "Shift", nullptr}, {47, "z", "Z"}, {46, "x", "X"}, {45, "c", "C"}, {44, "v", "V"}, {43, "b", "B"},
         {42, "n", "N"}, {41, "m", "M"}, {38, ",", "<"}, {39, ".", ">"}, {40, "/", "?"}, {50, "&Cancel", nullptr},
         {49, "&OK", nullptr}}};
    return r;
}

// A key's width in twips. As on a keyboard, the row ends are wider than a character key
// and every row is as long as the others: Backspace, backslash, Space, and Cancel and OK,
// which hold their longest captions ("Cancelar") on the smallest screen.
double keyWidth(int number)
{
    // Each row adds up to 8040 twips, the width of the entry line: twelve keys of 600 and one of
    // 840 in the first two, eleven of 600 plus Space at 1440 in the third, eleven of 600 plus two
    // of 720 in the last. Changing one width puts its row out of line.
    switch (number) {
    case 4:
    case 19: return 840;
    case 51: return 1440;
    case 49:
    case 50: return 720;
    default: return 600;
    }
}

// The keys the numeric mode disables besides one decimal key: "=", the letters, the
// brackets, backslash, semicolon, quote, Space, Shift and "/".
const QList<int>& alphaKeys()
{
    // EnableAlpha and DisableAlpha dereference key(n) unchecked, so each number here must also
    // stand in rows(). The digits, minus, Backspace, OK, Cancel and one decimal key are what stays
    // usable.
    static const QList<int> k{5,  26, 25, 24, 23, 22, 21, 20, 18, 14, 15, 16, 17, 19, 37, 36, 35, 34, 33,
                              32, 31, 30, 29, 28, 27, 51, 48, 47, 46, 45, 44, 43, 42, 41, 40};
    return k;
}

// The fields of Transaction Details whose boxes take money: the five tenders, cash out
// and fees.
bool transactionDetailsMoneyField(int field)
{
    return (field >= 22 && field <= 26) || field == 2 || field == 5;
}

} // namespace

Keypad::Keypad(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Keypad"));
    setWindowTitle(QStringLiteral("TouchPad"));
    setTwipGeometry(600, 3000, 8400, 2700);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    setTwipGeometry(Text1, 120, 60, 8040, 360);

    double top = 480;
    for (const auto& row : rows()) {
        double left = 120;
        for (const KeyDef& k : row) {
            auto* b = new QPushButton(QString::fromUtf8(k.normal), this);
            b->setObjectName(QStringLiteral("Command%1").arg(k.number));
            b->setAutoDefault(false);
            b->setFocusPolicy(Qt::NoFocus); // the entry line keeps the keyboard
            // Keys fill their pitch and meet edge to edge: none lies over its neighbour.
            const double width = keyWidth(k.number);
            setTwipGeometry(b, left, top, width, 480);
            left += width;
            m_keys[k.number] = b;
            // Captions are kept apart from the buttons, because shift rewrites the button text. An
            // empty second caption marks a key that shift leaves alone, which also preserves the
            // texts set by ButtonEtcTexts.
            m_captions[k.number] = {QString::fromUtf8(k.normal), k.shifted ? QString::fromUtf8(k.shifted) : QString()};
            const int n = k.number;
            connect(b, &QPushButton::clicked, this, [this, n] { KeyClick(n); });
        }
        top += 480;
    }
    // The close box goes the Cancel way; closing without it would leave the caller disabled.
    setCloseBoxAction([this] { Command50_Click(); });
}

void Keypad::Form_Load()
{
    ScaleFormToScreen(app(), *this);
    ButtonEtcTexts();
}

void Keypad::ButtonEtcTexts()
{
    App& a = app();
    setWindowTitle(a.text(331).remove(QLatin1Char('&')));
    // The keys that name what they do; the others show the characters they type.
    for (const auto& [number, text] : {std::pair{4, 2506}, std::pair{48, 2507}, std::pair{51, 2508}, std::pair{50, 2515}}) {
        if (QPushButton* b = key(number))
            b->setText(a.text(text));
    }
}

QPushButton* Keypad::key(int number) const
{
    const auto it = m_keys.find(number);
    return it == m_keys.end() ? nullptr : it->second;
}

void openKeypad(App& app, Form& caller, int callerId)
{
    Keypad::Open(app, caller, callerId);
}

void Keypad::Open(App& app, Form& caller, int callerId)
{
    app.state().KeypadCaller = qint16(callerId);
    caller.setEnabled(false);
    Keypad& k = app.form<Keypad>();
    // Held in a QPointer, so it turns null if the caller is destroyed while the keypad is up;
    // callerWindow then looks the window up by id.
    k.m_caller = &caller;
    app.show(k);
    app.handOver(k, k.Text1);
}

void Keypad::Form_Activate()
{
    const RuntimeState& s = app().state();
    const int field = s.KeypadTargetField;
    // Field 48 of caller 17 gets the numeric keys but is no money field, so OK writes its digits
    // as typed instead of formatting them as an amount.
    const bool numeric = s.KeypadCaller == 15 ? QList<int>{3, 4, 7, 9}.contains(field)
                                              : QList<int>{22, 23, 24, 25, 26, 2, 5, 48}.contains(field);
    if (numeric)
        DisableAlpha();
    else
        EnableAlpha();
}

void Keypad::EnableAlpha()
{
    m_numeric = false;
    for (int n : alphaKeys())
        key(n)->setEnabled(true);
    key(38)->setEnabled(true);
    key(39)->setEnabled(true);
}

void Keypad::DisableAlpha()
{
    m_numeric = true;
    for (int n : alphaKeys())
        key(n)->setEnabled(false);
    const bool comma = decimalSymbol(app()) == QLatin1Char(',');
    key(38)->setEnabled(comma);
    key(39)->setEnabled(!comma);
}

void Keypad::shift()
{
    // The caption of key 1 is the shift state; there is no separate flag. While it shows "1" a
    // press switches to the shifted set, and while it shows "!" a press switches back, so Shift
    // stays on until pressed again.
    const bool toNormal = key(1)->text() != QLatin1String("1");
    for (const auto& [n, captions] : m_captions) {
        if (captions.second.isEmpty())
            continue;
        key(n)->setText(toNormal ? captions.first : captions.second);
    }
}

void Keypad::KeyClick(int number)
{
    QPushButton* b = key(number);
    if (!b || !b->isEnabled())
        return;
    switch (number) {
    case 4: // BkSp
        // chopped needs a count no larger than the text's length, hence 0 for an empty line.
        Text1->setText(Text1->text().chopped(Text1->text().isEmpty() ? 0 : 1));
        return;
    case 51:
        Text1->setText(Text1->text() + QLatin1Char(' '));
        return;
    case 48:
        shift();
        return;
    case 49:
        Command49_Click();
        return;
    case 50:
        Command50_Click();
        return;
    case 38:
    case 39: {
        CheckDecimalPoint(app(), Text1->text());
        if (app().state().DecimalPointSeen == 1)
            return;
        break;
    }
    default:
        break;
    }
    // What is typed is the caption on show, so the Shift state needs no test here. A button needs
    // "&&" to display one ampersand, so the pair is folded back before it is appended.
    QString c = b->text();
    c.replace(QStringLiteral("&&"), QStringLiteral("&"));
    Text1->setText(Text1->text() + c);
}

QLineEdit* Keypad::target(int callerId, int field, bool& money) const
{
    money = false;
    if (callerId == 15) {
        Form15* f = app().loadedForm<Form15>();
        if (!f)
            return nullptr;
        money = QList<int>{3, 4, 7, 9}.contains(field);
        return f->keypadTarget(field);
    }
    if (callerId == 17) {
        // The window comes as a QWidget; dynamic_cast gives null if it is not a
        // TransactionDetails, and then there is no box to fill.
        auto* details = dynamic_cast<TransactionDetails*>(callerWindow(17));
        QLineEdit* box = details ? details->fieldBox(field) : nullptr;
        money = box && transactionDetailsMoneyField(field);
        return box;
    }
    return nullptr;
}

QWidget* Keypad::callerWindow(int callerId) const
{
    if (m_caller)
        return m_caller;
    if (callerId == 15)
        return app().loadedForm<Form15>();
    TransactionDetails* details = loadedPort<TransactionDetails>(app());
    return details ? &details->detailsWindow() : nullptr;
}

void Keypad::Command49_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    const int callerId = s.KeypadCaller;
    QWidget* caller = callerWindow(callerId);
    if (callerId == 17)
        s.TenderFilledIn = 1;
    if ((callerId == 15 || callerId == 17) && caller)
        caller->setEnabled(true);
    bool money = false;
    QLineEdit* box = (callerId == 15 || callerId == 17) ? target(callerId, s.KeypadTargetField, money) : nullptr;
    // Box, money flag and entry are in locals before unload, so nothing after it touches the
    // keypad's own members. The caller is enabled by then, as Qt gives no focus to a disabled
    // widget.
    const QString entry = Text1->text();
    hide();
    a.unload(*this);
    if (box) {
        // An entry that cannot be read as a number goes into a money box unchanged.
        const std::optional<double> v = money ? readTypedNumber(a, entry) : std::nullopt;
        box->setText(v ? formatMoney(a, *v) : entry);
        if (auto* f = qobject_cast<Form*>(caller))
            a.handOver(*f, box);
        box->setSelection(0, int(box->text().size()));
    } else if (auto* f = qobject_cast<Form*>(caller)) {
        a.handOver(*f);
    }
}

void Keypad::Command50_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    // Looked up before unload, since callerWindow reads m_caller. TenderFilledIn stays as it was,
    // unlike on the OK path for caller 17.
    QWidget* caller = (s.KeypadCaller == 15 || s.KeypadCaller == 17) ? callerWindow(s.KeypadCaller) : nullptr;
    hide();
    a.unload(*this);
    if (auto* f = qobject_cast<Form*>(caller)) {
        f->setEnabled(true);
        a.handOver(*f);
    }
}

} // namespace qv
