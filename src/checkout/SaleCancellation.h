#pragma once

#include "inventory/InventoryRecord.h"

#include <QList>
#include <QString>

#include <optional>

namespace qv {

class App;

// Voiding the open sale of one simultaneous transaction: its `Temporary` lines are
// deleted and the stock they took is given back, in one SQLite transaction that spans
// localtmp.db and Stock.db (a connection of its own to the stock file with the open-sale
// file attached; rollback journal on both, so one COMMIT stores both or neither).
//
// An open-sale row does not record what accepting it moved, so the return follows the
// same rules as the sale did (the inventory record's): the first item whose `Item` is the
// line's `Description` gives back the line's quantity, or its parent gives back the
// quantity times `ParentQty1`; nothing moves where the item or the record that would move
// is not stock-counted. A line whose item (or parent) is no longer in the inventory gives
// nothing back and is still deleted. Any failing statement rolls everything back.
class SaleCancellation
{
public:
    struct Result
    {
        bool ok = false;
        QString error;         // the database's message on failure
        int linesDeleted = 0;
        QList<InventoryRecord::StockMove> moves; // the stock given back, one per line that moved
    };

    // Deletes the lines whose `STN` is `stn` (every line when there is none: Clear Data)
    // and, when `returnStock`, gives their stock back. Lines of other transactions are
    // left alone.
    static Result cancel(App& app, std::optional<qint32> stn, bool returnStock);
};

} // namespace qv
