#include "checkout/SaleStore.h"

#include "checkout/TillTotals.h"

#include "core/NumericGuards.h"
#include "core/data/CommitInDoubt.h"
#include "core/data/OpenSaleLost.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/ServerLocks.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/data/UnitOfWork.h"
#include "platform/Database.h"
#include "platform/Statement.h"
#include "core/data/DatabaseFailure.h"
#include "platform/MoneyRounding.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace qv {

namespace {

// Date and time as the sales file keeps them: ISO text, so that date ranges sort.
QString storedMoment(const QDateTime& when)
{
    return (when.isValid() ? when : QDateTime::currentDateTime()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QVariant money(double v)
{
    return MoneyRounding::asStored(v);
}

// How far the sum of a sale's lines may lie from its total: half a cent, the rounding of
// the money format's figures; each line's total is already on those decimals.
constexpr double TotalTolerance = 0.005;

// The open lines as the sales file stores them, in their order, each with the sale's own
// fields; `linesTotal` is their sum as stored, to check the sale's total by.
std::vector<QVariantList> linesToStore(const std::vector<QSqlRecord>& openRows, const SaleStore::Sale& sale,
                                       const QString& moment, const QString& temporary, double& linesTotal)
{
    // The line's kind: a sale or charge of 0 or more, else a credit.
    const bool credit = sale.amountDue < 0;
    const bool cashSale = !credit && sale.type == SaleStore::Type::CashSale;
    const bool invoice = !credit && sale.type == SaleStore::Type::Charge;

    static const char* const fields[] = {"Tax",      "Tax1",        "TotalPrice", "Tax1Diff", "Tax2Diff",
                                         "Group",    "Category",    "StockNo",    "Description",
                                         "Quantity", "Price",       "Unit",       "TotalPriceTaxed",
                                         "Profit"};
    std::vector<QVariantList> lines;
    linesTotal = 0;
    std::vector<int> at;
    for (const QSqlRecord& row : openRows) {
        if (at.empty()) {
            for (const char* f : fields) {
                at.push_back(row.indexOf(QLatin1String(f)));
                if (at.back() < 0)
                    throw DbError(QStringLiteral("%1 has no field %2").arg(temporary, QLatin1String(f)));
            }
        }
        const auto v = [&](int i) { return row.value(at[size_t(i)]); };
        const double tax = v(0).toDouble();
        const double tax1 = v(1).toDouble();
        const double totalPrice = v(2).toDouble();
        const QVariant lineTotal = money(totalPrice + tax);
        linesTotal += lineTotal.toDouble();
        lines.push_back(QVariantList{
            money(tax), money(tax1), money(tax - tax1), lineTotal,
            money(v(3).toDouble()), money(v(4).toDouble()), moment, v(5), v(6),
            v(7), v(8), v(9).toDouble(), money(v(10).toDouble()), money(totalPrice),
            v(11), money(v(12).toDouble()), sale.userName, sale.refNumber, sale.customer,
            money(variantNumber(v(13))), sale.orderNo, sale.despatched ? 1 : 0, sale.billed ? 1 : 0,
            cashSale ? 1 : 0, invoice ? 1 : 0, credit ? 1 : 0});
    }
    return lines;
}

// What the sale adds to the till's figures, in the order of TillAdditions: the turnover,
// the balance and the takings by kind N1..N7.
QVariantList tillAdditions(const SaleStore::Sale& sale)
{
    // The takings by kind. A refund lowers the cash or invoice takings by what it pays
    // back (its amount due is below 0).
    double n[7] = {0, 0, 0, 0, 0, 0, 0};
    switch (sale.type) {
    case SaleStore::Type::CashSale:
        n[0] = sale.cash.amount - sale.owingOrChange;
        n[1] = sale.cheque.amount;
        n[2] = sale.card.amount;
        n[3] = sale.eftpos.amount;
        n[4] = sale.other.amount;
        break;
    case SaleStore::Type::Charge: n[5] = sale.received; break;
    case SaleStore::Type::Refund: n[sale.cashRefund ? 0 : 5] = sale.amountDue; break;
    case SaleStore::Type::JobCosting: break;
    }
    // The tax the till counts is the tax the summary stores: after the sale's discount and
    // with its fees.
    n[6] = sale.netTax;
    // The balance is the money that should be in the till: what is charged to an account
    // (the invoice takings) counts in the turnover but comes in only when the account is
    // paid.
    QVariantList params{money(sale.amountDue), money(sale.amountDue - n[5])};
    for (double v : n)
        params << money(v);
    return params;
}

// An empty figure counts as 0 on its own; the others keep what they hold.
const QString TillAdditions = MoneyRounding::addedSql(
    {QStringLiteral("Turnover"), QStringLiteral("TillBalance"), QStringLiteral("N1"), QStringLiteral("N2"),
     QStringLiteral("N3"), QStringLiteral("N4"), QStringLiteral("N5"), QStringLiteral("N6"), QStringLiteral("N7")});

// The sale charged or credited to the customer's account: its posting and the new balance.
void postToAccount(App& app, UnitOfWork& work, const SaleStore::Sale& sale, const QString& moment)
{
    Database& db = work.database();
    const QString customers = work.table(QStringLiteral("Customers"));
    const SaleStore::Posting& p = *sale.posting;
    // The balance is read for update: on the server another till may post to the same
    // account meanwhile, its flags shared with this one's.
    const QString forUpdate = db.dialect().forUpdate();
    QSqlQuery found = p.customerRow > 0
        ? db.exec(QStringLiteral("SELECT rowid, COALESCE(\"Balance\", 0) FROM %1 WHERE rowid = ?%2").arg(customers, forUpdate),
                  {p.customerRow})
        : db.exec(QStringLiteral("SELECT rowid, COALESCE(\"Balance\", 0) FROM %1 "
                                 "WHERE \"CustNo\" = ? ORDER BY rowid LIMIT 1%2")
                      .arg(customers, forUpdate),
                  {p.customerNo});
    if (!found.next())
        throw DbError(app.text(2599).arg(p.customerNo));
    const qint64 customerRow = found.value(0).toLongLong();
    const double balance = found.value(1).toDouble();
    found.finish();
    const double newBalance = p.paid ? balance : balance - sale.amountDue;
    db.exec(QStringLiteral("INSERT INTO %1 (\"CustomerNo\", \"CustomerSurname\", \"Company\", \"N1\", \"Date\", "
                           "\"Invoice\", \"Balance\", \"Received\", \"Details\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(work.table(QStringLiteral("InvoiceRecord"))),
            {p.customerNo, p.surname, p.company, sale.refNumber, moment, money(-sale.amountDue), money(newBalance),
             p.paid ? money(sale.amountDue) : QVariant(0.0), sale.details});
    db.exec(QStringLiteral("UPDATE %1 SET \"Balance\" = ? WHERE rowid = ?").arg(customers), {money(newBalance), customerRow});
}

// Runs a write with its values. On the server inside the transaction it is sent with the
// next statement whose answer is read (the COMMIT at the latest), which throws its failure.
void bindAndRun(Statement& statement, const QVariantList& values)
{
    const StatementRowsDropped done(statement);
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i + 1, values.at(i));
    statement.step();
}

// A sale whose storing was sent to the shop's server and whose outcome could not be told
// before its press ended (the COMMIT's answer lost, and the look-up too): the operator was
// told that it may be stored. Pressed again, it is looked up first and never stored twice.
struct SaleInDoubt
{
    int stn = -1;
    qint32 refNumber = 0;
    bool records = false;
    std::vector<QSqlRecord> openRows; // the open lines as the storing read them
};

// The sale in doubt, when `sale` is it, looked up: found stored, it is the sale stored now,
// with the open lines its storing read. Nothing when none is in doubt, or it was not
// stored (stored now as any sale). Throws DbError while the server cannot tell.
std::optional<SaleStore::Result> settleSaleInDoubt(App& app, const SaleStore::Sale& sale,
                                                   std::vector<QSqlRecord>* openLines)
{
    std::optional<SaleInDoubt> was = madeAfterAll<SaleInDoubt>(app, QStringLiteral("Summary"));
    if (!was)
        return std::nullopt;
    if (was->stn != sale.stn || was->refNumber != sale.refNumber) {
        forgetInDoubt<SaleInDoubt>(app);
        return std::nullopt;
    }
    SaleStore::Result result;
    result.ok = true;
    result.stored = was->records;
    if (was->records) {
        RuntimeState& s = app.state();
        s.LastSummaryRefNumber = std::max(s.LastSummaryRefNumber, qint32(sale.refNumber));
        // What the storing's commit would have copied to the station's own settings row.
        // The sale is stored: a failure here is told as the sale maybe stored, and the
        // next press comes back here.
        try {
            TillTotals::of(app).copyToStation();
        } catch (const DbError& e) {
            DbError stored(e);
            stored.setOutcomeUnknown();
            throw stored;
        }
    }
    forgetInDoubt<SaleInDoubt>(app);
    if (openLines)
        *openLines = std::move(was->openRows);
    return result;
}

} // namespace

SaleStore::Result SaleStore::store(App& app, const Sale& sale, const StepHook& hook, std::vector<QSqlRecord>* openLines)
{
    // A reprint writes nothing the flags guard.
    if (sale.regenerating)
        return storeOnce(app, sale, hook, openLines, false);
    // Flags 1, 2 and 3 together: stock and lines, customer registers, numbering. On the
    // server they are taken for the storing's own transaction, sent with its first read: no
    // round trip of their own and none to give them back. They are taken shared: every
    // write of the storing goes to rows of this sale and this till (its lines, its summary,
    // its till figures, its open lines) or reads the row it changes for update (the
    // customer's balance), so two tills storing their sales need not wait for each other,
    // and each still waits for a station that holds a flag alone (editing the inventory or
    // a customer, a stock count, a report of the sales). Only when one is busy past a poll
    // are they waited for, still shared, with the notice and the question: taken alone
    // there, every other till's storing would queue behind this one's wait. On the folder
    // they are files, taken before the transaction that writes the shared files.
    Result result;
    const bool taken = InterlockHold::writeUnder(app, databaseFor(app, QStringLiteral("Summary")), {1, 2, 3},
                                                 Interlock::Sharing::Shared, [&](bool sentAhead) {
                                                     bool busy = false;
                                                     result = storeOnce(app, sale, hook, openLines, sentAhead, &busy);
                                                     return !busy;
                                                 });
    if (!taken) {
        Result refused;
        refused.flagsRefused = true;
        return refused;
    }
    return result;
}

SaleStore::Result SaleStore::storeOnce(App& app, const Sale& sale, const StepHook& hook,
                                       std::vector<QSqlRecord>* openLines, bool flagsAhead, bool* flagsBusy)
{
    Result result;
    const auto step = [&hook](Step s) {
        if (hook)
            hook(s);
    };
    std::vector<QSqlRecord> openRows;
    bool records = false;
    try {
        // A sale another till took up while this one's connection was lost is not stored
        // from here: its lines are that till's now.
        OpenSaleLost::refuseWrite(app, sale.stn);
        // The same sale whose storing may have been made is looked up before it is stored
        // again.
        if (std::optional<Result> settled = settleSaleInDoubt(app, sale, openLines))
            return *settled;
        // The tables the completion writes, reached on the connection kept for completions
        // (the sales file with the others attached, or the station's connection to the
        // shop's server).
        records = keepsRecords(sale);
        QStringList tables{QStringLiteral("Summary"), QStringLiteral("Temporary")};
        if (records) {
            tables << QStringLiteral("Transactions") << TillTotals::table(app);
            if (sale.posting)
                tables << QStringLiteral("InvoiceRecord") << QStringLiteral("Customers");
        }
        UnitOfWork work(app, tables);
        Database& db = work.database();
        const QString temporary = work.table(QStringLiteral("Temporary"));
        std::optional<std::vector<InterlockHold>> flags;
        if (flagsAhead && !(flags = InterlockHold::takeAllSentAhead(app, {1, 2, 3}, Interlock::Sharing::Shared))) {
            // Nowhere to send them (the station's data moved to the folder meanwhile).
            *flagsBusy = true;
            return result;
        }
        step(Step::Begun);
        const QString moment = storedMoment(sale.when);

        // The station's open lines, read once in the transaction: what is stored of them,
        // and (for the receipt) what was sold. Nothing else writes them meanwhile: they are
        // the station's own sale, held by it.
        if (records || openLines) {
            QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1 WHERE \"STN\" = ? ORDER BY rowid").arg(temporary),
                                  {sale.stn});
            while (nextRow(q))
                openRows.push_back(q.record());
        }

        if (records) {
            double linesTotal = 0; // the sum of the lines as stored, to check the total by
            const std::vector<QVariantList> lines = linesToStore(openRows, sale, moment, temporary, linesTotal);
            // The summary's total is the sum of the lines stored under it: a running total
            // that is not (one left from another sale) stores nothing.
            if (std::abs(linesTotal - MoneyRounding::asStored(sale.totalPriceTaxed)) >= TotalTolerance) {
                result = Result{};
                result.totalDisagrees = true;
                result.linesTotal = linesTotal;
                return result;
            }
            const QString insertLine = QStringLiteral(
                "INSERT INTO %1 (\"Tax\", \"Tax1\", \"Tax2\", \"TotalPriceTaxed\", \"Tax1Diff\", \"Tax2Diff\", \"SaleDate\", "
                "\"Group\", \"Category\", \"StockNo\", \"Description\", \"Quantity\", \"Price\", \"TotalPrice\", \"Unit\", "
                "\"PriceTaxed\", \"UserName\", \"RefNumber\", \"Customer\", \"Profit\", \"OrderNo\", \"Despatched\", "
                "\"Billed\", \"CashSale\", \"Invoice\", \"Credit\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                            .arg(work.table(QStringLiteral("Transactions")));
            Statement& insert = keptStatement(db, insertLine);
            for (const QVariantList& values : lines) {
                for (int i = 0; i < values.size(); ++i)
                    insert.bind(i + 1, values.at(i));
                insert.step();
                insert.reset();
                ++result.linesStored;
                step(Step::LineStored);
            }

            bindAndRun(keptStatement(db, QStringLiteral(
                        "INSERT INTO %1 (\"NetTax\", \"Tax1\", \"Tax2\", \"TotalPriceTaxed\", \"SaleDate\", \"UserName\", "
                        "\"GrossTaxed\", \"Gross_\", \"Discount\", \"Net\", \"DiscountTaxed\", \"NetTaxed\", \"OtherTaxed\", "
                        "\"CashOut\", \"Other\", \"TotalTaxed\", \"Tax1Diff\", \"Tax2Diff\", \"N10\", \"Profit\", \"Payments\", "
                        "\"RefNumber\", \"Customer\", \"Recd\", \"Outstand\", \"Type\", \"CashPd\", \"CheckPd\", \"CCPd\", "
                        "\"EFTPOSPd\", \"OtherPd\", \"CashDetails\", \"CheckDetails\", \"CCDetails\", \"EFTPOSDetails\", "
                        "\"OtherDetails\", \"Details\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                        .arg(work.table(QStringLiteral("Summary")))),
                    {money(sale.netTax), money(sale.tax1), money(sale.tax2), money(sale.totalPriceTaxed), moment,
                     sale.userName, money(sale.grossTaxed), money(sale.gross), money(sale.discount), money(sale.net),
                     money(sale.discountTaxed), money(sale.netTaxed), money(sale.otherTaxed), money(sale.cashOut),
                     money(sale.fees), money(sale.amountDue), money(sale.tax1Diff), money(sale.tax2Diff), sale.taxToggled,
                     money(sale.profit), sale.payments, sale.refNumber, sale.customer, money(sale.received),
                     money(sale.outstanding), sale.typeText, money(sale.cash.amount), money(sale.cheque.amount),
                     money(sale.card.amount), money(sale.eftpos.amount), money(sale.other.amount), sale.cash.details,
                     sale.cheque.details, sale.card.details, sale.eftpos.details, sale.other.details, sale.details});
            step(Step::SummaryStored);

            if (TillTotals(work).update(TillAdditions, tillAdditions(sale)) < 1)
                throw DbError(app.text(2598));
            step(Step::TillAdded);

            if (sale.posting) {
                postToAccount(app, work, sale, moment);
                step(Step::Posted);
            }
        }

        bindAndRun(keptStatement(db, QStringLiteral("DELETE FROM %1 WHERE \"STN\" = ?").arg(temporary)), {sale.stn});
        step(Step::LinesDeleted);
        work.commit();
        result.ok = true;
        result.stored = records;
        if (records) {
            // The number this till just stored is the latest it knows of: the schedule
            // need not ask the store for it.
            RuntimeState& s = app.state();
            s.LastSummaryRefNumber = std::max(s.LastSummaryRefNumber, qint32(sale.refNumber));
        }
        if (openLines)
            *openLines = std::move(openRows);
        step(Step::Committed);
    } catch (const DbError& e) {
        result = Result{};
        if (flagsAhead && ServerLocks::busy(e)) {
            // A flag another station holds: nothing was written, the transaction went.
            *flagsBusy = true;
            return result;
        }
        result.error = describeFailure(app, e);
        // Kept once: a look-up that could not tell keeps the sale in doubt as it was sent.
        if (e.outcomeUnknown())
            keepInDoubt(app, SaleInDoubt{sale.stn, sale.refNumber, records, std::move(openRows)});
    }
    return result;
}

} // namespace qv
