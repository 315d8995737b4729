#include "checkout/Form17.h"

#include "checkout/CardCheck.h"
#include "checkout/CashDrawer.h"
#include "checkout/CashRounding.h"
#include "checkout/CurrConvert.h"
#include "checkout/Form58.h"
#include "checkout/SaleCancellation.h"
#include "checkout/TransComplete.h"
#include "core/HelpTooltips.h"
#include "core/IPBox.h"
#include "core/NumericGuards.h"
#include "core/Regenerate.h"
#include "core/ScreenScaling.h"
#include "core/data/App.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Controls.h"
#include "platform/SerialPort.h"
#include "printing/Form21.h"
#include "registers/Form11.h"
#include "printing/TransactionPrinting.h"
#include "platform/Sound.h"
#include "sale/items/Form55.h"
#include "sale/items/PriceComputer.h"
#include "sale/items/Form56.h"
#include "sale/items/SaleLine.h"
#include "sale/tools/Calculator.h"
#include "sale/tools/Keypad.h"
#include "sale/touch/TouchScreen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include "checkout/LoadedWindows.h"
#include "checkout/NumLock.h"
#include "core/WizardPanel.h"
#include "platform/BusyCursor.h"
#include "platform/ReadableColours.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>

namespace qv {

namespace {

QLineEdit* entryBoxOf(QWidget* window)
{
    return window ? window->findChild<QLineEdit*>(QStringLiteral("Text18")) : nullptr;
}

const QStringList& preferencePages()
{
    static const QStringList pages{QStringLiteral("Form5"), QStringLiteral("Prefs2"), QStringLiteral("Prefs3"),
                                   QStringLiteral("Prefs4"), QStringLiteral("MorePrefs")};
    return pages;
}

QLineEdit* moneyBox(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(QStringLiteral("0"), parent);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// The saved tenders of the running program.
class SavedTenders : public QObject
{
public:
    explicit SavedTenders(QObject* parent)
        : QObject(parent)
    {
        setObjectName(QStringLiteral("SavedTenders"));
    }
    std::array<double, 5> amounts{};
};

} // namespace

std::array<double, 5>& Form17::savedTenders(App& app)
{
    auto* kept = app.findChild<SavedTenders*>(QStringLiteral("SavedTenders"), Qt::FindDirectChildrenOnly);
    if (!kept)
        kept = new SavedTenders(&app);
    return kept->amounts;
}

void Form17::clearSavedTenders(App& app)
{
    savedTenders(app).fill(0);
}

void Form17::SaveTenders()
{
    std::array<double, 5>& kept = savedTenders(app());
    for (int i = 0; i < 5; ++i)
        kept[size_t(i)] = value(tender(i));
}

Form17::Form17(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Form17"));
    setWindowTitle(QStringLiteral("Transaction Details"));
    // The whole design screen: the sale's figures on the left, the type and the tenders
    // on the right, the print controls below them and two rows of buttons at the foot.
    setTwipGeometry(0, 0, 9600, 7200);
    setProperty("fillsScreen", true);

    // ---- Charges: the sale total, fees, discount, cash out, the totals ----------------
    Frame2 = new QGroupBox(QStringLiteral("Charges Excl Tax"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    setTwipGeometry(Frame2, 60, 60, 3600, 5560);
    const double lx = 100, bx = 2380, bw = 1120, row = 400, boxHeight = 340;
    double y = 330;
    auto caption = [&](QWidget* parent, const QString& name, const QString& text, double left, double width) {
        QLabel* l = label(parent, name, text);
        setTwipGeometry(l, left, y + 20, width, 300);
        return l;
    };
    auto money = [&](const QString& name, const QString& text, const QString& labelName, bool readOnly) {
        caption(Frame2, labelName, text, lx, bx - lx - 60);
        QLineEdit* box = moneyBox(Frame2, name);
        box->setReadOnly(readOnly);
        setTwipGeometry(box, bx, y, bw, boxHeight);
        y += row;
        return box;
    };
    SaleTotalInclTax = money(QStringLiteral("Text42"), QStringLiteral("Incl tax"), QStringLiteral("Label1"), true);
    Label1 = Frame2->findChild<QLabel*>(QStringLiteral("Label1"));
    SaleTotalExclTax = money(QStringLiteral("Text43"), QStringLiteral("Excl Tax"), QStringLiteral("Label29"), true);
    Label29 = Frame2->findChild<QLabel*>(QStringLiteral("Label29"));
    FeesAmount = money(QStringLiteral("Text5"), QStringLiteral("Fees/Other"), QStringLiteral("Label5"), false);
    GrossAmount = money(QStringLiteral("Text13"), QStringLiteral("Gross Total"), QStringLiteral("Label3"), true);
    SaleDiscount = money(QStringLiteral("Text3"), QStringLiteral("Discount"), QStringLiteral("Label4"), true);
    // The discount shows once the calculator worked one out (or a reprint brings it back).
    SaleDiscount->hide();
    namedLabel("Label4")->hide();
    NetAmount = money(QStringLiteral("Text4"), QStringLiteral("Net Total"), QStringLiteral("Label6"), true);
    CashOutAmount = money(QStringLiteral("Text2"), QStringLiteral("Provide Cash? (excl tax)"), QStringLiteral("Label7"), false);
    UnroundedTotal = money(QStringLiteral("Text6"), QStringLiteral("UNROUNDED:"), QStringLiteral("Label34"), true);
    AmountDue = money(QStringLiteral("answer"), QStringLiteral("Total Price"), QStringLiteral("Label35"), true);
    {
        QFont f = AmountDue->font();
        f.setBold(true);
        AmountDue->setFont(f);
    }
    caption(Frame2, QStringLiteral("Label32"), QStringLiteral("Excl Tax"), lx, bx - lx - 60);
    TotalExclTax = label(Frame2, QStringLiteral("Label28"), QStringLiteral("0.00"));
    TotalExclTax->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTwipGeometry(TotalExclTax, bx, y, bw, boxHeight);
    y += row;
    caption(Frame2, QStringLiteral("Label30"), QStringLiteral("Tax"), lx, bx - lx - 60);
    TaxAmount = label(Frame2, QStringLiteral("Label31"), QStringLiteral("0.00"));
    TaxAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTwipGeometry(TaxAmount, bx, y, bw, boxHeight);
    y += row;
    Label26 = caption(Frame2, QStringLiteral("Label26"), QString(), lx, bx - lx - 60);
    Label27 = label(Frame2, QStringLiteral("Label27"), QString());
    Label27->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTwipGeometry(Label27, bx, y, bw, boxHeight);
    y += row;
    Check204 = new QCheckBox(QStringLiteral("Toggle taxes"), Frame2);
    Check204->setObjectName(QStringLiteral("Check204"));
    setTwipGeometry(Check204, lx, y, 3300, boxHeight);

    // ---- Type and tenders -----------------------------------------------------------------
    const double tx = 3760, tw = 1060, tbx = 4880, dx = 6060, dw = 9540 - dx;
    y = 120;
    caption(this, QStringLiteral("Label16"), QStringLiteral("Type"), tx, tw);
    TransactionType = new QComboBox(this);
    TransactionType->setObjectName(QStringLiteral("Combo1"));
    setTwipGeometry(TransactionType, tbx, y, 2800, boxHeight);
    y += row;
    Frame5 = new QFrame(this);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    setTwipGeometry(Frame5, tbx, y, 9540 - tbx, boxHeight);
    CashRefundChoice = new QRadioButton(QStringLiteral("Cash Refund"), Frame5);
    CashRefundChoice->setObjectName(QStringLiteral("Option1"));
    CashRefundChoice->setChecked(true);
    setTwipGeometry(CashRefundChoice, 0, 0, 2200, boxHeight);
    Option2 = new QRadioButton(QStringLiteral("Invoice Refund"), Frame5);
    Option2->setObjectName(QStringLiteral("Option2"));
    setTwipGeometry(Option2, 2300, 0, 2300, boxHeight);
    Frame5->hide();
    y += row;

    const char* const tenderNames[5] = {"Text22", "Text23", "Text24", "Text25", "Text26"};
    const char* const detailNames[5] = {"Text45", "Text28", "Text29", "Text30", "Text31"};
    const char* const captionNames[5] = {"Label8", "Label19", "", "Label21", "Label20"};
    const char* const tenderCaptions[5] = {"Cash", "Check", "", "EFTPOS", "Other"};
    QLineEdit** tenders[5] = {&CashTendered, &ChequeTendered, &CardTendered, &EftposTendered, &OtherTendered};
    QLineEdit** details[5] = {&CashTenderDetails, &ChequeTenderDetails, &CardTenderDetails, &EftposTenderDetails,
                              &OtherTenderDetails};
    for (int i = 0; i < 5; ++i) {
        if (i == 2) {
            Command11 = button(this, QStringLiteral("Command11"), QStringLiteral("C&reditCard"));
            setTwipGeometry(Command11, tx, y, tw, boxHeight);
            connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
        } else {
            QLabel* l = caption(this, QString::fromLatin1(captionNames[i]), QString::fromLatin1(tenderCaptions[i]), tx, tw);
            if (i == 0)
                Label8 = l;
            else if (i == 1)
                Label19 = l;
            else if (i == 4)
                Label20 = l;
        }
        *tenders[i] = moneyBox(this, QString::fromLatin1(tenderNames[i]));
        setTwipGeometry(*tenders[i], tbx, y, bw, boxHeight);
        *details[i] = new QLineEdit(this);
        (*details[i])->setObjectName(QString::fromLatin1(detailNames[i]));
        setTwipGeometry(*details[i], dx, y, dw, boxHeight);
        y += row;
    }
    caption(this, QStringLiteral("Label9"), QStringLiteral("Received"), tx, tw);
    ReceivedAmount = moneyBox(this, QStringLiteral("Text7"));
    ReceivedAmount->setReadOnly(true);
    setTwipGeometry(ReceivedAmount, tbx, y, bw, boxHeight);
    y += row;
    Label2 = caption(this, QStringLiteral("Label2"), QStringLiteral("Owing"), tx, tw);
    OwingOrChange = moneyBox(this, QStringLiteral("Text8"));
    OwingOrChange->setReadOnly(true);
    setTwipGeometry(OwingOrChange, tbx, y, bw, boxHeight);
    Label18 = label(this, QStringLiteral("Label18"), QStringLiteral("Credit Card Floor Limit Exceeded!"));
    Label18->setStyleSheet(QStringLiteral("color: %1; font-weight: bold").arg(warningRed().name()));
    setTwipGeometry(Label18, dx, y + 20, dw, 300);
    Label18->hide();
    y += row;
    caption(this, QStringLiteral("Label24"), QStringLiteral("Details"), tx, tw);
    TransactionDetailsText = new QLineEdit(this);
    TransactionDetailsText->setObjectName(QStringLiteral("Text1"));
    setTwipGeometry(TransactionDetailsText, tbx, y, 9540 - tbx, boxHeight);
    y += row;
    caption(this, QStringLiteral("Label22"), QStringLiteral("Order No"), tx, tw);
    CustomerOrderNumber = new QLineEdit(this);
    CustomerOrderNumber->setObjectName(QStringLiteral("Text47"));
    setTwipGeometry(CustomerOrderNumber, tbx, y, bw, boxHeight);
    Check4 = new QCheckBox(QStringLiteral("Despatched?"), this);
    Check4->setObjectName(QStringLiteral("Check4"));
    setTwipGeometry(Check4, dx, y, 1700, boxHeight);
    Check2 = new QCheckBox(QStringLiteral("Print Customer?"), this);
    Check2->setObjectName(QStringLiteral("Check2"));
    setTwipGeometry(Check2, dx + 1800, y, dw - 1800, boxHeight);
    y += row;
    Label23 = caption(this, QStringLiteral("Label23"), QStringLiteral("Payment details:"), tx, 9540 - tx);
    y += 300;
    PaymentsText = new QLineEdit(this);
    PaymentsText->setObjectName(QStringLiteral("Text27"));
    PaymentsText->setReadOnly(true);
    setTwipGeometry(PaymentsText, tx, y, 9540 - tx, boxHeight);
    y += row;
    CustomerLabel = caption(this, QStringLiteral("Label33"), QString(), tx, 9540 - tx);
    y += row;

    // Ask to continue? (setting AskBeforeCompleting), below the charges.
    Check3 = new QCheckBox(QStringLiteral("Ask to continue?"), this);
    Check3->setObjectName(QStringLiteral("Check3"));
    setTwipGeometry(Check3, 160, y, 3400, 380);

    // The print destination, the copies and the print options.
    Command9 = button(this, QStringLiteral("Command9"), QStringLiteral("To&ggle Printers"));
    setTwipGeometry(Command9, tx, y, 1700, 380);
    Label25 = label(this, QStringLiteral("Label25"), QStringLiteral("Printing is OFF"));
    setTwipGeometry(Label25, tx + 1800, y + 40, 2500, 300);
    Label11 = label(this, QStringLiteral("Label11"), QStringLiteral("copies"));
    Label11->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTwipGeometry(Label11, 8300 - 900, y + 40, 860, 300);
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setEditable(true);
    Combo2->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                      QStringLiteral("5")});
    Combo2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Combo2));
    setTwipGeometry(Combo2, 8340, y, 1200, 380);

    // The card types and the card-number panel, over the tender details while in use.
    const double panelTop = 120 + 3 * row;
    CardTypeList = new QListWidget(this);
    CardTypeList->setObjectName(QStringLiteral("List1"));
    CardTypeList->addItems(CardCheck::cardTypes());
    setTwipGeometry(CardTypeList, dx, panelTop, dw, 2400);
    CardTypeList->hide();
    connect(CardTypeList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        CardTypeChosen(CardTypeList->row(item));
    });
    ValidateCardPanel = new QFrame(this);
    ValidateCardPanel->setObjectName(QStringLiteral("Frame6"));
    ValidateCardPanel->setFrameShape(QFrame::Box);
    ValidateCardPanel->setAutoFillBackground(true);
    setTwipGeometry(ValidateCardPanel, dx, panelTop, dw, 1500);
    QLabel* panelCaption = label(ValidateCardPanel, QStringLiteral("Label48"), QStringLiteral("Validate Card Number"));
    setTwipGeometry(panelCaption, 120, 60, dw - 240, 300);
    CardNumber = new QLineEdit(ValidateCardPanel);
    CardNumber->setObjectName(QStringLiteral("Text48"));
    CardNumber->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), CardNumber));
    setTwipGeometry(CardNumber, 120, 420, dw - 240, 360);
    Command15 = button(ValidateCardPanel, QStringLiteral("Command15"), QStringLiteral("&OK"));
    setTwipGeometry(Command15, 120, 900, 1500, 420);
    connect(Command15, &QPushButton::clicked, this, [this] { Command15_Click(); });
    Command14 = button(ValidateCardPanel, QStringLiteral("Command14"), QStringLiteral("&Cancel"));
    setTwipGeometry(Command14, 1720, 900, 1500, 420);
    connect(Command14, &QPushButton::clicked, this, [this] { Command14_Click(); });
    ValidateCardPanel->hide();

    // ---- Buttons: two rows of six at the foot -------------------------------------------------
    const double buttonWidth = 1540, buttonStep = 1580, buttonHeight = 460, row1 = 6200, row2 = 6700;
    auto footButton = [&](const QString& name, const QString& text, int column, double top) {
        QPushButton* b = button(this, name, text);
        setTwipGeometry(b, 60 + column * buttonStep, top, buttonWidth, buttonHeight);
        return b;
    };
    Command3 = footButton(QStringLiteral("Command3"), QStringLiteral("&OK"), 0, row1);
    Command3->setDefault(true);
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    Command2 = footButton(QStringLiteral("Command2"), QStringLiteral("<< &Back [F11]"), 1, row1);
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    Command6 = footButton(QStringLiteral("Command6"), QStringLiteral("&Cancel [F5]"), 2, row1);
    // Enter on it presses it, as on OK: the keyboard waits here for a reprint with nothing to print.
    Command6->setAutoDefault(true);
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    // The close box is Back: the sale stays open on the sale screen.
    setCloseBoxAction([this] { BackToSaleScreen(); });
    Image2 = footButton(QStringLiteral("Image2"), QStringLiteral("Drawer [F8]"), 3, row1);
    Image2->setToolTip(QStringLiteral("Open Drawer [F8]"));
    connect(Image2, &QPushButton::clicked, this, [this] { Image2_Click(); });
    Image2->installEventFilter(this);
    Command1 = footButton(QStringLiteral("Command1"), QStringLiteral("&Discount [F9]"), 4, row1);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    Command13 = footButton(QStringLiteral("Command13"), QStringLiteral("C&urrency Convertor"), 5, row1);
    connect(Command13, &QPushButton::clicked, this, [this] { Command13_Click(); });

    Command12 = footButton(QStringLiteral("Command12"), QStringLiteral("Cu&stomers"), 0, row2);
    connect(Command12, &QPushButton::clicked, this, [this] { OpenCustomerRegister(); });
    Command5 = footButton(QStringLiteral("Command5"), QStringLiteral("&Title and Footers"), 1, row2);
    connect(Command5, &QPushButton::clicked, this, [this] { OpenTitlesAndFooters(); });
    Command17 = footButton(QStringLiteral("Command17"), QStringLiteral("Touc&hPad"), 2, row2);
    connect(Command17, &QPushButton::clicked, this, [this] { Command17_Click(); });
    Command16 = footButton(QStringLiteral("Command16"), QStringLiteral("&Preview"), 3, row2);
    connect(Command16, &QPushButton::clicked, this, [this] { Command16_Click(); });
    Image10 = footButton(QStringLiteral("Image10"), QStringLiteral("Calculator"), 4, row2);
    Image10->setToolTip(QStringLiteral("Calculator"));
    connect(Image10, &QPushButton::clicked, this, [this] { Image10_Click(); });
    // Guided-help panel, over the lower right; it slides and shrinks out of the way.
    Frame1000 = new WizardPanel(app, this);
    Frame1000->setObjectName(QStringLiteral("Frame1000"));
    Frame1000->place(9540 - WizardPanel::LargeWidth, 4330);
    Frame1000->hide();

    // ---- The chain -------------------------------------------------------------------------
    for (QLineEdit* box : {FeesAmount, CashOutAmount, CashTendered, ChequeTendered, CardTendered, EftposTendered,
                           OtherTendered}) {
        const bool isTender = box != FeesAmount && box != CashOutAmount;
        DecimalEntryGuard::install(app, box, true, isTender ? std::function<void()>([this] {
                                                                   this->app().state().TenderFilledIn = 1;
                                                               })
                                                             : std::function<void()>());
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this, box] {
            if (box == CashOutAmount && !m_recalculating) {
                // A change of the cash out clears the cash tendered.
                QScopedValueRollback guard(m_recalculating, true);
                setBox(CashTendered, QStringLiteral("0"));
            }
            if (box == ChequeTendered && !m_recalculating)
                applyChequeFee();
            Recalculate();
        });
    }
    for (QLineEdit* box : {CashTenderDetails, ChequeTenderDetails, CardTenderDetails, EftposTenderDetails,
                           OtherTenderDetails, TransactionDetailsText}) {
        connect(box, &QLineEdit::textChanged, this, [this] { rebuildPayments(); });
    }
    connect(TransactionType, &QComboBox::activated, this, [this](int index) {
        RuntimeState& s = this->app().state();
        if (s.TransactionKind != 4)
            s.TransactionKind = index == 1 ? 2 : 1;
        Recalculate();
        // A charge goes on a customer's account: choosing it asks for the customer each
        // time, except while a stored transaction is printed again.
        if (m_type == SaleStore::Type::Charge && s.RegeneratingTransaction != 1)
            OpenCustomerRegister();
    });
    // The field numbers through which the on-screen keypad writes into the boxes.
    const std::pair<QLineEdit*, int> keypadFields[] = {
        {TransactionDetailsText, 1}, {CashOutAmount, 2},        {FeesAmount, 5},           {CashTendered, 22},
        {ChequeTendered, 23},        {CardTendered, 24},        {EftposTendered, 25},      {OtherTendered, 26},
        {ChequeTenderDetails, 28},   {CardTenderDetails, 29},   {EftposTenderDetails, 30}, {OtherTenderDetails, 31},
        {CashTenderDetails, 45},     {CardNumber, 48},          {CustomerOrderNumber, 49},
    };
    for (const auto& [box, field] : keypadFields) {
        box->setProperty("keypadField", field);
        box->installEventFilter(this);
    }
    connect(Check204, &QCheckBox::clicked, this, [this] { ToggleTaxes(); });
    connect(Check4, &QCheckBox::clicked, this, [this](bool on) {
        this->app().settings().setValue(QStringLiteral("DespatchedFlag"), on);
    });
    // An invoice refund is credited to an account: the customer is chosen for it.
    connect(Option2, &QRadioButton::clicked, this, [this] {
        if (!reprinting())
            OpenCustomerRegister();
    });
    connect(Check3, &QCheckBox::clicked, this, [this](bool on) {
        this->app().settings().setValue(QStringLiteral("AskBeforeCompleting"), on);
    });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Combo2, &QComboBox::editTextChanged, this, [this](const QString& text) {
        this->app().settings().setValue(QStringLiteral("PrintCopies"), text.trimmed());
    });

    // Help-mode tooltips.
    auto* help = new HelpTooltips(app, this);
    const std::pair<QWidget*, int> tips[] = {
        {Command17, 1433}, {Check2, 1434},   {Check204, 1435},  {Check3, 1436},   {Check4, 1437},   {Command11, 1438},
        {Command12, 1439}, {Command13, 1440}, {Command16, 1441}, {Command5, 1442}, {Command6, 1443},
        {Command9, 1444},  {Label11, 1445},  {Label19, 1446},   {namedLabel("Label21"), 1447},
        {namedLabel("Label22"), 1448}, {namedLabel("Label4"), 1449}, {namedLabel("Label5"), 1450},
        {namedLabel("Label7"), 1451}, {Label8, 1452}, {Label20, 1453},
    };
    for (const auto& [control, text] : tips)
        help->add(control, text);
}

void Form17::Form_Load()
{
    App& a = app();
    ScaleFormToScreen(a, *this);
    TransactionType->clear();
    TransactionType->addItems({a.text(985), a.text(1031)});
    if (!a.state().LanguageIsDefault)
        applyLanguageTexts();
    // The captions that come from the settings whatever the language.
    const QString chequeWord = a.settings().text(QStringLiteral("ChequeWord"));
    if (!chequeWord.isEmpty())
        Label19->setText(chequeWord);
    const QString other = a.settings().text(QStringLiteral("OtherTenderCaption"));
    Label20->setText(other.isEmpty() ? a.text(660) : other);
    {
        const QSignalBlocker block(Check204);
        Check204->setChecked(a.settings().flag(QStringLiteral("TaxToggleOn")));
    }
    Frame2->setTitle(a.text(Check204->isChecked() ? 328 : 260));
    {
        const QSignalBlocker block(Check3);
        Check3->setChecked(a.settings().flag(QStringLiteral("AskBeforeCompleting")));
    }
    Check4->setChecked(a.settings().flag(QStringLiteral("DespatchedFlag")));
}

void Form17::applyLanguageTexts()
{
    App& a = app();
    const std::pair<QWidget*, int> captions[] = {
        {Label1, 686},     {Label29, 685},    {namedLabel("Label32"), 685},  {namedLabel("Label16"), 1005},    {namedLabel("Label3"), 794},   {namedLabel("Label4"), 695},   {namedLabel("Label6"), 795},
        {namedLabel("Label5"), 796},   {namedLabel("Label7"), 797},   {Command2, 76},    {Command1, 77},    {namedLabel("Label22"), 798},
        {Label11, 973},    {Label8, 656},     {Label19, 657},    {Command11, 78},   {namedLabel("Label21"), 659},
        {Label23, 801},    {Label2, 802},     {Command14, 8},    {Command15, 1},    {Check2, 804},
        {Check4, 805},     {Label18, 806},    {namedLabel("Label24"), 677},  {Command16, 22},   {Command13, 79},
        {Command12, 80},   {Command9, 125},   {Command5, 81},    {Command6, 83},    {namedLabel("Label35"), 327},
        {Check204, 1052},  {Check3, 803},  {namedLabel("Label30"), 1004}, {namedLabel("Label9"), 770},   {CashRefundChoice, 1150},
        {Option2, 1151},   {Command3, 1},     {Command17, 331},  {namedLabel("Label48"), 262},
    };
    setWindowTitle(a.text(259));
    for (const auto& [control, number] : captions) {
        const QString text = a.text(number);
        if (auto* l = qobject_cast<QLabel*>(control))
            l->setText(text);
        else if (auto* b = qobject_cast<QAbstractButton*>(control))
            b->setText(text);
    }
    Image2->setToolTip(a.text(1402));
    Image10->setToolTip(a.text(1403));
    Image10->setText(a.text(1403));
    Frame1000->Command1001->setText(a.text(119));
    Frame1000->Command1000->setText(a.text(120));
}

QLabel* Form17::namedLabel(const char* name) const
{
    return findChild<QLabel*>(QString::fromLatin1(name));
}

QLineEdit* Form17::tender(int i) const
{
    QLineEdit* const boxes[5] = {CashTendered, ChequeTendered, CardTendered, EftposTendered, OtherTendered};
    return boxes[i];
}

QLineEdit* Form17::tenderDetails(int i) const
{
    QLineEdit* const boxes[5] = {CashTenderDetails, ChequeTenderDetails, CardTenderDetails, EftposTenderDetails,
                                 OtherTenderDetails};
    return boxes[i];
}

double Form17::value(const QLineEdit* box) const
{
    return readTypedNumber(const_cast<Form17*>(this)->app(), box->text()).value_or(0);
}

void Form17::setBox(QLineEdit* box, const QString& text)
{
    if (box->text() != text)
        box->setText(text);
}

void Form17::setBox(QLineEdit* box, double amount)
{
    setBox(box, formatMoney(app(), amount));
}

SaleStore::Type Form17::currentType() const
{
    return m_type;
}

QString Form17::typeText(SaleStore::Type type) const
{
    App& a = const_cast<Form17*>(this)->app();
    switch (type) {
    case SaleStore::Type::CashSale: return a.text(985);
    case SaleStore::Type::Charge: return a.text(1031);
    case SaleStore::Type::Refund: return a.text(1032);
    case SaleStore::Type::JobCosting: return a.text(681);
    }
    return {};
}

void Form17::OpenFromDone()
{
    App& a = app();
    RuntimeState& s = a.state();
    Form55& pc = a.form<Form55>();
    s.TenderFilledIn = 0;
    {
        QScopedValueRollback guard(m_recalculating, true);
        SaleTotalInclTax->setText(pc.RunningTotalInclTaxDisplay->text());
        SaleTotalExclTax->setText(pc.RunningTotalExclTaxDisplay->text());
        m_type = s.TransactionKind == 4 ? SaleStore::Type::JobCosting
            : s.TransactionKind == 2   ? SaleStore::Type::Charge
                                       : SaleStore::Type::CashSale;
        applyType();
    }
    enterPrintDestination();
    // The conversion currency and the amount due in it.
    Label26->setText(s.ConversionCurrency);
    Recalculate();
    // Tenders kept when the window was left for another come back, with their cents.
    if (s.RegeneratingTransaction != 1) {
        const std::array<double, 5> kept = savedTenders(a);
        for (int i = 0; i < 5; ++i) {
            if (kept[size_t(i)] > 0 && tender(i)->isEnabled())
                setBox(tender(i), kept[size_t(i)]);
        }
    }
    // The caption names the sale (a job costing under its own title), its station and slot.
    setWindowTitle(a.text(m_type == SaleStore::Type::JobCosting ? 318 : 259) + QLatin1Char(' ')
                   + QString::number(s.CurrentRefNumber) + QLatin1Char(' ') + a.text(319) + QLatin1Char(' ')
                   + QString::number(s.CurrentStn) + QStringLiteral(" - ") + s.CurrentSimulDetail);
    // Goods go out with the sale, and come back with a refund: ticked at every entry.
    Check4->setText(a.text(m_type == SaleStore::Type::Refund ? 770 : 805));
    Check4->setChecked(true);
    a.settings().setValue(QStringLiteral("DespatchedFlag"), true);
    if (a.settings().flag(QStringLiteral("AlwaysShowOwingRounded")) && s.RegeneratingTransaction != 1)
        ShowOwingRounded();
    a.show(*this);
    setEnabled(true);
    ShowWizardPanel();
    repaint();
    focusCashBox();
    if (reprinting()) {
        enterReprint();
    } else if (a.settings().flag(QStringLiteral("QuickSell"))) {
        // Once the sale screen's Done has finished handing over, as an activation runs.
        QMetaObject::invokeMethod(this, [this] { QuickSell(); }, Qt::QueuedConnection);
    }
}

void Form17::QuickSell()
{
    if (!isVisible() || !isEnabled() || reprinting())
        return;
    if (m_type == SaleStore::Type::CashSale) {
        // The owing in cash: as shown (rounded when the owing is shown rounded), or the
        // amount due when cash is not rounded; a cash tender rounded up is made whole.
        const bool roundingOff = app().settings().flag(QStringLiteral("CashRoundingOff"));
        setBox(CashTendered, roundingOff ? value(AmountDue) : -value(OwingOrChange));
        if (value(OwingOrChange) < 0)
            setBox(CashTendered, value(AmountDue));
    }
    CompleteTransaction();
}

bool Form17::reprinting() const
{
    return const_cast<Form17*>(this)->app().state().RegeneratingTransaction == 1;
}

void Form17::lockForReprint()
{
    if (!reprinting())
        return;
    Frame2->setEnabled(false);
    for (int i = 0; i < 5; ++i) {
        tender(i)->setEnabled(false);
        tenderDetails(i)->setEnabled(false);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{Command11, ReceivedAmount, OwingOrChange, Command13, Command17,
                                                      Command16, Command12, Command5, Check2, Check4})
        w->setEnabled(false);
}

void Form17::enterReprint()
{
    App& a = app();
    RuntimeState& s = a.state();
    lockForReprint();
    // A reprint is there to print: with printing off it goes to printer A.
    if (Label25->text() == a.text(746))
        showDestination(TogglePrinters(a));
    // The stored sale is read under flag 1, given back on every way out.
    bool recalled = false;
    if (AcquireInterlockFlag1(a)) {
        const bool withCustomer = !s.RegenCustomerNo.toString().isEmpty();
        // With a customer the register opens over this window by itself, finds that
        // customer, hands it back and brings back what the sale was stored with.
        if (withCustomer)
            OpenCustomerRegister();
        recalled = (withCustomer || RecallStoredSale()) && recallStoredType();
        ReleaseInterlockFlag1(a);
    }
    if (!recalled)
        a.message(1278, Icon::Information);
    // Handed back (the register may stay up for a customer it could not find).
    if (isVisible() && isEnabled()) {
        takeKeyboard();
        focusCashBox();
    }
}

bool Form17::recallStoredType()
{
    App& a = app();
    RuntimeState& s = a.state();
    bool found = false;
    step([&] {
        const std::optional<StoredPayments> stored = regeneratedPayments(a);
        if (!stored)
            return;
        found = true;
        if (stored->type != a.text(1031) || m_type == SaleStore::Type::Charge)
            return;
        // A charge takes no tenders; the payments text stays the one it was stored with.
        const QString payments = PaymentsText->text();
        s.TransactionKind = 2;
        Recalculate();
        PaymentsText->setText(payments);
    });
    return found;
}

bool Form17::RecallStoredSale()
{
    App& a = app();
    RuntimeState& s = a.state();
    bool found = false;
    step([&] {
        const std::optional<StoredPayments> stored = regeneratedPayments(a);
        // No stored summary: the window keeps what it shows.
        if (!stored)
            return;
        found = true;
        if (QLabel* label = findChild<QLabel*>(QStringLiteral("Label4")))
            label->setVisible(true);
        SaleDiscount->setVisible(true);
        QLineEdit* const amounts[] = {SaleDiscount,  CashOutAmount,  FeesAmount,     CashTendered,
                                      ChequeTendered, CardTendered, EftposTendered, OtherTendered};
        for (int i = 0; i < 8; ++i)
            if (stored->amounts[i])
                amounts[i]->setText(formatMoney(a, *stored->amounts[i]));
        QLineEdit* const texts[] = {CashTenderDetails,   ChequeTenderDetails, CardTenderDetails,
                                    EftposTenderDetails, OtherTenderDetails,  TransactionDetailsText,
                                    PaymentsText};
        // The payments text last: the boxes before it rebuild it as they change, and the
        // sale keeps the one it was stored with.
        for (int i = 0; i < 7; ++i)
            if (stored->texts[i])
                texts[i]->setText(*stored->texts[i]);
        if (stored->saleDate)
            s.ReceiptSaleDate = *stored->saleDate;
    });
    return found;
}


void Form17::ShowWizardPanel()
{
    App& a = app();
    RuntimeState& s = a.state();
    if (wizardTopicIs(a, s.WizardTopic, saleEntryTopicsNotServed())) {
        s.WizardActive = 0;
        Frame1000->hide();
        return;
    }
    if (s.WizardActive != 1)
        return;
    // The first steps bring the panel forward; later ones only refresh it.
    if (s.WizardStep == 1 || s.WizardStep == 2)
        Frame1000->showAndRefresh();
    else
        Frame1000->update();
    Frame1000->applyStepFontSize(s.ScreenScaleX);
    Frame1000->setCaption(s.WizardTopic);
    Frame1000->setStepText(wizardParagraphs(a, {1729, 1730, 1731, 1732, 1733, 1734, 1735, 1736}));
}

void Form17::changeEvent(QEvent* event)
{
    // Another window in front hides the panel.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && Frame1000)
        Frame1000->hide();
    Form::changeEvent(event);
}

void Form17::applyType()
{
    App& a = app();
    RuntimeState& s = a.state();
    const SaleStore::Type t = m_type;
    const bool cash = t == SaleStore::Type::CashSale;
    QScopedValueRollback guard(m_recalculating, true);
    {
        const QSignalBlocker block(TransactionType);
        if (t == SaleStore::Type::CashSale || t == SaleStore::Type::Charge) {
            TransactionType->setCurrentIndex(t == SaleStore::Type::Charge ? 1 : 0);
        } else {
            // Refund and job costing are not in the list: the box shows them as its text.
            TransactionType->setPlaceholderText(typeText(t));
            TransactionType->setCurrentIndex(-1);
        }
    }
    TransactionType->setEnabled(t == SaleStore::Type::CashSale || t == SaleStore::Type::Charge);
    Frame5->setVisible(t == SaleStore::Type::Refund && s.RegeneratingTransaction != 1);
    const bool eftposOn = a.settings().flag(QStringLiteral("SendToEftpos"));
    for (int i = 0; i < 5; ++i) {
        if (!cash)
            setBox(tender(i), 0.0);
        // The EFTPOS tender, its details and its label only while it goes to a terminal.
        tender(i)->setEnabled(cash && (i != 3 || eftposOn));
        tenderDetails(i)->setEnabled(cash && (i != 3 || eftposOn));
        tenderDetails(i)->setVisible(cash);
    }
    for (QLabel* l : {Label8, Label19, Label20})
        l->setEnabled(cash);
    namedLabel("Label21")->setEnabled(cash && eftposOn);
    Command11->setEnabled(cash);
    Command1->setEnabled(t != SaleStore::Type::Refund);
    Command13->setEnabled(cash);
    const bool charges = t != SaleStore::Type::Refund;
    FeesAmount->setEnabled(charges);
    CashOutAmount->setEnabled(charges);
    OwingOrChange->setEnabled(t != SaleStore::Type::JobCosting);
    lockForReprint();
}

void Form17::Recalculate()
{
    if (m_recalculating)
        return;
    QScopedValueRollback guard(m_recalculating, true);
    App& a = app();
    RuntimeState& s = a.state();
    for (QLineEdit* box : {FeesAmount, CashOutAmount, CashTendered, ChequeTendered, CardTendered, EftposTendered,
                           OtherTendered}) {
        if (box->text().isEmpty())
            box->setText(QStringLiteral("0"));
    }
    const double incl = value(SaleTotalInclTax);
    const double excl = value(SaleTotalExclTax);
    const double f = (incl == 0 || excl == 0) ? 1.0 : incl / excl;
    // Fees and discount are in the view shown: excluding tax, or including it.
    const bool inclusive = taxInclusiveView();
    setBox(GrossAmount, (inclusive ? incl : excl) + value(FeesAmount));
    setBox(NetAmount, value(GrossAmount) + value(SaleDiscount));
    const double net = value(NetAmount);
    const double cashOut = value(CashOutAmount);
    setBox(UnroundedTotal, cashOut + (inclusive ? net : net * f));
    const double exclTotal = (inclusive ? net / f : net) + cashOut;

    for (int pass = 0; pass < 2; ++pass) {
        double received = 0;
        for (int i = 0; i < 5; ++i)
            received += value(tender(i));
        const double unrounded = value(UnroundedTotal);
        double due = unrounded;
        const bool pureCash = m_type == SaleStore::Type::CashSale && received != 0
            && formatMoney(a, value(CashTendered)) == formatMoney(a, received);
        if (pureCash && s.CashRoundingMode >= 1 && s.CashRoundingMode <= 3) {
            due = CashRounding::round(unrounded, CashRounding::Mode(s.CashRoundingMode),
                                      CashRounding::unitOf(a.settings().number(QStringLiteral("CashRoundingUnit"))),
                                      s.NormalFormat);
        }
        setBox(AmountDue, due);
        // The type follows the amount due: below 0 it is a refund, else the kind's type.
        SaleStore::Type t = s.TransactionKind == 4 ? SaleStore::Type::JobCosting
            : s.TransactionKind == 2               ? SaleStore::Type::Charge
                                                   : SaleStore::Type::CashSale;
        if (value(AmountDue) < 0 && s.TransactionKind != 4)
            t = SaleStore::Type::Refund;
        if (t != m_type) {
            m_type = t;
            m_recalculating = false;
            applyType();
            m_recalculating = true;
            continue; // the tenders may have changed
        }
        // A charge, refund or job costing takes no tenders: the amount due counts as received.
        if (m_type == SaleStore::Type::CashSale)
            setBox(ReceivedAmount, received);
        else
            setBox(ReceivedAmount, AmountDue->text());
        break;
    }
    const double due = value(AmountDue);
    const double owing = value(ReceivedAmount) - due;
    setBox(OwingOrChange, owing);
    const bool owes = owing < 0;
    Label2->setText(owes ? a.text(802) : a.text(2192));
    const QString colour = owes ? QStringLiteral("#FF8080") : QStringLiteral("#8080FF");
    OwingOrChange->setStyleSheet(QStringLiteral("background-color: %1").arg(colour));
    TotalExclTax->setText(formatMoney(a, exclTotal));
    TaxAmount->setText(formatMoney(a, due - exclTotal));
    if (s.ConversionRate != 0)
        Label27->setText(formatAlternativeMoney(a, due * s.ConversionRate));
    // OK reads "Next" while an EFTPOS amount waits to be sent.
    const bool eftposWaiting = value(EftposTendered) > 0 && !m_eftposSent;
    Command3->setText(eftposWaiting ? a.text(100) : a.text(1));
    rebuildPayments();
}

void Form17::rebuildPayments()
{
    App& a = app();
    const QString words[5] = {a.text(656), a.settings().text(QStringLiteral("ChequeWord")), a.text(658), a.text(659),
                              a.settings().text(QStringLiteral("OtherTenderCaption")).isEmpty()
                                  ? a.text(660)
                                  : a.settings().text(QStringLiteral("OtherTenderCaption"))};
    QString lines;
    for (int i = 0; i < 5; ++i) {
        const double amount = value(tender(i));
        if (amount > 0) {
            lines += words[i] + QLatin1Char(' ') + tenderDetails(i)->text() + QStringLiteral(": ")
                + a.state().CurrencySymbol + formatMoney(a, amount) + QStringLiteral(", ");
        }
    }
    // The customer line heads the payments text: "Customer 12 Brown: ".
    const QString customer = m_customer ? a.text(1029) + QLatin1Char(' ') + m_customer->customerNo + QLatin1Char(' ')
            + m_customer->surname + QStringLiteral(": ")
                                        : QString();
    const QString payments = customer + lines + QLatin1Char(' ') + TransactionDetailsText->text();
    if (PaymentsText->text() != payments)
        PaymentsText->setText(payments);
}

bool Form17::eventFilter(QObject* watched, QEvent* event)
{
    // The pointer over the drawer keeps the tenders, as pressing it does.
    if (watched == Image2 && event->type() == QEvent::Enter)
        SaveTenders();
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return Form::eventFilter(watched, event);
    App& a = app();
    RuntimeState& s = a.state();
    if (event->type() == QEvent::FocusIn) {
        // The box the on-screen keypad writes into is the one touched last.
        const int field = box->property("keypadField").toInt();
        if (field > 0)
            s.KeypadTargetField = qint16(field);
        // The calculator's Apply fills the tender, cash-out or fees box touched last.
        if ((field >= 22 && field <= 26) || field == 2 || field == 5)
            s.CalculatorTargetField = qint16(field);
        // Cash is typed on the number pad: NumLock goes on once a sale screen's Done
        // brought the operator here.
        if (box == CashTendered && s.OpenTenderKeypad == 1) {
            s.OpenTenderKeypad = 0;
            NumLock::SwitchNumLockOn();
        }
    }
    int index = -1;
    for (int i = 0; i < 5; ++i)
        if (tender(i) == box)
            index = i;
    if (event->type() == QEvent::MouseButtonPress && index >= 0 && s.TenderFilledIn == 0 && box->isEnabled()) {
        // The first click in a tender fills it with what is still to pay.
        s.TenderFilledIn = 1;
        double fill = value(AmountDue);
        if (index == 0)
            fill = -value(OwingOrChange);
        else if (index == 1)
            fill += a.settings().number(QStringLiteral("DefaultChequeFee"));
        QString text = QString::number(fill, 'f', 2);
        text.replace(QLatin1Char('.'), decimalSymbol(a));
        box->setText(text);
        box->setFocus();
        box->selectAll();
        return true;
    }
    if (event->type() == QEvent::FocusOut && (index >= 0 || box == FeesAmount || box == CashOutAmount)) {
        // An amount is shown formatted once its box is left.
        if (box->text() == QString(decimalSymbol(a)) || box->text().isEmpty())
            box->setText(QStringLiteral("0"));
        if (readTypedNumber(a, box->text()))
            setBox(box, value(box));
    }
    return Form::eventFilter(watched, event);
}

void Form17::CustomerChosen(const QString& customerNo, const QString& surname, const QString& company,
                            qint64 customerRow)
{
    RuntimeState& s = app().state();
    m_customer = SaleStore::Posting{customerNo, surname, company, true, customerRow};
    s.CustomerChosenForSale = 1;
    s.SaleCustomer = customerNo;
    CustomerLabel->setText(customerNo + QStringLiteral(" ") + surname + QStringLiteral(" ") + company);
    rebuildPayments();
}

void Form17::CustomerCleared()
{
    RuntimeState& s = app().state();
    m_customer.reset();
    s.CustomerChosenForSale = 0;
    s.SaleCustomer = QVariant();
    CustomerLabel->clear();
    rebuildPayments();
}

// ---- Card number -------------------------------------------------------------------------

void Form17::lockForCard(bool locked)
{
    // Everything but the card list and its panel waits while the card is documented, and
    // comes back as it was.
    if (locked) {
        m_lockedForCard.clear();
        for (QWidget* w : std::initializer_list<QWidget*>{Frame2, CashTendered, ChequeTendered, CardTendered,
                                                          EftposTendered, OtherTendered, TransactionType, Command3,
                                                          Command6, Command2, Command11, Image2, Command12, Command5,
                                                          Command9, Command13, Command17, Command16, Check2, Check3}) {
            m_lockedForCard.append({w, w->isEnabled()});
            w->setEnabled(false);
        }
        return;
    }
    for (const auto& [w, enabled] : std::as_const(m_lockedForCard))
        if (w)
            w->setEnabled(enabled);
    m_lockedForCard.clear();
}

void Form17::Command11_Click()
{
    App& a = app();
    if (!(value(CardTendered) > 0)) {
        a.message(1213, Icon::Information);
        CardTendered->setFocus();
        CardTendered->selectAll();
        return;
    }
    lockForCard(true);
    CardNumber->clear();
    CardTenderDetails->clear();
    a.state().SkipSelectOnFocus = 0;
    // The first type is marked, so that the arrow keys and Enter choose from the keyboard.
    CardTypeList->setCurrentRow(0);
    CardTypeList->show();
    CardTypeList->raise();
    CardTypeList->setFocus();
}

void Form17::CardTypeChosen(int row)
{
    if (row < 0)
        return;
    CardTenderDetails->setText(CardTypeList->item(row)->text());
    CardTypeList->hide();
    ValidateCardPanel->show();
    ValidateCardPanel->raise();
    Command3->setDefault(false);
    Command15->setDefault(true);
    CardNumber->setFocus();
}

void Form17::LeaveCardTypeList()
{
    // Leaving the list without a type is the panel's Cancel before anything was chosen.
    CardTypeList->hide();
    lockForCard(false);
    CardTenderDetails->setFocus();
}

void Form17::Command15_Click()
{
    App& a = app();
    const QString number = CardNumber->text();
    if (number.isEmpty())
        return;
    const CardCheck::Result result = CardCheck::check(number);
    CCNumberOK = int(result);
    if (result != CardCheck::Result::Valid) {
        if (result == CardCheck::Result::Invalid)
            a.messageText(a.text(1216) + QLatin1Char(' ') + number, Icon::Critical, Buttons::Ok, {}, 1216);
        else
            a.message(1277, Icon::Exclamation);
        CardNumber->setFocus();
        CardNumber->selectAll();
        return;
    }
    Command15->setDefault(false);
    Command3->setDefault(true);
    a.messageText(a.text(1214) + QLatin1Char(' ') + number + QLatin1Char(' ') + a.text(1215), Icon::Information,
                  Buttons::Ok, {}, 1214);
    ValidateCardPanel->hide();
    // Only the last four digits are kept, shown, stored and printed.
    CardTenderDetails->setText(CardTenderDetails->text() + QLatin1Char(' ') + CardCheck::masked(number)
                               + QLatin1Char(' '));
    CardNumber->clear();
    lockForCard(false);
    CardTenderDetails->setFocus();
    CardTenderDetails->end(false);
}

void Form17::Command14_Click()
{
    Command15->setDefault(false);
    Command3->setDefault(true);
    ValidateCardPanel->hide();
    CardNumber->clear();
    lockForCard(false);
    CardTenderDetails->setText(CardTenderDetails->text() + QLatin1Char(' '));
    CardTenderDetails->setFocus();
    CardTenderDetails->end(false);
}

// ---- Completing ----------------------------------------------------------------------------

void Form17::lockPayment(bool locked)
{
    // Unlocked, the type decides again what is open (the EFTPOS tender only while it goes
    // to a terminal).
    for (QWidget* w : std::initializer_list<QWidget*>{TransactionType, CashOutAmount, FeesAmount, AmountDue,
                                                      ReceivedAmount, Command1, Command2, Command11, Label8, Label19,
                                                      namedLabel("Label21"), Label20, namedLabel("Label9"),
                                                      CashTendered, ChequeTendered, CardTendered, EftposTendered,
                                                      OtherTendered, PaymentsText})
        w->setEnabled(!locked);
    if (!locked)
        applyType();
}

SaleStore::Sale Form17::saleToStore() const
{
    App& a = const_cast<Form17*>(this)->app();
    const RuntimeState& s = a.state();
    SaleStore::Sale sale;
    sale.stn = s.CurrentStn;
    sale.refNumber = s.CurrentRefNumber;
    sale.userName = s.CurrentUserName;
    sale.customer = s.SaleCustomer.isValid() ? s.SaleCustomer.toString() : QString();
    sale.when = QDateTime::currentDateTime();
    sale.type = m_type;
    sale.typeText = typeText(m_type);
    sale.cashRefund = CashRefundChoice->isChecked();
    sale.regenerating = s.RegeneratingTransaction == 1;
    sale.orderNo = CustomerOrderNumber->text();
    sale.despatched = Check4->isChecked();

    const double incl = value(SaleTotalInclTax);
    const double excl = value(SaleTotalExclTax);
    const double tf = (incl == 0 || excl == 0) ? 1.0 : incl / excl;
    const double fees = value(FeesAmount);
    const double discount = value(SaleDiscount);
    const double runningTax = s.RunningTotal - s.RunningExclTax;
    sale.netTax = runningTax + (tf - 1) * fees + (tf - 1) * discount;
    sale.tax1 = s.RunningInclTax1 - s.RunningExclTax;
    sale.tax2 = runningTax - (s.RunningInclTax1 - s.RunningExclTax);
    sale.totalPriceTaxed = s.RunningTotal;
    sale.grossTaxed = value(GrossAmount) * tf;
    sale.gross = s.RunningExclTax + fees;
    sale.discount = discount;
    sale.net = value(NetAmount);
    sale.discountTaxed = discount * tf;
    sale.netTaxed = sale.net * tf;
    sale.otherTaxed = fees * tf;
    sale.cashOut = value(CashOutAmount);
    sale.fees = fees;
    sale.amountDue = value(AmountDue);
    sale.tax1Diff = s.Tax1DiffTotal;
    sale.tax2Diff = s.Tax2DiffTotal;
    sale.taxToggled = 0;
    if (Form55* pc = a.loadedForm<Form55>())
        sale.profit = readTypedNumber(a, pc->RunningProfit->text()).value_or(0);
    sale.payments = m_type == SaleStore::Type::CashSale ? PaymentsText->text() : TransactionDetailsText->text();
    sale.received = value(ReceivedAmount);
    sale.outstanding = sale.amountDue - sale.received;
    SaleStore::Tender* tenders[5] = {&sale.cash, &sale.cheque, &sale.card, &sale.eftpos, &sale.other};
    for (int i = 0; i < 5; ++i)
        *tenders[i] = SaleStore::Tender{value(tender(i)), tenderDetails(i)->text()};
    sale.details = TransactionDetailsText->text();
    sale.owingOrChange = value(OwingOrChange);
    sale.tillTax = runningTax;
    if (s.CustomerChosenForSale == 1 && m_customer && m_type != SaleStore::Type::JobCosting && !sale.regenerating) {
        SaleStore::Posting posting = *m_customer;
        posting.paid = m_type == SaleStore::Type::CashSale
            || (m_type == SaleStore::Type::Refund && Frame5->isVisible() && CashRefundChoice->isChecked());
        sale.posting = posting;
    }
    return sale;
}

bool Form17::PrintTransaction(App& app, const SaleStore::Sale& sale, int copies, double unroundedDue,
                              bool printCustomer, const TransactionPrint* shown)
{
    if (!SaleStore::keepsRecords(sale))
        return true;
    PrintRequest request;
    request.copies = copies;
    request.amountDueBeforeRounding = unroundedDue;
    request.roundingGiven = formatMoney(app, unroundedDue) != formatMoney(app, sale.amountDue);
    request.tenderSummary = sale.payments;
    request.printCustomer = printCustomer;
    if (shown) {
        request.openLines = shown->lines;
        request.payments = shown->payments;
    }
    return qv::PrintTransaction(app, sale.refNumber, request).ok;
}

void Form17::openCashDrawerAfterSale()
{
    App& a = app();
    const bool printing = a.settings().flag(QStringLiteral("SalesPrintingOn"));
    const bool moneyMoved = m_type == SaleStore::Type::CashSale || m_type == SaleStore::Type::Refund;
    if (!printing && !(moneyMoved && a.settings().flag(QStringLiteral("KickDrawerWithoutPrint"))))
        return;
    CashDrawer::Options options;
    options.askPassword = false; // the completion of a sale opens it without the password
    options.reportNotSetUp = false;
    options.reportFailure = false;
    CashDrawer::open(a, options);
}

void Form17::Image2_Click()
{
    App& a = app();
    a.state().CalculatorTargetField = 0; // the drawer is no box the calculator could fill
    SaveTenders();
    CashDrawer::Options options;
    options.caller = this;
    options.reportNotSetUp = false;
    CashDrawer::open(a, options);
    setEnabled(true);
}

bool Form17::CompleteTransaction()
{
    App& a = app();
    RuntimeState& s = a.state();
    Settings& set = a.settings();
    s.TenderFilledIn = 0;
    const bool regenerating = s.RegeneratingTransaction == 1;
    // The sale is completed in the view excluding tax, as it is stored.
    if (Check204->isChecked()) {
        Check204->setChecked(false);
        ToggleTaxes();
    }

    if (!regenerating) {
        SaveTenders();
        std::array<double, 5>& kept = savedTenders(a);
        // Card floor limit.
        const double floorLimit = set.number(QStringLiteral("CardFloorLimit"));
        if (value(CardTendered) > floorLimit) {
            // The warning blinks twice, with a beep each time, beside the question.
            runSteps(3, 500, [this](int step) {
                Label18->setVisible(step % 2 == 0);
                if (step % 2 == 1)
                    Sound::beep();
            });
            const Answer go = a.messageText(a.text(1286) + QLatin1Char(' ') + a.text(1304), Icon::Question,
                                            Buttons::YesNo, {}, 1286);
            stopSteps();
            Label18->hide();
            if (go != Answer::Yes) {
                setBox(CardTendered, 0.0);
                kept[2] = 0;
                focusCashBox();
                return false;
            }
        }
        // The customer's standard discount, not yet given in this sale.
        if (SaleDiscount->isHidden() && s.CustomerStandardDiscount > 0 && Command1->isEnabled()
            && a.message(1303, Icon::Question, Buttons::YesNo) == Answer::Yes) {
            OpenDiscountCalculator();
            return false;
        }
        // Ask to continue.
        if (value(EftposTendered) == 0 && set.flag(QStringLiteral("AskBeforeCompleting"))) {
            if (a.message(1304, Icon::Question, Buttons::YesNo) != Answer::Yes) {
                focusCashBox();
                return false;
            }
        }
        // The EFTPOS amount goes to the terminal; a second OK completes.
        if (value(EftposTendered) > 0 && !m_eftposSent) {
            if (!set.flag(QStringLiteral("SendToEftpos"))) {
                a.message(1217, Icon::Exclamation);
                setBox(EftposTendered, 0.0);
                kept[3] = 0;
                focusCashBox();
                return false;
            }
            // The amount as money ("25.00", never the "025" typed): asked about, then sent.
            setBox(EftposTendered, value(EftposTendered));
            const QString amount = EftposTendered->text();
            if (a.messageText(a.text(1305) + QLatin1Char(' ') + s.CurrencySymbol + QLatin1Char(' ') + amount
                                  + QStringLiteral(". ") + a.text(1304),
                              Icon::Question, Buttons::YesNo, {}, 1305)
                != Answer::Yes) {
                setBox(EftposTendered, 0.0);
                kept[3] = 0;
                focusCashBox();
                return false;
            }
            SerialPort port;
            if (!port.open(set.text(QStringLiteral("EftposPort")).trimmed(), set.text(QStringLiteral("EftposPortSettings")))
                || !port.output(amount)) {
                a.message(1279, Icon::Exclamation);
                return false;
            }
            port.close();
            if (a.messageText(a.text(1308) + s.CurrencySymbol + QLatin1Char(' ') + amount + QStringLiteral(". ")
                                  + a.text(1307),
                              Icon::Question, Buttons::YesNo, {}, 1308)
                != Answer::Yes) {
                a.message(1218, Icon::Exclamation);
                setBox(EftposTendered, 0.0);
                kept[3] = 0;
                focusCashBox();
                return false;
            }
            m_eftposSent = true;
            lockPayment(true);
            Recalculate();
            Command3->setFocus();
            return false;
        }
        // Underpaid.
        if ((m_type == SaleStore::Type::CashSale || m_type == SaleStore::Type::Charge) && value(AmountDue) > 0
            && value(ReceivedAmount) < value(AmountDue)) {
            a.message(1219, Icon::Exclamation);
            m_eftposSent = false;
            lockPayment(false);
            Recalculate();
            focusCashBox();
            flashOwing();
            return false;
        }
        // Flags 1, 2 and 3 together: stock and lines, customer registers, numbering.
        if (!AcquireInterlockFlag1(a)) {
            focusCashBox();
            return false;
        }
        if (!AcquireInterlockFlag2(a)) {
            ReleaseInterlockFlag1(a);
            focusCashBox();
            return false;
        }
        if (!AcquireInterlockFlag3(a)) {
            ReleaseInterlockFlag2(a);
            ReleaseInterlockFlag1(a);
            focusCashBox();
            return false;
        }
    }

    const SaleStore::Sale sale = saleToStore();
    const double unroundedDue = value(UnroundedTotal);
    // The sale as shown here, gathered before the storing clears its lines and running
    // totals: the journal's totals, the receipt's lines and a reprint (under the stored
    // sale's own number) are drawn from it.
    TransactionPrint shown = openTransaction(a, openSaleFigures());
    if (regenerating)
        shown.refNumber = qint32(s.RegenRefNumber);
    SaleStore::Result stored;
    {
        BusyCursor busy;
        stored = SaleStore::store(a, sale);
    }
    if (!stored.ok) {
        // Nothing was stored: the sale stays open here as it was.
        ReleaseInterlockFlag3(a);
        ReleaseInterlockFlag2(a);
        ReleaseInterlockFlag1(a);
        a.messageText(a.text(2190) + QStringLiteral("\n\n") + stored.error, Icon::Exclamation, Buttons::Ok, {}, 2190);
        m_eftposSent = false;
        lockPayment(false);
        focusCashBox();
        return false;
    }

    // ---- The sale is stored from here on ----
    s.TransactionStored = 0;
    // The number is this sale's: the next sale takes a new one at its first line.
    s.RefNumberAllocated = 0;
    SaleLine::ClearRunningTotals(a);
    s.CustomerChosenForSale = 0;
    s.CustomerStandardDiscount = 0;
    s.SkipSelectOnFocus = 0;
    m_customer.reset();
    clearSavedTenders(a);
    JournalTotals(a, shown);

    const int copies = copiesToPrint();
    // The printing tells the operator itself when a printer fails; the sale stays stored.
    if (regenerating)
        PrintGatheredTransaction(a, shown, copies);
    else
        PrintTransaction(a, sale, copies, unroundedDue, Check2->isChecked(), &shown);
    // A reprint moves no money: the drawer stays shut.
    if (!sale.regenerating)
        openCashDrawerAfterSale();
    ReleaseInterlockFlag3(a);
    ReleaseInterlockFlag2(a);
    ReleaseInterlockFlag1(a);

    hide();
    a.form<TransComplete>().ShowAfterTransaction();
    if (a.loadedForm<Form17>() == this)
        a.unload(*this);
    return true;
}

void Form17::focusCashBox()
{
    if (reprinting()) {
        (value(SaleTotalInclTax) == 0 ? Command6 : Command3)->setFocus();
        return;
    }
    CashTendered->setFocus();
    CashTendered->selectAll();
}

void Form17::showSaleScreen()
{
    App& a = app();
    RuntimeState& s = a.state();
    if (s.SaleScreenMode == 4 && s.RegeneratingTransaction != 1) {
        if (Form* selector = loadedWindow(a, QStringLiteral("Form4"))) {
            a.show(*selector);
            a.handOver(*selector, entryBoxOf(selector));
        }
    } else if (s.SaleScreenMode == 56 && s.RegeneratingTransaction != 1) {
        s.SuppressAutoReturn = 1;
        Form56& schedule = a.form<Form56>();
        a.show(schedule);
        a.handOver(schedule, schedule.ScheduleScanBox);
    } else if (auto* touch = qobject_cast<TouchScreen*>(s.ActiveTouchScreen.data())) {
        // The page is filled again, so that the stock counts on it are fresh.
        s.GroupJustLoaded = 1;
        a.show(*touch);
        touch->repaint();
        a.handOver(*touch, touch->Text18);
    }
}

bool Form17::CancelTransaction()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.WizardActive = 0;
    s.SkipSelectOnFocus = 0;
    if (a.message(1291, Icon::Question, Buttons::YesNo) != Answer::Yes) {
        focusCashBox();
        return false;
    }
    s.TenderFilledIn = 0;

    // Flag 1 guards the stock and the open lines, flag 3 the numbering the sale releases.
    if (!AcquireInterlockFlag1(a)) {
        focusCashBox();
        return false;
    }
    if (!AcquireInterlockFlag3(a)) {
        ReleaseInterlockFlag1(a);
        focusCashBox();
        return false;
    }
    SaleCancellation::Result cancelled;
    {
        BusyCursor busy;
        // Regenerated lines never took stock, nor does job costing.
        const bool returnStock = a.settings().flag(QStringLiteral("InventoryLevelsOn")) && s.JobCostingMode == 0
            && s.RegeneratingTransaction != 1;
        cancelled = SaleCancellation::cancel(a, s.CurrentStn, returnStock);
    }
    ReleaseInterlockFlag3(a);
    ReleaseInterlockFlag1(a);
    if (!cancelled.ok) {
        // Nothing was deleted and no stock moved: the sale stays open here.
        a.message(1277, Icon::Exclamation);
        focusCashBox();
        return false;
    }

    // ---- The sale is void from here on ----
    s.TransactionOpen = 0;
    s.TransactionCompleted = 1;
    s.TransactionHasLines = 0;
    if (s.SaleScreenMode == 4)
        s.CancelledInStockSelector = 1;
    if (Form56* schedule = a.loadedForm<Form56>())
        schedule->setEnabled(true);
    s.RefNumberAllocated = 0;
    s.ReturnViaSchedule = 1;
    s.TransDetailsFilled = 0;
    clearSavedTenders(a);
    s.CustomerChosenForSale = 0;
    s.CustomerStandardDiscount = 0;
    s.RegenCustomerNo = 0;

    SaleLine::ClearRunningTotals(a);
    CloseSaleWindows(a);

    const bool regenerating = s.RegeneratingTransaction == 1;
    showSaleScreen();
    if (s.SaleScreenMode == 1 || regenerating)
        s.SaleScreenMode = 1;
    // The sale screen waits behind the transaction manager where it comes up, else it
    // stays usable.
    if (ShowLogInBetweenTransactions(a)) {
        if (Form* screen = SaleLine::saleScreen(a, s.SaleScreenMode))
            screen->setEnabled(false);
    }

    for (const QString& page : preferencePages())
        unloadWindow(a, page);
    unloadWindow(a, QStringLiteral("Form14"));
    if (a.loadedForm<Form17>() == this)
        a.unload(*this);
    return true;
}

void Form17::BackToSaleScreen()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.TenderFilledIn = 0;
    s.SaleGridVisible = 0;
    s.TransDetailsOpen = 1;
    s.SkipSelectOnFocus = 0;
    clearSavedTenders(a);
    showSaleScreen();
    if (s.SaleScreenMode == 56) {
        // The schedule takes entries again.
        if (Form56* schedule = a.loadedForm<Form56>())
            schedule->ScheduleScanBox->show();
    }
    QStringList unloaded = preferencePages();
    unloaded << QStringLiteral("Form14");
    SaleLine::UnloadAtLowestSpeed(a, unloaded);
    if (a.loadedForm<Form17>() == this)
        a.unload(*this);
}

void Form17::OpenDiscountCalculator()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.TenderFilledIn = 0;
    s.SkipSelectOnFocus = 0;
    if (a.settings().flag(QStringLiteral("RestrictPriceChanging"))) {
        if (!AdminGuard(a, this)) {
            setEnabled(true);
            focusCashBox();
            return;
        }
        // Past the password the discount may be worked out by hand.
        s.DiscountFromDetails = 1;
    }
    {
        QScopedValueRollback guard(m_recalculating, true);
        for (int i = 0; i < 5; ++i)
            setBox(tender(i), 0.0);
        setBox(CashOutAmount, 0.0);
    }
    clearSavedTenders(a);
    Recalculate();
    showDiscountCalculator();
}

void Form17::OpenStandardDiscount(double percent)
{
    app().state().CustomerStandardDiscount = percent;
    showDiscountCalculator();
}

void Form17::showDiscountCalculator()
{
    App& a = app();
    SaleDiscount->show();
    namedLabel("Label4")->show();
    Form58& calculator = a.form<Form58>();
    a.show(calculator);
    setEnabled(false);
}

void Form17::Command13_Click()
{
    app().state().SkipSelectOnFocus = 0;
    app().form<CurrConvert>().openForTender(-value(OwingOrChange));
}

void Form17::applyDiscount(double discount)
{
    SaleDiscount->show();
    namedLabel("Label4")->show();
    setBox(SaleDiscount, discount);
    Recalculate();
}

void Form17::focusAfterDiscount()
{
    if (m_type == SaleStore::Type::Charge || m_type == SaleStore::Type::Refund) {
        TransactionDetailsText->setFocus();
        TransactionDetailsText->selectAll();
    } else {
        focusCashBox();
    }
}

void Form17::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // The keys press their buttons, and do nothing while the button is locked.
    case Qt::Key_F9:
        if (Command1->isEnabled())
            OpenDiscountCalculator();
        event->accept();
        return;
    case Qt::Key_F5:
        if (Command6->isEnabled())
            CancelTransaction();
        event->accept();
        return;
    case Qt::Key_F8:
        Image2_Click();
        event->accept();
        return;
    case Qt::Key_F11:
        if (Command2->isEnabled())
            BackToSaleScreen();
        event->accept();
        return;
    case Qt::Key_F12:
        ChargeKey();
        event->accept();
        return;
    case Qt::Key_Escape:
        if (ValidateCardPanel->isVisible()) {
            Command14_Click();
            event->accept();
            return;
        }
        if (CardTypeList->isVisible()) {
            LeaveCardTypeList();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ValidateCardPanel->isVisible()) {
            Command15_Click();
            event->accept();
            return;
        }
        // The list's arrow keys move among the card types; Enter chooses the one marked.
        if (CardTypeList->isVisible()) {
            CardTypeChosen(CardTypeList->currentRow());
            event->accept();
            return;
        }
        // Enter typed in a box is OK, the window's default button.
        if (Command3->isEnabled() && !CardTypeList->isVisible()) {
            event->accept();
            CompleteTransaction();
            return;
        }
        break;
    default:
        break;
    }
    Form::keyPressEvent(event);
}

} // namespace qv

namespace qv {

void Form17::OpenCustomerRegister()
{
    SaveTenders();
    Form11::OpenFromDetails(app());
}

void Form17::OpenTitlesAndFooters()
{
    App& a = app();
    a.state().SkipSelectOnFocus = 0;
    if (!a.settings().flag(QStringLiteral("SalesPrintingOn"))) {
        a.message(1220, Icon::Information);
        takeKeyboard(CashTendered);
        return;
    }
    Form21& titles = a.form<Form21>();
    if (!titles.filled())
        titles.FillByType(printType());
    a.show(titles);
    setEnabled(false);
    titles.takeKeyboard(titles.Text8);
}

void Form17::Command17_Click()
{
    Keypad::Open(app(), *this, 17);
}

void Form17::Image10_Click()
{
    app().state().SkipSelectOnFocus = 0;
    Calculator::Open(app(), *this, Calculator::TransactionDetails);
}

qv::TransactionType Form17::printType() const
{
    switch (m_type) {
    case SaleStore::Type::CashSale: return qv::TransactionType::CashSale;
    case SaleStore::Type::Charge: return qv::TransactionType::Charge;
    case SaleStore::Type::Refund: return qv::TransactionType::Refund;
    case SaleStore::Type::JobCosting: return qv::TransactionType::JobCosting;
    }
    return qv::TransactionType::CashSale;
}

void Form17::showPrintDestination(const QString& text, bool printingOn)
{
    Label25->setText(text);
    Label25->setStyleSheet(QStringLiteral("color: %1; font-weight: bold")
                               .arg(printingOn ? QColor(Qt::darkBlue).name() : warningRed().name()));
    Check2->setEnabled(printingOn);
    Combo2->setEnabled(printingOn);
    Label11->setEnabled(printingOn);
    Command5->setEnabled(printingOn);
    lockForReprint();
}

void Form17::showDestination(const DestinationDisplay& d)
{
    showPrintDestination(d.label, d.printingOn);
    if (d.copies)
        Combo2->setCurrentText(*d.copies);
}

void Form17::enterPrintDestination()
{
    App& a = app();
    RuntimeState& s = a.state();
    Settings& set = a.settings();
    if (set.flag(QStringLiteral("PrintByDefault")) && !set.flag(QStringLiteral("SalesPrintingOn"))) {
        set.setValue(QStringLiteral("SalesPrintingOn"), true);
        s.PrintDestination = 1;
    }
    const QString copies = set.text(QStringLiteral("PrintCopies")).trimmed();
    {
        const QSignalBlocker block(Combo2);
        Combo2->setCurrentText(copies.isEmpty() ? QStringLiteral("1") : copies);
    }
    if (!set.flag(QStringLiteral("SalesPrintingOn"))) {
        s.PrintDestination = 0;
        showPrintDestination(a.text(746), false);
        return;
    }
    if (s.PrintDestination == 0)
        s.PrintDestination = 1;
    switch (s.PrintDestination) {
    case 1: showPrintDestination(a.text(807) + QStringLiteral(" A ") + a.text(1053), true); break;
    case 2: showPrintDestination(a.text(807) + QStringLiteral(" B ") + a.text(1053), true); break;
    default: showPrintDestination(a.text(1067), true); break;
    }
}

void Form17::Command9_Click()
{
    showDestination(TogglePrinters(app()));
    takeKeyboard();
    focusCashBox();
}

int Form17::copiesToPrint() const
{
    if (!app().settings().flag(QStringLiteral("SalesPrintingOn")))
        return 1;
    bool ok = false;
    const int copies = Combo2->currentText().trimmed().toInt(&ok);
    // No copies would leave the customer without a receipt: at least one is printed.
    return ok && copies >= 1 ? copies : 1;
}

void Form17::Command16_Click()
{
    app().state().SkipSelectOnFocus = 0;
    PreviewTransaction(app(), openSaleFigures());
}

OpenSaleFigures Form17::openSaleFigures() const
{
    App& a = const_cast<Form17*>(this)->app();
    OpenSaleFigures f;
    f.type = printType();
    const double incl = value(SaleTotalInclTax);
    const double excl = value(SaleTotalExclTax);
    const double tf = (incl == 0 || excl == 0) ? 1.0 : incl / excl;
    const bool inclusive = taxInclusiveView();
    f.feesExclTax = inclusive ? value(FeesAmount) / tf : value(FeesAmount);
    f.discountExclTax = inclusive ? value(SaleDiscount) / tf : value(SaleDiscount);
    f.cashOut = value(CashOutAmount);
    f.amountDue = value(AmountDue);
    f.amountDueBeforeRounding = value(UnroundedTotal);
    f.received = value(ReceivedAmount);
    f.tenderSummary = PaymentsText->text();
    f.payments = PaymentsText->text();
    f.printCustomer = Check2->isChecked() && m_customer.has_value();
    if (m_customer)
        f.customer = customerByNumber(a, m_customer->customerNo);
    return f;
}

bool Form17::taxInclusiveView() const
{
    return Check204->isChecked();
}

void Form17::ToggleTaxes()
{
    App& a = app();
    const bool inclusive = taxInclusiveView();
    a.settings().setValue(QStringLiteral("TaxToggleOn"), inclusive);
    const double incl = value(SaleTotalInclTax);
    const double excl = value(SaleTotalExclTax);
    const double tf = (incl == 0 || excl == 0) ? 1.0 : incl / excl;
    {
        QScopedValueRollback guard(m_recalculating, true);
        // Fees and discount are converted into the new view; cash out and tenders are not.
        const double factor = inclusive ? tf : 1.0 / tf;
        setBox(FeesAmount, value(FeesAmount) * factor);
        setBox(SaleDiscount, value(SaleDiscount) * factor);
    }
    Frame2->setTitle(a.text(inclusive ? 328 : 260));
    Recalculate();
}

void Form17::applyChequeFee()
{
    App& a = app();
    const double fee = a.settings().number(QStringLiteral("DefaultChequeFee"));
    if (fee == 0)
        return;
    QScopedValueRollback guard(m_recalculating, true);
    if (value(ChequeTendered) > 0) {
        if (a.state().RegeneratingTransaction != 1)
            setBox(FeesAmount, fee);
    } else {
        setBox(FeesAmount, 0.0);
    }
}

void Form17::ChargeKey()
{
    RuntimeState& s = app().state();
    if (s.TransactionKind == 4 || !TransactionType->isEnabled())
        return;
    s.TransactionKind = 2;
    Recalculate();
    // A charge goes on a customer's account: the register comes up to choose one.
    OpenCustomerRegister();
}

void Form17::ShowOwingRounded()
{
    App& a = app();
    const RuntimeState& s = a.state();
    const double received = value(ReceivedAmount);
    // Nothing received counts as paid all in cash.
    const bool pureCash = m_type == SaleStore::Type::CashSale
        && formatMoney(a, value(CashTendered)) == formatMoney(a, received);
    if (pureCash && s.CashRoundingMode >= 1 && s.CashRoundingMode <= 3) {
        const double rounded = CashRounding::round(
            value(UnroundedTotal), CashRounding::Mode(s.CashRoundingMode),
            CashRounding::unitOf(a.settings().number(QStringLiteral("CashRoundingUnit"))), s.NormalFormat);
        setBox(OwingOrChange, -rounded);
    } else if (received != 0) {
        setBox(OwingOrChange, UnroundedTotal->text());
    }
}

void Form17::flashOwing()
{
    // Three flashes: light yellow, then light grey, 300 ms each; then its own colour again.
    runSteps(6, 300, [this](int step) {
        if (step >= 6) {
            Recalculate();
            return;
        }
        OwingOrChange->setStyleSheet(step % 2 == 0 ? QStringLiteral("background-color: #FFFF80")
                                                   : QStringLiteral("background-color: #C0C0C0"));
    });
}

void Form17::runSteps(int steps, int intervalMs, std::function<void(int)> step)
{
    stopSteps();
    m_steps = std::move(step);
    m_stepCount = steps;
    m_step = 0;
    if (!m_stepTimer) {
        m_stepTimer = new QTimer(this);
        connect(m_stepTimer, &QTimer::timeout, this, [this] {
            if (!m_steps)
                return;
            const int step = m_step++;
            const auto action = m_steps;
            if (m_step > m_stepCount)
                stopSteps();
            action(step);
        });
    }
    m_stepTimer->start(intervalMs);
    // The first step at once.
    const int first = m_step++;
    m_steps(first);
}

void Form17::stopSteps()
{
    if (m_stepTimer)
        m_stepTimer->stop();
    m_steps = nullptr;
}

} // namespace qv
