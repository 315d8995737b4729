/*
 * Runs the till window: two frames at one place, the balance and the takings, filled from one
 * stored record of eleven figures. fieldNames() fixes the order in which readFigures() selects
 * them and LoadFromRecord() deals them out to the boxes. Confirming, emptying and restoring each
 * write inside a transaction, commit, copy the result to the station and then reload the boxes.
 * Emptying keeps the old figures in m_kept, which restoring adds back. Confirming ends in leave(),
 * which passes control to a waiting sale screen or to the log-in, depending on how the window was
 * opened.
 */
#include "checkout/Form18.h"

#include "checkout/TillTotals.h"
#include "printing/ReportDates.h"
#include "core/ports/MainMenu.h"
#include "core/data/Ports.h"
#include "core/ports/TransactionManager.h"
#include "core/AdminGuard.h"
#include "core/NumericGuards.h"
#include "core/ScreenScaling.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/data/LanguageTexts.h"
#include "core/HelpTooltips.h"
#include "core/WizardPanel.h"
#include "platform/Database.h"
#include "platform/PrintCanvas.h"
#include "printing/TransactionPrinting.h"
#include "printing/ReportSurface.h"
#include "platform/ReadableColours.h"
#include "core/data/DatabaseFailure.h"
#include "platform/MoneyRounding.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSqlQuery>

#include <cmath>
#include <initializer_list>

namespace qv {

namespace {

// The design in twips: two frames at one place, each an explanation over its boxes, and
// two rows of buttons below.
constexpr double Width = 6720, FrameWidth = 6420, NoteHeight = 1260, BoxesTop = 1320, FrameHeight = 4140;
// Under the frames, the note saying that Modify unlocks the greyed balance boxes.
constexpr double ModifyNoteTop = FrameHeight + 180, ModifyNoteHeight = 480;
// The sum follows the layout down the window: the frame height, 780 to the first button row, 600
// to the second, 480 for a button and 240 of margin, 6240 twips together. The constructor uses the
// same 780 and 600 for row1 and row2, so the two places have to change together.
constexpr double Height = FrameHeight + 780 + 600 + 480 + 240;

// One row of a column. `box` points at the window's own member pointer, so that figureColumn can
// fill it in; `name` becomes the object name of the box and the ending of its two labels' names.
struct Figure
{
    QLineEdit** box;
    const char* name;
    const char* caption; // built in, for the default language
    bool readOnly;
};

// A column of captioned boxes, `step` twips apart, below the frame's explanation, each
// amount with the currency symbol before it.
void figureColumn(QFrame* frame, double step, std::initializer_list<Figure> figures)
{
    // At 420 apart the six balance boxes end at 1320 + 5 * 420 + 360 = 3780, and at 400 apart the
    // seven takings boxes end at 4080, both within the frame's 4140. One more takings row at that
    // step would fall outside it.
    double y = BoxesTop;
    for (const Figure& f : figures) {
        auto* box = new QLineEdit(QStringLiteral("0"), frame);
        box->setObjectName(QLatin1String(f.name));
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box->setReadOnly(f.readOnly);
        Form::setTwipGeometry(box, 3480, y, 2000, 360);
        auto* l = new QLabel(QString::fromUtf8(f.caption), frame);
        // The name prefixes are how these labels are found again: caption() joins "Caption" to the
        // box's name, and Form_Activate() looks for "Currency". With another prefix here a caption
        // would stay untranslated and the currency label, created empty, would stay blank.
        l->setObjectName(QStringLiteral("Caption") + box->objectName());
        Form::setTwipGeometry(l, 120, y + 40, 2800, 300);
        auto* currency = new QLabel(frame);
        currency->setObjectName(QStringLiteral("Currency") + box->objectName());
        currency->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Form::setTwipGeometry(currency, 2960, y + 40, 480, 300);
        *f.box = box;
        y += step;
    }
}

// Finds the label through the box's parent, which works because figureColumn puts both in the same
// frame. A box without such a label is passed over.
void caption(QLineEdit* box, const QString& text)
{
    if (auto* l = box->parentWidget()->findChild<QLabel*>(QStringLiteral("Caption") + box->objectName()))
        l->setText(text);
}

// The balance, the money that should be in the till, from the other figures of the record:
// the float, the turnover and the net additions, less what was charged to accounts (it
// counts in the turnover but comes in only when the account is paid).
void storeBalance(TillTotals& till)
{
    // Runs as a statement of its own after the figures have changed, because an UPDATE computes
    // from the values the row had before it. A float of 100, a turnover of 250, an AddWith of -20
    // and 30 in N6 give 300. COALESCE makes an empty figure count as 0; without it one null would
    // make the whole sum null.
    till.update(QStringLiteral("\"TillBalance\" = ")
                + MoneyRounding::asStoredSql(QStringLiteral("COALESCE(\"StartBalance\", 0) + COALESCE(\"Turnover\", 0) + "
                                                            "COALESCE(\"AddWith\", 0) - COALESCE(\"N6\", 0)")));
}

} // namespace

const std::array<const char*, 11>& Form18::fieldNames()
{
    // The order is a contract: LoadFromRecord() matches its boxes to these names by position, and
    // m_kept holds its values by the same positions. A name moved here without its box would show
    // a figure under the wrong caption.
    static const std::array<const char*, 11> names{"StartBalance", "AddWith", "Turnover", "TillBalance", "N1", "N2",
                                                   "N3",           "N4",      "N5",       "N6",          "N7"};
    return names;
}

Form18::Form18(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Form18"));
    setWindowTitle(QStringLiteral("Till (Cash Drawer) Balance"));
    setTwipGeometry(1500, 600, Width, Height);

    // Each frame: its explanation above, then a column of captioned boxes.
    auto note = [](QFrame* frame, const QString& name, const QString& text) {
        auto* l = new QLabel(text, frame);
        l->setObjectName(name);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setTwipGeometry(l, 60, 0, FrameWidth - 120, NoteHeight);
        return l;
    };
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    setTwipGeometry(Frame1, 120, 120, FrameWidth, FrameHeight);
    BalanceNote = note(Frame1, QStringLiteral("BalanceNote"),
                       QStringLiteral("Enter Float at start of period (typically start of day). If money is removed or "
                                      "added (other than automatically through sales), ensure the change is entered in "
                                      "the second box below. Includes electronic receipts."));
    figureColumn(Frame1, 420,
                 {{&StartBalance, "StartBalance", "Float", false},
                  {&Text2, "Text2", "Addition", false},
                  {&Text9, "Text9", "Withdrawal", false},
                  {&Text1, "Text1", "Net additions/withdrawals", true},
                  {&Turnover, "Turnover", "Turnover", true},
                  {&TillBalance, "TillBalance", "Till balance", true}});
    Text9->setStyleSheet(QStringLiteral("color: %1").arg(warningRed().name()));
    TillBalance->setStyleSheet(QStringLiteral("color: blue"));
    // The frame is disabled as a whole, which locks its three editable boxes until
    // UnlockTillEntry() enables it.
    Frame1->setEnabled(false);

    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    setTwipGeometry(Frame2, 120, 120, FrameWidth, FrameHeight);
    TakingsNote = note(Frame2, QStringLiteral("TakingsNote"),
                       QStringLiteral("The values shown below summarise the transactions undertaken since the last till "
                                      "clear. They include credits/refunds but exclude till float and withdrawals. "
                                      "Values shown negative (-) are credits."));
    figureColumn(Frame2, 400,
                 {{&Text3, "Text3", "Cash", true},
                  {&Text4, "Text4", "Cheque", true},
                  {&Text6, "Text6", "Credit Card", true},
                  {&Text5, "Text5", "EFTPOS", true},
                  {&Text7, "Text7", "Other", true},
                  {&Text8, "Text8", "Invoice", true},
                  {&Text10, "Text10", "Tax included", true}});
    // Hidden explicitly, because ToggleTillTakings() reads this frame's isHidden() to tell which
    // view is up.
    Frame2->hide();

    auto button = [this](const QString& name, const QString& text, double x, double y) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        setTwipGeometry(b, x, y, 2000, 480);
        return b;
    };
    ModifyNote = new QLabel(QStringLiteral("Press Modify to change the float, the additions and the withdrawals."), this);
    ModifyNote->setObjectName(QStringLiteral("ModifyNote"));
    ModifyNote->setWordWrap(true);
    ModifyNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTwipGeometry(ModifyNote, 180, ModifyNoteTop, FrameWidth - 120, ModifyNoteHeight);
    constexpr double row1 = FrameHeight + 780, row2 = row1 + 600;
    Command2 = button(QStringLiteral("Command2"), QStringLiteral("&OK"), 120, row1);
    Command2->setDefault(true);
    Command1 = button(QStringLiteral("Command1"), QStringLiteral("&Restore Balances"), 2300, row1);
    // There is nothing to restore until EmptyTillThing() has kept a set of figures.
    Command1->setEnabled(false);
    Command3 = button(QStringLiteral("Command3"), QStringLiteral("&Details"), 4480, row1);
    Command4 = button(QStringLiteral("Command4"), QStringLiteral("&Modify"), 120, row2);
    Image1 = button(QStringLiteral("Image1"), QStringLiteral("Empty Till"), 2300, row2);
    Image1->setToolTip(QStringLiteral("Empty Till"));
    Command5 = button(QStringLiteral("Command5"), QStringLiteral("&Print"), 4480, row2);
    Command5->setEnabled(false); // the takings view prints
    connect(Command2, &QPushButton::clicked, this, [this] { ConfirmTillBalance(); });
    connect(Command1, &QPushButton::clicked, this, [this] { RestoreTillBalances(); });
    connect(Command3, &QPushButton::clicked, this, [this] { ToggleTillTakings(); });
    connect(Command4, &QPushButton::clicked, this, [this] { UnlockTillEntry(); });
    connect(Image1, &QPushButton::clicked, this, [this] { EmptyTillThing(); });
    connect(Command5, &QPushButton::clicked, this, [this] { PrintTillBalance(); });
    // Guided-help panel, at the lower right over the buttons; it slides out of the way.
    Frame1000 = new WizardPanel(app, this);
    Frame1000->setObjectName(QStringLiteral("Frame1000"));
    Frame1000->place(Width - WizardPanel::LargeWidth - 60, Height - WizardPanel::LargeHeight - 60);
    Frame1000->hide();

    auto* help = new HelpTooltips(app, this);
    help->add(Command4, 1465);
    help->add(Command5, 1466);
    // The close box is OK.
    setCloseBoxAction([this] { ConfirmTillBalance(); });

    for (QLineEdit* box : {StartBalance, Text2, Text9})
        DecimalEntryGuard::install(app, box, false);
    // The balance follows the float.
    connect(StartBalance, &QLineEdit::textEdited, this, [this] {
        // The same sum as storeBalance(), taken from the boxes; Text8, on the other frame, holds
        // N6. textEdited comes from typing and not from setText(), so filling the boxes from the
        // record does not start it. Text2 and Text9 take no part until OK has stored them.
        TillBalance->setText(formatMoney(this->app(), number(StartBalance) + number(Turnover) + number(Text1)
                                                          - number(Text8)));
    });
}

void Form18::Form_Load()
{
    App& a = app();
    ScaleFormToScreen(a, *this);
    if (!a.state().LanguageIsDefault) {
        setWindowTitle(a.text(208));
        Image1->setText(a.text(488));
        Image1->setToolTip(a.text(1410));
        TakingsNote->setText(a.text(405));
        BalanceNote->setText(a.text(406));
        ModifyNote->setText(a.text(1792));
        // Pairs each box with the number of its caption in the language texts. A box added to
        // either frame needs a pair here too, or its caption stays in the default language.
        const std::pair<QLineEdit*, int> captions[] = {
            {Text3, 656},  {Text4, 657}, {Text6, 658},    {Text5, 659},    {Text7, 660},       {Text8, 661},
            {Text10, 1149}, {StartBalance, 662}, {Text2, 663}, {Text9, 664}, {Text1, 665}, {Turnover, 666},
            {TillBalance, 667}};
        for (const auto& [box, n] : captions)
            caption(box, a.text(n));
        const std::pair<QPushButton*, int> buttons[] = {{Command3, 12}, {Command4, 133}, {Command5, 51},
                                                        {Command1, 13}, {Command2, 1},   {Frame1000->Command1001, 119},
                                                        {Frame1000->Command1000, 120}};
        for (const auto& [button, n] : buttons)
            button->setText(a.text(n));
    }
}

void Form18::showBeforeSaleScreen(Form& screen, QWidget* entry)
{
    // Both members are QPointers, so a sale screen destroyed in the meantime reads as null in
    // leave() instead of dangling.
    m_saleScreen = &screen;
    m_saleEntry = entry;
    // At start the transaction manager logs the operator in first, across the middle of
    // the screen where this window stands: the window waits unseen until it hands over.
    m_waitingForLogIn = app().state().LogInPending == 1;
    if (m_waitingForLogIn)
        return;
    app().show(*this);
    repaint();
}

void Form18::ComeForwardIfWaiting(App& app)
{
    Form18* till = app.loadedForm<Form18>();
    // Passes over a till that is not loaded, one with no sale screen behind it (leave() clears
    // m_saleScreen after OK), and one that is neither on the screen nor held back for the log-in.
    if (!till || !till->m_saleScreen || !(till->isVisible() || till->m_waitingForLogIn))
        return;
    // Its OK goes back to the screen the log-in chose, which may not be the one that
    // brought the window up.
    if (Form* screen = Form::frontWindow(app, till)) {
        till->m_saleScreen = screen;
        // The entry box has to change with the screen, or OK would give the keyboard to a widget
        // of a different window.
        till->m_saleEntry = screen->focusWidget();
    }
    if (till->m_waitingForLogIn) {
        till->m_waitingForLogIn = false;
        app.show(*till);
        till->repaint();
    }
    till->takeKeyboard(till->Command2);
}

void Form18::Form_Activate()
{
    App& a = app();
    // The symbol may change on the POS page while the window is only hidden.
    for (QLabel* currency : findChildren<QLabel*>())
        if (currency->objectName().startsWith(QLatin1String("Currency")))
            currency->setText(a.state().CurrencySymbol);
    if (a.state().WizardActive == 1) {
        Frame1000->showAndRefresh();
        Frame1000->applyStepFontSize(a.state().ScreenScaleX);
        Frame1000->setCaption(a.text(1628));
        // Text 1792 is also the one Form_Load() puts into ModifyNote, so a new wording shows in
        // both places. Texts 1793 and 1794 are joined into one paragraph.
        Frame1000->setStepText(wizardParagraphs({a.text(1789), a.text(1790), a.text(1791), a.text(1792),
                                                 a.text(1793) + a.text(1794), a.text(1795), a.text(1796),
                                                 a.text(1797)}));
    }
    // Besides reading the record afresh this sets both entry boxes to 0, so amounts typed but not
    // confirmed do not outlast an activation.
    LoadFromRecord();
    Command2->setFocus();
}

// An empty or unreadable box counts as 0, so callers cannot tell it from a typed 0.
double Form18::number(const QLineEdit* box) const
{
    return readTypedNumber(app(), box->text()).value_or(0);
}

// Returns the figures in fieldNames() order. No value means that there is no row and the database
// is not on the server: LoadFromRecord() then leaves the figure boxes as they are, and
// EmptyTillThing() takes eleven zeros instead. A DbError is not caught here but in those callers.
std::optional<std::array<double, 11>> Form18::readFigures()
{
    QStringList fields;
    for (const char* name : fieldNames())
        fields << quoteIdentifier(QLatin1String(name));
    TillTotals till = TillTotals::of(app());
    QSqlQuery q = till.select(fields.join(QStringLiteral(", ")));
    if (!q.next()) {
        // A station not yet on the server's list has taken nothing there yet.
        if (till.database().onServer())
            return std::array<double, 11>{};
        return std::nullopt;
    }
    // An empty figure reads as 0 on its own; the others as they are.
    std::array<double, 11> figures{};
    for (size_t i = 0; i < figures.size(); ++i)
        figures[i] = q.value(int(i)).isNull() ? 0.0 : q.value(int(i)).toDouble();
    return figures;
}

void Form18::LoadFromRecord()
{
    App& a = app();
    try {
        if (const std::optional<std::array<double, 11>> figures = readFigures()) {
            // Position by position the partners of fieldNames(). The box numbers do not run in
            // step with the columns: N3 goes to Text6 and N4 to Text5.
            QLineEdit* const boxes[11] = {StartBalance, Text1, Turnover, TillBalance, Text3, Text4,
                                          Text6,        Text5, Text7,    Text8,       Text10};
            for (size_t i = 0; i < figures->size(); ++i)
                boxes[i]->setText(formatMoney(a, (*figures)[i]));
            // Nine nines in the tax figure: no tax is recorded, and none is shown.
            const bool taxKept = (*figures)[10] != 999999999.0;
            // The enabled state doubles as the mark that a tax figure is recorded;
            // drawTillReport() reads it to decide whether the tax line gets an amount.
            Text10->setEnabled(taxKept);
            if (!taxKept)
                Text10->clear();
        }
    } catch (const DbError& e) {
        a.messageText(describeFailure(a, e), Icon::Exclamation);
    }
    // Done after a failed read too, since these two are entries and not figures of the record.
    // Once OK has stored them they are part of AddWith, and amounts left standing here would be
    // added again by the next OK.
    Text2->setText(formatMoney(a, 0));
    Text9->setText(formatMoney(a, 0));
}

void Form18::ConfirmTillBalance()
{
    App& a = app();
    a.state().WizardActive = 0;
    Frame1000->hide();
    // An addition of 50 and a withdrawal of 20 make a change of 30, which turns an AddWith of 10
    // into 40. If neither was typed the change is 0, and OK stores the float as shown. Both values
    // are taken before LoadFromRecord() sets the entries back to 0.
    const double change = number(Text2) - number(Text9);
    const double startBalance = number(StartBalance);
    try {
        // The float is set; the additions and the balance are added to, so that sales
        // stored meanwhile by any station stay counted.
        TillTotals till = TillTotals::of(a);
        Transaction tx(till.database());
        till.update(MoneyRounding::addedSql({QStringLiteral("AddWith")}) + QStringLiteral(", \"StartBalance\" = ?"),
                    {change, MoneyRounding::asStored(startBalance)});
        // Part of the same transaction, so that the balance is not committed apart from the
        // figures it is made of.
        storeBalance(till);
        tx.commit();
        till.copyToStation();
    } catch (const DbError& e) {
        a.messageText(describeFailure(a, e), Icon::Exclamation);
        // The window stays open with the entries as typed, so OK can be pressed again.
        return;
    }
    LoadFromRecord();
    // Locks the entries again for the next showing. m_unlocked is left as it is, so a password
    // once accepted holds for as long as this window object lives. Details is switched on as well,
    // because EmptyTillThing() may have switched it off.
    Frame1->setEnabled(false);
    ModifyNote->show();
    Command4->setEnabled(true);
    Command3->setEnabled(true);
    hide();
    leave();
}

// Has three ways out: back to the sale screen if one is waiting, nothing further if the window was
// not opened from the Main Menu either, or on to the log-in. The sale screen is tried first, and
// TillOpenedFromMenu is then left untouched.
void Form18::leave()
{
    App& a = app();
    RuntimeState& s = a.state();
    // Opened before the first sale: that sale screen takes the keyboard back, so that the
    // first scan lands in its entry box.
    if (Form* screen = m_saleScreen.data()) {
        // Good for one use: once it is cleared, ComeForwardIfWaiting() passes this window over,
        // and a later OK does not return to an old sale screen.
        m_saleScreen.clear();
        // The help this window ended leaves the sale screen too.
        if (s.WizardActive == 0) {
            for (WizardPanel* panel : screen->findChildren<WizardPanel*>())
                panel->hide();
        }
        a.handOver(*screen, m_saleEntry.data());
        return;
    }
    if (s.TillOpenedFromMenu != 1)
        return;
    // Opened from the Main Menu: the menu is left for the log-in between sales.
    s.TillOpenedFromMenu = 0;
    if (MainMenu* menu = loadedPort<MainMenu>(a))
        a.unload(menu->menuWindow());
    TransactionManager& logIn = port<TransactionManager>(a);
    a.show(logIn.managerWindow());
    logIn.managerWindow().repaint();
    // The log-in window is already on the screen when it is set up; the call returns the widget
    // that handOver() then gives the keyboard to.
    QWidget* focus = logIn.offerLogInBetweenSales(s.SimulTransChecked != 0);
    a.handOver(logIn.managerWindow(), focus);
}

void Form18::EmptyTillThing()
{
    App& a = app();
    if (a.message(1312, Icon::Critical, Buttons::YesNo) != Answer::Yes)
        return;
    try {
        TillTotals till = TillTotals::of(a);
        Transaction tx(till.database());
        // Read before the update, as afterwards there would be nothing but zeros to keep. The
        // figures move into m_kept after the commit, so a failed clear leaves those of an earlier
        // one in place.
        const std::array<double, 11> kept = readFigures().value_or(std::array<double, 11>{});
        // These have to be the same columns as in fieldNames(). Restoring adds back every one of
        // those, and a column not cleared here would then be counted twice.
        till.update(QStringLiteral("\"StartBalance\" = 0, \"AddWith\" = 0, \"Turnover\" = 0, "
                                   "\"TillBalance\" = 0, \"N1\" = 0, \"N2\" = 0, \"N3\" = 0, \"N4\" = 0, \"N5\" = 0, "
                                   "\"N6\" = 0, \"N7\" = 0"));
        tx.commit();
        till.copyToStation();
        m_kept = kept;
    } catch (const DbError& e) {
        a.messageText(describeFailure(a, e), Icon::Exclamation);
        return;
    }
    LoadFromRecord();
    // Restore opens because m_kept is now filled; Details stays off until Restore or OK switches
    // it on.
    Command1->setEnabled(true);
    Command3->setEnabled(false);
}

void Form18::RestoreTillBalances()
{
    App& a = app();
    if (!m_kept)
        return;
    a.message(1311, Icon::Information);
    try {
        // Added back to what the record holds now, so that sales stored since the clear
        // stay in the figures.
        QStringList columns;
        QVariantList values;
        // Columns and values grow in step, since each value belongs to the column at its own
        // position. A kept turnover of 250 with 40 sold since the clear comes to 290.
        for (size_t i = 0; i < fieldNames().size(); ++i) {
            columns << QLatin1String(fieldNames()[i]);
            values << (*m_kept)[i];
        }
        TillTotals till = TillTotals::of(a);
        Transaction tx(till.database());
        till.update(MoneyRounding::addedSql(columns), values);
        // The balance as the restored figures give it, whatever rule counted the kept one.
        storeBalance(till);
        tx.commit();
        till.copyToStation();
    } catch (const DbError& e) {
        a.messageText(describeFailure(a, e), Icon::Exclamation);
        return;
    }
    // Dropped after the commit: a failed restore can be tried again, and a successful one cannot
    // be added a second time.
    m_kept.reset();
    LoadFromRecord();
    Command1->setEnabled(false);
    Command3->setEnabled(true);
}

void Form18::ToggleTillTakings()
{
    App& a = app();
    // isHidden() tells whether the frame itself was hidden; isVisible() would also be false
    // whenever the whole window is off the screen.
    const bool toTakings = Frame2->isHidden();
    LoadFromRecord();
    Frame2->setVisible(toTakings);
    Frame1->setVisible(!toTakings);
    // OK belongs to the balance view and Print to the takings. keyPressEvent() goes by the state
    // of the OK button, so Enter follows this line. Restore needs kept figures as well as the
    // balance view.
    Command2->setEnabled(!toTakings);
    Command5->setEnabled(toTakings);
    Command1->setEnabled(!toTakings && m_kept.has_value());
    Command3->setText(toTakings ? a.text(67) : a.text(12));
    if (a.state().LanguageIsDefault)
        Command3->setText(toTakings ? QStringLiteral("&Balance") : QStringLiteral("&Details"));
    setWindowTitle(toTakings ? a.text(317) : a.text(208));
    if (a.state().LanguageIsDefault)
        setWindowTitle(toTakings ? QStringLiteral("Till Totals") : QStringLiteral("Till (Cash Drawer) Balance"));
}

void Form18::UnlockTillEntry()
{
    App& a = app();
    if (a.settings().flag(QStringLiteral("RestrictTillAccess")) && !m_unlocked) {
        const bool right = AdminGuard(a, this);
        // Enabled before the answer is looked at, so that a refusal cannot leave the window
        // disabled.
        setEnabled(true);
        if (!right)
            return;
        m_unlocked = true;
    }
    Frame1->setEnabled(true);
    ModifyNote->hide();
    Command4->setEnabled(false);
    StartBalance->setFocus();
    StartBalance->selectAll();
}

bool Form18::PrintTillBalance()
{
    App& a = app();
    if (a.message(1231, Icon::Question, Buttons::YesNo) != Answer::Yes) {
        repaint();
        return false;
    }
    PrintingSession& session = printingSession(a);
    std::optional<PrintCanvas> canvas = ReportSurface::choosePrinter(a, session.recordOnly);
    if (!canvas)
        return false; // the printer dialog was cancelled
    drawTillReport(*canvas);
    CanvasItemList printed;
    const bool ok = ReportSurface::finishPrinter(a, *canvas, &printed);
    // When the session records, the drawn items are kept in it whatever finishPrinter() returned.
    if (session.recordOnly)
        session.recorded.push_back({std::nullopt, std::move(printed)});
    return ok;
}

// Prints what the boxes hold and does not read the record, so LoadFromRecord() has to come first.
// Its captions come from the language texts even in the default language, and some have other
// numbers than on the window (the float is 836 here and 662 there), so a caption changed in one
// place may stay as it was in the other.
void Form18::drawTillReport(PrintCanvas& c) const
{
    App& a = const_cast<Form18*>(this)->app();
    Settings& set = a.settings();
    const double twipsPerMm = a.state().TwipsPerMm > 0 ? a.state().TwipsPerMm : 57;
    // The margin is cut to whole millimetres before it is converted: 4.7 becomes 4, which at the
    // fallback of 57 twips makes 228.
    const double left = std::trunc(set.number(QStringLiteral("RollLeftMarginMm"))) * twipsPerMm;
    const double size = set.number(QStringLiteral("PrinterFontSize")) > 0 ? set.number(QStringLiteral("PrinterFontSize")) : 9;
    // Each amount ends 3000 twips from the left edge, measured in the font it prints in.
    constexpr double valueEnd = 3000;

    c.setCurrentY(200);
    c.setFontName(set.text(QStringLiteral("GeneralPrintFontName")).isEmpty()
                      ? QStringLiteral("Arial")
                      : set.text(QStringLiteral("GeneralPrintFontName")));
    c.setFontBold(true);
    c.setFontSize(size * 1.2);
    ReportSurface::left(c, left, set.text(QStringLiteral("CompanyName")));
    c.Print();
    c.setFontSize(size);
    c.setFontBold(false);
    c.Print();
    // One printed line: the caption at the margin, the amount ending at valueEnd. A null box
    // leaves the amount out, which the tax line needs, because number() would read its emptied box
    // as 0 and a zero would be printed.
    auto row = [&](const QString& caption, const QLineEdit* box) {
        ReportSurface::left(c, left, caption);
        if (box)
            ReportSurface::right(c, valueEnd, formatMoney(a, number(box)));
        c.Print();
    };
    const QString cheque = set.text(QStringLiteral("ChequeWord"));
    row(a.text(836), StartBalance);
    row(a.text(851), Text1);
    row(a.text(656), Text3);
    // A word of the shop's own for cheques takes the place of the standard caption when it is set.
    row(cheque.isEmpty() ? a.text(657) : cheque, Text4);
    row(a.text(658), Text6);
    row(a.text(299), Text5);
    row(a.text(660), Text7);
    row(a.text(661), Text8);
    row(a.text(667), TillBalance);
    c.Print();
    row(a.text(666), Turnover);
    // No tax figure recorded: the line has no amount.
    row(a.text(1149), Text10->isEnabled() ? Text10 : nullptr);
    c.Print();
    ReportSurface::left(c, left, a.text(1021) + QLatin1Char(' ')
                                     + ReportDates::stamp(QDateTime::currentDateTime(), a.language().locale()));
    c.Print();
}

// Enter counts as OK. It is accepted in the takings view too, where the disabled OK button keeps
// it from doing anything, so it does not travel on to the base class.
void Form18::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        if (Command2->isEnabled())
            ConfirmTillBalance();
        return;
    }
    Form::keyPressEvent(event);
}

} // namespace qv
