/*
 * Builds the condition that picks one stored sale's lines, and lists the stored sales. The
 * overload with a database reads the `Summary` row and hands its values to the other, which builds
 * the SQL text.
 */
#include "core/StoredSales.h"

#include "platform/Database.h"

#include <QSqlQuery>
#include <QVariant>

namespace qv {

StoredSaleLines storedSaleLines(Database& sales, const StoredSaleEntry& sale)
{
    QSqlQuery q = sales.exec(QStringLiteral("SELECT s.\"SaleDate\", s.\"UserName\", s.\"Customer\", "
                                            "(SELECT COUNT(*) FROM \"Summary\" AS o WHERE o.\"RefNumber\" = s.\"RefNumber\") "
                                            "FROM \"Summary\" AS s WHERE s.rowid = ? AND s.\"RefNumber\" = ?"),
                             {sale.summaryRow, sale.refNumber});
    // No row has both this rowid and this number; a count of 0 leaves the condition on the number
    // alone.
    if (!q.next())
        return storedSaleLines(sale, 0, {}, {}, {});
    return storedSaleLines(sale, q.value(3).toLongLong(), q.value(0), q.value(1), q.value(2));
}

StoredSaleLines storedSaleLines(const StoredSaleEntry& sale, qint64 rowsOfNumber, const QVariant& saleDate,
                                const QVariant& userName, const QVariant& customer)
{
    StoredSaleLines lines{QStringLiteral("\"RefNumber\" = ?"), {sale.refNumber}};
    if (rowsOfNumber > 1) {
        // The values must be appended in the order of the placeholders. A null date matches a null
        // date, and a null user or customer matches an empty one.
        lines.where += QStringLiteral(" AND \"SaleDate\" IS NOT DISTINCT FROM ? AND COALESCE(\"UserName\", '') = COALESCE(?, '') "
                                      "AND COALESCE(\"Customer\", '') = COALESCE(?, '')");
        lines.params << saleDate << userName << customer;
    }
    return lines;
}

QList<StoredSaleEntry> regenerationSales(Database& sales)
{
    QList<StoredSaleEntry> entries;
    QSqlQuery q = sales.exec(QStringLiteral("SELECT rowid, \"RefNumber\" FROM \"Summary\" ORDER BY rowid"));
    while (nextRow(q))
        entries << StoredSaleEntry{q.value(0).toLongLong(), q.value(1).toLongLong()};
    return entries;
}

} // namespace qv
