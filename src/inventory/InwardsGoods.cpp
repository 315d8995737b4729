/*
 * Books one delivery from start to finish inside a single transaction. The item's row is read
 * once, its supplier, notes, cost, prices and profits are updated, its stock is moved and
 * revalued, and a row describing the delivery is inserted. That last row mixes the delivery's own
 * values with the group, names, codes and tax rates read at the start. Every return before the
 * commit leaves the booking unstored.
 */
#include "inventory/InwardsGoods.h"

#include "core/data/Settings.h"
#include "inventory/InventoryRecord.h"
#include "inventory/PriceFormulas.h"
#include "platform/Database.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantMap>

namespace qv {

DeliveryBooking bookDelivery(Database& db, const Delivery& d, const QString& table)
{
    const QString t = quoteIdentifier(table);
    Transaction tx(db);
    QSqlQuery item = db.exec(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(t), {d.item});
    if (!nextRow(item))
        return {DeliveryBooking::Outcome::ItemGone, -1};
    // Reads a column of the item's row by name. It is used down to the building of the delivery
    // record, so `item` must stay on this row until then.
    auto v = [&item](const char* f) { return item.value(QLatin1String(f)); };
    // A linked item moves its parent's stock: the parent must exist before anything of the
    // delivery is stored.
    if (variantFlag(v("ParentEnable1")) && InventoryRecord::findByName(db, v("Parent1").toString(), table) < 0)
        return {DeliveryBooking::Outcome::ParentMissing, -1};

    // The cost used for profits, taxes and the record: a delivery without a cost takes the stored
    // one, and an explicit 0 counts as given.
    const double cost = d.cost.value_or(variantNumber(v("Cost")));
    QStringList sets{QStringLiteral("\"Supplier\" = ?"), QStringLiteral("\"Notes\" = ?")};
    QVariantList values{d.supplier, d.notes};
    // Column and value are appended together, so the placeholders stay in step with the values. An
    // empty optional adds neither, and the stored value stands.
    auto setNumber = [&sets, &values](const char* field, std::optional<double> n) {
        if (!n)
            return;
        sets << quoteIdentifier(QLatin1String(field)) + QStringLiteral(" = ?");
        values << *n;
    };
    setNumber("Cost", d.cost);
    setNumber("PriceExclTax", d.priceExclTax);
    setNumber("PriceInclTax", d.priceInclTax);
    setNumber("Margin", d.profit);
    // The other levels keep their prices; their profits follow the cost.
    setNumber("MarginB", PriceFormulas::profit(variantNumber(v("PriceExclTaxB")), cost));
    // With a cost of 0 there is no profit and the stored one stays. A price of 15 makes 50 at a
    // cost of 10, but 25 at a cost of 12.
    setNumber("MarginC", PriceFormulas::profit(variantNumber(v("PriceExclTaxC")), cost));
    setNumber("SpecMargin", PriceFormulas::profit(variantNumber(v("SpecExcl")), cost));
    // Appended last, because the row id fills the final placeholder, the one in the WHERE clause.
    values << d.item;
    db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(t, sets.join(QStringLiteral(", "))), values);

    // The stock is added to what is stored now, never to a count shown when the item was found.
    const InventoryRecord::StockMove move =
        InventoryRecord::moveStock(db, d.item, InventoryRecord::StockEvent::GoodsReceived, d.quantity, table);
    if (move.outcome == InventoryRecord::StockMove::Outcome::ParentMissing)
        return {DeliveryBooking::Outcome::ParentMissing, -1}; // the transaction rolls back
    const qint64 moved = move.moved() ? move.rowId : d.item;
    // The item is included even when its parent took the stock, since its own cost may have
    // changed above.
    InventoryRecord::revalueStock(db, moved == d.item ? QList<qint64>{d.item} : QList<qint64>{d.item, moved}, table);

    const double q = d.quantity;
    const QDateTime when = d.when.isValid() ? d.when : QDateTime::currentDateTime();
    QVariantMap row{
        {QStringLiteral("Date"), when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))},
        {QStringLiteral("Group"), v("Group")},
        {QStringLiteral("Item"), v("Item")},
        {QStringLiteral("LongDescript"), v("LongDescript")},
        {QStringLiteral("Category"), v("Category")},
        {QStringLiteral("Unit"), v("Unit")},
        {QStringLiteral("Supplier"), d.supplier},
        {QStringLiteral("BarcodeNo"), v("BarcodeNo")},
        {QStringLiteral("StockNo"), v("StockNo")},
        {QStringLiteral("Notes"), d.notes},
        {QStringLiteral("StockCount"), q},
        {QStringLiteral("Cost"), cost},
        {QStringLiteral("StockValue"), cost * q},
    };
    // Each level's rates as the item has them, and the taxes they put on the delivery's cost.
    const char* levels[4][4] = {{"TaxRate", "Tax2Rate", "Tax", "Tax2"},
                                {"TaxRateB", "Tax2RateB", "TaxB", "Tax2B"},
                                {"TaxRateC", "Tax2RateC", "TaxC", "Tax2C"},
                                {"TaxRateS", "Tax2RateS", "TaxS", "Tax2S"}};
    // Both taxes are worked out on the bare cost, not one upon the other: a rate of 15 on 4 units
    // costing 10 gives 15 / 100 * 10 * 4 = 6.
    for (const auto& l : levels) {
        const double r1 = variantNumber(v(l[0]));
        const double r2 = variantNumber(v(l[1]));
        row.insert(QLatin1String(l[0]), r1);
        row.insert(QLatin1String(l[1]), r2);
        row.insert(QLatin1String(l[2]), r1 / 100 * cost * q);
        row.insert(QLatin1String(l[3]), r2 / 100 * cost * q);
    }
    QStringList names;
    QVariantList rowValues;
    // Names and values come from the same pass over the map, so they pair up. The columns are
    // named in the INSERT, so the map's key order need not match the table's.
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        names << quoteIdentifier(it.key());
        rowValues << it.value();
    }
    db.exec(QStringLiteral("INSERT INTO \"InwardsGoods\" (%1) VALUES (%2)")
                .arg(names.join(QStringLiteral(", ")), QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
            rowValues);
    tx.commit();
    return {DeliveryBooking::Outcome::Booked, moved};
}

} // namespace qv
