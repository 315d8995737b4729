#include "checkout/SaleCancellation.h"

#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "platform/Database.h"

#include <QSqlQuery>

#include <vector>

namespace qv {

namespace {

const QString Alias = QStringLiteral("openSale");

struct OpenLine
{
    QString description;
    double quantity = 0;
};

} // namespace

SaleCancellation::Result SaleCancellation::cancel(App& app, std::optional<qint32> stn, bool returnStock)
{
    Result result;
    try {
        const QString inventory = tableNameFor(app, QStringLiteral("Inventory"));
        const QString lines = quoteIdentifier(Alias) + QLatin1Char('.')
            + quoteIdentifier(tableNameFor(app, QStringLiteral("Temporary")));

        Database db(databaseFor(app, QStringLiteral("Inventory")).path());
        db.open();
        db.attach(databaseFor(app, QStringLiteral("Temporary")).path(), Alias);
        db.exec(QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(quoteIdentifier(Alias)));
        db.exec(QStringLiteral("PRAGMA %1.synchronous=FULL").arg(quoteIdentifier(Alias)));

        const QString where = stn ? QStringLiteral(" WHERE \"STN\" = ?") : QString();
        const QVariantList params = stn ? QVariantList{*stn} : QVariantList{};

        Transaction tx(db);
        std::vector<OpenLine> open;
        {
            QSqlQuery q = db.exec(QStringLiteral("SELECT \"Description\", \"Quantity\" FROM %1%2 ORDER BY rowid").arg(lines, where),
                                  params);
            while (q.next())
                open.push_back({q.value(0).toString(), q.value(1).toDouble()});
        }
        if (returnStock) {
            for (const OpenLine& line : open) {
                const qint64 item = InventoryRecord::findByName(db, line.description, inventory);
                if (item < 0)
                    continue;
                const InventoryRecord::StockMove move =
                    InventoryRecord::moveStock(db, item, InventoryRecord::StockEvent::SaleCancelled, line.quantity, inventory);
                if (move.moved())
                    result.moves << move;
            }
        }
        QSqlQuery deleted = db.exec(QStringLiteral("DELETE FROM %1%2").arg(lines, where), params);
        result.linesDeleted = deleted.numRowsAffected();
        deleted.finish();
        tx.commit();
        result.ok = true;
    } catch (const DbError& e) {
        result = Result{};
        result.error = e.message();
    }
    return result;
}

} // namespace qv
