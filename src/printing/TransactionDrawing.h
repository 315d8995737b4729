#pragma once

#include "printing/TransactionPrint.h"

namespace qv {

class App;
class PrintCanvas;

// Where a transaction print is drawn: on paper (the printer or its PDF stand-in), on the
// preview page, or on the Sales Schedule's journal (totals and lower block only).
enum class PrintMedium { Paper, Preview, Journal };

// Whether the transaction prints as a roll receipt (the roll printer is the default for
// its type) or as an A4/letter invoice.
bool printsOnRoll(App& app, TransactionType type);

// One roll receipt, standard or discount format as the settings say, from the header to
// the paper feed. Draws nothing else: no printer choice, no storing, no document end.
void drawRollReceipt(App& app, PrintCanvas& canvas, const TransactionPrint& t, PrintMedium medium);

// One A4/letter invoice: header, column headings, lines, totals block, lower block and
// the closing line end.
void drawInvoice(App& app, PrintCanvas& canvas, const TransactionPrint& t, PrintMedium medium);

// The invoice's totals block followed by its lower block, for the journal of a completion
// (screen Sales layout, journal colours) or as part of an invoice. The caller ends the line.
void drawInvoiceTotals(App& app, PrintCanvas& canvas, const TransactionPrint& t, PrintMedium medium);

// The open sale of this station as an order ("Ordered Items"), in the roll or the A4
// layout as `OrderToRollPrinter` says, from the lines of `Temporary`.
void drawOrder(App& app, PrintCanvas& canvas, const QString& title);

// The cash rounding of a sale: its amount due less the amount due before rounding, as
// the money format shows it.
double roundingOf(App& app, const TransactionPrint& t);

} // namespace qv
