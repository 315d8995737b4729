#include "shell/Form7.h"

#include "checkout/Form18.h"
#include "core/Backup.h"
#include "core/ExitProgram.h"
#include "core/Form6.h"
#include "core/IPBox.h"
#include "core/ScreenScaling.h"
#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Controls.h"
#include "platform/Sound.h"
#include "printing/Form21.h"
#include "sale/items/Form55.h"
#include "sale/items/Form56.h"
#include "sale/items/SaleLine.h"
#include "sale/schedule/ScheduleSaleMode.h"
#include "sale/selector/Form4.h"
#include "sale/touch/TouchScreen.h"
#include "settings/Form5.h"
#include "shell/Form7Shared.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QTime>
#include <QTimer>
#include <QToolButton>

#include <optional>
#include <utility>

namespace qv {

namespace {

// The station that left a transaction listed in the number box.
constexpr int LeftAtRole = Qt::UserRole + 1;

} // namespace

using form7::stockSelector;
using form7::touchScreen;

namespace {

// Flag 1 around the manager's selection of an open sale and its update of the sale's
// details, on the folder: its file, as every update of the open-sale lines there takes it.
// On the shop's server the selection only reads and claims the number, and the update
// writes only the selected sale's own rows, which their row locks keep apart from any
// other station's: no flag is taken there (held at session level between every two sales,
// it cost a round trip and kept the windowed tills waiting on each other). Empty where
// none is taken; false inside when the operator gave up waiting for it.
std::optional<InterlockHold> flagOneOnTheFolder(App& a)
{
    std::optional<InterlockHold> flag1;
    if (a.state().ServerInUse != 1)
        flag1.emplace(a, 1);
    return flag1;
}

// "Transaction %1 could not be chosen, so transaction %2 stays in hand ..."
constexpr int ChoiceUnreadText = 2865;

} // namespace

Form4* form7::stockSelector(App& app)
{
    return app.loadedForm<Form4>();
}

TouchScreen* form7::touchScreen(App& app)
{
    return qobject_cast<TouchScreen*>(app.state().ActiveTouchScreen.data());
}

Form7::Form7(App& app)
    : Form(app)
    , m_lines(std::make_unique<OpenSaleLines>(app))
{
    setObjectName(QStringLiteral("Form7"));
    buildControls();
    // The window is left by OK or the exit picture, never by its close box.
    refuseCloseBox();
    RuntimeState& s = app.state();
    s.JobCostingNoticePending = 0;
}

Form7::~Form7() = default;

// ---- Load and activation --------------------------------------------------------------------

std::optional<int> Form7::firstLineNumber()
{
    std::optional<QList<OpenSaleLines::OpenLine>> lines;
    return firstLineNumber(lines);
}

std::optional<int> Form7::firstLineNumber(std::optional<QList<OpenSaleLines::OpenLine>>& lines)
{
    // Only a look: the line a selection stands on stays where it is, so that Update
    // Details still writes to the transaction the operator selected (and never into the
    // first line of another one after a click on Job Costing, the wizard or the exit).
    try {
        lines = m_lines->read();
    } catch (const DbError& e) {
        lines.reset();
        logDroppedFailure(e);
    }
    return firstNumberOf(lines);
}

std::optional<int> Form7::firstNumberOf(const std::optional<QList<OpenSaleLines::OpenLine>>& lines)
{
    // A sale another till left is never the one the window stands on by itself: it is
    // listed by its station's name, for the operator to choose.
    if (const std::optional<OpenSaleLines::OpenLine> first = lines ? SimultaneousTransactions::firstOwn(*lines) : std::nullopt)
        return first->stn;
    return std::nullopt;
}

void Form7::Form_Load()
{
    App& a = app();
    RuntimeState& s = a.state();
    const std::optional<int> first = firstLineNumber(m_loadedLines);
    // For an activation in the same pass only (a showing right after the load): one later
    // reads afresh.
    QTimer::singleShot(0, this, [this] { m_loadedLines.reset(); });
    if (first && *first > 0) {
        s.ScheduleLoaded = 1;
        if (s.TillShownThisSession == 1)
            AllowActionOnOldRecords = 1;
    }
    if (!first)
        s.TemporaryEmptyAtLoad = 1;

    step([&] { ScaleFormToScreen(a, *this); });
    if (s.LanguageIsDefault == 0)
        applyLanguageTexts();
    Label5->setText(a.text(s.RemoteDataInUse == 1 ? 1017 : 679));
    if (QWidget* touch = s.ActiveTouchScreen.data())
        touch->setEnabled(false);

    List1->clear();
    QStringList names;
    step([&] { names = userNames(a); });
    while (names.size() < UserCount)
        names << QString();
    List1->addItems(names);

    bool levelsOn = true;
    step([&] { levelsOn = a.settings().flag(QStringLiteral("InventoryLevelsOn")); });
    if (!levelsOn && s.InventoryLevelsWarned == 0) {
        a.message(1221, Icon::Exclamation);
        s.InventoryLevelsWarned = 1;
    }
    s.TillShownThisSession = 0;
    if (s.TransactionKind == 4) {
        Option4->setChecked(true);
        Option4_Click();
    }
}

void Form7::Form_Activate()
{
    if (m_inActivation)
        return;
    const QScopedValueRollback<bool> done(m_inActivation, true);
    activationSteps();
}

bool Form7::logInDue() const
{
    bool force = false;
    step([&] { force = app().settings().flag(QStringLiteral("ForceLoginEachTransaction")); });
    return force || app().state().LogInPending == 1;
}

void Form7::unloadSchedule()
{
    step([&] { app().unload<Form56>(); });
}

void Form7::activationSteps()
{
    App& a = app();
    RuntimeState& s = a.state();
    Settings& set = a.settings();

    // 1-3: wizard start, manager, options, accounting status
    Frame5->setVisible(s.WizardActive == 0);
    Image101->setVisible(s.WizardActive == 0);
    // A help ended on another window leaves no topic being chosen here.
    if (s.WizardActive == 0)
        Frame2->setEnabled(true);
    if (s.SimulTransEnabled == 1)
        Command5->setEnabled(true);
    if (s.TransactionOpen == 0 && s.SaleScreenMode != 56)
        unloadSchedule();
    Option1->setEnabled(s.TransactionOpen != 1);
    Option4->setEnabled(s.TransactionOpen != 1);
    Image3->setVisible(s.ScheduleLoaded == 0);
    // The outside accounting interface is not part of this system: its status reads
    // "DISABLED" whenever it is shown.
    Label9->setVisible(s.SageStatusHidden != 1);
    Label9->setText(app().text(2539));
    Check1->setChecked(false);

    // 4: Auto Trans Manager from this station's record
    Check2Hold = Check2->isChecked() ? 1 : 0;
    bool autoOn = false;
    step([&] { autoOn = set.flag(QStringLiteral("AutoTransManagerOn")); });
    setCheck2ByProgram(s.SimulTransEnabled == 1 && autoOn);

    // 5-8: log-in controls
    bool free = false;
    bool byPassword = false;
    bool byName = false;
    bool force = false;
    step([&] {
        byPassword = set.flag(QStringLiteral("AccessModePassword"));
        byName = set.flag(QStringLiteral("AccessModeUserName"));
        free = set.flag(QStringLiteral("AccessModeFree"));
        force = set.flag(QStringLiteral("ForceLoginEachTransaction"));
    });
    if (free || force)
        Command3->setEnabled(false);
    else
        Command3->setEnabled(!s.CurrentUserName.isEmpty());
    List1->clearSelection();
    List1->setCurrentRow(-1);
    Text1->clear();
    s.SecurityLevel = byPassword ? 2 : byName ? 1 : 0;
    step([&] {
        if (set.flag(QStringLiteral("CashRoundingUp")))
            s.CashRoundingMode = 1;
        else if (set.flag(QStringLiteral("CashRoundingDown")))
            s.CashRoundingMode = 2;
        else if (set.flag(QStringLiteral("CashRoundingNearest")))
            s.CashRoundingMode = 3;
        else
            s.CashRoundingMode = 0;
    });
    const bool due = force || s.LogInPending == 1;
    if (s.SecurityLevel == 2) {
        List1->setEnabled(false);
        Label1->setEnabled(false);
        Text1->setEnabled(due);
        Label2->setEnabled(due);
    } else if (s.SecurityLevel == 1) {
        // User Name access: the name is chosen, no password is asked (that is the
        // User Password access).
        List1->setEnabled(due);
        Label1->setEnabled(due);
        Text1->setEnabled(false);
        Label2->setEnabled(false);
    } else {
        for (QWidget* w : {static_cast<QWidget*>(List1), static_cast<QWidget*>(Label1), static_cast<QWidget*>(Text1),
                           static_cast<QWidget*>(Label2)})
            w->setEnabled(false);
    }

    // 9-10
    if (QWidget* touch = s.ActiveTouchScreen.data())
        touch->repaint();
    Command1->setFocus();
    // A title and footers typed for one sale are that sale's: the next one starts from the
    // defaults of its type.
    if (Form21* titles = a.loadedForm<Form21>())
        a.unload(*titles);
    s.CustomTitlesSet = 0;
    repaint();
    if (s.MenuClosedToSaleScreen == 0 && s.LogInAfterTransaction == 0 && s.SaleScreenMode != 56)
        unloadSchedule();
    s.MenuClosedToSaleScreen = 0;
    s.LogInAfterTransaction = 0;

    // 11: transaction number. The first open line, read once for this step and the next
    // (by the load when it came just before) and kept for OK, until this window writes a
    // line (a selection and a number taken only claim).
    std::optional<QList<OpenSaleLines::OpenLine>> shown = std::exchange(m_loadedLines, std::nullopt);
    const std::optional<int> firstLine = shown ? firstNumberOf(shown) : firstLineNumber(shown);
    m_lines->keep(std::move(shown));
    if (s.CurrentStn < 1) {
        const std::optional<int>& first = firstLine;
        if (!first || *first == 0)
            IssueNewTrans = 1;
        PopulateF7Combo1();
        // The first transaction listed that is not one another till left: OK never
        // begins a sale under that one's number.
        QString offered;
        for (int i = 0; i < Combo1->count() && offered.isEmpty(); ++i)
            if (!Combo1->itemData(i, LeftAtRole).isValid())
                offered = Combo1->itemText(i);
        showNumber(offered);
        s.CurrentStn = 1;
    } else {
        if (firstLine)
            showNumber(QString::number(*firstLine));
        Combo1_Click(false);
        keepOwnTransaction();
    }

    // 12: open lines
    if (const std::optional<int>& first = firstLine) {
        if (*first <= 0) {
            Frame3->hide();
        } else if (Check2->isChecked()) {
            Command4_Click();
            Frame3->hide();
            Command1->setFocus();
        } else {
            // An open sale no running till holds (on the folder or the shop's server: one
            // left by a till that ended or died with it open) is offered to the till that
            // comes up here, so that it is finished and not forgotten: shown as the
            // transaction in hand, the keyboard on New. OK takes it up, and a sale taken up
            // comes back on the Sales Schedule holding the keyboard, its lines re-posted
            // (the schedule shows what the sale holds so far). Enter on New, then OK,
            // begins a sale of the till's own on its sale screen instead.
            Frame3->show();
            s.RefNumberOnResume = 1;
            s.ResumedAtLogIn = 1;
            showNumber(QString::number(*first));
            Combo1_Click(false);
            if (s.ShowAllDetailsOn == 1 && !Check3->isChecked()) {
                Check3->setChecked(true);
                Check3_Click();
            }
            Command4->setFocus();
        }
        if (s.SaleScreenMode != 56)
            unloadSchedule();
        return;
    }

    // 13: no open line
    if (AllowActionOnOldRecords == 1) {
        Frame3->show();
    } else {
        Frame3->hide();
        Command4->setEnabled(true);
    }
    if (s.SimulTransChecked == 0) {
        setCheck2ByProgram(false);
        Check2->setEnabled(false);
        Command7->setEnabled(false);
    }
    if (s.SaleScreenMode != 56)
        unloadSchedule();
    if (s.AutoBackupWaitDone == 0)
        startIdleWait();
}

// ---- Log Out, options, Prefs, pictures, keys ---------------------------------------------------

void Form7::Command3_Click()
{
    RuntimeState& s = app().state();
    s.LogInPending = 1;
    if (s.SecurityLevel == 1) {
        List1->setEnabled(true);
        Label1->setEnabled(true);
        Text1->setEnabled(false);
        Label2->setEnabled(false);
        List1->setFocus();
    } else if (s.SecurityLevel == 2) {
        Text1->setEnabled(true);
        Label2->setEnabled(true);
        List1->setEnabled(false);
        Label1->setEnabled(false);
        Text1->setFocus();
    }
    Command3->setEnabled(false);
}

void Form7::Option1_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.RefNumberAllocated = 0;
    Check2->setEnabled(true);
    Command7->setEnabled(true);
    s.JobCostingMode = 0;
    // Transaction Details' type box (text 985) comes with checkout.
    bool levelsOn = true;
    step([&] { levelsOn = a.settings().flag(QStringLiteral("InventoryLevelsOn")); });
    if (levelsOn)
        return;
    if (a.messageText(a.text(1221) + QLatin1Char(' ') + a.text(1294), Icon::Question, Buttons::YesNo, {}, 1294)
        == Answer::Yes) {
        step([&] {
            const auto [table, field] = a.settings().location(QStringLiteral("InventoryLevelsOn"));
            a.settings().storeField(table, field, 1);
        });
        s.MaintainStockLevels = 1;
        a.message(1223, Icon::Information);
    } else {
        a.message(1221, Icon::Information);
    }
}

void Form7::Option4_Click()
{
    RuntimeState& s = app().state();
    s.RefNumberAllocated = 0;
    const std::optional<int> first = firstLineNumber();
    if (first && *first > 0)
        return;
    Check2->setEnabled(false);
    Command7->setEnabled(false);
    s.JobCostingNoticePending = 1;
    s.JobCostingMode = 1;
}

void Form7::Command2_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    endLogInWizard();
    s.AutoBackupWaitDone = 1;
    m_idle->stop();
    const bool right = AdminGuard(a, this);
    s.AdminPasswordEntered = 0;
    if (!right) {
        // Wrong password: the guard told the operator.
        setEnabled(true);
        show();
        repaint();
        Command1->setFocus();
        return;
    }
    if (openGeneralPage)
        openGeneralPage();
    else
        OpenGeneralPreferences(a);
    s.PrefsFromLogIn = 1;
    a.unload(*this);
}

void Form7::Image2_Click()
{
    app().message(1222, Icon::Information);
}

void Form7::Image3_Click()
{
    RuntimeState& s = app().state();
    showMinimized();
    step([&] {
        if (s.SaleScreenMode == 1) {
            if (QWidget* touch = s.ActiveTouchScreen.data())
                touch->hide();
        } else if (s.SaleScreenMode == 4) {
            if (Form* selector = stockSelector(app()))
                selector->hide();
        }
    });
}

void Form7::changeEvent(QEvent* event)
{
    Form::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        Form_Deactivate();
    } else if (event->type() == QEvent::WindowStateChange) {
        RuntimeState& s = app().state();
        QWidget* screen = s.SaleScreenMode == 1 ? s.ActiveTouchScreen.data()
                        : s.SaleScreenMode == 4 ? stockSelector(app())
                                                : nullptr;
        if (!screen)
            return;
        if (isMinimized()) {
            screen->hide();
        } else if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
            auto* was = static_cast<QWindowStateChangeEvent*>(event);
            if (was->oldState() & Qt::WindowMinimized)
                screen->showMaximized();
        }
    }
}

void Form7::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    // Coming up between sales or over a sale, before a selection here moves `CurrentStn`.
    if (!event->spontaneous()) {
        m_stnInHand = app().state().CurrentStn;
        m_chosenUnread.reset();
        m_keptScan.clear();
    }
}

void Form7::Form_Deactivate()
{
    hideWizardPanel();
}

bool Form7::KeyDown(int key)
{
    App& a = app();
    if (key != Qt::Key_F4 && key != Qt::Key_F5)
        return false;
    try {
        if (key == Qt::Key_F4) {
            // The Main Menu opens only when OK logged in and handed over to the sale
            // screen; a refused log-in keeps the operator here.
            m_handedOver = false;
            Command1_Click();
            if (!m_handedOver)
                return true;
            if (TouchScreen* touch = touchScreen(a))
                touch->ShowMainMenu();
        } else {
            Command7_Click();
        }
    } catch (const std::exception&) {
        a.message(1284, Icon::Exclamation);
    }
    return true;
}

void Form7::keyPressEvent(QKeyEvent* event)
{
    if (KeyDown(event->key()))
        return;
    // Enter presses the button that has the keyboard (Qt leaves that to dialogs): after a
    // sale with another one left open, New has it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled()) {
            m_keptScan.clear();
            button->click();
            return;
        }
    }
    if (keepScanKey(event))
        return;
    Form::keyPressEvent(event);
}

bool Form7::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The window sees F4 and F5 before its controls.
        if (KeyDown(key->key()))
            return true;
        // Enter on the transaction chosen in the number box or the list resumes it.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // OK takes Enter itself: a scan that came before it goes on with it.
            if (watched == Command1 && !m_keptScan.isEmpty() && Command1->isEnabled()) {
                okWithKeptScan();
                return true;
            }
            m_keptScan.clear();
            if (watched == Combo1) {
                m_choiceFailed = false;
                pickTransaction(Combo1->currentText().trimmed());
                if (!std::exchange(m_choiceFailed, false))
                    Command1_Click();
                return true;
            }
            if (watched == List2 && List2->currentItem()) {
                List2_DblClick();
                return true;
            }
        }
    }
    if (event->type() == QEvent::FocusIn) {
        if (watched == Text1) {
            Command1->setDefault(true);
        } else if (watched == Combo1 && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            // Refilled at each visit, but not when the box's own list hands the keyboard
            // back: the list closes before it tells which entry was picked, and a list
            // refilled then loses the pick. Only logged: a message here would hand the
            // focus back to the box when it closes, and a file that stays unreadable
            // would bring it up again and again.
            PopulateF7Combo1(false);
        } else if (watched == Command1 || watched == Command4) {
            UpdateCaption();
        }
    }
    return Form::eventFilter(watched, event);
}

void Form7::Timer1_Timer()
{
    if (!isVisible())
        return;
    const QString now = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    if (Label3->text() != now)
        Label3->setText(now);
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void Form7::Image1_Click()
{
    App& a = app();
    const std::optional<int> first = firstLineNumber();
    Answer answer;
    if (first && *first > 0) {
        Message m;
        m.number = 1302;
        m.text = a.text(1301) + QLatin1Char(' ') + a.text(1302);
        m.icon = Icon::Critical;
        m.title = a.state().AppTitle;
        m.defaultNo = true;
        answer = a.dialogs().show(m, Buttons::YesNo);
    } else {
        answer = a.message(1302, Icon::Question, Buttons::YesNo);
    }
    if (answer != Answer::Yes)
        return;
    repaint();
    if (exitProgram) {
        exitProgram();
        return;
    }
    ExitProgram(a);
}

// ---- Transaction manager -----------------------------------------------------------------------

void Form7::showNumber(const QString& number)
{
    // An editable box whose text names another entry than the one its list stands on
    // selects that entry when it loses the keyboard. A number shown by the program would
    // then be selected again behind the operator's back and the details box read back
    // over what was typed into it; so the list follows the text, and only a number the
    // operator types selects on leaving the box.
    const int listed = number.isEmpty() ? -1 : Combo1->findText(number, Qt::MatchFixedString);
    if (listed >= 0 && Combo1->currentIndex() != listed)
        Combo1->setCurrentIndex(listed);
    Combo1->setEditText(number);
}

bool Form7::heldElsewhere(int stn)
{
    bool held = false;
    step([&] { held = OpenTransactionLocks::of(app()).heldElsewhere(stn); });
    return held;
}

void Form7::keepOwnTransaction()
{
    RuntimeState& s = app().state();
    step([&] {
        if (!OpenTransactionLocks::of(app()).claim(s.CurrentStn))
            s.CurrentStn = qint16(m_lines->nextFreeNumber());
    });
}

void Form7::ShowFirstNumber()
{
    showNumber(QString::number(heldElsewhere(1) ? app().state().CurrentStn : 1));
}

bool Form7::PopulateF7Combo1(bool tell)
{
    App& a = app();
    Combo1->clear();
    SimultaneousTransactions::NumberList list;
    bool read = true;
    try {
        list = SimultaneousTransactions::numberList(m_lines->read());
    } catch (const DbError& e) {
        read = false;
        if (tell)
            a.messageText(describeFailure(a, e), Icon::Exclamation);
        else
            logDroppedFailure(e);
    }
    listNumbers(list);
    return read;
}

void Form7::listNumbers(const SimultaneousTransactions::NumberList& list)
{
    RuntimeState& s = app().state();
    Combo1->clear();
    for (int n : list.numbers) {
        Combo1->addItem(QString::number(n));
        // A sale another till left is listed by its station's name.
        if (const auto left = list.leftAt.constFind(n); left != list.leftAt.constEnd()) {
            Combo1->setItemData(Combo1->count() - 1, *left, LeftAtRole);
            Combo1->setItemData(Combo1->count() - 1, app().text(form7::LeftAtStationText).arg(*left), Qt::ToolTipRole);
        }
    }
    if (!list.numbers.isEmpty())
        TempDetail = list.lastDetail;
    showNumber(QString::number(s.CurrentStn));
    // The details box shows the transaction in hand, never the one listed last: Update
    // Details writes the box into the selected transaction. A number no line carries yet
    // (a new transaction) keeps what the operator typed.
    if (const auto it = list.details.constFind(s.CurrentStn); it != list.details.constEnd())
        Text3->setText(*it);
}

void Form7::PopulateF7List2()
{
    List2->clear();
    step([&] { List2->addItems(SimultaneousTransactions::transactionList(m_lines->read(), app().text(form7::LeftAtStationText))); });
}

void Form7::UpdateCaption()
{
    App& a = app();
    setWindowTitle(SimultaneousTransactions::caption(a.text(1047), a.text(1048), Combo1->currentText(), Text3->text()));
}

bool Form7::Command4_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    const qint16 stnBefore = s.CurrentStn;
    const QString shownBefore = Combo1->currentText();
    s.CurrentStn = 1;
    IssueNewTrans = 1;
    OpenSaleLines::NewTransaction fresh;
    try {
        fresh = m_lines->takeNew();
    } catch (const DbError& e) {
        // No number is guessed (the first may be a parked sale's): the one in hand and
        // the one shown stay, and OK numbers the new transaction again. The list shows
        // none of what could not be read.
        Combo1->clear();
        a.messageText(describeFailure(a, e), Icon::Exclamation);
        s.CurrentStn = stnBefore;
        showNumber(shownBefore);
        return false;
    }
    s.CurrentStn = qint16(fresh.number);
    listNumbers(SimultaneousTransactions::numberList(fresh.listed));
    Text3->clear();
    Command1->setDefault(true);
    UpdateCaption();
    if (Text3->isVisible() && Text3->isEnabled())
        Text3->setFocus();
    if (Command5->isVisible())
        Command5->setEnabled(false);
    s.TransactionHasLines = 0;
    return true;
}

void Form7::pickTransaction(const QString& number)
{
    showNumber(number);
    if (Combo1_Click())
        IssueNewTrans = 0;
}

bool Form7::Combo1_Click(bool operatorsChoice)
{
    App& a = app();
    RuntimeState& s = a.state();
    const std::optional<InterlockHold> flag1 = flagOneOnTheFolder(a);
    if (flag1 && !*flag1)
        return false;
    std::optional<QString> detail;
    bool ok = false;
    const int n = Combo1->currentText().trimmed().toInt(&ok);
    if (ok) {
        // Another running program's transaction is not taken: the one in hand stays, and
        // the box shows it again.
        const qint16 before = s.CurrentStn;
        const auto how = operatorsChoice ? OpenTransactionLocks::Choice::Operator : OpenTransactionLocks::Choice::Own;
        try {
            if (OpenTransactionLocks::of(a).claim(n, how)) {
                s.CurrentStn = qint16(n);
                detail = m_lines->select(n, how);
            } else {
                showNumber(QString::number(s.CurrentStn));
            }
        } catch (const DbError& e) {
            // A number that could not be looked up is never passed over in silence: the
            // transaction in hand stays, and the operator chooses again.
            s.CurrentStn = before;
            showNumber(QString::number(before));
            m_choiceFailed = true;
            a.messageText(describeFailure(a, a.text(ChoiceUnreadText).arg(n).arg(before), e), Icon::Exclamation,
                          Buttons::Ok, {}, ChoiceUnreadText);
        }
    }
    Text3->setText(detail ? *detail : s.CurrentSimulDetail);
    UpdateCaption();
    return detail.has_value();
}

void Form7::Command5_Click()
{
    App& a = app();
    const std::optional<InterlockHold> flag1 = flagOneOnTheFolder(a);
    if (flag1 && !*flag1)
        return;
    step([&] { m_lines->writeDetail(Text3->text()); });
    UpdateCaption();
}

void Form7::Command7_Click()
{
    Frame3->show();
    Frame3->repaint();
    IssueNewTrans = 0;
    setCheck2ByProgram(false);
    PopulateF7Combo1();
    showNumber(Combo1->count() > 0 ? Combo1->itemText(0) : QString());
    Combo1_Click(false);
    Command4->setFocus();
}

void Form7::setCheck2ByProgram(bool ticked)
{
    if (Check2->isChecked() == ticked)
        return;
    Check2->setChecked(ticked);
    Check2_Click();
}

void Form7::Check2_GotFocus()
{
    Check2GotFocus = 1;
}

void Form7::Check2_Click()
{
    App& a = app();
    const bool ticked = Check2->isChecked();
    if (Check2GotFocus == 1) {
        const auto storeChoice = [&](bool on) {
            step([&] {
                a.settings().setValue(QStringLiteral("AutoTransManagerOn"), on);
                a.settings().store(QStringLiteral("Local"));
            });
        };
        if (!ticked) {
            IssueNewTrans = 0;
            Frame3->show();
            PopulateF7Combo1();
            showNumber(Combo1->count() > 0 ? Combo1->itemText(0) : QString());
            // The number shown is the one selected, with its own details.
            Combo1_Click(false);
            Command4->setFocus();
            storeChoice(false);
        } else {
            Frame3->hide();
            Command1->setFocus();
            storeChoice(true);
            if (Check3->isChecked()) {
                Check3->setChecked(false);
                Check3_Click();
            }
        }
    }
    Check2Hold = ticked ? 1 : 0;
    Check2GotFocus = 0;
}

void Form7::Check3_Click()
{
    RuntimeState& s = app().state();
    const double f = SimultaneousTransactions::detailsHeightFactor(s.ScreenScaleX);
    if (Check3->isChecked()) {
        s.ShowAllDetailsOn = 1;
        resize(width(), twipsToPixels(SimultaneousTransactions::DetailsShownHeight * f));
        List2->show();
        PopulateF7List2();
    } else {
        s.ShowAllDetailsOn = 0;
        List2->hide();
        resize(width(), twipsToPixels(SimultaneousTransactions::DetailsHiddenHeight * f));
    }
}

void Form7::List2_Click()
{
    QListWidgetItem* item = List2->currentItem();
    if (!item)
        return;
    const std::optional<int> n = SimultaneousTransactions::numberFromListEntry(item->text());
    pickTransaction(n ? QString::number(*n) : QString());
    Command1->setFocus();
}

void Form7::List2_DblClick()
{
    List2_Click();
    Command1_Click();
}

void Form7::Command6_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    Settings& set = a.settings();

    // Every open transaction of the table goes, other stations' too; where stock is kept
    // the question also says that their stock comes back.
    bool levelsOn = false;
    step([&] { levelsOn = set.flag(QStringLiteral("InventoryLevelsOn")); });
    const bool returnStock = levelsOn && s.JobCostingMode == 0 && s.RegeneratingTransaction != 1;
    const int question = returnStock ? 2124 : 1293;
    Message m;
    m.number = question;
    m.text = a.text(question);
    m.icon = Icon::Critical;
    m.title = s.AppTitle;
    if (a.dialogs().show(m, Buttons::YesNo) != Answer::Yes)
        return;

    hideWizardPanel();
    s.WizardActive = 0;
    InterlockHold flag1(a, 1);
    if (!flag1)
        return;
    try {
        m_lines->clearAll(returnStock);
    } catch (const DbError&) {
        // Nothing was deleted and no stock moved.
        flag1.release();
        a.message(1277, Icon::Exclamation);
        return;
    }

    if (s.SaleScreenMode == 1) {
        if (TouchScreen* touch = touchScreen(a))
            step([&] { touch->RefreshSaleGrid(); });
    }
    s.TransactionOpen = 0;
    Option1->setEnabled(true);
    Option4->setEnabled(true);
    s.ScheduleLoaded = 0;
    IssueNewTrans = 1;
    s.CurrentStn = 1;
    s.LogInLineAccepted = 0;
    s.LogInPriceComputerPass = 0;
    s.CurrentSimulDetail = QStringLiteral("0");
    SaleLine::ClearRunningTotals(a);
    // The description of a cleared transaction does not pass to the next one.
    TempDetail.clear();
    Text3->clear();
    PopulateF7Combo1();
    Frame3->hide();
    UpdateCaption();
    flag1.release();

    if (s.TooltipsAllowed == 1)
        a.message(1249, Icon::Information);
    setCheck2ByProgram(true);
    if (s.SimulTransChecked == 0) {
        Check2->setEnabled(false);
        Command7->setEnabled(false);
    }
    if (s.SaleScreenMode != 56) {
        unloadSchedule();
        Image3->show();
    }
    Command1->setFocus();
}

// ---- Automatic backup ----------------------------------------------------------------------------

void Form7::AutoBackupRoutine()
{
    if (autoBackup)
        autoBackup();
    else
        qv::AutoBackupRoutine(app());
}

void Form7::setIdlePassMs(int ms)
{
    m_idle->setInterval(ms);
}

bool Form7::idleWaitRunning() const
{
    return m_idle->isActive();
}

void Form7::startIdleWait()
{
    if (m_idle->isActive())
        return;
    m_idleCount = 0;
    m_idle->start();
}

void Form7::idlePass()
{
    App& a = app();
    RuntimeState& s = a.state();
    if (s.AutoBackupWaitDone == 1) {
        m_idle->stop();
        return;
    }
    ++m_idleCount;
    double minutes = 15;
    step([&] {
        Settings& set = a.settings();
        minutes = set.number(QStringLiteral("AutoBackupMinutes"));
        if (minutes <= 0) {
            minutes = 15;
            const auto [table, field] = set.location(QStringLiteral("AutoBackupMinutes"));
            set.storeField(table, field, 15);
        }
    });
    if (m_idleCount == qRound(minutes * 600)) {
        m_idle->stop();
        Label11->show();
        setEnabled(false);
        AutoBackupRoutine();
        m_idleCount = 0;
        Label11->hide();
        setEnabled(true);
        s.AutoBackupWaitDone = 1;
    }
}

// ---- Guided help ------------------------------------------------------------------------------------

QList<int> Form7::wizardTopicNumbers(bool numberedLineOpen)
{
    QList<int> topics{1601, 1602, 1603, 1604, 1605, 1606};
    if (numberedLineOpen)
        topics << 1652;
    topics << QList<int>{1610, 1614, 1612, 1616, 1624, 1628, 1618, 1620, 1632, 1627, 1622, 1625, 1608, 1630};
    return topics;
}

QList<int> Form7::wizardStepTexts(int topic)
{
    switch (topic) {
    case 1632: return {1654, 1655, 1656};
    case 1605: return {1657, 1658, 1659, 1656};
    case 1604: return {1660, 1661, 1655, 1656};
    case 1603: return {1664, 1665, 1666, 1667};
    case 1652: return {1668, 1669, 1670, 1671, 1672, 1673, 1674};
    default: return {1662, 1663};
    }
}

void Form7::Image101_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.WizardActive = 1;
    Image101->hide();
    Frame7->show();
    Frame7->raise();
    Combo2->clear();
    const std::optional<int> first = firstLineNumber();
    for (int n : wizardTopicNumbers(first && *first > 0))
        Combo2->addItem(a.text(n), n);
    Combo2->setCurrentIndex(0);
    Frame2->setEnabled(false);
}

void Form7::Image4_Click()
{
    app().state().WizardActive = 0;
    Image101->show();
    Frame7->hide();
    hideWizardPanel();
    Frame2->setEnabled(true);
}

void Form7::Combo2_Click()
{
    Command8->setFocus();
}

void Form7::showWizardPanel(const QString& topic)
{
    RuntimeState& s = app().state();
    Frame1000->showAndRefresh();
    Frame1000->applyStepFontSize(s.ScreenScaleX);
    s.WizardTopic = topic;
    Frame1000->setCaption(topic);
}

void Form7::endLogInWizard()
{
    RuntimeState& s = app().state();
    if (s.WizardTopic != app().text(1603))
        return;
    hideWizardPanel();
    Image101->show();
    Frame5->show();
    Frame2->setEnabled(true);
    s.WizardActive = 0;
}

void Form7::hideWizardPanel()
{
    Frame1000->hide();
}

void Form7::Combo2_Typed(const QString& text)
{
    Sound::beep();
    Frame7->hide();
    showWizardPanel(text);
}

void Form7::setWizardText(const QList<int>& texts)
{
    QStringList paragraphs;
    for (int n : texts)
        paragraphs << app().text(n);
    Frame1000->setStepText(wizardParagraphs(paragraphs));
}

void Form7::Command8_Click()
{
    Frame7->hide();
    showWizardPanel(Combo2->currentText());
    // The topic chosen is known by its number, which its entry carries: two topics may
    // read alike in a language.
    const int topic = Combo2->currentIndex() >= 0 ? Combo2->currentData().toInt() : 0;
    setWizardText(wizardStepTexts(topic));
    Frame2->setEnabled(true);
    if (topic != 1632 && topic != 1605 && topic != 1604)
        Command1->setFocus();
}

void Form7::Command9_Click()
{
    hideWizardPanel();
    Frame7->hide();
    Image101->show();
    app().state().WizardActive = 0;
    Frame2->setEnabled(true);
}

void Form7::pause(int ms)
{
    if (!noticePauses || ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

Sound& Form7::sound()
{
    if (!m_sound)
        m_sound = new Sound(app().dataFolder(), this);
    return *m_sound;
}

QWidget* Form7::offerLogInBetweenSales(bool simultaneous)
{
    if (simultaneous)
        return Command1;
    // Without simultaneous transactions the manager has nothing to offer but Clear Data.
    Check2->setChecked(false);
    for (QWidget* w : std::initializer_list<QWidget*>{Check2, Command7, Command4, Combo1, Label6, Label7, Command5, Text3})
        w->setEnabled(false);
    return Command6;
}

} // namespace qv
