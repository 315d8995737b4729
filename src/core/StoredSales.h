#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

namespace qv {

class Database;

// A stored sale is its `Summary` row, listed with its number.
struct StoredSaleEntry
{
    qint64 summaryRow = 0;
    qint64 refNumber = 0;
};
// The stored sales of `Summary` in table order, each listed once.
QList<StoredSaleEntry> regenerationSales(Database& sales);

// The lines of a stored sale are the `Transactions` rows of its number; where other
// `Summary` rows carry the same number (stored twice before every sale took a number of
// its own, or after the serial number was set back), only the lines stored with it (same
// moment, user and customer) are its own. A sale whose `Summary` row is gone is known by
// its number alone. The condition on `Transactions` and its values.
struct StoredSaleLines
{
    QString where;
    QVariantList params;
};
StoredSaleLines storedSaleLines(Database& sales, const StoredSaleEntry& sale);
// The same from the sale's `Summary` row read already: the count of `Summary` rows of its
// number, and its moment, user and customer as read.
StoredSaleLines storedSaleLines(const StoredSaleEntry& sale, qint64 rowsOfNumber, const QVariant& saleDate,
                                const QVariant& userName, const QVariant& customer);

} // namespace qv
