/*
 * Prints stored sales and the open sale's order, previews the open sale and adds totals to the
 * journal. For paper, each copy gets a canvas of its own: a printer index is chosen, the drawing
 * functions fill the page, and endCopy closes the document and judges whether it was accepted. The
 * one PrintingSession of the App carries the last printer index from print to print, while
 * PrintDestination in the run-time state decides which of two printers a copy goes to. A failed
 * copy ends the run and comes back in PrintOutcome, which the outer functions turn into operator
 * messages.
 */
#include "printing/TransactionPrinting.h"

#include "printing/CanvasFailure.h"

#include "core/data/App.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/ports/TransactionDetails.h"
#include "printing/PrintPreview.h"
#include "platform/Printers.h"
#include "printing/TransactionDrawing.h"
#include "core/ports/SalesSchedule.h"
#include "platform/BusyCursor.h"

#include <QApplication>
#include <QLibrary>
#include <QPushButton>

#include <cmath>
#include <limits>

namespace qv {

namespace {

// "The print system refused the job (status %1)."
constexpr int RefusedJobText = 2517;

// What the print system said of the job just handed to it. Qt hands a finished document
// to CUPS without looking at the answer, so a queue that refuses the job would pass
// unnoticed; the answer of that last request is read here from the CUPS library that Qt
// loaded. Empty when the job was accepted or the library is not there; the library's own
// words when it has them, else the language's with the status.
QString cupsRefusal(App& app)
{
    using LastError = int (*)();
    using LastErrorString = const char* (*)();
    // Loaded and resolved on the first call, then kept for the rest of the run. Without the
    // library the pointers are null, and the job then counts as accepted.
    static QLibrary cups(QStringLiteral("cups"), 2);
    static const auto lastError = reinterpret_cast<LastError>(cups.resolve("cupsLastError"));
    static const auto lastErrorString = reinterpret_cast<LastErrorString>(cups.resolve("cupsLastErrorString"));
    if (!lastError)
        return {};
    const int status = lastError();
    // These are IPP status codes, in which errors start at 0x0400. A status of 0x0406, for
    // instance, passes this check and is shown as 406 when the library has no text for it.
    if (status < 0x0400) // successful and informational statuses
        return {};
    const char* text = lastErrorString ? lastErrorString() : nullptr;
    return text ? QString::fromLocal8Bit(text) : app.text(RefusedJobText).arg(status, 0, 16);
}

// A recorded page of the size of the printer's drawable area.
PrintCanvas recordingCanvas()
{
    return PrintCanvas::recording();
}

// How the document of one copy ended.
struct CopyEnd
{
    bool sent = false;
    QString printer; // the printer's name; empty for the PDF stand-in
    QString error;   // why it was not sent
};

// Ends the document of one copy: sent to its printer, whose print system must also have
// taken the job, and kept by a recording session with the printer chosen for it.
CopyEnd endCopy(App& app, PrintingSession& session, PrintCanvas& canvas, std::optional<int> printerIndex)
{
    CopyEnd end;
    end.printer = canvas.printerName();
    end.sent = canvas.EndDoc();
    end.error = canvasFailure(app, canvas);
    // CUPS is asked only when Qt reported success on a named printer. A PDF or recording canvas
    // sent it no request, so the answer would belong to some earlier job. An empty answer leaves
    // the copy as sent; any other becomes its error.
    if (end.sent && canvas.target() == PrintCanvas::Target::Printer && !end.printer.isEmpty()) {
        end.error = cupsRefusal(app);
        end.sent = end.error.isEmpty();
    }
    // Kept whether or not the copy counted as sent, so a recording holds failed copies too.
    if (session.recordOnly)
        session.recorded.push_back({printerIndex, canvas.items()});
    return end;
}

} // namespace

PrintingSession& printingSession(App& app)
{
    // The session is a direct child of the App, made on first use and deleted with it through Qt's
    // parent ownership. Callers share this one object and must not delete it.
    if (auto* s = app.findChild<PrintingSession*>(QString(), Qt::FindDirectChildrenOnly))
        return *s;
    return *new PrintingSession(&app);
}

DestinationDisplay TogglePrinters(App& app)
{
    RuntimeState& s = app.state();
    Settings& settings = app.settings();
    DestinationDisplay d;
    // The step from both printers to off is the only one that clears the setting, so it returns
    // before the code below switches printing on.
    if (s.PrintDestination == 3) {
        s.PrintDestination = 0;
        settings.setValue(QStringLiteral("SalesPrintingOn"), false);
        d.label = app.text(746);
        d.colour = 12;
        d.copies = QStringLiteral("1");
        return d;
    }
    settings.setValue(QStringLiteral("SalesPrintingOn"), true);
    d.printingOn = true;
    d.colour = 9;
    switch (s.PrintDestination) {
    case 0:
        s.PrintDestination = 1;
        d.label = app.text(807) + QStringLiteral(" A ") + app.text(1053);
        break;
    case 1:
        s.PrintDestination = 2;
        d.label = app.text(807) + QStringLiteral(" B ") + app.text(1053);
        break;
    default:
        s.PrintDestination = 3;
        d.label = app.text(1067);
        // Two copies match the alternation in chooseNextPrinter: the first goes to A and steps 3
        // to 4, the second goes to B and steps back to 3. Selecting A or B alone leaves this field
        // empty, so the copies box keeps its text.
        d.copies = QStringLiteral("2");
        break;
    }
    return d;
}

std::optional<int> chooseNextPrinter(App& app, const QString& settingPrefix)
{
    // Destinations 3 and 4 step during the call, before the setting is even read. Call this
    // exactly once for each copy, or the alternation between A and B goes out of turn.
    RuntimeState& s = app.state();
    QString which;
    switch (s.PrintDestination) {
    case 1: which = QStringLiteral("A"); break;
    case 2: which = QStringLiteral("B"); break;
    case 3:
        which = QStringLiteral("A");
        s.PrintDestination = 4;
        break;
    case 4:
        which = QStringLiteral("B");
        s.PrintDestination = 3;
        break;
    default: break;
    }
    PrintingSession& session = printingSession(app);
    if (which.isEmpty())
        return session.lastPrinterIndex;
    const QString key = settingPrefix + which;
    const std::optional<int> number = app.settings().whole(key, 0, std::numeric_limits<int>::max());
    if (!number)
        return session.lastPrinterIndex;
    int index = *number;
    // A recording session takes the number as it stands: installed printers are not looked up and
    // no name is stored, so the result does not depend on the machine.
    if (session.recordOnly) {
        session.lastPrinterIndex = index;
        return index;
    }
    const QStringList names = Printers::names();
    // The printer this number named when it last printed, kept in the settings as
    // "number|queue": while the number is unchanged, that queue is followed to its new place.
    Settings& settings = app.settings();
    // The name's key mirrors the number's: "RollPrinterIndex" with A gives "RollPrinterNameA".
    const QString nameKey = QString(settingPrefix).replace(QStringLiteral("Index"), QStringLiteral("Name")) + which;
    const QString kept = settings.text(nameKey);
    const qsizetype bar = kept.indexOf(QLatin1Char('|'));
    bool keptOk = false;
    const int keptIndex = bar > 0 ? kept.left(bar).toInt(&keptOk) : -1;
    const QString keptName = bar > 0 ? kept.mid(bar + 1) : QString();
    // Say the number is 2 and "2|Kitchen" was kept. If Kitchen is now first in the list, index
    // becomes 0. If the number was changed to 1, the kept 2 no longer matches and the new number
    // wins. If Kitchen has gone from the list, the number alone decides.
    if (keptOk && keptIndex == index && names.value(index) != keptName && names.contains(keptName))
        index = int(names.indexOf(keptName));
    if (index >= names.size())
        return session.lastPrinterIndex;
    // Written with the number from the settings, not the position found. In the example,
    // "0|Kitchen" would fail the comparison with 2 at the next call, and the queue would be lost.
    const QString now = QString::number(*number) + QLatin1Char('|') + names.at(index);
    if (now != kept) {
        try {
            const auto [table, field] = settings.location(nameKey);
            if (!table.isEmpty())
                settings.storeField(table, field, now);
        } catch (const DbError& e) {
            // Not kept: the number alone chooses the printer next time.
            logDroppedFailure(e);
        }
    }
    session.lastPrinterIndex = index;
    return index;
}

PrintOutcome printTransactionCopies(App& app, const TransactionPrint& t, int copies)
{
    PrintOutcome outcome;
    // With printing off the outcome stays ok with no copies sent, so callers show no failure.
    if (!app.settings().flag(QStringLiteral("SalesPrintingOn")))
        return outcome;
    BusyCursor busy;
    PrintingSession& session = printingSession(app);
    const bool roll = printsOnRoll(app, t.type);
    const QString prefix = roll ? QStringLiteral("RollPrinterIndex") : QStringLiteral("A4PrinterIndex");
    copies = std::max(1, copies);
    for (int copy = 0; copy < copies; ++copy) {
        // Chosen inside the loop because each call may step to the other printer. An empty index
        // becomes -1, which leaves the choice of printer to the canvas.
        const std::optional<int> index = chooseNextPrinter(app, prefix);
        PrintCanvas canvas = session.recordOnly ? recordingCanvas()
                                                : PrintCanvas::printer(index.value_or(-1), app.dataFolder());
        canvas.setOrientation(QPageLayout::Portrait);
        if (roll)
            drawRollReceipt(app, canvas, t, PrintMedium::Paper);
        else
            drawInvoice(app, canvas, t, PrintMedium::Paper);
        const CopyEnd end = endCopy(app, session, canvas, index);
        if (!end.sent) {
            // The first failure ends the run. Copies sent before it stay counted in copiesSent,
            // and those after it are not tried.
            outcome.ok = false;
            outcome.failedPrinter = end.printer.isEmpty() ? canvas.outputFile() : end.printer;
            outcome.error = end.error;
            break;
        }
        ++outcome.copiesSent;
        outcome.printers << end.printer;
        if (!canvas.outputFile().isEmpty())
            outcome.files << canvas.outputFile();
    }
    return outcome;
}

PrintOutcome PrintTransaction(App& app, qint32 refNumber, const PrintRequest& request)
{
    // Checked before loading as well as in printTransactionCopies: with printing off the sale is
    // not read, so a sale that cannot be read raises no message.
    if (!app.settings().flag(QStringLiteral("SalesPrintingOn")))
        return {};
    QString error;
    const std::optional<TransactionPrint> t = loadStoredTransaction(app, refNumber, request, &error);
    if (!t) {
        PrintOutcome outcome;
        outcome.ok = false;
        outcome.error = error;
        app.messageText(app.text(2232).arg(refNumber).arg(error), Icon::Exclamation, Buttons::Ok, {}, 2232);
        return outcome;
    }
    return PrintGatheredTransaction(app, *t, request.copies);
}

void JournalTotals(App& app, const TransactionPrint& t)
{
    SalesSchedule* schedule = loadedPort<SalesSchedule>(app);
    if (!schedule)
        return;
    PrintCanvas& journal = schedule->scheduleCanvas();
    // The journal canvas belongs to the schedule and outlives this call, so bold is switched off
    // before the totals rather than assumed to be off.
    journal.setFontBold(false);
    drawInvoiceTotals(app, journal, t, PrintMedium::Journal);
    journal.Print(QString(), PrintCanvas::NewLine);
    schedule->scheduleWindow().setWindowTitle(app.text(t.type == TransactionType::JobCosting ? 326 : 223));
}

PrintOutcome PrintGatheredTransaction(App& app, const TransactionPrint& t, int copies)
{
    const qint32 refNumber = t.refNumber;
    const PrintOutcome outcome = printTransactionCopies(app, t, copies);
    if (!outcome.ok) {
        const QString printer = outcome.failedPrinter.isEmpty() ? app.text(2233) : outcome.failedPrinter;
        // The printer and the error go into one arg call, so a percent sign followed by a digit in
        // the printer's name is not taken for a placeholder. The failure message takes precedence:
        // PDF files written by earlier copies are then not mentioned.
        app.messageText(app.text(2230).arg(refNumber).arg(printer, outcome.error), Icon::Exclamation, Buttons::Ok, {},
                        2230);
    } else if (!outcome.files.isEmpty()) {
        // No printer installed: the copies were written as PDF files instead.
        app.messageText(app.text(2231).arg(outcome.files.join(QStringLiteral(", "))), Icon::Information,
                        Buttons::Ok, {}, 2231);
    }
    return outcome;
}

void PreviewTransaction(App& app, const OpenSaleFigures& figures)
{
    if (TransactionDetails* details = loadedPort<TransactionDetails>(app))
        details->detailsWindow().setEnabled(false);
    PrintPreview& preview = app.form<PrintPreview>();
    preview.Command4->hide();
    // The preview keeps this function for later redraws, after PreviewTransaction has returned, so
    // the figures are captured by value. The sale's lines are not captured: openTransaction
    // gathers them again at each drawing.
    auto draw = [&app, figures, view = &preview] {
        PrintCanvas& canvas = view->canvas();
        canvas.Cls();
        const TransactionPrint t = openTransaction(app, figures);
        if (printsOnRoll(app, t.type))
            drawRollReceipt(app, canvas, t, PrintMedium::Preview);
        else
            drawInvoice(app, canvas, t, PrintMedium::Preview);
    };
    preview.redraw = draw;
    app.show(preview);
    draw();
    preview.Command1->setFocus();
}

bool PrintOrder(App& app)
{
    const QStringList printers = Printers::names();
    int index = -1;
    if (!printers.isEmpty()) {
        PrintingSession& session = printingSession(app);
        // The dialog starts on the printer used last, else on the system default, else on the
        // first in the list. With no printers installed there is no dialog and index stays -1.
        const int current = session.lastPrinterIndex.value_or(std::max(0, Printers::defaultIndex()));
        const std::optional<int> chosen = app.dialogs().choosePrinter(printers, current);
        if (!chosen)
            return false;
        index = *chosen;
        // The choice also becomes the fallback of chooseNextPrinter for later sale prints.
        session.lastPrinterIndex = index;
    }
    // Set only after the dialog has closed, so the operator does not choose under a busy cursor.
    BusyCursor busy;
    PrintingSession& session = printingSession(app);
    PrintCanvas canvas = session.recordOnly ? recordingCanvas() : PrintCanvas::printer(index, app.dataFolder());
    drawOrder(app, canvas, app.text(691));
    // The -1 of a machine without printers is recorded as no index, as RecordedCopy expects.
    const CopyEnd end = endCopy(app, session, canvas, index >= 0 ? std::optional<int>(index) : std::nullopt);
    if (!end.sent) {
        app.messageText(app.text(2234).arg(end.printer.isEmpty() ? app.text(2233) : end.printer, end.error),
                        Icon::Exclamation, Buttons::Ok, {}, 2234);
        return false;
    }
    if (!canvas.outputFile().isEmpty())
        app.messageText(app.text(2231).arg(canvas.outputFile()), Icon::Information, Buttons::Ok, {}, 2231);
    return true;
}

} // namespace qv
