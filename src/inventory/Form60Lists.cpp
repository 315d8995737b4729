// The lists of the inventory window: the sort orders, the preset lists, the one-condition
// query, the find by one field's value, and the grid over the list. Field names and
// operators come only from fixed lists; typed values are always bound parameters.
#include "core/data/RuntimeState.h"
#include "inventory/Form60.h"

#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/Settings.h"
#include "inventory/InventoryGridModel.h"
#include "inventory/InventoryPrinting.h"
#include "platform/Controls.h"
#include "platform/NumberText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>

#include <algorithm>

namespace qv {

namespace {

// The field name doubles as the key stored behind each Combo3 entry, so sortWithField can lead
// from a chosen entry back to its row. Field names must therefore stay unique in the table.
struct SortDef
{
    Form60::Sort sort;
    int text;           // caption and sort-combo entry
    const char* field;  // the sort field the preset lists order by
    const char* keys;   // ORDER BY
    int mode;           // InventoryListMode
};

// Apart from Item's own row, the keys end in "Item", which settles the order of records equal in
// the first key. The place of the Group row matters: sortDef falls back to it by index, so a row
// added above it shifts that fallback.
const SortDef kSorts[] = {
    {Form60::Sort::BarcodeNo, 644, "BarcodeNo", "\"BarcodeNo\", \"Item\"", 1},
    {Form60::Sort::Category, 850, "Category", "\"Category\", \"Item\"", 1},
    {Form60::Sort::Item, 645, "Item", "\"Item\"", 1},
    {Form60::Sort::LongDescript, 646, "LongDescript", "\"LongDescript\", \"Item\"", 1},
    {Form60::Sort::StockNo, 643, "StockNo", "\"StockNo\", \"Item\"", 1},
    {Form60::Sort::Supplier, 638, "Supplier", "\"Supplier\", \"Item\"", 4},
    {Form60::Sort::Group, 641, "Group", "\"Group\", \"Item\"", 1},
    {Form60::Sort::Cost, 624, "Cost", "\"Cost\", \"Item\"", 1},
    {Form60::Sort::PriceCat, 905, "PriceCat", "\"PriceCat\", \"Item\"", 1},
    {Form60::Sort::ReorderLevel, 856, "Reorder", "\"Reorder\", \"Item\"", 13},
    {Form60::Sort::StockCount, 689, "StockCount", "\"StockCount\", \"Item\"", 1},
    {Form60::Sort::LowStock, 1084, "LowStockAlarm", "\"LowStockAlarm\", \"Item\"", 5},
    {Form60::Sort::StockValue, 858, "StockValue", "\"StockValue\", \"Item\"", 1},
};

// Searches the table from the top. A sort without a row gets index 6, counted from 0, which is
// Group, so the caller can use the reference without a test.
const SortDef& sortDef(Form60::Sort s)
{
    for (const SortDef& d : kSorts) {
        if (d.sort == s)
            return d;
    }
    return kSorts[6];
}

// The numeric flag decides how RunInventoryQuery treats the typed value: it is parsed and bound as
// a number, unless the operator is Like, which keeps it as text.
struct QueryField
{
    int text;
    const char* field;
    bool numeric;
};

// The order here does not reach the screen, because buildLists sorts the captions first. A field
// added here becomes open to queries at once, since MapQueryField and RunInventoryQuery accept
// exactly these names.
const QueryField kQueryFields[] = {
    {645, "Item", false},      {644, "BarcodeNo", false},   {643, "StockNo", false},     {646, "LongDescript", false},
    {638, "Supplier", false},  {850, "Category", false},    {624, "Cost", true},         {905, "PriceCat", false},
    {689, "StockCount", true}, {1084, "LowStockAlarm", true}, {856, "Reorder", true},    {858, "StockValue", true},
};

// The query operators; the pattern match shows the language's word (text 2602) and is
// known by the operator it stands for.
const char* const kOperators[] = {"<", "<=", "<>", "=", ">", ">=", "Like"};
constexpr int LikeText = 2602;

// Besides the field to search, a row names the sort that chooseFindField applies when the field is
// chosen.
struct FindField
{
    int text;
    const char* field;
    Form60::Sort sort;
};

const FindField kFindFields[] = {
    {645, "Item", Form60::Sort::Item},         {644, "BarcodeNo", Form60::Sort::BarcodeNo},
    {643, "StockNo", Form60::Sort::StockNo},   {646, "LongDescript", Form60::Sort::LongDescript},
    {638, "Supplier", Form60::Sort::Supplier}, {850, "Category", Form60::Sort::Category},
};

// The order of a narrowed list, kept from the index: the rows that qualify are selected
// first and sorted afterwards. Walking the sort's index instead would fetch every row of
// the table in that order to test the condition, many times the work on a large stock.
QString sortedAfterSelecting(const QString& orderBy, const Dialect& dialect)
{
    // Takes the key list apart, lets the dialect rewrite each key by itself and joins them again:
    // "Cost", "Item" becomes two keys. The separator must be exactly a comma and a space, and a
    // field name containing that pair would be cut in two.
    QStringList keys = orderBy.split(QStringLiteral(", "), Qt::SkipEmptyParts);
    for (QString& k : keys)
        k = dialect.sortedAfterSelecting(k);
    return keys.join(QStringLiteral(", "));
}

// Values that differ only in case compare as equal, false both ways round, so a stable sort leaves
// them in the order they came in.
bool lessNoCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// A chooser's entries: each one's caption, and the key the window knows it by. Two
// captions may read alike in a language, so an entry chosen is told by its key, never by
// its words.
using Entries = QList<std::pair<QString, QVariant>>;

// The entries in alphabetical order (case-insensitive), entries of equal captions in the
// order given.
Entries sortedEntries(Entries entries)
{
    // The list was passed by value, so the sort works on this function's own copy and the caller's
    // list keeps its order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return lessNoCase(a.first, b.first); });
    return entries;
}

// The key goes into the item's user data, where findData, itemData and currentData later read it.
void addEntries(QComboBox* combo, const Entries& entries)
{
    for (const auto& [caption, key] : entries)
        combo->addItem(caption, key);
}

// Compares the whole name, case included. An empty or unknown field gives null, which the caller
// must test before use.
const SortDef* sortWithField(const QString& field)
{
    for (const SortDef& d : kSorts) {
        if (field == QLatin1String(d.field))
            return &d;
    }
    return nullptr;
}

} // namespace

// Creates the controls, fills the choosers, connects the signals and last sets the print, view and
// order form hooks. Check16 must exist before this runs, because it is moved into the new Frame3.
// Positions and sizes are in twips.
void Form60::buildLists()
{
    App& ap = app();
    // The sorts and queries take the width their longest choices and button words need;
    // the lists have the rest.
    const double queriesW = 6200;
    Frame3 = frame(this, "Frame3", QStringLiteral("Sorts and Queries"), 60, kListsTop, queriesW, 1640);
    QWidget* f = Frame3;
    // Rows 280 twips apart, so that the lists fit below the record buttons.
    const double r1 = 250, r2 = r1 + 280, r3 = r2 + 280, r4 = r3 + 280, r5 = r4 + 280;
    // The captions have room for their longer translations ("Sortierung", "nach:",
    // "Registros:").
    const double cx = 1070, cw = 1880;
    makeLabel(f, "Label25", QStringLiteral("Sort by"), 60, r1 + 15, 990, 255);
    Combo3 = named<QComboBox>(f, "Combo3", cx, r1, cw, 270);
    Combo3->setEditable(true);
    // With the default policy, Return on a typed text would add it to the list as an entry with no
    // key behind it.
    Combo3->setInsertPolicy(QComboBox::NoInsert);
    makeLabel(f, "Label22", QStringLiteral("by:"), 2970, r1 + 15, 520, 255);
    Label23 = makeLabel(f, "Label23", QStringLiteral("Group"), 3500, r1 + 15, 1100, 255);
    makeLabel(f, "Label35", QStringLiteral("Records:"), 4620, r1 + 15, 950, 255);
    Label34 = makeLabel(f, "Label34", QString(), 5580, r1 + 15, 550, 255);
    makeLabel(f, "Label32", QStringLiteral("Query by"), 60, r2 + 15, 990, 255);
    Combo4 = named<QComboBox>(f, "Combo4", cx, r2, cw, 270);
    Combo5 = named<QComboBox>(f, "Combo5", 2970, r2, 840, 270);
    Text36 = named<QLineEdit>(f, "Text36", 3830, r2, 900, 270);
    Command19 = makeButton(f, "Command19", QStringLiteral("Run &Query"), 4750, r2, 1380, 270);
    // Five buttons a row; the first column is the widest ("Mindestbestand").
    const double bx[5] = {60, 1350, 2550, 3750, 4950};
    // Widths and starts belong together, with 20 twips between columns: 60 + 1270 + 20 = 1350,
    // then 1350 + 1180 + 20 = 2550. The last column ends at 4950 + 1180 = 6130, inside the frame's
    // 6200, so a wider button must push the starts after it.
    const double bw[5] = {1270, 1180, 1180, 1180, 1180};
    Command4 = makeButton(f, "Command4", QStringLiteral("Lo&w Stock"), bx[0], r3, bw[0], 270);
    Command22 = makeButton(f, "Command22", QStringLiteral("New Sto&ck"), bx[1], r3, bw[1], 270);
    Command5 = makeButton(f, "Command5", QStringLiteral("&Specials"), bx[2], r3, bw[2], 270);
    Command21 = makeButton(f, "Command21", QStringLiteral("R&eorder"), bx[3], r3, bw[3], 270);
    Command20 = makeButton(f, "Command20", QStringLiteral("Rese&t"), bx[4], r3, bw[4], 270);
    Command1 = makeButton(f, "Command1", QStringLiteral("&Group Sort"), bx[0], r4, bw[0], 270);
    Command12 = makeButton(f, "Command12", QStringLiteral("&Item Sort"), bx[1], r4, bw[1], 270);
    Command3 = makeButton(f, "Command3", QStringLiteral("&Supplier Sort"), bx[2], r4, bw[2], 270);
    Command11 = makeButton(f, "Command11", QStringLiteral("Stoc&k No Sort"), bx[3], r4, bw[3], 270);
    Combo6 = named<QComboBox>(f, "Combo6", bx[4], r4, bw[4], 270);
    Check12 = named<QCheckBox>(f, "Check12", 60, r5, 1600, 255);
    Check12->setText(QStringLiteral("Count Records?"));
    // "Total values" sits with the lists it changes.
    Check16->setParent(Frame3);
    Form::setTwipGeometry(Check16, 1700, r5, 1600, 255);
    // Qt hides a widget when it gets a new parent, so without this the check box would vanish.
    Check16->show();
    HelpPicture[2] = helpPicture(f, "HelpPicture3", queriesW - 370, r5 - 30);

    // Print, View and the order form work on the list shown, below the touch-screen buttons.
    const double printY = kLowerFramesTop + 970, sideRight = kSideLeft + kSideWidth;
    // The caption takes two lines where it must, so that the buttons keep their words whole
    // on the smallest screen.
    auto* printCaption = makeLabel(this, "Label2", QStringLiteral("Print or view the list shown:"), kSideLeft,
                                   printY + 30, sideRight - 2540 - kSideLeft - 40, 460);
    printCaption->setWordWrap(true);
    // The three buttons are measured back from the right edge: View runs from 2540 to 1760 twips
    // before it, Print from 1740 to 980, and the order form button takes the last 960. The
    // caption's width above allows for the same 2540.
    Command15 = makeButton(this, "Command15", QStringLiteral("&View"), sideRight - 2540, printY, 780, 360);
    Command10 = makeButton(this, "Command10", QStringLiteral("&Print"), sideRight - 1740, printY, 760, 360);
    Command31 = makeButton(this, "Command31", QStringLiteral("Order For&m"), sideRight - 960, printY, 960, 360);

    // The left margin, the queries frame and a gap of 40 give 60 + 6200 + 40 = 6300; the lists
    // frame takes what is left up to the right edge of the side column.
    const double listsLeft = 60 + queriesW + 40;
    Frame2 = frame(this, "Frame2", QStringLiteral("Lists"), listsLeft, kListsTop, sideRight - listsLeft, 1640);
    List1 = named<QListWidget>(Frame2, "List1", 60, r1, 1000, 1010);
    Text14 = named<QLineEdit>(Frame2, "Text14", 1120, r1, 2060, 270);
    List2 = named<QListWidget>(Frame2, "List2", 1120, r2 + 20, 2060, 740);
    Text14->setStyleSheet(QStringLiteral("background-color: %1").arg(QColor(Qt::yellow).name()));
    Command25 = makeButton(Frame2, "Command25", QStringLiteral("&Fill"), 60, r5 - 40, 1000, 270);
    Command13 = makeButton(Frame2, "Command13", QStringLiteral("Populate"), 1120, r5 - 40, 1000, 270);
    Command2 = makeButton(Frame2, "Command2", QStringLiteral("Find!"), 2180, r5 - 40, 1000, 270);
    // There is nothing to find until PopulateFindValues has filled List2, and that method enables
    // the button.
    Command2->setEnabled(false);

    Entries sorts;
    for (const SortDef& d : kSorts)
        sorts.append({ap.text(d.text), QLatin1String(d.field)});
    addEntries(Combo3, sortedEntries(sorts));
    // Looked up by key, because the alphabetical place of the entry changes with the language.
    Combo3->setCurrentIndex(Combo3->findData(QStringLiteral("Group")));
    Entries queries;
    for (const QueryField& q : kQueryFields)
        queries.append({ap.text(q.text), QLatin1String(q.field)});
    addEntries(Combo4, sortedEntries(queries));
    Combo4->setCurrentIndex(Combo4->findData(QStringLiteral("Item")));
    for (const char* op : kOperators) {
        const QString name = QLatin1String(op);
        Combo5->addItem(name == QLatin1String("Like") ? ap.text(LikeText) : name, name);
    }
    // Like is the last entry of kOperators, so a query starts out as a pattern match. Adding an
    // operator after it would change this default.
    Combo5->setCurrentIndex(Combo5->count() - 1);
    // The price level of the lists, by its place: A, B, C, Special.
    int level = 0;
    // The item data counts 0, 1, 2, 3 in this order, and ShowSpecialsList picks its selection by
    // that number, so the order of the texts must not change alone.
    for (int t : {869, 870, 871, 740})
        Combo6->addItem(ap.text(t), level++);

    connect(Combo3, &QComboBox::activated, this, [this] { ApplyChosenSort(); });
    connect(Command1, &QPushButton::clicked, this, [this] { SortByGroup(); });
    connect(Command12, &QPushButton::clicked, this, [this] { applySort(Sort::Item); });
    connect(Command3, &QPushButton::clicked, this, [this] { applySort(Sort::Supplier); });
    connect(Command11, &QPushButton::clicked, this, [this] { applySort(Sort::StockNo); });
    connect(Command4, &QPushButton::clicked, this, [this] { ShowLowStockList(); });
    connect(Command22, &QPushButton::clicked, this, [this] { ShowNewStockList(); });
    connect(Command5, &QPushButton::clicked, this, [this] { ShowSpecialsList(); });
    connect(Command21, &QPushButton::clicked, this, [this] { ShowReorderList(); });
    connect(Command20, &QPushButton::clicked, this, [this] { ResetInventoryList(); });
    connect(Command19, &QPushButton::clicked, this, [this] { RunInventoryQuery(); });
    connect(Combo4, &QComboBox::activated, this, [this] { MapQueryField(); });
    connect(Text36, &QLineEdit::textChanged, this, [this] { setDefaultButton(Command19); });
    // Unticking does nothing, since countRecords(false) returns at once when the box is clear;
    // ticking counts the list at hand.
    connect(Check12, &QCheckBox::clicked, this, [this] { countRecords(false); });
    connect(Command25, &QPushButton::clicked, this, [this] { FillFindFields(); });
    connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { chooseFindField(List1->row(i)); });
    connect(Command13, &QPushButton::clicked, this, [this] { PopulateFindValues(); });
    connect(Command2, &QPushButton::clicked, this, [this] { FindInventoryValue(); });
    // itemClicked comes from the mouse and not from setCurrentRow, so the row that typeAhead
    // selects does not start a second search through here.
    connect(List2, &QListWidget::itemClicked, this, [this] {
        m_findMode = true;
        Option1->setChecked(true);
        clearAutomaticTicks(true);
        showListCaption(1087);
        FindInventoryValue();
    });
    // textChanged also fires when code sets the text. PopulateFindValues relies on this to search
    // for its first value, and SortByGroup blocks it while clearing the box.
    connect(Text14, &QLineEdit::textChanged, this, [this] { typeAhead(); });
    connect(Command24, &QPushButton::clicked, this, [this] { ToggleInventoryGrid(); });
    // The hook is read at the moment of the click, so it may be set or replaced after this
    // connection is made; an empty one leads to the message. View and the order form work the same
    // way.
    connect(Command10, &QPushButton::clicked, this, [this] {
        if (printList)
            printList(*this);
        else
            app().notAvailableYet();
    });
    connect(Command15, &QPushButton::clicked, this, [this] {
        if (viewList)
            viewList(*this);
        else
            app().notAvailableYet();
    });
    connect(Command31, &QPushButton::clicked, this, [this] {
        if (orderForm)
            orderForm(*this);
        else
            app().notAvailableYet();
    });

    DBGrid1 = named<QTableView>(this, "DBGrid1", 60, 60, 5775, 5400);
    DBGrid1->hide();

    // The supplier chooser of an order form.
    Frame9 = frame(this, "Frame9", QStringLiteral("Choose Supplier"), kSideLeft, kLowerFramesTop, kSideWidth, 800);
    // The chooser is raised above whatever shares its place, so it needs a background of its own
    // to keep that from showing through.
    Frame9->setAutoFillBackground(true);
    Combo8 = named<QComboBox>(Frame9, "Combo8", 60, kTitleRoom + 20, 3100, 285);
    Command32 = makeButton(Frame9, "Command32", QStringLiteral("&Apply"), 3220, kTitleRoom, 1200, 330);
    Frame9->hide();
    connect(Command32, &QPushButton::clicked, this, [this] { Command32_Click(); });

    printList = [](Form60& f) { PrintInventoryList(f); };
    viewList = [](Form60& f) { ViewInventoryList(f); };
    orderForm = [](Form60& f) { f.StartSupplierOrder(); };
}

// The SupplierOrder is made on first use and kept in m_order, so later orders go through the same
// object, and Command32_Click hands the chosen name to it.
void Form60::StartSupplierOrder()
{
    if (!m_order)
        m_order = new SupplierOrder(*this);
    m_order->StartSupplierOrder();
}

// Shows the chooser and returns without waiting; the order goes on in Command32_Click. The
// controls disabled here stay so after the return, and Frame9 is not among them, so the choice can
// still be made.
void Form60::showSupplierChooser()
{
    Frame9->show();
    Frame9->raise();
    DisableWhenOrdering();
    Combo8->clear();
    QStringList companies;
    step([this, &companies] {
        Database& db = databaseFor(app(), QStringLiteral("Suppliers"));
        QSqlQuery q = db.exec(QStringLiteral("SELECT \"Company\" FROM %1")
                                  .arg(quoteIdentifier(configuredTableNameFor(app(), QStringLiteral("Suppliers")))));
        // A list cut short by a failed read is not shown as the whole.
        QStringList read;
        while (nextRow(q))
            read << q.value(0).toString();
        companies = read;
    });
    std::stable_sort(companies.begin(), companies.end(), lessNoCase);
    Combo8->addItems(companies);
    // With no companies, or after a failed read, nothing is selected.
    Combo8->setCurrentIndex(companies.isEmpty() ? -1 : 0);
    takeKeyboard(Combo8);
}

// The order gets the company's text, not its row. With nothing selected that text is empty, and
// supplierChosen is called all the same.
void Form60::Command32_Click()
{
    Frame9->hide();
    if (m_order)
        m_order->supplierChosen(Combo8->currentText());
}

// Disabling Frame2 and Frame3 also disables the controls inside them, so the list cannot be
// changed from there during an order. The widgets must match those in EnableAfterOrdering, or one
// would stay disabled.
void Form60::DisableWhenOrdering()
{
    for (QWidget* w : std::initializer_list<QWidget*>{AddNew, CancelAdd, CommandDelete, Command18, Command24, Command23,
                                                      CommandQuit, Command7, Command8, Command9, Command6, Frame2, Frame3,
                                                      Image12})
        w->setEnabled(false);
}

// Switches the same widgets on whatever their state was before the order; earlier states are not
// remembered.
void Form60::EnableAfterOrdering()
{
    for (QWidget* w : std::initializer_list<QWidget*>{AddNew, CancelAdd, CommandDelete, Command18, Command24, Command23,
                                                      CommandQuit, Command7, Command8, Command9, Command6, Frame2, Frame3,
                                                      Image12})
        w->setEnabled(true);
}

// Builds the order from the sort field that ApplyChosenSort stored: Cost gives "Cost", "Item". For
// the field Item the key appears twice, and the second adds nothing to the order.
QString Form60::orderBy() const
{
    return quoteIdentifier(m_sortField) + QStringLiteral(", \"Item\"");
}

// With force the count is made even when Check12 is clear. Without it and without the tick,
// Label34 keeps what it shows. A missing list counts as 0.
void Form60::countRecords(bool force)
{
    if (!force && !Check12->isChecked())
        return;
    step([this] { Label34->setText(QString::number(m_list ? m_list->RecordCount() : 0)); });
}

// Sets heading, buttons and list mode for a sort, then opens the whole table in that order and
// shows the first record. Group is passed to SortByGroup before anything is changed. While
// m_selectionFollows is set, the order is only noted.
void Form60::applySort(Sort sort)
{
    const SortDef& d = sortDef(sort);
    App& ap = app();
    if (sort == Sort::Group) {
        SortByGroup();
        return;
    }
    clearAutomaticTicks(false);
    showListCaption(d.text);
    for (QPushButton* b : {Command6, Command7, Command8, Command9})
        b->setEnabled(true);
    CancelAdd->setEnabled(false);
    ap.state().InventoryListMode = qint16(d.mode);
    // A list operation narrows the list at once: the whole table in this order would only
    // be read to be replaced.
    if (m_selectionFollows) {
        // Keeps the chosen order on record although no list is opened; the caller opens its own
        // list next.
        m_orderBy = QLatin1String(d.keys);
        return;
    }
    step([this, &d] {
        openList({}, {}, QLatin1String(d.keys));
        m_list->MoveFirst();
    });
    // The Category sort counts its records even when Check12 is clear.
    countRecords(sort == Sort::Category);
    step([this] { showRecord(); });
}

// Does the work of applySort for the Group order, and also unticks the TaxInPrice boxes, empties
// the find text and moves the focus to Combo1. Callers that want the focus elsewhere must set it
// afterwards.
void Form60::SortByGroup()
{
    App& ap = app();
    clearAutomaticTicks(false);
    for (QCheckBox* c : TaxInPrice)
        c->setChecked(false);
    showListCaption(641);
    {
        // Unblocked, the clearing would run typeAhead, which ticks Option1 and puts the find
        // heading 1087 over the 641 set just above.
        const QSignalBlocker quiet(Text14);
        Text14->clear();
    }
    for (QPushButton* b : {Command6, Command7, Command8, Command9})
        b->setEnabled(true);
    ap.state().InventoryListMode = 1;
    step([this] {
        openList({}, {}, QStringLiteral("\"Group\", \"Item\""));
        m_list->MoveFirst();
    });
    countRecords(false);
    step([this] { showRecord(); });
    if (isVisible() && Combo1->isEnabled())
        Combo1->setFocus();
}

void Form60::ApplyChosenSort()
{
    App& ap = app();
    ap.state().InventoryQueryActive = 0;
    // The entry chosen in the list; a text typed over it is taken as the first entry that
    // reads so, and a text that none reads does nothing.
    int row = Combo3->currentIndex();
    // Typing into the editable box does not move currentIndex, so the row counts only if its text
    // still equals what the box shows. Otherwise the typed text is looked up, and -1 means no
    // entry reads so.
    if (row < 0 || Combo3->itemText(row) != Combo3->currentText())
        row = Combo3->findText(Combo3->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (const SortDef* d = row < 0 ? nullptr : sortWithField(Combo3->itemData(row).toString())) {
        // Stored before the sort is applied, because listOperation afterwards builds its ORDER BY
        // from this field through orderBy().
        m_sortField = QLatin1String(d->field);
        applySort(d->sort);
    }
}

// The common steps of a preset list or query: the chosen sort first (so the sort field
// orders the list), then the selection.
void Form60::listOperation(int caption, int mode, const QString& selection, const QVariantList& params)
{
    App& ap = app();
    m_findMode = false;
    // Tells applySort to note its order without reading the table. The flag must be cleared right
    // after: left set, the next plain sort would change the heading but keep the old list.
    m_selectionFollows = true;
    ApplyChosenSort();
    m_selectionFollows = false;
    ap.state().InventoryQueryActive = 0;
    clearAutomaticTicks(true);
    // Comes after ApplyChosenSort, which has put the sort's own heading there.
    showListCaption(caption);
    for (QPushButton* b : {Command6, Command7, Command8, Command9})
        b->setEnabled(true);
    // Mode 0 keeps the mode the sort has just set, for example 4 after Supplier. A preset list
    // passes its own number, and it has to be stored here, after the sort, to last.
    if (mode > 0)
        ap.state().InventoryListMode = qint16(mode);
    step([&] {
        // The selection needs one ? for each entry of params, in the same order.
        openList(selection, params, sortedAfterSelecting(orderBy(), databaseFor(ap, QStringLiteral("Inventory")).dialect()));
        m_list->MoveFirst();
    });
    countRecords(false);
}

// Keeps the text number as well as showing the words, so the current heading is known apart from
// the language.
void Form60::showListCaption(int text)
{
    m_listCaption = text;
    Label23->setText(app().text(text));
}

void Form60::afterListChange()
{
    if (m_list && m_list->RecordCount() > 0) {
        step([this] { showRecord(); });
    } else {
        step([this] { showRecord(); });
    }
}

// An item exactly at its alarm level is listed: count 5 with alarm 5 qualifies, count 6 does not.
// If either field is null the comparison fails and the item is left out.
void Form60::ShowLowStockList()
{
    listOperation(1084, 5, QStringLiteral("\"StockCount\" <= \"LowStockAlarm\""), {});
    afterListChange();
}

// COALESCE turns null into an empty text, so records with a null T1 and those with an empty one
// are both left out.
void Form60::ShowNewStockList()
{
    listOperation(1086, 14, QStringLiteral("COALESCE(\"T1\", '') <> ''"), {});
    afterListChange();
}

// Levels 0 to 2 each have a field to select by and go through listOperation. Level 3, or no level,
// has none: the list keeps the chosen sort without narrowing, under heading 740.
void Form60::ShowSpecialsList()
{
    App& ap = app();
    // With nothing chosen the level is -1, which matches no selection and, unlike level 3, shows
    // no message.
    const int level = Combo6->currentData().isValid() ? Combo6->currentData().toInt() : -1;
    QString selection;
    if (level == 0)
        selection = QStringLiteral("\"UseSpecial\" <> 0");
    else if (level == 1)
        selection = QStringLiteral("\"UseSpecialB\" <> 0");
    else if (level == 2)
        selection = QStringLiteral("\"UseSpecialC\" <> 0");
    if (selection.isEmpty()) {
        m_findMode = false;
        ApplyChosenSort();
        clearAutomaticTicks(true);
        showListCaption(740);
        // Set after ApplyChosenSort, which writes the sort's own mode.
        ap.state().InventoryListMode = 6;
        if (level == 3)
            ap.message(1285, Icon::Information);
        step([this] { showRecord(); });
        return;
    }
    listOperation(740, 6, selection, {});
    afterListChange();
}

// The answer picks the test: Yes lists the records whose YN3 is set, No those whose stock has come
// down to the reorder level. With level 10, a count of 10 is listed and 11 is not.
void Form60::ShowReorderList()
{
    App& ap = app();
    const bool ticked = ap.message(1142, Icon::Question, Buttons::YesNo) == Answer::Yes;
    listOperation(856, 13, ticked ? QStringLiteral("\"YN3\" <> 0") : QStringLiteral("\"Reorder\" >= \"StockCount\""), {});
    // A list that is missing is handled like an empty one: the message, the flag and the return to
    // the full list follow.
    if (m_list && m_list->RecordCount() > 0) {
        step([this] { showRecord(); });
        return;
    }
    ap.message(1353, Icon::Information, Buttons::Ok, ap.text(1354));
    reorderListEmpty = true;
    ResetInventoryList();
}

// ApplyChosenSort normally reopens the whole table by itself, which also drops any selection. The
// step below covers the case where it did not.
void Form60::ResetInventoryList()
{
    m_findMode = false;
    ApplyChosenSort();
    showListCaption(641);
    setDefaultButton(CommandQuit);
    step([this] {
        // A filter is still there when the text in Combo3 matches no entry and the sort was
        // skipped. The table is then opened in the last order used, or by group if none was noted.
        if (!m_list || m_filter != QString()) {
            openList({}, {}, m_orderBy.isEmpty() ? QStringLiteral("\"Group\", \"Item\"") : m_orderBy);
            m_list->MoveFirst();
        }
    });
    // Undoes the disabling done by applySort.
    CancelAdd->setEnabled(true);
    Text36->clear();
    step([this] { showRecord(); });
}

// Copies the name from the table instead of the chooser, so m_queryField can only become a listed
// field. An unknown key leaves the earlier value in place.
void Form60::MapQueryField()
{
    const QString chosen = Combo4->currentData().toString();
    for (const QueryField& q : kQueryFields) {
        if (chosen == QLatin1String(q.field)) {
            m_queryField = QLatin1String(q.field);
            return;
        }
    }
}

// Checks the value, the field and the operator before listOperation runs; a refusal shows a
// message and goes back to the full list. InventoryQueryActive is set only once the query has gone
// through listOperation.
void Form60::RunInventoryQuery()
{
    App& ap = app();
    m_findMode = false;
    MapQueryField();
    // Every way on replaces the list (the query, or Reset when the value is refused).
    m_selectionFollows = true;
    ApplyChosenSort();
    m_selectionFollows = false;
    setDefaultButton(CommandQuit);
    const QString value = Text36->text();
    if (value.isEmpty()) {
        ap.message(1277, Icon::Exclamation);
        ResetInventoryList();
        // Must follow the reset, which can move the focus to Combo1 by way of SortByGroup.
        Text36->setFocus();
        return;
    }
    const QueryField* field = nullptr;
    for (const QueryField& q : kQueryFields) {
        if (m_queryField == QLatin1String(q.field))
            field = &q;
    }
    const QString op = Combo5->currentData().toString();
    // The operator is written into the SQL text and cannot be bound as a parameter, so it must
    // equal one of the fixed ones.
    const bool knownOp = std::any_of(std::begin(kOperators), std::end(kOperators), [&op](const char* o) { return op == QLatin1String(o); });
    QVariant bound = value;
    if (field && field->numeric && op != QLatin1String("Like")) {
        // A number is checked before anything runs: a refused value leaves no query heading.
        const std::optional<double> n = readTypedNumber(ap, value);
        if (!n) {
            ap.message(2340, Icon::Exclamation);
            ResetInventoryList();
            Text36->setFocus();
            return;
        }
        // Bound as a double, so that the database compares numbers: as text, "10" would sort
        // before "9".
        bound = *n;
    }
    if (!field || !knownOp) {
        ap.message(1277, Icon::Exclamation);
        ResetInventoryList();
        return;
    }
    QString condition;
    if (op == QLatin1String("Like")) {
        // The pattern characters of the list boxes: * any text, ? one character.
        QString pattern = value;
        // For example, ab*c? becomes ab%c_, the signs SQL uses for any text and for one character.
        pattern.replace(QLatin1Char('*'), QLatin1Char('%')).replace(QLatin1Char('?'), QLatin1Char('_'));
        bound = pattern;
        condition = databaseFor(ap, QStringLiteral("Inventory")).dialect().likeAnyType(quoteIdentifier(m_queryField),
                                                                                     QStringLiteral("?"));
    } else {
        // Only the name and the operator go into the text, giving for example "Cost" >= ?, and the
        // value is bound to the question mark.
        condition = QStringLiteral("%1 %2 ?").arg(quoteIdentifier(m_queryField), op);
    }
    listOperation(787, 0, condition, {bound});
    // Has to come after listOperation, which sets the flag to 0 on its way.
    ap.state().InventoryQueryActive = 1;
    afterListChange();
}

// ---- Find --------------------------------------------------------------------------------

void Form60::FillFindFields()
{
    // Fills List1 and chooses Item at once. That sorts by item, loads the values and, through the
    // change of Text14, searches for the first one.
    App& ap = app();
    List1->clear();
    m_findMode = false;
    Entries fields;
    for (const FindField& f : kFindFields)
        fields.append({ap.text(f.text), QLatin1String(f.field)});
    int item = -1;
    for (const auto& [caption, field] : sortedEntries(fields)) {
        auto* entry = new QListWidgetItem(caption, List1);
        entry->setData(Qt::UserRole, field);
        // The row is noted while filling, since the sorted place of Item depends on the language.
        if (field == QStringLiteral("Item"))
            item = List1->row(entry);
    }
    List1->setCurrentRow(item);
    // setCurrentRow does not send itemClicked, so the choice has to be carried out by this call.
    chooseFindField(item);
}

// Applies the field's sort, then loads its values. A row outside the list, such as -1, is ignored
// and leaves the current search field as it is.
void Form60::chooseFindField(int row)
{
    if (row < 0 || row >= List1->count())
        return;
    const QString chosen = List1->item(row)->data(Qt::UserRole).toString();
    for (const FindField& f : kFindFields) {
        if (chosen == QLatin1String(f.field)) {
            m_findField = QLatin1String(f.field);
            applySort(f.sort);
            break;
        }
    }
    // The find heading and CancelAdd are set after applySort, which shows the sort's heading and
    // disables that button.
    Option1->setChecked(true);
    clearAutomaticTicks(true);
    showListCaption(1087);
    PopulateFindValues();
    CancelAdd->setEnabled(true);
}

// Opens the list unfiltered, reads the field's value from every record of the table and offers the
// values in alphabetical order. Empty values are left out but repeated ones stay: three items of
// one category give three equal lines.
void Form60::PopulateFindValues()
{
    // Override cursors stack, so this needs its matching restore below; a return added in between
    // would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    app().state().InventoryListMode = 1;
    QStringList values;
    step([this, &values] {
        openList({}, {}, {});
        m_list->MoveFirst();
        QSqlQuery q = m_list->database().exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                                  .arg(quoteIdentifier(m_findField), quoteIdentifier(m_table)));
        QStringList read;
        while (nextRow(q)) {
            const QString v = q.value(0).toString();
            if (!v.isEmpty())
                read << v;
        }
        // A list cut short by a failed read is not shown as the whole.
        values = read;
    });
    // The rows came in rowid order, and the stable sort keeps that order among values that differ
    // only in case.
    std::stable_sort(values.begin(), values.end(), lessNoCase);
    {
        const QSignalBlocker quiet(List2);
        List2->clear();
        List2->addItems(values);
    }
    Command2->setEnabled(true);
    QApplication::restoreOverrideCursor();
    // Changing the text runs typeAhead, which selects the first value and searches for it. The
    // wait cursor is already gone by then.
    Text14->setText(values.isEmpty() ? QString() : values.first());
    Text14->setFocus();
    // With the text selected, the first key typed replaces it.
    Text14->selectAll();
}

// Selects the first value that begins with the typed text and searches for it. With Bolt, Hammer
// and Handle in the list, "ha" picks Hammer. If no value fits, the selection and the list stay as
// they were.
void Form60::typeAhead()
{
    Option1->setChecked(true);
    clearAutomaticTicks(true);
    showListCaption(1087);
    const QString typed = Text14->text();
    // An empty text is a prefix of everything and would pick the first row, so it stops here with
    // only the heading changed.
    if (typed.isEmpty())
        return;
    for (int i = 0; i < List2->count(); ++i) {
        if (List2->item(i)->text().startsWith(typed, Qt::CaseInsensitive)) {
            List2->setCurrentRow(i);
            m_findMode = true;
            FindInventoryValue();
            return;
        }
    }
}

// Searches for the full value of the selected row, not for the letters typed, and takes exact
// matches of the field. With no row selected it looks for an empty text.
void Form60::FindInventoryValue()
{
    App& ap = app();
    QListWidgetItem* picked = List2->currentItem();
    const QString value = picked ? picked->text() : QString();
    // Handled here and not in a step, so that a failure gives message 1262 and ends the search
    // before the record is shown.
    try {
        openList(QStringLiteral("%1 = ?").arg(quoteIdentifier(m_findField)), {value}, {});
        m_list->MoveFirst();
    } catch (const DbError&) {
        ap.message(1262, Icon::Exclamation);
        return;
    }
    if (m_list->RecordCount() == 0) {
        step([this] { showRecord(); });
        // Finding nothing starts over: FillFindFields goes back to Item and reads the values
        // again. An empty find text leaves things as they are.
        if (!Text14->text().isEmpty())
            FillFindFields();
        return;
    }
    step([this] { showRecord(); });
}

// ---- Grid ----------------------------------------------------------------------------------

void Form60::ToggleInventoryGrid()
{
    m_findMode = false;
    if (!m_gridShown) {
        // The grid opens only if the interlock is granted. If not, the method leaves before
        // anything has changed, so the next click simply tries again. The hold lasts until the
        // grid is closed.
        m_gridFlag = InterlockHold(app(), 1);
        if (!m_gridFlag)
            return;
        m_gridShown = true;
        DBGrid1->raise();
        DBGrid1->show();
        Form60DBGrid1ColumnsStuff();
        for (QWidget* w : std::initializer_list<QWidget*>{Command23, AddNew, CancelAdd, CommandDelete, Command18})
            w->setEnabled(false);
        return;
    }
    m_gridShown = false;
    // The record selected in the grid becomes the window's current record. It is found by row id,
    // and this must happen before showRecord below. Without a valid selection the list stays where
    // it was.
    step([this] {
        const QModelIndex current = DBGrid1->currentIndex();
        if (current.isValid() && m_gridModel)
            m_list->moveToRowId(m_gridModel->rowIdAt(current.row()));
    });
    DBGrid1->hide();
    step([this] { showRecord(); });
    m_gridFlag.release();
    for (QWidget* w : std::initializer_list<QWidget*>{Command23, AddNew, CancelAdd, CommandDelete, Command18})
        w->setEnabled(true);
}

// Gives the grid the same table, filter, parameters and order as the open list, so both show the
// same records. The model is made on first use and then refilled each time the grid opens.
void Form60::Form60DBGrid1ColumnsStuff()
{
    if (!m_list)
        return;
    if (!m_gridModel) {
        m_gridModel = new InventoryGridModel(app(), this);
        DBGrid1->setModel(m_gridModel);
    }
    m_gridModel->setList(m_list->database(), m_table, m_filter, m_params, m_orderBy);
    // Read after setList, since the number of columns belongs to the list just set. The tests
    // below keep the widths from being set on columns that do not exist.
    const int columns = m_gridModel->columnCount();
    auto px = [](double twips) { return Form::twipsToPixels(twips); };
    if (columns > 3)
        DBGrid1->setColumnWidth(3, px(3000));
    if (columns > 6)
        DBGrid1->setColumnWidth(6, px(4000));
    // Columns 0 to 35 are shown and those from 36 on are hidden. Every column is set each time, so
    // one hidden for an earlier list does not stay so by accident.
    for (int c = 0; c < columns; ++c)
        DBGrid1->setColumnHidden(c, c >= 36);
}

} // namespace qv
