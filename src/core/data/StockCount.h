#pragma once

#include <QString>
#include <QtGlobal>

namespace qv {

class App;
class Database;

// An item's stock count is only ever moved by a difference, relative to what its row holds
// when the statement runs: a sale, a cancellation and a count typed in a window each add
// their own change, so that two tills (or a till and a stock count) working on one item at
// once keep both. An empty count counts as 0.
namespace StockCount {

// Adds `delta` to the count of the row `rowId` of `table` (an inventory table) on `db`,
// in the caller's transaction if one is open. Throws DbError.
void add(Database& db, qint64 rowId, double delta, const QString& table = QStringLiteral("Inventory"));

// A count typed over the one a window showed is stored changed by what other tills sold
// (or gave back) of the item since it was shown. Where the count stored is not the one
// typed, the operator is told what was stored and why, so that a shelf counted after
// those sales can be corrected; nothing when the two agree.
void tellStored(App& app, double typed, double stored);

} // namespace StockCount

} // namespace qv
