#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

class QSqlRecord;

namespace qv {

class App;
struct StoredSaleLines;

// The kind of a transaction as its type text names it (language texts 985, 1031, 1032,
// 681); any other text is Other, which prints like a cash sale without a payment line.
enum class TransactionType { CashSale, Charge, Refund, JobCosting, Other };

TransactionType transactionTypeFromText(App& app, const QString& typeText);
QString transactionTypeText(App& app, TransactionType type);

// One sale line as the prints read it: an open-sale row of `Temporary` or a stored row
// of `Transactions`.
struct PrintLine
{
    QString stockNo;
    QString description;
    QString quantityText; // as shown, not formatted: the general form under the decimal symbol
    std::optional<double> quantity;
    QString unit;
    double price = 0;           // unit price excluding tax
    double totalPrice = 0;      // line total excluding tax
    double totalPriceTaxed = 0; // line total including tax
    double tax = 0;             // both taxes of the line
    double tax1 = 0;            // tax 1 of the line
    double priceTaxed = 0;      // unit price including tax (the order print's total column)
    double n4 = 0;              // undiscounted unit price including tax (discount format)
    double n3 = 0;              // discount per unit including tax; 0 when the price was not changed
};

// The customer printed in the header blocks.
struct PrintCustomer
{
    QString mrMrs, surname, custNo, company, address1, address2, city, state, phone, fax;
};

// The amounts of a sale as Transaction Details gives them to a print: those of a sale
// still open for the previews, and the same for a stored one. Amounts are numbers; the
// drawing formats them with the money format in force.
struct OpenSaleFigures
{
    TransactionType type = TransactionType::CashSale;
    bool printCustomer = false;
    PrintCustomer customer;

    // Fees and discount excluding tax (the discount negative or 0).
    double feesExclTax = 0;
    double discountExclTax = 0;
    double cashOut = 0;
    double amountDue = 0;             // negative for a refund
    double amountDueBeforeRounding = 0;
    double received = 0;
    QString tenderSummary; // the per-tender summary texts joined
    QString payments;      // the customer line followed by the tender summaries
};

// Everything a transaction print reads, gathered before anything is drawn: the sale's
// figures with its number, dates, texts and lines.
struct TransactionPrint : OpenSaleFigures
{
    qint32 refNumber = 0;
    QDateTime saleDate;
    QString reportDateStamp; // "hh:mm, dd mmm yyyy" of the sale's journal headings
    bool regenerating = false;
    QString userName;

    QString title, footer1, footer2, footer3;

    std::vector<PrintLine> lines;

    // Running totals of the lines.
    double runningExclTax = 0;
    double runningInclTax1 = 0;
    double runningTotal = 0;

    // Sale total including tax over excluding tax; 1 when either is 0.
    double taxFactor() const;
    // Shares of tax 1 and tax 2 in the sale's tax, both 0 when the sale has no tax: fees
    // and discount are split between the taxes by them.
    double tax1Share() const;
    double tax2Share() const;
    double grossExclTax() const { return runningExclTax + feesExclTax; }
    double netExclTax() const { return grossExclTax() + discountExclTax; }
    double changeOrOwing() const { return received - amountDue; }
};

// The price an open-sale line was listed at before a change (the discount format's
// undiscounted price and the discount per unit), with what names the line it belongs to.
struct ListedPrice
{
    QString stockNo;
    std::optional<double> quantity;
    double n4 = 0;
    double n3 = 0;
};

std::vector<ListedPrice> listedPrices(const std::vector<PrintLine>& openLines);

// What the checkout knows at its commit besides the stored rows.
struct PrintRequest
{
    int copies = 1;                   // below 1 prints one copy
    double amountDueBeforeRounding = 0; // the amount due before cash rounding (the stored
                                       // amount due when there was no rounding)
    bool roundingGiven = false;        // false: no cash rounding on this sale
    QString tenderSummary;
    bool printCustomer = false;
    std::optional<PrintCustomer> customer; // empty: read from the register by the sale's customer number
    // The prices the open sale listed its lines at before a change, for the discount
    // format: a stored line keeps only the price it sold at. The lines themselves are
    // always read back from what was stored.
    std::vector<ListedPrice> listedPrices;
    // The payments text as Transaction Details showed it, where it is not the one stored
    // (a charge stores its details there); empty: the stored one.
    QString payments;
};

// Line readers. The quantity's text is written under `decimalSymbol`, the installation's.
PrintLine lineFromTemporaryRow(const QSqlRecord& row, QChar decimalSymbol);
// The open-sale lines of station `stn` in table order.
std::vector<PrintLine> openSaleLines(App& app, int stn);
// The same of rows of `Temporary` read already (every field).
std::vector<PrintLine> openSaleLines(App& app, const std::vector<QSqlRecord>& rows);
// The stored lines of a transaction (those `own` names, as storedSaleLines() gives them),
// in the order they were stored: never those of another sale stored under the same number.
std::vector<PrintLine> storedLines(App& app, const StoredSaleLines& own);
// A customer of the register by number; empty fields when there is none.
PrintCustomer customerByNumber(App& app, const QString& custNo);

// The stored transaction `refNumber` (its Summary row and lines); nullopt when there is
// no such transaction or it cannot be read, with the reason in `error`.
std::optional<TransactionPrint> loadStoredTransaction(App& app, qint32 refNumber, const PrintRequest& request,
                                                      QString* error = nullptr);
// The sale open on this station: its lines from `Temporary`, the running totals of the
// run-time state and the figures of Transaction Details. `withLines` false leaves the
// lines to the caller, who read them already (openSaleLines of the rows read).
TransactionPrint openTransaction(App& app, const OpenSaleFigures& figures, bool withLines = true);

// Title and footers of the transaction in hand: the boxes of the Title and Footers
// window when it is loaded, else the defaults of the type.
void fillTitleAndFooters(App& app, TransactionPrint& t);

} // namespace qv
