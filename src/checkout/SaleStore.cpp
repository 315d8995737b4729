#include "checkout/SaleStore.h"

#include "checkout/TillTotals.h"

#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/ServerLocks.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "platform/Statement.h"
#include "core/data/DatabaseFailure.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <memory>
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
    return amountAsStored(v);
}

// How far the sum of a sale's lines may lie from its total: half a cent, the rounding of
// the money format's figures; each line's total is already on those decimals.
constexpr double TotalTolerance = 0.005;

// The files a completion writes, each attached once under its own alias, and the
// qualified name of each table.
class Files
{
public:
    explicit Files(App& app)
        : m_app(app)
    {}
    void clear() { m_aliases.clear(); }

    // "alias"."table" of `table`, attaching its file on first use. On the shop's server
    // every shared table is reached by its name already.
    QString qualified(Database& db, const QString& table)
    {
        Database& home = databaseFor(m_app, table);
        if (db.onServer()) {
            if (&home != &db)
                throw DbError(QStringLiteral("%1 is not on the server [%2]").arg(table, db.path()));
            return quoteIdentifier(tableNameFor(m_app, table));
        }
        const QString path = home.path();
        QString alias = m_aliases.value(path);
        if (alias.isEmpty()) {
            if (path == db.path()) {
                alias = QStringLiteral("main");
            } else {
                alias = QStringLiteral("f%1").arg(m_aliases.size());
                db.attach(path, alias);
                // Each attached file keeps a rollback journal, so the commit spans them all.
                db.exec(QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(quoteIdentifier(alias)));
                db.exec(QStringLiteral("PRAGMA %1.synchronous=FULL").arg(quoteIdentifier(alias)));
            }
            m_aliases.insert(path, alias);
        }
        return quoteIdentifier(alias) + QLatin1Char('.') + quoteIdentifier(tableNameFor(m_app, table));
    }

private:
    App& m_app;
    QHash<QString, QString> m_aliases;
};

// The connection completions store through, kept open with its files attached for the
// life of the program: opening the sales file and attaching the others for every sale
// cost more than writing the sale. A completion whose sales file is another one (remote
// paths switched) opens a new connection; one that fails drops it, so that the next
// starts afresh. On the shop's server the station's connection to it reaches every
// file, and the completion is one transaction there.
class StoreConnection : public QObject
{
public:
    explicit StoreConnection(App& app)
        : QObject(&app)
        , files(app)
    {
        setObjectName(QStringLiteral("SaleStoreConnection"));
    }

    static StoreConnection& of(App& app)
    {
        auto* c = app.findChild<StoreConnection*>(QStringLiteral("SaleStoreConnection"), Qt::FindDirectChildrenOnly);
        return c ? *c : *new StoreConnection(app);
    }

    Database& database(App& app)
    {
        Database& sales = databaseFor(app, QStringLiteral("Summary"));
        if (sales.onServer()) {
            if (db)
                drop();
            return sales;
        }
        const QString path = sales.path();
        if (!db || db->path() != path) {
            drop();
            db = std::make_unique<Database>(path);
            db->open();
        }
        return *db;
    }

    void drop()
    {
        files.clear();
        db.reset();
    }

    std::unique_ptr<Database> db;
    Files files;
};

// Runs a write with its values. On the server inside the transaction it is sent with the
// next statement whose answer is read (the COMMIT at the latest), which throws its failure.
void bindAndRun(Statement& statement, const QVariantList& values)
{
    const StatementRowsDropped done(statement);
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i + 1, values.at(i));
    statement.step();
}

} // namespace

SaleStore::Result SaleStore::store(App& app, const Sale& sale, const StepHook& hook, std::vector<QSqlRecord>* openLines)
{
    // A reprint writes nothing the flags guard.
    if (sale.regenerating)
        return storeOnce(app, sale, hook, openLines, false);
    if (databaseFor(app, QStringLiteral("Summary")).onServer()) {
        // On the server the flags are taken for the storing's own transaction, sent with
        // its first read: no round trip of their own and none to give them back, and no
        // other till waits for them longer than the transaction lasts. Only when one is
        // busy past a poll are they waited for below, with the notice and the question.
        bool busy = false;
        Result first = storeOnce(app, sale, hook, openLines, true, &busy);
        if (!busy)
            return first;
    }
    // Flags 1, 2 and 3 together: stock and lines, customer registers, numbering. On the
    // folder they are files, taken before the transaction that writes the shared files.
    std::vector<InterlockHold> flags = InterlockHold::takeAll(app, {1, 2, 3});
    if (flags.size() != 3) {
        Result refused;
        refused.flagsRefused = true;
        return refused;
    }
    const Result result = storeOnce(app, sale, hook, openLines, false);
    InterlockHold::releaseAll({&flags[2], &flags[1], &flags[0]});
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
    StoreConnection& connection = StoreConnection::of(app);
    try {
        Database& db = connection.database(app);
        Files& files = connection.files;
        const QString temporary = files.qualified(db, QStringLiteral("Temporary"));
        const bool records = keepsRecords(sale);
        QString transactions, summary, global3, invoices, customers;
        QVariantList tillFigures;
        if (records) {
            transactions = files.qualified(db, QStringLiteral("Transactions"));
            summary = files.qualified(db, QStringLiteral("Summary"));
            if (!db.onServer())
                global3 = files.qualified(db, QStringLiteral("Global3"));
            if (sale.posting) {
                invoices = files.qualified(db, QStringLiteral("InvoiceRecord"));
                customers = files.qualified(db, QStringLiteral("Customers"));
            }
        }

        Transaction tx(db);
        std::optional<std::vector<InterlockHold>> flags;
        if (flagsAhead && !(flags = InterlockHold::takeAllSentAhead(app, {1, 2, 3}))) {
            // Nowhere to send them (the station's data moved to the folder meanwhile).
            *flagsBusy = true;
            return result;
        }
        step(Step::Begun);
        const QString moment = storedMoment(sale.when);

        // The station's open lines, read once in the transaction: what is stored of them,
        // and (for the receipt) what was sold. Nothing else writes them meanwhile: they are
        // the station's own sale, held by it.
        std::vector<QSqlRecord> openRows;
        if (records || openLines) {
            QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1 WHERE \"STN\" = ? ORDER BY rowid").arg(temporary),
                                  {sale.stn});
            while (nextRow(q))
                openRows.push_back(q.record());
        }

        if (records) {
            // The line's kind: a sale or charge of 0 or more, else a credit.
            const bool credit = sale.amountDue < 0;
            const bool cashSale = !credit && sale.type == Type::CashSale;
            const bool invoice = !credit && sale.type == Type::Charge;

            std::vector<QVariantList> lines;
            double linesTotal = 0; // the sum of the lines as stored, to check the total by
            {
                static const char* const fields[] = {"Tax",         "Tax1",     "TotalPrice", "Tax1Diff", "Tax2Diff",
                                                     "Group",       "Category", "StockNo",    "Description",
                                                     "Quantity",    "Price",    "Unit",       "TotalPriceTaxed",
                                                     "Profit"};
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
            }
            // The summary's total is the sum of the lines stored under it: a running total
            // that is not (one left from another sale) stores nothing.
            if (std::abs(linesTotal - amountAsStored(sale.totalPriceTaxed)) >= TotalTolerance) {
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
                                            .arg(transactions);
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
                        .arg(summary)),
                    {money(sale.netTax), money(sale.tax1), money(sale.tax2), money(sale.totalPriceTaxed), moment,
                     sale.userName, money(sale.grossTaxed), money(sale.gross), money(sale.discount), money(sale.net),
                     money(sale.discountTaxed), money(sale.netTaxed), money(sale.otherTaxed), money(sale.cashOut),
                     money(sale.fees), money(sale.amountDue), money(sale.tax1Diff), money(sale.tax2Diff), sale.taxToggled,
                     money(sale.profit), sale.payments, sale.refNumber, sale.customer, money(sale.received),
                     money(sale.outstanding), sale.typeText, money(sale.cash.amount), money(sale.cheque.amount),
                     money(sale.card.amount), money(sale.eftpos.amount), money(sale.other.amount), sale.cash.details,
                     sale.cheque.details, sale.card.details, sale.eftpos.details, sale.other.details, sale.details});
            step(Step::SummaryStored);

            // The takings by kind. A refund lowers the cash or invoice takings by what it
            // pays back (its amount due is below 0).
            double n[7] = {0, 0, 0, 0, 0, 0, 0};
            switch (sale.type) {
            case Type::CashSale:
                n[0] = sale.cash.amount - sale.owingOrChange;
                n[1] = sale.cheque.amount;
                n[2] = sale.card.amount;
                n[3] = sale.eftpos.amount;
                n[4] = sale.other.amount;
                break;
            case Type::Charge: n[5] = sale.received; break;
            case Type::Refund: n[sale.cashRefund ? 0 : 5] = sale.amountDue; break;
            case Type::JobCosting: break;
            }
            // The tax the till counts is the tax the summary stores: after the sale's
            // discount and with its fees.
            n[6] = sale.netTax;
            // The balance is the money that should be in the till: what is charged to an
            // account (the invoice takings) counts in the turnover but comes in only when
            // the account is paid.
            QVariantList params{money(sale.amountDue), money(sale.amountDue - n[5])};
            for (double v : n)
                params << money(v);
            // An empty figure counts as 0 on its own; the others keep what they hold. On
            // the server the figures come back with the update, for the station's own copy.
            const qint64 till = TillTotals(app, db, global3)
                                    .update(QStringLiteral(
                                                "\"Turnover\" = ROUND(COALESCE(\"Turnover\", 0) + ?, 4), "
                                                "\"TillBalance\" = ROUND(COALESCE(\"TillBalance\", 0) + ?, 4), "
                                                "\"N1\" = ROUND(COALESCE(\"N1\", 0) + ?, 4), \"N2\" = ROUND(COALESCE(\"N2\", 0) + ?, 4), "
                                                "\"N3\" = ROUND(COALESCE(\"N3\", 0) + ?, 4), \"N4\" = ROUND(COALESCE(\"N4\", 0) + ?, 4), "
                                                "\"N5\" = ROUND(COALESCE(\"N5\", 0) + ?, 4), \"N6\" = ROUND(COALESCE(\"N6\", 0) + ?, 4), "
                                                "\"N7\" = ROUND(COALESCE(\"N7\", 0) + ?, 4)"),
                                            params, db.onServer() ? &tillFigures : nullptr);
            if (till < 1)
                throw DbError(app.text(2598));
            step(Step::TillAdded);

            if (sale.posting) {
                const Posting& p = *sale.posting;
                QSqlQuery found = p.customerRow > 0
                    ? db.exec(QStringLiteral("SELECT rowid, COALESCE(\"Balance\", 0) FROM %1 WHERE rowid = ?").arg(customers),
                              {p.customerRow})
                    : db.exec(QStringLiteral("SELECT rowid, COALESCE(\"Balance\", 0) FROM %1 "
                                             "WHERE \"CustNo\" = ? ORDER BY rowid LIMIT 1")
                                  .arg(customers),
                              {p.customerNo});
                if (!found.next())
                    throw DbError(app.text(2599).arg(p.customerNo));
                const qint64 customerRow = found.value(0).toLongLong();
                const double balance = found.value(1).toDouble();
                found.finish();
                const double newBalance = p.paid ? balance : balance - sale.amountDue;
                db.exec(QStringLiteral("INSERT INTO %1 (\"CustomerNo\", \"CustomerSurname\", \"Company\", \"N1\", \"Date\", "
                                       "\"Invoice\", \"Balance\", \"Received\", \"Details\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                            .arg(invoices),
                        {p.customerNo, p.surname, p.company, sale.refNumber, moment, money(-sale.amountDue),
                         money(newBalance), p.paid ? money(sale.amountDue) : QVariant(0.0), sale.details});
                db.exec(QStringLiteral("UPDATE %1 SET \"Balance\" = ? WHERE rowid = ?").arg(customers),
                        {money(newBalance), customerRow});
                step(Step::Posted);
            }
        }

        bindAndRun(keptStatement(db, QStringLiteral("DELETE FROM %1 WHERE \"STN\" = ?").arg(temporary)), {sale.stn});
        step(Step::LinesDeleted);
        tx.commit();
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
        if (records && db.onServer())
            TillTotals(app, db).copyToStation(tillFigures);
    } catch (const DbError& e) {
        result = Result{};
        if (flagsAhead && ServerLocks::busy(e)) {
            // A flag another station holds: nothing was written, the transaction went.
            *flagsBusy = true;
            return result;
        }
        result.error = describeFailure(app, e);
        connection.drop();
    }
    return result;
}

} // namespace qv
