#pragma once

#include "platform/NumberText.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

namespace qv {

class App;

// The installation's decimal symbol (setting `DecimalSymbol`), read at each use: ","
// when the setting begins with a comma, otherwise ".".
QChar decimalSymbol(App& app);

// Amounts as the windows show them: formatted with `NormalFormat` (or `AlternativeFormat`)
// and the decimal symbol.
QString formatMoney(App& app, double value);
QString formatAlternativeMoney(App& app, double value);
// An amount as the data files store it is MoneyRounding::asStored(value): rounded to 4
// decimals (half away from zero), so that sums over thousands of stored amounts do not
// drift and no binary noise (0.37999999999999989 for 0.38) is kept. Every write of money
// to a table goes through it.

// A number the user typed, read under the decimal symbol; nullopt when it is not one.
std::optional<double> readTypedNumber(App& app, const QString& text);

// The shared scan behind every numeric box. `DecimalEntryText` is set by the caller;
// `DecimalPointSeen` becomes 1 when it holds the decimal symbol, else 0 (an empty text
// holds none). `DecimalScanPos` is 0 afterwards.
void CheckDecimalPoint(App& app);
// The scan of the text of a box a key is typed into: `DecimalEntryText` becomes `text`,
// then the scan above.
void CheckDecimalPoint(App& app, const QString& text);

// Called when the key typed is the decimal symbol, after CheckDecimalPoint. A first
// symbol passes (DecimalPointSeen becomes 1, result false). A second one must be dropped
// (result true); `DecimalScanPos` then tells the guard whether the box is also reset:
// 2 when the text has two or more characters and does not begin with the symbol.
bool RejectSecondDecimalPoint(App& app);

// Keep an amount for the print routines, unrounded. Any number, or a text that reads as
// one under the decimal symbol; anything else leaves the kept amount unchanged and
// gives false.
bool StoreRoundedAmount1(App& app, const QVariant& amount);
bool StoreRoundedAmount2(App& app, const QVariant& amount);

// Which characters a numeric box takes besides Backspace.
enum class NumericKeys {
    Digits,             // "0123456789"
    DigitsDecimal,      // digits and the decimal symbol
    DigitsMinusDecimal, // digits, "-" and the decimal symbol
};

// The key filter of the preference pages' number boxes: a typed character outside the
// set is dropped; Backspace, keys that type nothing and shortcuts (Ctrl, Alt) pass. It
// does not refuse a second decimal symbol or a misplaced minus: the value is checked
// when it is stored. Install on a QLineEdit or an editable QComboBox; the filter is a
// child of the box.
class NumericKeyFilter : public QObject
{
    Q_OBJECT
public:
    static NumericKeyFilter* install(App& app, QWidget* box, NumericKeys keys);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    NumericKeyFilter(App& app, QWidget* box, NumericKeys keys);
    App& m_app;
    NumericKeys m_keys;
};

// The key-press guard of the amount and quantity boxes (`DecimalEntryGuard`): digits,
// the decimal symbol and, where allowed, a minus sign (anywhere in the box); at most one
// decimal symbol. A second symbol is dropped; when the box has two or more characters
// and does not begin with the symbol, the guard also beeps and resets the box to "0"
// followed by the decimal symbol with the caret at its end. `firstStep`, when given,
// runs at every key press before the check (the tender boxes mark `TenderFilledIn`).
class DecimalEntryGuard : public NumericKeyFilter
{
    Q_OBJECT
public:
    static DecimalEntryGuard* install(App& app, QWidget* box, bool allowMinus,
                                      std::function<void()> firstStep = {});

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DecimalEntryGuard(App& app, QWidget* box, bool allowMinus, std::function<void()> firstStep);
    std::function<void()> m_firstStep;
};

} // namespace qv
