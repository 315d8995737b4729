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
// A line records what accepting it did to the stock (the record that moved and by how
// much); it gives back exactly that, whatever the stock settings are now, to a record
// still in the inventory. A line stored before lines recorded it follows the rules the sale
// did (the inventory record's), and only when `returnStock` says stock is kept: the first
// item whose `Item` is the line's `Description` gives back the line's quantity, or its
// parent the quantity times `ParentQty1`; nothing moves where the item or the record that
// would move is not stock-counted. A line whose item is gone gives nothing back and is
// still deleted. Any failing statement rolls everything back.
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
    // and gives back the stock they took (see above for `returnStock`). Lines of other transactions are
    // left alone.
    static Result cancel(App& app, std::optional<qint32> stn, bool returnStock);
};

} // namespace qv
