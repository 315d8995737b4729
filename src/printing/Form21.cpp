/*
 * Holds the title and three footers of the transaction in hand as the live contents of four edit
 * boxes, which the prints read through the getters. Two things steer the filling: `m_type`, the
 * type whose defaults Reset brings back, and the app-wide `CustomTitlesSet`, which at 1 stops
 * FillByType() from overwriting confirmed texts. openTitlesAndFooters() disables its caller while
 * the window is up; OK, Reset and the close box each enable Transaction Details again through
 * enableDetails().
 */
#include "printing/Form21.h"
#include "printing/TitlesAndFooters.h"

#include "core/ScreenScaling.h"
#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/ports/TransactionDetails.h"
#include "platform/Controls.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace qv {

Form21::Form21(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Form21"));
    setWindowTitle(QStringLiteral("Title and Footers"));
    setTwipGeometry(0, 0, 6600, 5160);

    // Boxes and labels are 6120 wide at 240 from the left, which leaves the same 240 on the right
    // of the 6600-wide form.
    Label1 = makeLabel(this, "Label1",
                       QStringLiteral("Default texts set up under Preferences. Alter below for temporary changes."),
                       240, 120, 6120, 480);
    Label1->setWordWrap(true);
    Label2 = makeLabel(this, "Label2", QStringLiteral("Print Title"), 240, 660, 6120, 255);
    Text8 = named<QLineEdit>(this, "Text8", 240, 930, 6120, 330);
    Label3 = makeLabel(this, "Label3", QStringLiteral("Print Footer 1"), 240, 1380, 6120, 255);
    Text7 = named<QLineEdit>(this, "Text7", 240, 1650, 6120, 330);
    Label4 = makeLabel(this, "Label4", QStringLiteral("Print Footer 2"), 240, 2100, 6120, 255);
    Text1 = named<QLineEdit>(this, "Text1", 240, 2370, 6120, 330);
    Label5 = makeLabel(this, "Label5", QStringLiteral("Print Footer 3"), 240, 2820, 6120, 255);
    Text2 = named<QPlainTextEdit>(this, "Text2", 240, 3090, 6120, 1020);
    // Otherwise Tab would type a tab character into this multi-line box instead of moving on to
    // the buttons.
    Text2->setTabChangesFocus(true);
    Command2 = makeButton(this, "Command2", QStringLiteral("&Reset"), 3360, 4290, 1320, 435);
    Command1 = makeButton(this, "Command1", QStringLiteral("&OK"), 4920, 4290, 1320, 435);
    Command1->setDefault(true);
    Command1->setAutoDefault(true);

    Frame1000 = new WizardPanel(app, this);
    Frame1000->setObjectName(QStringLiteral("Frame1000"));
    // Measured up from the form's height of 5160, so a panel of LargeHeight ends at the bottom
    // edge. A change of the form's height must be made here too.
    Frame1000->place(0, 5160 - WizardPanel::LargeHeight);
    Frame1000->hide();

    connect(Command1, &QPushButton::clicked, this, &Form21::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form21::Command2_Click);
    // Enter in a one-line box confirms, as the default button does.
    for (QLineEdit* box : {Text8, Text7, Text1})
        connect(box, &QLineEdit::returnPressed, this, &Form21::Command1_Click);
}

void Form21::Form_Activate()
{
    App& a = app();
    ShowWizardPanel(a, *Frame1000, WizardTopicEnds{}, [&a](const QString&, int) -> std::optional<QString> {
        return wizardParagraphs(a, {1798, 1799, 1800, 1801, 1802, 1803, 1804});
    });
}

void Form21::Form_Load()
{
    ScaleFormToScreen(app(), *this);
    // In the default language the captions set in the constructor stand.
    if (app().state().LanguageIsDefault == 1)
        return;
    // A text that is empty in the shop's language leaves the built-in caption. The parameter is
    // generic because labels and buttons share no base class with setText().
    auto caption = [this](int n, auto* control) {
        const QString t = app().text(n);
        if (!t.isEmpty())
            control->setText(t);
    };
    if (const QString t = app().text(237); !t.isEmpty())
        setWindowTitle(t);
    caption(421, Label1);
    caption(721, Label2);
    caption(722, Label3);
    caption(723, Label4);
    caption(1105, Label5);
    caption(36, Command2);
    caption(1, Command1);
    caption(119, Frame1000->Command1001);
    caption(120, Frame1000->Command1000);
}

QString Form21::TransactionTitleText() const { return Text8->text(); }
QString Form21::TransactionFooter1() const { return Text7->text(); }
QString Form21::TransactionFooter2() const { return Text1->text(); }
QString Form21::TransactionFooter3() const { return Text2->toPlainText(); }

void Form21::FillByType(TransactionType type)
{
    // The type is noted even when confirmed texts stay, so that a later Reset brings the defaults
    // of the present transaction and not of an earlier one.
    m_type = type;
    if (app().state().CustomTitlesSet == 1)
        return;
    SetDefaults(type);
}

void Form21::SetDefaults(TransactionType type)
{
    m_type = type;
    // Set only here: a FillByType() that stops at confirmed texts does not count as a filling.
    m_filled = true;
    const Settings& s = app().settings();
    const QString common1 = s.text(QStringLiteral("CommonFooter1"));
    switch (type) {
    case TransactionType::CashSale:
        Text8->setText(s.text(QStringLiteral("CashSaleTitle")));
        Text7->setText(s.text(QStringLiteral("CashSaleFooter")));
        Text1->setText(common1);
        break;
    case TransactionType::Charge:
        Text8->setText(s.text(QStringLiteral("ChargeTitle")));
        Text7->setText(s.text(QStringLiteral("ChargeFooter")));
        Text1->setText(common1);
        break;
    case TransactionType::JobCosting:
        Text8->setText(s.text(QStringLiteral("JobCostingTitle")));
        Text7->setText(s.text(QStringLiteral("JobCostingFooter")));
        Text1->setText(common1);
        break;
    // A refund has no title or footer settings of its own; title and footer 1 both show the same
    // app text.
    case TransactionType::Refund:
        Text8->setText(app().text(1032));
        Text7->setText(app().text(1032));
        Text1->setText(common1);
        break;
    case TransactionType::Other:
        break;
    }
    // Outside the switch, so footer 3 is renewed for type Other too, while its other three boxes
    // keep what they held.
    Text2->setPlainText(s.text(QStringLiteral("CommonFooter2")));
}

// Fills the boxes only if they never were, so opening the window again shows the texts as last
// left. The window is shown before it is given the keyboard, which goes to the title box.
void openTitlesAndFooters(App& app, TransactionType type, QWidget& caller)
{
    Form21& titles = app.form<Form21>();
    if (!titles.filled())
        titles.FillByType(type);
    app.show(titles);
    caller.setEnabled(false);
    titles.takeKeyboard(titles.Text8);
}

void Form21::enableDetails()
{
    // Nothing is enabled when Transaction Details is not loaded.
    if (TransactionDetails* details = loadedPort<TransactionDetails>(app()))
        details->detailsWindow().setEnabled(true);
}

void Form21::Command1_Click()
{
    // Transaction Details is enabled first, as focusCash() below could not give the keyboard to a
    // disabled window.
    enableDetails();
    app().state().CustomTitlesSet = 1;
    hide();
    if (TransactionDetails* details = loadedPort<TransactionDetails>(app()))
        details->focusCash(true);
}

// Overwrites whatever was typed. With the flag back at 0, the next FillByType() puts in the
// defaults of its type again.
void Form21::Command2_Click()
{
    SetDefaults(m_type);
    enableDetails();
    app().state().CustomTitlesSet = 0;
}

void Form21::closeEvent(QCloseEvent* event)
{
    // The close box keeps the texts as typed and gives the sale back to Transaction Details.
    event->accept();
    // `CustomTitlesSet` is left alone, so texts typed but not confirmed with OK last only until
    // the next FillByType(), unless the flag was already 1.
    enableDetails();
    if (TransactionDetails* details = loadedPort<TransactionDetails>(app()))
        details->focusCash(false);
}

} // namespace qv
