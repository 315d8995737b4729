/*
 * Lets the operator type a sale item by hand or change the price of the line in hand, and passes
 * the result on through the shared current item. A static opener stores the mode in `NisCaller`,
 * disables the calling window and shows the form; activation then fills the boxes for that mode.
 * From there the boxes drive each other through their change signals: the entered price and tax
 * percentage form the price pair, and tax, profit and discount follow from it. OK and Cancel both
 * enable the calling window, unload the form and hand the keyboard on, while OK first stores the
 * entry and sells the line.
 */
#include "sale/tools/Form15.h"

#include "core/HelpTooltips.h"
#include "core/NumericGuards.h"
#include "core/ScreenScaling.h"
#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "sale/items/Form55.h"
#include "sale/items/SaleLine.h"
#include "sale/tools/Keypad.h"
#include "sale/touch/TouchScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

namespace qv {

namespace {

QLineEdit* box(QWidget* parent, const QString& name, double left, double top, double width = 1800)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(name);
    Form::setTwipGeometry(b, left, top, width, 330);
    return b;
}

// The object name matters: `applyLanguageTexts` finds the row captions by it, and the cost labels
// are picked up by it too.
QLabel* label(QWidget* parent, const QString& name, const QString& text, double left, double top, double width = 2900)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    Form::setTwipGeometry(l, left, top, width, 300);
    return l;
}

} // namespace

Form15::Form15(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Form15"));
    setWindowTitle(QStringLiteral("Non-Inventory Items (NIS) and Refunds"));
    setTwipGeometry(1200, 300, 7200, 6600);
    buildControls();
    // The close box is Cancel: the sale screen or the Price Computer below never stays
    // disabled with nothing in front of it.
    setCloseBoxAction([this] { CancelNisEntry(); });
}

// Signals are connected after all boxes exist, because one handler reads several of them. The
// layout runs down in `y` and ends with buttons at 5900 to 6350 inside a frame 6360 high, so
// another row needs a taller frame and form.
void Form15::buildControls()
{
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    setTwipGeometry(Frame1, 120, 120, 6960, 6360);

    Label2 = label(Frame1, QStringLiteral("Label2"),
                   QStringLiteral("Use this form to issue or refund Not In Stock (NIS) items."), 120, 60, 6700);
    Label2->setWordWrap(true);
    Label15 = label(Frame1, QStringLiteral("Label15"),
                    QStringLiteral("Use this form to alter the selling price of inventory items."), 120, 60, 6700);
    Label15->setWordWrap(true);
    Label15->hide();

    const double lx = 120, bx = 3200;
    double y = 480;
    // Adds a caption and its box, then moves `y` on by 360, so the order of the calls is the order
    // on screen. After a call `y` already points at the next row.
    const auto row = [&](const QString& labelName, const QString& caption, const QString& boxName) {
        label(Frame1, labelName, caption, lx, y + 15);
        QLineEdit* b = box(Frame1, boxName, bx, y);
        y += 360;
        return b;
    };
    Text1 = row(QStringLiteral("Label6"), QStringLiteral("Item Name"), QStringLiteral("Text1"));
    Text1->setText(app().text(2505));
    setTwipGeometry(Text1, bx, 480, 3600, 330);
    Text2 = row(QStringLiteral("Label5"), QStringLiteral("Inventory or Barcode No"), QStringLiteral("Text2"));
    Text5 = row(QStringLiteral("Label9"), QStringLiteral("unit"), QStringLiteral("Text5"));
    label(Frame1, QStringLiteral("Label25"), QStringLiteral("Group"), lx, y + 15);
    Combo1 = new QComboBox(Frame1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    setTwipGeometry(Combo1, bx, y, 2400, 330);
    y += 360;
    Text3 = row(QStringLiteral("Label8"), QStringLiteral("Cost (excl tax)"), QStringLiteral("Text3"));
    // Remembered so that `setCostShown` hides the caption together with its box; the Profit
    // caption joins it below.
    m_costLabels << Frame1->findChild<QLabel*>(QStringLiteral("Label8"));
    Text7 = row(QStringLiteral("Label11"), QStringLiteral("Tax %"), QStringLiteral("Text7"));
    Text4 = row(QStringLiteral("Label12"), QStringLiteral("New Selling Price"), QStringLiteral("Text4"));
    Check1 = new QCheckBox(QStringLiteral("Incl tax?"), Frame1);
    Check1->setObjectName(QStringLiteral("Check1"));
    // `row` has already moved on, so 360 is taken off again: the price box sits at 2640, `y` is
    // 3000, and the check box lands beside the price box.
    setTwipGeometry(Check1, 5100, y - 360, 1700, 330);
    Text9 = row(QStringLiteral("Label18"), QStringLiteral("Original Selling Price"), QStringLiteral("Text9"));
    Text10 = row(QStringLiteral("Label16"), QStringLiteral("Selling Price excl Tax"), QStringLiteral("Text10"));
    Text11 = row(QStringLiteral("Label17"), QStringLiteral("Selling Price incl Tax"), QStringLiteral("Text11"));
    Text8 = row(QStringLiteral("Label20"), QStringLiteral("Tax"), QStringLiteral("Text8"));
    Text6 = row(QStringLiteral("Label14"), QStringLiteral("Profit"), QStringLiteral("Text6"));
    m_costLabels << Frame1->findChild<QLabel*>(QStringLiteral("Label14"));
    Text12 = row(QStringLiteral("Label22"), QStringLiteral("Discount"), QStringLiteral("Text12"));
    // These boxes hold results only. They still emit change signals when the code writes to them,
    // and the handlers below depend on that.
    for (QLineEdit* computed : {Text10, Text11, Text8, Text6, Text12})
        computed->setReadOnly(true);

    Label4 = label(Frame1, QStringLiteral("Label4"), QStringLiteral("Stock control is disabled for manual sales."), lx,
                   y + 15, 6700);
    y += 340;
    Check2 = new QCheckBox(QStringLiteral("Show Cost and Profit?"), Frame1);
    Check2->setObjectName(QStringLiteral("Check2"));
    setTwipGeometry(Check2, lx, y, 3000, 330);
    Check2->hide();

    y += 400;
    Command17 = new QPushButton(QStringLiteral("Touc&hPad"), Frame1);
    Command17->setObjectName(QStringLiteral("Command17"));
    setTwipGeometry(Command17, lx, y, 1500, 450);
    Command1 = new QPushButton(QStringLiteral("&OK"), Frame1);
    Command1->setObjectName(QStringLiteral("Command1"));
    setTwipGeometry(Command1, 3800, y, 1400, 450);
    Command2 = new QPushButton(QStringLiteral("&Cancel"), Frame1);
    Command2->setObjectName(QStringLiteral("Command2"));
    setTwipGeometry(Command2, 5350, y, 1400, 450);
    // Command buttons never become the default on focus: Enter in a box must not press OK.
    for (QPushButton* b : {Command1, Command2, Command17})
        b->setAutoDefault(false);

    connect(Command1, &QPushButton::clicked, this, [this] { ConfirmNisEntry(); });
    connect(Command2, &QPushButton::clicked, this, [this] { CancelNisEntry(); });
    connect(Command17, &QPushButton::clicked, this, [this] { Command17_Click(); });

    App& a = app();
    for (QLineEdit* b : {Text3, Text4, Text7, Text9})
        DecimalEntryGuard::install(a, b, false);
    // The computed boxes are left out, so focusing one of them leaves the keypad's target as it
    // was.
    for (QLineEdit* b : {Text1, Text2, Text3, Text4, Text5, Text7, Text9})
        b->installEventFilter(this);

    // The pair has to come first: `profit` reads Text10 and `discount` reads Text11, and both are
    // written by `pricePair`.
    connect(Text4, &QLineEdit::textChanged, this, [this] {
        pricePair();
        profit();
        discount();
    });
    // A cost box that is emptied turns to 1 at once, so clearing it does not leave the profit
    // without a cost to work with.
    connect(Text3, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty()) {
            Text3->setText(QStringLiteral("1")); // runs this again with the new text
            return;
        }
        pricePair();
        profit();
    });
    // An emptied percentage becomes 0, which makes the price with and without tax equal.
    connect(Text7, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty()) {
            Text7->setText(QStringLiteral("0"));
            return;
        }
        pricePair();
    });
    // `clicked` comes from the operator's click and not from `setChecked`, so loading the stored
    // setting in `Form_Load` does not write it back.
    connect(Check1, &QCheckBox::clicked, this, [this](bool on) {
        // "Incl tax?" is kept between uses (`Global.YN3`).
        try {
            databaseFor(app(), QStringLiteral("Global"))
                .exec(QStringLiteral("UPDATE \"Global\" SET \"YN3\" = ?"), {on ? 1 : 0});
        } catch (const DbError& e) {
            // The box still applies for this entry; the next one starts from the stored setting.
            logDroppedFailure(e);
        }
        // The entered price stays and only its meaning changes: 110 at 10 % is 100 and 110 with
        // the box ticked, 110 and 121 without. The discount is measured on the price with tax, so
        // it has to follow.
        pricePair();
        discount();
    });
    connect(Text9, &QLineEdit::textChanged, this, [this] { originalPriceChanged(); });
    // `pricePair` writes Text10 and then Text11, so the tax may for a moment mix a new price with
    // an old one; the run after the second write leaves the right amount.
    connect(Text10, &QLineEdit::textChanged, this, [this] { taxAmount(); });
    connect(Text11, &QLineEdit::textChanged, this, [this] { taxAmount(); });
    // Writing the formatted text runs this handler again. It comes to rest because `QLineEdit`
    // emits no `textChanged` when the text stays the same.
    connect(Text12, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (const auto v = number(Text12))
            Text12->setText(money(*v));
        else
            Q_UNUSED(t);
    });
    // Cost can be looked at here but not edited: showing it also makes its box read-only. The
    // focus goes back to the price, the one thing to be typed in this mode.
    connect(Check2, &QCheckBox::clicked, this, [this](bool on) {
        setCostShown(on);
        Text3->setReadOnly(on);
        Text6->setReadOnly(true);
        Text4->setFocus();
    });

    // Guided help and the help-mode tooltip of the TouchPad.
    auto* panel = new WizardPanel(app(), this);
    panel->place(600, 3600);
    Frame1000 = panel;
    Frame1000->hide();
    auto* tips = new HelpTooltips(app(), this);
    tips->add(Command17, 1433);
}

void Form15::ShowWizardPanel()
{
    // `Frame1000` is kept as a plain frame, so the cast recovers the panel type.
    auto* panel = qobject_cast<WizardPanel*>(Frame1000);
    if (!panel)
        return;
    App& a = app();
    // The `qv::` is needed, since the member function of the same name would otherwise hide the
    // free one. The callback returns nothing for a topic that does not concern this form.
    qv::ShowWizardPanel(a, *panel, QList<int>{}, [&a](const QString& topic, int) -> std::optional<QString> {
        if (wizardTopicIs(a, topic, {1602}))
            return wizardParagraphs(a, {1715, 1716, 1717, 1718, 1719, 1720, 1721});
        if (wizardTopicIs(a, topic, {1606}))
            return wizardParagraphs(a, {1722, 1723, 1724, 1725, 1726, 1727, 1728, 1721});
        return std::nullopt;
    });
}

// Runs only when the language is not the default one; otherwise the captions set in
// `buildControls` stand. A name that finds no label is skipped silently.
void Form15::applyLanguageTexts()
{
    App& a = app();
    const auto set = [this](const QString& name, const QString& text) {
        if (auto* l = findChild<QLabel*>(name))
            l->setText(text);
    };
    set(QStringLiteral("Label6"), a.text(623));
    set(QStringLiteral("Label5"), a.text(628));
    set(QStringLiteral("Label9"), a.text(630));
    set(QStringLiteral("Label8"), a.text(624));
    set(QStringLiteral("Label11"), a.text(629));
    set(QStringLiteral("Label12"), a.text(625));
    set(QStringLiteral("Label18"), a.text(1114));
    set(QStringLiteral("Label16"), a.text(626));
    set(QStringLiteral("Label17"), a.text(632));
    set(QStringLiteral("Label20"), a.text(1004));
    set(QStringLiteral("Label14"), a.text(627));
    set(QStringLiteral("Label22"), a.text(695));
    set(QStringLiteral("Label25"), a.text(641));
    Label2->setText(a.text(403));
    Label15->setText(a.text(402));
    Label4->setText(a.text(634));
    Check1->setText(a.text(631));
    Check2->setText(a.text(633));
    Command17->setText(a.text(331));
    Command1->setText(a.text(1));
    Command2->setText(a.text(8));
    if (auto* panel = qobject_cast<WizardPanel*>(Frame1000)) {
        panel->Command1001->setText(a.text(119));
        panel->Command1000->setText(a.text(120));
    }
}

void Form15::Form_Load()
{
    App& a = app();
    ScaleFormToScreen(a, *this);
    if (!a.state().LanguageIsDefault)
        applyLanguageTexts();
    // The groups must be in the list before activation, which selects the first one or looks up
    // the group of the line in hand.
    for (const QString& title : a.state().GroupTitles)
        Combo1->addItem(title);
    // A setting that cannot be read counts as "price without tax", and the form still opens.
    try {
        Check1->setChecked(variantFlag(databaseFor(a, QStringLiteral("Global"))
                                           .scalar(QStringLiteral("SELECT \"YN3\" FROM \"Global\" ORDER BY rowid LIMIT 1"))));
    } catch (const DbError&) {
        Check1->setChecked(false);
    }
    setWindowTitle(a.text(204));
}

// ---- Opening -------------------------------------------------------------------------------

void Form15::ShowNonInventoryItems(App& app, Form* saleScreen)
{
    // Mode and keypad state are set before the form is shown, because `Form_Activate` decides by
    // them. A leftover 15 in `KeypadCaller` would make it skip filling the boxes.
    app.state().NisCaller = 1;
    app.state().KeypadCaller = 0;
    if (saleScreen)
        saleScreen->setEnabled(false);
    Form15& f = app.form<Form15>();
    app.show(f);
    app.handOver(f, f.Text1);
}

void Form15::ShowPriceChange(App& app, bool showCostEnabled)
{
    app.state().NisCaller = 2;
    app.state().KeypadCaller = 0;
    if (Form55* pc = app.loadedForm<Form55>())
        pc->setEnabled(false);
    Form15& f = app.form<Form15>();
    // Set before showing, since `activatePriceChange` reads it to enable or disable the "Show Cost
    // and Profit?" box.
    f.m_showCostEnabled = showCostEnabled;
    app.show(f);
    app.handOver(f, f.Text4);
}

// ---- Activation ----------------------------------------------------------------------------

void Form15::Form_Activate()
{
    RuntimeState& s = app().state();
    ShowWizardPanel();
    // Without this test the return from the keypad would refill the boxes and wipe out what had
    // just been entered.
    if (s.KeypadCaller == 15) {
        // Back from the keypad: the boxes stay as they are.
        s.KeypadCaller = 0;
        return;
    }
    s.KeypadCaller = 0;
    if (s.NisCaller == 2)
        activatePriceChange();
    else
        activateNis();
}

// Sets up an empty entry: zero prices, the default tax percentage, the first group and the
// standard item name.
void Form15::activateNis()
{
    App& a = app();
    setWindowTitle(a.text(204));
    Label2->show();
    Label15->hide();
    Check2->hide();
    Label4->show();
    // Text11 is not in the list because it follows by itself: setting the percentage below runs
    // `pricePair`, which by then finds a price of 0 in Text4.
    for (QLineEdit* b : {Text4, Text3, Text6, Text10, Text9})
        b->setText(money(0));
    Text2->clear();
    Text5->clear();
    Text7->setText(money(a.settings().number(QStringLiteral("DefaultTax1Rates1"))));
    setCostShown(true);
    setGrey(Text4, true);
    Combo1->setCurrentIndex(0);
    Text1->setText(a.text(2505));
    Text1->setFocus();
}

// Fills the form from the Price Computer's boxes. The order counts, because nearly every write
// sets off recomputations that overwrite boxes filled earlier.
void Form15::activatePriceChange()
{
    App& a = app();
    RuntimeState& s = a.state();
    Form55& pc = a.form<Form55>();
    Text1->clear();
    Label2->hide();
    Label15->show();
    setWindowTitle(a.text(325));
    Label4->hide();
    Text1->setText(pc.LineItem->text());
    Text2->setText(pc.LineStockNo->text());
    Text5->setText(pc.LineUnit->text());
    // The line's tax rate is derived from these two prices: 50 and 57.5 give 100 * (1.15 - 1),
    // shown as 15.0. A missing price, or one of 0 without tax, gives 0 instead of a division by
    // zero.
    const std::optional<double> excl = number(pc.LineUnitPriceExclTax);
    const std::optional<double> incl = number(pc.LineUnitPriceInclTax);
    if (excl)
        Text10->setText(money(*excl));
    if (incl)
        Text11->setText(money(*incl));
    // The tax percentage first, so that the price pair below is formed at the line's rate.
    if (excl && incl && *excl != 0)
        Text7->setText(NumberText::format(100 * (*incl / *excl - 1), QStringLiteral("##.0"), decimalSymbol(a)));
    else
        Text7->setText(NumberText::format(0, QStringLiteral("##.0"), decimalSymbol(a)));
    if (const int i = Combo1->findText(s.CurrentItem.group); i >= 0)
        Combo1->setCurrentIndex(i);
    else
        Combo1->setEditText(s.CurrentItem.group);
    if (const auto cost = readTypedNumber(a, pc.Text7->text()))
        Text3->setText(money(*cost));
    // The entered price starts as the price in force, in the form "Incl tax?" asks for.
    if (incl)
        Text9->setText(money(*incl)); // sets Text4 from it
    // Overrides the value just derived from Text9. With 100 and 107.77 the rate is shown as 7.8,
    // and 107.77 / 1.078 would give about 99.97 where the line says 100.
    if (excl && !Check1->isChecked())
        Text4->setText(money(*excl));
    // Writing Text4 has formed the pair anew at the rounded rate, so the line's own prices are put
    // back. In the same example 100 would have become 107.80 with tax in place of 107.77.
    if (incl && excl) {
        Text10->setText(money(*excl));
        Text11->setText(money(*incl));
    }
    // Called directly because no signal leads from Text11 to the discount, and the tax is only
    // recomputed by signal when one of its boxes really changes.
    taxAmount();
    discount();
    for (QLineEdit* b : {Text5, Text1, Text2, Text3})
        setGrey(b, true);
    // Text3 is grey but not locked here; it is hidden in this mode, and ticking "Show Cost and
    // Profit?" locks it as it appears. None of this is undone in `activateNis`, which relies on
    // the form being unloaded between uses.
    for (QLineEdit* b : {Text5, Text1, Text2})
        b->setReadOnly(true);
    // `setChecked` below does not emit `clicked`, so cost and profit have to be hidden separately.
    setCostShown(false);
    Check2->show();
    Check2->setChecked(false);
    Check2->setEnabled(m_showCostEnabled);
    setGrey(Text4, false);
    Text4->setFocus();
    Text4->selectAll();
}

void Form15::setCostShown(bool shown)
{
    Text3->setVisible(shown);
    Text6->setVisible(shown);
    for (QLabel* l : m_costLabels)
        if (l)
            l->setVisible(shown);
}

// Changes the background only. Whether the box accepts typing is set apart from it with
// `setReadOnly`.
void Form15::setGrey(QLineEdit* b, bool grey)
{
    QPalette p = b->palette();
    p.setColor(QPalette::Base, grey ? QColor(192, 192, 192) : QColor(255, 255, 255));
    b->setPalette(p);
}

// ---- Price formulas ------------------------------------------------------------------------

std::optional<double> Form15::number(const QLineEdit* b) const
{
    return readTypedNumber(app(), b->text());
}

// An unreadable percentage counts as 0 here, whereas `pricePair` leaves the prices untouched in
// that case.
double Form15::taxPercent() const
{
    return number(Text7).value_or(0);
}

QString Form15::money(double v) const
{
    return formatMoney(app(), v);
}

// Forms the price without and with tax from the entered price. "Incl tax?" says which of the two
// was typed: at 10 %, 110 ticked gives 100 and 110, while 100 unticked gives 100 and 110 as well.
void Form15::pricePair()
{
    const std::optional<double> p = number(Text4);
    const std::optional<double> t = number(Text7);
    if (!p || !t)
        return; // a box that holds no number leaves the pair as it was
    const double factor = 1 + *t / 100;
    if (Check1->isChecked()) {
        // A rate of -100 % makes the factor 0, and the division below would have no usable result.
        // The other branch multiplies and needs no such test.
        if (factor == 0)
            return;
        const double excl = *p / factor;
        StoreRoundedAmount2(app(), excl);
        Text10->setText(money(excl));
        Text11->setText(money(*p));
    } else {
        Text10->setText(money(*p));
        Text11->setText(money(*p * factor));
    }
}

// Works from the price without tax as displayed, so the three figures on the form agree: 100 less
// a cost of 60 shows 40. Selling below cost gives a negative profit.
void Form15::profit()
{
    const auto excl = number(Text10);
    const auto cost = number(Text3);
    if (excl && cost)
        Text6->setText(money(*excl - *cost));
}

// Compares two prices that include tax, whatever "Incl tax?" says. An original of 110 and a new
// price of 99 give 11; a raised price gives a negative discount.
void Form15::discount()
{
    const auto original = number(Text9);
    const auto incl = number(Text11);
    if (original && incl)
        Text12->setText(money(*original - *incl));
}

void Form15::taxAmount()
{
    const auto excl = number(Text10);
    const auto incl = number(Text11);
    if (excl && incl)
        Text8->setText(money(*incl - *excl));
}

// Makes the original price, which includes tax, the new entered price too, replacing what was in
// Text4. For 110 at 10 % that is 110 with "Incl tax?" ticked and 100 without.
void Form15::originalPriceChanged()
{
    const auto original = number(Text9);
    if (!original)
        return;
    if (Check1->isChecked()) {
        Text4->setText(money(*original));
    } else {
        const double factor = 1 + taxPercent() / 100;
        if (factor != 0)
            Text4->setText(money(*original / factor));
    }
    // Writing Text4 normally updates the discount by signal, but no signal comes when its text
    // stays the same or the factor is 0.
    discount();
}

// ---- Boxes ---------------------------------------------------------------------------------

QLineEdit* Form15::keypadTarget(int field) const
{
    // The numbers follow the box names. 6, 8 and 10 to 12 are missing because those boxes are
    // computed.
    switch (field) {
    case 1: return Text1;
    case 2: return Text2;
    case 3: return Text3;
    case 4: return Text4;
    case 5: return Text5;
    case 7: return Text7;
    case 9: return Text9;
    default: return nullptr;
    }
}

bool Form15::eventFilter(QObject* watched, QEvent* event)
{
    auto* b = qobject_cast<QLineEdit*>(watched);
    if (b && event->type() == QEvent::FocusIn) {
        RuntimeState& s = app().state();
        // Records the box by number, so that `keypadTarget` can turn the number back into the box
        // later.
        for (int field : {1, 2, 3, 4, 5, 7, 9})
            if (keypadTarget(field) == b)
                s.KeypadTargetField = qint16(field);
        if (b == Text4)
            s.DecimalPointSeen = 0;
        // Queued so that it runs after the event in progress: a mouse click that gives the focus
        // goes on to place the cursor, which would drop a selection made now.
        if (!b->isReadOnly())
            QMetaObject::invokeMethod(b, &QLineEdit::selectAll, Qt::QueuedConnection);
    } else if (b && event->type() == QEvent::FocusOut) {
        // Leaving a money box shows its number in the money format; a text that is no
        // number stays for the operator to mend.
        if (b == Text3 || b == Text4 || b == Text7 || b == Text9) {
            if (const auto v = number(b))
                b->setText(money(*v));
        }
    }
    // The event is passed on, so the box still does its own focus handling.
    return Form::eventFilter(watched, event);
}

// ---- Leaving -------------------------------------------------------------------------------

void Form15::ConfirmNisEntry()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.WizardActive = 0;
    Frame1000->hide();
    const double t = taxPercent();
    const double factor = 1 + t / 100;
    // Both prices come from the computed pair and not from Text4, so "Incl tax?" is already
    // accounted for.
    const std::optional<double> incl = number(Text11);
    const std::optional<double> excl = number(Text10);

    if (s.NisCaller == 2) {
        Form55& pc = a.form<Form55>();
        // A factor of 0 would break the division further down. Nothing has been written to the
        // Price Computer yet, so the operator can correct the entry and press OK again.
        if (!incl || !excl || factor == 0) {
            a.message(1277, Icon::Exclamation);
            Text4->setFocus();
            return;
        }
        // An unreadable quantity counts as 0 and gives totals of 0. With 3 pieces at 100 and 110
        // the totals become 300 and 330.
        const double q = readTypedNumber(a, pc.LineQuantity->text()).value_or(0);
        pc.LineUnitPriceExclTax->setText(money(*excl));
        if (const auto original = number(Text9))
            pc.Text24->setText(money(*original));
        if (const auto d = number(Text12))
            pc.Text25->setText(money(*d));
        pc.LineUnitPriceInclTax->setText(money(*incl));
        pc.Text19->setText(money(q * *excl));
        pc.LineTotalInclTax->setText(money(q * *incl));
        s.NisLineReady = 1;
        SaleItem& item = s.CurrentItem;
        item.group = Combo1->currentText();
        // Worked out anew from the price with tax, which avoids the rounding of the displayed
        // text: 10 at 15 % is kept as 8.6956...
        item.priceExclTax = *incl / factor;
        item.priceInclTax = *incl;
        item.priceInclTax1 = *incl;
        // All tax of a changed line is tax 1, at the line's own rate: a tax-2 rate left
        // from the item would split the tax wrongly in the stored line.
        item.tax1Rate = t;
        item.tax2Rate = 0;
        // Cleared at once, unlike for a non-inventory item, where the 1 must last beyond this
        // form.
        s.NisCaller = 0;
        // The Price Computer is enabled before this form goes, so that the keyboard passes
        // straight back to it: disabled, it would pass to the window behind, which would
        // come up over the sale screen.
        pc.setEnabled(true);
        hide();
        // After the unload only locals and references taken earlier are used, none of this form's
        // own boxes. The same holds for the other ways out.
        a.unload(*this);
        // The line opens again from the current item, keeping its quantity.
        SaleLine::sell(a);
        a.handOver(pc, pc.LineQuantity);
        return;
    }

    // A non-inventory item for the sale screen.
    if (!incl || factor == 0 || Text1->text().isEmpty()) {
        a.message(1277, Icon::Information);
        return; // the form stays for the operator to mend the entry
    }
    SaleItem& item = s.CurrentItem;
    // An unreadable cost does not stop the sale and counts as 0; only the name, the price and the
    // tax factor are required.
    item.cost = number(Text3).value_or(0);
    item.name = Text1->text();
    item.priceExclTax = *incl / factor;
    item.unit = Text5->text();
    item.priceInclTax = *incl;
    item.group = Combo1->currentText();
    item.priceInclTax1 = *incl;
    item.tax1Rate = t;
    item.tax2Rate = 0;
    item.number = Text2->text();
    item.stockCount = 0;
    // The alarm level lies far below the count of 0 set above, so the count does not fall to it.
    item.lowStockAlarm = -1000000;
    s.LastLinePrice = *incl;
    s.SaleScreenReturnedFlag = 1;
    // The sale screen is enabled before this form goes, so that the keyboard passes
    // straight back to it.
    if (Form* screen = SaleLine::saleScreen(a, s.SaleScreenMode))
        screen->setEnabled(true);
    hide();
    a.unload(*this);
    // `NisCaller` stays 1 until the line is accepted or left: no stock moves for it and
    // its price cannot be changed again.
    Form55& pc = a.form<Form55>();
    SaleLine::sell(a);
    // The keyboard goes to the quantity only if the Price Computer is actually showing after the
    // sell call.
    if (pc.isVisible())
        a.handOver(pc, pc.LineQuantity);
}

// Leaves without touching the current item or the Price Computer's boxes. The close box of the
// window ends here too.
void Form15::CancelNisEntry()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.WizardActive = 0;
    Frame1000->hide();
    // Read before `NisCaller` is cleared, as it decides which window gets the keyboard back.
    const bool priceChange = s.NisCaller == 2;
    s.NisCaller = 0;
    // The window the form came from is enabled before the form goes, so that the keyboard
    // passes straight back to it and no window behind comes up on the way.
    Form55* pc = priceChange ? a.loadedForm<Form55>() : nullptr;
    // Either window may be absent; then nothing is enabled and no keyboard is handed over, but the
    // form still closes.
    Form* back = priceChange ? pc : SaleLine::saleScreen(a, s.SaleScreenMode);
    if (back)
        back->setEnabled(true);
    hide();
    a.unload(*this);
    if (back)
        a.handOver(*back, pc ? pc->LineQuantity : SaleLine::entryBox(a, s.SaleScreenMode));
}

void Form15::Command17_Click()
{
    // 15 is the value `Form_Activate` looks for in `KeypadCaller` to recognise the return from the
    // keypad.
    Keypad::Open(app(), *this, 15);
}

} // namespace qv
