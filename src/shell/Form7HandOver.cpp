#include "shell/Form7.h"

#include "checkout/Form18.h"
#include "core/Form6.h"
#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/Sound.h"
#include "sale/items/Form56.h"
#include "sale/items/SaleLine.h"
#include "sale/schedule/ScheduleSaleMode.h"
#include "sale/selector/Form4.h"
#include "sale/touch/TouchScreen.h"
#include "shell/Form7Shared.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QTime>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace qv {

using form7::stockSelector;
using form7::touchScreen;

namespace {

void setWhite(QLineEdit* box)
{
    if (!box)
        return;
    QPalette p = box->palette();
    p.setColor(QPalette::Base, QColor(255, 255, 255));
    box->setPalette(p);
    box->repaint();
}

} // namespace

// ---- OK ----------------------------------------------------------------------------------------

bool Form7::logIn()
{
    App& a = app();
    RuntimeState& s = a.state();
    if (s.SecurityLevel == 1) {
        QListWidgetItem* chosen = List1->currentItem();
        const QString name = chosen && chosen->isSelected() ? chosen->text() : QString();
        if (name.trimmed().isEmpty()) {
            a.message(1205, Icon::Exclamation);
            List1->setFocus();
            return false;
        }
        s.CurrentUserName = name;
        return true;
    }
    if (s.SecurityLevel == 2) {
        const QString typed = Text1->text();
        if (typed.isEmpty()) {
            a.message(1273, Icon::Exclamation);
            Text1->setFocus();
            return false;
        }
        int slot = 0;
        QStringList names;
        step([&] {
            slot = userByPassword(a, typed);
            names = userNames(a);
        });
        if (slot < 1 || slot > names.size()) {
            a.message(1242, Icon::Exclamation);
            Text1->clear();
            Text1->setFocus();
            return false;
        }
        s.CurrentUserName = names.at(slot - 1);
        return true;
    }
    return true;
}

void Form7::Command1_Click()
{
    if (m_inOk)
        return;
    const QScopedValueRollback<bool> done(m_inOk, true);

    App& a = app();
    RuntimeState& s = a.state();

    // 1
    endLogInWizard();
    s.WizardStep = 1;
    s.AutoBackupWaitDone = 1;
    m_idle->stop();
    s.SaleGridVisible = 0;
    AllowActionOnOldRecords = 0;

    // 2
    if (logInDue() && !logIn())
        return;

    // 3. A transaction whose lines an OK before could not read is taken up again while
    // the number box still shows it. The number shown is never another till's: the sale
    // goes under this one's own.
    if (const std::optional<qint16> chosen = std::exchange(m_chosenUnread, std::nullopt);
        chosen && Combo1->currentText().trimmed() == QString::number(*chosen))
        s.CurrentStn = *chosen;
    keepOwnTransaction();
    bool numbered = false;
    const int shown = Combo1->currentText().trimmed().toInt(&numbered);
    if (numbered && heldElsewhere(shown))
        showNumber(QString::number(s.CurrentStn));
    QString n0;
    if (IssueNewTrans == 1) {
        n0 = Combo1->currentText();
        const QString d0 = Text3->text();
        Command5_Click();
        activationSteps();
        Frame3->show();
        repaint();
        // A new transaction that could not be numbered is not begun: the operator was
        // told, the number OK found shows again, and OK again begins it under that.
        if (!Command4_Click()) {
            showNumber(n0);
            return;
        }
        if (!n0.isEmpty() && n0 != Combo1->currentText()) {
            a.message(1206, Icon::Information);
            return;
        }
        Text3->setText(d0);
        Frame3->hide();
        repaint();
        Command5_Click();
    }

    // The transaction OK takes up is read before anything of it changes: one whose lines
    // cannot be read stays in hand here, and the next OK reads it again.
    const bool resuming = n0.isEmpty() || Combo1->currentText().isEmpty();
    ResumedLines resumed;
    if (resuming && !readResumedLines(resumed))
        return;

    // 4
    s.LogInLineAccepted = 0;
    s.CurrentSimulDetail = Text3->text();
    if (Check2Hold == 1) {
        setCheck2ByProgram(true);
        Check2Hold = 0;
    }
    s.TransactionKind = 1;

    // 5: notice
    bool newTransactionPath = false;
    bool resumeNotice = false;
    if (!Combo1->currentText().isEmpty()) {
        const QString details = Text3->text().isEmpty() ? a.text(1048) : Text3->text();
        if (!n0.isEmpty()) {
            Frame4->show();
            Frame4->raise();
            Label8->setText(a.text(1100) + QLatin1Char(' ') + Combo1->currentText());
            Label10->setText(details);
            repaint();
            sound().play(QStringLiteral("whoosh.wav"), Sound::Wait::UntilEnd);
            pause(500);
            newTransactionPath = true;
        } else if (s.TemporaryEmptyAtLoad == 1) {
            s.TemporaryEmptyAtLoad = 0;
        } else if (IssueNewTrans == 1) {
        } else {
            // The notice of the transaction taken up is shown over the sale screen once it
            // is in front, for its second, while that screen already takes keys: held here,
            // it kept the till for the second.
            Label8->setText(a.text(675) + QLatin1Char(' ') + Combo1->currentText());
            Label10->setText(details);
            resumeNotice = true;
        }
    } else {
        s.SuppressAutoReturn = 0;
    }
    IssueNewTrans = 0;
    Text3->clear();
    Frame4->hide();
    repaint();

    // 6-8
    s.LogInPending = 0;
    if (Option4->isChecked()) {
        s.CurrentRefNumber = 0;
        s.TransactionKind = 4;
        step([&] {
            const auto [table, field] = a.settings().location(QStringLiteral("InventoryLevelsOn"));
            a.settings().storeField(table, field, 0);
        });
        s.MaintainStockLevels = 0;
        if (s.JobCostingNoticePending == 1) {
            a.message(1221, Icon::Information);
            s.JobCostingNoticePending = 0;
        }
        // Transaction Details (with its type box, text 681) comes with checkout.
    }
    s.SaleCustomer = QVariant();
    m_handedOver = true;
    hide();

    // 9-10: hand-over. The schedule's mode without the schedule chosen as the start screen
    // is the fall-back of a start mode that names no screen: the touch screen sells.
    if (s.SaleScreenMode == 4)
        a.form<Form4>(); // the Stock Selector is loaded on first use
    if (s.SaleScreenMode == 56 && touchScreen(a) && s.StartupModeText != a.text(1070))
        s.SaleScreenMode = 1;
    if (newTransactionPath)
        newTransactionHandOver();
    else
        resumeHandOver(resumed);
    if (resumeNotice)
        showNoticeOverSaleScreen(ResumeNoticeMs);
    Form18::ComeForwardIfWaiting(a);
}

void Form7::showNoticeOverSaleScreen(int ms)
{
    App& a = app();
    RuntimeState& s = a.state();
    Form* screen = SaleLine::saleScreen(a, s.SaleScreenMode);
    if (!screen || !screen->isVisible())
        return;
    // The sound belongs to the sale screen for as long as it lasts, so that it plays on
    // after this window has gone.
    const QString whooshFile = QStringLiteral("whoosh.wav");
    auto* whoosh = new Sound(a.dataFolder(), screen);
    const int length = Sound::waveDurationMs(whoosh->findFile(whooshFile)).value_or(0);
    whoosh->play(whooshFile);
    QTimer::singleShot(length + 2000, whoosh, &QObject::deleteLater);
    if (!noticePauses || ms <= 0)
        return;
    // A copy of Frame4 as this window lays it out, in the middle of the sale screen. It
    // takes neither the keyboard nor a click: those go to the screen below it.
    auto* notice = new QFrame(screen);
    notice->setObjectName(QStringLiteral("TransactionNotice"));
    notice->setFrameShape(Frame4->frameShape());
    notice->setAutoFillBackground(true);
    notice->setPalette(Frame4->palette());
    notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    notice->setFocusPolicy(Qt::NoFocus);
    notice->resize(Frame4->size());
    for (const QLabel* shown : {Label8, Label10}) {
        auto* copy = new QLabel(shown->text(), notice);
        copy->setObjectName(shown->objectName());
        copy->setFont(shown->font());
        copy->setAlignment(shown->alignment());
        copy->setGeometry(shown->geometry());
    }
    notice->move((screen->width() - notice->width()) / 2, (screen->height() - notice->height()) / 2);
    notice->show();
    notice->raise();
    QTimer::singleShot(ms, notice, &QObject::deleteLater);
}

void Form7::newTransactionHandOver()
{
    App& a = app();
    RuntimeState& s = a.state();
    // The new transaction starts from nothing before its screen is in front: no total of
    // the one before it (parked in its slot) stays in the run or on the screen.
    SaleLine::ClearRunningTotals(a);
    // A new transaction takes a number of its own at its first line, whatever number the
    // transaction left open before it had.
    s.RefNumberAllocated = 0;
    s.RefNumberOnResume = 0;
    switch (s.SaleScreenMode) {
    case 4:
        if (Form4* selector = stockSelector(a)) {
            a.handOver(*selector, selector->Text18);
            selector->repaint();
        }
        break;
    case 1:
    default:
        if (TouchScreen* touch = touchScreen(a)) {
            // The totals show the new transaction's (none yet), the grid its lines.
            step([&] { touch->RefreshSaleGrid(); });
            if (touch->Text17)
                touch->Text17->setText(formatMoney(a, s.RunningExclTax));
            if (touch->Text16)
                touch->Text16->setText(formatMoney(a, s.RunningTotal));
            a.handOver(*touch, touch->Text18);
            touch->repaint();
        }
        break;
    case 56:
        if (Form* selector = stockSelector(a))
            a.unload(*selector);
        // The schedule as the sale screen: its scan box and entry part shown, the touch
        // screen out of sight.
        ScheduleSaleMode::SwitchToSalesSchedule(a);
        break;
    }
}

bool Form7::readResumedLines(ResumedLines& lines)
{
    App& a = app();
    RuntimeState& s = a.state();
    try {
        lines = {};
        // The lines the activation showed, unless this window wrote to them since.
        if (const auto line = m_lines->standOnFirstKept())
            lines.first = line->stn;
        if (lines.first)
            lines.rows = m_lines->linesOf(s.CurrentStn);
    } catch (const DbError& e) {
        // Handed over unread, the transaction would go on with the running totals of the
        // one before it, and be stored at that price. The sale in hand stays the one its
        // running totals count: the chosen one is taken up only once its lines are read.
        lines = {};
        const qint16 chosen = s.CurrentStn;
        m_chosenUnread = chosen;
        s.CurrentStn = m_stnInHand;
        a.messageText(describeFailure(a, a.text(2791).arg(chosen), e), Icon::Exclamation, Buttons::Ok, {}, 2791);
        showNumber(QString::number(chosen));
        Command1->setDefault(true);
        Command1->setFocus();
        return false;
    }
    return true;
}

void Form7::resumeHandOver(const ResumedLines& lines)
{
    App& a = app();
    RuntimeState& s = a.state();
    const QList<QVariantMap>& rows = lines.rows;
    // Whatever number the sale before took is not this one's: a slot with lines keeps the
    // number they were stored under (their re-post brings it back, or the Price Computer
    // reads it at the next line); an empty slot takes the next number at its first line.
    s.RefNumberAllocated = 0;
    s.RefNumberOnResume = !rows.isEmpty() ? 1 : 0;

    // A first line of a sale not yet numbered begins a new transaction, unless the one in
    // hand has lines of its own: those are re-posted, so that its totals are its lines'.
    if (lines.first && *lines.first == 0 && rows.isEmpty()) {
        newTransactionHandOver();
        return;
    }
    if (!lines.first) {
        // No open line at all: the sale in hand has none, and totals nothing.
        SaleLine::ClearRunningTotals(a);
        fallbackHandOver();
        return;
    }

    SaleLine::ClearRunningTotals(a);
    Form56& schedule = a.form<Form56>();
    a.show(schedule);
    schedule.setEnabled(true);
    schedule.repaint();
    if (Form* selector = stockSelector(a)) {
        if (s.SaleScreenMode == 4)
            selector->hide();
        else
            a.unload(*selector);
    }
    s.ScheduleReturnMode = s.SaleScreenMode;
    s.SaleScreenMode = 56;

    // Every line is walked, so that the running totals hold every line that can be read;
    // one that cannot is named, and the sale goes the way of a failed resume.
    QStringList unread;
    for (const QVariantMap& row : rows) {
        s.TransactionOpen = 1;
        s.SuppressAutoReturn = 1;
        s.LogInLineAccepted = 1;
        s.LogInPriceComputerPass = 1;
        s.ResumeToTouchScreen = 1;
        s.PriceComputerShown = 1;
        // The stored line passes no window: nothing of the Price Computer is touched, so
        // that the schedule's placement of it stands for the lines sold after the resume.
        if (!SaleLine::RepostStoredLine(a, row)) {
            unread << row.value(QStringLiteral("Description")).toString();
            continue;
        }
        s.LogInLineAccepted = 0;
    }
    if (!unread.isEmpty()) {
        // As when a line fails in the middle of its re-post: back to the sale screen the
        // operator came from.
        s.SaleScreenMode = s.ScheduleReturnMode;
        s.LogInLineAccepted = 1;
        a.messageText(a.text(2130) + QLatin1Char(' ') + unread.join(QStringLiteral(", ")), Icon::Exclamation,
                      Buttons::Ok, {}, 2130);
        fallbackHandOver();
        return;
    }
    s.LogInLineAccepted = 0;
    schedule.setEnabled(true);
    schedule.Command1->setDefault(true);
    a.handOver(schedule, schedule.ScheduleScanBox);
    a.unload(*this);
}

void Form7::fallbackHandOver()
{
    App& a = app();
    RuntimeState& s = a.state();
    Form56& schedule = a.form<Form56>();
    switch (s.SaleScreenMode) {
    case 4:
        a.show(schedule);
        schedule.setEnabled(true);
        schedule.LeaveSalesSchedule();
        if (TouchScreen* touch = touchScreen(a))
            touch->SwitchToStockSelector();
        break;
    case 56:
        if (TouchScreen* touch = touchScreen(a))
            touch->SwitchToSalesSchedule();
        break;
    default:
        a.show(schedule);
        schedule.setEnabled(true);
        if (s.LogInLineAccepted != 0 || s.ResumeToTouchScreen != 1) {
            schedule.LeaveSalesSchedule();
            if (TouchScreen* touch = touchScreen(a))
                setWhite(touch->Text18);
        } else {
            schedule.Command1->setDefault(true);
            a.handOver(schedule, schedule.ScheduleScanBox);
        }
        break;
    }
    s.ResumeToTouchScreen = 0;
    s.LogInLineAccepted = 0;
    a.unload(*this);
}

} // namespace qv
