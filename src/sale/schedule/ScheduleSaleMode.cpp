#include "sale/schedule/ScheduleSaleMode.h"

#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/ports/TillWindow.h"
#include "platform/Database.h"
#include "printing/TransactionPrinting.h"
#include "sale/items/Form55.h"
#include "sale/items/SaleLine.h"
#include "sale/items/Form56.h"
#include "sale/items/PriceComputer.h"
#include "sale/selector/Form4.h"
#include "sale/tools/SelectItemChooser.h"
#include "sale/touch/ItemQuery.h"
#include "sale/touch/ScannedItem.h"
#include "sale/touch/TouchScreen.h"
#include "sale/items/LineDefaults.h"

#include <QCheckBox>
#include <QEvent>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

namespace qv {

namespace {

void setWhite(QLineEdit* box)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, QColor(255, 255, 255));
    box->setPalette(p);
}

// The sales' store (its file or server) once a stored sale was seen in it. Kept by the
// application: it outlives the schedule, which each sale's end unloads.
struct SaleStoredIn
{
    QString path;
};

QString& saleStoredIn(App& app)
{
    return app.kept<SaleStoredIn>().path;
}

} // namespace

ScheduleSaleMode::ScheduleSaleMode(Form56& schedule)
    : QObject(&schedule)
    , m_schedule(schedule)
    , m_app(schedule.app())
    , m_query(std::make_unique<ItemQuery>(schedule.app()))
{
    Form56& f = schedule;
    const auto button = [&f](const QString& name, const QString& text, double l, double t, double w) {
        auto* b = new QPushButton(text, &f);
        b->setObjectName(name);
        b->setAutoDefault(false);
        Form::setTwipGeometry(b, l, t, w, 480);
        return b;
    };
    // The entry part beside the scan box, along the bottom and the top of the journal.
    Command83 = button(QStringLiteral("Command83"), QStringLiteral("Done [F12]"), 7600, 6120, 1800);
    // Auto-return has the room of its longest caption ("Ritorno automatico") before the totals.
    Command4 = button(QStringLiteral("Command4"), QStringLiteral("&Auto"), 3000, 0, 1000);
    Command6 = button(QStringLiteral("Command6"), QStringLiteral("Print Order - [F2]"), 4100, 0, 1900);
    Check1 = new QCheckBox(QStringLiteral("Auto-return"), &f);
    Check1->setObjectName(QStringLiteral("Check1"));
    Form::setTwipGeometry(Check1, 6100, 60, 1700, 330);
    Text17 = new QLineEdit(&f);
    Text17->setObjectName(QStringLiteral("Text17"));
    Text16 = new QLineEdit(&f);
    Text16->setObjectName(QStringLiteral("Text16"));
    for (QLineEdit* b : {Text17, Text16}) {
        b->setReadOnly(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAlignment(Qt::AlignRight);
    }
    Form::setTwipGeometry(Text17, 7850, 40, 780, 330);
    Form::setTwipGeometry(Text16, 8680, 40, 800, 330);
    Text17->setToolTip(QStringLiteral("Excl tax"));
    Text16->setToolTip(QStringLiteral("Incl tax"));

    Chooser = new SelectItemChooser(schedule.app(), f, QStringLiteral("Frame7"));
    Frame7 = Chooser->Frame;
    auto* frame8 = new QFrame(&f);
    frame8->setObjectName(QStringLiteral("Frame8"));
    frame8->setAutoFillBackground(true);
    Form::setTwipGeometry(frame8, 3000, 3000, 3600, 900);
    Label4 = new QLabel(QStringLiteral("Price A"), frame8);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setAlignment(Qt::AlignCenter);
    Form::setTwipGeometry(Label4, 120, 300, 3360, 300);
    frame8->hide();

    App& a = m_app;
    if (!a.state().LanguageIsDefault) {
        Command83->setText(a.text(26));
        Command6->setText(a.text(69));
        Check1->setText(a.text(692));
        Text17->setToolTip(a.text(685));
        Text16->setToolTip(a.text(686));
    }
    Command4->setText(a.text(LineDefaults::autoEntryMode(a) ? 27 : 68));
    Check1->setChecked(f.AutoReturnToTouch());

    connect(Command83, &QPushButton::clicked, this, [this] { m_schedule.PreCommand83(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { PrintOrder(m_app); });
    connect(Check1, &QCheckBox::clicked, this, [this](bool on) {
        setAutoReturn(on);
        // The scan box has the keyboard again for the next code.
        m_schedule.ScheduleScanBox->setFocus();
    });
    connect(f.ScheduleScanBox, &QLineEdit::textEdited, this, [this] { m_app.state().SuppressAutoReturn = 1; });
    // The entry part comes and goes with the scan box: shown in the sale mode, hidden
    // while the window is only the journal.
    f.ScheduleScanBox->installEventFilter(this);
    setEntryPartVisible(!f.ScheduleScanBox->isHidden());
}

ScheduleSaleMode::~ScheduleSaleMode() = default;

void ScheduleSaleMode::setEntryPartVisible(bool visible)
{
    for (QWidget* w : QList<QWidget*>{Command83, Command4, Command6, Check1, Text17, Text16})
        w->setVisible(visible);
}

bool ScheduleSaleMode::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_schedule.ScheduleScanBox) {
        switch (event->type()) {
        case QEvent::ShowToParent:
            setEntryPartVisible(true);
            break;
        case QEvent::HideToParent:
            setEntryPartVisible(false);
            break;
        case QEvent::FocusIn:
            m_app.state().EntryBoxHasFocus = 1;
            break;
        case QEvent::FocusOut:
            m_app.state().EntryBoxHasFocus = 0;
            break;
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(event);
            if (!(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && KeyDown(k->key(), watched))
                return true;
            break;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ScheduleSaleMode::setAutoReturn(bool on)
{
    try {
        databaseFor(m_app, QStringLiteral("Global"))
            .exec(QStringLiteral("UPDATE \"Global\" SET \"AutoReturn\" = ?"), {on ? 1 : 0});
        m_schedule.AutoReturnStored(on);
    } catch (const DbError&) {
        Check1->setChecked(!on);
        m_app.message(1277, Icon::Exclamation);
    }
}

void ScheduleSaleMode::restoreMode()
{
    RuntimeState& s = m_app.state();
    if (s.ScheduleReturnMode == 1 || s.ScheduleReturnMode == 4 || s.ScheduleReturnMode == 56)
        s.SaleScreenMode = s.ScheduleReturnMode;
    s.ScheduleReturnMode = 0;
}

void ScheduleSaleMode::showTotals()
{
    Text17->setText(formatMoney(m_app, m_app.state().RunningExclTax));
    Text16->setText(formatMoney(m_app, m_app.state().RunningTotal));
}

// ---- Switching in --------------------------------------------------------------------------

void ScheduleSaleMode::SwitchToSalesSchedule(App& app)
{
    RuntimeState& s = app.state();
    s.SuppressAutoReturn = 1;
    s.SaleScreenMode = 56;
    Form56& schedule = app.form<Form56>();
    schedule.ScheduleScanBox->show();
    schedule.Command1->setText(app.text(25));
    app.show(schedule);
    schedule.repaint();
    app.handOver(schedule, schedule.ScheduleScanBox);
    if (QWidget* touch = s.ActiveTouchScreen.data())
        touch->hide();
}

// ---- Activation ----------------------------------------------------------------------------

void ScheduleSaleMode::Form_Activate()
{
    App& a = m_app;
    RuntimeState& s = a.state();
    setWhite(m_schedule.ScheduleScanBox);
    m_schedule.Command1->setText(a.text(s.ScheduleReturnMode == 4 || s.SaleScreenMode == 4 ? 131 : 25));
    Command4->setText(a.text(LineDefaults::autoEntryMode(a) ? 27 : 68));
    Check1->setChecked(m_schedule.AutoReturnToTouch());
    if (Form55* pc = a.loadedForm<Form55>())
        pc->PlacePriceComputer();

    // Second stage.
    if (s.SaleScreenMode == 56)
        s.PriceComputerAuto = 0;
    showTotals();
    // Whether a sale is stored decides the return below. Once one was seen in the sales'
    // store it stays so: sales are only added while the tills run (Utility replaces the
    // data only with every till gone), and the till's own completion keeps the last
    // number it stored. So the store is asked until it holds a sale, not at every
    // activation; another store (the shop moved to its server or back) is asked again.
    bool stored = false;
    if (s.TransactionKind != 4) {
        try {
            Database& sales = databaseFor(a, QStringLiteral("Summary"));
            QString& seenIn = saleStoredIn(a);
            stored = !seenIn.isEmpty() && seenIn == sales.path();
            if (!stored) {
                const QVariant last =
                    sales.scalar(QStringLiteral("SELECT \"RefNumber\" FROM %1 ORDER BY \"RefNumber\" DESC LIMIT 1")
                                     .arg(quoteIdentifier(QStringLiteral("Summary"))));
                if (last.isValid() && !last.isNull()) {
                    s.LastSummaryRefNumber = last.toInt();
                    seenIn = sales.path();
                    stored = true;
                }
            }
        } catch (const std::exception&) {
            stored = false;
        }
    }
    // The window is only the journal of a touch-screen or Stock Selector sale.
    if (stored && (s.SaleScreenMode == 1 || s.SaleScreenMode == 4))
        return;
    if (s.TransCompleteShown == 1) {
        s.TransCompleteShown = 0;
        return;
    }
    if (stored && s.StartupModeText == a.text(1070) && s.SaleScreenStarted == 0)
        s.SaleScreenMode = 56;
    // Before a log-in chose a sale screen (or before the first sale was stored), the
    // schedule hands the operator on by itself unless something was typed into it or it
    // was switched to.
    if (s.SaleScreenMode != 56 && s.StockSelectorDone == 0 && Check1->isChecked() && s.SuppressAutoReturn == 0) {
        if (s.TransDetailsOpen != 1) {
            s.TransDetailsFilled = 0;
            m_schedule.LeaveSalesSchedule();
        }
        s.TransDetailsOpen = 0;
        return;
    }
    s.StockSelectorDone = 0;
    m_schedule.setEnabled(true);
    showTillOnFirstSaleScreen(a, m_schedule, m_schedule.ScheduleScanBox);
}

// ---- Scan entry ----------------------------------------------------------------------------

bool ScheduleSaleMode::chooserOpen() const
{
    return Chooser->open();
}

void ScheduleSaleMode::ScheduleLookUpEntry()
{
    if (m_lookingUp || chooserOpen())
        return;
    const QScopedValueRollback<bool> reset(m_lookingUp, true);
    App& a = m_app;
    RuntimeState& s = a.state();
    QLineEdit* box = m_schedule.ScheduleScanBox;
    const QString code = box->text();
    if (code.isEmpty())
        return;
    s.SaleScreenMode = 56;
    s.LogInPriceComputerPass = 0;

    // While the chooser waits, only its own buttons work.
    const QList<QWidget*> locks{box, m_schedule.Command1, Command83, Command4, Command6, Check1};
    switch (Chooser->lookUp(*m_query, code, locks, Command4, [this] { Command4_Click(); })) {
    case LookUpResult::Nothing:
        return;
    case LookUpResult::NotFound:
        box->setFocus();
        box->selectAll();
        holdFailedCode(box);
        return;
    case LookUpResult::ShowPriceComputer:
        break;
    }
    showTotals();
    box->clear();
    SaleLine::sell(a);
}

void ScheduleSaleMode::Command4_Click()
{
    App& a = m_app;
    RuntimeState& s = a.state();
    restoreMode();
    const bool toAuto = Command4->text() != a.text(27);
    Command4->setText(a.text(toAuto ? 27 : 68));
    LineDefaults::setAutoEntryMode(a, toAuto);
    if (Form55* pc = a.loadedForm<Form55>())
        pc->PlacePriceComputer();
    s.TransManagerMode = toAuto ? QStringLiteral("Auto") : QStringLiteral("Man");
    m_schedule.ScheduleScanBox->setFocus();
}

void ScheduleSaleMode::CyclePriceGroup()
{
    bool stepped = false;
    const QString level = Form4::StepStationPriceGroup(m_app, &stepped);
    if (stepped)
        Label4->setText(level);
    QWidget* frame8 = Label4->parentWidget();
    frame8->show();
    frame8->raise();
    m_schedule.repaint();
    QEventLoop loop;
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    frame8->hide();
}

bool ScheduleSaleMode::KeyDown(int key, QObject* from)
{
    RuntimeState& s = m_app.state();
    // Any key on the schedule: Transaction Details opens its keypad at its tender box.
    s.OpenTenderKeypad = 1;
    if (chooserOpen())
        return key >= Qt::Key_F1 && key <= Qt::Key_F12;
    switch (key) {
    case Qt::Key_F2:
        PrintOrder(m_app);
        return true;
    case Qt::Key_F6:
        CyclePriceGroup();
        return true;
    case Qt::Key_F10:
    case Qt::Key_F11:
        m_schedule.LeaveSalesSchedule();
        return true;
    case Qt::Key_F12:
        m_schedule.PreCommand83();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter after typing in the scan box looks the code up; with an empty scan box
        // that has the focus it does nothing; anywhere else it leaves the schedule.
        if (from == m_schedule.ScheduleScanBox) {
            ScheduleLookUpEntry();
            return true;
        }
        if (qobject_cast<QAbstractButton*>(from))
            return false;
        m_schedule.LeaveSalesSchedule();
        return true;
    default:
        return false;
    }
}

} // namespace qv
