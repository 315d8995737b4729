#include "sale/items/LineDefaults.h"

#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "platform/DroppedFailure.h"
#include "sale/items/KeptForSale.h"

namespace qv {

namespace {

struct KeptEntryMode : KeptForSale<bool>
{
};

struct KeptDefaultQuantity : KeptForSale<QString>
{
};

} // namespace

bool LineDefaults::autoEntryMode(App& app)
{
    KeptEntryMode& kept = app.kept<KeptEntryMode>();
    if (!kept.serves(app))
        kept.keep(app, app.settings().flag(QStringLiteral("AutoEntryMode")));
    return kept.value;
}

void LineDefaults::setAutoEntryMode(App& app, bool on)
{
    app.kept<KeptEntryMode>().keep(app, on);
    try {
        app.settings().storeField(QStringLiteral("Global3"), QStringLiteral("AutoBarCode"), on ? 1 : 0);
    } catch (const DbError& e) {
        // The mode still applies for the sale in hand; the file keeps the old one.
        logDroppedFailure(e);
    }
}

bool LineDefaults::linesUnseen(App& app)
{
    return autoEntryMode(app) && app.state().PriceComputerDelay <= 0;
}

std::optional<QString> LineDefaults::storedDefaultQuantity(App& app)
{
    KeptDefaultQuantity& kept = app.kept<KeptDefaultQuantity>();
    if (kept.serves(app))
        return kept.value;
    try {
        const QVariant dq = databaseFor(app, QStringLiteral("Global"))
                                .scalar(QStringLiteral("SELECT \"Group01\" FROM \"Global\" ORDER BY rowid LIMIT 1"));
        kept.keep(app, dq.toString());
        return kept.value;
    } catch (const DbError& e) {
        // Not kept: the next look tries again.
        kept.sale.reset();
        logDroppedFailure(e);
        return std::nullopt;
    }
}

void LineDefaults::storeDefaultQuantity(App& app, const QString& quantity)
{
    KeptDefaultQuantity& kept = app.kept<KeptDefaultQuantity>();
    try {
        databaseFor(app, QStringLiteral("Global"))
            .exec(QStringLiteral("UPDATE \"Global\" SET \"Group01\" = ? WHERE rowid = (SELECT MIN(rowid) FROM \"Global\")"),
                  {quantity});
        kept.keep(app, quantity);
    } catch (const DbError& e) {
        // The default applies to the sale in hand; the file keeps the old one, read again
        // for the next.
        kept.keep(app, quantity);
        logDroppedFailure(e);
    }
}

QString LineDefaults::defaultQuantity(App& app)
{
    const std::optional<QString> stored = storedDefaultQuantity(app);
    if (stored && !stored->isEmpty())
        return *stored;
    // Only a default that is not set is set to 1: one that could not be read is left as
    // the file holds it, and the line starts from 1.
    if (stored)
        storeDefaultQuantity(app, QStringLiteral("1"));
    return QStringLiteral("1");
}

} // namespace qv
