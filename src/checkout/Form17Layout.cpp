/*
 * Builds the payment window of a sale by hand in twips, without layout managers: charges on the
 * left, transaction type and tenders on the right, print controls below them and buttons at the
 * foot. The two columns are placed with a running y that moves down row by row, and widgets are
 * kept in members or found again by object name. Once the widgets exist, connectChain() links
 * edits to the recalculation, the payment details and the stored settings. The edit signals are
 * connected after the boxes have their starting values, so building does not set off that chain.
 * applyLanguageTexts() needs the finished widgets and replaces the English captions with numbered
 * texts from App.
 */
#include "checkout/Form17.h"

#include "checkout/CardCheck.h"
#include "checkout/Form58.h"
#include "core/HelpTooltips.h"
#include "core/NumericGuards.h"
#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/ReadableColours.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>

namespace qv {

namespace {

// Twip places shared by the frames: the charges' captions and boxes, the column of the
// type and the tenders (its captions wide enough for "Cartão de crédito" on the card
// button), the column of their details, and the rows.
constexpr double lx = 100, bx = 2380, bw = 1120, row = 400, boxHeight = 340;
// The columns leave 60 twips between them: captions end at 3700 + 1240 = 4940 and boxes start at
// 5000, boxes end at 5000 + 1060 = 6060 and details start at 6120. The width dw is derived from
// the right edge 9540, so moving dx keeps that edge in place.
constexpr double tx = 3700, tw = 1240, tbx = 5000, tenderWidth = 1060, dx = 6120, dw = 9540 - dx;

// The box starts at "0" instead of empty. The text is set in the constructor call, before anything
// can be connected to textChanged, so the starting value triggers no recalculation.
QLineEdit* moneyBox(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(QStringLiteral("0"), parent);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

// The object name matters as much as the text: namedLabel() finds by it the labels that have no
// member of their own, so renaming one here breaks those lookups.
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

// A caption on the row at `top`, level with its box.
QLabel* caption(QWidget* parent, const QString& name, const QString& text, double left, double top, double width)
{
    QLabel* l = label(parent, name, text);
    // The 20 twip offset centres the text on the box: 20 + 300 / 2 = 170, which is half of
    // boxHeight (340). Changing boxHeight means changing these two numbers as well.
    Form::setTwipGeometry(l, left, top + 20, width, 300);
    return l;
}

} // namespace

// The order of the build steps is a requirement. buildTypeAndTenders() runs first within its line
// because its returned y places the print controls. The card panel follows the tender boxes so
// that it is stacked above them. connectChain() and addHelpTips() come last because they use
// widgets from the earlier steps, CardNumber and the foot buttons among them.
Form17::Form17(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Form17"));
    setWindowTitle(QStringLiteral("Transaction Details"));
    // The whole design screen: the sale's figures on the left, the type and the tenders
    // on the right, the print controls below them and two rows of buttons at the foot.
    setTwipGeometry(0, 0, 9600, 7200);
    setProperty("fillsScreen", true);

    buildCharges();
    buildPrintControls(buildTypeAndTenders());
    buildCardPanel();
    buildButtons();
    connectChain();
    addHelpTips();
}

// Nine money rows start at y = 330 and step by 400, so the Excl Tax line lands at 330 + 9 * 400 =
// 3930, Tax at 4330, the Label26 row at 4730 and the tax check box at 5130. That box ends at 5470,
// inside the frame's height of 5560. A further row would not fit without a taller frame.
void Form17::buildCharges()
{
    // ---- Charges: the sale total, fees, discount, cash out, the totals ----------------
    Frame2 = new QGroupBox(QStringLiteral("Charges Excl Tax"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    setTwipGeometry(Frame2, 60, 60, 3600, 5560);
    double y = 330;
    auto money = [&](const QString& name, const QString& text, const QString& labelName, bool readOnly) {
        // The caption and its box share one y, and y moves on only after both are placed, so the
        // order of the calls below is the order of the rows on screen.
        caption(Frame2, labelName, text, lx, y, bx - lx - 60);
        QLineEdit* box = moneyBox(Frame2, name);
        box->setReadOnly(readOnly);
        setTwipGeometry(box, bx, y, bw, boxHeight);
        y += row;
        return box;
    };
    SaleTotalInclTax = money(QStringLiteral("Text42"), QStringLiteral("Incl tax"), QStringLiteral("Label1"), true);
    // The lambda returns the box and not its caption, so a caption that needs a member is fetched
    // by the name it was just given.
    Label1 = Frame2->findChild<QLabel*>(QStringLiteral("Label1"));
    SaleTotalExclTax = money(QStringLiteral("Text43"), QStringLiteral("Excl Tax"), QStringLiteral("Label29"), true);
    Label29 = Frame2->findChild<QLabel*>(QStringLiteral("Label29"));
    FeesAmount = money(QStringLiteral("Text5"), QStringLiteral("Fees/Other"), QStringLiteral("Label5"), false);
    GrossAmount = money(QStringLiteral("Text13"), QStringLiteral("Gross Total"), QStringLiteral("Label3"), true);
    SaleDiscount = money(QStringLiteral("Text3"), QStringLiteral("Discount"), QStringLiteral("Label4"), true);
    // The discount shows once the calculator worked one out (or a reprint brings it back).
    SaleDiscount->hide();
    // The hidden row keeps its place, since y has already moved past it. Showing the discount
    // later therefore moves nothing else. The lookup works here because the Label4 caption was
    // created with the box above.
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
    caption(Frame2, QStringLiteral("Label32"), QStringLiteral("Excl Tax"), lx, y, bx - lx - 60);
    TotalExclTax = label(Frame2, QStringLiteral("Label28"), QStringLiteral("0.00"));
    TotalExclTax->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTwipGeometry(TotalExclTax, bx, y, bw, boxHeight);
    y += row;
    caption(Frame2, QStringLiteral("Label30"), QStringLiteral("Tax"), lx, y, bx - lx - 60);
    TaxAmount = label(Frame2, QStringLiteral("Label31"), QStringLiteral("0.00"));
    TaxAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTwipGeometry(TaxAmount, bx, y, bw, boxHeight);
    y += row;
    Label26 = caption(Frame2, QStringLiteral("Label26"), QString(), lx, y, bx - lx - 60);
    Label27 = label(Frame2, QStringLiteral("Label27"), QString());
    Label27->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTwipGeometry(Label27, bx, y, bw, boxHeight);
    y += row;
    Check204 = new QCheckBox(QStringLiteral("Toggle taxes"), Frame2);
    Check204->setObjectName(QStringLiteral("Check204"));
    setTwipGeometry(Check204, lx, y, 3300, boxHeight);
}

// Lays out the right-hand column and returns the first free y below it. From 120 the type takes
// one row and the refund choices the next, the tenders run from 920 to 2520, and Received, Owing,
// Details and Order No stand at 2920, 3320, 3720 and 4120. The payment caption at 4520 takes just
// 300, its box is at 4820 and the customer at 5220, so the result is 5620. That is also where the
// charges frame ends (60 + 5560).
double Form17::buildTypeAndTenders()
{
    // ---- Type and tenders -----------------------------------------------------------------
    double y = 120;
    caption(this, QStringLiteral("Label16"), QStringLiteral("Type"), tx, y, tw);
    TransactionType = new QComboBox(this);
    TransactionType->setObjectName(QStringLiteral("Combo1"));
    setTwipGeometry(TransactionType, tbx, y, 2800, boxHeight);
    y += row;
    Frame5 = new QFrame(this);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    setTwipGeometry(Frame5, tbx, y, 9540 - tbx, boxHeight);
    // The two radio buttons exclude each other because they share Frame5 as parent; Qt groups
    // radio buttons by parent. Moving one to another parent would allow both to be checked.
    CashRefundChoice = new QRadioButton(QStringLiteral("Cash Refund"), Frame5);
    CashRefundChoice->setObjectName(QStringLiteral("Option1"));
    CashRefundChoice->setChecked(true);
    // Two pixels short of the frame's height, which its place on the window and the
    // screen's scale may each round down by one.
    setTwipGeometry(CashRefundChoice, 0, 0, 2200, boxHeight - 30);
    Option2 = new QRadioButton(QStringLiteral("Invoice Refund"), Frame5);
    Option2->setObjectName(QStringLiteral("Option2"));
    setTwipGeometry(Option2, 2300, 0, 9540 - tbx - 2300, boxHeight - 30);
    // The refund row is hidden but y still advances, so showing the frame does not shift the
    // tenders below it.
    Frame5->hide();
    y += row;

    // One index stands for the same tender in these arrays, so an entry must be moved or added in
    // each of them together. Index 2 has empty caption entries because the card row gets a button
    // instead. The cash details are named Text45, out of sequence, while Text27 is the payments
    // box further down.
    const char* const tenderNames[5] = {"Text22", "Text23", "Text24", "Text25", "Text26"};
    const char* const detailNames[5] = {"Text45", "Text28", "Text29", "Text30", "Text31"};
    const char* const captionNames[5] = {"Label8", "Label19", "", "Label21", "Label20"};
    const char* const tenderCaptions[5] = {"Cash", "Check", "", "EFTPOS", "Other"};
    // These hold the addresses of the member pointers, not the boxes, which do not exist yet. The
    // loop writes through them and so fills the members themselves.
    QLineEdit** tenders[5] = {&CashTendered, &ChequeTendered, &CardTendered, &EftposTendered, &OtherTendered};
    QLineEdit** details[5] = {&CashTenderDetails, &ChequeTenderDetails, &CardTenderDetails, &EftposTenderDetails,
                              &OtherTenderDetails};
    for (int i = 0; i < 5; ++i) {
        if (i == 2) {
            Command11 = button(this, QStringLiteral("Command11"), QStringLiteral("C&reditCard"));
            setTwipGeometry(Command11, tx, y, tw, boxHeight);
            connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
        } else {
            QLabel* l = caption(this, QString::fromLatin1(captionNames[i]), QString::fromLatin1(tenderCaptions[i]), tx, y, tw);
            // The caption at index 3, Label21, gets no member; the help tips and the language
            // texts look it up with namedLabel().
            if (i == 0)
                Label8 = l;
            else if (i == 1)
                Label19 = l;
            else if (i == 4)
                Label20 = l;
        }
        *tenders[i] = moneyBox(this, QString::fromLatin1(tenderNames[i]));
        setTwipGeometry(*tenders[i], tbx, y, tenderWidth, boxHeight);
        *details[i] = new QLineEdit(this);
        (*details[i])->setObjectName(QString::fromLatin1(detailNames[i]));
        setTwipGeometry(*details[i], dx, y, dw, boxHeight);
        y += row;
    }
    caption(this, QStringLiteral("Label9"), QStringLiteral("Received"), tx, y, tw);
    ReceivedAmount = moneyBox(this, QStringLiteral("Text7"));
    ReceivedAmount->setReadOnly(true);
    setTwipGeometry(ReceivedAmount, tbx, y, tenderWidth, boxHeight);
    y += row;
    Label2 = caption(this, QStringLiteral("Label2"), QStringLiteral("Owing"), tx, y, tw);
    OwingOrChange = moneyBox(this, QStringLiteral("Text8"));
    OwingOrChange->setReadOnly(true);
    setTwipGeometry(OwingOrChange, tbx, y, tenderWidth, boxHeight);
    Label18 = label(this, QStringLiteral("Label18"), QStringLiteral("Credit Card Floor Limit Exceeded!"));
    Label18->setStyleSheet(QStringLiteral("color: %1; font-weight: bold").arg(warningRed().name()));
    // The warning shares the Owing row but stands in the details column, with the same 20 twip
    // offset and 300 height that caption() uses, so that it lines up with the Owing text.
    setTwipGeometry(Label18, dx, y + 20, dw, 300);
    Label18->hide();
    y += row;
    caption(this, QStringLiteral("Label24"), QStringLiteral("Details"), tx, y, tw);
    TransactionDetailsText = new QLineEdit(this);
    TransactionDetailsText->setObjectName(QStringLiteral("Text1"));
    setTwipGeometry(TransactionDetailsText, tbx, y, 9540 - tbx, boxHeight);
    y += row;
    caption(this, QStringLiteral("Label22"), QStringLiteral("Order No"), tx, y, tw);
    CustomerOrderNumber = new QLineEdit(this);
    CustomerOrderNumber->setObjectName(QStringLiteral("Text47"));
    setTwipGeometry(CustomerOrderNumber, tbx, y, tenderWidth, boxHeight);
    Check4 = new QCheckBox(QStringLiteral("Despatched?"), this);
    Check4->setObjectName(QStringLiteral("Check4"));
    setTwipGeometry(Check4, dx, y, 1700, boxHeight);
    Check2 = new QCheckBox(QStringLiteral("Print Customer?"), this);
    Check2->setObjectName(QStringLiteral("Check2"));
    setTwipGeometry(Check2, dx + 1800, y, dw - 1800, boxHeight);
    y += row;
    Label23 = caption(this, QStringLiteral("Label23"), QStringLiteral("Payment details:"), tx, y, 9540 - tx);
    // The caption stops where the payment details box under it begins.
    setTwipGeometry(Label23, tx, y + 20, 9540 - tx, 280);
    y += 300;
    PaymentsText = new QLineEdit(this);
    PaymentsText->setObjectName(QStringLiteral("Text27"));
    PaymentsText->setReadOnly(true);
    setTwipGeometry(PaymentsText, tx, y, 9540 - tx, boxHeight);
    y += row;
    CustomerLabel = caption(this, QStringLiteral("Label33"), QString(), tx, y, 9540 - tx);
    y += row;
    return y;
}

// The y passed in is the top of the whole row, 5620 with the present layout. Controls 380 high
// then end at 6000, which leaves 200 twips before the first button row at 6200.
void Form17::buildPrintControls(double y)
{
    // Ask to continue? (setting AskBeforeCompleting), below the charges.
    Check3 = new QCheckBox(QStringLiteral("Ask to continue?"), this);
    Check3->setObjectName(QStringLiteral("Check3"));
    setTwipGeometry(Check3, 160, y, 3400, 380);

    // The print destination, the copies and the print options.
    Command9 = button(this, QStringLiteral("Command9"), QStringLiteral("To&ggle Printers"));
    setTwipGeometry(Command9, tx, y, 1700, 380);
    // The destination ends where the copies caption begins: a long one ("Imprim. A
    // sélectionnée") would otherwise run into it.
    constexpr double copiesLeft = 8300 - 680, destinationLeft = tx + 1720;
    Label25 = label(this, QStringLiteral("Label25"), QStringLiteral("Printing is OFF"));
    // Worked through: the button spans 3700 to 5400, this label starts at 5420 and is 7620 - 40 -
    // 5420 = 2160 wide, the copies caption runs from 7620 to 8260 and the combo from 8340 to 9540.
    setTwipGeometry(Label25, destinationLeft, y + 40, copiesLeft - 40 - destinationLeft, 300);
    Label11 = label(this, QStringLiteral("Label11"), QStringLiteral("copies"));
    Label11->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTwipGeometry(Label11, copiesLeft, y + 40, 640, 300);
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    // The combo must be editable before the validator is set, because a combo box hands its
    // validator to its line edit and has none until then.
    Combo2->setEditable(true);
    Combo2->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                      QStringLiteral("5")});
    // The pattern lets digits through without a limit, so "12" can be typed although the list
    // stops at 5. An empty text is accepted too, so a reader of the copies must cope with it.
    Combo2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Combo2));
    setTwipGeometry(Combo2, 8340, y, 1200, 380);
}

// Both the list and the panel start at 120 + 3 * 400 = 1320, the row of the Check tender, and
// cover the details column from there down. They are siblings of the detail boxes and lie above
// them because they are created later. Both start hidden.
void Form17::buildCardPanel()
{
    // The card types and the card-number panel, over the tender details while in use.
    const double panelTop = 120 + 3 * row;
    CardTypeList = new QListWidget(this);
    CardTypeList->setObjectName(QStringLiteral("List1"));
    CardTypeList->addItems(CardCheck::cardTypes());
    setTwipGeometry(CardTypeList, dx, panelTop, dw, 2400);
    CardTypeList->hide();
    connect(CardTypeList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // What is passed on is the row number, counted from 0. It matches the order of
        // CardCheck::cardTypes() as long as the list is filled in that order and not sorted.
        CardTypeChosen(CardTypeList->row(item));
    });
    ValidateCardPanel = new QFrame(this);
    ValidateCardPanel->setObjectName(QStringLiteral("Frame6"));
    ValidateCardPanel->setFrameShape(QFrame::Box);
    // Without a filled background a child frame is transparent, and the detail boxes underneath
    // would show through the panel.
    ValidateCardPanel->setAutoFillBackground(true);
    setTwipGeometry(ValidateCardPanel, dx, panelTop, dw, 1500);
    QLabel* panelCaption = label(ValidateCardPanel, QStringLiteral("Label48"), QStringLiteral("Validate Card Number"));
    setTwipGeometry(panelCaption, 120, 60, dw - 240, 300);
    CardNumber = new QLineEdit(ValidateCardPanel);
    CardNumber->setObjectName(QStringLiteral("Text48"));
    // The number is kept as text and limited to digits, so spaces and dashes cannot be typed. An
    // empty box still passes the validator.
    CardNumber->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), CardNumber));
    setTwipGeometry(CardNumber, 120, 420, dw - 240, 360);
    Command15 = button(ValidateCardPanel, QStringLiteral("Command15"), QStringLiteral("&OK"));
    setTwipGeometry(Command15, 120, 900, 1500, 420);
    connect(Command15, &QPushButton::clicked, this, [this] { Command15_Click(); });
    Command14 = button(ValidateCardPanel, QStringLiteral("Command14"), QStringLiteral("&Cancel"));
    setTwipGeometry(Command14, 1720, 900, 1500, 420);
    connect(Command14, &QPushButton::clicked, this, [this] { Command14_Click(); });
    ValidateCardPanel->hide();
}

// Columns count from 0, so column 5 starts at 60 + 5 * 1580 = 7960 and ends at 9500, just inside
// the right edge. The rows end at 6660 and 7160, within the window height of 7200.
void Form17::buildButtons()
{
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
    // Besides its click, the button's events pass through the form's own event filter before the
    // button handles them.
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
    Frame1000 = new WizardPanel(app(), this);
    Frame1000->setObjectName(QStringLiteral("Frame1000"));
    // The left edge is worked out from the panel's large width, so that at full size its right
    // side meets the 9540 edge of the columns.
    Frame1000->place(9540 - WizardPanel::LargeWidth, 4330);
    Frame1000->hide();
}

// Connects the widgets once they are filled. textChanged and editTextChanged also fire when code
// sets a text, while clicked and activated answer the user and not setChecked() or
// setCurrentIndex(). Values put into the check boxes by setChecked() are therefore not written
// back to the settings, but a text put into an amount box does run the chain.
void Form17::connectChain()
{
    // ---- The chain -------------------------------------------------------------------------
    for (QLineEdit* box : {FeesAmount, CashOutAmount, CashTendered, ChequeTendered, CardTendered, EftposTendered,
                           OtherTendered}) {
        // The seven boxes share one loop, but just the five tenders give the guard a callback that
        // sets TenderFilledIn to 1. Fees and cash out pass an empty function and leave that state
        // alone.
        const bool isTender = box != FeesAmount && box != CashOutAmount;
        DecimalEntryGuard::install(app(), box, true, isTender ? std::function<void()>([this] {
                                                                   this->app().state().TenderFilledIn = 1;
                                                               })
                                                             : std::function<void()>());
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this, box] {
            // The m_recalculating test keeps changes made by code during a recalculation from
            // counting as a new entry. Without it, a cash out written while the flag is up would
            // wipe the cash tendered.
            if (box == CashOutAmount && !m_recalculating) {
                // A change of the cash out clears the cash tendered.
                QScopedValueRollback guard(m_recalculating, true);
                // The flag is raised while this box is written and put back at the closing brace,
                // so the Recalculate() call below does not start with a flag left over from this
                // block.
                setBox(CashTendered, QStringLiteral("0"));
            }
            // This runs before Recalculate() so that the totals are worked out after the cheque
            // fee step has made its changes. The flag test keeps a cheque amount changed during a
            // recalculation from starting the step again.
            if (box == ChequeTendered && !m_recalculating)
                applyChequeFee();
            Recalculate();
        });
    }
    for (QLineEdit* box : {CashTenderDetails, ChequeTenderDetails, CardTenderDetails, EftposTenderDetails,
                           OtherTenderDetails, TransactionDetailsText}) {
        // These boxes hold text and not amounts, so a change rebuilds the payments without running
        // Recalculate().
        connect(box, &QLineEdit::textChanged, this, [this] { rebuildPayments(); });
    }
    connect(TransactionType, &QComboBox::activated, this, [this](int index) { typeChosen(index); });
    for (const auto& [box, field] : keypadFields()) {
        box->setProperty("keypadField", field);
        // The seven amount boxes already got this filter above. Qt moves a filter that is
        // installed again to the front of the list instead of adding it twice, so the form still
        // sees each of their events once.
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
    // This must be connected after the combo is filled: adding items to an empty combo selects the
    // first one, which would store "1" over the saved number of copies. It stores each change
    // while typing, so clearing the box stores an empty text.
    connect(Combo2, &QComboBox::editTextChanged, this, [this](const QString& text) {
        this->app().settings().setValue(QStringLiteral("PrintCopies"), text.trimmed());
    });
}

// The field numbers through which the on-screen keypad writes into the boxes.
std::vector<std::pair<QLineEdit*, int>> Form17::keypadFields() const
{
    // The numbers follow the digits in the object names, such as Text22 for 22, with one
    // exception: the order number box is named Text47 but has field 49. A number must therefore
    // not be derived from the name. The list copies the member pointers as they are at the call,
    // so it is of use only after the boxes have been built.
    return {
        {TransactionDetailsText, 1}, {CashOutAmount, 2},        {FeesAmount, 5},           {CashTendered, 22},
        {ChequeTendered, 23},        {CardTendered, 24},        {EftposTendered, 25},      {OtherTendered, 26},
        {ChequeTenderDetails, 28},   {CardTenderDetails, 29},   {EftposTenderDetails, 30}, {OtherTenderDetails, 31},
        {CashTenderDetails, 45},     {CardNumber, 48},          {CustomerOrderNumber, 49},
    };
}

// The reverse of keypadFields(): 22 gives the cash box, while a number not in the list, such as 3,
// gives nullptr, which the caller has to check for.
QLineEdit* Form17::fieldBox(int field)
{
    for (const auto& [box, number] : keypadFields()) {
        if (number == field)
            return box;
    }
    return nullptr;
}

void Form17::addHelpTips()
{
    // Help-mode tooltips.
    auto* help = new HelpTooltips(app(), this);
    // Each pair ties a control to the number of its help text. Where a control has no member the
    // label is looked up by name, so this needs the build steps to have run.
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

// Sets the captions from numbered texts and can be run again, since it overwrites whatever is
// there. Some numbers serve twice: 685 is used for both Excl Tax captions and 1 for both OK
// buttons.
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
        // The table holds plain QWidget pointers because labels and buttons have no closer common
        // base with a setText(). QAbstractButton covers push buttons, check boxes and radio
        // buttons. An entry of another kind, or a name that was not found, matches neither cast
        // and is skipped silently.
        if (auto* l = qobject_cast<QLabel*>(control))
            l->setText(text);
        else if (auto* b = qobject_cast<QAbstractButton*>(control))
            b->setText(text);
    }
    // The drawer and calculator buttons are set apart from the table because they need a tooltip
    // as well as a caption. The drawer has a number for each, and the calculator uses 1403 for
    // both.
    Image2->setToolTip(a.text(1402));
    Image2->setText(a.text(492));
    namedLabel("Label34")->setText(a.text(491));
    Image10->setToolTip(a.text(1403));
    Image10->setText(a.text(1403));
    Frame1000->Command1001->setText(a.text(119));
    Frame1000->Command1000->setText(a.text(120));
}

QLabel* Form17::namedLabel(const char* name) const
{
    // The search goes through nested children too, so it also finds labels inside Frame2 and the
    // card panel. It returns null when no label has that name, and several callers use the result
    // without checking, so the names must stay in step with those given at creation.
    return findChild<QLabel*>(QString::fromLatin1(name));
}

} // namespace qv
