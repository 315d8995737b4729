/*
 * Runs the window that receives goods: a code is typed, scanned or picked in Combo1, its Inventory
 * row is shown, and a delivery is booked onto it. While waiting, the code box has the keyboard and
 * Command3 is the default button; receiving() opens the edit boxes and Command2; startChooser()
 * locks these behind Frame7 when items share the barcode. The row id in m_item, or -1 for no item,
 * links the lookup to the booking. The counter m_filling keeps change handlers quiet while the
 * code itself fills boxes.
 */
#include "inventory/EnterStock.h"
#include "inventory/InwardsGoods.h"

#include "core/NumericGuards.h"
#include "core/ScreenScaling.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "inventory/CodeListModel.h"
#include "inventory/Form60.h"
#include "inventory/InventoryRecord.h"
#include "inventory/PriceFormulas.h"
#include "platform/Controls.h"
#include "platform/NumberText.h"
#include "platform/Sound.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSqlQuery>

namespace qv {

namespace {

// The one place that names the table for the statements here; a table name cannot be bound as a
// parameter, so it goes into the SQL through quoteIdentifier.
QString inventoryTable(App& app)
{
    return QStringLiteral("Inventory");
}

} // namespace

// Builds the controls first and connects their signals afterwards, so that setting the initial
// texts, such as the quantity of 1, runs none of the handlers.
EnterStock::EnterStock(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("EnterStock"));
    setWindowTitle(QStringLiteral("Inwards Goods"));
    setTwipGeometry(1500, 600, 6600, 6000);

    Label1 = makeLabel(this, "Label1", QStringLiteral("Scan, select or type Barcode number ..."), 120, 120, 4400, 255);
    Combo1 = named<QComboBox>(this, "Combo1", 120, 420, 3800, 300);
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    m_codes = new CodeListModel(app, this);
    Combo1->setModel(m_codes);
    // No completion while typing: a scanned code that begins another item's code would
    // be completed into that code, and Enter would then receive the other item.
    Combo1->setCompleter(nullptr);
    Check1 = named<QCheckBox>(this, "Check1", 4100, 440, 2300, 255);
    Check1->setText(QStringLiteral("&Use Stock No"));
    // Hidden and placed below the window's height of 6000: it serves as the default button that
    // stands for looking up the code, and keyPressEvent calls its handler directly.
    Command3 = makeButton(this, "Command3", QStringLiteral("Enter"), 0, 8000, 100, 100);
    Command3->hide();

    Frame1 = named<QGroupBox>(this, "Frame1", 120, 840, 6360, 2500);
    Frame1->setTitle(QStringLiteral("Item Details"));
    // Two columns of a caption and the item's value.
    auto detail = [this](const char* caption, const char* captionText, const char* name, double x, double y) {
        makeLabel(Frame1, caption, QLatin1String(captionText), x, y, 1600, 255);
        return makeLabel(Frame1, name, QString(), x + 1620, y, 1480, 255);
    };
    Label13 = detail("Label3", "Group", "Label13", 60, 360);
    Label21 = detail("Label19", "Category", "Label21", 3180, 360);
    Label14 = detail("Label4", "Stock Number", "Label14", 60, 680);
    Label15 = detail("Label5", "Barcode Number", "Label15", 3180, 680);
    Label16 = detail("Label6", "Item", "Label16", 60, 1000);
    Label17 = detail("Label7", "Script", "Label17", 3180, 1000);
    Label18 = detail("Label8", "Unit", "Label18", 60, 1320);
    Label20 = detail("Label10", "Current Quantity", "Label20", 3180, 1320);
    makeLabel(Frame1, "Label24", QStringLiteral("SP Incl tax"), 60, 1700, 1600, 255);
    Text6 = named<QLineEdit>(Frame1, "Text6", 1680, 1680, 1400, 285);
    Text6->setReadOnly(true);
    // Hidden store for the total tax rate of the item shown. UpdateDetails fills it and priceRule
    // reads it to get the price including tax.
    Text8 = named<QLineEdit>(Frame1, "Text8", 3180, 1680, 600, 285);
    Text8->hide();

    auto box = [this](const char* caption, const char* captionText, const char* name, double x, double y, double w) {
        makeLabel(this, caption, QLatin1String(captionText), x, y + 30, 1300, 255);
        return named<QLineEdit>(this, name, x + 1350, y, w, 300);
    };
    Text2 = box("Label2", "Quantity", "Text2", 120, 3480, 1400);
    Text2->setText(QStringLiteral("1"));
    Text3 = box("Label12", "Notes", "Text3", 120, 3860, 4900);
    Text4 = box("Label9", "Supplier", "Text4", 120, 4240, 4900);
    Text5 = box("Label11", "Cost", "Text5", 120, 4620, 1400);
    Label23 = makeLabel(this, "Label23", QStringLiteral("$"), 3000, 4650, 300, 255);
    Text1 = box("Label22", "SP Excl tax", "Text1", 3300, 4620, 1400);
    Text7 = box("Label25", "Profit %", "Text7", 120, 5000, 1400);
    Text7->setReadOnly(true);

    Command2 = makeButton(this, "Command2", QStringLiteral("&Add Stock [F12]"), 3300, 5100, 1700, 420);
    Command1 = makeButton(this, "Command1", QStringLiteral("&Close"), 5100, 5100, 1380, 420);
    Command2->setEnabled(false);

    // Whether this frame is shown is itself the state that choosing() reads; there is no separate
    // flag for it.
    Frame7 = named<QGroupBox>(this, "Frame7", 3300, 3420, 3180, 1560);
    Frame7->setTitle(QStringLiteral("Select Item"));
    // The frame lies over other controls of the window, which would show through without a filled
    // background.
    Frame7->setAutoFillBackground(true);
    SelectFirst = makeButton(Frame7, "SelectFirst", QStringLiteral("<<"), 60, 360, 700, 330);
    SelectPrevious = makeButton(Frame7, "SelectPrevious", QStringLiteral("<"), 820, 360, 700, 330);
    SelectNext = makeButton(Frame7, "SelectNext", QStringLiteral(">"), 1580, 360, 700, 330);
    SelectLast = makeButton(Frame7, "SelectLast", QStringLiteral(">>"), 2340, 360, 700, 330);
    SelectName = makeLabel(Frame7, "SelectName", QString(), 60, 760, 3000, 300);
    SelectOK = makeButton(Frame7, "SelectOK", QStringLiteral("&OK"), 2000, 1120, 1040, 360);
    Frame7->hide();

    connect(Combo1, &QComboBox::editTextChanged, this, [this] { typingSearch(); });
    // Picking a code from the list counts as confirming it with Enter, while mere typing only runs
    // typingSearch.
    connect(Combo1, &QComboBox::activated, this, [this] { Command3_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Check1, &QCheckBox::toggled, this, [this] { useStockNumberChanged(); });
    // The sign gives the direction and the size the reach: -2 is the first shared item, -1 the
    // previous, 1 the next and 2 the last.
    connect(SelectFirst, &QPushButton::clicked, this, [this] { selectMove(-2); });
    connect(SelectPrevious, &QPushButton::clicked, this, [this] { selectMove(-1); });
    connect(SelectNext, &QPushButton::clicked, this, [this] { selectMove(1); });
    connect(SelectLast, &QPushButton::clicked, this, [this] { selectMove(2); });
    connect(SelectOK, &QPushButton::clicked, this, [this] { SelectOK_Click(); });
    connect(Text5, &QLineEdit::textChanged, this, [this] { priceRule(); });
    connect(Text1, &QLineEdit::textChanged, this, [this] { priceRule(); });
    // An emptied quantity becomes 0. The setText sends this signal once more, but with "0", so the
    // handler does not go round again.
    connect(Text2, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty())
            Text2->setText(QStringLiteral("0"));
    });
    NumericKeyFilter::install(app, Text2, NumericKeys::DigitsMinusDecimal);
    // The code box itself first: an editable combo box passes the keys it gets on to its
    // line edit directly, past any filter there, and lets Enter go on to the window.
    Combo1->installEventFilter(this);
    Combo1->lineEdit()->installEventFilter(this);
    for (QLineEdit* e : {Text2, Text3, Text4, Text5, Text1})
        e->installEventFilter(this);
    // With the chooser open, the close box accepts the item shown. Otherwise it acts as Command1,
    // which cancels a receipt in progress before it closes anything.
    setCloseBoxAction([this] {
        if (choosing())
            SelectOK_Click();
        else
            Command1_Click();
    });
    setEditBoxesEnabled(false);
}

// Sets the texts before it fills the codes, because fillCodes already shows the first item and may
// change the caption of Command1.
void EnterStock::Form_Load()
{
    App& a = app();
    ScaleFormToScreen(a, *this);
    m_cancelThing = false;
    if (!a.state().LanguageIsDefault) {
        const std::pair<QWidget*, int> captions[] = {{Check1, 640}, {Command2, 9}, {Command1, 7}};
        setWindowTitle(a.text(205));
        Frame1->setTitle(a.text(206));
        Frame7->setTitle(a.text(2504));
        Label1->setText(a.text(635));
        for (const auto& [w, n] : captions)
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                b->setText(a.text(n));
        const std::pair<const char*, int> labels[] = {
            {"Label2", 636},  {"Label12", 637}, {"Label9", 638},  {"Label11", 624}, {"Label25", 864},
            {"Label22", 1107}, {"Label24", 1108}, {"Label3", 641}, {"Label19", 850},
            {"Label4", 643},  {"Label5", 644},  {"Label6", 645},  {"Label7", 646},  {"Label8", 647},
            {"Label10", 648}};
        // These captions are not kept as members, so they are found by the object names the
        // constructor gave them; a renamed label would keep its built-in text.
        for (const auto& [name, n] : labels)
            if (auto* l = findChild<QLabel*>(QLatin1String(name)))
                l->setText(a.text(n));
    }
    if (a.state().TooltipsAllowed)
        Command2->setToolTip(a.text(1550));
    // Centred on the screen.
    const QSize screen = screenPixelSize(this);
    move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
    Label23->setText(a.state().CurrencySymbol);
    fillCodes();
}

void EnterStock::fillCodes()
{
    // Resetting the model can change the text of the combo box, and typingSearch would then look
    // up a passing value. The raised counter makes it return at once.
    ++m_filling;
    m_codes->reset(Check1->isChecked());
    --m_filling;
    // The first code shows its item (never the chooser: the window may not be up yet).
    Combo1->setEditText(m_codes->firstCode());
    // A direct call, because setEditText sends no change signal when the new text equals the old
    // one. That happens when both code fields of the first item hold the same value.
    typingSearch();
}

// An empty result means that the box holds no readable number; each caller decides what follows
// from that.
std::optional<double> EnterStock::num(const QLineEdit* box) const
{
    return readTypedNumber(app(), box->text());
}

// Returns the row id of the first row whose whole code matches, or -1 for an empty code, no match
// or a failed read; just the last of these fills failure. Of two rows sharing a barcode the one
// with the lower row id is found, and the chooser leads to the other. byBarcode becomes true only
// for a match on BarcodeNo.
qint64 EnterStock::findItem(const QString& code, bool* byBarcode, std::optional<DbError>* failure)
{
    *byBarcode = false;
    if (code.isEmpty())
        return -1;
    QVariant id;
    try {
        Database& db = databaseFor(app(), QStringLiteral("Inventory"));
        const QString field = Check1->isChecked() ? QStringLiteral("\"StockNo\"") : QStringLiteral("\"BarcodeNo\"");
        id = db.scalar(QStringLiteral("SELECT rowid FROM %1 WHERE %2 = ? ORDER BY rowid LIMIT 1")
                           .arg(quoteIdentifier(inventoryTable(app())), field),
                       {code});
    } catch (const DbError& e) {
        // A failed read finds no item: the caller tells it apart from a code of no item.
        if (failure)
            *failure = e;
        return -1;
    }
    if (!id.isValid())
        return -1;
    *byBarcode = !Check1->isChecked();
    return id.toLongLong();
}

// Puts the window into the state of no item. With m_item at -1, Command2_Click, UpdateDetails and
// selectMove all return early. The quantity is left as typed.
void EnterStock::clearDetails()
{
    for (QLabel* l : {Label13, Label14, Label15, Label16, Label17, Label18, Label20, Label21})
        l->clear();
    {
        // Emptying Text5 and Text1 would otherwise run priceRule on half-cleared boxes. The
        // counter falls back by itself at the end of the block.
        QScopedValueRollback guard(m_filling, m_filling + 1);
        for (QLineEdit* e : {Text4, Text5, Text1, Text7, Text8, Text6})
            e->clear();
        Text3->setText(QStringLiteral("."));
    }
    m_item = -1;
}

// Sets m_item before UpdateDetails reads it. A failed read puts it back to -1, so callers that go
// on to receive must test m_item after this call.
void EnterStock::showItem(qint64 rowId)
{
    m_item = rowId;
    UpdateDetails();
}

// Reads the row again each time instead of keeping a copy, so that after a booking the boxes show
// the stored stock count and prices.
void EnterStock::UpdateDetails()
{
    if (m_item < 0)
        return;
    App& a = app();
    QSqlQuery q;
    bool found = false;
    try {
        Database& db = databaseFor(a, QStringLiteral("Inventory"));
        q = db.exec(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoteIdentifier(inventoryTable(a))), {m_item});
        found = nextRow(q);
    } catch (const DbError& e) {
        // The boxes would keep the item shown before, and Add Stock would write its
        // supplier, cost and price onto this one: no item is offered, and the operator
        // is told.
        clearDetails();
        Command2->setEnabled(false);
        a.messageText(describeFailure(a, e), Icon::Exclamation);
        return;
    }
    if (!found)
        return;
    auto v = [&q](const char* f) { return q.value(QLatin1String(f)); };
    auto show = [](QLabel* l, const QVariant& value) {
        if (!value.isNull())
            l->setText(value.toString());
    };
    // Must be in force before the first box is set: filling Text1 would otherwise start priceRule
    // with the new price but the cost and tax rate of the item shown before.
    QScopedValueRollback guard(m_filling, m_filling + 1);
    Text1->setText(formatMoney(a, variantNumber(v("PriceExclTax"))));
    show(Label13, v("Group"));
    show(Label14, v("StockNo"));
    show(Label15, v("BarcodeNo"));
    show(Label16, v("Item"));
    show(Label17, v("LongDescript"));
    show(Label18, v("Unit"));
    Text4->setText(v("Supplier").toString());
    Label20->setText(NumberText::general(variantNumber(v("StockCount")), decimalSymbol(a)));
    Text5->setText(formatMoney(a, variantNumber(v("Cost"))));
    show(Label21, v("Category"));
    Text3->setText(v("Notes").toString());
    Text6->setText(formatMoney(a, variantNumber(v("PriceInclTax"))));
    // Both tax rates are added: 10 and 5 give 15, and a price of 2.00 then becomes 2.30 with tax.
    Text8->setText(NumberText::general(variantNumber(v("TaxRate")) + variantNumber(v("Tax2Rate")), decimalSymbol(a)));
    // The profit the price and cost shown give; the stored one where they give none.
    const std::optional<double> profit = shownProfit();
    Text7->setText(profitText(profit ? *profit : variantNumber(v("Margin"))));
}

// Works from the boxes, not from the record, so a cost or price just typed counts. When either is
// not a number there is no result, and the three callers differ: UpdateDetails takes the stored
// margin, priceRule leaves Text7 alone, and Command2_Click reads Text7.
std::optional<double> EnterStock::shownProfit() const
{
    const std::optional<double> price = num(Text1);
    const std::optional<double> cost = num(Text5);
    if (!price || !cost)
        return std::nullopt;
    return PriceFormulas::profit(*price, *cost);
}

QString EnterStock::profitText(double profit) const
{
    return NumberText::format(profit, QStringLiteral("0.00"), decimalSymbol(app()));
}

// The cost or the price changes: the profit follows, and the price including tax.
void EnterStock::priceRule()
{
    if (m_filling)
        return;
    App& a = app();
    const std::optional<double> price = num(Text1);
    if (const std::optional<double> p = shownProfit())
        Text7->setText(profitText(*p));
    // A price of 2.00 with 10 in Text8 gives 2.00 * 1.1 = 2.20. An unreadable rate counts as 0,
    // while an unreadable price leaves the old amount standing.
    if (price)
        Text6->setText(formatMoney(a, *price * (1 + num(Text8).value_or(0) / 100)));
}

// Text6 and Text7 are not in the list because they are read-only results.
void EnterStock::setEditBoxesEnabled(bool enabled)
{
    for (QLineEdit* e : {Text1, Text2, Text3, Text4, Text5})
        e->setEnabled(enabled);
}

// Keeps at most one of the three buttons as default. keyPressEvent goes through the same three to
// find out what Enter does, so a new default button has to be added in both places.
void EnterStock::setDefault(QPushButton* button)
{
    for (QPushButton* b : {Command3, Command2, SelectOK})
        b->setDefault(b == button);
}

// Runs at each change of the code text, so it only shows the item. Command2 is not enabled here:
// that takes Enter, or a move to the quantity box.
void EnterStock::typingSearch()
{
    if (m_filling || choosing())
        return;
    bool byBarcode = false;
    std::optional<DbError> failure;
    const qint64 id = findItem(Combo1->currentText(), &byBarcode, &failure);
    if (id < 0) {
        // No item shown: none has the code, or (told) it could not be read.
        clearDetails();
        Command2->setEnabled(false);
        if (failure)
            app().messageText(describeFailure(app(), *failure), Icon::Exclamation);
        return;
    }
    // Typing never opens the shared-barcode chooser: a scanner's next keys would be lost.
    // Enter (which ends every scan) offers it.
    Frame7->hide();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    showItem(id);
    QApplication::restoreOverrideCursor();
    if (m_item < 0)
        return; // its details could not be read (told)
    setEditBoxesEnabled(true);
    Command1->setText(app().text(8));
    // Switching the search field would refill the list and replace the item on show, so the box
    // stays locked until waiting() opens it again.
    Check1->setEnabled(false);
}

// Confirms a code: looks it up afresh, shows the item, opens the boxes for receiving and, for a
// shared barcode, starts the chooser.
void EnterStock::Command3_Click()
{
    App& a = app();
    // Locked so that the code cannot change during a receipt. Each early exit below has to enable
    // it again; on success waiting() or SelectOK_Click does so.
    Combo1->setEnabled(false);
    bool byBarcode = false;
    std::optional<DbError> failure;
    const qint64 id = findItem(Combo1->currentText(), &byBarcode, &failure);
    const auto findNone = [&](const std::optional<DbError>& why) {
        // A code that cannot be read is told as such, not as a code of no item.
        if (why)
            a.messageText(describeFailure(a, *why), Icon::Exclamation);
        else
            a.message(1210, Icon::Exclamation);
        clearDetails();
        Command2->setEnabled(false);
        Combo1->setEnabled(true);
        Combo1->setFocus();
    };
    if (id < 0) {
        findNone(failure);
        return;
    }
    showItem(id);
    if (m_item < 0) {
        // Its details could not be read (told): nothing is received onto it.
        Combo1->setEnabled(true);
        Combo1->setFocus();
        return;
    }
    Frame7->hide();
    bool shared = false;
    // A stock number search never opens the chooser, since the chooser steps through rows of equal
    // barcode.
    if (byBarcode) {
        QVariant common;
        try {
            common = databaseFor(a, QStringLiteral("Inventory"))
                         .scalar(QStringLiteral("SELECT \"CommonBC\" FROM %1 WHERE rowid = ?")
                                     .arg(quoteIdentifier(inventoryTable(a))),
                                 {id});
        } catch (const DbError& e) {
            // Whether other items share the barcode is not known: none is offered.
            findNone(e);
            return;
        }
        // m_cancelThing is set when Command1_Click calls this method to show the item again after
        // a cancel; the chooser must not open then.
        shared = variantFlag(common) && !m_cancelThing;
    }
    m_cancelThing = false;
    // Comes before startChooser, which locks what receiving() has just opened and takes the focus.
    // In the other order the edit boxes would be open behind the chooser.
    receiving();
    if (shared)
        startChooser();
}

void EnterStock::receiving()
{
    Command2->setEnabled(true);
    setDefault(Command2);
    setEditBoxesEnabled(true);
    // This caption doubles as the state: Command1_Click cancels while it is text 8 and closes the
    // window otherwise. Texts 7 and 8 must therefore differ in each language.
    Command1->setText(app().text(8));
    Check1->setEnabled(false);
    Text2->setFocus();
    Text2->selectAll();
}

// isVisibleTo is also true for a shown frame while the window itself is not yet on the screen,
// where isVisible would be false.
bool EnterStock::choosing() const
{
    return Frame7->isVisibleTo(this);
}

void EnterStock::startChooser()
{
    Frame7->show();
    Frame7->raise();
    // With these disabled, F12 and Escape do nothing either, as keyPressEvent tests the buttons
    // first. The chooser is left through SelectOK, by its button, Enter or the close box.
    for (QWidget* w : std::initializer_list<QWidget*>{Command1, Command2, Combo1, Check1})
        w->setEnabled(false);
    setEditBoxesEnabled(false);
    SelectName->setText(Label16->text());
    setDefault(SelectOK);
    SelectOK->setFocus();
}

// Steps through the rows that share the barcode, in row id order. If rows 25 and 26 share it, a
// move of 1 from 25 shows 26, and a further one finds no row and stays.
void EnterStock::selectMove(int direction)
{
    if (m_item < 0)
        return;
    App& a = app();
    const QString t = quoteIdentifier(inventoryTable(a));
    // Combo1 is disabled while the chooser is open, so all moves use the same barcode.
    const QString code = Combo1->currentText();
    QString sql;
    QVariantList params{code};
    switch (direction) {
    case -2:
        sql = QStringLiteral("SELECT rowid FROM %1 WHERE \"BarcodeNo\" = ? ORDER BY rowid LIMIT 1");
        break;
    case -1:
        sql = QStringLiteral("SELECT rowid FROM %1 WHERE \"BarcodeNo\" = ? AND rowid < ? ORDER BY rowid DESC LIMIT 1");
        params << m_item;
        break;
    case 1:
        sql = QStringLiteral("SELECT rowid FROM %1 WHERE \"BarcodeNo\" = ? AND rowid > ? ORDER BY rowid LIMIT 1");
        params << m_item;
        break;
    default:
        sql = QStringLiteral("SELECT rowid FROM %1 WHERE \"BarcodeNo\" = ? ORDER BY rowid DESC LIMIT 1");
        break;
    }
    QVariant id;
    try {
        id = databaseFor(a, QStringLiteral("Inventory")).scalar(sql.arg(t), params);
    } catch (const DbError& e) {
        // The chooser stays on the item it shows, and the operator knows why.
        a.messageText(describeFailure(a, e), Icon::Exclamation);
    }
    // Before the first or past the last shared item the chooser stays where it is.
    if (id.isValid())
        showItem(id.toLongLong());
    SelectName->setText(Label16->text());
    SelectOK->setFocus();
}

// Keeps the item last shown and goes on as after an unshared code. Check1 is left out of the list
// because receiving() keeps it disabled.
void EnterStock::SelectOK_Click()
{
    Frame7->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{Command1, Command2, Combo1})
        w->setEnabled(true);
    setEditBoxesEnabled(true);
    receiving();
}

// Books the delivery in a fixed order: check the quantity, take the interlock, write, release, and
// only then update the windows. When it stops early the typed values stay in the boxes.
void EnterStock::Command2_Click()
{
    App& a = app();
    if (!Command2->isEnabled() || m_item < 0)
        return;
    // The player is created at the first use as a child of the window and found again afterwards.
    auto* sound = findChild<Sound*>();
    if (!sound)
        sound = new Sound(a.dataFolder(), this);
    sound->play(QStringLiteral("type.wav"));

    const std::optional<double> quantity = num(Text2);
    if (!quantity) {
        a.message(1277, Icon::Exclamation);
        Text2->setFocus();
        return;
    }
    // Taken after the quantity check, so a typing mistake never claims it. It is released before
    // each message below and is thus not held while the operator reads.
    InterlockHold flag1(a, 1);
    if (!flag1)
        return;

    // The cost, the prices and the profit are passed on as optional numbers, so a box without a
    // readable number arrives as no value, not as 0.
    Delivery delivery;
    delivery.item = m_item;
    delivery.quantity = *quantity;
    delivery.supplier = Text4->text();
    delivery.notes = Text3->text();
    delivery.cost = num(Text5);
    delivery.priceExclTax = num(Text1);
    delivery.priceInclTax = num(Text6);
    // The profit as the price and cost give it, not as the box rounds it for showing.
    const std::optional<double> profit = shownProfit();
    delivery.profit = profit ? profit : num(Text7);
    DeliveryBooking booked;
    try {
        booked = bookDelivery(databaseFor(a, QStringLiteral("Inventory")), delivery, inventoryTable(a));
    } catch (const DbError& e) {
        flag1.release();
        a.messageText(describeFailure(a, a.text(2342), e), Icon::Exclamation);
        return;
    }
    if (booked.outcome != DeliveryBooking::Outcome::Booked) {
        flag1.release();
        a.message(booked.outcome == DeliveryBooking::Outcome::ParentMissing ? 2341 : 2342, Icon::Exclamation);
        return;
    }
    // The window goes on with the row the booking reports, which need not be the item chosen
    // above.
    const qint64 moved = booked.stockRow;
    flag1.release();

    // The inventory window showing this item takes the new cost (its profits follow).
    if (Form60* inventory = a.loadedForm<Form60>()) {
        // Both codes must agree, because a barcode can be shared. This has to run before
        // showItem(moved), which replaces the labels and the cost compared and copied here.
        if (inventory->Text8->text() == Label15->text() && inventory->Text2->text() == Label14->text())
            if (auto c = num(Text5))
                inventory->Text4->setText(NumberText::general(*c, decimalSymbol(a)));
    }
    showItem(moved);
    waiting();
}

// The counterpart of receiving(): locks the boxes, sets the quantity back to 1 and returns to the
// code box. The item stays on show, and the selected code is replaced by the next scan.
void EnterStock::waiting()
{
    Text2->setText(QStringLiteral("1"));
    Combo1->setEnabled(true);
    setDefault(Command3);
    Command2->setEnabled(false);
    setEditBoxesEnabled(false);
    Command1->setText(app().text(7));
    Check1->setEnabled(true);
    takeKeyboard(Combo1);
    Combo1->lineEdit()->selectAll();
}

// Has two roles, told apart by the caption: during a receipt it cancels and stays open, otherwise
// it closes the window. From an item on show, the first press cancels and the second closes.
void EnterStock::Command1_Click()
{
    App& a = app();
    if (Command1->text() == a.text(8)) {
        // Must be set before Command3_Click, which reads it to leave the chooser closed and then
        // clears it.
        m_cancelThing = true;
        clearDetails();
        setDefault(Command3);
        const bool wasEnabled = Combo1->isEnabled();
        // Reads the item of the current code again, so typed changes give way to the stored
        // values. It also opens the window for receiving, which waiting() then takes back.
        Command3_Click();
        Q_UNUSED(wasEnabled);
        waiting();
        return;
    }
    hide();
    if (Form60* inventory = a.loadedForm<Form60>()) {
        inventory->setEnabled(true);
        inventory->ResetInventoryList();
        inventory->takeKeyboard(inventory->CommandQuit);
    }
    // The last step, since nothing of this window may be used once it is unloaded.
    a.unload(*this);
}

// Changes the prompt and reads the list again over the other field, which also shows the first
// item of that list.
void EnterStock::useStockNumberChanged()
{
    Label1->setText(app().text(Check1->isChecked() ? 1072 : 635));
    fillCodes();
}

// F12, Escape and Enter end here even when their button is disabled, so the base form does not see
// them.
void EnterStock::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F12:
        if (Command2->isEnabled())
            Command2_Click();
        return;
    case Qt::Key_Escape:
        if (Command1->isEnabled())
            Command1_Click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused button takes Enter ahead of the default one, so Enter on Command1 closes or
        // cancels and does not book.
        if (auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget()); b && b->isEnabled()) {
            b->click();
            return;
        }
        for (QPushButton* b : {Command3, Command2, SelectOK}) {
            // Enter in the notes box during a receipt ends here: Command2 is the default then, and
            // the stock is added.
            if (b->isDefault() && (b->isEnabled() || b == Command3)) {
                if (b == Command3)
                    Command3_Click();
                else
                    b->click();
                return;
            }
        }
        return;
    default:
        break;
    }
    Form::keyPressEvent(event);
}

bool EnterStock::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Combo1 || watched == Combo1->lineEdit()) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Returning true stops the key here. Passed on, Enter would reach keyPressEvent
                // and look the code up a second time.
                Command3_Click();
                return true;
            }
            if (key->key() == Qt::Key_F12 || key->key() == Qt::Key_Escape) {
                keyPressEvent(key);
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            // Back in the code box, nothing can be booked until a code is confirmed or the
            // quantity box is entered.
            Command2->setEnabled(false);
            setDefault(Command3);
            setEditBoxesEnabled(false);
            // The code shown (the first item's as the window opens, a code just rejected)
            // is replaced by the next scan, not added to.
            QMetaObject::invokeMethod(Combo1->lineEdit(), &QLineEdit::selectAll, Qt::QueuedConnection);
        }
    } else if (event->type() == QEvent::FocusIn) {
        // Entering the quantity box after typing a code allows the booking without Enter, but only
        // if an item was found.
        if (watched == Text2) {
            Command2->setEnabled(m_item >= 0);
            setDefault(Command2);
        }
        // Queued, because a mouse click that brings the focus sets the cursor afterwards and would
        // drop a selection made at once.
        if (auto* e = qobject_cast<QLineEdit*>(watched))
            QMetaObject::invokeMethod(e, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return Form::eventFilter(watched, event);
}

} // namespace qv
