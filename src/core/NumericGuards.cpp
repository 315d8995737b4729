#include "core/NumericGuards.h"

#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>


namespace qv {

QChar decimalSymbol(App& app)
{
    try {
        return NumberText::decimalSymbolFrom(app.settings().text(QStringLiteral("DecimalSymbol")));
    } catch (const DbError&) {
        // A settings file that cannot be read leaves the default symbol.
        return QLatin1Char('.');
    }
}

QString formatMoney(App& app, double value)
{
    return NumberText::format(value, app.state().NormalFormat, decimalSymbol(app));
}

QString formatAlternativeMoney(App& app, double value)
{
    return NumberText::format(value, app.state().AlternativeFormat, decimalSymbol(app));
}

std::optional<double> readTypedNumber(App& app, const QString& text)
{
    return NumberText::read(text, decimalSymbol(app));
}

void CheckDecimalPoint(App& app)
{
    RuntimeState& s = app.state();
    s.DecimalScanPos = 0;
    // An empty text holds no symbol: a flag kept from the box typed in before would
    // refuse the first decimal symbol of this one.
    s.DecimalPointSeen = s.DecimalEntryText.contains(decimalSymbol(app)) ? 1 : 0;
}

void CheckDecimalPoint(App& app, const QString& text)
{
    app.state().DecimalEntryText = text;
    CheckDecimalPoint(app);
}

bool RejectSecondDecimalPoint(App& app)
{
    RuntimeState& s = app.state();
    if (s.DecimalPointSeen != 1) {
        s.DecimalPointSeen = 1;
        return false;
    }
    const QString& text = s.DecimalEntryText;
    const QChar symbol = decimalSymbol(app);
    s.DecimalScanPos = 0;
    for (;;) {
        ++s.DecimalScanPos;
        if (s.DecimalScanPos > 1)
            return true;
        const int at = s.DecimalScanPos - 1;
        if (at < text.size() && text[at] == symbol)
            return true;
        if (s.DecimalScanPos == text.size())
            break;
    }
    s.DecimalPointSeen = 0;
    return true;
}

namespace {

bool storeAmount(App& app, const QVariant& amount, double& target)
{
    if (!amount.isValid() || amount.isNull())
        return false;
    switch (amount.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Float:
    case QMetaType::Double:
        target = amount.toDouble();
        return true;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        if (const auto v = readTypedNumber(app, amount.toString())) {
            target = *v;
            return true;
        }
        return false;
    default:
        return false;
    }
}

void beep()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

// The line edit a key press edits: the box itself, or the edit of an editable combo.
QLineEdit* editOf(QObject* watched)
{
    if (auto* e = qobject_cast<QLineEdit*>(watched))
        return e;
    if (auto* c = qobject_cast<QComboBox*>(watched))
        return c->lineEdit();
    return nullptr;
}

// The typed character of a key press that the filters judge; nullopt for keys that
// type nothing, control characters (Backspace, Enter, Tab, Esc) and shortcuts, which
// all pass.
std::optional<QChar> typedCharacter(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return std::nullopt;
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.isEmpty())
        return std::nullopt;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    const QChar c = text[0];
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
        return std::nullopt;
    return c;
}

bool allowed(QChar c, NumericKeys keys, QChar symbol)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    if (keys == NumericKeys::Digits)
        return false;
    if (c == symbol)
        return true;
    return keys == NumericKeys::DigitsMinusDecimal && c == QLatin1Char('-');
}

void watch(QObject* filter, QWidget* box)
{
    box->installEventFilter(filter);
    // An editable combo hands its keys to its line edit; watch both, the press is
    // judged once by whichever receives it.
    if (auto* combo = qobject_cast<QComboBox*>(box)) {
        if (QLineEdit* edit = combo->lineEdit())
            edit->installEventFilter(filter);
    }
}

} // namespace

bool StoreRoundedAmount1(App& app, const QVariant& amount)
{
    return storeAmount(app, amount, app.state().RoundedAmount1);
}

bool StoreRoundedAmount2(App& app, const QVariant& amount)
{
    return storeAmount(app, amount, app.state().RoundedAmount2);
}

NumericKeyFilter::NumericKeyFilter(App& app, QWidget* box, NumericKeys keys)
    : QObject(box)
    , m_app(app)
    , m_keys(keys)
{}

NumericKeyFilter* NumericKeyFilter::install(App& app, QWidget* box, NumericKeys keys)
{
    auto* filter = new NumericKeyFilter(app, box, keys);
    watch(filter, box);
    return filter;
}

bool NumericKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const auto c = typedCharacter(event);
    if (!c || !editOf(watched))
        return false;
    // The symbol is read at every key press: a change on the settings page applies at once.
    return !allowed(*c, m_keys, decimalSymbol(m_app));
}

DecimalEntryGuard::DecimalEntryGuard(App& app, QWidget* box, bool allowMinus, std::function<void()> firstStep)
    : NumericKeyFilter(app, box, allowMinus ? NumericKeys::DigitsMinusDecimal : NumericKeys::DigitsDecimal)
    , m_firstStep(std::move(firstStep))
{}

DecimalEntryGuard* DecimalEntryGuard::install(App& app, QWidget* box, bool allowMinus, std::function<void()> firstStep)
{
    auto* guard = new DecimalEntryGuard(app, box, allowMinus, std::move(firstStep));
    watch(guard, box);
    return guard;
}

bool DecimalEntryGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->text().isEmpty())
        return false;
    QLineEdit* edit = editOf(watched);
    if (!edit)
        return false;
    if (m_firstStep)
        m_firstStep();
    const auto c = typedCharacter(event);
    if (!c)
        return false;

    RuntimeState& s = m_app.state();
    const QChar symbol = decimalSymbol(m_app);
    CheckDecimalPoint(m_app, edit->text());
    if (*c == symbol) {
        if (!RejectSecondDecimalPoint(m_app))
            return false; // the first symbol goes in
        if (s.DecimalScanPos > 1) {
            beep();
            // Written with the installation's symbol, so that what is typed next reads
            // as decimals under it.
            const QString reset = QStringLiteral("0") + symbol;
            edit->setText(reset);
            edit->setCursorPosition(int(reset.size()));
        }
        return true; // a second symbol never goes in
    }
    return !allowed(*c, m_keys, symbol);
}

} // namespace qv
