#pragma once

#include "platform/PrintCanvas.h"
#include "printing/TransactionPrint.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <optional>
#include <vector>

namespace qv {

class App;

// What one print of a transaction did.
struct PrintOutcome
{
    bool ok = true;             // every copy went to its printer (or printing is off)
    int copiesSent = 0;
    QStringList printers;       // the printer of each copy sent (empty name: the PDF stand-in)
    QStringList files;          // PDF files written in place of a printer
    QString failedPrinter;      // the printer that failed, when one did
    QString error;              // why
};

// One copy as the session recorded it (tests and diagnostics).
struct RecordedCopy
{
    std::optional<int> printerIndex; // the printer chosen for the copy; none: the one in use
    CanvasItemList items;
};

// The printing state of the running program: the printer each print last selected and,
// for tests, a switch that records the copies instead of sending them.
class PrintingSession : public QObject
{
    Q_OBJECT
public:
    explicit PrintingSession(QObject* parent)
        : QObject(parent)
    {}

    // The printer index selected last by any print since the program started; none until
    // a print selected one (the system's default printer is in use then).
    std::optional<int> lastPrinterIndex;

    // Tests: copies are drawn on recording canvases and kept here instead of being printed.
    bool recordOnly = false;
    std::vector<RecordedCopy> recorded;
};

PrintingSession& printingSession(App& app);

// What Transaction Details shows of the print destination (`PrintDestinationLabel` and
// the controls that follow it).
struct DestinationDisplay
{
    QString label;               // text 746, "Printer A selected", "Printer B selected" or text 1067
    int colour = 12;             // palette colour of the label: 12 printing off, 9 on
    bool printingOn = false;     // the print controls (customer, copies, titles) enabled
    std::optional<QString> copies; // a new text for the copies box, when the step sets one
};

// "To&ggle Printers": off -> printer A -> printer B -> both -> off. Ticks or unticks the
// setting `SalesPrintingOn` (pending, stored with its page) and steps `PrintDestination`.
DestinationDisplay TogglePrinters(App& app);

// The printer of the next copy by `PrintDestination` (1 printer A, 2 printer B, 3 and 4
// alternate A and B, stepping 3 -> 4 -> 3): the index from the settings `<prefix>A` or
// `<prefix>B` ("RollPrinterIndex" or "A4PrinterIndex"). When the printer an index named at
// its last use (kept in the settings `RollPrinterNameA` ... beside the index) has moved in
// the list since, its new position is taken, also after a restart. An index that
// names no installed printer, and destinations 0 and others, keep the printer selected
// before.
std::optional<int> chooseNextPrinter(App& app, const QString& settingPrefix);

// The entry point of the checkout once its commit has stored the sale: prints the stored
// transaction `refNumber` (roll receipt or invoice as the settings say for its type),
// `request.copies` copies, each a document of its own on the printer chosen for it.
// Draws only: nothing is stored or deleted here. While transaction printing is off
// nothing is printed. A copy that cannot be printed is reported to the operator in a
// message that names the printer; the sale stays stored and can be printed again.
PrintOutcome PrintTransaction(App& app, qint32 refNumber, const PrintRequest& request = {});

// Prints a gathered transaction (the body of PrintTransaction).
PrintOutcome printTransactionCopies(App& app, const TransactionPrint& t, int copies);
// Prints a gathered transaction and tells the operator, as PrintTransaction does, of a
// copy that failed or of PDF files written for want of a printer.
PrintOutcome PrintGatheredTransaction(App& app, const TransactionPrint& t, int copies);

// The totals of a completed sale on the Sales Schedule's journal, below its lines: the
// invoice's totals and lower block in the screen Sales layout and the journal's colours,
// then an empty line; the schedule's caption names the kind of sale. Drawn once per
// completion, whether or not the sale is printed; nothing when no line was journalled
// (the schedule is not loaded).
void JournalTotals(App& app, const TransactionPrint& t);

// Transaction Details' Preview: the open sale drawn on the print preview window as the
// roll receipt or the invoice its type prints as. Transaction Details is disabled until
// the preview is closed.
void PreviewTransaction(App& app, const OpenSaleFigures& figures);

// F2 on the sale screens: the open sale of this station printed as an order on the
// printer the operator chooses. False when cancelled or nothing could be printed.
bool PrintOrder(App& app);

} // namespace qv
