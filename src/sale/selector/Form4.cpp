/*
 * Lets the operator find a stock record through a searchable list of values or a typed code, see
 * its details and prices, and sell it. Choosing a search field loads the list; choosing a value
 * fills m_rows with the rowids of its records and sets m_pos, and the details are read from the
 * record at that position. A typed code moves the same cursor. Selling passes either the looked-up
 * code or the record shown on to SaleLine::sell. Flags in RuntimeState steer the windows that
 * follow, so they are set before the next window is shown.
 */
#include "sale/selector/Form4.h"

#include "printing/CashDrawer.h"
#include "core/ExitProgram.h"
#include "core/HelpTooltips.h"
#include "core/NumericGuards.h"
#include "core/ScreenScaling.h"
#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/DataPaths.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/ports/ProgramWindows.h"
#include "core/ports/TillWindow.h"
#include "core/ports/TransactionDetails.h"
#include "core/ports/TransactionManager.h"
#include "platform/Database.h"
#include "platform/PrintCanvas.h"
#include "platform/Sound.h"
#include "printing/TransactionPrinting.h"
#include "sale/items/Form55.h"
#include "sale/items/SaleLine.h"
#include "sale/items/Form56.h"
#include "sale/items/PriceComputer.h"
#include "sale/schedule/ScheduleSaleMode.h"
#include "sale/selector/SelectorValues.h"
#include "sale/tools/SaleLinesGrid.h"
#include "sale/tools/SaleScreenExit.h"
#include "sale/tools/SaleStateDiagnostics.h"
#include "sale/tools/SelectItemChooser.h"
#include "sale/touch/ItemButtonRecord.h"
#include "sale/touch/ItemQuery.h"
#include "sale/touch/ScannedItem.h"
#include "sale/touch/StatusBar.h"
#include "sale/touch/TouchScreen.h"
#include "sale/items/LineDefaults.h"

#include <QHideEvent>
#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QCheckBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace qv {

namespace {

// The price levels in the order F6 steps through them.
constexpr int kLevels[] = {869, 870, 871, 740};

// The search captions of List1 (language texts), in the order of searchFields().
constexpr int kFieldCaptions[] = {645, 644, 643, 646, 638};

// The palette is copied, changed in its Base role and set again, because a widget hands out its
// palette for reading only. The other colours of the box stay as they were.
void setWhite(QLineEdit* box)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, QColor(255, 255, 255));
    box->setPalette(p);
}

// A field or control that cannot be used is skipped; the handler goes on.
void guarded(const std::function<void()>& f, const std::source_location& where = std::source_location::current())
{
    // The default argument is evaluated where guarded() is called, so the place passed on is that
    // of the caller and not this line.
    step(f, where);
}

} // namespace

// Only builds the window. The value list stays empty until Form_Load picks a search field, so
// nothing here reads the inventory.
Form4::Form4(App& app)
    : Form(app)
    , m_query(std::make_unique<ItemQuery>(app))
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Stock Selector"));
    // Positions are in twips: at 96 dots per inch 15 twips make a pixel, so 9600 by 7200 is 640 by
    // 480. Form_Load passes the finished window to ScaleFormToScreen.
    setTwipGeometry(0, 0, 9600, 7200);
    setProperty("fillsScreen", true);
    buildControls();
    m_sound = new Sound(app.dataFolder(), this);
    // The close box is TouchScreen [F10]: back to the touch screen.
    setCloseBoxAction([this] { LeaveStockSelector(); });
}

// Defined here, where ItemQuery is a complete type, since the unique_ptr in m_query needs that to
// delete it.
Form4::~Form4() = default;

// The object names given here are more than labels: applyLanguageTexts and SelectStockItem find
// frames and captions by them. The loop at the end puts the event filter on the children that
// exist by then, so a control created after it would get its keys without this window seeing them
// first.
void Form4::buildControls()
{
    // Made first, so every control lies over what is printed on the window.
    Surface = new CanvasView(this);
    Surface->setObjectName(QStringLiteral("Surface"));
    // The canvas covers the whole window, so mouse events must pass through it. It serves as the
    // surface ShowStateFlagsSelector draws on.
    Surface->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTwipGeometry(Surface, 0, 0, 9600, 7200);
    const auto button = [this](const QString& name, const QString& text, double l, double t, double w, double h) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // An auto-default button in a dialog can be pressed by Enter without having the focus.
        // Enter belongs to KeyDown, which sells the item.
        b->setAutoDefault(false);
        setTwipGeometry(b, l, t, w, h);
        return b;
    };
    const auto label = [](QWidget* parent, const QString& name, const QString& text, double l, double t, double w) {
        auto* x = new QLabel(text, parent);
        x->setObjectName(name);
        setTwipGeometry(x, l, t, w, 285);
        return x;
    };

    // Search panel (Frame2).
    auto* frame2 = new QFrame(this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    // Down to the sale-lines grid under it.
    setTwipGeometry(frame2, 120, 120, 4500, 3720);
    List1 = new QListWidget(frame2);
    List1->setObjectName(QStringLiteral("List1"));
    setTwipGeometry(List1, 0, 0, 1500, 1500);
    for (const char* caption : {"Item", "Barcode No", "Stock No", "Script", "Supplier"})
        List1->addItem(QString::fromLatin1(caption));
    auto* help = label(frame2, QStringLiteral("Label2"),
                       QStringLiteral("Select Field to search then scroll through list or type in the yellow box. "
                                      "The field may be auto-loaded as set under Preferences."),
                       1560, 0, 2900);
    help->setWordWrap(true);
    // label() gives each label a height of 285, one line of text. This one wraps over several
    // lines and is therefore sized a second time.
    setTwipGeometry(help, 1560, 0, 2900, 1500);
    Text14 = new QLineEdit(frame2);
    Text14->setObjectName(QStringLiteral("Text14"));
    {
        QPalette p = Text14->palette();
        p.setColor(QPalette::Base, QColor(255, 255, 0));
        Text14->setPalette(p);
    }
    setTwipGeometry(Text14, 0, 1560, 4500, 360);
    List2 = new QListView(frame2);
    List2->setObjectName(QStringLiteral("List2"));
    List2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view take one row's height for all rows instead of measuring each, which matters
    // for a long list. It holds only as long as no row is drawn taller than the others.
    List2->setUniformItemSizes(true);
    m_valueModel = new SelectorValues(this);
    // A run of values the list could not read as it was scrolled is told; the list keeps
    // what it held, and reads on at the next search or choice of a field.
    m_valueModel->onReadFailure([this](const DbError& e) { tellReadFailure(e); });
    // setModel gives the view a new selection model, so the connection to selectionModel() further
    // down has to be made after this call or it would listen to the discarded one.
    List2->setModel(m_valueModel);
    // The list holds a run of values and reads more as it is scrolled or stepped to either
    // end (scrolling to the bottom reads more by itself); the view stays on the values it
    // showed.
    const auto readAbove = [this] {
        if (m_valueModel->atStart())
            return;
        // The value at the top of the view is remembered by a persistent index, which follows its
        // row when others are inserted above. If it stood in row 0 and 50 values are read before
        // it, it is in row 50 afterwards. With no row at that point the current one is kept
        // instead.
        const QModelIndex top = List2->indexAt(QPoint(1, 1));
        const QPersistentModelIndex keep(top.isValid() ? top : List2->currentIndex());
        if (m_valueModel->readBefore() > 0) {
            // The new rows must be laid out before scrollTo, which otherwise works from the
            // positions of the shorter list. Putting the kept value back at the top also takes the
            // scroll bar off its minimum, the position that asks for more values.
            List2->doItemsLayout();
            if (keep.isValid())
                List2->scrollTo(keep, QAbstractItemView::PositionAtTop);
        }
    };
    connect(List2->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, readAbove](int value) {
        if (value == List2->verticalScrollBar()->minimum())
            readAbove();
    });
    connect(List2->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, readAbove](const QModelIndex& current) {
                // Covers moves that need no scrolling, such as the arrow keys: reaching the first
                // row held reads the values before it, reaching the last one reads those after it.
                if (current.row() == 0)
                    readAbove();
                else if (current.row() == m_valueModel->rowCount() - 1 && m_valueModel->canFetchMore({}))
                    m_valueModel->fetchMore({});
            });
    setTwipGeometry(List2, 0, 1980, 4500, 1700);

    // The sale-lines grid under the value list: the lines of the sale so far.
    DBGrid1 = CreateSaleLinesGrid(this, m_saleLines);
    DBGrid1->setFocusPolicy(Qt::NoFocus); // the entry box keeps the keyboard
    setTwipGeometry(DBGrid1, 120, 3840, 4500, 1080);

    // Details (Frame1).
    auto* frame1 = new QFrame(this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    setTwipGeometry(frame1, 4740, 120, 4740, 3960);
    const char* captions[] = {"Group",    "Stock Number", "Barcode Number", "Item",           "Script",
                              "Unit",     "Supplier",     "Quantity in stock", "Price Excl Tax", "Price Incl Tax"};
    // Pointers to the label members, in the order of the captions, so one loop can create both
    // columns and fill the members UpdateDetails writes to.
    QLabel** values[] = {&Label13, &Label14, &Label15, &Label16, &Label17, &Label18, &Label19, &Label20, &Label21, &Label22};
    // Captions are named Label3 to Label12 and values Label13 to Label22. For i = 3 the caption
    // "Item" is Label6, its value is Label16, and both stand at 3 * 330 = 990.
    for (int i = 0; i < 10; ++i) {
        label(frame1, QStringLiteral("Label%1").arg(3 + i), QString::fromLatin1(captions[i]), 0, i * 330, 1800);
        *values[i] = label(frame1, QStringLiteral("Label%1").arg(13 + i), QString(), 1860, i * 330, 2800);
    }
    Label26 = label(frame1, QStringLiteral("Label26"), QString(), 0, 3330, 4700);
    Check1 = new QCheckBox(QStringLiteral("Special Price?"), frame1);
    Check1->setObjectName(QStringLiteral("Check1"));
    // Disabled because it only displays the state UpdateDetails works out; the operator cannot
    // change the record through it.
    Check1->setEnabled(false);
    setTwipGeometry(Check1, 0, 3630, 2400, 300);
    Label27 = label(this, QStringLiteral("Label27"), QStringLiteral("Processing ..."), 4740, 4120, 2000);
    Label27->hide();

    Command10 = button(QStringLiteral("Command10"), QStringLiteral("<"), 4740, 4440, 600, 450);
    Command9 = button(QStringLiteral("Command9"), QStringLiteral(">"), 5400, 4440, 600, 450);
    Command3 = button(QStringLiteral("Command3"), QStringLiteral("&Refresh Quantity"), 6120, 4440, 1800, 450);

    // Entry and totals (Frame3), total (Frame4), last item (Frame5).
    auto* frame3 = new QGroupBox(QStringLiteral("Barcode or Inventory No"), this);
    frame3->setObjectName(QStringLiteral("Frame3"));
    setTwipGeometry(frame3, 120, 5040, 4500, 900);
    Text18 = new QLineEdit(frame3);
    Text18->setObjectName(QStringLiteral("Text18"));
    setTwipGeometry(Text18, 120, 300, 2000, 360);
    label(frame3, QStringLiteral("Label29"), QStringLiteral("Excl tax"), 2200, 120, 1000);
    Text17 = new QLineEdit(frame3);
    Text17->setObjectName(QStringLiteral("Text17"));
    Text17->setReadOnly(true);
    // Without focus the totals cannot take the keyboard from the entry box, so scanned codes keep
    // arriving in Text18.
    Text17->setFocusPolicy(Qt::NoFocus);
    setTwipGeometry(Text17, 2200, 400, 1000, 330);
    label(frame3, QStringLiteral("Label30"), QStringLiteral("Incl tax"), 3300, 120, 1000);
    Text16 = new QLineEdit(frame3);
    Text16->setObjectName(QStringLiteral("Text16"));
    Text16->setReadOnly(true);
    Text16->setFocusPolicy(Qt::NoFocus);
    setTwipGeometry(Text16, 3300, 400, 1100, 330);
    auto* frame4 = new QGroupBox(QStringLiteral("Total"), this);
    frame4->setObjectName(QStringLiteral("Frame4"));
    setTwipGeometry(frame4, 4740, 5040, 2300, 900);
    Label28 = label(frame4, QStringLiteral("Label28"), QStringLiteral("0.00"), 120, 360, 2000);
    auto* frame5 = new QGroupBox(QStringLiteral("Last Item"), this);
    frame5->setObjectName(QStringLiteral("Frame5"));
    setTwipGeometry(frame5, 7160, 5040, 2300, 900);
    Label31 = label(frame5, QStringLiteral("Label31"), QStringLiteral("0.00"), 120, 360, 2000);

    Command1 = button(QStringLiteral("Command1"), QStringLiteral("Se&lect [Enter]"), 120, 6060, 1700, 500);
    Command5 = button(QStringLiteral("Command5"), QStringLiteral("&TouchScreen [F10]"), 1900, 6060, 1900, 500);
    Command7 = button(QStringLiteral("Command7"), QStringLiteral("&Schedule [F11]"), 3880, 6060, 1700, 500);
    Command4 = button(QStringLiteral("Command4"), QStringLiteral("&Auto"), 5660, 6060, 1000, 500);
    Command2 = button(QStringLiteral("Command2"), QStringLiteral("Done [F12]"), 6740, 6060, 1400, 500);
    const auto picture = [this](const QString& name, const QString& text, double l) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setFocusPolicy(Qt::NoFocus);
        setTwipGeometry(b, l, 6060, 400, 500);
        return b;
    };
    Image2 = picture(QStringLiteral("Image2"), QStringLiteral("$"), 8220);
    Image15 = picture(QStringLiteral("Image15"), QStringLiteral("L"), 8660);
    Image4 = picture(QStringLiteral("Image4"), QStringLiteral("X"), 9100);

    // "Select Item" chooser (Frame6) and the price-group flash (Frame8).
    Chooser = new SelectItemChooser(app(), *this, QStringLiteral("Frame6"));
    Frame6 = Chooser->Frame;
    Frame8 = new QFrame(this);
    Frame8->setObjectName(QStringLiteral("Frame8"));
    Frame8->setAutoFillBackground(true);
    setTwipGeometry(Frame8, 3000, 3000, 3600, 900);
    Label1 = label(Frame8, QStringLiteral("Label1"), QStringLiteral("Price A"), 120, 300, 3360);
    Label1->setAlignment(Qt::AlignCenter);
    Frame8->hide();

    // Guided-help panel, status bar and its clock, help-mode tooltips.
    {
        auto* panel = new WizardPanel(app(), this);
        panel->place(600, 3600);
        Frame1000 = panel;
        Frame1000->hide();
    }
    StatusBar1 = new StatusBar(this);
    setTwipGeometry(StatusBar1, 0, 6840, 9600, 360);
    connect(StatusBar1, &StatusBar::clicked, this, [this] { RefreshStatusBar(app(), *StatusBar1); });
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Two ticks a second keep the clock panel at most about half a second behind. The timer does
    // not run until Form_Activate starts it.
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this,
            [this] { StatusBar1->setPanelText(6, clockPanelText(app(), QDateTime::currentDateTime())); });
    m_tips = new HelpTooltips(app(), this);
    m_tips->add(Command5, 1459);
    m_tips->add(Command4, 1454);
    m_tips->add(Command7, 1495);
    // The step buttons name the search field in force, so their tips are made on arrival.
    Command9->installEventFilter(this);
    Command10->installEventFilter(this);

    // Handlers.
    connect(List1, &QListWidget::currentRowChanged, this, [this](int row) { ChooseSearchField(row); });
    connect(List2, &QListView::clicked, this, [this](const QModelIndex& i) { selectValue(i.row()); });
    connect(List2, &QListView::doubleClicked, this, [this](const QModelIndex& i) {
        selectValue(i.row());
        Text18->clear();
        SelectStockItem();
    });
    // textChanged also fires when the program changes the text, not only on typing. Code that
    // empties Text14 therefore blocks its signals, or it would start a search for an empty text.
    connect(Text14, &QLineEdit::textChanged, this, [this](const QString& typed) { SearchTypedValue(typed); });
    // Runs at each change of the entry box, so the details follow a code while it is still being
    // typed. Clearing the box from code runs it as well, with an empty code.
    connect(Text18, &QLineEdit::textChanged, this, [this] { UpdateDetailsFromScan(); });
    connect(Command1, &QPushButton::clicked, this, [this] { SelectStockItem(); });
    connect(Command2, &QPushButton::clicked, this, [this] { FinishFromStockSelector(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { LeaveStockSelector(); });
    connect(Command7, &QPushButton::clicked, this, [this] { OpenScheduleFromSelector(); });
    // The step buttons open no window: the entry box has the keyboard again after them.
    connect(Command9, &QPushButton::clicked, this, [this] {
        DuplicateC9Click();
        Text18->setFocus();
    });
    connect(Command10, &QPushButton::clicked, this, [this] {
        DuplicateC10Click();
        Text18->setFocus();
    });
    // A flat button of 120 by 120 twips, 8 pixels square at 96 dots per inch, in the top left
    // corner. It takes no focus, so a press leaves the keyboard where it was.
    Command8 = new QPushButton(this);
    Command8->setObjectName(QStringLiteral("Command8"));
    Command8->setFlat(true);
    Command8->setFocusPolicy(Qt::NoFocus);
    setTwipGeometry(Command8, 0, 0, 120, 120);
    connect(Command8, &QPushButton::clicked, this, [this] { ShowStateFlagsSelector(app(), Surface->canvas()); });
    connect(Image2, &QToolButton::clicked, this, [this] { OpenCashDrawerFromSaleScreen(app(), this, Text18); });
    connect(Image4, &QToolButton::clicked, this, [this] { ConfirmExitFromSaleScreen(); });
    connect(Image15, &QToolButton::clicked, this, [this] { ShowTransactionManager(); });

    // The window sees every key before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// Replaces the English texts set in buildControls. Form_Load calls it only when the language is
// not the default one.
void Form4::applyLanguageTexts()
{
    App& a = app();
    // The five texts follow the order of searchFields(), because the row number of List1 is what
    // selects the field. Changing one of the lists without the other would search a different
    // field from the one named.
    for (int i = 0; i < 5; ++i)
        List1->item(i)->setText(a.text(kFieldCaptions[i]));
    if (auto* l = findChild<QLabel*>(QStringLiteral("Label2")))
        l->setText(a.text(424));
    // In the order of the captions in buildControls, so entry i belongs to the label named Label(3
    // + i): the first goes to Label3, the last to Label12.
    const int captionTexts[] = {641, 643, 644, 645, 646, 647, 638, 742, 743, 744};
    for (int i = 0; i < 10; ++i)
        if (auto* l = findChild<QLabel*>(QStringLiteral("Label%1").arg(3 + i)))
            l->setText(a.text(captionTexts[i]));
    Check1->setText(a.text(740));
    // These lookups rest on the object names given in buildControls and use the result directly,
    // so a renamed frame or label has to be renamed here too.
    findChild<QGroupBox*>(QStringLiteral("Frame3"))->setTitle(a.text(224));
    findChild<QGroupBox*>(QStringLiteral("Frame4"))->setTitle(a.text(263));
    findChild<QGroupBox*>(QStringLiteral("Frame5"))->setTitle(a.text(321));
    findChild<QLabel*>(QStringLiteral("Label29"))->setText(a.text(685));
    findChild<QLabel*>(QStringLiteral("Label30"))->setText(a.text(686));
    Command1->setText(a.text(43));
    Command2->setText(a.text(26));
    Command3->setText(a.text(40));
    Command5->setText(a.text(42));
    Command7->setText(a.text(41));
}

// Column names of the inventory, one for each row of List1. Row 0 is the item name, which is also
// what Form_Load falls back to.
const QStringList& Form4::searchFields()
{
    static const QStringList f{QStringLiteral("Item"), QStringLiteral("BarcodeNo"), QStringLiteral("StockNo"),
                               QStringLiteral("LongDescript"), QStringLiteral("Supplier")};
    return f;
}

void Form4::Form_Load()
{
    App& a = app();
    ScaleFormToScreen(a, *this);
    if (!a.state().LanguageIsDefault)
        applyLanguageTexts();
    setWindowTitle(a.text(240));
    // The search field from the load setting; any other text is the item name.
    const QString load = a.settings().text(QStringLiteral("SelectorLoadField"));
    // Row 0 stands when the setting matches none of the five captions. The comparison uses the
    // texts of the current language, the same ones the list shows.
    int row = 0;
    for (int i = 0; i < 5; ++i)
        if (load == a.text(kFieldCaptions[i]))
            row = i;
    m_field.clear();
    // setCurrentRow emits currentRowChanged only when the row really changes, and that signal is
    // what calls ChooseSearchField. If the wanted row is already current the call has to be made
    // directly, or the value list would stay empty.
    if (List1->currentRow() == row)
        ChooseSearchField(row);
    else
        List1->setCurrentRow(row);
    Label27->setText(a.text(1051));
    Label31->setText(formatMoney(a, 0));
}

void Form4::hideEvent(QHideEvent* event)
{
    Form::hideEvent(event);
    Frame1000->hide();
}

// The help panel goes as soon as the window is disabled, for instance when checkout or the
// transaction manager takes over and the window stays visible behind it.
void Form4::changeEvent(QEvent* event)
{
    Form::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        Frame1000->hide();
}

// Resetting the marker makes the next activation count as a first one, which selects the first
// value of the list again.
void Form4::Form_Unload(bool& cancel)
{
    Q_UNUSED(cancel);
    Form4FirstActivate = 0;
}

// ---- Activation ----------------------------------------------------------------------------

void Form4::refreshCaption()
{
    App& a = app();
    const RuntimeState& s = a.state();
    // The part about the station: text 676, a space, the station number, " ... " and the detail
    // text. The job costing caption leaves it out.
    const QString tail = a.text(676) + QLatin1Char(' ') + QString::number(s.CurrentStn) + QStringLiteral(" ... ")
        + s.CurrentSimulDetail;
    // Job costing is tested first and so wins over the inventory setting. Otherwise the two
    // captions differ only in text 1098, which is added when InventoryLevelsOn is off.
    if (s.JobCostingMode == 1)
        setWindowTitle(a.text(681) + QStringLiteral(". ") + s.CurrentPriceGroup + QLatin1Char('.'));
    else if (a.settings().flag(QStringLiteral("InventoryLevelsOn")))
        setWindowTitle(a.text(1069) + QStringLiteral(". ") + s.CurrentPriceGroup + QStringLiteral(". ") + tail);
    else
        setWindowTitle(a.text(1069) + QStringLiteral(". ") + s.CurrentPriceGroup + QStringLiteral(". ") + a.text(1098)
                       + QStringLiteral(". ") + tail);
}

// The totals come from the running sums in RuntimeState, not from the grid, and the large total
// repeats the one including tax.
void Form4::showTotals()
{
    App& a = app();
    Text17->setText(formatMoney(a, a.state().RunningExclTax));
    Text16->setText(formatMoney(a, a.state().RunningTotal));
    Label28->setText(Text16->text());
}

// Shows the "Processing" label and the line's total in the "Last Item" frame. The label stays
// until the next Form_Activate hides it, so whoever calls this has to bring the window back to
// activation.
void Form4::showLineBeingAccepted(const QString& lineTotal)
{
    Label27->show();
    Label31->setText(lineTotal);
}

void Form4::waitForLine()
{
    // A selector a log-in resumed a sale on goes on taking keys.
    setEnabled(app().state().ResumedAtLogIn == 1);
}

void Form4::showAfterStockedLine()
{
    app().show(*this);
}

// Brings the selector back once a line is finished. With forcedMode set, the Auto / Man mode is
// toggled once more after the window is shown and before the keyboard goes to the entry box.
void Form4::backAfterLine(bool forcedMode)
{
    App& a = app();
    a.show(*this);
    SaleLine::colourEntryBox(Text18, false);
    if (forcedMode)
        ToggleTransManagerMode();
    a.handOver(*this, Text18);
}

// Brings everything that may have changed while another window was in front up to date: entry
// mode, grid, totals, caption and the record shown. It runs at each activation, so it must give
// the same result when run twice; only the part under Form4FirstActivate is done once per arrival.
void Form4::Form_Activate()
{
    App& a = app();
    RuntimeState& s = a.state();
    // This flag lets waitForLine leave the window enabled after a sale was resumed. Once the
    // selector has been activated the exception is over.
    s.ResumedAtLogIn = 0;
    // The entry mode in force, shown on the status bar, is the stored one also where the
    // Stock Selector is the first sale screen of the run (no touch screen set it).
    const bool autoMode = LineDefaults::autoEntryMode(a);
    s.TransManagerMode = autoMode ? QStringLiteral("Auto") : QStringLiteral("Man");
    RefreshStatusBar(a, *StatusBar1);
    Timer1->start();
    ShowWizardPanel();
    // Without a positive price the label keeps its last text. The completed sale is tested
    // afterwards on purpose of order: its zero must replace a price left over from the last line.
    if (s.LastLinePrice > 0)
        Label31->setText(formatMoney(a, s.LastLinePrice));
    if (s.TransactionCompleted == 1)
        Label31->setText(formatMoney(a, 0));
    setWhite(Text18);
    Form4DBGrid1ColumnsStuff();
    s.EntryBoxHasFocus = 0;
    Label27->hide();
    Command4->setText(a.text(autoMode ? 27 : 68));
    if (Form55* pc = a.loadedForm<Form55>())
        pc->PlacePriceComputer();
    s.TransDetailsOpen = 0;
    showTotals();
    s.PriceComputerAuto = 0;
    // On a fresh arrival the first value is selected and its record shown. On later activations
    // the record the operator was looking at is kept. If the list is empty, selectValue is not
    // called and the details stay as they are.
    if (Form4FirstActivate == 0) {
        if (m_valueModel->rowCount() > 0)
            selectValue(0);
        Text18->setFocus();
        Form4FirstActivate = 1;
    }
    refreshCaption();
    // Reads the shown record again, so a stock count changed by the line just sold is up to date,
    // and gives the focus to the entry box.
    Command3_Click();
    // Under this speed setting windows that are not needed for selling are unloaded rather than
    // kept. LeaveStockSelector tests the same text to decide between unloading and hiding the
    // selector itself.
    if (s.SpeedLevel == a.text(413)) {
        for (ProgramWindow window : salePreferencePages())
            unloadWindow(a, window);
        unloadWindow(a, ProgramWindow::MainMenu);
    }
    showTillOnFirstSaleScreen(a, *this, Text18);
}

void Form4::Form4DBGrid1ColumnsStuff()
{
    // A failed refresh is confined to this step; the columns are laid out in any case, so the grid
    // keeps its shape.
    guarded([&] { RefreshSaleLinesGrid(app(), *DBGrid1, *m_saleLines); });
    LayOutSaleLinesColumns(app(), *DBGrid1, *m_saleLines);
}

// Chooses the help paragraphs for the topic and step in force and leaves the display to the shared
// function. That call needs its qv:: prefix, because inside the class the plain name finds this
// method.
void Form4::ShowWizardPanel()
{
    auto* panel = qobject_cast<WizardPanel*>(Frame1000);
    if (!panel)
        return;
    App& a = app();
    const auto text = [&a](const QString& topic, int step) -> std::optional<QString> {
        if (wizardTopicIs(a, topic, {1601}))
            return wizardParagraphs(a, {1746, 1858, 1859, 1860, 1802, 1861, 1862});
        if (wizardTopicIs(a, topic, {1602}) && step == 1)
            return wizardParagraphs(a, {1751, 1863, 1864, 1865, 1802, 1861, 1862});
        if (wizardTopicIs(a, topic, {1602}) && step == 2)
            return wizardParagraphs(a, {1755, 1756});
        if (wizardTopicIs(a, topic, {1608, 1610, 1612, 1614, 1616, 1618, 1620, 1622, 1633, 1624, 1625, 1626, 1627, 1606,
                                     1628, 1630}))
            return wizardParagraphs(a, {1867});
        // No value means that this window has no paragraphs for the topic, which is different from
        // an empty text.
        return std::nullopt;
    };
    qv::ShowWizardPanel(a, *panel, QList<int>{1605, 1604, 1632}, text);
}

// ---- Search field and value list -----------------------------------------------------------

void Form4::ChooseSearchField(int row)
{
    // Row -1 arrives from List1 when no row is current. It is ignored, and the field and its list
    // stay in force.
    if (row < 0 || row >= searchFields().size())
        return;
    // Set before the list is loaded, because both the load and the query for a chosen value take
    // the column name from m_field.
    m_field = searchFields().at(row);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PopulateValueList();
    QApplication::restoreOverrideCursor();
    Text18->setFocus();
}

void Form4::PopulateValueList()
{
    App& a = app();
    a.state().InventoryListMode = 1;
    // The list keeps its values in alphabetical order, each as often as records carry it;
    // it reads them as they are scrolled to or searched for.
    m_valueModel->clear();
    try {
        // The model receives a function that reaches the database, as it goes on reading after
        // this method has returned. The function refers to App, which therefore has to outlive the
        // model's use of it.
        m_valueModel->load([&a]() -> Database& { return databaseFor(a, QStringLiteral("Inventory")); },
                           QStringLiteral("Inventory"), m_field);
    } catch (const DbError& e) {
        // The list stays empty and offers nothing; the operator is told why.
        tellReadFailure(e);
    }
    {
        // With the signals blocked, emptying the search box does not start SearchTypedValue, which
        // would move or drop the selection while the list is being set up.
        const QSignalBlocker block(Text14);
        Text14->clear();
    }
    Text14->setEnabled(true);
    if (m_valueModel->rowCount() > 0) {
        selectValue(0);
    } else {
        // With no values the rows of the earlier field must go, or Enter could still sell a record
        // the list no longer offers. UpdateDetails then finds no record and just blanks the
        // labels.
        m_rows.clear();
        m_pos = -1;
        UpdateDetails();
    }
    Text18->setFocus();
}

const QStringList& Form4::values() const
{
    return m_valueModel->values();
}

// Goes by the selection and not by the current index: forgetShownItem clears the selection, and -1
// then tells the callers that no value is chosen.
int Form4::selectedValue() const
{
    const QModelIndexList sel = List2->selectionModel()->selectedIndexes();
    return sel.isEmpty() ? -1 : sel.first().row();
}

void Form4::selectValue(int row)
{
    if (row < 0 || row >= m_valueModel->rowCount())
        return;
    // Kept as a persistent index: making the first value held current reads the values
    // before it, which moves it down the list.
    const QPersistentModelIndex index(m_valueModel->index(row));
    List2->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    List2->scrollTo(index);
    // The selection has to be in place first, because the query asks selectedValue() for the row.
    // Only then does the cursor stand on a record that UpdateDetails can show.
    QueryByListValue();
    UpdateDetails();
}

// Loads the rowids of the matching records and stands on the first. The condition goes into the
// statement as it is written, so column names are quoted by the caller and values travel in
// params. Database errors are passed on to the caller.
void Form4::setCursor(const QString& where, const QVariantList& params)
{
    App& a = app();
    // Emptied before the first statement that can throw, so after a failure no earlier record can
    // be taken for a result of this search.
    m_rows.clear();
    m_pos = -1;
    Database& db = databaseFor(a, QStringLiteral("Inventory"));
    QSqlQuery q = db.exec(QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY rowid")
                              .arg(quoteIdentifier(QStringLiteral("Inventory")), where),
                          params);
    // The rows are taken only when all were read: a short list would pass for the whole.
    std::vector<qint64> rows;
    while (nextRow(q))
        rows.push_back(q.value(0).toLongLong());
    m_rows = std::move(rows);
    // Position 0 is set even when nothing matched, so the position alone does not prove a record.
    // Callers ask cursorOnRecord() before they use the row.
    m_pos = 0;
}

// Turns the chosen value into its records. Without a selection it returns and leaves rows and
// position untouched, which the step buttons rely on after a typed code.
void Form4::QueryByListValue()
{
    const int row = selectedValue();
    if (row < 0)
        return;
    try {
        // All records with the value are taken. If three records are named "Milk" the list has
        // three such rows, and each of them yields the same three rowids, starting at the first;
        // the step buttons reach the other two.
        setCursor(quoteIdentifier(m_field) + QStringLiteral(" = ?"), {m_valueModel->values().at(row)});
    } catch (const DbError& e) {
        // The records of the value cannot be read: no record of it, nor the one shown
        // before, is offered.
        forgetShownItem();
        tellReadFailure(e);
    }
}

void Form4::SearchTypedValue(const QString& typed)
{
    // The first value that begins with the typed text, without regard to case. A search
    // that finds none, or cannot read the list, offers no item at all: the one shown
    // before is not what was typed, and Enter must not sell it.
    int row = -1;
    try {
        row = m_valueModel->findPrefix(typed);
    } catch (const DbError& e) {
        forgetShownItem();
        tellReadFailure(e);
        return;
    }
    if (row >= 0)
        selectValue(row);
    else
        forgetShownItem();
}

// Drops selection, rows and labels together. Each of them can lead to a sale or suggest one:
// SelectStockItem needs a selected value and a record, and the operator goes by the labels.
void Form4::forgetShownItem()
{
    List2->selectionModel()->clear();
    m_rows.clear();
    m_pos = -1;
    clearDetails();
}

void Form4::tellReadFailure(const DbError& error)
{
    App& a = app();
    a.messageText(describeFailure(a, error), Icon::Exclamation);
}

void Form4::clearDetails()
{
    for (QLabel* l : {Label13, Label14, Label15, Label16, Label17, Label18, Label19, Label20, Label21, Label22, Label26})
        l->clear();
    Check1->setChecked(false);
}

// Shows the record at the cursor, read afresh from the inventory each time, so calling it again is
// also how stock and prices are refreshed. The labels are blanked first and stay so when there is
// no record.
void Form4::UpdateDetails()
{
    App& a = app();
    const RuntimeState& s = a.state();
    clearDetails();
    if (!cursorOnRecord())
        return;
    QSqlRecord r;
    try {
        Database& db = databaseFor(a, QStringLiteral("Inventory"));
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?")
                                  .arg(quoteIdentifier(QStringLiteral("Inventory"))),
                              {currentRowId()});
        if (nextRow(q))
            r = q.record();
    } catch (const DbError& e) {
        // A record that cannot be shown is not offered either: Enter would sell it unseen.
        forgetShownItem();
        tellReadFailure(e);
        return;
    }
    // The rowid was taken earlier, and the record may have been deleted since. Then no row comes
    // back and the details remain blank.
    if (r.isEmpty())
        return;
    // The three readers tolerate a missing column: it gives an empty text, a flag that is off or
    // the number 0, so one absent field does not stop the rest from being shown.
    const auto text = [&r](const char* field) {
        const int i = r.indexOf(QString::fromLatin1(field));
        return i < 0 ? QString() : boxText(r.value(i));
    };
    const auto flag = [&r](const QString& field) {
        const int i = r.indexOf(field);
        return i >= 0 && variantFlag(r.value(i));
    };
    const auto number = [&r](const QString& field) {
        const int i = r.indexOf(field);
        return i < 0 ? 0.0 : variantNumber(r.value(i));
    };
    Label13->setText(text("Group"));
    Label14->setText(text("StockNo"));
    Label15->setText(text("BarcodeNo"));
    Label16->setText(text("Item"));
    Label17->setText(text("LongDescript"));
    Label18->setText(text("Unit"));
    Label19->setText(text("Supplier"));
    Label20->setText(text("StockCount"));
    Label26->setText(text("Notes"));

    // Prices by the price group, known by its language text or its English name.
    const QString g = s.CurrentPriceGroup;
    // These hold column names, not values. If the price group matches none of the four levels they
    // stay empty, and no price is shown instead of one from a wrong level.
    QString useSpecial, excl, incl;
    bool special = false;
    if (g == a.text(869) || g == QLatin1String("Price A")) {
        useSpecial = QStringLiteral("UseSpecial");
        excl = QStringLiteral("PriceExclTax");
    } else if (g == a.text(870) || g == QLatin1String("Price B")) {
        useSpecial = QStringLiteral("UseSpecialB");
        excl = QStringLiteral("PriceExclTaxB");
    } else if (g == a.text(871) || g == QLatin1String("Price C")) {
        useSpecial = QStringLiteral("UseSpecialC");
        excl = QStringLiteral("PriceExclTaxC");
    } else if (g == a.text(740) || g == QLatin1String("Special Price")) {
        special = true;
        useSpecial = QStringLiteral("Special");
    }
    // The special price applies when the group itself is the special one or when the record's flag
    // for the group is set. Price B with UseSpecialB on reads SpecExcl and SpecIncl.
    if (!useSpecial.isEmpty()) {
        special = special || flag(useSpecial);
        if (special) {
            excl = QStringLiteral("SpecExcl");
            incl = QStringLiteral("SpecIncl");
        } else {
            // The including-tax column has the same name with one part exchanged: PriceExclTaxB
            // becomes PriceInclTaxB. A new price column has to keep to this pattern.
            incl = QString(excl).replace(QStringLiteral("Excl"), QStringLiteral("Incl"));
        }
        Label21->setText(formatMoney(a, number(excl)));
        Label22->setText(formatMoney(a, number(incl)));
        // In the special price group the box is ticked whatever the record says; in the groups A,
        // B and C it shows the record's own flag.
        Check1->setChecked(useSpecial == QLatin1String("Special") ? flag(useSpecial) || special : flag(useSpecial));
    }
}

// Points the cursor at the record for the code in the entry box without touching the list's
// selection. The details may therefore show another item than the value marked in the list.
void Form4::UpdateDetailsFromScan()
{
    const QString code = Text18->text();
    guarded([&] {
        const Dialect dialect = databaseFor(app(), QStringLiteral("Inventory")).dialect();
        // The code is bound twice, once for the plain comparison and once for the one that also
        // respects case, so "ab1" does not find a barcode "AB1".
        setCursor(QStringLiteral("\"BarcodeNo\" = ? AND \"BarcodeNo\" = %1").arg(dialect.exactCase(QStringLiteral("?"))),
                  {code, code});
        // The stock number is tried only when no barcode matched, so a barcode wins if the same
        // code exists as both.
        if (m_rows.empty())
            setCursor(QStringLiteral("\"StockNo\" = ?"), {code});
    });
    UpdateDetails();
}

// Steps to the next record of the cursor. Past the last one it beeps, reads the records of the
// selected value again and returns to the last: with three records, position 2 becomes 3 and then
// 2 again. A record with an empty item name counts as the end as well.
void Form4::DuplicateC9Click()
{
    if (m_pos < int(m_rows.size()))
        ++m_pos;
    UpdateDetails();
    if (!cursorOnRecord() || Label16->text().isEmpty()) {
        QApplication::beep();
        QueryByListValue();
        // QueryByListValue leaves the position on the first record, while stepping forward has to
        // stop at the last. With no records it becomes -1.
        m_pos = m_rows.empty() ? -1 : int(m_rows.size()) - 1;
        UpdateDetails();
    }
}

// The counterpart for stepping back. With a value selected, going below position 0 beeps and
// reloads its records, which puts the position on the first again without further adjustment.
void Form4::DuplicateC10Click()
{
    if (m_pos >= 0)
        --m_pos;
    UpdateDetails();
    if (!cursorOnRecord() || Label16->text().isEmpty()) {
        QApplication::beep();
        QueryByListValue();
        UpdateDetails();
    }
}

void Form4::Command3_Click()
{
    // The stock count of the record shown, read afresh.
    UpdateDetails();
    Text18->setFocus();
}

// ---- Selling -------------------------------------------------------------------------------

bool Form4::chooserOpen() const
{
    return Chooser->open();
}

// Sells in one of two ways: a code in the entry box goes through the lookup, and with an empty box
// the record shown for the selected value is sold. The code comes first, even if a value is marked
// in the list.
void Form4::SelectStockItem()
{
    if (m_selecting || chooserOpen())
        return;
    // The lookup may wait for the chooser while events still run, so a second Enter could come in
    // here. The guard sends it back and is released on each way out.
    const QScopedValueRollback<bool> reset(m_selecting, true);
    App& a = app();
    RuntimeState& s = a.state();
    const QString code = Text18->text();
    // Enter in the empty entry box sells nothing, although a record may be shown. When the focus
    // is elsewhere, such as in the search box, the same empty box means that the shown record is
    // wanted.
    if (s.EntryBoxHasFocus == 1 && code.isEmpty())
        return;
    s.StockSelectorItemChosen = 1;
    Command2->setEnabled(true);

    if (!code.isEmpty()) {
        // While the chooser waits, only its own buttons work.
        const QList<QWidget*> locks{Image2, Image4, findChild<QWidget*>(QStringLiteral("Frame3")),
                                    findChild<QWidget*>(QStringLiteral("Frame2")), Command1, Command2, Command4,
                                    Command5, Command7};
        switch (Chooser->lookUp(*m_query, code, locks, Command4, [this] { Command4_Click(); })) {
        case LookUpResult::Nothing:
            return;
        case LookUpResult::NotFound:
            // The code stays in the box, fully selected, so the next scan or keystroke replaces it
            // instead of being added to it.
            Text18->setFocus();
            Text18->selectAll();
            holdFailedCode(Text18);
            return;
        case LookUpResult::ShowPriceComputer:
            Text18->clear();
            showTotals();
            SaleLine::sell(a);
            return;
        }
        return;
    }

    // The record shown for the value chosen in the list.
    m_query->bindUseSpecial(priceLevelOf(a, s.CurrentPriceGroup));
    m_query->bindItemNumber(s.UseStockNumbers == 1);
    if (selectedValue() < 0 || !cursorOnRecord()) {
        a.message(1265, Icon::Exclamation);
        Text18->setFocus();
        return;
    }
    if (!m_query->moveToRecord(currentRowId()))
        return;
    bool forceAuto = false, forceMan = false;
    // Both flags stay false if the fields cannot be read, and the sale goes on in the mode already
    // in force.
    guarded([&] {
        forceAuto = variantFlag(m_query->field(QStringLiteral("ParentEnable9")));
        forceMan = variantFlag(m_query->field(QStringLiteral("ParentEnable10")));
    });
    qv::ScannerF1(a, *m_query);
    {
        const QSignalBlocker block(Text14);
        Text14->clear();
    }
    // The button's caption tells the mode: text 68 in Man, 27 in Auto. An item that asks for the
    // mode already in force changes nothing, and the flag is raised only together with a real
    // switch.
    if (forceAuto && Command4->text() == a.text(68)) {
        s.AutoModeForced = 1;
        Command4_Click();
    } else if (forceMan && Command4->text() == a.text(27)) {
        s.ManModeForced = 1;
        Command4_Click();
    }
    SaleLine::sell(a);
}

// Toggles by the caption: text 27 on the button means Auto is on, so the press leads to Man and
// text 68. The stored mode, the schedule's button, the Price Computer's place and TransManagerMode
// are changed along with it, since each is read elsewhere.
void Form4::Command4_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    const bool toAuto = Command4->text() != a.text(27);
    Command4->setText(a.text(toAuto ? 27 : 68));
    // The schedule's Auto / Man says the same.
    if (Form56* schedule = a.loadedForm<Form56>())
        schedule->saleMode().Command4->setText(a.text(toAuto ? 27 : 68));
    LineDefaults::setAutoEntryMode(a, toAuto);
    if (Form55* pc = a.loadedForm<Form55>())
        pc->PlacePriceComputer();
    s.TransManagerMode = toAuto ? QStringLiteral("Auto") : QStringLiteral("Man");
    Text18->setFocus();
}

// Waits in a local event loop, so painting and timers go on. Keys and clicks made meanwhile are
// held back and delivered after the wait, not lost.
void Form4::pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Moves the station to the next price level, stores it and returns the text now in force. It is
// static and shared with the sales schedule, so both step in the same order. The stepped pointer
// may be null.
QString Form4::StepStationPriceGroup(App& a, bool* stepped)
{
    RuntimeState& s = a.state();
    Settings& settings = a.settings();
    QString level = settings.text(QStringLiteral("StationPriceGroup"));
    if (stepped)
        *stepped = false;
    const int n = int(std::size(kLevels));
    // The step goes from the level in force, the one the screen shows: the station's
    // record may hold another, chosen in the Main Menu's box and left there without Close.
    const auto isLevel = [&](const QString& text) {
        for (int number : kLevels)
            if (text == a.text(number))
                return true;
        return false;
    };
    if (isLevel(level) && isLevel(s.CurrentPriceGroup))
        level = s.CurrentPriceGroup;
    for (int i = 0; i < n; ++i) {
        if (level == a.text(kLevels[i])) {
            // The remainder leads from the last level back to the first: at index 3, (3 + 1) % 4
            // is 0, so text 740 is followed by 869.
            level = a.text(kLevels[(i + 1) % n]);
            if (stepped)
                *stepped = true;
            // Storing is guarded on its own, so if it fails the new level still takes effect for
            // the running program.
            guarded([&] {
                const auto [table, field] = settings.location(QStringLiteral("StationPriceGroup"));
                settings.storeField(table, field, level);
            });
            break;
        }
    }
    // Reached without a step too. A stored text that is none of the four levels is then taken over
    // unchanged, and stepped stays false.
    s.CurrentPriceGroup = level;
    // The Main Menu keeps the station's price group in its box: it goes, and shows the
    // new group when it comes again.
    unloadWindow(a, ProgramWindow::MainMenu);
    return level;
}

// Steps the level and flashes its name for half a second. If nothing was stepped the flash shows
// the name it had before.
void Form4::CyclePriceGroup()
{
    App& a = app();
    bool stepped = false;
    const QString level = StepStationPriceGroup(a, &stepped);
    if (stepped)
        Label1->setText(level);
    // The prices shown depend on the price group, so the record is read again, and the caption
    // carries the group's name.
    UpdateDetails();
    refreshCaption();
    m_sound->play(QStringLiteral("laser.wav"), Sound::Wait::UntilEnd);
    Frame8->show();
    Frame8->raise();
    // Paints at once, so the frame is on the screen from the start of the pause.
    repaint();
    pause(500);
    Frame8->hide();
}

// ---- Leaving -------------------------------------------------------------------------------

void Form4::SwitchToStockSelector(App& app)
{
    RuntimeState& s = app.state();
    s.SaleScreenMode = 4;
    // Taken before the selector is shown, because its activation displays LastLinePrice. A total
    // that cannot be read as a number counts as 0, and the label then keeps what it had.
    if (Form55* pc = app.loadedForm<Form55>())
        s.LastLinePrice = readTypedNumber(app, pc->LineTotalInclTax->text()).value_or(0);
    Form4& selector = app.form<Form4>();
    app.show(selector);
    app.handOver(selector, selector.Text18);
    // Hidden last, once the selector is up and has the keyboard, so a sale screen stays visible
    // throughout the change.
    if (QWidget* touch = s.ActiveTouchScreen.data())
        touch->hide();
}

// Leads from the selector to checkout. A sale without lines is refused before any state is
// changed, so the operator can simply go on.
void Form4::FinishFromStockSelector()
{
    App& a = app();
    RuntimeState& s = a.state();
    if (s.TransactionHasLines == 0) {
        a.message(1265, Icon::Exclamation);
        return;
    }
    // While this is 0 the schedule may leave for a sale screen by itself when it is activated. Set
    // before the schedule is shown, it keeps it in place for checkout.
    s.SuppressAutoReturn = 1;
    PriceComputer::clearCurrentItem(s);
    s.StockSelectorItemChosen = 0;
    s.StockSelectorDone = 1;
    Command5->setEnabled(true);
    Form4FirstActivate = 0;
    Form56& schedule = a.form<Form56>();
    a.show(schedule);
    // Hiding the scan box also hides the schedule's entry controls, which follow it through an
    // event filter. What remains is the journal beside the checkout.
    schedule.ScheduleScanBox->hide();
    port<TransactionDetails>(a).OpenFromDone();
    // Disabled rather than hidden, so no item can be added here during checkout. The change also
    // takes the help panel away.
    setEnabled(false);
}

// Returns to the touch screen and resets the flags that describe a selector visit. The window may
// be unloaded at the end, so a caller must not use its members afterwards.
void Form4::LeaveStockSelector()
{
    App& a = app();
    RuntimeState& s = a.state();
    if (s.TransCompleteShown == 1 || s.ReturnViaSchedule == 1) {
        // The schedule's return state is reset and a line left open is closed.
        s.ScheduleReturnMode = 0;
        s.ReturnViaSchedule = 0;
        if (Form55* pc = a.loadedForm<Form55>(); pc && pc->isVisible())
            pc->hide();
    }
    // Another kind of window, or none, gives null here, and the parts that concern the touch
    // screen are skipped. Its Auto / Man button may also be absent and is tested separately.
    auto* touch = qobject_cast<TouchScreen*>(s.ActiveTouchScreen.data());
    if (touch && touch->Command84)
        touch->Command84->setText(a.text(LineDefaults::autoEntryMode(a) ? 27 : 68));
    s.SaleScreenMode = 1;
    s.TransDetailsOpen = 0;
    s.OpenTenderKeypad = 0;
    s.TransCompleteShown = 0;
    s.StockSelectorItemChosen = 0;
    Form4FirstActivate = 0;
    s.StockSelectorLeft = 1;
    s.GroupJustLoaded = 1;
    s.SaleGridVisible = 0;
    if (touch) {
        a.show(*touch);
        touch->repaint();
        a.handOver(*touch, touch->Text18);
    }
    if (s.SpeedLevel == a.text(413))
        a.unload(*this);
    else
        hide();
}

// Opens the schedule with its scan box, ready for entry. SaleScreenMode is not changed here; the
// schedule sets it to 56 itself once a code is looked up.
void Form4::OpenScheduleFromSelector()
{
    App& a = app();
    RuntimeState& s = a.state();
    hide();
    Form56& schedule = a.form<Form56>();
    schedule.ScheduleScanBox->show();
    s.SuppressAutoReturn = 1;
    // The same caption ScheduleSaleMode::Form_Activate chooses while the mode is 4, so it does not
    // change when the window is activated.
    schedule.Command1->setText(a.text(131));
    a.show(schedule);
    schedule.repaint();
    a.handOver(schedule, schedule.ScheduleScanBox);
}

// Uses the manager's window directly if it is loaded and otherwise asks the touch screen to open
// it. The selector is disabled only where one of the two was found, so it cannot be left locked
// without a window in front.
void Form4::ShowTransactionManager()
{
    App& a = app();
    if (TransactionManager* manager = loadedPort<TransactionManager>(a)) {
        Form& f = manager->managerWindow();
        a.show(f);
        f.repaint();
        setEnabled(false);
        return;
    }
    if (auto* touch = qobject_cast<TouchScreen*>(a.state().ActiveTouchScreen.data())) {
        touch->ShowTransactionManager();
        setEnabled(false);
    }
}

// Supplies the shared exit dialogue with what to do on leaving and on finishing the sale first,
// and with the box that gets the focus back.
void Form4::ConfirmExitFromSaleScreen()
{
    App& a = app();
    // The same orderly exit as every sale screen: counter, windows, automatic backup.
    qv::ConfirmExitFromSaleScreen(a, [&a] { ExitProgram(a); }, [this] { FinishFromStockSelector(); }, Text18);
}

// ---- Keys ----------------------------------------------------------------------------------

bool Form4::KeyDown(int key)
{
    App& a = app();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        SelectStockItem();
        return true;
    case Qt::Key_Escape:
    case Qt::Key_F10:
        LeaveStockSelector();
        return true;
    case Qt::Key_Left:
        DuplicateC10Click();
        return true;
    case Qt::Key_Right:
        DuplicateC9Click();
        return true;
    case Qt::Key_F2:
        PrintOrder(a);
        return true;
    case Qt::Key_F4:
        // After this call only the local App reference is used, because leaving may have unloaded
        // the selector. The touch screen is looked up again from the shared state; F9 works the
        // same way.
        LeaveStockSelector();
        if (auto* touch = qobject_cast<TouchScreen*>(a.state().ActiveTouchScreen.data()))
            touch->ShowMainMenu();
        return true;
    case Qt::Key_F5:
        ShowTransactionManager();
        return true;
    case Qt::Key_F6:
        CyclePriceGroup();
        return true;
    case Qt::Key_F9:
        LeaveStockSelector();
        if (auto* touch = qobject_cast<TouchScreen*>(a.state().ActiveTouchScreen.data()))
            touch->ShowNonInventoryItems();
        return true;
    case Qt::Key_F11:
        OpenScheduleFromSelector();
        return true;
    case Qt::Key_F12:
        FinishFromStockSelector();
        return true;
    default:
        return false;
    }
}

// Sees events of the controls before they do. Returning true consumes the event, returning false
// lets the control handle it, so each early return decides who gets the key.
bool Form4::eventFilter(QObject* watched, QEvent* event)
{
    // SelectStockItem reads this flag to tell Enter in the empty entry box from Enter elsewhere.
    // For the search box, selecting the text waits until the event loop runs again, as the mouse
    // press that gave the focus would otherwise clear the selection.
    if (event->type() == QEvent::FocusIn && watched == Text18)
        app().state().EntryBoxHasFocus = 1;
    else if (event->type() == QEvent::FocusOut && watched == Text18)
        app().state().EntryBoxHasFocus = 0;
    else if (event->type() == QEvent::FocusIn && watched == Text14 && app().state().SkipSelectOnFocus != 1)
        QTimer::singleShot(0, Text14, &QLineEdit::selectAll);
    if (event->type() == QEvent::Enter && (watched == Command9 || watched == Command10)
        && app().state().TooltipsAllowed == 1) {
        // The tip is made from the step text and the name of the search field chosen at that
        // moment; without a chosen row only the step text remains.
        QListWidgetItem* field = List1->currentItem();
        static_cast<QWidget*>(watched)->setToolTip(app().text(watched == Command9 ? 1493 : 1492) + QLatin1Char(' ')
                                                   + (field ? field->text() : QString()));
    }

    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const int key = k->key();
        if (chooserOpen()) {
            // While the chooser waits only its buttons work.
            return key >= Qt::Key_F1 && key <= Qt::Key_F12;
        }
        // A button with the focus takes its own Enter; the search box keeps its arrows.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
            && qobject_cast<QAbstractButton*>(watched) && watched != Command1)
            return false;
        // In the search box Left and Right move the text cursor. In the other controls that reach
        // KeyDown they step through the records.
        if ((key == Qt::Key_Left || key == Qt::Key_Right) && watched == Text14)
            return false;
        // Combinations with Ctrl or Alt are left to the control, so shortcuts for copying or for a
        // button's underlined letter keep working.
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        if (KeyDown(key))
            return true;
    }
    return Form::eventFilter(watched, event);
}

// Takes the keys that reach the window itself, for instance when no child has the focus. While the
// chooser waits they are passed to the base class unhandled.
void Form4::keyPressEvent(QKeyEvent* event)
{
    if (!chooserOpen() && KeyDown(event->key()))
        return;
    Form::keyPressEvent(event);
}

} // namespace qv
