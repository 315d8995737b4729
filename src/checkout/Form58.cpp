/*
 * Works out a discount on the sale whose gross amount Form17 shows. A percentage, an amount, a
 * wanted net total or the automatic steps each lead to setDiscount(), which writes the discount
 * box and, unless the net is being typed, the net box. ApplyDiscount() reads the discount back
 * from its box and passes it to Form17 with the sign turned. OK and Cancel both end in
 * backToDetails(), which brings Form17 forward again and unloads this window.
 */
#include "checkout/Form58.h"

#include "checkout/Form17.h"
#include "core/NumericGuards.h"
#include "core/ScreenScaling.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/ReadableColours.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>

#include <utility>

namespace qv {

// Builds the window and ties the entries together. The object names differ from the member names
// (DiscountAmountEntry is "Text1", DiscountAmount is "Text3"), so a lookup by name has to use the
// former.
Form58::Form58(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Form58"));
    setWindowTitle(QStringLiteral("Discount Calculator"));
    setTwipGeometry(3000, 2000, 5400, 4700);
    // Captions are named so that the window's scaling to the screen moves them with their
    // boxes.
    auto caption = [this](const char* name, const QString& text, double y) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        setTwipGeometry(l, 240, y + 40, 2200, 300);
        return l;
    };
    auto box = [this](const QString& name, double y, bool readOnly) {
        auto* b = new QLineEdit(QStringLiteral("0"), this);
        b->setObjectName(name);
        b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        b->setReadOnly(readOnly);
        setTwipGeometry(b, 2600, y, 2400, 360);
        return b;
    };
    caption("Label1", QStringLiteral("Sale (gross)"), 200);
    DiscountGrossTotal = box(QStringLiteral("Text2"), 200, true);
    Option1 = new QRadioButton(QStringLiteral("%"), this);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option1->setChecked(true);
    setTwipGeometry(Option1, 240, 680, 1000, 360);
    DiscountPercentEntry = new QComboBox(this);
    DiscountPercentEntry->setObjectName(QStringLiteral("Combo1"));
    DiscountPercentEntry->setEditable(true);
    DiscountPercentEntry->addItems({QStringLiteral("2.5"), QStringLiteral("5.0"), QStringLiteral("7.5"),
                                    QStringLiteral("10.0"), QStringLiteral("12.5"), QStringLiteral("15.0"),
                                    QStringLiteral("20.0"), QStringLiteral("25.0"), QStringLiteral("30.0")});
    // Filling an empty combo box selects its first item, so the text would start as 2.5; this sets
    // it to 0. The handler below is not connected yet, so no discount is worked out here.
    DiscountPercentEntry->setEditText(QStringLiteral("0"));
    setTwipGeometry(DiscountPercentEntry, 2600, 680, 2400, 360);
    Option2 = new QRadioButton(QStringLiteral("$"), this);
    Option2->setObjectName(QStringLiteral("Option2"));
    setTwipGeometry(Option2, 240, 1120, 1000, 360);
    DiscountAmountEntry = box(QStringLiteral("Text1"), 1120, false);
    Option3 = new QRadioButton(QStringLiteral("Auto-discount"), this);
    Option3->setObjectName(QStringLiteral("Option3"));
    setTwipGeometry(Option3, 240, 1560, 2200, 360);
    caption("Label2", QStringLiteral("Discount"), 2000);
    DiscountAmount = box(QStringLiteral("Text3"), 2000, true);
    NetTotalCaption = caption("Label6", QStringLiteral("Net Total"), 2440);
    NetTotalEntry = box(QStringLiteral("Text4"), 2440, false);
    NetTotalEntry->setStyleSheet(QStringLiteral("background-color: #FFFF80; color: blue"));
    StandardDiscountCaption = caption("Label4", QStringLiteral("Standard DC for this customer:"), 2900);
    // Widens this one caption from the 2200 twips the helper gives to 2800, as its text is longer;
    // its value begins at 3100.
    setTwipGeometry(StandardDiscountCaption, 240, 2940, 2800, 300);
    CustomerStandardDiscount = new QLabel(QStringLiteral("0"), this);
    CustomerStandardDiscount->setObjectName(QStringLiteral("Label7"));
    CustomerStandardDiscount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTwipGeometry(CustomerStandardDiscount, 3100, 2940, 1500, 300);
    auto* percent = new QLabel(QStringLiteral("%"), this);
    percent->setObjectName(QStringLiteral("Label5"));
    setTwipGeometry(percent, 4680, 2940, 320, 300);
    Label11 = new QLabel(QStringLiteral("Manual Discounting Disabled"), this);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label11->setStyleSheet(QStringLiteral("color: %1; font-weight: bold").arg(warningRed().name()));
    setTwipGeometry(Label11, 240, 3340, 4760, 300);
    Label11->hide();
    Command1 = new QPushButton(QStringLiteral("&OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    setTwipGeometry(Command1, 240, 3760, 2000, 480);
    Command2 = new QPushButton(QStringLiteral("&Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    setTwipGeometry(Command2, 3000, 3760, 2000, 480);

    DecimalEntryGuard::install(app, DiscountPercentEntry, false);
    DecimalEntryGuard::install(app, DiscountAmountEntry, false);
    DecimalEntryGuard::install(app, NetTotalEntry, false);

    // editTextChanged also fires when the code sets the text, which Form_Activate() uses to work
    // out the standard discount. An emptied box is set to 0, and that change runs the handler
    // again with a discount of 0. A gross of 80 at 12.5 gives 10.
    connect(DiscountPercentEntry, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            return DiscountPercentEntry->setEditText(QStringLiteral("0"));
        m_typingNet = false;
        setDiscount(number(DiscountGrossTotal->text()) * number(text) / 100.0);
    });
    connect(DiscountAmountEntry, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty())
            return DiscountAmountEntry->setText(QStringLiteral("0"));
        m_typingNet = false;
        setDiscount(number(text));
    });
    connect(NetTotalEntry, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty())
            NetTotalEntry->setText(QStringLiteral("0"));
        // While this flag is up setDiscount() leaves the net box alone; otherwise it would
        // reformat the number under the operator's cursor. The rollback puts the old value back
        // when the handler ends. With a gross of 80, a typed net of 65 makes a discount of 15, and
        // a net of 90 makes one of -10, a surcharge.
        QScopedValueRollback typing(m_typingNet, true);
        setDiscount(number(DiscountGrossTotal->text()) - number(NetTotalEntry->text()));
    });
    connect(Option1, &QRadioButton::clicked, this, [this] {
        DiscountPercentEntry->setEnabled(true);
        DiscountAmountEntry->setEnabled(true);
        DiscountAmountEntry->setText(QStringLiteral("0"));
        setDiscount(0);
        DiscountPercentEntry->setFocus();
    });
    connect(Option2, &QRadioButton::clicked, this, [this] {
        DiscountPercentEntry->setEnabled(true);
        DiscountAmountEntry->setEnabled(true);
        DiscountPercentEntry->setEditText(QStringLiteral("0"));
        // Needed besides the line that resets the percentage: if that box already held 0, its text
        // does not change and its handler does not run, so an old discount would stay.
        setDiscount(0);
        DiscountAmountEntry->setFocus();
    });
    connect(Option3, &QRadioButton::clicked, this, [this] {
        Settings& set = this->app().settings();
        DiscountPercentEntry->setEnabled(false);
        DiscountAmountEntry->setEnabled(false);
        // Resetting the percentage can run its handler and set the discount to 0, so the automatic
        // discount has to be worked out after it.
        DiscountPercentEntry->setEditText(QStringLiteral("0"));
        DiscountAmountEntry->setText(QStringLiteral("0"));
        double thresholds[5], percents[5];
        for (int i = 0; i < 5; ++i) {
            thresholds[i] = set.fieldNumber(QStringLiteral("Global3"), QStringLiteral("DCDoll%1").arg(i + 1));
            percents[i] = set.fieldNumber(QStringLiteral("Global3"), QStringLiteral("DCPerc%1").arg(i + 1));
        }
        setDiscount(autoDiscount(number(DiscountGrossTotal->text()), thresholds, percents));
    });
    connect(Command1, &QPushButton::clicked, this, [this] { ApplyDiscount(); });
    connect(Command2, &QPushButton::clicked, this, [this] { CancelDiscount(); });
    // The close box is Cancel.
    setCloseBoxAction([this] { CancelDiscount(); });
}

// The numbers match the object names: 1 is "Text1" and 4 is "Text4". Other numbers give null,
// which the caller has to expect.
QLineEdit* Form58::calculatorBox(int field)
{
    switch (field) {
    case 1: return DiscountAmountEntry;
    case 4: return NetTotalEntry;
    default: return nullptr;
    }
}

void Form58::Form_Load()
{
    App& a = app();
    ScaleFormToScreen(a, *this);
    // Done in every language, because the constructor's "$" is just a placeholder for the currency
    // symbol in use.
    Option2->setText(a.state().CurrencySymbol);
    if (!a.state().LanguageIsDefault) {
        setWindowTitle(a.text(225));
        Option3->setText(a.text(693));
        NetTotalCaption->setText(a.text(795));
        StandardDiscountCaption->setText(a.text(697));
        for (const auto& [name, n] : {std::pair{"Label1", 694}, std::pair{"Label2", 695}})
            if (auto* l = findChild<QLabel*>(QLatin1String(name)))
                l->setText(a.text(n));
        Command1->setText(a.text(1));
        Command2->setText(a.text(8));
    }
}

void Form58::Form_Activate()
{
    App& a = app();
    RuntimeState& s = a.state();
    Settings& set = a.settings();
    if (Form17* details = a.loadedForm<Form17>())
        DiscountGrossTotal->setText(details->GrossAmount->text());
    // Back from the pop-up calculator: the entries stay as they were.
    if (s.CalculatorCaller == 58) {
        s.CalculatorCaller = 0;
        return;
    }
    // The customer's standard discount is worked out at once as a percentage.
    CustomerStandardDiscount->setText(formatMoney(a, s.CustomerStandardDiscount));
    DiscountAmountEntry->setText(QStringLiteral("0"));
    DiscountPercentEntry->setEditText(QStringLiteral("0"));
    // Comes before the standard discount is entered, which would otherwise be wiped out. With a
    // gross of 200 and a standard discount of 7.5, the percentage handler then sets a discount of
    // 15 and a net of 185.
    setDiscount(0);
    if (s.CustomerStandardDiscount > 0)
        DiscountPercentEntry->setEditText(CustomerStandardDiscount->text());
    // With price changing restricted, only a password given at the Discount button opens
    // the entry; otherwise the standard discount stands, to be taken or cancelled.
    const bool locked = set.flag(QStringLiteral("RestrictPriceChanging")) && s.DiscountFromDetails == 0;
    for (QWidget* w : std::initializer_list<QWidget*>{Option1, Option2, DiscountPercentEntry, DiscountAmountEntry,
                                                      NetTotalEntry, NetTotalCaption})
        w->setEnabled(!locked);
    Option3->setEnabled(!locked && set.flag(QStringLiteral("AutoDiscountsOn")));
    Label11->setVisible(locked);
    if (locked) {
        takeKeyboard(Command1);
        return;
    }
    // A password given at the button covers one opening; this makes the next one start locked
    // again while the restriction is on.
    s.DiscountFromDetails = 0;
    takeKeyboard(NetTotalEntry);
    NetTotalEntry->selectAll();
}

double Form58::number(const QString& text) const
{
    return readTypedNumber(app(), text).value_or(0);
}

// Writes the discount and derives the net from the discount box, not from `d`, so that the amounts
// shown add up after rounding. With two decimals, 7.5 percent of 9.99 is 0.74925, shown as 0.75,
// and the net becomes 9.24.
void Form58::setDiscount(double d)
{
    App& a = app();
    DiscountAmount->setText(formatMoney(a, d));
    if (!m_typingNet)
        NetTotalEntry->setText(formatMoney(a, number(DiscountGrossTotal->text()) - number(DiscountAmount->text())));
}

// Goes from the last step down and takes the first whose threshold the gross exceeds, so the
// thresholds are expected to rise. With 50 at 5 percent and 100 at 10 percent, a gross of 120 gets
// 12, one of exactly 100 gets 5 because the threshold must be passed, and one of 40 gets nothing.
double Form58::autoDiscount(double gross, const double thresholds[5], const double percents[5])
{
    for (int step = 4; step >= 0; --step) {
        // A step left unused (no threshold, no percentage) is no step at all: a gross
        // above 0 would otherwise stop at it and get no discount.
        if (thresholds[step] == 0 && percents[step] == 0)
            continue;
        if (gross > thresholds[step])
            return gross * percents[step] / 100.0;
    }
    return 0;
}

void Form58::ApplyDiscount()
{
    App& a = app();
    // Taken from the box, so that what is given is the rounded amount the operator saw.
    const double d = number(DiscountAmount->text());
    const double net = number(DiscountGrossTotal->text()) - d;
    if (net < 0) {
        // More discount than the sale: it would turn the sale into a refund.
        a.message(1254, Icon::Exclamation);
        NetTotalEntry->setFocus();
        NetTotalEntry->selectAll();
        return;
    }
    // A net total above the gross is a surcharge: the operator is warned, and it is given.
    if (d < 0)
        a.message(1254, Icon::Exclamation);
    // The sign is turned for Form17: a discount of 10 goes over as -10 and a surcharge of 10 as
    // 10.
    if (Form17* details = a.loadedForm<Form17>())
        details->applyDiscount(-d);
    backToDetails();
}

void Form58::CancelDiscount()
{
    backToDetails();
}

void Form58::backToDetails()
{
    App& a = app();
    // The standard discount is the calculator's own: it is given or not once it closes.
    a.state().CustomerStandardDiscount = 0;
    hide();
    if (Form17* details = a.loadedForm<Form17>()) {
        a.show(*details);
        // Enabled before the focus is set, since a disabled window cannot take the keyboard.
        details->setEnabled(true);
        details->focusAfterDiscount();
    }
    // Comes last, as the window may not outlive it; nothing after this call should touch its
    // members.
    a.unload(*this);
}

// Escape cancels and Enter applies, wherever the focus is among boxes that pass these keys on. The
// event is accepted before the action, because the action can unload the window, and the method
// returns straight after it.
void Form58::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        CancelDiscount();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        ApplyDiscount();
        return;
    }
    Form::keyPressEvent(event);
}


} // namespace qv
