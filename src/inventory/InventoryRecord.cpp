/*
 * Applies the stock, naming and lookup rules of inventory records, as value checks and as SQL on
 * the caller's database. A sale or cancel by item name first tries the single UPDATE of
 * ownStockMove; when no row comes back, the item's stock fields are read and moveWith decides. A
 * move by row id goes straight to that reading step. moveWith picks the record to change, the item
 * itself or its parent, and passes the signed change to addToStock. The class holds no state of
 * its own, so each result depends on the arguments and the stored rows.
 */
#include "inventory/InventoryRecord.h"

#include "core/data/Settings.h"
#include "core/data/StockCount.h"
#include "platform/Database.h"
#include "platform/Statement.h"

#include <QSqlQuery>

namespace qv {

namespace {

bool sameName(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The part of a record that a movement needs, used for the item and for its parent alike.
// stockFields leaves rowId at -1, so its callers must fill it in before moveWith uses it as the
// target.
struct StockRow
{
    qint64 rowId = -1;
    QString item;
    QVariant lowStockAlarm;
};

} // namespace

QVariantMap InventoryRecord::placeholder(const QString& groupTitle1, const QString& notes)
{
    return {
        {QStringLiteral("Item"), placeholderName()},
        {QStringLiteral("Group"), groupTitle1},
        {QStringLiteral("BarcodeNo"), QStringLiteral("1")},
        {QStringLiteral("Cost"), 1.0},
        {QStringLiteral("Notes"), notes},
    };
}

qint64 InventoryRecord::addPlaceholder(Database& db, const QString& groupTitle1, const QString& notes, const QString& table)
{
    const QVariantMap fields = placeholder(groupTitle1, notes);
    QStringList names;
    QVariantList values;
    // Names and values are gathered in the same pass, so each question mark meets the value of its
    // own column.
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        names << quoteIdentifier(it.key());
        values << it.value();
    }
    // The new row's key as the insert returns it: the server's driver knows no last insert.
    QSqlQuery q = db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING rowid")
                              .arg(quoteIdentifier(table), names.join(QStringLiteral(", ")),
                                   QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                          values);
    return nextRow(q) ? q.value(0).toLongLong() : -1;
}

bool InventoryRecord::isStockCounted(const QVariant& lowStockAlarm)
{
    // The comparison is exact: -999 switches counting off, while -998 or 0 still counts.
    return variantNumber(lowStockAlarm) != NotCounted;
}

double InventoryRecord::signedQuantity(StockEvent event, double quantity)
{
    // A sale of 3 gives -3; a cancel or a delivery of 3 gives +3.
    return event == StockEvent::SaleAccepted ? -quantity : quantity;
}

namespace {

// What a stock movement reads of the item's own record.
struct ItemStockFields
{
    StockRow own;
    bool linked = false;
    QString parentName;
    double parentQty = 0;
};

// The columns of ItemStockFields, from `first` on.
ItemStockFields stockFields(const Statement& s, int first)
{
    // The offsets follow the column order of StockColumns, so the two must change together.
    // moveStock reads from 0, moveStockOfItem from 1 because rowid comes first there.
    ItemStockFields f;
    f.own.item = s.text(first);
    f.own.lowStockAlarm = s.value(first + 1);
    f.linked = variantFlag(s.value(first + 2));
    f.parentName = s.text(first + 3);
    f.parentQty = variantNumber(s.value(first + 4));
    return f;
}

const char* const StockColumns = "\"Item\", \"LowStockAlarm\", \"ParentEnable1\", \"Parent1\", \"ParentQty1\"";

// The parent rule and the stock-control rule over the item's fields read already.
InventoryRecord::StockMove moveWith(Database& db, const ItemStockFields& fields, InventoryRecord::StockEvent event,
                                    double quantity, const QString& table)
{
    using StockMove = InventoryRecord::StockMove;
    using StockEvent = InventoryRecord::StockEvent;
    using R = InventoryRecord;
    const QString t = quoteIdentifier(table);
    StockMove move;
    const StockRow& own = fields.own;
    const bool linked = fields.linked;
    const QString& parentName = fields.parentName;
    const double parentQty = fields.parentQty;

    StockRow target = own;
    double delta = R::signedQuantity(event, quantity);
    if (linked) {
        // An empty name stops here; the query would otherwise look for a record whose Item is
        // empty.
        if (parentName.isEmpty()) {
            move.outcome = StockMove::Outcome::ParentMissing;
            return move;
        }
        Statement& parent = keptStatement(
            db, QStringLiteral("SELECT rowid, \"Item\", \"LowStockAlarm\" FROM %1 WHERE \"Item\" = ? ORDER BY rowid LIMIT 1").arg(t));
        const StatementRowsDropped reset(parent);
        parent.bind(1, parentName);
        if (!parent.step()) {
            move.outcome = StockMove::Outcome::ParentMissing;
            return move;
        }
        // Only one level is followed: the parent's own link is not read, so a parent that is
        // itself linked still moves its own count.
        target = StockRow{parent.int64(0), parent.text(1), parent.value(2)};
        // Selling 2 of an item with a ParentQty1 of 6 turns -2 into -12 on the parent.
        delta *= parentQty;
    }

    // Filled in before the count check, so a NotCounted result still names the record that would
    // have moved, with delta left at 0.
    move.rowId = target.rowId;
    move.item = target.item;
    // Both records are tested, so an uncounted item does not draw on a counted parent. A delivery
    // skips the test and adds to the count even at -999.
    if (event != StockEvent::GoodsReceived && (!R::isStockCounted(own.lowStockAlarm) || !R::isStockCounted(target.lowStockAlarm))) {
        move.outcome = StockMove::Outcome::NotCounted;
        return move;
    }
    R::addToStock(db, target.rowId, delta, table);
    move.outcome = StockMove::Outcome::Moved;
    move.delta = delta;
    return move;
}

} // namespace

InventoryRecord::StockMove InventoryRecord::moveStock(Database& db, qint64 itemRowId, StockEvent event, double quantity,
                                                      const QString& table)
{
    // Every accepted sale line comes here: the statements are prepared once for the
    // connection, and each is read out and reset before the next one is fetched.
    ItemStockFields fields;
    {
        Statement& item = keptStatement(
            db, QStringLiteral("SELECT %2 FROM %1 WHERE rowid = ?").arg(quoteIdentifier(table), QLatin1String(StockColumns)));
        const StatementRowsDropped reset(item);
        item.bindInt64(1, itemRowId);
        if (!item.step())
            return StockMove{};
        fields = stockFields(item, 0);
        // StockColumns does not include the row id, and moveWith needs it when the item is its own
        // target.
        fields.own.rowId = itemRowId;
    }
    return moveWith(db, fields, event, quantity, table);
}

QString InventoryRecord::ownStockMove(const QString& table)
{
    // The conditions are moveWith's for an item's own record, as the stored fields read
    // there: a link flag that is empty or 0, and a minimum that is empty or any number
    // but NotCounted. A field that holds something else (a text from an imported file)
    // moves nothing here and is left to moveWith's reading of it.
    const QString t = quoteIdentifier(table);
    // The inner SELECT fixes the record before the other conditions apply: if the first of two
    // items with the same name is linked, the second is not moved in its place. An empty
    // StockCount starts from 0, so a sale of 3 leaves -3.
    return QStringLiteral("UPDATE %1 SET \"StockCount\" = COALESCE(\"StockCount\", 0) + CAST(? AS DOUBLE PRECISION) "
                          "WHERE rowid = (SELECT rowid FROM %1 WHERE \"Item\" = ? ORDER BY rowid LIMIT 1) "
                          "AND COALESCE(\"ParentEnable1\", 0) = 0 AND COALESCE(\"LowStockAlarm\", 0) <> %2 RETURNING rowid, \"Item\"")
        .arg(t)
        .arg(NotCounted);
}

InventoryRecord::StockMove InventoryRecord::moveStockOfItem(Database& db, const QString& name, StockEvent event,
                                                            double quantity, const QString& table, bool ownMoveTried)
{
    const double delta = signedQuantity(event, quantity);
    // Pass ownMoveTried as true only when the caller's statement returned no row; after a
    // successful one, the steps below would move the stock a second time. A delivery goes directly
    // to the reading path, where the count check is waived for it.
    if (!ownMoveTried && event != StockEvent::GoodsReceived) {
        Statement& own = keptStatement(db, ownStockMove(table));
        const StatementRowsDropped reset(own);
        own.bindDouble(1, delta);
        own.bind(2, name);
        // Without a row nothing has changed, so falling through to moveWith cannot count the
        // movement twice.
        if (own.step()) {
            StockMove move;
            move.outcome = StockMove::Outcome::Moved;
            move.rowId = own.int64(0);
            move.item = own.text(1);
            move.delta = delta;
            return move;
        }
    }
    // The item is found and its stock fields read in one statement: on the server each
    // statement is a round trip.
    ItemStockFields fields;
    {
        Statement& item = keptStatement(db, QStringLiteral("SELECT rowid, %2 FROM %1 WHERE \"Item\" = ? ORDER BY rowid LIMIT 1")
                                                .arg(quoteIdentifier(table), QLatin1String(StockColumns)));
        const StatementRowsDropped reset(item);
        item.bind(1, name);
        if (!item.step())
            return StockMove{};
        fields = stockFields(item, 1);
        fields.own.rowId = item.int64(0);
    }
    // The unsigned quantity is handed on, not delta, because moveWith applies the sign itself; a
    // sale passed as delta would add stock.
    return moveWith(db, fields, event, quantity, table);
}

void InventoryRecord::addToStock(Database& db, qint64 rowId, double delta, const QString& table)
{
    // To reverse a StockMove, pass its delta negated: a move of -12 is undone with 12.
    StockCount::add(db, rowId, delta, table);
}

void InventoryRecord::revalueStock(Database& db, const QList<qint64>& rowIds, const QString& table)
{
    for (qint64 id : rowIds) {
        // Works from the stored cost and count, so changes to either must be written first. A cost
        // of 2.5 and a count of 4 give 10.
        Statement& value = keptStatement(db, QStringLiteral("UPDATE %1 SET \"StockValue\" = COALESCE(\"Cost\", 0) * COALESCE(\"StockCount\", 0) "
                                                            "WHERE rowid = ?")
                                                 .arg(quoteIdentifier(table)));
        const StatementRowsDropped reset(value);
        value.bindInt64(1, id);
        value.step();
    }
}

bool InventoryRecord::linkCanBeActive(const QVariant& parent1, const QVariant& parentQty1)
{
    // A negative quantity passes, and so does a name made only of spaces, since nothing is
    // trimmed.
    return !parent1.toString().isEmpty() && variantNumber(parentQty1) != 0;
}

QVariant InventoryRecord::emptiedValue(const QString& field, const QString& groupTitle1)
{
    if (sameName(field, "Group"))
        return groupTitle1;
    if (sameName(field, "StockNo"))
        return QStringLiteral("0");
    if (sameName(field, "Notes"))
        return QStringLiteral(".");
    if (sameName(field, "PriceCat"))
        return 1;
    for (const char* zero : {"StockCount", "LowStockAlarm", "Reorder", "ParentQty1"}) {
        if (sameName(field, zero))
            return 0;
    }
    // An invalid value tells the caller that the field has no substitute.
    return {};
}

bool InventoryRecord::refusesCharacter(const QString& field, QChar c)
{
    if (c != QLatin1Char('|') && c != QLatin1Char('\'') && c != QLatin1Char('"'))
        return false;
    for (const char* f : {"Item", "Category", "LongDescript", "Notes", "UserDef1A", "UserDef2A", "UserDef3A", "UserDef4A",
                          "UserDef5A"}) {
        if (sameName(field, f))
            return true;
    }
    return false;
}

int InventoryRecord::buttonColour(const QVariant& t2)
{
    // The flag separates a failed conversion, which also yields 0, from a real colour 0. " 7 "
    // gives 7; "16", "100" and an empty text give -1.
    bool ok = false;
    const int colour = t2.toString().trimmed().toInt(&ok);
    return ok && colour >= 0 && colour <= 15 ? colour : -1;
}

qint64 InventoryRecord::findByName(Database& db, const QString& name, const QString& table)
{
    // Uses the same row order as the stock moves by name, so duplicates resolve to the lowest
    // rowid in both.
    Statement& find =
        keptStatement(db, QStringLiteral("SELECT rowid FROM %1 WHERE \"Item\" = ? ORDER BY rowid LIMIT 1").arg(quoteIdentifier(table)));
    const StatementRowsDropped reset(find);
    find.bind(1, name);
    return find.step() ? find.int64(0) : -1;
}

qint64 InventoryRecord::findByCode(Database& db, const QString& code, bool* byBarcode, const QString& table)
{
    // Cleared first, so the empty-code, stock-number and not-found returns leave it false.
    if (byBarcode)
        *byBarcode = false;
    // An empty scan is no code: it must not pick an item whose barcode was left empty.
    if (code.isEmpty())
        return -1;
    const QString t = quoteIdentifier(table);
    // Barcodes take precedence: if one item has barcode 12 and another has stock number 12, the
    // first is returned.
    QVariant id = db.scalar(QStringLiteral("SELECT rowid FROM %1 WHERE \"BarcodeNo\" = ? ORDER BY rowid LIMIT 1").arg(t), {code});
    if (id.isValid()) {
        if (byBarcode)
            *byBarcode = true;
        return id.toLongLong();
    }
    // Stock numbers may repeat, for instance the "0" that emptiedValue supplies; the lowest rowid
    // is then returned.
    id = db.scalar(QStringLiteral("SELECT rowid FROM %1 WHERE \"StockNo\" = ? ORDER BY rowid LIMIT 1").arg(t), {code});
    return id.isValid() ? id.toLongLong() : -1;
}

} // namespace qv
