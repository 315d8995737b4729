/*
 * Shows the notice that ends a sale, then puts the station back into a state where the next one
 * can begin. ShowAfterTransaction clears what the finished sale left in RuntimeState and brings
 * the notice up. The button, the Enter key, the close box and a click on the label all lead to
 * ContinueAfterDone, which closes the sale's windows, brings back the screen that SaleScreenMode
 * names and hands over to the transaction manager. The steps share their state through
 * RuntimeState, so their order matters.
 */
#include "checkout/TransComplete.h"

#include "core/ScreenScaling.h"
#include "core/data/App.h"
#include "core/data/Interlock.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"
#include "core/ports/PriceComputerWindow.h"
#include "core/ports/ProgramWindows.h"
#include "core/ports/SaleScreen.h"
#include "core/ports/SalesSchedule.h"
#include "core/ports/StockSelector.h"
#include "core/ports/TransactionManager.h"
#include "platform/Database.h"
#include "sale/items/PriceComputer.h"
#include "sale/items/Regenerate.h"
#include "sale/items/SaleLine.h"

#include <QKeyEvent>
#include <QLabel>
#include "platform/ReadableColours.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace qv {


TransComplete::TransComplete(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("TransComplete"));
    setWindowTitle(QStringLiteral("Done"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setTwipGeometry(1740, 5250, 6225, 1260);

    Label1 = new QLabel(QStringLiteral("Transaction Complete"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSize(24);
    f.setBold(true);
    Label1->setFont(f);
    Label1->setStyleSheet(QStringLiteral("color: %1").arg(warningRed().name()));
    setTwipGeometry(Label1, 0, 200, 6225, 800);
    // A QLabel has no clicked signal, so its mouse release is caught in eventFilter.
    Label1->installEventFilter(this);

    // Enter continues; the button itself stays out of sight.
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    // Placed outside the window rather than hidden: a hidden button could not take the focus that
    // ShowAfterTransaction gives it.
    setTwipGeometry(Command1, -2000, -2000, 100, 100);
    connect(Command1, &QPushButton::clicked, this, [this] { ContinueAfterDone(); });
    setCloseBoxAction([this] { ContinueAfterDone(); });
}

void TransComplete::Form_Load()
{
    App& a = app();
    ScaleFormToScreen(a, *this);
    // In the default language the texts set by the constructor stand.
    if (!a.state().LanguageIsDefault) {
        setWindowTitle(a.text(229));
        Label1->setText(a.text(699));
    }
    a.state().TransCompleteShown = 1;
}

void TransComplete::ShowAfterTransaction()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.TransactionHasLines = 0;
    // Hidden while the notice is up; ContinueAfterDone shows it again in mode 1 or after a
    // regeneration.
    if (QWidget* touch = s.ActiveTouchScreen.data())
        touch->hide();
    s.RegenCustomerNo = 0;
    setWindowTitle(a.text(1001) + QLatin1Char(' ') + QString::number(s.CurrentRefNumber) + QLatin1Char(' ')
                   + a.text(1099));
    // Whatever this station still holds is free after a transaction; other stations'
    // flags stay as they are.
    ReleaseHeldInterlockFlags(a);
    unloadWindow(a, ProgramWindow::CustomerRegister);
    // The level is matched by its wording from the text table, so a value stored in other words
    // leaves these windows loaded.
    if (s.SpeedLevel == a.text(413) || s.SpeedLevel == a.text(414)) {
        for (ProgramWindow window : salePreferencePages())
            unloadWindow(a, window);
        unloadWindow(a, ProgramWindow::MainMenu);
    }
    a.show(*this);
    activateWindow();
    Command1->setFocus();
}

void TransComplete::ContinueAfterDone()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.WizardActive = 0;
    s.AutoBackupWaitDone = 0;
    s.TransactionCompleted = 1;
    hide();
    s.TransactionOpen = 0;
    s.TransDetailsFilled = 0;
    CloseSaleWindows(a);

    // Read before ShowLogInBetweenTransactions, which resets the flag. A regeneration begun in
    // mode 4, for example, returns to the touch screen and leaves the mode at 1.
    const bool regenerating = s.RegeneratingTransaction == 1;
    Form* screen = nullptr;
    QLineEdit* entry = nullptr;
    if (s.SaleScreenMode == 1 || regenerating) {
        s.SaleScreenMode = 1;
        s.GroupJustLoaded = 1;
        screen = qobject_cast<Form*>(s.ActiveTouchScreen.data());
        if (SaleScreen* touch = asSaleScreen(screen))
            entry = touch->entryBox();
    } else if (s.SaleScreenMode == 4) {
        if (StockSelector* selector = loadedPort<StockSelector>(a)) {
            screen = &selector->selectorWindow();
            entry = selector->entryBox();
        }
    } else if (s.SaleScreenMode == 56) {
        // This comes after CloseSaleWindows, which would otherwise unload the schedule again.
        // `screen` stays null here, so the block below does not enable the schedule.
        Form& schedule = port<SalesSchedule>(a).scheduleWindow();
        a.show(schedule);
        schedule.setEnabled(false);
    }
    if (screen) {
        a.show(*screen);
        screen->setEnabled(true);
        // Paints at once instead of waiting for the event loop, so the screen is drawn before the
        // transaction manager is brought up.
        screen->repaint();
        if (entry)
            entry->setFocus();
    }
    // Where no transaction manager comes up, the sale screen keeps the keyboard.
    if (Form* manager = ShowLogInBetweenTransactions(a)) {
        if (screen)
            screen->setEnabled(false);
        manager->activateWindow();
    }
    // Kept as the last step, since nothing of this window may be used once it is unloaded.
    if (a.loadedForm<TransComplete>() == this)
        a.unload(*this);
}

void CloseSaleWindows(App& a)
{
    PriceComputer::clearCurrentItem(a.state());
    a.state().CurrentItem.priceInclTax1 = 0;
    unloadWindow(a, ProgramWindow::CustomerRegister);
    unloadWindow(a, ProgramWindow::SupplierRegister);
    if (PriceComputerWindow* pc = loadedPort<PriceComputerWindow>(a))
        a.unload(pc->priceComputerWindow());
    if (SalesSchedule* schedule = loadedPort<SalesSchedule>(a))
        a.unload(schedule->scheduleWindow());
}

// Returns the transaction manager's window when it is visible, else null, which tells the caller
// to leave the sale screen enabled. Without a touch screen nothing is asked to open the manager,
// but one already visible still counts.
Form* ShowLogInBetweenTransactions(App& a)
{
    RuntimeState& s = a.state();
    s.RegeneratingTransaction = 0;
    restoreEntryModeAfterRegeneration(a);
    SaleScreen* touch = asSaleScreen(s.ActiveTouchScreen.data());
    if (touch && touch->saleLinesGrid())
        touch->saleLinesGrid()->hide();
    s.SaleGridVisible = 0;
    s.LogInAfterTransaction = 1;
    if (touch)
        touch->ShowTransactionManager();
    auto* manager = loadedPort<TransactionManager>(a);
    if (!manager || !manager->managerWindow().isVisible())
        return nullptr;
    manager->ShowFirstNumber();
    return &manager->managerWindow();
}

void TransComplete::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepted first, because ContinueAfterDone can unload this window.
        event->accept();
        ContinueAfterDone();
        return;
    }
    Form::keyPressEvent(event);
}

bool TransComplete::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease) {
        ContinueAfterDone();
        return true;
    }
    return Form::eventFilter(watched, event);
}

} // namespace qv
