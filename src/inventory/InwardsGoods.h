#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace qv {

class Database;

// Booking a delivery into the stock: the item's supplier, notes, cost and price A as the
// delivery gives them, its stock (or its parent's, for a linked item) raised by the
// quantity, and an `InwardsGoods` row recording it, all in one SQLite transaction. The
// window that gathers a delivery holds interlock flag 1 around it.
struct Delivery
{
    qint64 item = -1; // the item's row in the inventory table
    double quantity = 0;
    QString supplier;
    QString notes;
    // A new unit cost; without one the stored cost stands and the record is costed by it.
    std::optional<double> cost;
    // Price A as the delivery sets it, excluding and including tax, and its profit;
    // a value left out keeps the stored one.
    std::optional<double> priceExclTax;
    std::optional<double> priceInclTax;
    std::optional<double> profit;
    QDateTime when; // the moment recorded; now when invalid
};

struct DeliveryBooking
{
    enum class Outcome {
        Booked,
        ItemGone,      // the item was deleted since it was found: nothing stored
        ParentMissing, // a linked item whose parent is not in the inventory: nothing stored
    };
    Outcome outcome = Outcome::Booked;
    // The record whose stock the delivery raised: the item, or its parent.
    qint64 stockRow = -1;
};

// Throws DbError when the files cannot be read or written; nothing is stored then.
DeliveryBooking bookDelivery(Database& db, const Delivery& delivery, const QString& table = QStringLiteral("Inventory"));

} // namespace qv
