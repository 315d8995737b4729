#include "core/data/StockCount.h"

#include "core/data/App.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "platform/Statement.h"

#include <cmath>

namespace qv::StockCount {

namespace {

// "1 sold since this count was shown: 19 stored"; the same for a count that grew.
constexpr int SoldSinceShownText = 2817;
constexpr int BackSinceShownText = 2818;

} // namespace

void add(Database& db, qint64 rowId, double delta, const QString& table)
{
    Statement& add = keptStatement(
        db, QStringLiteral("UPDATE %1 SET \"StockCount\" = COALESCE(\"StockCount\", 0) + ? WHERE rowid = ?").arg(quoteIdentifier(table)));
    const StatementRowsDropped reset(add);
    add.bindDouble(1, delta);
    add.bindInt64(2, rowId);
    add.step();
}

void tellStored(App& app, double typed, double stored)
{
    const double moved = stored - typed;
    if (std::abs(moved) < 1e-9)
        return;
    QChar symbol = QLatin1Char('.');
    try {
        symbol = NumberText::decimalSymbolFrom(app.settings().text(QStringLiteral("DecimalSymbol")));
    } catch (const DbError&) {
        // A settings file that cannot be read leaves the default symbol.
    }
    const int text = moved < 0 ? SoldSinceShownText : BackSinceShownText;
    app.messageText(app.text(text).arg(NumberText::general(std::abs(moved), symbol), NumberText::general(stored, symbol)),
                    Icon::Information, Buttons::Ok, {}, text);
}

} // namespace qv::StockCount
