/*
 * Builds the controls of the register window and connects their signals to the handlers. One
 * layout serves customers and suppliers: `m_customers` picks the captions, and the constructor
 * hides what the suppliers register does not use. The constructor runs the builders first and
 * `connectControls` last, since the wiring uses the pointers the builders store in the members.
 * Positions are in twips and relative to the parent, so controls inside a frame count from that
 * frame's corner. No records are opened here; the handlers work on the cursor later.
 */
#include "registers/RegisterForm.h"

#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "platform/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>

namespace qv {

namespace {

// The rows of the details frame, in twips.
constexpr double kRowPitch = 290;

// The fixed height of 285 is 5 less than `kRowPitch`, so boxes on successive rows stay just apart.
// Raising it past 290 would make the rows overlap.
QLineEdit* box(QWidget* parent, const char* name, double l, double t, double w)
{
    return named<QLineEdit>(parent, name, l, t, w, 285);
}

} // namespace

// Opens no cursor, so `records()` is still null when this returns. Virtual calls made from here
// would reach this class's versions, not those of a derived register.
RegisterForm::RegisterForm(App& app, bool customers)
    : Form(app)
    , m_customers(customers)
{
    setObjectName(customers ? QStringLiteral("Form11") : QStringLiteral("Form99"));
    setWindowTitle(customers ? QStringLiteral("Customer Register") : QStringLiteral("Suppliers Register"));
    // Short enough that a title bar and a task bar leave the bottom row on the screen.
    setTwipGeometry(0, 0, 9480, 6500);

    // Qt's default Tab order follows the creation of the widgets, so swapping two builders, or two
    // controls inside one, changes how the keyboard moves through the window.
    buildIntroduction();
    buildDetails();
    buildFind();
    buildNavigation();
    buildUserFields();
    buildReportOptions();
    buildFootButtons();
    connectControls();

    // These are built and then hidden, not left out, so their pointers stay valid and shared code
    // can use them in both registers. The rows below do not move up: the discount and price group
    // rows stay blank for suppliers.
    if (!customers) {
        for (QWidget* w : std::initializer_list<QWidget*>{Text11, Combo1, Label11, Label9, Command20, Command4, Check7})
            w->hide();
    }
    refuseCloseBox();
}

// The label is 440 twips high, and `Frame1` and `Frame2` start at 440. A taller introduction needs
// both frames moved down.
void RegisterForm::buildIntroduction()
{
    Label6 = makeLabel(this, "Label6",
                       m_customers ? QStringLiteral("The Customer Register is a record of all customers, together with their "
                                                  "Cash and Credit transactions. It includes Debtors, Receipts and Payments, "
                                                  "and Layby facilities.")
                                 : QStringLiteral("The Suppliers Register is a record of all inventory suppliers, together "
                                                  "with orders made."),
                       60, 0, 9300, 440);
    Label6->setWordWrap(true);
}

// `y` runs down the frame one row at a time. Ten rows come from `row`, taking it from 240 to 3140;
// credit limit (3140), discount (3430), price group (3720) and balance (4010) are placed by hand
// because their controls differ. The last box ends at 4295, inside the frame's 4360, so there is
// no room for another row.
void RegisterForm::buildDetails()
{
    // Details.
    Frame1 = named<QGroupBox>(this, "Frame1", 60, 440, 5820, 4360);
    Frame1->setTitle(m_customers ? QStringLiteral("Customer Details") : QStringLiteral("Supplier Details"));
    // On the smallest screen, where buttons keep their font size and labels and boxes grow
    // with it, the labels take their longest caption ("Tratamiento e iniciales"), the boxes
    // a name ("Cliente de balcão") and the buttons theirs ("Annulla (senza aggiornare)").
    const double lx = 60, bx = 2120, bw = 1660;
    double y = 240;
    // Captures `y` by reference and advances it, so the order of the calls is the order on the
    // screen. The label sits 30 lower and is 30 shorter than the box, which makes their bottom
    // edges meet.
    auto row = [&](const char* labelName, const QString& caption, const char* boxName) {
        makeLabel(Frame1, labelName, caption, lx, y + 30, bx - lx, 255);
        QLineEdit* b = box(Frame1, boxName, bx, y, bw);
        y += kRowPitch;
        return b;
    };
    Text31 = row("Label3", m_customers ? QStringLiteral("Serial No/Customer No") : QStringLiteral("Serial No/Supplier No"),
                 "Text31");
    // Sits beside `Text31` on the first row. The 240 is written out because `row` has already
    // moved `y` on to 530.
    Text6 = box(Frame1, "Text6", bx + bw + 60, 240, 700);
    Text6->setEnabled(false);
    Text13 = row("Label17", QStringLiteral("Name or Company"), "Text13");
    Text12 = row("Label15", QStringLiteral("Title and Initials"), "Text12");
    Text1 = row("Label1", QStringLiteral("Surname"), "Text1");
    Text2 = row("Label2", QStringLiteral("Address 1"), "Text2");
    Text3 = row("Label8", QStringLiteral("Address 2"), "Text3");
    Text4 = row("Label4", QStringLiteral("City"), "Text4");
    Text5 = row("Label5", QStringLiteral("State/Zip"), "Text5");
    Text9 = row("Label11a", QStringLiteral("Phone"), "Text9");
    Text10 = row("Label12", QStringLiteral("Fax"), "Text10");
    // An amount: the room beside it holds "Remove only this customer?" whole, where a
    // check box keeps its font size on the smallest screen.
    const double creditY = y;
    makeLabel(Frame1, "Label29", QStringLiteral("Credit Limit"), lx, y + 30, bx - lx, 255);
    Text34 = box(Frame1, "Text34", bx, y, 900);
    y += kRowPitch;
    // The member and the object name differ: `Label11` points to the widget named "Label14", while
    // "Label11a" is the phone caption. A lookup by object name must use the names given here.
    Label11 = makeLabel(Frame1, "Label14", QStringLiteral("Normal Discount"), lx, y + 30, 2000, 255);
    Text11 = box(Frame1, "Text11", bx, y, 900);
    // Fits between the 900-wide discount box, which ends at 3020, and the button column at 3840:
    // it runs from 3080 to 3820.
    Command20 = makeButton(Frame1, "Command20", QStringLiteral("Change"), bx + 960, y, 740, 285);
    y += kRowPitch;
    Label9 = makeLabel(Frame1, "Label9", m_customers ? QStringLiteral("Selling Price Group") : QStringLiteral("Buying Price Group"),
                       lx, y + 30, 2000, 255);
    Combo1 = named<QComboBox>(Frame1, "Combo1", bx, y, bw, 285);
    const double priceGroupY = y;
    y += kRowPitch;
    makeLabel(Frame1, "Label27", QStringLiteral("Balance"), lx, y + 30, 2000, 255);
    // An amount like the credit limit, with the same room beside it: "Cycle Add Customer"
    // whole in every language.
    const double balanceY = y;
    Text30 = box(Frame1, "Text30", bx, y, 900);
    // Read-only and not disabled, so the amount can still be selected and copied.
    Text30->setReadOnly(true);
    Text30->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The button column starts 60 right of the boxes, which end at 2120 + 1660 = 3780, and ends at
    // 5760, 60 short of the frame's edge. Its buttons step by 420, and the last one ends at 3055,
    // above the credit limit row where `Check4` needs the space.
    const double cx = 3840, cw = 1920;
    Command2 = makeButton(Frame1, "Command2", m_customers ? QStringLiteral("&Add Customer") : QStringLiteral("&Add Supplier"), cx,
                          1000, cw, 375);
    Command19 = makeButton(Frame1, "Command19", m_customers ? QStringLiteral("&Edit Customer") : QStringLiteral("&Edit Supplier"),
                           cx, 1420, cw, 375);
    Command6 = makeButton(Frame1, "Command6", QStringLiteral("Cancel (&no update)"), cx, 1840, cw, 375);
    Command5 = makeButton(Frame1, "Command5",
                          m_customers ? QStringLiteral("&Delete Customer") : QStringLiteral("&Delete Supplier"), cx, 2260, cw,
                          375);
    Command4 = makeButton(Frame1, "Command4", QStringLiteral("Update Balance >>"), cx, 2680, cw, 375);
    // Starts 60 after the amount box beside it. The 15 centres a 255-high check box on a 285-high
    // row; `Check4` is placed the same way on the credit limit row.
    Check7 = named<QCheckBox>(Frame1, "Check7", bx + 960, balanceY + 15, 2400, 255);
    Check7->setText(m_customers ? QStringLiteral("Cycle Add Customer") : QStringLiteral("Cycle Add Supplier"));
    Check4 = named<QCheckBox>(Frame1, "Check4", bx + 960, creditY + 15, 2400, 255);
    Check4->setText(m_customers ? QStringLiteral("Remove only this customer?") : QStringLiteral("Remove only this supplier?"));
    // Both icons use the price group row, to the right of the combo box, where neither a column
    // button nor a check box stands.
    Image4 = makeImage(Frame1, "Image4", QStringLiteral("\u2716"), cx, priceGroupY, 400, 285);
    Image1 = makeImage(Frame1, "Image1", QStringLiteral("i"), cx + 480, priceGroupY, 300, 285);
    // The window starts in browse mode with no record open, so there is nothing to cancel and no
    // discount to change yet.
    Command6->setEnabled(false);
    Command20->setEnabled(false);
}

// Two columns: the fields on the left, the search box above its values on the right. `List1` and
// `List2` both end at 2200, which leaves the strip below for the reset button.
void RegisterForm::buildFind()
{
    // Find.
    Frame2 = named<QGroupBox>(this, "Frame2", 5940, 440, 3440, 2660);
    Frame2->setTitle(m_customers ? QStringLiteral("Find Existing Customer") : QStringLiteral("Find Existing Supplier"));
    auto* label7 = makeLabel(Frame2, "Label7", QStringLiteral("Select the field to search, then pick or type a value."), 120,
                             220, 3200, 480);
    label7->setWordWrap(true);
    List1 = named<QListWidget>(Frame2, "List1", 120, 740, 1600, 1460);
    List2 = named<ValueListBox>(Frame2, "List2", 1800, 1060, 1520, 1140);
    // Items are placed by their text, so a row number in this list is not the order in which the
    // item was added and must not be used as an index into another list.
    List1->setSortingEnabled(true);
    Text14 = box(Frame2, "Text14", 1800, 740, 1520);
    Text14->setStyleSheet(QStringLiteral("background: yellow"));
    Command3 = makeButton(Frame2, "Command3", m_customers ? QStringLiteral("Re&set") : QStringLiteral("&Reset"), 120, 2260, 1000,
                          330);
}

// The four buttons and the caption share one line with gaps of 20, and the sort box below ends at
// 3340, level with the last button. Widening one means shifting its neighbours.
void RegisterForm::buildNavigation()
{
    // Navigation.
    Frame3 = named<QGroupBox>(this, "Frame3", 5940, 3140, 3440, 1320);
    Frame3->setTitle(QStringLiteral("Navigation"));
    DataFirst = makeButton(Frame3, "DataFirst", QStringLiteral("|<"), 120, 260, 400, 330);
    DataPrevious = makeButton(Frame3, "DataPrevious", QStringLiteral("<"), 540, 260, 400, 330);
    DataCaption = makeLabel(Frame3, "Data1", m_customers ? QStringLiteral("Find Customer") : QStringLiteral("Find Supplier"), 960,
                            300, 1540, 255);
    DataCaption->setAlignment(Qt::AlignCenter);
    DataNext = makeButton(Frame3, "DataNext", QStringLiteral(">"), 2520, 260, 400, 330);
    DataLast = makeButton(Frame3, "DataLast", QStringLiteral(">|"), 2940, 260, 400, 330);
    // Room for the caption's longer translations ("Sortierung", "Ordina per").
    makeLabel(Frame3, "Label26", QStringLiteral("Sort by"), 120, 760, 1040, 255);
    Combo2 = named<QComboBox>(Frame3, "Combo2", 1200, 720, 2140, 315);
}

void RegisterForm::buildUserFields()
{
    // User-defined fields and notes.
    Frame4 = named<QGroupBox>(this, "Frame4", 60, 4840, 3760, 1620);
    Frame4->setTitle(QStringLiteral("User-defined"));
    // The arrays hold the addresses of the member pointers, so the loop can store each new widget
    // in its member. All four must keep the same order: index 0 pairs title `Text19` with value
    // `Text7`. Row 4 starts at 220 + 4 * 270 = 1300 and ends at 1570, inside the frame.
    QLineEdit** titles[5] = {&Text19, &Text20, &Text21, &Text22, &Text23};
    QLineEdit** values[5] = {&Text7, &Text8, &Text15, &Text16, &Text18};
    const char* titleNames[5] = {"Text19", "Text20", "Text21", "Text22", "Text23"};
    const char* valueNames[5] = {"Text7", "Text8", "Text15", "Text16", "Text18"};
    for (int i = 0; i < 5; ++i) {
        *titles[i] = named<QLineEdit>(Frame4, titleNames[i], 120, 220 + i * 270, 1400, 270);
        *values[i] = named<QLineEdit>(Frame4, valueNames[i], 1580, 220 + i * 270, 2000, 270);
    }
    Frame5 = named<QGroupBox>(this, "Frame5", 3900, 4840, 1920, 1620);
    Frame5->setTitle(QStringLiteral("Notes"));
    Text24 = named<QTextEdit>(Frame5, "Text24", 120, 240, 1680, 1320);
    // By default a `QTextEdit` takes Tab as a character, which would stop the keyboard's walk
    // through the window here.
    Text24->setTabChangesFocus(true);
}

void RegisterForm::buildReportOptions()
{
    // Report options.
    Frame7 = named<QGroupBox>(this, "Frame7", 5940, 4500, 3440, 1000);
    Frame7->setTitle(QStringLiteral("Report Options"));
    Option1 = named<QRadioButton>(Frame7, "Option1", 120, 280, 1200, 255);
    Option1->setText(QStringLiteral("All"));
    // Radio buttons with the same parent exclude each other, so starting with one checked means
    // the report always has a choice.
    Option1->setChecked(true);
    Option2 = named<QRadioButton>(Frame7, "Option2", 1500, 280, 1700, 255);
    Option2->setText(m_customers ? QStringLiteral("Debtors") : QStringLiteral("Orders"));
    Command15 = makeButton(Frame7, "Command15", QStringLiteral("&View"), 120, 560, 1150, 375);
    Command9 = makeButton(Frame7, "Command9", QStringLiteral("&Print"), 1500, 560, 1150, 375);
}

// `Command16` ends at 7240, 60 before `Command1`. `connectControls` makes no connection for either
// button.
void RegisterForm::buildFootButtons()
{
    // Receipting takes the room of its longest caption ("Zahlungseingang") from OK and Cancel.
    Command1 = makeButton(this, "Command1", m_customers ? QStringLiteral("&OK") : QStringLiteral("Cl&ose"), 7300, kButtonTop, 1000, 420);
    Command16 = makeButton(this, "Command16", m_customers ? QStringLiteral("&Receipting") : QStringLiteral("O&rders"), 5940, kButtonTop,
                           1300, 420);
}

// Needs every builder to have run: installing a filter on a null widget would crash. The form is
// the context of each connection, so the connections end with it.
void RegisterForm::connectControls()
{
    for (QLineEdit* b : detailBoxes())
        b->installEventFilter(this);
    // A `QTextEdit` cannot be in the `QLineEdit` list above, so the notes box gets its filter
    // separately.
    Text24->installEventFilter(this);
    Text14->installEventFilter(this);

    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command19, &QPushButton::clicked, this, [this] { Command19_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command20, &QPushButton::clicked, this, [this] { Command20_Click(); });
    connect(Image4, &QToolButton::clicked, this, [this] { Image4_Click(); });
    connect(Image1, &QToolButton::clicked, this, [this] {
        if (m_customers)
            this->app().message(1287, Icon::Information);
    });
    // `itemClicked` comes from the mouse only; selecting a row from code does not run the handler.
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
    connect(List2, &ValueListBox::valueClicked, this, [this] { List2_Click(); });
    // `textChanged` also fires when code sets the text, so filling or clearing `Text14` from a
    // handler runs the search too.
    connect(Text14, &QLineEdit::textChanged, this, [this](const QString& t) { SearchTextChanged(t); });
    // The lambda keeps the signal's `checked` value from being passed as `opening`; a press is
    // never treated as the first reading.
    connect(Command3, &QPushButton::clicked, this, [this] { Reset(); });
    // `activated` fires for the user's choice, even of the same entry, but not when code sets the
    // index, so filling the box does not sort the register.
    connect(Combo2, qOverload<int>(&QComboBox::activated), this, [this] { Combo2_Click(); });
    connect(DataFirst, &QPushButton::clicked, this, [this] { MoveFirst(); });
    connect(DataPrevious, &QPushButton::clicked, this, [this] { MovePrevious(); });
    connect(DataNext, &QPushButton::clicked, this, [this] { MoveNext(); });
    connect(DataLast, &QPushButton::clicked, this, [this] { MoveLast(); });
    connect(Command15, &QPushButton::clicked, this, [this] { Command15_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });

    // An emptied amount box shows 0; an emptied price group its first level.
    connect(Text11, &QLineEdit::textChanged, this, [this](const QString& t) {
        // `m_showing` lets code empty the box without a 0 appearing. Otherwise, deleting the 5
        // from "5" gives "", which becomes "0"; that change calls this again, finds text and
        // stops.
        if (t.isEmpty() && !m_showing)
            Text11->setText(QStringLiteral("0"));
    });
    connect(Text34, &QLineEdit::textChanged, this, [this](const QString& t) {
        // In the suppliers register an emptied credit limit stays empty.
        if (t.isEmpty() && !m_showing && m_customers)
            Text34->setText(QStringLiteral("0"));
    });
    DecimalEntryGuard::install(app(), Text11, !m_customers);
    DecimalEntryGuard::install(app(), Text34, !m_customers);
}

} // namespace qv
