/*
 * Reads the whole inventory into memory, applies a scenario's passes to it one after another, then
 * writes each row back. passes() turns a scenario code into pass names, and run() compares those
 * names to choose a formula for the item or for each selected price level. Values are optional
 * numbers: an input that is missing or not numeric makes a computation fail, which keeps the old
 * value and adds to a count. The reading, the passes and the writing share one order of columns,
 * so a field added or moved has to change in all of them.
 */
#include "utility/PriceRecalc.h"

#include "platform/Database.h"
#include "platform/NumberText.h"
#include "platform/Statement.h"
#include "platform/MoneyRounding.h"

#include <array>
#include <cmath>
#include <optional>

namespace qv::PriceRecalc {

namespace {

using Value = std::optional<double>;

// Column names of one price level. The order of the five is repeated where run() builds the column
// list, reads a row and gathers the values to write.
struct LevelFields
{
    const char* excl;
    const char* incl;
    const char* tax1;
    const char* tax2;
    const char* margin;
};

// The index of a row here is the number of the level in Levels: A is 0, B 1, C 2 and Special 3.
// run() converts between the two by a plain cast.
constexpr std::array<LevelFields, 4> Fields{{
    {"PriceExclTax", "PriceInclTax", "TaxRate", "Tax2Rate", "Margin"},
    {"PriceExclTaxB", "PriceInclTaxB", "TaxRateB", "Tax2RateB", "MarginB"},
    {"PriceExclTaxC", "PriceInclTaxC", "TaxRateC", "Tax2RateC", "MarginC"},
    {"SpecExcl", "SpecIncl", "TaxRateS", "Tax2RateS", "SpecMargin"},
}};

// The numbers of one level while the passes run; an empty one was null or not a number when read.
struct Level
{
    Value excl, incl, tax1, tax2, margin;
};

// One inventory row in memory. Cost and stock value belong to the item as a whole, while prices,
// rates and margins exist once per level.
struct Item
{
    qint64 rowid = 0;
    Value cost, stockCount, stockValue;
    std::array<Level, 4> levels;
    // The stored values as read (cost, stock value, then each level's five fields).
    QVariantList stored;
};

Value number(const QVariant& v)
{
    // Null, text that does not convert and non-finite numbers all become an empty value, so the
    // formulas have one case to test. Text such as "12.5" does convert and counts as a number.
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// Format for margins and for the excl price worked out from cost, used in place of the shop's
// money format so that later passes start from a finer value.
const QString NineDecimals = QStringLiteral("0.000000000");

} // namespace

QStringList passes(const QString& code)
{
    // The names are matched as strings in run(), where an unknown name would do nothing and raise
    // no error. Order carries meaning: A2 first takes an unrounded excl price from the new incl
    // price, derives the cost from it, and then computes the excl price again, rounded, before the
    // margin. With incl 121, rate 21 and margin 25 that gives excl 100, cost 80 and margin 25.
    static const QHash<QString, QStringList> table{
        {QStringLiteral("A1"), {"SPIT", "SPETCalculated", "MarginCalculated"}},
        {QStringLiteral("A2"),
         {"SPIT", "SPETCalculatedUnrounded", "CostPriceCalculated", "StockValueCalculated", "SPETCalculated",
          "MarginCalculated"}},
        {QStringLiteral("B1"), {"SPET", "SPITCalculated", "MarginCalculated"}},
        {QStringLiteral("B2"), {"SPET", "SPITCalculated", "CostPrice", "StockValueCalculated", "MarginCalculated"}},
        {QStringLiteral("C1"), {"Tax1", "SPITCalculated", "MarginCalculated"}},
        {QStringLiteral("C2"), {"Tax1", "SPETCalculated", "MarginCalculated"}},
        {QStringLiteral("D1"), {"Tax2", "SPITCalculated", "MarginCalculated"}},
        {QStringLiteral("D2"), {"Tax2", "SPETCalculated", "MarginCalculated"}},
        {QStringLiteral("E1"), {"Margin", "SPETCalculatedFromCost", "SPITCalculated"}},
        {QStringLiteral("F1"),
         {"CostPrice", "SPETCalculatedFromCost", "SPITCalculated", "StockValueCalculated", "MarginCalculated"}},
        {QStringLiteral("F2"), {"CostPrice", "StockValueCalculated", "MarginCalculated"}},
    };
    return table.value(code);
}

Result run(Database& stock, const QString& code, Levels levels, double m, const QString& moneyFormat,
           const std::function<void(qint64, qint64)>& progress)
{
    Result result;
    const QStringList order = passes(code);
    // An unknown code ends here, before any transaction is opened.
    if (order.isEmpty()) {
        result.error = QStringLiteral("no scenario %1").arg(code);
        return result;
    }
    // Positions count from here on: rowid is 0, Cost 1, StockCount 2, StockValue 3, and the level
    // fields start at 4. The reading loop below uses these numbers directly.
    QStringList columns{QStringLiteral("rowid"), QStringLiteral("Cost"), QStringLiteral("StockCount"),
                        QStringLiteral("StockValue")};
    for (const LevelFields& f : Fields)
        columns << QLatin1String(f.excl) << QLatin1String(f.incl) << QLatin1String(f.tax1) << QLatin1String(f.tax2)
                << QLatin1String(f.margin);
    QStringList quoted;
    for (const QString& c : columns)
        quoted << (c == QLatin1String("rowid") ? c : quoteIdentifier(c));

    auto money = [&](double v) { return MoneyRounding::toFormat(v, moneyFormat); };
    auto nine = [&](double v) { return MoneyRounding::toFormat(v, NineDecimals); };
    // True for every level under All, otherwise just for the level whose number matches. Cost and
    // stock value passes do not ask it, so they change the item whichever level was chosen.
    auto active = [&](int level) { return levels == Levels::All || int(levels) == level; };

    try {
        Transaction t(stock);
        // All rows are held at once because a pass goes over every item before the next begins.
        // The inner block ends the SELECT before the UPDATE is prepared on the same table.
        QList<Item> items;
        {
            Statement q(stock, QStringLiteral("SELECT %1 FROM \"Inventory\" ORDER BY rowid").arg(quoted.join(QLatin1Char(','))));
            const StatementRowsDropped dropped(q);
            while (q.step()) {
                Item it;
                it.rowid = q.int64(0);
                it.cost = number(q.value(1));
                it.stockCount = number(q.value(2));
                it.stockValue = number(q.value(3));
                for (int l = 0; l < 4; ++l) {
                    Level& v = it.levels[l];
                    // Four leading columns and five per level: level C, number 2, starts at 4 + 5
                    // * 2 = 14, which is PriceExclTaxC.
                    const int b = 4 + 5 * l;
                    v.excl = number(q.value(b));
                    v.incl = number(q.value(b + 1));
                    v.tax1 = number(q.value(b + 2));
                    v.tax2 = number(q.value(b + 3));
                    v.margin = number(q.value(b + 4));
                }
                // StockCount is skipped here since it is never written. The order has to match
                // `now` in the writing loop, which pairs the two lists by index.
                it.stored << q.value(1) << q.value(3);
                for (int i = 4; i < columns.size(); ++i)
                    it.stored << q.value(i);
                items << it;
            }
        }
        // Each pass reads what the pass before it stored, so they run one after another
        // over every item; a value that cannot be computed keeps the field as it was.
        qint64 left = 0;
        // Stores a usable result, or keeps the field and counts it. The count goes by computation
        // and not by field: under A2 a level without an incl price adds one in SPIT and one more
        // in each of the two excl passes.
        auto set = [&](Value& field, Value computed) {
            if (computed && std::isfinite(*computed))
                field = computed;
            else
                ++left;
        };
        // The two rates are added, not compounded: 5 and 8 give 13. An empty second rate counts as
        // 0, but without the first rate there is no tax figure and the price passes that need it
        // leave their field alone.
        auto tax = [](const Level& v) -> Value {
            if (!v.tax1)
                return std::nullopt;
            return *v.tax1 + v.tax2.value_or(0.0);
        };
        for (const QString& pass : order) {
            for (Item& it : items) {
                if (pass == QLatin1String("CostPrice")) {
                    set(it.cost, it.cost ? Value(money(*it.cost * m)) : std::nullopt);
                    continue;
                }
                // Uses the cost as it stands now, so a scenario that changes the cost has to list
                // this pass after it.
                if (pass == QLatin1String("StockValueCalculated")) {
                    set(it.stockValue, it.cost && it.stockCount ? Value(money(*it.cost * *it.stockCount)) : std::nullopt);
                    continue;
                }
                if (pass == QLatin1String("CostPriceCalculated")) {
                    // The cost comes from exactly one level: A for "All".
                    const int l = levels == Levels::All ? 0 : int(levels);
                    const Level& v = it.levels[l];
                    // Margin is a markup on cost, so excl 100 at margin 25 gives 100 / 1.25 = 80.
                    // A margin of -100 would make the divisor zero; c then stays empty and the old
                    // cost is kept.
                    Value c;
                    if (v.excl && v.margin && 1 + *v.margin / 100 != 0)
                        c = money(*v.excl / (1 + *v.margin / 100));
                    set(it.cost, c);
                    continue;
                }
                for (int l = 0; l < 4; ++l) {
                    if (!active(l))
                        continue;
                    Level& v = it.levels[l];
                    // Taken afresh in each pass, so the price passes after Tax1 or Tax2 see the
                    // multiplied rate.
                    const Value T = tax(v);
                    // The first names multiply the chosen quantity; the "Calculated" ones derive a
                    // field from the others. At a rate of 21, excl 100 gives incl 121, and incl
                    // 121 gives excl 100 again. The margin is (excl / cost - 1) * 100, so 125 over
                    // a cost of 100 is 25. A rate of -100 or a cost of 0 would divide by zero and
                    // leaves the field as it was. Multiplied tax rates are stored without
                    // rounding.
                    if (pass == QLatin1String("SPIT"))
                        set(v.incl, v.incl ? Value(money(*v.incl * m)) : std::nullopt);
                    else if (pass == QLatin1String("SPET"))
                        set(v.excl, v.excl ? Value(money(*v.excl * m)) : std::nullopt);
                    else if (pass == QLatin1String("Tax1"))
                        set(v.tax1, v.tax1 ? Value(*v.tax1 * m) : std::nullopt);
                    else if (pass == QLatin1String("Tax2")) {
                        // An empty tax-2 rate stays empty.
                        if (v.tax2)
                            v.tax2 = *v.tax2 * m;
                    } else if (pass == QLatin1String("Margin"))
                        set(v.margin, v.margin ? Value(nine(*v.margin * m)) : std::nullopt);
                    else if (pass == QLatin1String("SPITCalculated"))
                        set(v.incl, v.excl && T ? Value(money(*v.excl * (1 + *T / 100))) : std::nullopt);
                    else if (pass == QLatin1String("SPETCalculated"))
                        set(v.excl, v.incl && T && 1 + *T / 100 != 0 ? Value(money(*v.incl / (1 + *T / 100))) : std::nullopt);
                    else if (pass == QLatin1String("SPETCalculatedUnrounded"))
                        set(v.excl, v.incl && T && 1 + *T / 100 != 0 ? Value(*v.incl / (1 + *T / 100)) : std::nullopt);
                    else if (pass == QLatin1String("SPETCalculatedFromCost"))
                        set(v.excl, it.cost && v.margin ? Value(nine(*it.cost * (1 + *v.margin / 100))) : std::nullopt);
                    else if (pass == QLatin1String("MarginCalculated"))
                        set(v.margin, v.excl && it.cost && *it.cost != 0 ? Value(nine((*v.excl / *it.cost - 1) * 100))
                                                                          : std::nullopt);
                }
            }
        }
        // Starts at 1 to pass over rowid, which goes in the WHERE clause. StockCount is left out,
        // so a run never writes the count it read.
        QStringList sets;
        for (int i = 1; i < columns.size(); ++i) {
            if (columns[i] != QLatin1String("StockCount"))
                sets << quoted[i] + QStringLiteral(" = ?");
        }
        Statement update(stock, QStringLiteral("UPDATE \"Inventory\" SET %1 WHERE rowid = ?").arg(sets.join(QLatin1Char(','))));
        // A field no pass changed is written back as it was read: a text that is not a
        // number, which the passes could not use, must not become NULL.
        auto bind = [](const Value& v, const QVariant& before) {
            // Two empty values compare equal, so a cost stored as "n/a" is empty before and after
            // the passes and goes back as "n/a". A numeric text whose value did not change also
            // keeps its stored form.
            const Value old = number(before);
            if (v == old)
                return before;
            return v ? QVariant(*v) : QVariant();
        };
        qint64 stored = 0;
        for (const Item& it : items) {
            // Same order as `stored` and as the SET list: cost, stock value, then the five fields
            // of each level.
            QList<Value> now{it.cost, it.stockValue};
            for (const Level& v : it.levels)
                now << v.excl << v.incl << v.tax1 << v.tax2 << v.margin;
            QVariantList values;
            for (int i = 0; i < now.size(); ++i)
                values << bind(now[i], it.stored[i]);
            // Added last to fill the final placeholder, the row number in the WHERE clause.
            values << it.rowid;
            // SQL parameters count from 1, the list from 0.
            for (int i = 0; i < values.size(); ++i)
                update.bind(i + 1, values[i]);
            update.step();
            // One prepared statement serves all rows; it must be reset before the next row can be
            // bound and stepped.
            update.reset();
            ++stored;
            // Reports every thousandth row and the last one, which keeps the caller's repainting
            // rare. An empty inventory gives no report.
            if (progress && (stored % 1000 == 0 || stored == items.size()))
                progress(stored, items.size());
        }
        // Reached only when every row has been stored, and ok is set after it, so a failing commit
        // is reported as an error too.
        t.commit();
        result.ok = true;
        // Counts the rows written, including those whose values came out unchanged.
        result.records = items.size();
        result.fieldsLeft = left;
    } catch (const DbError& e) {
        // ok is still false here and the counts are still 0, so the caller has just the message to
        // show.
        result.error = e.message();
    }
    return result;
}

} // namespace qv::PriceRecalc
