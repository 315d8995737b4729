#include "core/data/StockCount.h"

#include "platform/Database.h"
#include "platform/Statement.h"

namespace qv::StockCount {

void add(Database& db, qint64 rowId, double delta, const QString& table)
{
    Statement& add = keptStatement(
        db, QStringLiteral("UPDATE %1 SET \"StockCount\" = COALESCE(\"StockCount\", 0) + ? WHERE rowid = ?").arg(quoteIdentifier(table)));
    const StatementRowsDropped reset(add);
    add.bindDouble(1, delta);
    add.bindInt64(2, rowId);
    add.step();
}

} // namespace qv::StockCount
