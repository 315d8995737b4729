/*
 * Runs the sales schedule window: it builds the journal canvas with its item count and scan box,
 * and moves the operator between the schedule, the sale screens and Transaction Details. Drawing
 * is passed to ScheduleJournal, and keys and activation to ScheduleSaleMode. Both ways out,
 * LeaveSalesSchedule and PreCommand83, first bring back the sale screen mode noted in
 * ScheduleReturnMode, then clear the flags of the finished step. The auto-return setting is read
 * from the database and kept per sale, so most lines need no query.
 */
#include "sale/items/Form56.h"

#include "core/ScreenScaling.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/ports/GroupEditorWindow.h"
#include "core/ports/StockSelector.h"
#include "core/ports/TransactionDetails.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "platform/PrintCanvas.h"
#include "platform/Statement.h"
#include "sale/items/KeptForSale.h"
#include "sale/items/PriceComputer.h"
#include "sale/schedule/ScheduleSaleMode.h"
#include "sale/tools/SaleStateDiagnostics.h"
#include "sale/touch/TouchScreen.h"
#include "sale/items/LineDefaults.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>
#include <utility>

namespace qv {

Form56::Form56(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Form56"));
    setWindowTitle(QStringLiteral("Sales Schedule"));
    setTwipGeometry(0, 0, 9600, 7200);

    Label1 = new QLabel(QStringLiteral("Ordered Items"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    setTwipGeometry(Label1, 120, 60, 2800, 300);

    ScheduleCanvas = new CanvasView(this);
    ScheduleCanvas->setObjectName(QStringLiteral("ScheduleCanvas"));
    // Under the buttons along the top (Auto, Print Order), over the entry row.
    setTwipGeometry(ScheduleCanvas, 120, 540, 9360, 5520);

    Label5 = new QLabel(QStringLiteral("0"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTwipGeometry(Label5, 120, 6220, 900, 300);
    Label6 = new QLabel(QStringLiteral("items"), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    setTwipGeometry(Label6, 1080, 6220, 900, 300);

    ScheduleScanBox = new QLineEdit(this);
    ScheduleScanBox->setObjectName(QStringLiteral("Text18"));
    setTwipGeometry(ScheduleScanBox, 2100, 6180, 3000, 360);

    Command1 = new QPushButton(QStringLiteral("&TouchScreen [F11]"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    setTwipGeometry(Command1, 5300, 6120, 2200, 480);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    Command3 = new QPushButton(this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setFlat(true);
    Command3->setFocusPolicy(Qt::NoFocus);
    setTwipGeometry(Command3, 0, 0, 120, 120);
    // The explicit this is needed because the constructor's parameter app hides the method of the
    // same name.
    connect(Command3, &QPushButton::clicked, this,
            [this] { ShowStateFlagsSchedule(this->app(), ScheduleCanvas->canvas()); });
    // The close box is TouchScreen [F11]: back to the sale screen.
    setCloseBoxAction([this] { LeaveSalesSchedule(); });
    setProperty("fillsScreen", true);

    // The schedule's own sale mode: its entry controls, scan entry, keys and activation.
    m_saleMode = new ScheduleSaleMode(*this);

    // Made after the canvas, which it draws on, and before Form_Load, which prints the headings
    // through it.
    m_journal = std::make_unique<ScheduleJournal>(app, ScheduleCanvas->canvas());
    m_journal->onItemCountChanged = [this](double count) {
        Label5->setText(NumberText::general(count));
        // Picks singular or plural: a count of exactly 1 gives text 493, while 0, 2 or 1.5 give
        // text 1061.
        Label6->setText(this->app().text(count == 1 ? 493 : 1061));
    };
    m_journal->onCleared = [this] { Label1->hide(); };
}

Form56::~Form56() = default;

void Form56::Form_Load()
{
    ScaleFormToScreen(app(), *this);
    if (!app().state().LanguageIsDefault) {
        setWindowTitle(app().text(223));
        Label1->setText(app().text(691));
        Label6->setText(app().text(1061));
        Command1->setText(app().text(25));
    }
    app().state().ScheduleLoaded = 1;
    // The canvas is wiped before the headings go on; the other way round they would be lost.
    ScheduleCanvas->canvas().Cls();
    Form56PrintHeaders();
}

void Form56::Form56PrintHeaders()
{
    m_journal->Form56PrintHeaders();
}

void Form56::PrintFormEUROHeaders()
{
    m_journal->PrintFormEUROHeaders();
}

void Form56::PrintFormDUALHeaders()
{
    m_journal->PrintFormDUALHeaders();
}

namespace {

// Auto-return, read once a sale.
struct KeptAutoReturn : KeptForSale<bool>
{
};

KeptAutoReturn& keptAutoReturn(App& app)
{
    return app.kept<KeptAutoReturn>();
}

} // namespace

// Answers from the kept value while it serves the sale in hand, and otherwise reads the database,
// which also renews the kept value.
bool Form56::AutoReturnToTouch() const
{
    KeptAutoReturn& kept = keptAutoReturn(app());
    if (kept.serves(app()))
        return kept.value;
    return readAutoReturn();
}

bool Form56::readAutoReturn() const
{
    bool on = false;
    try {
        Database& db = databaseFor(app(), QStringLiteral("Global"));
        Statement& s = keptStatement(db, QStringLiteral("SELECT \"AutoReturn\" FROM \"Global\" ORDER BY rowid LIMIT 1"));
        const StatementRowsDropped reset(s);
        // No row in the table counts as off, and that answer is kept like a stored one. Only a
        // database error leaves nothing kept.
        on = s.step() && variantFlag(s.value(0));
    } catch (const DbError&) {
        // Not kept: the next line tries again.
        keptAutoReturn(app()).sale.reset();
        return false;
    }
    keptAutoReturn(app()).keep(app(), on);
    return on;
}

// Replaces the kept value at once, so the next line follows the new setting without another read.
void Form56::AutoReturnStored(bool on)
{
    keptAutoReturn(app()).keep(app(), on);
}

void Form56::LeaveSalesSchedule()
{
    RuntimeState& s = app().state();
    // Only 1, 4 and 56 are taken as a mode to go back to; with another value the current mode
    // stands. The note is cleared either way, so it serves one return.
    if (s.ScheduleReturnMode == 1 || s.ScheduleReturnMode == 4 || s.ScheduleReturnMode == 56)
        s.SaleScreenMode = s.ScheduleReturnMode;
    s.ScheduleReturnMode = 0;

    // A line open in the Price Computer is left unstored, as its Back leaves it.
    if (SaleLine::PriceComputerPort* pc = loadedPort<SaleLine::PriceComputerPort>(app());
        pc && pc->lineWindow().isVisible())
        pc->leaveUnstoredLine();
    s.SuppressAutoReturn = 0;
    s.LogInPriceComputerPass = 0;
    // While a transaction is being regenerated no sale screen is brought up, and TransDetailsOpen
    // and ReturnViaSchedule keep their values.
    if (s.RegeneratingTransaction == 1)
        return;
    s.TransDetailsOpen = 0;

    // Mode 4 goes back to the stock selector, and other modes to the active touch screen. If the
    // window wanted is not loaded, no screen is handed over to.
    if (s.SaleScreenMode == 4) {
        lower();
        if (StockSelector* selector = loadedPort<StockSelector>(app())) {
            app().show(selector->selectorWindow());
            app().handOver(selector->selectorWindow(), selector->entryBox());
        }
    } else if (TouchScreen* touch = qobject_cast<TouchScreen*>(s.ActiveTouchScreen.data())) {
        // Must be read before the mode is overwritten with 1 below. Coming back with mode 56, this
        // is true, and GroupJustLoaded is set further down even without ResumeToTouchScreen.
        const bool fromSchedule = s.SaleScreenMode == 56;
        // The touch screen is the sale screen before it shows: its activation loads the
        // item page of the sale screen in force.
        s.SaleScreenMode = 1;
        app().show(*touch);
        lower();
        touch->setEnabled(true);
        s.SaleGridVisible = 0;
        if (touch->Command84)
            touch->Command84->setText(LineDefaults::autoEntryMode(app()) ? app().text(27) : app().text(68));
        if (GroupEditorWindow* groups = asGroupEditor(s.ActiveGroupsForm.data()))
            groups->MenuCaptions();
        if (fromSchedule || s.ResumeToTouchScreen == 1)
            s.GroupJustLoaded = 1;
        app().handOver(*touch, touch->Text18);
    }
    s.ReturnViaSchedule = 0;
}

// Restores the sale screen mode even when Done is then refused for want of lines. Past that check
// it resets the details flags, empties the current item and the Price Computer's quantity, and
// only then opens Transaction Details.
void Form56::PreCommand83()
{
    App& a = app();
    RuntimeState& s = a.state();
    if (s.ScheduleReturnMode == 1 || s.ScheduleReturnMode == 4 || s.ScheduleReturnMode == 56) {
        s.SaleScreenMode = s.ScheduleReturnMode;
        s.ScheduleReturnMode = 0;
    }
    if (s.TransactionHasLines == 0) {
        a.message(1277, Icon::Exclamation);
        return;
    }
    s.SuppressAutoReturn = 0;
    s.LogInPriceComputerPass = 0;
    s.TransDetailsFilled = 0;
    s.TransDetailsOpen = 0;
    // Moves the keyboard off the scan box before that box is hidden, so Qt does not have to choose
    // the next control for it.
    Command1->setFocus();
    PriceComputer::clearCurrentItem(s);
    if (SaleLine::PriceComputerPort* pc = loadedPort<SaleLine::PriceComputerPort>(a))
        pc->clearQuantity();
    ScheduleScanBox->hide();
    port<TransactionDetails>(a).OpenFromDone();
    // Set once OpenFromDone has returned, so code running inside that call still sees the earlier
    // value.
    s.DetailsFromScheduleDone = 1;
}

void Form56::Form_Activate()
{
    m_saleMode->Form_Activate();
}

void Form56::ToggleTransManagerMode()
{
    m_saleMode->Command4_Click();
}

void Form56::keyPressEvent(QKeyEvent* event)
{
    // The sale mode has first claim on a key. One it handles stops here, so the base form does not
    // act on it a second time.
    if (m_saleMode->KeyDown(event->key(), nullptr))
        return;
    Form::keyPressEvent(event);
}

PrintCanvas& Form56::scheduleCanvas()
{
    return m_journal->canvas();
}

// ---- A line opened on the schedule ------------------------------------------------------

void Form56::waitForLine()
{
    // Once the Price Computer has been shown in the sale, the schedule stays as it is.
    if (app().state().PriceComputerShown != 1)
        setEnabled(false);
}

void Form56::showAfterStockedLine()
{
    app().show(*this);
}

// Shows the schedule first and gives the scan box the keyboard last, after any mode switch, so the
// next item can be scanned straight away. With forcedMode the Auto/Man mode is toggled on the way.
void Form56::backAfterLine(bool forcedMode)
{
    App& a = app();
    a.show(*this);
    SaleLine::colourEntryBox(ScheduleScanBox, false);
    if (forcedMode)
        ToggleTransManagerMode();
    a.handOver(*this, ScheduleScanBox);
}

} // namespace qv
