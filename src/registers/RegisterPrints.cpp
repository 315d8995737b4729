// The registers' documents: the list of account records and the customer's account
// history, each drawn by one routine on the report canvas or the printer.

#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/data/LanguageTexts.h"
#include "platform/Controls.h"
#include "platform/PrintCanvas.h"
#include "registers/Form11.h"
#include "printing/ReportDates.h"
#include "printing/ReportSurface.h"
#include "core/data/DatabaseFailure.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTextEdit>

namespace qv {

namespace {

// A setting of zero or less gives 9. The callers scale this base size: at 9 a heading is drawn at
// 9 * 1.2 = 10.8 and the list's rows at 9 * 0.8 = 7.2.
double printSize(App& app)
{
    const double size = app.settings().number(QStringLiteral("ScreenPrintFontSize"));
    return size > 0 ? size : 9;
}

// Each call reads the clock again, so a document takes its stamp once and keeps the text for every
// place that shows it.
QString stamp(App& app)
{
    return ReportDates::stamp(QDateTime::currentDateTime(), app.language().locale());
}

// Used for the printer only. The canvas headings and rows name their own fonts, whatever this
// setting holds.
QString printFontName(App& app)
{
    const QString name = app.settings().text(QStringLiteral("GeneralPrintFontName"));
    return name.isEmpty() ? QStringLiteral("Arial") : name;
}

// The heading font, `fontName`, at the top left of the page, where a document starts.
void startAtTheTop(App& app, PrintCanvas& canvas, const QString& fontName)
{
    CanvasFont f;
    f.name = fontName;
    f.size = printSize(app) * 1.2;
    canvas.setFont(f);
    canvas.setCurrentX(500);
    canvas.setCurrentY(100);
}

// The start of a document on the printer: the company line first.
void printerHeading(App& app, PrintCanvas& canvas)
{
    startAtTheTop(app, canvas, printFontName(app));
    canvas.Print(app.settings().text(QStringLiteral("CompanyName")));
    // Only the size goes back to the base; the font's name stays for the lines that follow the
    // company line.
    canvas.setFontSize(printSize(app));
}

// Hides the windows in front of the canvas and asks whether to go on; Yes clears it.
bool nextCanvasPage(App& app, PrintCanvas& canvas, QWidget* caller)
{
    // The caller may be null, and so may the touch screen below; whichever is there is hidden
    // before the question is put.
    if (caller)
        caller->hide();
    if (Form* touch = app.state().ActiveTouchScreen.data())
        touch->hide();
    // An answer other than Yes counts as No: the page stays as drawn and the caller ends its
    // document there.
    if (app.message(1226, Icon::Question, Buttons::YesNo) != Answer::Yes)
        return false;
    canvas.Cls();
    canvas.Print();
    return true;
}

} // namespace

// Sends the customer or supplier list to the chosen surface. Both surfaces share drawList; what
// differs is the end: a printer job is finished or dropped here, while the canvas simply keeps
// what was drawn.
void RegisterForm::printList(bool toPrinter)
{
    App& a = app();
    RuntimeState& s = a.state();
    if (m_customers)
        s.CustomerReportToCanvas = 1;
    else
        s.SupplierReportToCanvas = 1;
    if (toPrinter) {
        // An empty result means no printer was chosen, and the method ends before anything is
        // drawn.
        std::optional<PrintCanvas> canvas = ReportSurface::choosePrinter(a, recordPrintsOnly);
        if (!canvas)
            return;
        // A list cut short by a record that could not be read is not printed as the list.
        if (!drawList(*canvas, true)) {
            canvas->KillDoc();
            return;
        }
        ReportSurface::finishPrinter(a, *canvas, &lastPrinted);
        return;
    }
    // The form is disabled before the canvas opens. The result of drawList is not needed on this
    // path: it has already reported a failed read, and there is no print job to drop.
    setEnabled(false);
    drawList(ReportSurface::openCanvas(a, a.text(m_customers ? 1037 : 1039)), false);
}

// Draws headings, rows and total in one walk of the register's own recordset, so the walk moves
// the register's current record and has to put it back. Returns false only when a read fails; a No
// at a full page returns true, since the operator ended the list and nothing went wrong.
bool RegisterForm::drawList(PrintCanvas& canvas, bool toPrinter)
{
    App& a = app();
    using namespace ReportSurface;
    const QString stampText = stamp(a);
    a.state().ReportDateStamp = stampText;
    if (toPrinter) {
        printerHeading(a, canvas);
    } else {
        startAtTheTop(a, canvas, QStringLiteral("Times New Roman"));
        canvas.Print(a.settings().text(QStringLiteral("CompanyName")));
    }
    // With Option1 off, accounts whose balance is 0 are left out, and the title below changes to
    // match: a supplier list is then headed by text 1040 instead of 1039.
    const bool all = Option1->isChecked();
    canvas.setCurrentX(500);
    canvas.Print(a.text(m_customers ? (all ? 1037 : 1038) : (all ? 1039 : 1040)));

    CanvasFont body;
    body.name = toPrinter ? printFontName(a) : QStringLiteral("Arial");
    body.size = printSize(a) * 0.8;
    body.bold = true;
    canvas.setFont(body);
    // The positions here are repeated in the row loop; a column moved in one place must be moved
    // in the other, or its caption no longer stands over its values.
    left(canvas, 500, a.text(m_customers ? 738 : 1016));
    left(canvas, 1500, a.text(750));
    left(canvas, 2800, a.text(817));
    left(canvas, 4500, a.text(1033));
    // Suppliers have no price group, so their phone and fax move 1000 to the right: the fax goes
    // from 9800 to 10800, where customers have the price group.
    left(canvas, m_customers ? 8500 : 9500, a.text(996));
    left(canvas, m_customers ? 9800 : 10800, a.text(997));
    if (m_customers)
        left(canvas, 10800, a.text(641));
    right(canvas, 12500, a.text(m_customers ? 667 : 779));
    left(canvas, 13000, a.text(637));
    canvas.Print();
    canvas.Print();
    canvas.setFontBold(false);

    // The register takes the list's order.
    step([&] {
        // Text33 supplies the name of the first sort field, so it is quoted as an identifier; the
        // surname or company then orders the accounts that are equal in it.
        openRecords({}, {},
                    QStringLiteral("%1, %2").arg(quoteIdentifier(Text33),
                                                 m_customers ? QStringLiteral("\"Surname\"") : QStringLiteral("\"Company\"")));
    });
    double total = 0;
    if (m_rs) try {
        for (m_rs->MoveFirst(); !m_rs->isEOF(); m_rs->MoveNext()) {
            // The test is for exactly 0, so an account in credit, say -5, is still listed.
            const double balance = m_rs->field(QStringLiteral("Balance")).toDouble();
            if (!all && balance == 0)
                continue;
            // Accounts left out have a balance of 0, so the total is the same with or without
            // them.
            total += balance;
            // The order of the tests matters: the printer is never asked about pages, and on the
            // canvas the question comes up only at a full page, before the row that would not fit
            // is drawn.
            if (!toPrinter && pageFull(a, canvas) && !nextCanvasPage(a, canvas, this)) {
                // No ends the list without a total, and the register goes back to its first
                // record.
                step([&] { m_rs->MoveFirst(); });
                ShowRecord();
                return true;
            }
            canvas.setFontBold(false);
            auto text = [&](const char* field) { return m_rs->field(QLatin1String(field)).toString(); };
            left(canvas, 500, text(m_customers ? "CustNo" : "SupplierNo"));
            left(canvas, 1500, text("Surname"));
            left(canvas, 2800, text("Company"));
            // An empty part still brings its separator: "1 High St", "", "Perth" and "WA" give two
            // spaces before "Perth".
            left(canvas, 4500, QStringList{text("Address1"), text("Address2"), text("City"), text("State")}.join(QLatin1Char(' ')));
            left(canvas, m_customers ? 8500 : 9500, text("Phone"));
            left(canvas, m_customers ? 9800 : 10800, text("Fax"));
            if (m_customers)
                left(canvas, 10800, text("PriceGroup"));
            right(canvas, 12500, formatMoney(a, balance));
            left(canvas, 13000, text("Notes"));
            canvas.Print();
        }
    } catch (const DbError& e) {
        // The rows read so far are no list of the register, nor is their total.
        a.messageText(describeFailure(a, e), Icon::Exclamation);
        // The failed walk stopped at some record in the middle, so the register is put back on its
        // first before it is shown again.
        step([&] { m_rs->MoveFirst(); });
        ShowRecord();
        return false;
    }
    canvas.Print();
    canvas.setFontBold(true);
    left(canvas, 10800, a.text(1020) + QLatin1Char(' ') + a.state().CurrencySymbol);
    // Underlining starts after the caption is placed, so only the amount is underlined.
    canvas.setFontUnderline(true);
    right(canvas, 12500, formatMoney(a, total));
    canvas.Print();
    canvas.setFontUnderline(false);
    canvas.setFontBold(false);
    if (m_customers) {
        canvas.Print();
        left(canvas, 500, a.text(1021) + QLatin1Char(' ') + stampText);
        canvas.Print();
    }
    // The walk has run past the last record; ShowRecord needs a current one.
    step([&] { m_rs->MoveFirst(); });
    ShowRecord();
    return true;
}

// ---- The account history ------------------------------------------------------------------

void Form11::Command14_Click()
{
    App& a = app();
    a.state().CustomerReportToCanvas = 1;
    setEnabled(false);
    // As with the list, a failed read has been reported by the time this returns, so the result is
    // not used.
    drawHistory(ReportSurface::openCanvas(a, a.text(1034)), false);
}

// Prints what Command14_Click shows. The printer is chosen first, so declining it costs no reading
// of the postings.
void Form11::Command17_Click()
{
    App& a = app();
    a.state().CustomerReportToCanvas = 1;
    std::optional<PrintCanvas> canvas = ReportSurface::choosePrinter(a, recordPrintsOnly);
    if (!canvas)
        return;
    // A history cut short by a posting that could not be read is not printed as the
    // account's history.
    if (!drawHistory(*canvas, true)) {
        canvas->KillDoc();
        return;
    }
    ReportSurface::finishPrinter(a, *canvas, &lastPrinted);
}

// Draws the postings of the account in Text31 between the dates in Text35 and Text36. With Check5
// on, only layby postings are read and the charged and balance columns are dropped from headings,
// rows and totals alike. The result means the same as that of drawList.
bool Form11::drawHistory(PrintCanvas& canvas, bool toPrinter)
{
    App& a = app();
    using namespace ReportSurface;
    const QString stampText = stamp(a);
    a.state().ReportDateStamp = stampText;
    const bool layby = Check5->isChecked();
    if (toPrinter) {
        printerHeading(a, canvas);
        canvas.setFontUnderline(false);
        canvas.setFontBold(false);
    } else {
        startAtTheTop(a, canvas, QStringLiteral("Times New Roman"));
    }
    QString account = a.text(1029) + QLatin1Char(' ') + Text31->text();
    // With "17" in Text31, "A" in Text12 and "B" in Text1 the line ends in "17. A B". When Text1
    // is empty the canvas shows Text13 instead, and the printer the number alone.
    if (!Text1->text().isEmpty())
        account += QStringLiteral(". ") + Text12->text() + QLatin1Char(' ') + Text1->text();
    else if (!toPrinter)
        account += QStringLiteral(". ") + Text13->text();
    left(canvas, 500, account);
    canvas.Print();
    left(canvas, 500, a.text(layby ? 1035 : 1036));
    canvas.Print();

    CanvasFont body;
    body.name = toPrinter ? printFontName(a) : QStringLiteral("Arial");
    body.size = printSize(a) * (toPrinter ? 0.8 : 1.0);
    body.bold = true;
    canvas.setFont(body);
    // The printer's rows are drawn at 0.8 of the base size, so its columns stand closer together
    // than the canvas's. Headings, rows and totals share these values and stay in line.
    const double xCharged = 3500, xReceived = toPrinter ? 4700 : 5000, xBalance = toPrinter ? 5900 : 6500,
                 xRef = toPrinter ? 7100 : 8000, xDetails = toPrinter ? 8100 : 9500;
    left(canvas, 500, a.text(768));
    if (!layby)
        right(canvas, xCharged, a.text(800));
    right(canvas, xReceived, a.text(770));
    if (!layby)
        right(canvas, xBalance, a.text(667));
    right(canvas, xRef, a.text(1001));
    left(canvas, xDetails, a.text(677));
    canvas.Print();
    canvas.Print();

    // The same date range on both surfaces; the end day is included whole.
    const QDate start = ReportDates::parse(Text35->text(), a.language().locale()).value_or(QDate(1960, 1, 1));
    // A date box that cannot be read does not stop the report: the start falls back to 1 January
    // 1960 and the end to today.
    const QDate end = ReportDates::parse(Text36->text(), a.language().locale()).value_or(QDate::currentDate());
    double charged = 0, received = 0;
    try {
        Database& db = databaseFor(a, QStringLiteral("InvoiceRecord"));
        // The row loop reads the columns by their place in this SELECT, from 0 for the date to 5
        // for the details, so the two must change together. Missing amounts are read as 0.
        QSqlQuery q = db.exec(QStringLiteral("SELECT \"Date\", COALESCE(\"Invoice\", 0), COALESCE(\"Received\", 0), "
                                             "COALESCE(\"Balance\", 0), \"N1\", \"Details\" FROM %1 WHERE \"CustomerNo\" = ? "
                                             "AND \"Date\" >= ? AND \"Date\" < ?%2 ORDER BY rowid")
                                  .arg(quoteIdentifier(QStringLiteral("InvoiceRecord")),
                                       layby ? QStringLiteral(" AND \"Layby\" <> 0") : QString()),
                              {Text31->text(), ReportDates::lowerBound(start), ReportDates::upperBound(end)});
        while (nextRow(q)) {
            charged += q.value(1).toDouble();
            received += q.value(2).toDouble();
            if (!toPrinter && pageFull(a, canvas) && !nextCanvasPage(a, canvas, this))
                return true;
            canvas.setFontBold(false);
            // The date is printed day first in every language: 2026-03-05T14:30:00 becomes
            // 05/03/2026 14:30:00. Text that is no ISO date is printed as it is stored.
            const QDateTime when = QDateTime::fromString(q.value(0).toString(), Qt::ISODate);
            left(canvas, 500, when.isValid() ? QLocale::c().toString(when, QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                                             : q.value(0).toString());
            if (!layby)
                right(canvas, xCharged, formatMoney(a, q.value(1).toDouble()));
            right(canvas, xReceived, formatMoney(a, q.value(2).toDouble()));
            if (!layby)
                right(canvas, xBalance, formatMoney(a, q.value(3).toDouble()));
            right(canvas, xRef, q.value(4).toString());
            left(canvas, xDetails, q.value(5).toString());
            canvas.Print();
        }
    } catch (const DbError& e) {
        // Totals of the entries read before the failure would pass for the account's.
        a.messageText(describeFailure(a, e), Icon::Exclamation);
        return false;
    }
    canvas.Print();
    canvas.setFontBold(true);
    left(canvas, 500, a.text(1020) + QLatin1Char(' ') + a.state().CurrencySymbol);
    if (!layby)
        right(canvas, xCharged, formatMoney(a, charged));
    right(canvas, xReceived, formatMoney(a, received));
    if (!layby) {
        canvas.setFontUnderline(true);
        // The rows show their stored balances, but this one is summed from the postings in the
        // date range. It is a plain addition, so a receipt lowers it only when stored as a
        // negative: 120 charged and -50 received give 70.
        right(canvas, xBalance, formatMoney(a, received + charged));
    }
    canvas.Print();
    canvas.setFontUnderline(false);
    canvas.setFontBold(false);
    if (!layby)
        canvas.Print();
    left(canvas, 500, a.text(1021) + QLatin1Char(' ') + stampText);
    canvas.Print();
    return true;
}

} // namespace qv
