#pragma once

#include <QChar>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace qv {

class Database;

// The rules that every reader and writer of an `Inventory` row keeps: the placeholder
// record, the parent rule, the items without stock control, the values an emptied box
// stands for, the characters refused in typed texts and the ways items are found.
// Plain functions over values and one database; the windows, the Price Computer,
// checkout and inwards goods call them instead of repeating the rules.
class InventoryRecord
{
public:
    // `LowStockAlarm` of an item whose stock is not maintained.
    static constexpr double NotCounted = -999.0;

    // Language texts of the placeholder's notes and of a new item's unit.
    static constexpr int PlaceholderNotesAfterDelete = 1089;
    static constexpr int PlaceholderNotesAfterEmptying = 1250;
    static constexpr int NewItemUnitText = 1088;

    // ---- The placeholder record -------------------------------------------------
    // The inventory window needs at least one record to show: when a deletion leaves
    // its list empty, or the inventory is emptied, this record is added. Every field
    // not named here takes the table's default. `groupTitle1` is the first group title,
    // `notes` the language text of the occasion (after a delete or after emptying).
    static QString placeholderName() { return QStringLiteral("Dummy"); }
    static QVariantMap placeholder(const QString& groupTitle1, const QString& notes);
    // Adds the placeholder to `table` of `db`; returns its row id. Throws DbError.
    static qint64 addPlaceholder(Database& db, const QString& groupTitle1, const QString& notes,
                                 const QString& table = QStringLiteral("Inventory"));

    // ---- Stock control ----------------------------------------------------------
    // False for an item whose `LowStockAlarm` is -999 (an empty value counts as 0).
    static bool isStockCounted(const QVariant& lowStockAlarm);

    enum class StockEvent {
        SaleAccepted,  // a sale line of quantity q: stock - q
        SaleCancelled, // a stored line given back: stock + q
        GoodsReceived, // a delivery of q: stock + q
    };

    // What a stock movement did: which record's `StockCount` changed and by how much,
    // so that a later reversal can undo exactly that.
    struct StockMove
    {
        enum class Outcome {
            Moved,         // `rowId`'s StockCount changed by `delta`
            NotCounted,    // the item or the record it would move is not stock-counted
            ParentMissing, // the item is linked to a parent that no record is named after
            ItemMissing,   // no record has the given row id
        };
        Outcome outcome = Outcome::ItemMissing;
        qint64 rowId = -1;
        QString item;     // `Item` of the record that moved
        double delta = 0; // added to its `StockCount`
        bool moved() const { return outcome == Outcome::Moved; }
    };

    // The change of stock an event makes, before the parent rule: -q, +q or +q.
    static double signedQuantity(StockEvent event, double quantity);

    // Applies the parent rule and the stock-control rule to one event on the item at
    // `itemRowId`: an item whose `ParentEnable1` is on keeps no stock of its own, and
    // the first record (in table order) whose `Item` equals its `Parent1` moves by
    // q x `ParentQty1` instead. A sale and its cancel move nothing when either the item
    // or the record that would move is not stock-counted, so that a cancel gives back
    // exactly what the sale took; a delivery always moves. A missing parent changes no
    // record. The change is one UPDATE that adds to the stored count, so a count shown
    // earlier in a window is never written back. Runs in the caller's transaction;
    // a recordset positioned on the moved row must be read again. Throws DbError.
    static StockMove moveStock(Database& db, qint64 itemRowId, StockEvent event, double quantity,
                               const QString& table = QStringLiteral("Inventory"));
    // The same on the first record (table order) whose `Item` equals `name` as findByName
    // finds it; ItemMissing when there is none. A sale's or a cancel's move of an item that
    // keeps its own stock is the one statement of ownStockMove; the item is read for the
    // rest of the rule only when that moved nothing (unless `ownMoveTried`: the caller ran
    // that statement already, inside one of its own).
    static StockMove moveStockOfItem(Database& db, const QString& name, StockEvent event, double quantity,
                                     const QString& table = QStringLiteral("Inventory"), bool ownMoveTried = false);
    // The rule's plain case as one statement that either store runs as it stands, also as
    // the first part of a larger one (`WITH moved AS (...)`): the first record (table
    // order) whose `Item` is the second value moves its own stock by the first value when
    // it is linked to no parent and its stock is counted, and its row id and `Item` come back. No
    // row comes back (and nothing moves) for an item linked to a parent, one not counted
    // or none found: the rest of the rule (moveWith) decides those. The item's row stays
    // locked from the move to the end of the transaction on the server, so that another
    // till selling it at once moves it from the count this one left.
    static QString ownStockMove(const QString& table = QStringLiteral("Inventory"));
    // Adds `delta` to the stored count of one record (a reversal of a StockMove).
    static void addToStock(Database& db, qint64 rowId, double delta, const QString& table = QStringLiteral("Inventory"));
    // The stock value of the records `rowIds` made again from what they hold now: cost x
    // count, an empty one counting as 0. Throws DbError.
    static void revalueStock(Database& db, const QList<qint64>& rowIds, const QString& table = QStringLiteral("Inventory"));

    // ---- Parent link and scanning flags ------------------------------------------
    // A link is kept only while it names a parent and a quantity other than 0; the
    // inventory window clears `ParentEnable1` otherwise.
    static bool linkCanBeActive(const QVariant& parent1, const QVariant& parentQty1);

    // ---- Typed values ----------------------------------------------------------
    // The value an emptied box stands for: `Group` the first group title, `StockNo` "0",
    // `Notes` "." (no notes), `PriceCat` 1, and 0 for `StockCount`, `LowStockAlarm`,
    // `Reorder` and `ParentQty1`. An invalid QVariant for any other field.
    static QVariant emptiedValue(const QString& field, const QString& groupTitle1);
    // The vertical bar, apostrophe and double quote cannot be typed into the name,
    // category, script, notes and the five user texts.
    static bool refusesCharacter(const QString& field, QChar c);

    // ---- Button colours --------------------------------------------------------
    // The palette colour (0 to 15) of an item button from `T2`, or -1 for the default
    // button colour ("100", empty or anything else).
    static int buttonColour(const QVariant& t2);

    // ---- Finding items -----------------------------------------------------------
    // The first record (table order) whose `Item` equals `name`, without regard to
    // case; -1 when there is none. Names need not be unique.
    static qint64 findByName(Database& db, const QString& name, const QString& table = QStringLiteral("Inventory"));
    // Scanning: the first record whose `BarcodeNo` equals `code`, else the first whose
    // `StockNo` does; -1 when neither. `byBarcode` tells which matched.
    static qint64 findByCode(Database& db, const QString& code, bool* byBarcode = nullptr,
                             const QString& table = QStringLiteral("Inventory"));
};

} // namespace qv
