/*
 * Builds the TransactionPrint that the drawing code takes, by one of two paths.
 * loadStoredTransaction reads a sale back from Summary and its lines from Transactions, and works
 * out the totals from them. openTransaction takes the open sale from the running state and, on
 * request, its lines from Temporary. Stored lines keep no price before a change, so listedPrices
 * collects these from the open lines and the print request carries them to the load. Both paths
 * end in fillTitleAndFooters, which needs the type already set.
 */
#include "printing/TransactionPrint.h"

#include "core/NumericGuards.h"
#include "core/StoredSales.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "printing/Form21.h"
#include "core/data/DatabaseFailure.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace qv {

namespace {

double num(const QVariant& v)
{
    return variantNumber(v);
}

// The quantity as the Price Computer showed it when the line was taken: its number in the
// general form under the installation's decimal symbol, so that "0,5" prints beside
// "6,20" and not "0.5".
QString quantityText(const QVariant& v, QChar decimalSymbol)
{
    // A null quantity prints as nothing, not as "0"; text that is no number prints as it stands.
    if (v.isNull())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? NumberText::general(d, decimalSymbol) : v.toString();
}

// Keeps "no quantity" apart from a quantity of zero: null or non-numeric text gives nullopt.
// applyListedPrices compares these optionals, so two lines without a quantity still match each
// other.
std::optional<double> quantityOf(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// A column the record lacks reads as empty text, which lets the same readers serve tables with
// different columns.
QString field(const QSqlRecord& r, const char* name)
{
    const int i = r.indexOf(QLatin1String(name));
    return i < 0 ? QString() : r.value(i).toString();
}

QVariant value(const QSqlRecord& r, const char* name)
{
    const int i = r.indexOf(QLatin1String(name));
    return i < 0 ? QVariant() : r.value(i);
}

} // namespace

// Matches the stored wording against the application's own texts, exactly apart from outer spaces.
// Wording that equals none of the four gives Other, and such a sale no longer gets the cash sale's
// tender summary when it is loaded.
TransactionType transactionTypeFromText(App& app, const QString& typeText)
{
    const QString t = typeText.trimmed();
    if (t == app.text(985))
        return TransactionType::CashSale;
    if (t == app.text(1031))
        return TransactionType::Charge;
    if (t == app.text(1032))
        return TransactionType::Refund;
    if (t == app.text(681))
        return TransactionType::JobCosting;
    return TransactionType::Other;
}

QString transactionTypeText(App& app, TransactionType type)
{
    switch (type) {
    case TransactionType::CashSale: return app.text(985);
    case TransactionType::Charge: return app.text(1031);
    case TransactionType::Refund: return app.text(1032);
    case TransactionType::JobCosting: return app.text(681);
    case TransactionType::Other: break;
    }
    // Other has no wording, so it becomes empty text.
    return {};
}

// The ratio of the total with all taxes to the total without: 100 before tax and 121 after give
// 1.21. A zero on either side gives 1, so callers can divide by the result without a check.
double TransactionPrint::taxFactor() const
{
    if (runningExclTax == 0 || runningTotal == 0)
        return 1;
    return runningTotal / runningExclTax;
}

// The part of the whole tax that is tax 1. With 100 before tax, 105 including tax 1 and 112 in
// total, it is 5 / 12. An untaxed sale gives 0.
double TransactionPrint::tax1Share() const
{
    const double t1 = runningInclTax1 - runningExclTax;
    const double all = runningTotal - runningExclTax;
    return all == 0 ? 0 : t1 / all;
}

// The rest of the tax after tax 1, 7 / 12 in the same example. The two shares add up to 1 when
// there is tax, but both are 0 when there is none, so neither may be taken as one less the other.
double TransactionPrint::tax2Share() const
{
    const double t1 = runningInclTax1 - runningExclTax;
    const double all = runningTotal - runningExclTax;
    return all == 0 ? 0 : (all - t1) / all;
}

namespace {

// Said inside the message that a stored transaction cannot be read for printing, when no
// sale is stored under its number.
constexpr int NotStoredText = 2516;

// The fields an open-sale row and a stored line hold alike.
PrintLine commonLineFields(const QSqlRecord& r, QChar decimalSymbol)
{
    PrintLine l;
    l.stockNo = field(r, "StockNo");
    l.description = field(r, "Description");
    l.quantityText = quantityText(value(r, "Quantity"), decimalSymbol);
    l.quantity = quantityOf(value(r, "Quantity"));
    l.unit = field(r, "Unit");
    l.price = num(value(r, "Price"));
    l.totalPrice = num(value(r, "TotalPrice"));
    l.tax = num(value(r, "Tax"));
    l.tax1 = num(value(r, "Tax1"));
    // A printed row adds up: its amount including tax is its amount excluding tax plus
    // both its taxes (the open row's TotalPriceTaxed holds tax 1 alone).
    l.totalPriceTaxed = l.totalPrice + l.tax;
    return l;
}

} // namespace

// An open row has its own taxed price and its N4 and N3, so these are read and not derived as
// storedLines must do.
PrintLine lineFromTemporaryRow(const QSqlRecord& r, QChar decimalSymbol)
{
    PrintLine l = commonLineFields(r, decimalSymbol);
    l.priceTaxed = num(value(r, "PriceTaxed"));
    l.n4 = num(value(r, "N4"));
    l.n3 = num(value(r, "N3"));
    return l;
}

std::vector<PrintLine> openSaleLines(App& app, int stn)
{
    std::vector<PrintLine> lines;
    Database& db = databaseFor(app, QStringLiteral("Temporary"));
    // Rows come in the order of their rowid. applyListedPrices pairs open and stored lines by
    // position, so this order and the one in storedLines must stay alike.
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM \"Temporary\" WHERE STN = ? ORDER BY rowid"), {stn});
    const QChar symbol = decimalSymbol(app);
    while (nextRow(q))
        lines.push_back(lineFromTemporaryRow(q.record(), symbol));
    return lines;
}

std::vector<PrintLine> openSaleLines(App& app, const std::vector<QSqlRecord>& rows)
{
    std::vector<PrintLine> lines;
    const QChar symbol = decimalSymbol(app);
    for (const QSqlRecord& row : rows)
        lines.push_back(lineFromTemporaryRow(row, symbol));
    return lines;
}

std::vector<PrintLine> storedLines(App& app, const StoredSaleLines& own)
{
    std::vector<PrintLine> lines;
    Database& db = databaseFor(app, QStringLiteral("Transactions"));
    // Only the condition's text goes into the statement; its values are bound through own.params,
    // so the two must come from the same StoredSaleLines.
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM \"Transactions\" WHERE %1 ORDER BY rowid").arg(own.where),
                          own.params);
    const QChar symbol = decimalSymbol(app);
    while (nextRow(q)) {
        const QSqlRecord r = q.record();
        PrintLine l = commonLineFields(r, symbol);
        const double q1 = l.quantity.value_or(0);
        // The unit price is worked back from the row's amount: 12.40 including tax for a quantity
        // of 2 gives 6.20. A missing or zero quantity gives 0 instead of a division by zero.
        l.priceTaxed = q1 != 0 ? l.totalPriceTaxed / q1 : 0;
        // A stored line keeps no price before a change: it lists at its own price.
        l.n4 = q1 > 0 ? l.priceTaxed : -std::abs(l.priceTaxed);
        l.n3 = 0;
        lines.push_back(std::move(l));
    }
    return lines;
}

// Call this on the open lines and keep their order: each entry is later matched to the stored line
// at the same position.
std::vector<ListedPrice> listedPrices(const std::vector<PrintLine>& openLines)
{
    std::vector<ListedPrice> prices;
    prices.reserve(openLines.size());
    for (const PrintLine& l : openLines)
        prices.push_back(ListedPrice{l.stockNo, l.quantity, l.n4, l.n3});
    return prices;
}

namespace {

// The stored lines are the open ones in the same order; a line whose item or quantity is
// not the open one's keeps the price it sold at rather than take another line's.
void applyListedPrices(std::vector<PrintLine>& stored, const std::vector<ListedPrice>& listed)
{
    // With different counts the positions cannot be paired, so no line is changed. This also
    // covers a request that brings no listed prices.
    if (stored.size() != listed.size())
        return;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        PrintLine& l = stored[i];
        const ListedPrice& p = listed[i];
        // Quantities are compared exactly, without a tolerance. A mismatch skips this line alone;
        // later positions are still tried.
        if (p.stockNo != l.stockNo || p.quantity != l.quantity)
            continue;
        l.n4 = p.n4;
        l.n3 = p.n3;
    }
}

} // namespace

// Gives an empty customer for a blank number, an unknown number or a register that cannot be read.
// The database failure is caught here, so it does not make loadStoredTransaction fail.
PrintCustomer customerByNumber(App& app, const QString& custNo)
{
    PrintCustomer c;
    if (custNo.trimmed().isEmpty())
        return c;
    try {
        Database& db = databaseFor(app, QStringLiteral("Customers"));
        const QString table = QStringLiteral("Customers");
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1 WHERE CustNo = ? LIMIT 1").arg(quoteIdentifier(table)),
                              {custNo});
        if (q.next()) {
            const QSqlRecord r = q.record();
            c.mrMrs = field(r, "MrMrs");
            c.surname = field(r, "Surname");
            c.custNo = field(r, "CustNo");
            c.company = field(r, "Company");
            c.address1 = field(r, "Address1");
            c.address2 = field(r, "Address2");
            c.city = field(r, "City");
            c.state = field(r, "State");
            c.phone = field(r, "Phone");
            c.fax = field(r, "Fax");
        }
    } catch (const DbError& e) {
        // No register to read: the customer block prints what it has.
        logDroppedFailure(e);
    }
    return c;
}

void fillTitleAndFooters(App& app, TransactionPrint& t)
{
    Form21& titles = app.form<Form21>();
    // The form is shared by all prints, so it may still hold another type's titles. Defaults are
    // set when it is unfilled, or when its type differs and no custom titles are set; custom
    // titles in a filled form stay for every type.
    if (!titles.filled() || (app.state().CustomTitlesSet != 1 && titles.typeInForce() != t.type))
        titles.SetDefaults(t.type);
    t.title = titles.TransactionTitleText();
    t.footer1 = titles.TransactionFooter1();
    t.footer2 = titles.TransactionFooter2();
    t.footer3 = titles.TransactionFooter3();
}

std::optional<TransactionPrint> loadStoredTransaction(App& app, qint32 refNumber, const PrintRequest& request,
                                                      QString* error)
{
    TransactionPrint t;
    try {
        Database& db = databaseFor(app, QStringLiteral("Summary"));
        // The sale last stored under the number: the one just completed. With it, how many
        // sales carry the number, which says how its lines are told from theirs.
        QSqlQuery q = db.exec(
            QStringLiteral("SELECT s.rowid AS \"SummaryRow\", "
                           "(SELECT COUNT(*) FROM \"Summary\" AS o WHERE o.\"RefNumber\" = s.\"RefNumber\") AS \"QvRowsOfNumber\", "
                           "s.* FROM \"Summary\" AS s WHERE s.RefNumber = ? ORDER BY s.rowid DESC LIMIT 1"),
            {refNumber});
        // An unknown number is reported through error, which may be null, and ends the load before
        // any line is read.
        if (!q.next()) {
            if (error)
                *error = app.text(NotStoredText).arg(refNumber);
            return std::nullopt;
        }
        const QSqlRecord r = q.record();
        t.refNumber = refNumber;
        t.type = transactionTypeFromText(app, field(r, "Type"));
        t.saleDate = value(r, "SaleDate").toDateTime();
        t.userName = field(r, "UserName");
        t.runningTotal = num(value(r, "TotalPriceTaxed"));
        const double tax1 = num(value(r, "Tax1"));
        t.lines = storedLines(app, storedSaleLines(StoredSaleEntry{value(r, "SummaryRow").toLongLong(), refNumber},
                                                   value(r, "QvRowsOfNumber").toLongLong(), value(r, "SaleDate"),
                                                   value(r, "UserName"), value(r, "Customer")));
        // Must follow the reading of the lines, whose own N4 and N3 it replaces where they match.
        applyListedPrices(t.lines, request.listedPrices);
        double excl = 0;
        for (const PrintLine& l : t.lines)
            excl += l.totalPrice;
        // The total before tax is the sum of the lines, not a stored field. It and runningTotal
        // must both be set before taxFactor is called below.
        t.runningExclTax = excl;
        t.runningInclTax1 = excl + tax1;
        // The stored fees and discount are the amounts shown at storing, with tax when
        // the taxes were toggled on.
        const double tf = t.taxFactor();
        const bool withTax = num(value(r, "N10")) != 0;
        // For lines of 100 and a total of 121 the factor is 1.21, so a stored fee of 12.10 with
        // tax becomes 10. When N10 is zero the amount is taken as it is.
        t.feesExclTax = num(value(r, "Other")) / (withTax ? tf : 1);
        t.discountExclTax = num(value(r, "Discount")) / (withTax ? tf : 1);
        t.cashOut = num(value(r, "CashOut"));
        t.amountDue = num(value(r, "TotalTaxed"));
        // Without a figure from the request both amounts are equal, so the rounding comes out as
        // zero.
        t.amountDueBeforeRounding = request.roundingGiven ? request.amountDueBeforeRounding : t.amountDue;
        t.received = num(value(r, "Recd"));
        t.payments = request.payments.isEmpty() ? field(r, "Payments") : request.payments;
        // Only a cash sale falls back to its payments text; for other types an empty summary stays
        // empty.
        t.tenderSummary = request.tenderSummary.isEmpty() && t.type == TransactionType::CashSale
            ? t.payments
            : request.tenderSummary;
        t.printCustomer = request.printCustomer;
        t.customer = request.customer ? *request.customer : customerByNumber(app, field(r, "Customer"));
    } catch (const DbError& e) {
        if (error)
            *error = describeFailure(app, e);
        return std::nullopt;
    }
    const RuntimeState& s = app.state();
    t.reportDateStamp = s.ReportDateStamp;
    t.regenerating = s.RegeneratingTransaction == 1;
    // A sale stored without a user name prints under the current user's.
    if (t.userName.isEmpty())
        t.userName = s.CurrentUserName;
    fillTitleAndFooters(app, t);
    return t;
}

// The totals come from the running state and not from the lines, so they are filled even when
// withLines is false and the lines stay empty. Unlike loadStoredTransaction, it catches no
// database failure; one raised while reading the lines reaches the caller.
TransactionPrint openTransaction(App& app, const OpenSaleFigures& f, bool withLines)
{
    const RuntimeState& s = app.state();
    TransactionPrint t;
    // Assigns only the base part of the print. It comes first so that it cannot overwrite what is
    // set below.
    static_cast<OpenSaleFigures&>(t) = f;
    t.refNumber = s.CurrentRefNumber;
    // Without a valid receipt date the sale is dated at the moment of this call.
    t.saleDate = s.ReceiptSaleDate.isValid() ? s.ReceiptSaleDate : QDateTime::currentDateTime();
    t.reportDateStamp = s.ReportDateStamp;
    t.regenerating = s.RegeneratingTransaction == 1;
    t.userName = s.CurrentUserName;
    if (withLines)
        t.lines = openSaleLines(app, s.CurrentStn);
    t.runningExclTax = s.RunningExclTax;
    t.runningInclTax1 = s.RunningInclTax1;
    t.runningTotal = s.RunningTotal;
    fillTitleAndFooters(app, t);
    return t;
}

} // namespace qv
