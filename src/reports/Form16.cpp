/*
 * Runs the Reports window, where sales records, sales summary and inwards goods each have a frame
 * of controls served by the same methods. The choosers set a frame's query and sort fields,
 * Generate turns these and the dates into a ReportSelection kept in the frame, and viewing,
 * printing and exporting work from that selection. The buttons enforce this order: a successful
 * Generate turns them on, and using the report turns them off again, wholly or in part. Deleting
 * generates a selection of its own first, so it follows the criteria then on the window.
 */
#include "reports/Form16.h"

#include "core/Backdrop.h"
#include "core/GroupTitles.h"
#include "core/AdminGuard.h"
#include "core/ScreenScaling.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/data/LanguageTexts.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/PrintCanvas.h"
#include "printing/ReportDates.h"
#include "reports/ReportDrawing.h"
#include "reports/ReportExport.h"
#include "core/ports/SaleScreen.h"
#include "printing/ReportSurface.h"
#include "core/data/DatabaseFailure.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// The trash found no row under the criteria: nothing was deleted.
constexpr int kNothingSelectedToDelete = 2493;
// No to an export's question: no file was written.
constexpr int kNothingExported = 2843;

// Where the entries of a value chooser come from: a stored table, the selection of one of the
// reports, or fixed texts. QueryColumnChosen has a case for each and needs a new one for a new
// source.
enum class Source { Customers, InventoryItem, InventoryStockNo, InventoryBarcode, InventoryScript, InventorySupplier,
                    InventoryCategory, SummaryRefs, SalesCategories, Users, Groups, Types };

// One entry of a query chooser. The values offered need not come from the field that is queried:
// the sales' `Customer` is picked from the customer numbers in the Customers table.
struct QueryColumn
{
    int text;
    const char* field;
    Source source;
    bool numeric;
};

// One sort caption and the field it stands for. An entry that is not listed stays out of the
// chooser, but MapSortCaption still finds it by its caption.
struct SortColumn
{
    int text;
    const char* field; // null: the sort field stays as it was
    bool listed;
};

// The tables are built once and live as long as the program, so pointers to their entries stay
// valid. The chooser entries carry places in these tables, and a place means something only in the
// table of the same report.
const std::vector<QueryColumn>& queryColumns(ReportKind kind)
{
    static const std::vector<QueryColumn> sales{
        {738, "Customer", Source::Customers, false},     {623, "Description", Source::InventoryItem, false},
        {1001, "RefNumber", Source::SummaryRefs, true},  {643, "StockNo", Source::InventoryStockNo, false},
        {644, "StockNo", Source::InventoryBarcode, false}, {698, "UserName", Source::Users, false},
        {641, "Group", Source::Groups, false},           {850, "Category", Source::SalesCategories, false}};
    static const std::vector<QueryColumn> summary{{738, "Customer", Source::Customers, false},
                                                  {1001, "RefNumber", Source::SummaryRefs, true},
                                                  {1022, "Type", Source::Types, false},
                                                  {698, "UserName", Source::Users, false}};
    static const std::vector<QueryColumn> goods{
        {641, "Group", Source::Groups, false},          {645, "Item", Source::InventoryItem, false},
        {644, "BarcodeNo", Source::InventoryBarcode, false}, {643, "StockNo", Source::InventoryStockNo, false},
        {646, "LongDescript", Source::InventoryScript, false}, {638, "Supplier", Source::InventorySupplier, false},
        {850, "Category", Source::InventoryCategory, false}};
    return kind == ReportKind::SalesRecords ? sales : kind == ReportKind::SalesSummary ? summary : goods;
}

// Sort captions. Those not listed take effect when typed. Captions that name fields the
// table does not have are not offered at all.
const std::vector<SortColumn>& sortColumns(ReportKind kind)
{
    static const std::vector<SortColumn> sales{
        {768, "SaleDate", true}, {738, "Customer", true}, {623, "Description", true}, {604, "Price", true},
        {627, "Profit", true},   {636, "Quantity", true}, {1001, "RefNumber", true},  {698, "UserName", true},
        {643, "StockNo", true},  {1004, "Tax", true},     {641, "Group", true},       {850, "Category", true},
        {1002, nullptr, true},   {620, "PriceTaxed", false}, {630, "Unit", false}};
    static const std::vector<SortColumn> summary{
        {768, "SaleDate", true}, {1009, "CashOut", true}, {1012, "Outstand", true}, {738, "Customer", true},
        {695, "Discount", true}, {1002, "GrossTaxed", true}, {1011, "Net", true},   {1010, "Other", true},
        {627, "Profit", true},   {1001, "RefNumber", true}, {698, "UserName", true}, {1004, "NetTax", true},
        {620, "TotalTaxed", true}, {677, "Payments", false}, {770, "Recd", false}};
    static const std::vector<SortColumn> goods{
        {641, "Group", true},      {645, "Item", true},       {644, "BarcodeNo", true}, {643, "StockNo", true},
        {646, "LongDescript", true}, {638, "Supplier", true}, {850, "Category", true},  {768, "Date", true},
        {624, "Cost", false},      {689, "StockCount", false}, {1119, "TaxRate", false}, {1120, "Tax2Rate", false},
        {858, "StockValue", false}};
    return kind == ReportKind::SalesRecords ? sales : kind == ReportKind::SalesSummary ? summary : goods;
}

// The place among the window's columns of the entry a chooser shows, or -1 when its text
// was typed over the entry.
int chosenPlace(const QComboBox* c)
{
    const int row = c->currentIndex();
    // Typing in an editable chooser can leave the current row on the old entry, so the row counts
    // only while its own text is the one shown.
    if (row < 0 || c->itemText(row) != c->currentText())
        return -1;
    // Without the test an entry carrying no place would read as 0, which is the first column.
    return c->itemData(row).isValid() ? c->itemData(row).toInt() : -1;
}

QComboBox* combo(QWidget* parent, const QString& name, double l, double t, double w, bool editable = true)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(editable);
    // Text typed by the operator must not become an entry of the list, as it would have no place
    // among the columns.
    c->setInsertPolicy(QComboBox::NoInsert);
    Form::setTwipGeometry(c, l, t, w, 315);
    return c;
}

} // namespace

// A progress bar with a Stop button over the Reports window while a report is drawn or
// exported. It shows itself once the walk has run for the window's progress delay and
// looks set to go on; from then on it lets the window system work at each report, so
// that Stop is taken in at once.
class Form16::StopDialog
{
public:
    // Text 2394 has two gaps, filled with the rows done and the total. The dialog is built before
    // the walk starts, and its range stays fixed from then on.
    StopDialog(Form16& owner, qint64 total)
        : m_dialog(&owner)
        , m_total(total)
        , m_text(owner.app().text(2394))
    {
        m_dialog.setObjectName(QStringLiteral("ReportProgress"));
        m_dialog.setWindowTitle(owner.windowTitle());
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setCancelButtonText(owner.app().text(2393));
        // Left to itself the dialog would reset and hide on reaching its maximum, although a last
        // step without rows may still be running.
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setMinimumDuration(owner.progressDelayMs);
        // The bar counts in int. A total of 0 becomes 1, because a range of 0 to 0 would show a
        // busy bar, and a total too large for int is cut to the largest one; the label still shows
        // the real total.
        m_dialog.setRange(0, int(std::clamp<qint64>(total, 1, INT_MAX)));
        m_dialog.setLabelText(m_text.arg(0).arg(m_total));
        m_dialog.setValue(0);
        // Timed here as well, because steps that bring no new rows do not move the bar and have to
        // decide for themselves when to show it.
        m_started.start();
    }

    // The function returned points back to this dialog, so it must not be called once the dialog
    // is gone. It returns false after Stop, which tells the walk to end.
    ReportProgress callback()
    {
        return [this](qint64 done) {
            if (done != m_done) {
                m_done = done;
                m_dialog.setLabelText(m_text.arg(done).arg(m_total));
                // More rows may be reported than were counted, so the value is held at the
                // maximum. On a visible modal dialog setValue also processes events, which is why
                // this branch makes no such call.
                m_dialog.setValue(int(std::min<qint64>(done, m_dialog.maximum())));
            } else {
                // A last step with no rows of its own: the bar stays where it is, but it
                // comes up once the delay has passed and the window system goes on
                // working, so that Stop is taken in.
                if (!m_dialog.isVisible() && m_started.elapsed() >= m_dialog.minimumDuration())
                    m_dialog.show();
                if (m_dialog.isVisible())
                    QCoreApplication::processEvents();
            }
            return !m_dialog.wasCanceled();
        };
    }

private:
    QProgressDialog m_dialog;
    qint64 m_total;
    QString m_text;
    // Starts below any real count, so that a first report of 0 rows still counts as a change.
    qint64 m_done = -1;
    QElapsedTimer m_started;
};

// Builds the controls with their English captions and leaves the report buttons off. Texts in
// another language and the entries of the column and sort choosers come later, in Form_Load.
Form16::Form16(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Form16"));
    setWindowTitle(QStringLiteral("Reports"));
    setTwipGeometry(0, 0, 8500, 5600);

    auto* label1 = makeLabel(this, "Label1",
                             QStringLiteral("Set up print requirements under Preferences. Sales Records typically cleared "
                                            "daily; Sales Summary typically cleared monthly."),
                             240, 80, 7935, 500);
    label1->setWordWrap(true);

    // The dates take the room the export buttons leave: All dates whole ("Todas as datas").
    auto* dates = named<QGroupBox>(this, "Frame3", 120, 600, 3675, 975);
    dates->setTitle(QStringLiteral("Report Dates"));
    // Start and End each on a line of its own, so that a whole date ("25 Dec 2026") shows.
    makeLabel(dates, "Label5", QStringLiteral("Start:"), 120, 270, 720, 240);
    makeLabel(dates, "Label6", QStringLiteral("End:"), 120, 620, 720, 240);
    makeLabel(dates, "Label9", QStringLiteral("Or:"), 2300, 270, 900, 240);
    Text23 = named<QLineEdit>(dates, "Text23", 840, 240, 1420, 300);
    Text24 = named<QLineEdit>(dates, "Text24", 840, 590, 1420, 300);
    Check1 = named<QCheckBox>(dates, "Check1", 2300, 590, 1300, 300);
    Check1->setText(QStringLiteral("All dates"));
    // Only the end date is filled here; the start box stays empty until Form_Activate puts today
    // in it.
    Text24->setText(ReportDates::format(QDate::currentDate(), app.language().locale()));

    auto* exports = named<QGroupBox>(this, "Frame7", 3880, 600, 4415, 975);
    exports->setTitle(QStringLiteral("Export Dataset"));

    // buildFrame takes these names by position, for example 0 for the box, 6 for Ascending, 13 for
    // the trash and 15 for the workbook export. The three lists must keep the same order, and
    // Form_Load finds some of the controls by these names.
    static const char* const salesNames[16] = {"Frame1", "Label7", "Combo1", "Combo5", "UserQueryName", "Combo3",
                                               "Option6", "Option7", "Check2", "Check7", "Command7", "Command18",
                                               "Command2", "Image9", "Command6", "Command3"};
    static const char* const summaryNames[16] = {"Frame2", "Label11", "Combo2", "Combo6", "UserQueryName1", "Combo4",
                                                 "Option8", "Option9", "Check3", "Check8", "Command8", "Command19",
                                                 "Command20", "Image10", "Command5", "Command4"};
    static const char* const goodsNames[16] = {"Frame9", "Label8", "Combo10", "Combo7", "Combo9", "Combo8",
                                               "Option12", "Option11", "Check10", "Check9", "Command10", "Command12",
                                               "Command11", "Image1", "Command14", "Command13"};
    // The kinds are set before the frames are built, because buildFrame copies the kind into its
    // button handlers.
    m_frames[0].kind = ReportKind::SalesRecords;
    m_frames[1].kind = ReportKind::SalesSummary;
    m_frames[2].kind = ReportKind::InwardsGoods;
    buildFrame(m_frames[0], salesNames, 120, QStringLiteral("Sales Records"));
    buildFrame(m_frames[1], summaryNames, 2900, QStringLiteral("Sales Summary"));
    buildFrame(m_frames[2], goodsNames, 5680, QStringLiteral("Inwards Goods"));
    const QString exportCaptions[3][2] = {{QStringLiteral("Sa&les Text"), QStringLiteral("S&ales to XL")},
                                          {QStringLiteral("Su&mmary Text"), QStringLiteral("S&ummary to XL")},
                                          {QStringLiteral("&In Goods Text"), QStringLiteral("In &Goods to XL")}};
    for (int i = 0; i < 3; ++i) {
        Frame& f = m_frames[i];
        // buildFrame makes the export buttons inside their report's frame, and they move here into
        // the shared box. Their geometry is set after the move, since it is relative to the
        // parent: the third pair starts at 100 + 2 * 1440 = 2980. The handlers already connected
        // stay connected.
        f.textExport->setParent(exports);
        f.excelExport->setParent(exports);
        setTwipGeometry(f.textExport, 100 + i * 1440, 300, 1335, 285);
        setTwipGeometry(f.excelExport, 100 + i * 1440, 600, 1335, 285);
        f.textExport->setText(exportCaptions[i][0]);
        f.excelExport->setText(exportCaptions[i][1]);
    }

    Command1 = makeButton(this, "Command1", QStringLiteral("&Close"), 7080, 5040, 1095, 375);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // All dates only disables the boxes and their labels; the dates typed stay and count again
    // when it is switched off.
    connect(Check1, &QCheckBox::toggled, this, [this, dates](bool on) {
        Text23->setEnabled(!on);
        Text24->setEnabled(!on);
        dates->findChild<QLabel*>(QStringLiteral("Label5"))->setEnabled(!on);
        dates->findChild<QLabel*>(QStringLiteral("Label6"))->setEnabled(!on);
    });
    // The last start date that could be read is remembered. Half-typed text does not parse and
    // leaves the earlier date in place.
    connect(Text23, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (const std::optional<QDate> d = ReportDates::parse(t, this->app().language().locale()))
            LastReportStartDate = *d;
    });
    ReportDates::keepRangeBoxes(Text23, Text24, app.language().locale());
    refuseCloseBox();
    DisableButtons();
}

void Form16::buildFrame(Frame& f, const char* const names[16], double left, const QString& title)
{
    // The handlers capture this copy and find their frame again through frame(kind), so none of
    // them holds a reference to the parameter.
    const ReportKind kind = f.kind;
    // The lists are as wide as their longest entries ("Customer Number:") on the smallest
    // screen, where they keep their font size in a window grown the least.
    f.box = named<QGroupBox>(this, names[0], left, 1680, 2740, 3255);
    f.box->setTitle(title);
    // The captions run longer in some languages: the boxes start where the longest ends.
    f.queryLabel = makeLabel(f.box, names[1], QStringLiteral("Query by"), 60, 380, 960, 240);
    f.column = combo(f.box, QLatin1String(names[2]), 1020, 360, 1640);
    // Unlike the other choosers this one takes no typed text, so the operator is one of those that
    // ReportSelection lists.
    f.op = combo(f.box, QLatin1String(names[3]), 360, 700, 580, false);
    f.op->addItems(ReportSelection::operators());
    f.value = combo(f.box, QLatin1String(names[4]), 1020, 700, 1640);
    makeLabel(f.box, "SortLabel", QStringLiteral("Sort by"), 60, 1060, 960, 240);
    f.sort = combo(f.box, QLatin1String(names[5]), 1020, 1040, 1640);
    // All Items takes the room of its longest caption ("Tous les articles") from Group.
    f.allItems = named<QCheckBox>(f.box, names[8], 240, 1400, 1420, 255);
    f.allItems->setText(QStringLiteral("All Items"));
    f.group = named<QCheckBox>(f.box, names[9], 1700, 1400, 960, 255);
    f.group->setText(QStringLiteral("Group"));
    f.ascending = named<QRadioButton>(f.box, names[6], 240, 1700, 1500, 255);
    f.ascending->setText(QStringLiteral("Ascending"));
    f.ascending->setChecked(true);
    f.descending = named<QRadioButton>(f.box, names[7], 240, 1960, 1500, 255);
    f.descending->setText(QStringLiteral("Descending"));
    f.generate = makeButton(f.box, names[10], QStringLiteral("&Generate"), 120, 2280, 1455, 375);
    f.view = makeButton(f.box, names[11], QStringLiteral("&View"), 120, 2760, 735, 375);
    f.print = makeButton(f.box, names[12], QStringLiteral("&Print"), 900, 2760, 735, 375);
    // The style's own waste-bin picture: no font need hold a glyph for it.
    f.trash = makeImage(f.box, names[13], QString(), 2040, 2640, 495, 495);
    f.trash->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    f.trash->setIconSize(QSize(24, 24));
    f.trash->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Caption, place and size are only provisional; the constructor sets them once the buttons are
    // in the export box.
    f.textExport = makeButton(f.box, names[14], QString(), 0, 0, 10, 10);
    f.excelExport = makeButton(f.box, names[15], QString(), 0, 0, 10, 10);

    // This signal comes only from a choice made by the operator. Code that sets the row itself, as
    // Form_Load does, has to call QueryColumnChosen too.
    connect(f.column, qOverload<int>(&QComboBox::activated), this, [this, kind] { QueryColumnChosen(kind); });
    connect(f.sort, qOverload<int>(&QComboBox::activated), this, [this, kind] { MapSortCaption(kind); });
    // The inwards goods sort follows each change of the text, typed or set by code. The other two
    // reports take a typed caption when Generate runs.
    if (kind == ReportKind::InwardsGoods) {
        connect(f.sort, &QComboBox::currentTextChanged, this, [this] {
            MapSortCaption(ReportKind::InwardsGoods);
            app().state().InventoryQueryActive = 0;
        });
    }
    f.sort->installEventFilter(this);
    // Connected to the click, so a tick set from code would not adjust the choosers.
    connect(f.allItems, &QCheckBox::clicked, this, [this, kind] { AllItemsClicked(kind); });
    connect(f.generate, &QPushButton::clicked, this, [this, kind] { Generate(kind); });
    connect(f.view, &QPushButton::clicked, this, [this, kind] { View(kind); });
    connect(f.print, &QPushButton::clicked, this, [this, kind] { Print(kind); });
    connect(f.trash, &QToolButton::clicked, this, [this, kind] { Trash(kind); });
    connect(f.textExport, &QPushButton::clicked, this, [this, kind] { TextExport(kind); });
    connect(f.excelExport, &QPushButton::clicked, this, [this, kind] { ExcelExport(kind); });
}

// Translates the captions, fills the choosers and puts each report on its starting sort and query
// column. The entries are added first, because the starting choices are looked up among them.
void Form16::Form_Load()
{
    App& a = app();
    ScaleFormToScreen(a, *this);
    if (!a.state().LanguageIsDefault) {
        setWindowTitle(a.text(253));
        const std::pair<const char*, int> captions[] = {{"Label1", 431},   {"Label5", 782},   {"Label6", 783},
                                                        {"Label9", 784},   {"Command3", 62},  {"Command4", 63},
                                                        {"Command6", 64},  {"Command5", 65}};
        // A name may belong to a label or to a button, so both are tried; a name that matches
        // neither is passed over.
        for (const auto& [name, n] : captions) {
            if (auto* l = findChild<QLabel*>(QLatin1String(name)))
                l->setText(a.text(n));
            else if (auto* b = findChild<QAbstractButton*>(QLatin1String(name)))
                b->setText(a.text(n));
        }
        for (const auto& [name, n] : {std::pair<const char*, int>{"Frame3", 254}, {"Frame7", 255}})
            if (auto* g = findChild<QGroupBox*>(QLatin1String(name)))
                g->setTitle(a.text(n));
        for (QLabel* sortLabel : findChildren<QLabel*>(QStringLiteral("SortLabel")))
            sortLabel->setText(a.text(766));
        Check1->setText(a.text(785));
        Command1->setText(a.text(7));
        const int titles[3] = {256, 258, 205};
        const int generates[3] = {66, 70, 116};
        for (int i = 0; i < 3; ++i) {
            Frame& f = m_frames[i];
            f.box->setTitle(a.text(titles[i]));
            f.queryLabel->setText(a.text(877));
            f.allItems->setText(a.text(789));
            f.group->setText(a.text(641));
            f.ascending->setText(a.text(790));
            f.descending->setText(a.text(791));
            f.generate->setText(a.text(generates[i]));
            f.view->setText(a.text(50));
            f.print->setText(a.text(51));
        }
        // The inwards goods exports had no texts of their own.
        m_frames[2].textExport->setText(a.text(494));
        m_frames[2].excelExport->setText(a.text(495));
    }
    // Each entry carries its place among the window's columns: two captions may read alike
    // in a language, so an entry chosen is known by its place, never by its words.
    for (Frame& f : m_frames) {
        const std::vector<QueryColumn>& columns = queryColumns(f.kind);
        for (size_t i = 0; i < columns.size(); ++i)
            f.column->addItem(a.text(columns[i].text), int(i));
        if (f.kind != ReportKind::SalesRecords) {
            // The place is stored with its entry and moves with it, so sorting by caption does not
            // break the link to the column. The sales records keep the order of their table.
            f.column->model()->sort(0);
        }
        QList<std::pair<QString, int>> sorts;
        const std::vector<SortColumn>& sortable = sortColumns(f.kind);
        for (size_t i = 0; i < sortable.size(); ++i)
            if (sortable[i].listed)
                sorts.append({a.text(sortable[i].text), int(i)});
        // The sort ignores case and is stable, so captions that read alike keep the order of the
        // table.
        std::stable_sort(sorts.begin(), sorts.end(),
                         [](const auto& x, const auto& y) { return x.first.compare(y.first, Qt::CaseInsensitive) < 0; });
        for (const auto& [caption, place] : sorts)
            f.sort->addItem(caption, place);
    }
    // The sales reports start sorted by date, the inwards goods by group; the query column
    // starts on the user name, and on the group for inwards goods.
    const int initialSort[3] = {768, 768, 641};
    const int initialColumn[3] = {698, 698, 641};
    for (int i = 0; i < 3; ++i) {
        Frame& f = m_frames[i];
        // Looks a column up by its text number, so the starting choices do not depend on the
        // language or on the order of the table.
        const auto placeOf = [](const auto& columns, int text) {
            for (size_t p = 0; p < columns.size(); ++p)
                if (columns[p].text == text)
                    return int(p);
            return -1;
        };
        // The place is used below as an index without a test, so each starting caption must stand
        // in the report's sort table and have a field there.
        const int sortPlace = placeOf(sortColumns(f.kind), initialSort[i]);
        f.sort->setCurrentIndex(f.sort->findData(sortPlace));
        // Set directly, because for the two sales reports changing the row from code runs no
        // handler that would map the caption to its field.
        f.sortField = QLatin1String(sortColumns(f.kind)[size_t(sortPlace)].field);
        f.column->setCurrentIndex(f.column->findData(placeOf(queryColumns(f.kind), initialColumn[i])));
        // Fills the value chooser for the starting column and sets its query field, which
        // setCurrentIndex alone would not do.
        step([&] { QueryColumnChosen(f.kind); });
    }
}

// Rewrites the dates in the current language's form each time the window becomes active. A start
// box that holds text is set to the last start date that could be read, whatever it says now; an
// end date that cannot be read is left as typed.
void Form16::Form_Activate()
{
    if (Text23->text().isEmpty()) {
        LastReportStartDate = QDate::currentDate();
        Text23->setText(ReportDates::format(LastReportStartDate, app().language().locale()));
    } else {
        Text23->setText(ReportDates::format(LastReportStartDate, app().language().locale()));
        if (const std::optional<QDate> end = ReportDates::parse(Text24->text(), app().language().locale()))
            Text24->setText(ReportDates::format(*end, app().language().locale()));
    }
}

// ---- Criteria ------------------------------------------------------------------------------

void Form16::QueryColumnChosen(ReportKind kind)
{
    // Fills the value chooser for the column chosen and records the field to query. When the
    // caption matches no column the list ends up empty and the earlier query field stays in force.
    App& a = app();
    Frame& f = frame(kind);
    // Override cursors stack, so this one needs the restore at the end; a return added in between
    // would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    f.value->clear();
    const std::vector<QueryColumn>& columns = queryColumns(kind);
    const QueryColumn* chosen = nullptr;
    // The place decides while an entry of the list is shown. For typed text the loop below does
    // not stop at its first match, so of two captions that read alike the later column is taken.
    if (const int place = chosenPlace(f.column); place >= 0 && size_t(place) < columns.size()) {
        chosen = &columns[size_t(place)];
    } else {
        // A caption typed over the list: the column that reads so.
        for (const QueryColumn& c : columns)
            if (a.text(c.text) == f.column->currentText())
                chosen = &c;
    }
    QStringList values;
    if (chosen) {
        // Reads one column of a stored table in row order, leaving out empty values. A value
        // stored in several rows is offered several times.
        auto column = [&](const QString& table, const QString& field) {
            step([&] {
                Database& db = databaseFor(a, table);
                QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                          .arg(quoteIdentifier(field), quoteIdentifier(table)));
                // A list cut short by a failed read is not shown as the whole.
                QStringList read;
                while (nextRow(q))
                    if (!q.value(0).isNull() && !q.value(0).toString().isEmpty())
                        read << q.value(0).toString();
                values << read;
            });
        };
        // Offers values from a report's own rows. If that report has been generated, only its
        // selection is read: after a summary of one day, the reference numbers offered for the
        // sales records are those of that day. Without a selection the whole report is read.
        auto selectionColumn = [&](ReportKind from, const QString& field) {
            step([&] {
                const Frame& source = frame(from);
                const ReportSelection sel = source.selection ? *source.selection : ReportSelection::whole(a, from);
                Database& db = ReportSelection::database(a, from);
                // The selection's SQL is wrapped as a subquery, so its parameters are passed on in
                // the order they already have.
                QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM (%2) AS chosen").arg(quoteIdentifier(field), sel.selectSql()),
                                      sel.params);
                // A list cut short by a failed read is not shown as the whole.
                QStringList read;
                while (nextRow(q))
                    if (!q.value(0).isNull() && !q.value(0).toString().isEmpty())
                        read << q.value(0).toString();
                values << read;
            });
        };
        switch (chosen->source) {
        case Source::Customers: column(QStringLiteral("Customers"), QStringLiteral("CustNo")); break;
        case Source::InventoryItem: column(QStringLiteral("Inventory"), QStringLiteral("Item")); break;
        case Source::InventoryStockNo: column(QStringLiteral("Inventory"), QStringLiteral("StockNo")); break;
        case Source::InventoryBarcode: column(QStringLiteral("Inventory"), QStringLiteral("BarcodeNo")); break;
        case Source::InventoryScript: column(QStringLiteral("Inventory"), QStringLiteral("LongDescript")); break;
        case Source::InventorySupplier: column(QStringLiteral("Inventory"), QStringLiteral("Supplier")); break;
        case Source::InventoryCategory: column(QStringLiteral("Inventory"), QStringLiteral("Category")); break;
        case Source::SummaryRefs: selectionColumn(ReportKind::SalesSummary, QStringLiteral("RefNumber")); break;
        case Source::SalesCategories: selectionColumn(ReportKind::SalesRecords, QStringLiteral("Category")); break;
        // The types are three fixed texts in the current language, so no table is read.
        case Source::Types: values << a.text(985) << a.text(1031) << a.text(1032); break;
        case Source::Groups:
            // The titles are loaded before they are copied, so the chooser shows them as they are
            // now.
            step([&] { LoadGroupTitles(a); });
            for (const QString& t : a.state().GroupTitles)
                values << t;
            break;
        case Source::Users:
            step([&] {
                QSqlQuery q = databaseFor(a, QStringLiteral("Users"))
                                  .exec(QStringLiteral("SELECT * FROM %1 LIMIT 1")
                                            .arg(quoteIdentifier(QStringLiteral("Users"))));
                // The names stand side by side in one row, from `Name1` to `Name20`. Empty ones
                // are added too, and a Group run ends at the first of them, because nextValue
                // stops at an empty value.
                if (q.next())
                    for (int i = 1; i <= 20; ++i)
                        values << q.value(QStringLiteral("Name%1").arg(i)).toString();
            });
            break;
        }
        f.queryField = QLatin1String(chosen->field);
    }
    // The first value is put in the box at once, so a Generate straight after choosing a column
    // has something to compare with.
    f.value->addItems(values);
    f.value->setCurrentIndex(values.isEmpty() ? -1 : 0);
    if (values.isEmpty())
        f.value->setEditText(QString());
    QApplication::restoreOverrideCursor();
}

void Form16::MapSortCaption(ReportKind kind)
{
    Frame& f = frame(kind);
    const std::vector<SortColumn>& columns = sortColumns(kind);
    // A listed entry is known by its place. In the sales records place 12 has no field, so
    // choosing it after the date leaves the report sorted by `SaleDate`. For typed text the first
    // column that reads so is taken, and text that matches none changes nothing.
    if (const int place = chosenPlace(f.sort); place >= 0 && size_t(place) < columns.size()) {
        if (columns[size_t(place)].field)
            f.sortField = QLatin1String(columns[size_t(place)].field);
        return;
    }
    // A caption typed over the list (also one the list does not offer): the column that
    // reads so.
    const QString caption = f.sort->currentText();
    for (const SortColumn& c : columns) {
        if (app().text(c.text) == caption) {
            if (c.field)
                f.sortField = QLatin1String(c.field);
            return;
        }
    }
}

void Form16::AllItemsClicked(ReportKind kind)
{
    Frame& f = frame(kind);
    const bool on = f.allItems->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{f.column, f.value, f.sort, f.queryLabel})
        w->setEnabled(!on);
    // A Group run walks through the value chooser, which All Items puts out of use, so the two
    // cannot be on together. Switching All Items off again does not bring the Group tick back.
    f.group->setChecked(false);
    f.group->setEnabled(!on);
}

// ---- Generate --------------------------------------------------------------------------------

void Form16::setReportButtons(ReportKind kind)
{
    // Turns on the buttons of the report just generated and takes back those of the others. The
    // selections of the other frames are kept; only the buttons that lead to them change.
    auto set = [](Frame& f, bool on) {
        f.view->setEnabled(on);
        f.print->setEnabled(on);
        f.textExport->setEnabled(on);
        f.excelExport->setEnabled(on);
    };
    Frame& sales = m_frames[0];
    Frame& summary = m_frames[1];
    Frame& goods = m_frames[2];
    switch (kind) {
    case ReportKind::SalesRecords:
        set(sales, true);
        set(summary, false);
        // After either sales report only the exports of the inwards goods go off; their View and
        // Print stay as they were.
        goods.textExport->setEnabled(false);
        goods.excelExport->setEnabled(false);
        break;
    case ReportKind::SalesSummary:
        set(sales, false);
        set(summary, true);
        goods.textExport->setEnabled(false);
        goods.excelExport->setEnabled(false);
        break;
    case ReportKind::InwardsGoods:
        // The inwards goods leave the View and Print of the sales records alone, but turn the
        // summary off completely.
        sales.textExport->setEnabled(false);
        sales.excelExport->setEnabled(false);
        set(summary, false);
        set(goods, true);
        break;
    }
}

// Reads the criteria from the window and replaces the frame's selection. Besides the button, Group
// runs call it for each value and Trash calls it before deleting; they all rely on the result to
// know whether there is a selection to use.
bool Form16::Generate(ReportKind kind)
{
    App& a = app();
    Frame& f = frame(kind);
    // Text typed into the sort box of a sales report has not been mapped to a field until now.
    MapSortCaption(kind);
    if (kind == ReportKind::SalesSummary) {
        ReportSurface::clearOpenCanvas(a);
    }
    // The dates are kept as typed, so the heading drawn later shows those the report was generated
    // with, even if the boxes have been changed since.
    ReportStartDate = Text23->text();
    ReportEndDate = Text24->text();
    if (Check1->isChecked())
        a.message(1320, Icon::Information);
    ReportCriteria c;
    c.allDates = Check1->isChecked();
    // A date that cannot be read is passed on as a null date, and ReportSelection::make decides
    // what to do with it.
    c.start = ReportDates::parse(Text23->text(), a.language().locale()).value_or(QDate());
    c.end = ReportDates::parse(Text24->text(), a.language().locale()).value_or(QDate());
    c.allItems = f.allItems->isChecked();
    c.queryField = f.queryField;
    c.op = f.op->currentText();
    c.value = f.value->currentText();
    c.numeric = f.queryField == QLatin1String("RefNumber");
    c.sortField = f.sortField;
    c.descending = f.descending->isChecked();
    QString error;
    std::optional<ReportSelection> selection;
    try {
        // There are two ways to fail: an empty result with the reason in `error`, or a DbError
        // turned into such a text. Both end in the branch below.
        selection = ReportSelection::make(a, kind, c, &error);
    } catch (const DbError& e) {
        // The sales' columns could not be read (the shop's server does not answer): said
        // as such, and the report stays as it was.
        error = describeFailure(a, e);
    }
    if (!selection) {
        // Nothing usable: the report's buttons stay off until a Generate succeeds.
        f.selection.reset();
        f.view->setEnabled(false);
        f.print->setEnabled(false);
        f.textExport->setEnabled(false);
        f.excelExport->setEnabled(false);
        a.messageText(error, Icon::Exclamation, Buttons::Ok, {}, 2389);
        return false;
    }
    // Stored before the buttons come on, so an enabled button always finds the new selection.
    f.selection = std::move(selection);
    setReportButtons(kind);
    return true;
}

// Turns off the buttons but keeps the selections, which QueryColumnChosen may still read for its
// values.
void Form16::DisableButtons()
{
    for (Frame& f : m_frames) {
        f.view->setEnabled(false);
        f.print->setEnabled(false);
        f.textExport->setEnabled(false);
        f.excelExport->setEnabled(false);
    }
}

// Ten buttons go off: the two exports of all three reports make six, and View and Print of the two
// sales reports make four. View and Print of the inwards goods are left as they are.
void Form16::disableTen()
{
    for (Frame& f : m_frames) {
        f.textExport->setEnabled(false);
        f.excelExport->setEnabled(false);
        if (f.kind != ReportKind::InwardsGoods) {
            f.view->setEnabled(false);
            f.print->setEnabled(false);
        }
    }
}

// ---- Drawing --------------------------------------------------------------------------------

QString Form16::titleText(ReportKind kind) const
{
    return kind == ReportKind::SalesRecords ? app().text(1027) : kind == ReportKind::SalesSummary ? app().text(1028) : QString();
}

QString Form16::dateLine(ReportKind kind) const
{
    App& a = app();
    const bool goods = kind == ReportKind::InwardsGoods;
    if (Check1->isChecked())
        return a.text(goods ? 789 : 1015);
    // A date that can be read is shown in the language's form; other text appears as it was typed.
    auto shown = [&a](const QString& t) {
        const std::optional<QDate> d = ReportDates::parse(t, a.language().locale());
        return d ? ReportDates::format(*d, a.language().locale()) : t;
    };
    return a.text(goods ? 205 : 1013) + QLatin1Char(' ') + shown(ReportStartDate) + QLatin1Char(' ') + a.text(1014)
        + QLatin1Char(' ') + shown(ReportEndDate);
}

QString Form16::queryLine(const Frame& f) const
{
    if (f.allItems->isChecked())
        return app().text(789);
    return f.column->currentText() + QLatin1Char(' ') + f.value->currentText();
}

// Takes a Group run to its next value and generates the report for it. False ends the run: the
// list is finished, the value is empty, or nothing could be generated.
bool Form16::nextValue(Frame& f)
{
    ++ListBoxItemVar;
    // With the values A, B and C, startRun uses A at 0 and the next two calls use B and C. The
    // third call reaches 3, which is past the end, gets an empty value and stops.
    const QString value = ListBoxItemVar < f.value->count() ? f.value->itemText(ListBoxItemVar) : QString();
    f.value->setEditText(value);
    if (ListBoxItemVar < f.value->count())
        f.value->setCurrentIndex(ListBoxItemVar);
    if (value.isEmpty() || !Generate(f.kind)) {
        // The chooser goes back to its first value when the run ends.
        if (f.value->count() > 0)
            f.value->setCurrentIndex(0);
        return false;
    }
    return true;
}

// Makes sure there is a selection to draw. Without Group it is the one already generated; with
// Group a new one is made for the first value.
bool Form16::startRun(Frame& f)
{
    if (f.group->isChecked()) {
        // A Group run starts from the first value of the list.
        f.value->setCurrentIndex(0);
        // The counter is shared by all the reports, so each run has to start it again at 0.
        ListBoxItemVar = 0;
        if (!Generate(f.kind)) {
            DisableButtons();
            return false;
        }
    }
    if (!f.selection) {
        DisableButtons();
        return false;
    }
    return true;
}

// Draws the selection on the canvas, and in a Group run one canvas page after another for each
// value. The run can end at a No, at Stop, at a failed read or after the last value, and each of
// these leads to the buttons going off.
void Form16::View(ReportKind kind)
{
    App& a = app();
    Frame& f = frame(kind);
    const bool group = f.group->isChecked();
    if (!startRun(f))
        return;
    // The layout is selected first; the margin and font size are then asked for without naming the
    // report.
    selectReportLayout(a, kind, false);
    const double margin = reportMargin(a, false);
    const double size = reportFontSize(a, false);
    bool going = true;
    while (going) {
        a.state().ReportDateStamp
            = ReportDates::stamp(QDateTime::currentDateTime(), a.language().locale());
        // The canvas is opened again for each value, so each one starts with its own date and
        // query lines.
        PrintCanvas& canvas = ReportSurface::openCanvas(a, titleText(kind));
        CanvasFont font;
        font.size = size;
        canvas.setFont(font);
        canvas.setCurrentY(100);
        canvas.setCurrentX(margin);
        canvas.Print(dateLine(kind));
        canvas.setCurrentX(margin);
        canvas.Print(queryLine(f));
        canvas.Print();
        // The Reports window is hidden once the heading is drawn, so that it does not cover the
        // report.
        hide();
        ReportPass pass;
        pass.kind = kind;
        // Called for a further page. It refers to this round's canvas, so it must not be kept
        // beyond the round.
        pass.nextPage = [&a, &canvas] {
            if (a.message(1019, Icon::Question, Buttons::YesNo) != Answer::Yes)
                return false;
            canvas.Cls();
            canvas.Print();
            return true;
        };
        try {
            // The rows are counted inside the try, so a read that fails in the count is handled
            // like one that fails while drawing.
            StopDialog progress(*this, ReportRows::count(a, *f.selection));
            pass.progress = progress.callback();
            drawReportPass(a, canvas, *f.selection, pass);
        } catch (const DbError& e) {
            a.messageText(describeFailure(a, e), Icon::Exclamation);
            break;
        }
        // A No at a full page or a Stop ends the whole Group run, not just the value being drawn.
        if (pass.ended || pass.stopped)
            break;
        canvas.Print();
        if (!group)
            break;
        // A value whose deciding total is 0 goes on to the next without a question; with any other
        // total the operator is asked first.
        if (pass.decidingTotal() != 0 && a.message(1019, Icon::Question, Buttons::YesNo) != Answer::Yes)
            break;
        going = nextValue(f);
    }
    DisableButtons();
}

// Prints the selection, or in a Group run all its values one after another, as a single print job.
// The job is finished only when every pass has run to its end.
void Form16::Print(ReportKind kind)
{
    App& a = app();
    Frame& f = frame(kind);
    const bool group = f.group->isChecked();
    if (!startRun(f))
        return;
    // The selection is made ready before the printer is chosen, so a printer declined still turns
    // the buttons off and the report has to be generated again.
    std::optional<PrintCanvas> printer = ReportSurface::choosePrinter(a, recordPrintsOnly);
    if (!printer) {
        DisableButtons();
        return;
    }
    PrintCanvas& canvas = *printer;
    selectReportLayout(a, kind, true);
    const double margin = reportMargin(a, true);
    const QString stampText = ReportDates::stamp(QDateTime::currentDateTime(), a.language().locale());
    a.state().ReportDateStamp = stampText;
    const double size = reportFontSize(a, true);
    if (a.settings().flag(QStringLiteral("PrintCompanyDetails"))) {
        CanvasFont company;
        const QString name = a.settings().text(QStringLiteral("GeneralPrintFontName"));
        company.name = name.isEmpty() ? QStringLiteral("Arial") : name;
        company.bold = true;
        company.size = size * 1.2;
        canvas.setFont(company);
        canvas.setCurrentX(margin);
        // The height is set to 200 with or without the company line, so the first line starts at
        // the same place either way.
        canvas.setCurrentY(200);
        canvas.Print(a.settings().text(QStringLiteral("CompanyName")));
    } else {
        canvas.setCurrentY(200);
    }
    canvas.setFontBold(false);
    canvas.setFontSize(size);
    // titleText is empty for the inwards goods, and printing it would leave a blank line.
    if (kind != ReportKind::InwardsGoods) {
        canvas.setCurrentX(margin);
        canvas.Print(titleText(kind));
    }
    canvas.setCurrentX(margin);
    canvas.Print(dateLine(kind));
    bool failed = false;
    bool stopped = false;
    // One round for each value, all on the same canvas; View opens its canvas anew each time.
    for (;;) {
        canvas.setFontBold(true);
        canvas.Print();
        if (!f.allItems->isChecked()) {
            canvas.setCurrentX(margin);
            canvas.Print(queryLine(f));
        }
        canvas.setFontBold(false);
        ReportPass pass;
        pass.kind = kind;
        pass.toPrinter = true;
        try {
            StopDialog progress(*this, ReportRows::count(a, *f.selection));
            pass.progress = progress.callback();
            drawReportPass(a, canvas, *f.selection, pass);
        } catch (const DbError& e) {
            a.messageText(describeFailure(a, e), Icon::Exclamation);
            failed = true;
            break;
        }
        if (pass.stopped) {
            stopped = true;
            break;
        }
        canvas.Print();
        // The order of the tests matters: without Group, nextValue is not called, so the selection
        // the operator generated is left untouched for the exports.
        if (!group || !nextValue(f))
            break;
    }
    if (failed || stopped) {
        // A stopped print is dropped whole: no half report reaches the printer.
        canvas.KillDoc();
        // A failed read has already been reported, so only a stop still needs its message.
        if (stopped)
            a.message(2396, Icon::Information);
        DisableButtons();
        return;
    }
    canvas.Print();
    canvas.setFontBold(false);
    canvas.setCurrentX(margin);
    canvas.Print(a.text(1021) + QLatin1Char(' ') + stampText);
    ReportSurface::finishPrinter(a, canvas, &lastPrinted);
    if (group && f.value->count() > 0)
        f.value->setCurrentIndex(0);
    if (group) {
        // The passes generated the selection again for each value: it is no longer the
        // one the operator generated.
        DisableButtons();
        return;
    }
    // The report printed is still the selection generated: it can be exported as it
    // was printed. Viewing or printing it again takes a new Generate.
    for (Frame& each : m_frames) {
        // Only View and Print go off here. The exports stay as Generate set them, so those of the
        // report just printed are still on.
        each.view->setEnabled(false);
        each.print->setEnabled(false);
    }
}

// ---- Exports ----------------------------------------------------------------------------------

bool Form16::startExport(Frame& f, int question, QPushButton* pressed)
{
    App& a = app();
    // Asks before an export and returns true only when it may go ahead. The caller uses the
    // frame's selection straight away, so a Yes without a selection has to give false as well.
    if (a.messageText(a.text(question) + QLatin1Char('?'), Icon::Question, Buttons::YesNo, {}, question) != Answer::Yes) {
        // No leaves the buttons as they were. The operator is told that nothing was
        // written rather than left to look for a file, and the keyboard comes back to
        // the button pressed, for another try or Tab to the next.
        a.message(kNothingExported, Icon::Information);
        a.handOver(*this, pressed);
        return false;
    }
    // The buttons go off before anything is written. Neither the text export nor a finished
    // workbook turns them on again; that takes a new Generate.
    disableTen();
    return f.selection.has_value();
}

// The part both exports share: `write` does the writing under the progress dialog, and the outcome
// is then told once. `done` is the number of the success text, `written` the path shown with it,
// and `failed` words the error for its kind of file.
void Form16::runExport(const ReportSelection& selection,
                       const std::function<ReportExport::Result(const ReportProgress&)>& write, int done,
                       const QString& written, const std::function<void(const QString&)>& failed)
{
    App& a = app();
    ReportExport::Result r;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        StopDialog progress(*this, ReportRows::count(a, selection));
        r = write(progress.callback());
    } catch (const DbError& e) {
        r.error = describeFailure(a, e);
    }
    // Reached after a DbError too, so the wait cursor is gone before any message appears.
    QApplication::restoreOverrideCursor();
    // Stop is tested first, so that an export the operator ended is not reported as a failure.
    if (r.stopped)
        a.message(2395, Icon::Information);
    else if (!r.ok)
        failed(r.error);
    else // The shop is told where to find what was written.
        a.messageText(a.text(done) + QLatin1Char('\n') + QDir::toNativeSeparators(written), Icon::Information,
                      Buttons::Ok, {}, done);
}

// The path follows from the kind of report, so no file name is asked for and there is no second
// point at which to cancel.
void Form16::TextExport(ReportKind kind)
{
    App& a = app();
    Frame& f = frame(kind);
    if (!startExport(f, 1229, f.textExport))
        return;
    const QString path = ReportExport::textFilePath(a, kind);
    runExport(
        *f.selection,
        [&](const ReportProgress& progress) { return ReportExport::writeText(a, *f.selection, path, progress); }, 1337, path,
        [&](const QString& error) {
            a.messageText(a.text(2391).arg(error), Icon::Exclamation, Buttons::Ok, {}, 2391);
        });
}

// Works like the text export but asks for a file name, which adds a way to cancel after
// startExport has turned the buttons off. Their states are therefore noted before it runs.
void Form16::ExcelExport(ReportKind kind)
{
    App& a = app();
    Frame& f = frame(kind);
    // The buttons as the export found them: a file choice cancelled leaves them so, as a
    // No to the question does, and the same report can be exported at once.
    QList<std::pair<QPushButton*, bool>> before;
    for (Frame& each : m_frames)
        for (QPushButton* b : {each.view, each.print, each.textExport, each.excelExport})
            before.append({b, b->isEnabled()});
    if (!startExport(f, 1228, f.excelExport))
        return;
    const QString folder = QDir(a.dataFolder()).filePath(QStringLiteral("ImportExport"));
    // Creates the folder with any parents that are lacking and changes nothing when it is already
    // there, so the file dialog has a place to open in.
    QDir().mkpath(folder);
    const QString name = kind == ReportKind::SalesRecords ? QStringLiteral("XLSales")
        : kind == ReportKind::SalesSummary                ? QStringLiteral("XLSummary")
                                                          : QStringLiteral("XLInwardsGoods");
    QString path = a.dialogs().saveFileName(a.text(1228), QDir(folder).filePath(name + QStringLiteral(".xlsx")),
                                            a.text(2540));
    if (path.isEmpty()) {
        // Each button gets back its own earlier state, since some may have been off before the
        // export began.
        for (const auto& [button, on] : std::as_const(before))
            button->setEnabled(on);
        a.message(1318, Icon::Information);
        a.handOver(*this, f.excelExport);
        return;
    }
    // The ending is tested without regard to case: "March" becomes "March.xlsx", while
    // "March.XLSX" stays. This comes before runExport because the writer and the success message
    // both use the final path.
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    runExport(
        *f.selection,
        [&](const ReportProgress& progress) { return ReportExport::writeWorkbook(a, *f.selection, path, progress); },
        1319, path,
        [&](const QString& error) {
            a.messageText(a.text(1317) + QStringLiteral("\n") + error, Icon::Exclamation, Buttons::Ok, {}, 1317);
        });
}

// ---- Deleting -----------------------------------------------------------------------------------

void Form16::Trash(ReportKind kind)
{
    App& a = app();
    // The rows deleted are those the criteria on the window select now; a Generate that
    // cannot select deletes nothing.
    if (!Generate(kind))
        return;
    // The summary has a restriction setting of its own; sales records and inwards goods share the
    // other.
    const bool restricted = a.settings().flag(kind == ReportKind::SalesSummary ? QStringLiteral("RestrictSummaryTrash")
                                                                              : QStringLiteral("RestrictSalesTrash"));
    // The guard is asked only when the setting restricts deleting, and a refusal ends here with
    // nothing deleted.
    if (restricted && !AdminGuard(a, this))
        return;
    // The second question says what goes: the records the report selects.
    if (a.message(1247, restricted ? Icon::Question : Icon::Critical, Buttons::YesNo) != Answer::Yes
        || a.message(2604, Icon::Critical, Buttons::YesNo) != Answer::Yes) {
        a.message(1248, Icon::Information);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    int deleted = 0;
    // The result and the count say different things: false means the delete failed and `error`
    // tells why, while true with a count of 0 means that no row matched.
    const bool ok = deleteSelection(a, *frame(kind).selection, &deleted, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        a.messageText(a.text(2384) + QStringLiteral("\n") + error, Icon::Exclamation, Buttons::Ok, {}, 2384);
        return;
    }
    // The rows the criteria select when the delete runs: none is said as none.
    a.message(deleted > 0 ? 1249 : kNothingSelectedToDelete, Icon::Information);
}

// ---- Close ------------------------------------------------------------------------------------

void Form16::Command1_Click()
{
    // Closes the window and, if a sale screen is active, hands the operator back to it. Without
    // one, only the backdrop and this window go.
    App& a = app();
    RuntimeState& s = a.state();
    s.SaleGridVisible = 0;
    SaleScreen* touch = asSaleScreen(s.ActiveTouchScreen.data());
    removeBackdrop(a);
    // What follows uses only the locals fetched above, so nothing depends on this window once it
    // has been unloaded.
    a.unload(*this);
    if (touch) {
        // The sale screen reads its page of item buttons again, as after a group change:
        // names, prices and stock may have moved while the reports were open.
        s.GroupJustLoaded = 1;
        // The screen is shown first, then its table is loaded, and last the keyboard goes to the
        // entry box, ready for the next item.
        a.show(touch->saleWindow());
        touch->LoadSelectedTable();
        a.handOver(touch->saleWindow(), touch->entryBox());
    }
}

} // namespace qv
