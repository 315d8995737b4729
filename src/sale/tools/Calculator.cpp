/*
 * Runs a four-function calculator in its own window and hands the number shown back to the window
 * that opened it. Buttons and key strokes meet in the same click handlers, which edit the
 * display's text; an operator or equals then folds that text into the accumulator through the
 * pending operation. The caller's id and the field to fill travel in the shared runtime state,
 * which Form_Activate reads to decide whether Apply is offered. The caller stays disabled while
 * the calculator is open, so both ways out, Apply and Close, must end in returnTo, which enables
 * it again.
 */
#include "sale/tools/Calculator.h"
#include "sale/tools/TouchTools.h"

#include "core/HelpTooltips.h"
#include "core/NumericGuards.h"
#include "core/ScreenScaling.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/ports/DiscountCalculatorWindow.h"
#include "core/ports/PriceComputerWindow.h"
#include "core/ports/ProgramWindows.h"
#include "core/ports/TransactionDetails.h"
#include "sale/items/Form55.h"
#include "sale/touch/TouchScreen.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace qv {

namespace {

// Counted in characters, sign and decimal symbol included. setDisplay keeps the leftmost ones, so
// a thirteenth typed digit has no effect.
constexpr int DisplayLength = 12;

// The boxes Apply may fill for Transaction Details and the discount calculator; the same
// field list enables Apply for both.
const QList<int>& applyFields()
{
    // The list joins the fields of both windows, so a field found here need not belong to the
    // present caller. fieldBox sorts that out: field 4 with Transaction Details enables Apply but
    // names no box, and nothing is written.
    static const QList<int> f{22, 23, 24, 25, 26, 2, 5, 4, 1};
    return f;
}

// Transaction Details' tender, cash-out and fees boxes by field number.
// The box of `caller` a field number names: Transaction Details' tender (22..26),
// cash-out (2) and fees (5) boxes, the discount calculator's amount (1) and net total (4);
// nullptr for another.
QLineEdit* fieldBox(Form* caller, int callerId, int field)
{
    if (callerId == Calculator::TransactionDetails) {
        // The cast gives nullptr for a missing caller as well as for a window of another kind, so
        // callers may pass what callerWindow returned unchecked.
        auto* details = dynamic_cast<TransactionDetails*>(caller);
        const bool taken = (field >= 22 && field <= 26) || field == 2 || field == 5;
        return details && taken ? details->fieldBox(field) : nullptr;
    }
    if (callerId == Calculator::DiscountCalculator) {
        auto* discount = dynamic_cast<DiscountCalculatorWindow*>(caller);
        return discount ? discount->calculatorBox(field) : nullptr;
    }
    return nullptr;
}

QString operatorSymbol(int op)
{
    switch (op) {
    case Calculator::Add: return QStringLiteral("+");
    case Calculator::Subtract: return QStringLiteral("-");
    case Calculator::Multiply: return QStringLiteral("x");
    case Calculator::Divide: return QStringLiteral("/");
    default: return {};
    }
}

// The general number form of a result: up to 15 significant digits without grouping or
// trailing zeros, and the exponent form ("1E+15", "1E-05") for magnitudes a plain
// display could not show.
QString generalForm(double value, QChar decimalSymbol)
{
    // From 0.0001 up to, but not including, 1E+15 the plain form is used. Zero is tested apart
    // because its magnitude lies below that range.
    const double magnitude = std::fabs(value);
    if (value == 0 || (magnitude >= 1e-4 && magnitude < 1e15))
        return NumberText::general(value, decimalSymbol);
    // Fourteen decimals make 15 significant digits: 1e15 gives "1.00000000000000e+15", which is
    // cut to "1.", then "1", and ends as "1E+15".
    QString mantissa = QString::number(value, 'e', 14);
    const qsizetype e = mantissa.indexOf(QLatin1Char('e'));
    const int exponent = mantissa.mid(e + 1).toInt();
    mantissa.truncate(e);
    if (mantissa.contains(QLatin1Char('.'))) {
        while (mantissa.endsWith(QLatin1Char('0')))
            mantissa.chop(1);
        if (mantissa.endsWith(QLatin1Char('.')))
            mantissa.chop(1);
    }
    // The symbol is changed before the exponent is added, and displayValue changes it back when it
    // reads the text.
    mantissa.replace(QLatin1Char('.'), decimalSymbol);
    // The exponent is padded to two digits, so 5 becomes "05", while a three-digit exponent keeps
    // its length.
    return mantissa + QStringLiteral("E%1%2")
                          .arg(exponent < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                          .arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
}

} // namespace

Calculator::Calculator(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Calculator"));
    setWindowTitle(QStringLiteral("Calculator"));
    setTwipGeometry(3000, 1800, 3420, 3960);

    txtDisplay = new QLineEdit(this);
    txtDisplay->setObjectName(QStringLiteral("txtDisplay"));
    txtDisplay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtDisplay->setReadOnly(true); // keys reach it only through the calculator's own handling
    txtDisplay->setMaxLength(DisplayLength);
    setTwipGeometry(txtDisplay, 120, 120, 2535, 390);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    setTwipGeometry(Label1, 2700, 120, 555, 390);

    const auto key = [this](const QString& name, const QString& caption, double left, double top, double height) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus); // the display keeps the keyboard
        // Keys fill their 600-twip pitch and meet edge to edge: none lies over its neighbour.
        setTwipGeometry(b, left, top, 600, height);
        return b;
    };
    // The digits start 600 twips down and each row adds 600. Digit 3, in row 2 and column 2, lands
    // at left 1320 and top 600 + 2 * 600 = 1800.
    const double columns[] = {120, 720, 1320};
    const int digitRows[3][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const int d = digitRows[row][col];
            m_numbers[d] = key(QStringLiteral("cmdNumber%1").arg(d), QString::number(d), columns[col], 600 + row * 600, 600);
        }
    m_numbers[0] = key(QStringLiteral("cmdNumber0"), QStringLiteral("0"), 120, 2400, 600);
    cmdDecimal = key(QStringLiteral("cmdDecimal"), QStringLiteral("."), 720, 2400, 600);
    cmdPlusMinus = key(QStringLiteral("cmdPlusMinus"), QStringLiteral("+/-"), 1320, 2400, 600);
    const int operatorRows[] = {Divide, Multiply, Subtract, Add};
    for (int row = 0; row < 4; ++row) {
        const int op = operatorRows[row];
        m_operators[op] = key(QStringLiteral("cmdOperator%1").arg(op), operatorSymbol(op), 2040, 600 + row * 600, 600);
    }
    cmdClearEntry = key(QStringLiteral("cmdClearEntry"), QStringLiteral("CE"), 2640, 600, 600);
    cmdClear = key(QStringLiteral("cmdClear"), QStringLiteral("C"), 2640, 1200, 600);
    // Twice the height of the other keys, so it spans the rows at 1800 and 2400.
    cmdEquals = key(QStringLiteral("cmdEquals"), QStringLiteral("="), 2640, 1800, 1200);

    Command1 = new QPushButton(QStringLiteral("&Apply"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    // Form_Activate settles this for each caller except the touch screen, for which it leaves the
    // button as it is.
    Command1->setEnabled(false);
    setTwipGeometry(Command1, 120, 3120, 1500, 420);
    OK = new QPushButton(QStringLiteral("&Close"), this);
    OK->setObjectName(QStringLiteral("OK"));
    setTwipGeometry(OK, 1740, 3120, 1515, 420);

    // The digit is copied into each handler, since the loop's own names are gone by the time a key
    // is clicked.
    for (const auto& [d, b] : m_numbers)
        connect(b, &QPushButton::clicked, this, [this, d = d] { cmdNumber_Click(d); });
    for (const auto& [op, b] : m_operators)
        connect(b, &QPushButton::clicked, this, [this, op = op] { cmdOperator_Click(op); });
    connect(cmdDecimal, &QPushButton::clicked, this, [this] { cmdDecimal_Click(); });
    connect(cmdPlusMinus, &QPushButton::clicked, this, [this] { cmdPlusMinus_Click(); });
    connect(cmdClearEntry, &QPushButton::clicked, this, [this] { cmdClearEntry_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdEquals, &QPushButton::clicked, this, [this] { cmdEquals_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(OK, &QPushButton::clicked, this, [this] { OK_Click(); });

    // Every key stroke is the calculator's, whichever control has the focus.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // findChildren does not return the window itself, so it needs the filter separately.
    installEventFilter(this);

    m_tips = new HelpTooltips(app, this);
    m_tips->add(Command1, 1497);
    // The close box must take the same way out as Close; merely hiding the window would leave the
    // caller disabled.
    setCloseBoxAction([this] { OK_Click(); });
}

Calculator::~Calculator() = default;

void openCalculator(App& app, Form& caller, int callerId)
{
    Calculator::Open(app, caller, callerId);
}

// The caller's id is stored before the window is shown, because Form_Activate reads it. The caller
// is disabled here and stays so until returnTo runs.
void Calculator::Open(App& app, Form& caller, int callerId)
{
    app.state().CalculatorCaller = qint16(callerId);
    caller.setEnabled(false);
    Calculator& c = app.form<Calculator>();
    c.m_caller = &caller;
    app.show(c);
    app.handOver(c, c.txtDisplay);
}

void Calculator::Form_Load()
{
    App& a = app();
    ScaleFormToScreen(a, *this);
    // The constructor's English captions stand in the default language; otherwise they are
    // replaced by the numbered texts.
    if (!a.state().LanguageIsDefault) {
        setWindowTitle(a.text(201));
        Command1->setText(a.text(2));
        OK->setText(a.text(7));
    }
}

void Calculator::Form_Activate()
{
    const RuntimeState& s = app().state();
    Label1->clear();
    // For these two callers Apply depends on the target field. The Price Computer has a single box
    // to fill, its line quantity, so there the field is not asked.
    if (s.CalculatorCaller == TransactionDetails || s.CalculatorCaller == DiscountCalculator)
        Command1->setEnabled(applyFields().contains(s.CalculatorTargetField));
    else if (s.CalculatorCaller == PriceComputer)
        Command1->setEnabled(true);
}

QPushButton* Calculator::cmdNumber(int digit) const
{
    // Looking the digit up with find leaves the map unchanged, and an unknown digit gives nullptr.
    const auto it = m_numbers.find(digit);
    return it == m_numbers.end() ? nullptr : it->second;
}

QPushButton* Calculator::cmdOperator(int op) const
{
    const auto it = m_operators.find(op);
    return it == m_operators.end() ? nullptr : it->second;
}

// The handlers change the display through here, so the length limit holds for typed digits and
// results alike. The cursor goes to the end, where the next digit is added.
void Calculator::setDisplay(const QString& text)
{
    txtDisplay->setText(text.left(DisplayLength));
    txtDisplay->setCursorPosition(int(txtDisplay->text().size()));
}

// Reads the display as a typed number first and in exponent form second. Text that neither reading
// accepts, such as an empty display after CE, counts as 0.
double Calculator::displayValue() const
{
    const QString shown = txtDisplay->text();
    if (const std::optional<double> v = readTypedNumber(app(), shown))
        return *v;
    // A result in exponent form reads back as the number it shows.
    if (shown.contains(QLatin1Char('E'))) {
        bool ok = false;
        QString plain = shown;
        // The conversion expects a point, so with a decimal comma "2,5E+20" is turned into
        // "2.5E+20" first.
        const double v = plain.replace(decimalSymbol(app()), QLatin1Char('.')).toDouble(&ok);
        if (ok && std::isfinite(v))
            return v;
    }
    return 0;
}

// Works strictly from left to right, without precedence: for 2 + 3 x 4 =, the x key first makes
// the accumulator 5, and equals then makes it 20.
void Calculator::cmdEquals_Click()
{
    // The sign key serves a number being typed; the next digit enables it again.
    cmdPlusMinus->setEnabled(false);
    Label1->clear();
    const double value = displayValue();
    double result = m_accumulator;
    switch (m_pending) {
    case Add: result = m_accumulator + value; break;
    case Subtract: result = m_accumulator - value; break;
    case Multiply: result = m_accumulator * value; break;
    // Dividing by zero keeps the accumulator, so 8 / 0 = shows 8.
    case Divide: result = value == 0 ? m_accumulator : m_accumulator / value; break;
    // With nothing pending, the number shown becomes the accumulator. This is how the first number
    // of a calculation gets in.
    default: result = value; break;
    }
    // An overflow leaves the accumulator as it was, as a division by zero does.
    if (std::isfinite(result))
        m_accumulator = result;
    // Forgetting the operation means a second equals does not repeat it: after 2 + 3 = shows 5,
    // another equals still shows 5.
    m_pending = None;
    m_newNumber = true;
    setDisplay(generalForm(m_accumulator, decimalSymbol(app())));
}

void Calculator::cmdOperator_Click(int op)
{
    // This must come first: it completes the previous operation, but also clears the pending
    // operator and the symbol label, which are set anew below.
    cmdEquals_Click();
    m_pending = op;
    Label1->setText(operatorSymbol(op));
    m_newNumber = true;
}

void Calculator::cmdNumber_Click(int digit)
{
    cmdPlusMinus->setEnabled(true);
    Label1->clear();
    const QString d = QString::number(digit);
    // After an operator or equals the display still shows the last result, so the first digit
    // replaces it and later digits are appended.
    if (m_newNumber) {
        m_newNumber = false;
        setDisplay(d);
    } else {
        setDisplay(txtDisplay->text() + d);
    }
}

void Calculator::cmdDecimal_Click()
{
    const QChar symbol = decimalSymbol(app());
    // A number holds one decimal symbol, so a further press is ignored.
    if (txtDisplay->text().contains(symbol))
        return;
    if (m_newNumber) {
        m_newNumber = false;
        // The new number begins with the symbol itself, without a zero: point and then 5 shows
        // ".5".
        setDisplay(QString(symbol));
    } else {
        setDisplay(txtDisplay->text() + symbol);
    }
}

void Calculator::cmdPlusMinus_Click()
{
    const QString t = txtDisplay->text();
    // The sign is switched in the text alone, 25 to -25 and back. The accumulator learns of it at
    // the next operator or equals.
    setDisplay(t.startsWith(QLatin1Char('-')) ? t.mid(1) : QLatin1Char('-') + t);
}

// Drops the entry but keeps the accumulator and the pending operation: 8 + 5, CE, 3 = gives 11.
void Calculator::cmdClearEntry_Click()
{
    cmdPlusMinus->setEnabled(false);
    Label1->clear();
    setDisplay(QString());
}

// m_newNumber needs no reset, because with an empty display a digit gives the same text whether it
// replaces or is appended.
void Calculator::cmdClear_Click()
{
    cmdClearEntry_Click();
    m_accumulator = 0;
    m_pending = None;
}

void Calculator::Backspace()
{
    const QString t = txtDisplay->text();
    // Removing the last digit leaves "0" and not an empty display, and "-5" also becomes "0" so
    // that no bare minus sign remains.
    if (t.size() <= 1 || (t.size() <= 2 && t.startsWith(QLatin1Char('-'))))
        setDisplay(QStringLiteral("0"));
    else
        setDisplay(t.chopped(1));
}

bool Calculator::eventFilter(QObject* watched, QEvent* event)
{
    // A true result from key() ends the stroke here, before the focused control sees it; false
    // lets it go on to that control.
    if (event->type() == QEvent::KeyPress && isVisible())
        return key(static_cast<QKeyEvent*>(event));
    if (watched == txtDisplay && event->type() == QEvent::FocusIn)
        txtDisplay->setCursorPosition(int(txtDisplay->text().size()));
    return Form::eventFilter(watched, event);
}

bool Calculator::key(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: OK->click(); return true;
    // Enter calculates although Apply is the default button; consuming the stroke keeps it from
    // triggering Apply.
    case Qt::Key_Return:
    case Qt::Key_Enter: cmdEquals_Click(); return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete: Backspace(); return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return false; // the operator may still tab to Apply and Close
    default: break;
    }
    const QString text = event->text();
    // Keys that type no single character, such as arrows and function keys, are swallowed unless
    // Alt is held.
    if (text.size() != 1)
        return !(event->modifiers() & Qt::AltModifier); // Alt+A and Alt+C reach the buttons
    const QChar c = text.at(0);
    // isDigit also accepts the digits of other scripts; the second test restricts entry to 0 to 9.
    if (c.isDigit() && c.unicode() < 128) {
        cmdNumber_Click(c.digitValue());
    } else if (c == QLatin1Char('*') || c == QLatin1Char('x') || c == QLatin1Char('X')) {
        cmdOperator_Click(Multiply);
    } else if (c == QLatin1Char('+')) {
        cmdOperator_Click(Add);
    } else if (c == QLatin1Char('-')) {
        cmdOperator_Click(Subtract);
    } else if (c == QLatin1Char('/')) {
        cmdOperator_Click(Divide);
    } else if (c == QLatin1Char('=')) {
        cmdEquals_Click();
    } else if (c == QLatin1Char('.') || (c == QLatin1Char(',') && (event->modifiers() & Qt::KeypadModifier))) {
        // The point key, and the keypad's decimal key whatever it types, insert the
        // installation's decimal symbol.
        cmdDecimal_Click();
    } else if (c == QLatin1Char('c') || c == QLatin1Char('C')) {
        cmdClearEntry_Click();
    } else if (event->modifiers() & Qt::AltModifier) {
        return false; // Alt+A and Alt+C reach the buttons' shortcuts
    }
    // Other characters are swallowed too, so Space does not press a button that has the focus.
    return true;
}

Form* Calculator::callerWindow() const
{
    if (m_caller)
        return m_caller;
    // Without a stored pointer the window is looked up by the caller's id; nullptr means that it
    // is not loaded.
    const int caller = app().state().CalculatorCaller;
    if (caller == TouchScreen)
        return app().state().ActiveTouchScreen.data();
    if (caller == TransactionDetails) {
        // Inside this class the plain name is the caller id, so the window's type has to be named
        // with its namespace.
        qv::TransactionDetails* details = loadedPort<qv::TransactionDetails>(app());
        return details ? &details->detailsWindow() : nullptr;
    }
    if (caller == PriceComputer) {
        PriceComputerWindow* pc = loadedPort<PriceComputerWindow>(app());
        return pc ? &pc->priceComputerWindow() : nullptr;
    }
    if (caller == DiscountCalculator)
        return loadedWindow(app(), ProgramWindow::DiscountCalculator);
    return nullptr;
}

// Shared way out of the calculator. The caller is looked up before the unload, and after it only
// arguments and local values are used, so the steps do not depend on this window still existing.
// Without a caller the calculator just closes.
void Calculator::returnTo(QWidget* box, const QString& text, bool write)
{
    App& a = app();
    Form* caller = callerWindow();
    hide();
    a.unload(*this);
    if (!caller)
        return;
    // A disabled window cannot take the keyboard, so it is enabled before the hand-over.
    caller->setEnabled(true);
    auto* line = qobject_cast<QLineEdit*>(box);
    if (line && write)
        line->setText(text);
    a.handOver(*caller, line);
    // With the whole content selected, the next key typed replaces it.
    if (line)
        line->selectAll();
}

// Takes the number from the display, not from the accumulator. Transaction Details and the
// discount calculator receive it formatted as money, the Price Computer as the text shown.
void Calculator::Command1_Click()
{
    App& a = app();
    const RuntimeState& s = a.state();
    Form* caller = callerWindow();
    QString shown = txtDisplay->text();
    QLineEdit* box = nullptr;
    QString text;
    switch (s.CalculatorCaller) {
    case TransactionDetails:
    case DiscountCalculator: {
        box = fieldBox(caller, s.CalculatorCaller, s.CalculatorTargetField);
        text = formatMoney(a, displayValue());
        break;
    }
    case PriceComputer:
        // A decimal symbol with nothing after it is dropped, so "12." is handed over as "12".
        if (shown.endsWith(QLatin1Char('.')) || shown.endsWith(QLatin1Char(',')))
            shown.chop(1);
        if (auto* pc = qobject_cast<Form55*>(caller))
            box = pc->LineQuantity;
        text = shown;
        break;
    default:
        break;
    }
    returnTo(box, text, box != nullptr);
}

// Leaves without writing, for Close, Escape and the close box alike. The box found here only
// receives the focus: the entry box on a touch screen, the target field in Transaction Details,
// field 4 in the discount calculator, and none for the Price Computer.
void Calculator::OK_Click()
{
    App& a = app();
    const RuntimeState& s = a.state();
    Form* caller = callerWindow();
    QLineEdit* box = nullptr;
    if (caller) {
        if (s.CalculatorCaller == TouchScreen) {
            if (auto* screen = qobject_cast<qv::TouchScreen*>(caller))
                box = screen->Text18;
        } else if (s.CalculatorCaller == TransactionDetails) {
            box = fieldBox(caller, s.CalculatorCaller, s.CalculatorTargetField);
        } else if (s.CalculatorCaller == DiscountCalculator) {
            box = fieldBox(caller, s.CalculatorCaller, 4);
        }
    }
    returnTo(box, QString(), false);
}

} // namespace qv
