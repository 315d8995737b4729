/*
 * Keeps customer accounts: posts receipts, adds up and clears postings, deletes records and finds
 * numbers for new ones. The functions that write run under interlock flag 2 and in one
 * transaction, so a balance and the postings behind it change together or not at all, and they
 * report failure through Result. The functions that only read take no flag and let a database
 * error reach the caller. Amounts are signed, and a balance is the plain sum of the Invoice and
 * Received columns.
 */
#include "registers/AccountPostings.h"

#include "checkout/TillTotals.h"

#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "core/data/UnitOfWork.h"
#include "platform/Database.h"
#include "core/data/DatabaseFailure.h"
#include "platform/MoneyRounding.h"

#include <QSqlQuery>

#include <optional>

namespace qv::Accounts {

namespace {

// A posting's tables on a connection of its own, in one transaction: the customers and
// their postings, and with the till the station's figures (its settings row, or its row on
// the shop's server, whose figures the station's own row is given after the commit, as
// after a sale).
UnitOfWork postingWork(App& app, bool withTill)
{
    QStringList tables{QStringLiteral("Customers"), QStringLiteral("InvoiceRecord")};
    if (withTill)
        tables << TillTotals::table(app);
    return UnitOfWork(app, tables, UnitOfWork::Connection::Own);
}

// `write` run with flag 2 held for its length. Refused when the operator gave up waiting
// for the flag; a failed write stores nothing and the result says why.
template<class Write>
Result underFlag2(App& app, Write&& write)
{
    // The flag is declared outside the try block, so it is still held while a failing write
    // unwinds its transaction. The write signals failure by throwing DbError; returning normally
    // sets ok. Other exceptions pass through to the caller.
    Result r;
    const InterlockHold flag2(app, 2);
    if (!flag2) {
        r.error = app.text(2381);
        return r;
    }
    try {
        write(r);
        r.ok = true;
    } catch (const DbError& e) {
        r.error = describeFailure(app, e);
    }
    return r;
}

} // namespace

NewRecordNumber newRecordNumber(App& app, const QString& table)
{
    // Any table other than Customers is treated as a supplier table, with OrdersRecord as its
    // postings.
    const bool customers = table == QLatin1String("Customers");
    const QString postings = customers ? QStringLiteral("InvoiceRecord") : QStringLiteral("OrdersRecord");
    const QString accountField = quoteIdentifier(customers ? QStringLiteral("CustNo") : QStringLiteral("SupplierNo"));
    const QString postingsField = quoteIdentifier(customers ? QStringLiteral("CustomerNo") : QStringLiteral("SupplierNo"));
    Database& db = databaseFor(app, table);
    Database& postingsDb = databaseFor(app, postings);
    const QString records = quoteIdentifier(configuredTableNameFor(app, table));
    const QString postingsTable = quoteIdentifier(postings);

    NewRecordNumber r;
    // A record without a sequence number counts for none: the server sorts an empty value
    // above every number, a folder's file below them.
    const QVariant last = db.scalar(
        QStringLiteral("SELECT \"N10\" FROM %1 WHERE \"N10\" IS NOT NULL ORDER BY \"N10\" DESC LIMIT 1").arg(records));
    if (last.isValid()) {
        bool ok = false;
        const qlonglong highest = last.toLongLong(&ok);
        // The next number follows the highest N10, so 41 gives 42. A value that does not convert
        // to a whole number restarts the count at 1, and a table without any N10 leaves the number
        // NewRecordNumber starts with.
        r.number = ok ? highest + 1 : 1;
    }
    const auto carried = [&](qlonglong number) {
        const QString account = QString::number(number);
        return postingsDb
                   .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(postingsTable, postingsField), {account})
                   .isValid()
            || db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(records, accountField), {account})
                   .isValid();
    };
    // A number is passed over while a record or a posting carries it as its account number.
    // Postings are found by that number alone, so a new account given the number of a deleted one
    // would inherit its postings. If 42 still has postings and 43 is free, the result is 43.
    while (carried(r.number))
        ++r.number;
    // The loop compares account numbers only, so N10 is checked separately. The number is not
    // reserved: another station can take it before the record is stored.
    r.taken = db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE \"N10\" = ? LIMIT 1").arg(records), {r.number}).isValid();
    return r;
}

QString storedDate(const QDateTime& when)
{
    // Whole seconds at fixed width with the largest unit first, so stored dates sort as text in
    // order of time.
    return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

Result postReceipt(App& app, qint64 customerRow, const Receipt& receipt)
{
    // An invalid date is refused before the flag is taken, so no other station is kept waiting for
    // it.
    if (!receipt.date.isValid()) {
        Result r;
        r.error = app.text(2380);
        return r;
    }
    return underFlag2(app, [&](Result& r) {
        UnitOfWork w = postingWork(app, true);
        Database& db = w.database();
        const QString customers = w.table(QStringLiteral("Customers"));
        QSqlQuery q = db.exec(QStringLiteral("SELECT \"CustNo\", \"Surname\", \"Company\", COALESCE(\"Balance\", 0) "
                                             "FROM %1 WHERE rowid = ?")
                                  .arg(customers),
                              {customerRow});
        // Throwing, rather than returning, makes underFlag2 report the missing customer as a
        // failure; a plain return would set ok.
        if (!q.next())
            throw DbError(app.text(2382));
        const QString number = q.value(0).toString();
        const QVariant surname = q.value(1);
        const QVariant company = q.value(2);
        // The receipt is added with its sign: a balance of -50 and a receipt of 20 give -30. The
        // same figure goes into the posting and the customer's row, so the last posting shows the
        // account's balance.
        const double balance = MoneyRounding::asStored(q.value(3).toDouble() + receipt.amount);
        // Ends the read before the writes and the commit on this connection. The row's values were
        // copied out above because they cannot be read after this.
        q.finish();
        db.exec(QStringLiteral("INSERT INTO %1 (\"CustomerNo\", \"CustomerSurname\", \"Company\", \"Date\", \"Invoice\", "
                               "\"Received\", \"Balance\", \"N1\", \"Details\", \"Layby\") VALUES (?, ?, ?, ?, 0, ?, ?, 0, ?, ?)")
                    .arg(w.table(QStringLiteral("InvoiceRecord"))),
                {number, surname, company, storedDate(receipt.date), MoneyRounding::asStored(receipt.amount), balance,
                 receipt.details, receipt.layby ? 1 : 0});
        db.exec(QStringLiteral("UPDATE %1 SET \"Balance\" = ? WHERE rowid = ?").arg(customers), {balance, customerRow});
        const qint64 changed = TillTotals(w).update(
            MoneyRounding::addedSql({QStringLiteral("Turnover"), QStringLiteral("TillBalance"), QStringLiteral("N5")}),
            {MoneyRounding::asStored(receipt.amount), MoneyRounding::asStored(receipt.amount),
             MoneyRounding::asStored(receipt.amount)});
        // No till row was changed, so the receipt would be missing from the till. Throwing before
        // the commit drops the posting and the new balance as well.
        if (changed < 1)
            throw DbError(app.text(2598));
        w.commit();
        // Set only after the commit, so a failed receipt leaves the result's balance and the
        // run-time state as they were.
        r.newBalance = balance;
        app.state().RestoreTillAfterReceipt = 1;
    });
}

double balanceFromPostings(App& app, const QString& customerNo)
{
    Database& db = databaseFor(app, QStringLiteral("InvoiceRecord"));
    // The outer COALESCE is for a customer without postings, where SUM gives NULL and the whole
    // sum would be NULL. Invoices of -50 and -30 with 20 received give -60.
    const QVariant v = db.scalar(QStringLiteral("SELECT COALESCE(SUM(COALESCE(\"Invoice\", 0)), 0) + "
                                                "COALESCE(SUM(COALESCE(\"Received\", 0)), 0) FROM %1 WHERE \"CustomerNo\" = ?")
                                     .arg(quoteIdentifier(QStringLiteral("InvoiceRecord"))),
                                 {customerNo});
    return MoneyRounding::asStored(v.toDouble());
}

PostingsSummary summarizePostings(App& app, const QString& customerNo)
{
    PostingsSummary summary;
    Database& db = databaseFor(app, QStringLiteral("InvoiceRecord"));
    const QString table = quoteIdentifier(QStringLiteral("InvoiceRecord"));
    // One statement reads all three figures, so they describe the same moment. The customer number
    // is bound twice, first for the inner query and then for the outer one. Without postings the
    // inner query gives NULL, which becomes 0, and the count is 0.
    QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(COALESCE(\"Invoice\", 0)), 0) + "
                                         "COALESCE(SUM(COALESCE(\"Received\", 0)), 0), "
                                         "(SELECT COALESCE(\"Balance\", 0) FROM %1 WHERE \"CustomerNo\" = ? "
                                         "ORDER BY rowid DESC LIMIT 1) FROM %1 WHERE \"CustomerNo\" = ?")
                              .arg(table),
                          {customerNo, customerNo});
    if (q.next()) {
        summary.count = q.value(0).toInt();
        summary.sum = MoneyRounding::asStored(q.value(1).toDouble());
        summary.lastBalance = MoneyRounding::asStored(q.value(2).toDouble());
    }
    return summary;
}

Result trashPostings(App& app, const std::optional<QString>& customerNo, qint64 customerRow)
{
    return underFlag2(app, [&](Result&) {
        UnitOfWork w = postingWork(app, false);
        Database& db = w.database();
        const QString customers = w.table(QStringLiteral("Customers"));
        const QString invoices = w.table(QStringLiteral("InvoiceRecord"));
        // With a number, customerRow must be the row of that same customer, as the two are not
        // compared here. Without one, customerRow is ignored and every customer's postings and
        // balance are cleared. The till's figures stay as they are in both cases.
        if (customerNo) {
            db.exec(QStringLiteral("DELETE FROM %1 WHERE \"CustomerNo\" = ?").arg(invoices), {*customerNo});
            db.exec(QStringLiteral("UPDATE %1 SET \"Balance\" = 0 WHERE rowid = ?").arg(customers), {customerRow});
        } else {
            db.exec(QStringLiteral("DELETE FROM %1").arg(invoices));
            db.exec(QStringLiteral("UPDATE %1 SET \"Balance\" = 0").arg(customers));
        }
        w.commit();
    });
}

Result deleteRecords(App& app, const QString& table, const QList<qint64>& rows)
{
    return underFlag2(app, [&](Result&) {
        Database& db = databaseFor(app, table);
        const QString t = quoteIdentifier(table);
        // All rows go or none do. A row that no longer exists, or is listed twice, deletes nothing
        // and is no error. Postings of a deleted customer stay, which is why newRecordNumber looks
        // for them.
        Transaction tx(db);
        for (qint64 row : rows)
            db.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(t), {row});
        tx.commit();
    });
}

} // namespace qv::Accounts
