#include "sale/items/Form55.h"

#include "core/HelpTooltips.h"
#include "core/AdminGuard.h"
#include "core/NumericGuards.h"
#include "core/ScreenScaling.h"
#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/ports/ProgramWindows.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "platform/PrintCanvas.h"
#include "platform/Sound.h"
#include "sale/items/Form56.h"
#include "sale/items/LineDefaults.h"
#include "sale/items/PriceComputer.h"
#include "sale/tools/Calculator.h"
#include "sale/tools/SaleStateDiagnostics.h"
#include "sale/items/SaleLine.h"
#include "sale/tools/Form15.h"
#include "sale/touch/TouchScreen.h"

#include <QScopedValueRollback>
#include <QCheckBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace qv {

namespace {

// Digit d is on button Command<n>: "0" Command17, "1" Command5, "2" to "9" Command9 to Command16.
int digitButtonNumber(int d)
{
    if (d == 0)
        return 17;
    if (d == 1)
        return 5;
    return 7 + d;
}

// The default quantity box shows the default the lines start from; one that cannot be
// read leaves the box as it is. Not a change of the operator's: the line's quantity is not
// touched.
void showDefaultQuantity(App& app, QLineEdit& box)
{
    if (const std::optional<QString> dq = LineDefaults::storedDefaultQuantity(app)) {
        const QSignalBlocker block(&box);
        box.setText(*dq);
    }
}

} // namespace

Form55::Form55(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Form55"));
    // Closed only through Back or by accepting: the window stays loaded while the program runs.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setWindowTitle(QStringLiteral("Price Computer"));
    setTwipGeometry(1937, 1562, 7500, 4560);
    m_sound = new Sound(app.dataFolder(), this);
    buildControls();
    // The low-stock notice's blink: a quarter of a second in colour 14, then its own colours.
    m_blink.setSingleShot(true);
    m_blink.setInterval(250);
    connect(&m_blink, &QTimer::timeout, this, [this] { Label3->setPalette(m_label3Palette); });
    // A quantity refused as too long gives back the text before it, the design's "1"
    // until the first change.
    m_quantityBefore = LineQuantity->text();
    // Alt+F4 (or a window manager's close) is Back [F11]: the sale screen comes back.
    setCloseBoxAction([this] { PriceComputerBack(); });
}

Form55::~Form55() = default;

Sound& Form55::sound()
{
    return *m_sound;
}

void Form55::buildControls()
{
    auto label = [this](const char* name, const QString& caption, double l, double t, double w, double h) {
        auto* lbl = new QLabel(caption, this);
        lbl->setObjectName(QLatin1String(name));
        setTwipGeometry(lbl, l, t, w, h);
        return lbl;
    };
    auto box = [this](const char* name, double l, double t, double w, double h, bool readOnly) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QLatin1String(name));
        b->setReadOnly(readOnly);
        setTwipGeometry(b, l, t, w, h);
        return b;
    };
    auto button = [this](const char* name, const QString& caption, double l, double t, double w, double h) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::StrongFocus);
        setTwipGeometry(b, l, t, w, h);
        return b;
    };

    // Item.
    Label9 = label("Label9", QStringLiteral("Item"), 120, 120, 900, 360);
    LineItem = box("Text3", 1080, 120, 3300, 360, true);
    Label6 = label("Label6", QStringLiteral("Barcode"), 4500, 120, 900, 360);
    LineStockNo = box("Text20", 5400, 120, 1980, 360, true);

    // Quantity.
    Label7 = label("Label7", QStringLiteral("Quantity"), 120, 600, 900, 420);
    LineQuantity = box("Text1", 1080, 600, 1300, 420, false);
    LineQuantity->setText(QStringLiteral("1"));
    QFont big = LineQuantity->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    LineQuantity->setFont(big);
    LineUnit = box("Text5", 2460, 600, 900, 420, true);
    Label4 = label("Label4", QStringLiteral("$"), 3420, 600, 400, 420);

    // Unit prices and line totals: excluding tax, including both taxes, including tax 1.
    Label10 = label("Label10", QStringLiteral("Excl tax"), 1080, 1080, 1400, 300);
    Label11 = label("Label11", QStringLiteral("Incl tax"), 2540, 1080, 1400, 300);
    LineUnitPriceExclTax = box("Text4", 1080, 1380, 1400, 360, true);
    LineUnitPriceInclTax = box("Text6", 2540, 1380, 1400, 360, true);
    LineUnitPriceTax1 = box("Text12", 4000, 1380, 1400, 360, true);
    Label13 = label("Label13", QStringLiteral("Total"), 120, 1800, 900, 360);
    Text19 = box("Text19", 1080, 1800, 1400, 360, true);
    LineTotalInclTax = box("Text2", 2540, 1800, 1400, 360, true);
    Text10 = box("Text10", 4000, 1800, 1400, 360, true);
    Label5 = label("Label5", QStringLiteral("Running Totals "), 120, 2200, 960, 440);
    Label5->setWordWrap(true);
    RunningTotalExclTaxDisplay = box("Text16", 1080, 2220, 1400, 360, true);
    RunningTotalInclTaxDisplay = box("Text13", 2540, 2220, 1400, 360, true);
    Text11 = box("Text11", 4000, 2220, 1400, 360, true);
    // The running totals are money, shown in the shop's money format: those of the sale in
    // hand, 0 before anything is sold.
    RunningTotalExclTaxDisplay->setText(formatMoney(app(), app().state().RunningExclTax));
    RunningTotalInclTaxDisplay->setText(formatMoney(app(), app().state().RunningTotal));
    Text11->setText(formatMoney(app(), app().state().RunningInclTax1));

    // Stock.
    Label8 = label("Label8", QStringLiteral("Stock level:"), 120, 2640, 960, 440);
    Label8->setWordWrap(true);
    Text21 = box("Text21", 1080, 2640, 900, 360, true);
    Text22 = box("Text22", 2040, 2640, 900, 360, true);
    Text23 = box("Text23", 3000, 2640, 900, 360, true);
    // The stock warning has the row under Clear Quantity to its right, where it reads whole.
    Label3 = label("Label3", QString(), 3600, 3080, 3780, 440);
    Label3->setWordWrap(true);
    Label3->setAutoFillBackground(true);
    Label3->hide();

    // Default quantity and entry mode.
    Label12 = label("Label12", QStringLiteral("Default Quantity"), 120, 3080, 1500, 360);
    DefaultQuantity = box("Text26", 1680, 3080, 700, 360, false);
    AutoEntryMode = new QCheckBox(QStringLiteral("Auto"), this);
    AutoEntryMode->setObjectName(QStringLiteral("Check1"));
    setTwipGeometry(AutoEntryMode, 2520, 3080, 1000, 360);
    // WAIT stands beside the stock boxes, clear of the stock warning.
    Label15 = label("Label15", QStringLiteral("WAIT"), 4000, 2640, 1500, 360);
    Label15->hide();

    // Values the line carries that the operator does not see.
    Text7 = box("Text7", 0, 0, 900, 300, true);
    Text8 = box("Text8", 0, 0, 900, 300, true);
    RunningProfit = box("Text9", 0, 0, 900, 300, true);
    RunningProfit->setText(NumberText::general(app().state().RunningProfit, decimalSymbol(app())));
    Text24 = box("Text24", 0, 0, 900, 300, true);
    Text24->setText(QStringLiteral("0"));
    Text25 = box("Text25", 0, 0, 900, 300, true);
    Text25->setText(QStringLiteral("0"));
    for (QLineEdit* b : {Text7, Text8, RunningProfit, Text24, Text25})
        b->hide();

    // On-screen keys.
    const int rows[10] = {3, 2, 2, 2, 1, 1, 1, 0, 0, 0};
    const int cols[10] = {0, 0, 1, 2, 0, 1, 2, 0, 1, 2};
    for (int d = 0; d <= 9; ++d) {
        const QByteArray name = "Command" + QByteArray::number(digitButtonNumber(d));
        QPushButton* key = button(name.constData(), QString::number(d), 5580 + cols[d] * 600, 600 + rows[d] * 480, 560, 440);
        key->setFocusPolicy(Qt::NoFocus);
        DigitKeys[d] = key;
        connect(key, &QPushButton::clicked, this, [this, d] { DigitKey(d); });
    }
    Command18 = button("Command18", QStringLiteral("."), 6180, 600 + 3 * 480, 560, 440);
    Command18->setFocusPolicy(Qt::NoFocus);
    connect(Command18, &QPushButton::clicked, this, [this] { Command18_Click(); });
    Command19 = button("Command19", QStringLiteral("Clear &Quantity"), 5580, 2640, 1760, 400);
    connect(Command19, &QPushButton::clicked, this, [this] { Command19_Click(); });

    // Actions.
    Command2 = button("Command2", QStringLiteral("<< &Back [F11]"), 120, 3600, 1800, 600);
    connect(Command2, &QPushButton::clicked, this, [this] { PriceComputerBack(); });
    Command4 = button("Command4", QStringLiteral("&Change Price [F5]"), 2040, 3600, 1900, 600);
    connect(Command4, &QPushButton::clicked, this, [this] { ChangeLinePrice(); });
    Image2 = button("Image2", QStringLiteral("Refund"), 4060, 3600, 1400, 600);
    connect(Image2, &QPushButton::clicked, this, [this] { RefundSaleLine(); });
    Image1 = button("Image1", QStringLiteral("OK"), 5580, 3600, 1760, 600);
    connect(Image1, &QPushButton::clicked, this, [this] { AcceptSaleLine(); });

    // Enter in the quantity box accepts (the hidden Command1); after an on-screen key the
    // focus sits on the hidden Command3, and Enter there accepts automatically.
    Command1 = button("Command1", QString(), 0, 0, 15, 15);
    Command1->setFlat(true);
    connect(Command1, &QPushButton::clicked, this, [this] { AcceptSaleLine(); });
    Command3 = button("Command3", QString(), 15, 0, 15, 15);
    Command3->setFlat(true);
    Command3->setAutoDefault(true);
    connect(Command3, &QPushButton::clicked, this, [this] { AutoAcceptSaleLine(); });
    connect(LineQuantity, &QLineEdit::returnPressed, this, [this] { AcceptSaleLine(); });

    // Low-stock sound switches.
    Image4 = new QToolButton(this);
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->setText(QStringLiteral("Sound on"));
    setTwipGeometry(Image4, 120, 4260, 1200, 260);
    connect(Image4, &QToolButton::clicked, this, [this] { Image4_Click(); });
    Image5 = new QToolButton(this);
    Image5->setObjectName(QStringLiteral("Image5"));
    Image5->setText(QStringLiteral("Sound off"));
    setTwipGeometry(Image5, 120, 4260, 1200, 260);
    connect(Image5, &QToolButton::clicked, this, [this] { Image5_Click(); });
    // For testing a station: the interlock flags (paths and values) and the three values
    // read again, printed on the window behind its controls.
    Surface = new CanvasView(this);
    Surface->setObjectName(QStringLiteral("Surface"));
    Surface->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTwipGeometry(Surface, 0, 0, 7500, 4560);
    Surface->lower();
    Command7 = new QToolButton(this);
    Command7->setObjectName(QStringLiteral("Command7"));
    Command7->setFocusPolicy(Qt::NoFocus);
    setTwipGeometry(Command7, 6060, 4260, 300, 260);
    connect(Command7, &QToolButton::clicked, this, [this] {
        Surface->canvas().Cls();
        for (const QString& line : ShowInterlockFlags(app()))
            Surface->canvas().Print(line);
    });
    Command8 = new QToolButton(this);
    Command8->setObjectName(QStringLiteral("Command8"));
    Command8->setText(QStringLiteral("n1..n3"));
    Command8->setFocusPolicy(Qt::NoFocus);
    setTwipGeometry(Command8, 6420, 4260, 960, 260);
    connect(Command8, &QToolButton::clicked, this, [this] { ShowInterlockValues(app(), Surface->canvas()); });

    // The calculator: its Apply writes the quantity.
    Image10 = new QToolButton(this);
    Image10->setObjectName(QStringLiteral("Image10"));
    Image10->setText(QStringLiteral("Calculator"));
    setTwipGeometry(Image10, 1440, 4260, 1200, 260);
    connect(Image10, &QToolButton::clicked, this, [this] { Calculator::Open(app(), *this, Calculator::PriceComputer); });

    connect(LineQuantity, &QLineEdit::textChanged, this, [this](const QString& t) { quantityChanged(t); });
    connect(DefaultQuantity, &QLineEdit::textChanged, this, [this](const QString& t) { defaultQuantityChanged(t); });
    connect(DefaultQuantity, &QLineEdit::editingFinished, this, [this] { storeDefaultQuantity(); });
    connect(AutoEntryMode, &QCheckBox::clicked, this, [this](bool on) { setAutoEntryMode(on); });

    DecimalEntryGuard::install(app(), LineQuantity, true);
    DecimalEntryGuard::install(app(), DefaultQuantity, true);

    // Guided-help panel, over the keys at the top right; it slides and shrinks out of the way.
    Frame1000 = new WizardPanel(app(), this);
    Frame1000->place(4605, 120);
    Frame1000->hide();

    // Help-mode tooltips.
    auto* help = new HelpTooltips(app(), this);
    help->add(Command2, 1520);
    help->add(Image2, 1521);
    help->add(Image1, 1522);
    help->add(Image4, 1523);
    help->add(Image5, 1524);
}

void Form55::applyCaptions()
{
    App& a = app();
    setWindowTitle(a.text(211));
    Label7->setText(a.text(636));
    Label9->setText(a.text(645));
    Label6->setText(a.text(684));
    Command19->setText(a.text(20));
    Label10->setText(a.text(685));
    Label11->setText(a.text(686));
    Label13->setText(a.text(620));
    Label5->setText(a.text(688));
    Label8->setText(a.text(689));
    Label15->setText(a.text(690));
    Command2->setText(a.text(76));
    Command4->setText(a.text(24));
    Label12->setText(a.text(987));
    // The entry mode's word without its accelerator: the letter is the touch screen
    // button's, and here another caption may hold it.
    QString autoMode = a.text(27);
    for (qsizetype i = 0; i < autoMode.size(); ++i) {
        if (autoMode.at(i) == u'&')
            autoMode.remove(i, 1); // "&&" keeps one "&"
    }
    AutoEntryMode->setText(autoMode);
    Image4->setToolTip(a.text(1412));
    Image5->setToolTip(a.text(1412));
    Image4->setText(a.text(489));
    Image5->setText(a.text(490));
    Image2->setText(a.text(1032));
    Image10->setText(a.text(1403));
    Frame1000->Command1001->setText(a.text(119));
    Frame1000->Command1000->setText(a.text(120));
}

void Form55::Form_Load()
{
    RuntimeState& s = app().state();
    ScaleFormToScreen(app(), *this);
    if (s.LanguageIsDefault != 1)
        applyCaptions();
    setWindowTitle(app().text(211).isEmpty() ? QStringLiteral("Price Computer") : app().text(211));
    Label4->setText(s.CurrencySymbol);
    Image5->hide();
    s.LowStockSoundOn = 1;

    showDefaultQuantity(app(), *DefaultQuantity);
    PlacePriceComputer();
}

void Form55::Form_Deactivate()
{
    Frame1000->hide();
}

void Form55::hideEvent(QHideEvent* event)
{
    Form::hideEvent(event);
    Form_Deactivate();
}

void Form55::ShowWizardPanel()
{
    App& a = app();
    RuntimeState& s = a.state();
    // The back-office topics, and those of the windows the wizard has left, end it here.
    if (wizardTopicIs(a, s.WizardTopic, saleEntryTopicsNotServed())) {
        s.WizardActive = 0;
        Frame1000->hide();
        return;
    }
    if (s.WizardActive == 0)
        return;
    // The panel is filled for every topic that reaches the line, but only the log-in
    // topic shows it.
    if (wizardTopicIs(a, s.WizardTopic, {1602}))
        Frame1000->showAndRefresh();
    Frame1000->applyStepFontSize(s.ScreenScaleX);
    Frame1000->setCaption(s.WizardTopic);
    Frame1000->setStepText(wizardParagraphs(a, {1884, 1885, 1886, 1887}));
    s.WizardStep = 2;
}

// ---- Entry mode and placement -------------------------------------------------------------

bool Form55::autoEntryMode() const
{
    return LineDefaults::autoEntryMode(app());
}

void Form55::setAutoEntryMode(bool on)
{
    {
        const QSignalBlocker block(AutoEntryMode);
        AutoEntryMode->setChecked(on);
    }
    LineDefaults::setAutoEntryMode(app(), on);
}

bool Form55::worksUnseen() const
{
    return m_parked || LineDefaults::linesUnseen(app());
}

void Form55::PlacePriceComputer()
{
    // The box shows the mode the lines are sold in, also where a sale screen changed it.
    {
        const QSignalBlocker block(AutoEntryMode);
        AutoEntryMode->setChecked(LineDefaults::autoEntryMode(app()));
    }
    if (LineDefaults::linesUnseen(app()))
        Park();
    else
        PlaceByScreenScale();
}

void Form55::PlaceByScreenScale()
{
    m_parked = false;
    const QPointF at = PriceComputer::placement(float(app().state().ScreenScaleX));
    move(twipsToPixels(at.x()), twipsToPixels(at.y()));
}

void Form55::Park()
{
    m_parked = true;
    hide();
}

double Form55::Top() const
{
    return m_parked ? PriceComputer::ParkedTop : pixelsToTwips(y());
}

// ---- Activation ---------------------------------------------------------------------------

void Form55::pause(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool Form55::keepsKeyedLine(bool priceChangeOffered)
{
    Command4->setEnabled(priceChangeOffered);
    ShowWizardPanel();
    if (ClearText1 == 1) {
        ClearText1 = 0;
        return true;
    }
    return false;
}

bool Form55::showLine(bool priceChanged)
{
    App& a = app();
    const RuntimeState& s = a.state();
    const QChar symbol = decimalSymbol(a);
    if (!priceChanged)
        setQuantityText(s.PriceComputerQuantity);
    // The line started from the default kept for the sale, which an empty default has
    // just become 1.
    showDefaultQuantity(a, *DefaultQuantity);
    Label15->hide();
    Label6->setText(s.UseStockNumbers == 1 ? a.text(643) : a.text(684));
    Label3->hide();
    if (!readTypedNumber(a, LineQuantity->text()))
        return false;

    const SaleItem& item = s.CurrentItem;
    // Counts that are no number show as 0, as an empty field does.
    const auto count = [](double v) { return std::isfinite(v) ? v : 0.0; };
    LineStockNo->setText(item.number);
    Text7->setText(std::isfinite(item.cost) ? NumberText::general(item.cost, symbol) : QVariant(item.cost).toString());
    LineItem->setText(item.name);
    LineUnitPriceExclTax->setText(formatMoney(a, item.priceExclTax));
    LineUnitPriceInclTax->setText(formatMoney(a, item.priceInclTax));
    LineUnitPriceTax1->setText(formatMoney(a, item.priceInclTax1));
    LineUnit->setText(item.unit);
    recomputeLineTotals();
    Text21->setText(NumberText::general(count(item.stockCount), symbol));
    Text22->setText(NumberText::general(count(item.lowStockAlarm), symbol));
    recomputeLineTotals();
    return true;
}

void Form55::showRunningTotals()
{
    App& a = app();
    const RuntimeState& s = a.state();
    // The totals in the money format they show every sum in; the profit as a plain number.
    RunningProfit->setText(NumberText::general(s.RunningProfit, decimalSymbol(a)));
    RunningTotalInclTaxDisplay->setText(formatMoney(a, s.RunningTotal));
    Text11->setText(formatMoney(a, s.RunningInclTax1));
    RunningTotalExclTaxDisplay->setText(formatMoney(a, s.RunningExclTax));
}

void Form55::showForDisplayTime()
{
    Label15->setText(app().text(1049));
    Label15->show();
    // The item is there to be seen: in front of the sale screen for the whole time.
    if (!worksUnseen())
        bringToFront();
    setEnabled(false);
    if (!worksUnseen())
        pause(int(app().state().PriceComputerDelay));
    Label15->hide();
    setEnabled(true);
}

void Form55::takeQuantity()
{
    LineQuantity->setFocus();
    LineQuantity->selectAll();
    Text1DontSetFocus = 1;
}

void Form55::showStockMessage()
{
    App& a = app();
    RuntimeState& s = a.state();
    if (!SaleLine::stockLevelsKept(a) || s.TransactionKind == 4) {
        Label3->setText(a.text(683));
        Label3->show();
        return;
    }
    if (!SaleLine::belowMinimum(a)) {
        Label3->hide();
        return;
    }
    Label3->setText(a.text(1050));
    if (s.LowStockSoundOn == 1 && s.LowStockAlarmSounded == 0) {
        SaleLine::soundLowStock(a, sound()); // once per item and sale
        Label15->hide();
        s.LowStockAlarmSounded = 1;
    }
    Label3->show();
    if (!worksUnseen())
        blinkLabel3();
}

void Form55::blinkLabel3()
{
    if (!m_blink.isActive())
        m_label3Palette = Label3->palette();
    QPalette yellow = m_label3Palette;
    yellow.setColor(QPalette::Window, ScheduleJournal::paletteColour(14));
    Label3->setPalette(yellow);
    m_blink.start();
}

// ---- Quantity ------------------------------------------------------------------------------

void Form55::setQuantityText(const QString& text)
{
    LineQuantity->setText(text);
}

void Form55::quantityChanged(const QString& text)
{
    if (m_settingQuantity)
        return;
    RuntimeState& s = app().state();
    if (text.size() > 10) {
        s.SkipSelectOnFocus = 1;
        app().messageText(app().text(1309) + QStringLiteral("10") + app().text(1310), Icon::Exclamation, Buttons::Ok, {}, 1309);
        m_settingQuantity = true;
        LineQuantity->setText(m_quantityBefore);
        m_settingQuantity = false;
        LineQuantity->setFocus();
        LineQuantity->selectAll();
        return;
    }
    m_quantityBefore = text;
    s.PriceComputerQuantity = text;
    recomputeLineTotals();
}

void Form55::recomputeLineTotals()
{
    App& a = app();
    // Five boxes read and four written on every change: the symbol and the money pattern
    // are looked up once for all of them.
    const QChar symbol = decimalSymbol(a);
    const QString pattern = a.state().NormalFormat;
    const std::optional<double> q = NumberText::read(LineQuantity->text(), symbol);
    if (!q)
        return;
    if (const auto x = NumberText::read(LineUnitPriceExclTax->text(), symbol))
        Text19->setText(NumberText::format(*q * *x, pattern, symbol));
    if (const auto i = NumberText::read(LineUnitPriceInclTax->text(), symbol))
        LineTotalInclTax->setText(NumberText::format(*q * *i, pattern, symbol));
    if (const auto t1 = NumberText::read(LineUnitPriceTax1->text(), symbol))
        Text10->setText(NumberText::format(*q * *t1, pattern, symbol));
    // The stock after this line, never the previous item's.
    if (const auto stock = NumberText::read(Text21->text(), symbol))
        Text23->setText(NumberText::general(*stock - *q, symbol));
    else
        Text23->clear();
}

void Form55::defaultQuantityChanged(const QString& text)
{
    setQuantityText(text);
}

void Form55::storeDefaultQuantity()
{
    LineDefaults::storeDefaultQuantity(app(), DefaultQuantity->text());
}

void Form55::DigitKey(int digit)
{
    const QString ch = QString::number(digit);
    ClearText1 = 1;
    if (FirstTouch == 0) {
        setQuantityText(ch);
        FirstTouch = 1;
    } else {
        setQuantityText(LineQuantity->text() + ch);
    }
    Command3->setFocus();
}

void Form55::Command18_Click()
{
    App& a = app();
    CheckDecimalPoint(a, LineQuantity->text());
    if (a.state().DecimalPointSeen == 1)
        return;
    // The key types the installation's decimal symbol, so that the quantity reads as the
    // number it shows.
    const QString symbol = QString(decimalSymbol(a));
    ClearText1 = 1;
    if (FirstTouch == 0) {
        setQuantityText(symbol);
        FirstTouch = 1;
    } else {
        setQuantityText(LineQuantity->text() + symbol);
    }
    Command3->setFocus();
}

void Form55::Command19_Click()
{
    setQuantityText(QString());
    LineQuantity->setFocus();
    ClearText1 = 1;
}

void Form55::Image4_Click()
{
    app().state().LowStockSoundOn = 0;
    Image5->show();
    Image5->raise();
}

void Form55::Image5_Click()
{
    app().state().LowStockSoundOn = 1;
    Image5->hide();
}

// ---- Accepting, refund, price change, Back -------------------------------------------------

void Form55::ChangeLinePrice()
{
    App& a = app();
    const bool asked = a.settings().flag(QStringLiteral("RestrictPriceChanging"));
    if (asked && !AdminGuard(a, this)) {
        // Refused: the line stays as it was and the quantity has the keyboard again.
        a.handOver(*this, LineQuantity);
        return;
    }
    if (openPriceForm) {
        a.state().NisCaller = 2;
        setEnabled(false);
        openPriceForm(asked);
        return;
    }
    Form15::ShowPriceChange(a, asked);
}

void Form55::clearQuantity()
{
    LineQuantity->setText(QStringLiteral("0"));
}

void Form55::PriceComputerBack()
{
    App& a = app();
    ClearText1 = 0;
    Text1DontSetFocus = 0;
    FirstTouch = 0;
    Text24->setText(QStringLiteral("0"));
    Text25->setText(QStringLiteral("0"));
    SaleLine::backToSaleScreen(a);
    hide();
}

// ---- Journal --------------------------------------------------------------------------------

ScheduleJournal::Line Form55::journalLine() const
{
    App& a = app();
    auto number = [&](const QLineEdit* b) { return readTypedNumber(a, b->text()).value_or(0); };
    SaleLine::Entry e;
    e.stockNo = LineStockNo->text();
    e.item = LineItem->text();
    e.unit = LineUnit->text();
    e.amounts.quantity = number(LineQuantity);
    e.amounts.unitExclTax = number(LineUnitPriceExclTax);
    e.amounts.unitInclTax = number(LineUnitPriceInclTax);
    PriceComputer::LineValues shown;
    shown.totalExclTaxText = Text19->text();
    shown.totalInclTaxText = LineTotalInclTax->text();
    shown.totalInclTax1Text = Text10->text();
    return SaleLine::journalLine(a, e, shown, LineQuantity->text(), a.state().TaxRateCalc);
}

void Form55::EUROPrintForm55Values()
{
    app().form<Form56>().journal().EUROPrintForm55Values(journalLine());
}

void Form55::DUALTAXESPrintForm55Values()
{
    app().form<Form56>().journal().DUALTAXESPrintForm55Values(journalLine());
}

// ---- Keys ---------------------------------------------------------------------------------

void Form55::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F11:
        PriceComputerBack();
        return;
    case Qt::Key_F5:
        ChangeLinePrice();
        return;
    default:
        Form::keyPressEvent(event);
    }
}

} // namespace qv
