/*
 * Turns a chosen quantity, ticked boxes, a price level and a multiplier into one call of
 * PriceRecalc::run and reports the outcome. A click on a quantity runs SetPricesBy, which ticks
 * that quantity's starting scenario; focus on an enabled box runs eventFilter and touch, which
 * switch to the quantity's other scenario where it has one. Both paths finish in ChangeLabel30,
 * which reads the buttons and boxes back and writes the scenario code into Label30, where
 * scenario() and Command7_Click pick it up. The ticks must therefore be set before ChangeLabel30
 * runs. The constructor leaves the panel hidden with its boxes unticked, so open() comes before
 * any use.
 */
#include "utility/PricePanel.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/Settings.h"
#include "platform/Controls.h"
#include "platform/NumberText.h"
#include "utility/PriceRecalc.h"
#include "utility/UtilityServer.h"
#include "platform/ReadableColours.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QButtonGroup>
#include <QScopeGuard>

namespace qv {

namespace {

// W needs a setText, which QPlainTextEdit and QProgressBar do not have, so those two are made
// through named directly. The name matters beyond this call: applyLanguageTexts finds the widget
// again by it, and that is the sole handle on labels no member points to.
template<class W>
W* control(QWidget* parent, const char* name, const QString& text, double l, double t, double w, double h)
{
    auto* c = named<W>(parent, name, l, t, w, h);
    c->setText(text);
    return c;
}

} // namespace

PricePanel::PricePanel(App& app, QWidget* parent)
    : QGroupBox(parent)
    , m_app(app)
{
    // The style sheet below selects by this object name, so a new name here needs the same change
    // there or the background and title colour are lost.
    setObjectName(QStringLiteral("Frame3"));
    setTitle(QStringLiteral("Update Inventory Database"));
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("QGroupBox#Frame3 { background: rgb(255,224,192); } QGroupBox#Frame3::title { color: %1; font-weight: bold; }").arg(warningRed().name()));
    Form::setTwipGeometry(this, 1320, 720, 4695, 5655);
    auto* explanation = control<QLabel>(
        this, "Label26",
        QStringLiteral("Use to apply global changes (eg: tax changes to all items) or to update fields based on known "
                       "value (eg: recalculation based on new Sell Price Incl Tax after import from external data source). "
                       "May also be used to convert all local prices to EURO using scenario A2."),
        120, 240, 4455, 855);
    explanation->setWordWrap(true);
    control<QLabel>(this, "Label24", QStringLiteral("Apply multipler to"), 120, 1140, 2100, 255);
    control<QLabel>(this, "Label25", QStringLiteral("recalculates"), 2400, 1140, 2100, 255);
    Option1 = control<QRadioButton>(this, "Option1", QStringLiteral("Selling Price Incl Tax"), 120, 1400, 2200, 255);
    Option2 = control<QRadioButton>(this, "Option2", QStringLiteral("Selling Price Excl Tax"), 120, 1660, 2200, 255);
    Option3 = control<QRadioButton>(this, "Option3", QStringLiteral("Tax1 %"), 120, 1920, 2200, 255);
    Option3B = control<QRadioButton>(this, "Option3B", QStringLiteral("Tax2 %"), 120, 2180, 2200, 255);
    Option4 = control<QRadioButton>(this, "Option4", QStringLiteral("Margin %"), 120, 2440, 2200, 255);
    Option4A = control<QRadioButton>(this, "Option4A", QStringLiteral("Cost"), 120, 2700, 2200, 255);
    Check11 = control<QCheckBox>(this, "Check11", QStringLiteral("Selling Price Incl Tax"), 2400, 1400, 2200, 255);
    Check12 = control<QCheckBox>(this, "Check12", QStringLiteral("Selling Price Excl Tax"), 2400, 1660, 2200, 255);
    Check13 = control<QCheckBox>(this, "Check13", QStringLiteral("Tax %"), 2400, 1920, 2200, 255);
    Check14 = control<QCheckBox>(this, "Check14", QStringLiteral("Margin %"), 2400, 2440, 2200, 255);
    Check14A = control<QCheckBox>(this, "Check14A", QStringLiteral("Cost"), 2400, 2700, 2200, 255);
    // Check13 stays disabled for good: setBoxes ticks it to show that a tax rate is the quantity,
    // but leaves it out of the boxes it enables.
    Check13->setEnabled(false);
    // Radio buttons under one parent exclude each other by default. The quantities and the price
    // levels share this panel as parent, so without a group for each set, choosing a level would
    // clear the chosen quantity.
    auto* quantities = new QButtonGroup(this);
    for (QRadioButton* o : {Option1, Option2, Option3, Option3B, Option4, Option4A}) {
        quantities->addButton(o);
        // clicked comes from the user and not from setChecked, so code that sets a quantity itself
        // has to make these two calls, as open() does. SetPricesBy goes first because
        // ChangeLabel30 works out the scenario from the boxes it ticks.
        connect(o, &QRadioButton::clicked, this, [this] {
            SetPricesBy();
            ChangeLabel30();
        });
    }
    // These boxes change the scenario when they gain focus, not when their tick changes, so the
    // filter watches them in place of a connection to a signal. Check13 is left out since a
    // disabled box takes no focus.
    for (QCheckBox* c : {Check11, Check12, Check14, Check14A})
        c->installEventFilter(this);

    control<QLabel>(this, "Label8", QStringLiteral("Calculation Order"), 120, 3000, 2200, 255);
    Text42 = named<QPlainTextEdit>(this, "Text42", 120, 3240, 3600, 540);
    Text42->setReadOnly(true);
    Text42->setFrameShape(QFrame::NoFrame);
    Label30 = control<QLabel>(this, "Label30", QStringLiteral("A1"), 3840, 3240, 700, 300);
    QFont big = Label30->font();
    big.setPointSize(12);
    Label30->setFont(big);
    Label9 = control<QLabel>(this, "Label9", QStringLiteral("EURO convert"), 3840, 3540, 800, 255);
    // Hidden until ChangeLabel30 reaches scenario A2, the one case that shows it.
    Label9->hide();

    control<QLabel>(this, "Label27", QStringLiteral("Apply to"), 120, 3860, 1200, 255);
    Option5 = control<QRadioButton>(this, "Option5", QStringLiteral("Price A"), 120, 4100, 1100, 255);
    Option6 = control<QRadioButton>(this, "Option6", QStringLiteral("Price B"), 1260, 4100, 1100, 255);
    Option7 = control<QRadioButton>(this, "Option7", QStringLiteral("Price C"), 2400, 4100, 1100, 255);
    Option8 = control<QRadioButton>(this, "Option8", QStringLiteral("Special Price"), 120, 4360, 1300, 255);
    Option9 = control<QRadioButton>(this, "Option9", QStringLiteral("All"), 1260, 4360, 1100, 255);
    auto* levels = new QButtonGroup(this);
    for (QRadioButton* o : {Option5, Option6, Option7, Option8, Option9})
        levels->addButton(o);
    // All levels is the starting choice. open() does not set a level, so one picked earlier is
    // still selected when the panel is opened again.
    Option9->setChecked(true);
    Option1->setChecked(true);

    control<QLabel>(this, "Label7", QStringLiteral("CurrencyFormat"), 120, 4700, 1300, 255);
    Text41 = named<QLineEdit>(this, "Text41", 1440, 4700, 1200, 270);
    // Read-only because the format comes from the preferences through open(). The text set below
    // stays in use when they hold none, and Command7_Click passes whatever stands here to the
    // recalculation as its money format.
    Text41->setReadOnly(true);
    Text41->setFrame(false);
    Text41->setText(QStringLiteral("0.00"));
    control<QLabel>(this, "Label28", QStringLiteral("Multiplier"), 120, 5000, 1300, 255);
    Text100 = named<QLineEdit>(this, "Text100", 1440, 5000, 1200, 285);
    Progress = named<QProgressBar>(this, "Progress", 120, 5340, 4455, 240);
    Progress->setTextVisible(true);
    // Shown by the progress callback of a run and hidden again when that run ends.
    Progress->hide();
    Text100->setText(QStringLiteral("1.00"));
    Text100->setStyleSheet(QStringLiteral("color: %1; font-weight: bold").arg(warningRed().name()));
    Command7 = control<QPushButton>(this, "Command7", QStringLiteral("Calculate"), 2760, 4960, 900, 375);
    Command6 = control<QPushButton>(this, "Command6", QStringLiteral("&Close"), 3720, 4960, 855, 375);
    QFont bold = Command6->font();
    bold.setBold(true);
    Command6->setFont(bold);
    connect(Command7, &QPushButton::clicked, this, &PricePanel::Command7_Click);
    connect(Command6, &QPushButton::clicked, this, &PricePanel::Command6_Click);
    hide();
}

void PricePanel::applyLanguageTexts()
{
    // Pairs an object name with the number of its text. A quantity and the box for the same field
    // share a number, as Option1 and Check11 do with 867, so both read alike. A control added to
    // the constructor keeps its built-in caption until it is listed here.
    const std::pair<const char*, int> captions[] = {
        {"Command7", 2077}, {"Command6", 7},    {"Check11", 867},  {"Check12", 866},  {"Check13", 2069},
        {"Check14", 2068},  {"Check14A", 624},  {"Label24", 2047}, {"Label25", 2048}, {"Label8", 2070},
        {"Label9", 2071},   {"Label27", 2072},  {"Label7", 2073},  {"Label28", 2074}, {"Label26", 2046},
        {"Option1", 867},   {"Option2", 866},   {"Option3", 1119}, {"Option3B", 1120}, {"Option4", 2068},
        {"Option4A", 624},  {"Option5", 869},   {"Option6", 870},  {"Option7", 871},  {"Option8", 2075},
        {"Option9", 2076}};
    for (const auto& [name, n] : captions) {
        const QString t = m_app.text(n);
        // A text that comes back empty leaves the caption given in the constructor, so no control
        // ends up blank.
        if (t.isEmpty())
            continue;
        // A name that matches no child gives null, which both casts pass on as null, so the entry
        // is skipped. Push, radio and check buttons all take the first branch; labels take the
        // second.
        QWidget* w = findChild<QWidget*>(QLatin1String(name));
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(t);
        else if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(t);
    }
    if (!m_app.text(2035).isEmpty())
        setTitle(m_app.text(2035));
}

QString PricePanel::scenario() const
{
    // The label is the state itself and not a copy of it: the code shown is the one a run would
    // use.
    return Label30->text();
}

void PricePanel::open()
{
    show();
    raise();
    // setChecked does not emit clicked, so the boxes and the label are brought up to date by hand
    // after each choice. The panel passes through B1 and settles on A1 before control returns to
    // the event loop. The multiplier is not reset here: it keeps what was last typed.
    Option2->setChecked(true);
    SetPricesBy();
    ChangeLabel30();
    Option1->setChecked(true);
    SetPricesBy();
    ChangeLabel30();
    step([&] {
        const QVariant f = m_app.data().local(DataFile::Prefs).scalar(QStringLiteral("SELECT \"Group04\" FROM \"Global3\" ORDER BY rowid LIMIT 1"));
        // An invalid or null result leaves the format already in the field, which at the first
        // opening is the constructor's "0.00".
        if (f.isValid() && !f.isNull())
            Text41->setText(f.toString());
    });
    Option1->setFocus();
}

void PricePanel::Command6_Click()
{
    // The panel is hidden, not destroyed, and is already out of sight when the receivers of
    // closed() run. A later open() shows the same object with its level and multiplier as they
    // were.
    hide();
    emit closed();
}

void PricePanel::setBoxes(bool incl, bool excl, bool tax, bool margin, bool cost, std::initializer_list<QCheckBox*> enabled)
{
    // Ticks are set for all five boxes whether enabled or not, so a disabled box still shows what
    // the scenario recalculates. Only the boxes named in `enabled` can be focused afterwards, and
    // those are the ways into the quantity's other scenario. Disabling the box that has the focus
    // makes Qt move the focus on, which can bring eventFilter back in while this loop is still
    // running.
    Check11->setChecked(incl);
    Check12->setChecked(excl);
    Check13->setChecked(tax);
    Check14->setChecked(margin);
    Check14A->setChecked(cost);
    for (QCheckBox* c : {Check11, Check12, Check14, Check14A})
        c->setEnabled(std::find(enabled.begin(), enabled.end(), c) != enabled.end());
}

void PricePanel::SetPricesBy()
{
    // Each quantity starts in its first scenario. The enabled box leads to the second one:
    // Check14A from A1 to A2, Check14 from C1 to C2. Margin has one scenario, so it enables no
    // box.
    if (Option1->isChecked() || Option2->isChecked())
        setBoxes(true, true, false, true, false, {Check14A}); // A1, B1
    else if (Option3->isChecked() || Option3B->isChecked())
        setBoxes(true, false, true, false, false, {Check14}); // C1, D1
    else if (Option4->isChecked())
        setBoxes(true, true, false, true, false, {}); // E1
    else if (Option4A->isChecked())
        setBoxes(true, true, false, false, true, {Check14}); // F1
}

void PricePanel::touch(QCheckBox* box)
{
    // While HoldFocus is 1, a focus on Check11 is not taken as a choice: the flag is cleared, the
    // focus goes on to Command7 and the boxes stay as they are. The test stands first because the
    // tax branch below would otherwise switch back to C1 or D1.
    if (box == Check11 && HoldFocus == 1) {
        HoldFocus = 0;
        Command7->setFocus();
        return;
    }
    // In every branch the touched box ends up disabled and the box leading back is enabled. Under
    // Option1, focus on Check14A ticks cost in place of margin and enables Check14, and
    // ChangeLabel30 then turns A1 into A2. A box that fits no branch, such as any box under
    // Option4, changes nothing.
    const bool prices = Option1->isChecked() || Option2->isChecked();
    const bool taxes = Option3->isChecked() || Option3B->isChecked();
    if (prices && box == Check14A)
        setBoxes(true, true, false, false, true, {Check14}); // A2, B2
    else if (prices && box == Check14)
        setBoxes(true, true, false, true, false, {Check14A}); // A1, B1
    else if (taxes && box == Check14) {
        // Moving the focus off the box being disabled must not land on Incl and undo it.
        HoldFocus = 1;
        setBoxes(false, true, true, true, false, {Check11}); // C2, D2
    } else if (taxes && box == Check11)
        setBoxes(true, false, true, false, false, {Check14}); // C1, D1
    else if (Option4A->isChecked() && box == Check14)
        setBoxes(false, false, false, true, true, {Check11, Check12}); // F2
    else if (Option4A->isChecked() && (box == Check11 || box == Check12))
        setBoxes(true, true, false, false, true, {Check14}); // F1
    ChangeLabel30();
}

bool PricePanel::eventFilter(QObject* watched, QEvent* event)
{
    // Focus by mouse and by Tab both arrive here, so tabbing onto an enabled box switches the
    // scenario too. The event is still passed on, and the box handles its focus as usual.
    if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QCheckBox*>(watched); box && box->isEnabled())
            touch(box);
    }
    return QGroupBox::eventFilter(watched, event);
}

void PricePanel::ChangeLabel30()
{
    // Joins the texts in the order given, so A1 reads as incl, then excl, then text 2100. This is
    // for the reader alone: the order that is really run comes from PriceRecalc::passes, and a
    // change there needs the same change here.
    auto describe = [this](std::initializer_list<int> texts) {
        QStringList parts;
        for (int n : texts)
            parts << m_app.text(n);
        return parts.join(QStringLiteral(" >> "));
    };
    QString code;
    QString text;
    // For the two prices the margin or cost tick decides between the scenarios, for the tax rates
    // the incl tick, and for cost the margin tick. Each code written here must be a key in
    // PriceRecalc::passes, or the run is refused as an unknown scenario.
    if (Option1->isChecked() && Check14->isChecked())
        code = QStringLiteral("A1"), text = describe({867, 866, 2100});
    else if (Option1->isChecked() && Check14A->isChecked())
        code = QStringLiteral("A2"), text = describe({867, 866, 624, 2099, 2100});
    else if (Option2->isChecked() && Check14->isChecked())
        code = QStringLiteral("B1"), text = describe({866, 867, 2100});
    else if (Option2->isChecked() && Check14A->isChecked())
        code = QStringLiteral("B2"), text = describe({866, 867, 624, 2099, 2100});
    else if (Option3->isChecked())
        code = Check11->isChecked() ? QStringLiteral("C1") : QStringLiteral("C2"),
        text = describe({1004, Check11->isChecked() ? 867 : 866, 2100});
    else if (Option3B->isChecked())
        code = Check11->isChecked() ? QStringLiteral("D1") : QStringLiteral("D2"),
        text = describe({1004, Check11->isChecked() ? 867 : 866, 2100});
    else if (Option4->isChecked())
        code = QStringLiteral("E1"), text = describe({2100, 866, 867});
    else if (Option4A->isChecked())
        code = Check14->isChecked() ? QStringLiteral("F2") : QStringLiteral("F1"),
        text = Check14->isChecked() ? describe({624, 2099, 2100}) : describe({624, 866, 867, 2099, 2100});
    // A price quantity with neither margin nor cost ticked matches no branch; the label and
    // description then keep the previous scenario.
    if (code.isEmpty())
        return;
    Label30->setText(code);
    Text42->setPlainText(text);
    Label9->setVisible(code == QLatin1String("A2"));
}

void PricePanel::Command7_Click()
{
    // The multiplier is read strictly by the shop's decimal symbol and shown in the
    // question as it was read, so "1.5" under "," is refused rather than taken as 15.
    const QChar symbol = NumberText::decimalSymbolFrom(m_app.settings().text(QStringLiteral("DecimalSymbol")));
    const std::optional<double> m = NumberText::read(Text100->text(), symbol);
    if (!m) {
        m_app.messageText(m_app.text(2314) + QStringLiteral(" \"") + Text100->text() + QLatin1Char('"'),
                          Icon::Exclamation, Buttons::Ok, m_app.text(2074), 2314);
        // Focus and selection let the user type straight over the refused text. Nothing has been
        // read from or written to the stock data at this point.
        Text100->setFocus();
        Text100->selectAll();
        return;
    }
    // The question repeats the scenario code, its order and the multiplier, so the user confirms
    // the same values that are passed to the run below.
    const QString question = m_app.text(2103) + QStringLiteral("\n\n") + Label30->text() + QStringLiteral(": ")
        + Text42->toPlainText() + QLatin1Char('\n') + m_app.text(2074) + QStringLiteral(": ")
        + NumberText::general(*m, symbol);
    if (m_app.messageText(question, Icon::Question, Buttons::YesNo, m_app.text(1304), 2103) != Answer::Yes)
        return;
    // The run blocks this thread, so the panel is painted now, before the work starts, and not
    // when the event loop next gets a turn.
    repaint();
    // All is both the default and the meaning of Option9, which is why that button has no branch.
    PriceRecalc::Levels levels = PriceRecalc::Levels::All;
    if (Option5->isChecked())
        levels = PriceRecalc::Levels::A;
    else if (Option6->isChecked())
        levels = PriceRecalc::Levels::B;
    else if (Option7->isChecked())
        levels = PriceRecalc::Levels::C;
    else if (Option8->isChecked())
        levels = PriceRecalc::Levels::Special;
    PriceRecalc::Result r;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Runs however the block is left, also by an exception that is not a DbError. The block
        // closes before the result is reported, so the messages below appear with the normal
        // cursor and without the bar.
        auto restore = qScopeGuard([this] {
            QApplication::restoreOverrideCursor();
            Progress->hide();
        });
        try {
            // On a shop whose tills share their tables on its database server, the prices
            // the tills sell at are there.
            const std::optional<ServerAddress> server = UtilityServer::named(m_app);
            // Connecting or opening the stock can throw before run() starts; the catch below puts
            // that message where run() puts its own errors, so both are reported the same way.
            Database& stock = server ? UtilityServer::connect(m_app, *server) : m_app.data().local(DataFile::Stock);
            r = PriceRecalc::run(stock, Label30->text(), levels, *m, Text41->text(),
                                 [this](qint64 done, qint64 total) {
                                     // Called from inside the run, while no events are processed,
                                     // hence the repaint at the end. With 2500 items the bar reads
                                     // "1000 / 2500", then "2000 / 2500", then "2500 / 2500".
                                     Progress->show();
                                     Progress->setRange(0, int(total));
                                     Progress->setValue(int(done));
                                     Progress->setFormat(QStringLiteral("%1 / %2").arg(done).arg(total));
                                     Progress->repaint();
                                 });
        } catch (const DbError& e) {
            r.error = e.message();
        }
    }
    // ok is false by default, so a failure to connect lands here as well as a failed run.
    if (!r.ok) {
        m_app.messageText(m_app.text(2315) + QStringLiteral("\n\n") + r.error, Icon::Exclamation, Buttons::Ok, {}, 2315);
        return;
    }
    QString done = m_app.text(2104) + QLatin1Char('\n') + m_app.text(2316) + QLatin1Char(' ') + QString::number(r.records);
    // Mentioned only when some computation could not be made; the run itself still succeeded and
    // was stored.
    if (r.fieldsLeft > 0)
        done += QLatin1Char('\n') + m_app.text(2317) + QLatin1Char(' ') + QString::number(r.fieldsLeft);
    m_app.messageText(done, Icon::Information, Buttons::Ok, {}, 2104);
    // Focus leaves Calculate, so pressing Space now closes the panel. A second run would multiply
    // what the first one stored: 10.00 at 1.1 becomes 11.00 and then 12.10.
    Command6->setFocus();
}

} // namespace qv
