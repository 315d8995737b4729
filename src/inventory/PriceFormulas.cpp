/*
 * Converts between cost, profit percentage and prices with and without tax, and applies the same
 * arithmetic to a whole inventory table. The small functions work on plain numbers, and `fieldsOf`
 * ties each price level to its columns. The bulk update reads cost, margins and rates row by row,
 * derives the price excluding tax first and the taxed price from that, and writes both back by row
 * id.
 */
#include "inventory/PriceFormulas.h"

#include "core/data/App.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "platform/Statement.h"


#include <cmath>

namespace qv::PriceFormulas {

double inclFromExcl(double excl, double tax1, double tax2)
{
    return excl * (1 + (tax1 + tax2) / 100);
}

std::optional<double> exclFromIncl(double incl, double tax1, double tax2)
{
    // Rates of 10 and 5 give 1.15, so 115 including tax becomes 100.
    const double divisor = 1 + (tax1 + tax2) / 100;
    if (divisor == 0)
        return std::nullopt;
    return incl / divisor;
}

std::optional<double> profit(double price, double cost)
{
    if (cost == 0)
        return std::nullopt;
    return (price / cost - 1) * 100;
}

double priceFromProfit(double cost, double profitPercent)
{
    // The inverse of `profit` for any cost but 0: a cost of 10 at 50 percent gives 15, and 15 over
    // 10 gives 50 again.
    return cost * (1 + profitPercent / 100);
}

std::optional<double> autoFillMarkUp(App& app, Level level, const QString& priceCategory)
{
    if (level == Level::A)
        return std::nullopt;
    bool ok = false;
    // Empty text does not parse, so it counts as category 1. Text such as 2.5 does parse and is
    // refused by the whole-number test below, which also keeps the later cast to int within 1 to
    // 5.
    double category = priceCategory.trimmed().toDouble(&ok);
    if (!ok)
        category = 1;
    if (category != std::floor(category) || category < 1 || category > 5)
        return std::nullopt;
    // The category is appended to the series name: level B with category 3 reads
    // `AutoPriceMarginsB3`.
    const char* series = level == Level::B ? "AutoPriceMarginsB" : level == Level::C ? "AutoPriceMarginsC" : "AutoPriceMarginsSpecial";
    return app.settings().number(QLatin1String(series) + QString::number(int(category)));
}

const LevelFields& fieldsOf(Level level)
{
    // The values follow the member order of `LevelFields`: excl, incl, margin, tax1, tax2. The
    // tables are static, so the returned reference stays valid.
    static const LevelFields a{"PriceExclTax", "PriceInclTax", "Margin", "TaxRate", "Tax2Rate"};
    static const LevelFields b{"PriceExclTaxB", "PriceInclTaxB", "MarginB", "TaxRateB", "Tax2RateB"};
    static const LevelFields c{"PriceExclTaxC", "PriceInclTaxC", "MarginC", "TaxRateC", "Tax2RateC"};
    static const LevelFields s{"SpecExcl", "SpecIncl", "SpecMargin", "TaxRateS", "Tax2RateS"};
    switch (level) {
    case Level::A:
        return a;
    case Level::B:
        return b;
    case Level::C:
        return c;
    case Level::Special:
        break;
    }
    return s;
}


namespace {

// A stored number as `storedNumber` reads it, straight from the statement's column: a
// number as it is (if finite), text read with ".", nothing for NULL or unreadable text.
std::optional<double> columnNumber(const Statement& s, int i)
{
    switch (s.type(i)) {
    case Statement::Type::Integer:
        return double(s.int64(i));
    case Statement::Type::Real: {
        const double d = s.real(i);
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    case Statement::Type::Null:
        return std::nullopt;
    default:
        return storedNumber(s.value(i));
    }
}

} // namespace

// Every row of a large inventory passes here, so the rows are read and written through
// two prepared statements (Qt's driver describes every column again at each step and boxes
// each value).
UpdateResult recomputeAllPrices(Database& db, const QString& table)
{
    const QString t = quoteIdentifier(table);
    const Level levels[] = {Level::A, Level::B, Level::C, Level::Special};
    // The loop below depends on this column order: 0 is the row id, 1 the cost, then margin and
    // two rates for each level, so level A has 2 to 4 and Special 11 to 13.
    QStringList reads{QStringLiteral("rowid"), QStringLiteral("\"Cost\"")};
    QStringList writes;
    for (Level l : levels) {
        const LevelFields& f = fieldsOf(l);
        reads << quoteIdentifier(QLatin1String(f.margin)) << quoteIdentifier(QLatin1String(f.tax1))
              << quoteIdentifier(QLatin1String(f.tax2));
        // Two parameters for each level, 1 to 8 in all, which leaves 9 for the row id.
        writes << quoteIdentifier(QLatin1String(f.excl)) + QStringLiteral(" = ?")
               << quoteIdentifier(QLatin1String(f.incl)) + QStringLiteral(" = ?");
    }

    UpdateResult result;
    Transaction tx(db);
    Statement& read = keptStatement(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(reads.join(QStringLiteral(", ")), t));
    const StatementRowsDropped readReset(read);
    Statement& write = keptStatement(db, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(t, writes.join(QStringLiteral(", "))));
    const StatementRowsDropped writeReset(write);
    while (read.step()) {
        const std::optional<double> cost = columnNumber(read, 1);
        // Only a cost that is no number is passed over. A stored 0 goes on and gives prices of 0.
        if (!cost) {
            ++result.withoutCost;
            continue;
        }
        for (int i = 0; i < 4; ++i) {
            // An empty margin or rate counts as 0. With a cost of 10, a margin of 50 and rates of
            // 10 and 5, the level gets 15 and 17.25. Level C (i = 2) reads columns 8 to 10 and
            // binds parameters 5 and 6.
            const double margin = columnNumber(read, 2 + 3 * i).value_or(0);
            const double tax1 = columnNumber(read, 3 + 3 * i).value_or(0);
            const double tax2 = columnNumber(read, 4 + 3 * i).value_or(0);
            const double excl = priceFromProfit(*cost, margin);
            write.bindDouble(2 * i + 1, excl);
            write.bindDouble(2 * i + 2, inclFromExcl(excl, tax1, tax2));
        }
        write.bindInt64(9, read.int64(0));
        // A row that cannot be written is counted, and the others go on. Where a failed
        // statement ends the transaction nothing is stored then, and that is said.
        bool written = false;
        try {
            write.step();
            // A statement that ran but changed no row counts as failed too.
            written = write.changes() == 1;
        } catch (const DbError&) {
            if (db.dialect().failedWriteEndsTransaction())
                throw;
        }
        // Reached after a success and after a tolerated failure alike, so the statement is ready
        // for the next row's values.
        write.reset();
        if (written)
            ++result.updated;
        else
            ++result.failed;
    }
    tx.commit();
    return result;
}

} // namespace qv::PriceFormulas
