/*
 * Ties the supplier register to the sale windows around it, while the record handling itself comes
 * from RegisterForm. Window-state changes and resizes both end in Form_Resize, which hides or
 * lowers the sale windows on minimizing and shows the sale screen again afterwards. Closing must
 * follow an order: an open add or edit is cancelled, the record flag is released, the sale screen
 * gets the keyboard, and the window is unloaded last.
 */
#include "registers/Form99.h"

#include "core/data/Ports.h"
#include "core/ports/TransactionManager.h"
#include "core/ports/SaleScreen.h"
#include "core/ports/TransactionDetails.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/ports/SalesSchedule.h"

#include <QEvent>
#include <QResizeEvent>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

Form99::Form99(App& app)
    : RegisterForm(app, false)
{
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command16, &QPushButton::clicked, this, [this] { Command16_Click(); });
}

void Form99::OpenFromMenu(App& app)
{
    Form99& f = app.form<Form99>();
    app.show(f);
    // A register marked unread is about to leave, so it must not take the keyboard.
    if (!f.unread())
        f.takeKeyboard(f.Text31);
}

void Form99::Command1_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.WizardActive = 0;
    if (mode() != Mode::Browse)
        Command6_Click();
    m_recordFlag.release();
    s.SupplierReportToCanvas = 0;
    if (Form* touch = s.ActiveTouchScreen.data()) {
        a.show(*touch);
        a.handOver(*touch, saleEntryBox(touch));
    }
    a.unload(*this);
}

void Form99::changeEvent(QEvent* event)
{
    RegisterForm::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    Form_Resize(isMinimized());
}

void Form99::resizeEvent(QResizeEvent* event)
{
    RegisterForm::resizeEvent(event);
    Form_Resize(isMinimized());
}

void Form99::Form_Resize(bool minimized)
{
    if (resizeOnlyClearsFlag())
        return;
    App& a = app();
    QWidget* touch = a.state().ActiveTouchScreen.data();
    if (minimized) {
        if (TransactionDetails* details = loadedPort<TransactionDetails>(a))
            details->detailsWindow().hide();
        if (SalesSchedule* schedule = loadedPort<SalesSchedule>(a))
            schedule->scheduleWindow().lower();
        if (touch)
            touch->hide();
        if (TransactionManager* manager = loadedPort<TransactionManager>(a))
            manager->managerWindow().hide();
    } else if (touch && !touch->isVisible()) {
        touch->show();
        // The sale screen has just been shown and may lie on top, so the register is raised after
        // it, not before.
        raise();
        activateWindow();
    }
}

void Form99::Command16_Click()
{
    app().message(1263, Icon::Information);
}

} // namespace qv
