#include "registers/AccountPostings.h"

#include "checkout/TillTotals.h"

#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "platform/Database.h"
#include "core/data/DatabaseFailure.h"

#include <QSqlQuery>

#include <memory>
#include <optional>

namespace qv::Accounts {

namespace {

// A connection of its own to the customer file with the settings file attached when the
// till is written too, so that one COMMIT stores both. On the shop's server the customers'
// tables and the till's figures (the station's TillTotals row, which the sales add to) are
// reached on a connection of its own to the server, and one COMMIT there stores both; the
// station's own settings row is given the server's figures after it, as after a sale.
std::unique_ptr<Database> customerConnection(App& app)
{
    Database& shared = databaseFor(app, QStringLiteral("Customers"));
    if (const ServerAddress* server = shared.server())
        return std::make_unique<Database>(*server);
    return std::make_unique<Database>(shared.path());
}

struct Work
{
    std::unique_ptr<Database> own;
    Database& db;
    QString customers;
    QString invoices;
    QString global3;

    Work(App& app, bool withTill)
        : own(customerConnection(app))
        , db(*own)
    {
        db.open();
        customers = quoteIdentifier(tableNameFor(app, QStringLiteral("Customers")));
        const QString invoicePath = databaseFor(app, QStringLiteral("InvoiceRecord")).path();
        if (invoicePath == db.path() || db.onServer()) {
            invoices = quoteIdentifier(tableNameFor(app, QStringLiteral("InvoiceRecord")));
        } else {
            attach(invoicePath, QStringLiteral("inv"));
            invoices = QStringLiteral("\"inv\".") + quoteIdentifier(tableNameFor(app, QStringLiteral("InvoiceRecord")));
        }
        if (withTill && !db.onServer()) {
            attach(databaseFor(app, QStringLiteral("Global3")).path(), QStringLiteral("prefs"));
            global3 = QStringLiteral("\"prefs\".") + quoteIdentifier(tableNameFor(app, QStringLiteral("Global3")));
        }
    }

    // The till's figures on this connection: the attached settings row, or the station's
    // row on the server.
    TillTotals till(App& app) { return TillTotals(app, db, global3); }

    void attach(const QString& path, const QString& alias)
    {
        db.attach(path, alias);
        db.exec(QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(quoteIdentifier(alias)));
    }
};

// `write` run with flag 2 held for its length. Refused when the operator gave up waiting
// for the flag; a failed write stores nothing and the result says why.
template<class Write>
Result underFlag2(App& app, Write&& write)
{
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
    const bool customers = table == QLatin1String("Customers");
    const QString postings = customers ? QStringLiteral("InvoiceRecord") : QStringLiteral("OrdersRecord");
    const QString accountField = quoteIdentifier(customers ? QStringLiteral("CustNo") : QStringLiteral("SupplierNo"));
    const QString postingsField = quoteIdentifier(customers ? QStringLiteral("CustomerNo") : QStringLiteral("SupplierNo"));
    Database& db = databaseFor(app, table);
    Database& postingsDb = databaseFor(app, postings);
    const QString records = quoteIdentifier(configuredTableNameFor(app, table));
    const QString postingsTable = quoteIdentifier(tableNameFor(app, postings));

    NewRecordNumber r;
    // A record without a sequence number counts for none: the server sorts an empty value
    // above every number, a folder's file below them.
    const QVariant last = db.scalar(
        QStringLiteral("SELECT \"N10\" FROM %1 WHERE \"N10\" IS NOT NULL ORDER BY \"N10\" DESC LIMIT 1").arg(records));
    if (last.isValid()) {
        bool ok = false;
        const qlonglong highest = last.toLongLong(&ok);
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
    while (carried(r.number))
        ++r.number;
    r.taken = db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE \"N10\" = ? LIMIT 1").arg(records), {r.number}).isValid();
    return r;
}

QString storedDate(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

Result postReceipt(App& app, qint64 customerRow, const Receipt& receipt)
{
    if (!receipt.date.isValid()) {
        Result r;
        r.error = app.text(2380);
        return r;
    }
    return underFlag2(app, [&](Result& r) {
        Work w(app, true);
        Transaction tx(w.db);
        QSqlQuery q = w.db.exec(QStringLiteral("SELECT \"CustNo\", \"Surname\", \"Company\", COALESCE(\"Balance\", 0) "
                                               "FROM %1 WHERE rowid = ?")
                                    .arg(w.customers),
                                {customerRow});
        if (!q.next())
            throw DbError(app.text(2382));
        const QString number = q.value(0).toString();
        const QVariant surname = q.value(1);
        const QVariant company = q.value(2);
        const double balance = amountAsStored(q.value(3).toDouble() + receipt.amount);
        q.finish();
        w.db.exec(QStringLiteral("INSERT INTO %1 (\"CustomerNo\", \"CustomerSurname\", \"Company\", \"Date\", \"Invoice\", "
                                 "\"Received\", \"Balance\", \"N1\", \"Details\", \"Layby\") VALUES (?, ?, ?, ?, 0, ?, ?, 0, ?, ?)")
                      .arg(w.invoices),
                  {number, surname, company, storedDate(receipt.date), amountAsStored(receipt.amount), balance,
                   receipt.details, receipt.layby ? 1 : 0});
        w.db.exec(QStringLiteral("UPDATE %1 SET \"Balance\" = ? WHERE rowid = ?").arg(w.customers), {balance, customerRow});
        TillTotals till = w.till(app);
        const qint64 changed = till.update(QStringLiteral("\"Turnover\" = ROUND(COALESCE(\"Turnover\", 0) + ?, 4), "
                                                          "\"TillBalance\" = ROUND(COALESCE(\"TillBalance\", 0) + ?, 4), "
                                                          "\"N5\" = ROUND(COALESCE(\"N5\", 0) + ?, 4)"),
                                           {amountAsStored(receipt.amount), amountAsStored(receipt.amount),
                                            amountAsStored(receipt.amount)});
        if (changed < 1)
            throw DbError(app.text(2598));
        tx.commit();
        till.copyToStation();
        r.newBalance = balance;
        app.state().RestoreTillAfterReceipt = 1;
    });
}

double balanceFromPostings(App& app, const QString& customerNo)
{
    Database& db = databaseFor(app, QStringLiteral("InvoiceRecord"));
    const QVariant v = db.scalar(QStringLiteral("SELECT COALESCE(SUM(COALESCE(\"Invoice\", 0)), 0) + "
                                                "COALESCE(SUM(COALESCE(\"Received\", 0)), 0) FROM %1 WHERE \"CustomerNo\" = ?")
                                     .arg(quoteIdentifier(tableNameFor(app, QStringLiteral("InvoiceRecord")))),
                                 {customerNo});
    return amountAsStored(v.toDouble());
}

PostingsSummary summarizePostings(App& app, const QString& customerNo)
{
    PostingsSummary summary;
    Database& db = databaseFor(app, QStringLiteral("InvoiceRecord"));
    const QString table = quoteIdentifier(tableNameFor(app, QStringLiteral("InvoiceRecord")));
    QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(COALESCE(\"Invoice\", 0)), 0) + "
                                         "COALESCE(SUM(COALESCE(\"Received\", 0)), 0), "
                                         "(SELECT COALESCE(\"Balance\", 0) FROM %1 WHERE \"CustomerNo\" = ? "
                                         "ORDER BY rowid DESC LIMIT 1) FROM %1 WHERE \"CustomerNo\" = ?")
                              .arg(table),
                          {customerNo, customerNo});
    if (q.next()) {
        summary.count = q.value(0).toInt();
        summary.sum = amountAsStored(q.value(1).toDouble());
        summary.lastBalance = amountAsStored(q.value(2).toDouble());
    }
    return summary;
}

Result trashPostings(App& app, const std::optional<QString>& customerNo, qint64 customerRow)
{
    return underFlag2(app, [&](Result&) {
        Work w(app, false);
        Transaction tx(w.db);
        if (customerNo) {
            w.db.exec(QStringLiteral("DELETE FROM %1 WHERE \"CustomerNo\" = ?").arg(w.invoices), {*customerNo});
            w.db.exec(QStringLiteral("UPDATE %1 SET \"Balance\" = 0 WHERE rowid = ?").arg(w.customers), {customerRow});
        } else {
            w.db.exec(QStringLiteral("DELETE FROM %1").arg(w.invoices));
            w.db.exec(QStringLiteral("UPDATE %1 SET \"Balance\" = 0").arg(w.customers));
        }
        tx.commit();
    });
}

Result deleteRecords(App& app, const QString& table, const QList<qint64>& rows)
{
    return underFlag2(app, [&](Result&) {
        Database& db = databaseFor(app, table);
        const QString t = quoteIdentifier(tableNameFor(app, table));
        Transaction tx(db);
        for (qint64 row : rows)
            db.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(t), {row});
        tx.commit();
    });
}

} // namespace qv::Accounts
