#include "sale/items/Regenerate.h"

#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/ports/SaleScreen.h"
#include "platform/Database.h"
#include "sale/items/SaleLine.h"

#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

namespace qv {

Database& regenerationDatabase(App& app)
{
    const RuntimeState& s = app.state();
    if (s.SalesArchiveInUse == 1)
        return app.data().at(app.data().resolve(salesArchivePath(s)), DataFile::Sales);
    // On the shop's server the sales are there: the folder's file holds none of them.
    if (locateTable(s, QStringLiteral("Summary")).server)
        return databaseFor(app, QStringLiteral("Summary"));
    return app.data().local(DataFile::Sales);
}

QString regenerationFolder(App& app)
{
    return app.state().SalesArchiveInUse == 1 ? app.state().SalesArchiveFolder : QString();
}

std::optional<StoredPayments> storedPayments(Database& sales, const QVariant& refNumber, qint64 summaryRow)
{
    const QString columns = QStringLiteral(
        "SELECT \"Discount\", \"CashOut\", \"Other\", \"CashPd\", \"CheckPd\", \"CCPd\", \"EFTPOSPd\", \"OtherPd\", "
        "\"CashDetails\", \"CheckDetails\", \"CCDetails\", \"EFTPOSDetails\", \"OtherDetails\", \"Details\", "
        "\"Payments\", \"SaleDate\", \"Type\" FROM \"Summary\" ");
    QSqlQuery q = sales.exec(columns + QStringLiteral("WHERE rowid = ? AND \"RefNumber\" = ?"), {summaryRow, refNumber});
    if (!nextRow(q)) {
        q = sales.exec(columns + QStringLiteral("WHERE \"RefNumber\" = ? ORDER BY rowid LIMIT 1"), {refNumber});
        if (!nextRow(q))
            return std::nullopt;
    }
    auto stored = [&](int i) { return !q.value(i).isNull() && !q.value(i).toString().isEmpty(); };
    StoredPayments p;
    for (int i = 0; i < 8; ++i)
        if (stored(i))
            p.amounts[i] = variantNumber(q.value(i));
    for (int i = 0; i < 7; ++i)
        if (stored(8 + i))
            p.texts[i] = q.value(8 + i).toString();
    if (stored(15))
        p.saleDate = QDateTime::fromString(q.value(15).toString(), Qt::ISODate);
    p.type = q.value(16).toString();
    return p;
}

std::optional<StoredPayments> regeneratedPayments(App& app)
{
    const RuntimeState& s = app.state();
    return storedPayments(regenerationDatabase(app), s.RegenRefNumber, s.RegenSummaryRow);
}

RegenerationDetails regenerationDetails(App& app, Database& sales, const StoredSaleEntry& sale)
{
    RegenerationDetails d;
    const StoredSaleLines lines = storedSaleLines(sales, sale);
    QSqlQuery line = sales.exec(
        QStringLiteral("SELECT \"Customer\" FROM \"Transactions\" WHERE %1 ORDER BY rowid LIMIT 1").arg(lines.where),
        lines.params);
    const bool lineFound = nextRow(line);
    if (lineFound)
        d.customerNo = line.value(0);
    QSqlQuery summary = sales.exec(
        QStringLiteral("SELECT \"SaleDate\", \"TotalTaxed\", \"Type\" FROM \"Summary\" WHERE rowid = ?"), {sale.summaryRow});
    if (nextRow(summary)) {
        d.summaryFound = true;
        d.date = summary.value(0).toDate();
        if (!d.date.isValid())
            d.date = summary.value(0).toDateTime().date();
        d.total = variantNumber(summary.value(1));
        d.type = summary.value(2).toString();
    }
    if (!lineFound)
        return d;
    Database& customers = databaseFor(app, QStringLiteral("Customers"));
    const QString table = quoteIdentifier(QStringLiteral("Customers"));
    QSqlQuery c = customers.exec(QStringLiteral("SELECT \"CustNo\", \"Surname\", \"Company\", \"Address1\", "
                                                "\"Address2\", \"City\", \"State\" FROM %1 WHERE \"CustNo\" = ? "
                                                "ORDER BY rowid LIMIT 1")
                                     .arg(table),
                                 {d.customerNo});
    if (nextRow(c)) {
        d.customerFound = true;
        d.customerNo = c.value(0);
        QStringList parts;
        for (int i = 1; i <= 6; ++i)
            parts << c.value(i).toString();
        d.customerText = parts.join(QStringLiteral(", "));
    }
    return d;
}

bool regenerableType(App& app, const QString& type)
{
    for (int n : {985, 1031, 1032}) {
        if (!app.text(n).isEmpty() && type == app.text(n))
            return true;
    }
    return type == QLatin1String("Cash Sale") || type == QLatin1String("Charge (Invoice)") ||
           type == QLatin1String("Refund");
}

void enterAutoEntryForRegeneration(App& app)
{
    RuntimeState& s = app.state();
    SaleScreen* touch = asSaleScreen(s.ActiveTouchScreen.data());
    if (touch && touch->entryModeButton() && touch->entryModeButton()->text() == app.text(68)) {
        touch->ToggleTransManagerMode();
        s.ManualEntryBeforeRegenerate = 1;
    }
}

void restoreEntryModeAfterRegeneration(App& app)
{
    RuntimeState& s = app.state();
    if (s.ManualEntryBeforeRegenerate != 1)
        return;
    s.ManualEntryBeforeRegenerate = 0;
    SaleScreen* touch = asSaleScreen(s.ActiveTouchScreen.data());
    if (touch && touch->entryModeButton() && touch->entryModeButton()->text() == app.text(27))
        touch->ToggleTransManagerMode();
}

Reposted repostStoredTransaction(App& app, Database& sales, const StoredSaleEntry& sale)
{
    RuntimeState& s = app.state();
    const qint64 refNumber = sale.refNumber;
    const StoredSaleLines lines = storedSaleLines(sales, sale);
    // The stored lines are read whole before the first is posted: posting waits for the
    // other tills' sales, and a read left open on the sales file would keep them from
    // storing theirs meanwhile. A read that stops on a damaged or locked file throws here,
    // before the sale in hand has changed: a reprint is of the whole sale or of nothing.
    QList<QVariantMap> stored;
    {
        QSqlQuery q = sales.exec(QStringLiteral("SELECT \"Quantity\", \"StockNo\", \"Description\", \"Price\", \"Unit\", "
                                                "\"Tax\", \"Tax1\", \"Customer\", \"Profit\", \"Tax1Diff\", \"Tax2Diff\" "
                                                "FROM \"Transactions\" WHERE %1 ORDER BY rowid")
                                     .arg(lines.where),
                                 lines.params);
        while (nextRow(q)) {
            // The stored line in the shape the re-posting texts read: its unit price excl
            // tax is the line's Price. A quantity of 0 gives no tax per unit. Its profit
            // and tax differences are those the sale stored with it.
            stored << QVariantMap{{QStringLiteral("Quantity"), q.value(0)},   {QStringLiteral("StockNo"), q.value(1)},
                                  {QStringLiteral("Description"), q.value(2)}, {QStringLiteral("Gross_"), q.value(3)},
                                  {QStringLiteral("Price"), q.value(3)},       {QStringLiteral("Unit"), q.value(4)},
                                  {QStringLiteral("Tax"), q.value(5)},         {QStringLiteral("Tax1"), q.value(6)},
                                  {QStringLiteral("Customer"), q.value(7)},    {QStringLiteral("Profit"), q.value(8)},
                                  {QStringLiteral("Tax1Diff"), q.value(9)},    {QStringLiteral("Tax2Diff"), q.value(10)}};
        }
    }
    s.RegeneratingTransaction = 1;
    s.RegenSummaryRow = sale.summaryRow;
    // The sale in hand is the stored one, under its own number: no number is taken for it.
    s.CurrentRefNumber = qint32(refNumber);
    s.RefNumberAllocated = 1;
    Reposted result;
    result.stored = int(stored.size());
    int& posted = result.posted;
    for (const QVariantMap& row : stored) {
        s.RegenRefNumber = double(refNumber);
        s.RegenCustomerNo = row.value(QStringLiteral("Customer"));
        // The regenerated sale becomes the open sale for its reprint: its rows are written
        // again, its stock stays as the sale left it, and its profit and tax differences
        // are the ones stored with each line: the cost and rates behind them may have
        // changed since, and a line has no cost of its own to form them from.
        const std::optional<SaleLine::StoredLine> line = SaleLine::readStoredLine(row);
        if (!line || !SaleLine::repost(app, row, *line, SaleLine::Writes{true, false}, true))
            break; // a line that cannot be posted ends the walk there
        ++posted;
    }
    return result;
}

} // namespace qv
