#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace qv {

class App;
class Database;

// The arithmetic of the four price levels, shared by the inventory window, inwards goods
// and the whole-inventory price update. The two tax rates of a level are added, never
// compounded. Every function is plain double arithmetic; a division that has no result
// (a zero cost, rates adding up to -100) gives nullopt and the caller leaves its target
// as it was.
namespace PriceFormulas {

// Price including tax from the price excluding tax: excl x (1 + (t1 + t2) / 100).
double inclFromExcl(double excl, double tax1, double tax2);
// Price excluding tax from the price including tax.
std::optional<double> exclFromIncl(double incl, double tax1, double tax2);
// Profit percentage of a price over the cost: (price / cost - 1) x 100.
std::optional<double> profit(double price, double cost);
// Price excluding tax from the cost and a profit percentage: cost x (1 + profit / 100).
double priceFromProfit(double cost, double profit);

enum class Level { A, B, C, Special };
// The AutoPrice mark-up of level B, C or Special for a price category: the setting
// `AutoPriceMarginsB/C/Special` 1 to 5. A category outside 1 to 5 has no mark-up
// (nullopt); a category text that is no number counts as category 1.
std::optional<double> autoFillMarkUp(App& app, Level level, const QString& priceCategory);

// The stored fields of each level.
struct LevelFields
{
    const char* excl;
    const char* incl;
    const char* margin;
    const char* tax1;
    const char* tax2;
};
const LevelFields& fieldsOf(Level level);

// The result of recomputing every item's prices from its cost, profits and rates.
struct UpdateResult
{
    int updated = 0;         // records whose new prices were stored
    int withoutCost = 0;     // records passed over: their cost is empty or no number
    int failed = 0;          // records that could not be stored
};

// Recomputes the eight prices of every record of `table` from `Cost`, the four margins
// and the eight tax rates, in one transaction. A record whose cost is empty or not a
// number is passed over (its prices would otherwise all become 0 and the item sell for
// nothing). Throws DbError when the work cannot be done at all (nothing is changed).
UpdateResult recomputeAllPrices(Database& db, const QString& table = QStringLiteral("Inventory"));

} // namespace PriceFormulas

} // namespace qv
