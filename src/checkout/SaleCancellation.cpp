#include "checkout/SaleCancellation.h"

#include "core/data/OpenSaleLost.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/UnitOfWork.h"
#include "platform/Database.h"
#include "platform/Statement.h"
#include "core/data/DatabaseFailure.h"

#include <QSqlQuery>

#include <vector>

namespace qv {

namespace {

struct OpenLine
{
    QString description;
    double quantity = 0;
    std::optional<qint64> stockRowId; // set when the line recorded what it took
    double stockTaken = 0;
};

} // namespace

SaleCancellation::Result SaleCancellation::cancel(App& app, std::optional<qint32> stn, bool returnStock)
{
    Result result;
    if (stn && OpenSaleLost::is(app, *stn)) {
        // Another till took the sale up while this one's connection was lost: it is void
        // here only, and its lines and what they took stay with that till.
        result.ok = true;
        return result;
    }
    try {
        const QString inventory = QStringLiteral("Inventory");
        const QString temporary = QStringLiteral("Temporary");
        // Lines record what they took; a table from before that has no such fields.
        const bool recorded = !databaseFor(app, QStringLiteral("Temporary")).columnName(temporary, QStringLiteral("StockTaken")).isEmpty();

        // The stock given back and the lines deleted in one transaction over both tables.
        UnitOfWork work(app, {QStringLiteral("Inventory"), QStringLiteral("Temporary")});
        Database& db = work.database();
        const QString lines = work.table(QStringLiteral("Temporary"));

        const QString where = stn ? QStringLiteral(" WHERE \"STN\" = ?") : QString();
        const QVariantList params = stn ? QVariantList{*stn} : QVariantList{};

        std::vector<OpenLine> open;
        QList<qint64> read; // the rows of the lines read, in their order
        {
            const QString taken = recorded ? QStringLiteral("\"StockRowId\", \"StockTaken\"") : QStringLiteral("NULL, NULL");
            QSqlQuery q = db.exec(QStringLiteral("SELECT \"Description\", \"Quantity\", %3, rowid FROM %1%2 ORDER BY rowid")
                                      .arg(lines, where, taken),
                                  params);
            while (nextRow(q)) {
                OpenLine line{q.value(0).toString(), q.value(1).toDouble(), std::nullopt, 0};
                read << q.value(4).toLongLong();
                if (!q.value(3).isNull()) {
                    line.stockRowId = q.value(2).toLongLong();
                    line.stockTaken = q.value(3).toDouble();
                }
                open.push_back(line);
            }
        }
        // A line that recorded what it took gives back exactly that, whatever the stock
        // settings say now (it may have been sold under job costing, or before stock
        // levels were switched on or off).
        for (const OpenLine& line : open) {
            if (!line.stockRowId || line.stockTaken == 0 || *line.stockRowId <= 0)
                continue;
            InventoryRecord::addToStock(db, *line.stockRowId, -line.stockTaken, inventory);
            InventoryRecord::StockMove back;
            back.outcome = InventoryRecord::StockMove::Outcome::Moved;
            back.rowId = *line.stockRowId;
            back.delta = -line.stockTaken;
            back.item = db.scalar(QStringLiteral("SELECT \"Item\" FROM %1 WHERE rowid = ?").arg(quoteIdentifier(inventory)),
                                  {back.rowId})
                            .toString();
            if (!back.item.isEmpty())
                result.moves << back;
        }
        if (returnStock) {
            for (const OpenLine& line : open) {
                if (line.stockRowId)
                    continue; // its own record says what to give back
                const qint64 item = InventoryRecord::findByName(db, line.description, inventory);
                if (item < 0)
                    continue;
                const InventoryRecord::StockMove move =
                    InventoryRecord::moveStock(db, item, InventoryRecord::StockEvent::SaleCancelled, line.quantity, inventory);
                if (move.moved())
                    result.moves << move;
            }
        }
        if (stn) {
            QSqlQuery deleted = db.exec(QStringLiteral("DELETE FROM %1%2").arg(lines, where), params);
            result.linesDeleted = deleted.numRowsAffected();
            deleted.finish();
        } else {
            // Every station's lines: only those read above go. On the shop's server a till
            // stores its line without waiting for a shop-wide flag, and a line it stored
            // since the read would otherwise go with its stock never given back.
            Statement& drop = keptStatement(db, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(lines));
            for (const qint64 row : read) {
                const StatementRowsDropped done(drop);
                drop.bindInt64(1, row);
                drop.step();
                result.linesDeleted += int(drop.changes());
            }
        }
        work.commit();
        result.ok = true;
    } catch (const DbError& e) {
        result = Result{};
        result.error = describeFailure(app, e);
    }
    return result;
}

} // namespace qv
