#include "checkout/Form18.h"

#include "core/IPBox.h"
#include "core/NumericGuards.h"
#include "core/ScreenScaling.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/HelpTooltips.h"
#include "core/WizardPanel.h"
#include "platform/Database.h"
#include "platform/PrintCanvas.h"
#include "printing/TransactionPrinting.h"
#include "reports/ReportSurface.h"

#include <QDateTime>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSqlQuery>

#include <cmath>

namespace qv {

namespace {

QLineEdit* figureBox(QWidget* parent, const QString& name, double y, bool readOnly)
{
    auto* box = new QLineEdit(QStringLiteral("0"), parent);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setReadOnly(readOnly);
    Form::setTwipGeometry(box, 3000, y, 2000, 360);
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("Caption") + name);
    Form::setTwipGeometry(l, 120, y + 40, 2800, 300);
    return box;
}

void caption(QLineEdit* box, const QString& text)
{
    if (auto* l = box->parentWidget()->findChild<QLabel*>(QStringLiteral("Caption") + box->objectName()))
        l->setText(text);
}

} // namespace

const std::array<const char*, 11>& Form18::fieldNames()
{
    static const std::array<const char*, 11> names{"StartBalance", "AddWith", "Turnover", "TillBalance", "N1", "N2",
                                                   "N3",           "N4",      "N5",       "N6",          "N7"};
    return names;
}

Form18::Form18(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Form18"));
    setWindowTitle(QStringLiteral("Till (Cash Drawer) Balance"));
    setTwipGeometry(2400, 1500, 5600, 4800);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    setTwipGeometry(Frame1, 120, 120, 5300, 3000);
    StartBalance = figureBox(Frame1, QStringLiteral("StartBalance"), 0, false);
    Text2 = figureBox(Frame1, QStringLiteral("Text2"), 420, false);
    Text9 = figureBox(Frame1, QStringLiteral("Text9"), 840, false);
    Text9->setStyleSheet(QStringLiteral("color: red"));
    Text1 = figureBox(Frame1, QStringLiteral("Text1"), 1260, true);
    Turnover = figureBox(Frame1, QStringLiteral("Turnover"), 1680, true);
    TillBalance = figureBox(Frame1, QStringLiteral("TillBalance"), 2100, true);
    TillBalance->setStyleSheet(QStringLiteral("color: blue"));
    caption(StartBalance, QStringLiteral("Float"));
    caption(Text2, QStringLiteral("Addition"));
    caption(Text9, QStringLiteral("Withdrawal"));
    caption(Text1, QStringLiteral("Net additions/withdrawals"));
    caption(Turnover, QStringLiteral("Turnover"));
    caption(TillBalance, QStringLiteral("Till balance"));
    Frame1->setEnabled(false);

    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    setTwipGeometry(Frame2, 120, 120, 5300, 3000);
    Text3 = figureBox(Frame2, QStringLiteral("Text3"), 0, true);
    Text4 = figureBox(Frame2, QStringLiteral("Text4"), 400, true);
    Text6 = figureBox(Frame2, QStringLiteral("Text6"), 800, true);
    Text5 = figureBox(Frame2, QStringLiteral("Text5"), 1200, true);
    Text7 = figureBox(Frame2, QStringLiteral("Text7"), 1600, true);
    Text8 = figureBox(Frame2, QStringLiteral("Text8"), 2000, true);
    Text10 = figureBox(Frame2, QStringLiteral("Text10"), 2400, true);
    caption(Text3, QStringLiteral("Cash"));
    caption(Text4, QStringLiteral("Cheque"));
    caption(Text6, QStringLiteral("Credit Card"));
    caption(Text5, QStringLiteral("EFTPOS"));
    caption(Text7, QStringLiteral("Other"));
    caption(Text8, QStringLiteral("Invoice"));
    caption(Text10, QStringLiteral("Tax included"));
    Frame2->hide();

    auto button = [this](const QString& name, const QString& text, double x, double y) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        setTwipGeometry(b, x, y, 1700, 480);
        return b;
    };
    Command2 = button(QStringLiteral("Command2"), QStringLiteral("&OK"), 120, 3300);
    Command2->setDefault(true);
    Command1 = button(QStringLiteral("Command1"), QStringLiteral("&Restore Balances"), 1900, 3300);
    Command1->setEnabled(false);
    Command3 = button(QStringLiteral("Command3"), QStringLiteral("&Details"), 3680, 3300);
    Command4 = button(QStringLiteral("Command4"), QStringLiteral("&Modify"), 120, 3900);
    Image1 = button(QStringLiteral("Image1"), QStringLiteral("Empty Till"), 1900, 3900);
    Command5 = button(QStringLiteral("Command5"), QStringLiteral("&Print"), 3680, 3900);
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
    Frame1000->place(5600 - WizardPanel::LargeWidth - 60, 4800 - WizardPanel::LargeHeight - 60);
    Frame1000->hide();

    auto* help = new HelpTooltips(app, this);
    help->add(Command4, 1465);
    help->add(Command5, 1466);
    // The close box is OK.
    setCloseBoxAction([this] { ConfirmTillBalance(); });

    for (QLineEdit* box : {StartBalance, Text2, Text9})
        DecimalEntryGuard::install(app, box, false);
    // The balance follows the float: float + turnover + net additions.
    connect(StartBalance, &QLineEdit::textEdited, this, [this] {
        TillBalance->setText(formatMoney(this->app(), number(StartBalance) + number(Turnover) + number(Text1)));
    });
}

void Form18::Form_Load()
{
    App& a = app();
    ScaleFormToScreen(a, *this);
    if (!a.state().LanguageIsDefault) {
        setWindowTitle(a.text(208));
        Command2->setText(a.text(1));
        Command3->setText(a.text(12));
        Command5->setText(a.text(51));
    }
}

void Form18::Form_Activate()
{
    App& a = app();
    if (a.state().WizardActive == 1) {
        Frame1000->showAndRefresh();
        Frame1000->applyStepFontSize(a.state().ScreenScaleX);
        Frame1000->setCaption(a.text(1628));
        Frame1000->setStepText(wizardParagraphs({a.text(1789), a.text(1790), a.text(1791), a.text(1792),
                                                 a.text(1793) + a.text(1794), a.text(1795), a.text(1796),
                                                 a.text(1797)}));
    }
    LoadFromRecord();
    Command2->setFocus();
}

double Form18::number(const QLineEdit* box) const
{
    return readTypedNumber(app(), box->text()).value_or(0);
}

void Form18::LoadFromRecord()
{
    App& a = app();
    try {
        Database& prefs = databaseFor(a, QStringLiteral("Global3"));
        QSqlQuery q = prefs.exec(QStringLiteral("SELECT \"StartBalance\", \"AddWith\", \"Turnover\", \"TillBalance\", "
                                                "\"N1\", \"N2\", \"N3\", \"N4\", \"N5\", \"N6\", \"N7\" FROM \"Global3\" LIMIT 1"));
        if (!q.next())
            return;
        QLineEdit* const boxes[11] = {StartBalance, Text1, Turnover, TillBalance, Text3, Text4,
                                      Text6,        Text5, Text7,    Text8,       Text10};
        for (int i = 0; i < 11; ++i) {
            // An empty figure shows as 0 on its own; the others as they are.
            boxes[i]->setText(formatMoney(a, q.value(i).isNull() ? 0.0 : q.value(i).toDouble()));
        }
        // Nine nines in the tax figure: no tax is recorded, and none is shown.
        const bool taxKept = q.value(10).toDouble() != 999999999.0;
        Text10->setEnabled(taxKept);
        if (!taxKept)
            Text10->clear();
    } catch (const DbError& e) {
        a.messageText(e.message(), Icon::Exclamation);
    }
    Text2->setText(formatMoney(a, 0));
    Text9->setText(formatMoney(a, 0));
}

void Form18::ConfirmTillBalance()
{
    App& a = app();
    a.state().WizardActive = 0;
    Frame1000->hide();
    const double change = number(Text2) - number(Text9);
    const double startBalance = number(StartBalance);
    try {
        // The float is set; the additions and the balance are added to, so that sales
        // stored meanwhile by any station stay counted.
        databaseFor(a, QStringLiteral("Global3"))
            .exec(QStringLiteral("UPDATE \"Global3\" SET \"TillBalance\" = ROUND(? + COALESCE(\"Turnover\", 0) + "
                                 "COALESCE(\"AddWith\", 0) + ?, 4), \"AddWith\" = ROUND(COALESCE(\"AddWith\", 0) + ?, 4), "
                                 "\"StartBalance\" = ?"),
                  {startBalance, change, change, amountAsStored(startBalance)});
    } catch (const DbError& e) {
        a.messageText(e.message(), Icon::Exclamation);
        return;
    }
    LoadFromRecord();
    Frame1->setEnabled(false);
    Command4->setEnabled(true);
    hide();
    if (QWidget* touch = a.state().ActiveTouchScreen.data()) {
        touch->setEnabled(true);
        if (auto* entry = touch->findChild<QLineEdit*>(QStringLiteral("Text18")))
            entry->setFocus();
    }
}

void Form18::EmptyTillThing()
{
    App& a = app();
    if (a.message(1312, Icon::Critical, Buttons::YesNo) != Answer::Yes)
        return;
    try {
        Database& prefs = databaseFor(a, QStringLiteral("Global3"));
        Transaction tx(prefs);
        QSqlQuery q = prefs.exec(QStringLiteral("SELECT \"StartBalance\", \"AddWith\", \"Turnover\", \"TillBalance\", "
                                                "\"N1\", \"N2\", \"N3\", \"N4\", \"N5\", \"N6\", \"N7\" FROM \"Global3\" LIMIT 1"));
        std::array<double, 11> kept{};
        if (q.next()) {
            for (int i = 0; i < 11; ++i)
                kept[size_t(i)] = q.value(i).toDouble();
        }
        q.finish();
        prefs.exec(QStringLiteral("UPDATE \"Global3\" SET \"StartBalance\" = 0, \"AddWith\" = 0, \"Turnover\" = 0, "
                                  "\"TillBalance\" = 0, \"N1\" = 0, \"N2\" = 0, \"N3\" = 0, \"N4\" = 0, \"N5\" = 0, "
                                  "\"N6\" = 0, \"N7\" = 0"));
        tx.commit();
        m_kept = kept;
    } catch (const DbError& e) {
        a.messageText(e.message(), Icon::Exclamation);
        return;
    }
    LoadFromRecord();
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
        QStringList sets;
        QVariantList values;
        for (size_t i = 0; i < fieldNames().size(); ++i) {
            const QString f = quoteIdentifier(QLatin1String(fieldNames()[i]));
            sets << QStringLiteral("%1 = ROUND(COALESCE(%1, 0) + ?, 4)").arg(f);
            values << (*m_kept)[i];
        }
        databaseFor(a, QStringLiteral("Global3"))
            .exec(QStringLiteral("UPDATE \"Global3\" SET %1").arg(sets.join(QStringLiteral(", "))), values);
    } catch (const DbError& e) {
        a.messageText(e.message(), Icon::Exclamation);
        return;
    }
    m_kept.reset();
    LoadFromRecord();
    Command1->setEnabled(false);
    Command3->setEnabled(true);
}

void Form18::ToggleTillTakings()
{
    App& a = app();
    const bool toTakings = Frame2->isHidden();
    LoadFromRecord();
    Frame2->setVisible(toTakings);
    Frame1->setVisible(!toTakings);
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
        setEnabled(true);
        if (!right)
            return;
        m_unlocked = true;
    }
    Frame1->setEnabled(true);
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
    std::vector<CanvasItem> printed;
    const bool ok = ReportSurface::finishPrinter(a, *canvas, &printed);
    if (session.recordOnly)
        session.recorded.push_back({std::nullopt, std::move(printed)});
    return ok;
}

void Form18::drawTillReport(PrintCanvas& c) const
{
    App& a = const_cast<Form18*>(this)->app();
    Settings& set = a.settings();
    const double twipsPerMm = a.state().TwipsPerMm > 0 ? a.state().TwipsPerMm : 57;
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
                                     + QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("hh:mm, dd MMM yyyy")));
    c.Print();
}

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
