#include "checkout/Form17.h"

#include "checkout/SaleCancellation.h"
#include "core/NumericGuards.h"
#include "core/ScreenScaling.h"
#include "core/data/App.h"
#include "core/data/Interlock.h"
#include "core/data/Settings.h"
#include "sale/items/Form55.h"
#include "sale/items/PriceComputer.h"
#include "sale/items/Form56.h"
#include "sale/items/SaleLine.h"
#include "sale/touch/TouchScreen.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace qv {

namespace {

class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// A window of another part of the system, found among the loaded ones by its name.
Form* loadedWindow(App& app, const QString& name)
{
    const QByteArray className = QByteArrayLiteral("qv::") + name.toLatin1();
    for (Form* f : app.loadedForms()) {
        if (f->objectName() == name || className == f->metaObject()->className())
            return f;
    }
    return nullptr;
}

void unloadWindow(App& app, const QString& name)
{
    if (Form* f = loadedWindow(app, name))
        app.unload(*f);
}

QLineEdit* entryBoxOf(QWidget* window)
{
    return window ? window->findChild<QLineEdit*>(QStringLiteral("Text18")) : nullptr;
}

const QStringList& preferencePages()
{
    static const QStringList pages{QStringLiteral("Form5"), QStringLiteral("Prefs2"), QStringLiteral("Prefs3"),
                                   QStringLiteral("Prefs4"), QStringLiteral("MorePrefs")};
    return pages;
}

QLineEdit* moneyBox(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(QStringLiteral("0"), parent);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

Form17::Form17(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Form17"));
    setWindowTitle(QStringLiteral("Transaction Details"));
    setTwipGeometry(1200, 600, 7200, 4800);

    Label1 = label(this, QStringLiteral("Label1"), QStringLiteral("Incl tax"));
    setTwipGeometry(Label1, 240, 240, 2400, 300);
    SaleTotalInclTax = moneyBox(this, QStringLiteral("Text42"));
    SaleTotalInclTax->setReadOnly(true);
    setTwipGeometry(SaleTotalInclTax, 2760, 200, 2000, 360);

    Label29 = label(this, QStringLiteral("Label29"), QStringLiteral("Excl Tax"));
    setTwipGeometry(Label29, 240, 720, 2400, 300);
    SaleTotalExclTax = moneyBox(this, QStringLiteral("Text43"));
    SaleTotalExclTax->setReadOnly(true);
    setTwipGeometry(SaleTotalExclTax, 2760, 680, 2000, 360);

    // The discount and the amount due belong to the totals chain, which is not built yet.
    SaleDiscount = moneyBox(this, QStringLiteral("Text3"));
    SaleDiscount->hide();
    AmountDue = moneyBox(this, QStringLiteral("answer"));
    AmountDue->hide();

    Label8 = label(this, QStringLiteral("Label8"), QStringLiteral("Cash"));
    setTwipGeometry(Label8, 240, 1440, 2400, 300);
    // Tendering is not built yet: the box takes the focus as Done asks, but no entry.
    CashTendered = moneyBox(this, QStringLiteral("Text22"));
    CashTendered->setReadOnly(true);
    setTwipGeometry(CashTendered, 2760, 1400, 2000, 360);

    Command3 = button(this, QStringLiteral("Command3"), QStringLiteral("&OK"));
    Command3->setEnabled(false);
    Command3->setToolTip(QStringLiteral("Completing a sale is not available in this version: use Back to keep "
                                        "the sale open or Cancel to void it."));
    setTwipGeometry(Command3, 240, 3960, 1800, 480);

    Command2 = button(this, QStringLiteral("Command2"), QStringLiteral("<< &Back [F11]"));
    setTwipGeometry(Command2, 2640, 3960, 1800, 480);
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    Command6 = button(this, QStringLiteral("Command6"), QStringLiteral("&Cancel [F5]"));
    setTwipGeometry(Command6, 5040, 3960, 1800, 480);
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    // The close box is Back: the sale stays open on the sale screen.
    setCloseBoxAction([this] { BackToSaleScreen(); });
}

void Form17::Form_Load()
{
    App& a = app();
    ScaleFormToScreen(a, *this);
    if (!a.state().LanguageIsDefault) {
        setWindowTitle(a.text(259));
        Label1->setText(a.text(686));
        Label29->setText(a.text(685));
        Label8->setText(a.text(656));
        Command3->setText(a.text(1));
        Command2->setText(a.text(76));
        Command6->setText(a.text(83));
    }
}

void Form17::OpenFromDone()
{
    App& a = app();
    Form55& pc = a.form<Form55>();
    SaleTotalInclTax->setText(pc.RunningTotalInclTaxDisplay->text());
    SaleTotalExclTax->setText(pc.RunningTotalExclTaxDisplay->text());
    a.show(*this);
    setEnabled(true);
    repaint();
    const double discount = readTypedNumber(a, SaleDiscount->text()).value_or(0);
    const double due = readTypedNumber(a, AmountDue->text()).value_or(0);
    if (discount < 0 && due > 0)
        DCAgain();
    focusCashBox();
}

void Form17::focusCashBox()
{
    CashTendered->setFocus();
    CashTendered->selectAll();
}

void Form17::showSaleScreen()
{
    App& a = app();
    RuntimeState& s = a.state();
    if (s.SaleScreenMode == 4 && s.RegeneratingTransaction != 1) {
        if (Form* selector = loadedWindow(a, QStringLiteral("Form4"))) {
            a.show(*selector);
            a.handOver(*selector, entryBoxOf(selector));
        }
    } else if (s.SaleScreenMode == 56 && s.RegeneratingTransaction != 1) {
        s.SuppressAutoReturn = 1;
        Form56& schedule = a.form<Form56>();
        a.show(schedule);
        a.handOver(schedule, schedule.ScheduleScanBox);
    } else if (auto* touch = qobject_cast<TouchScreen*>(s.ActiveTouchScreen.data())) {
        // The page is filled again, so that the stock counts on it are fresh.
        s.GroupJustLoaded = 1;
        a.show(*touch);
        touch->repaint();
        a.handOver(*touch, touch->Text18);
    }
}

bool Form17::CancelTransaction()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.WizardActive = 0;
    s.SkipSelectOnFocus = 0;
    if (a.message(1291, Icon::Question, Buttons::YesNo) != Answer::Yes) {
        focusCashBox();
        return false;
    }
    s.TenderFilledIn = 0;

    // Flag 1 guards the stock and the open lines, flag 3 the numbering the sale releases.
    if (!AcquireInterlockFlag1(a)) {
        focusCashBox();
        return false;
    }
    if (!AcquireInterlockFlag3(a)) {
        ReleaseInterlockFlag1(a);
        focusCashBox();
        return false;
    }
    SaleCancellation::Result cancelled;
    {
        BusyCursor busy;
        // Regenerated lines never took stock, nor does job costing.
        const bool returnStock = a.settings().flag(QStringLiteral("InventoryLevelsOn")) && s.JobCostingMode == 0
            && s.RegeneratingTransaction != 1;
        cancelled = SaleCancellation::cancel(a, s.CurrentStn, returnStock);
    }
    ReleaseInterlockFlag3(a);
    ReleaseInterlockFlag1(a);
    if (!cancelled.ok) {
        // Nothing was deleted and no stock moved: the sale stays open here.
        a.message(1277, Icon::Exclamation);
        focusCashBox();
        return false;
    }

    // ---- The sale is void from here on ----
    s.TransactionOpen = 0;
    s.TransactionCompleted = 1;
    s.TransactionHasLines = 0;
    if (s.SaleScreenMode == 4)
        s.CancelledInStockSelector = 1;
    if (Form56* schedule = a.loadedForm<Form56>())
        schedule->setEnabled(true);
    s.RefNumberAllocated = 0;
    s.ReturnViaSchedule = 1;
    s.TransDetailsFilled = 0;
    s.CustomerChosenForSale = 0;
    s.RegenCustomerNo = 0;

    SaleLine::ClearRunningTotals(a);
    PriceComputer::clearCurrentItem(s);
    s.CurrentPriceTax1 = 0;

    // The registers, the Price Computer and the journal of the voided sale go.
    unloadWindow(a, QStringLiteral("Form11"));
    unloadWindow(a, QStringLiteral("Form99"));
    a.unload<Form55>();
    a.unload<Form56>();

    const bool regenerating = s.RegeneratingTransaction == 1;
    showSaleScreen();
    if (s.SaleScreenMode == 1 || regenerating)
        s.SaleScreenMode = 1;
    s.RegeneratingTransaction = 0;
    auto* touch = qobject_cast<TouchScreen*>(s.ActiveTouchScreen.data());
    if (touch && touch->DBGrid1)
        touch->DBGrid1->hide();
    s.SaleGridVisible = 0;

    // Between sales the operator logs in at the transaction manager; the sale screen waits
    // behind it. Where no transaction manager comes up, the sale screen stays usable.
    s.LogInAfterTransaction = 1;
    if (touch)
        touch->ShowTransactionManager();
    if (Form* manager = loadedWindow(a, QStringLiteral("Form7")); manager && manager->isVisible()) {
        if (Form* screen = SaleLine::saleScreen(a, s.SaleScreenMode))
            screen->setEnabled(false);
        if (auto* stations = manager->findChild<QComboBox*>(QStringLiteral("Combo1")))
            stations->setCurrentText(QStringLiteral("1"));
    }

    for (const QString& page : preferencePages())
        unloadWindow(a, page);
    unloadWindow(a, QStringLiteral("Form14"));
    if (a.loadedForm<Form17>() == this)
        a.unload(*this);
    return true;
}

void Form17::BackToSaleScreen()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.TenderFilledIn = 0;
    s.SaleGridVisible = 0;
    s.TransDetailsOpen = 1;
    s.SkipSelectOnFocus = 0;
    showSaleScreen();
    if (s.SaleScreenMode == 56) {
        // The schedule takes entries again.
        if (Form56* schedule = a.loadedForm<Form56>())
            schedule->ScheduleScanBox->show();
    }
    QStringList unloaded = preferencePages();
    unloaded << QStringLiteral("Form14");
    SaleLine::UnloadAtLowestSpeed(a, unloaded);
    if (a.loadedForm<Form17>() == this)
        a.unload(*this);
}

void Form17::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F5:
        CancelTransaction();
        event->accept();
        return;
    case Qt::Key_F11:
        BackToSaleScreen();
        event->accept();
        return;
    default:
        Form::keyPressEvent(event);
    }
}

} // namespace qv
