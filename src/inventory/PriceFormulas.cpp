#include "inventory/PriceFormulas.h"

#include "core/data/App.h"
#include "core/data/Settings.h"
#include "platform/Database.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace qv::PriceFormulas {

double inclFromExcl(double excl, double tax1, double tax2)
{
    return excl * (1 + (tax1 + tax2) / 100);
}

std::optional<double> exclFromIncl(double incl, double tax1, double tax2)
{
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
    return cost * (1 + profitPercent / 100);
}

std::optional<double> autoFillMarkUp(App& app, Level level, const QString& priceCategory)
{
    if (level == Level::A)
        return std::nullopt;
    bool ok = false;
    double category = priceCategory.trimmed().toDouble(&ok);
    if (!ok)
        category = 1;
    if (category != std::floor(category) || category < 1 || category > 5)
        return std::nullopt;
    const char* series = level == Level::B ? "AutoPriceMarginsB" : level == Level::C ? "AutoPriceMarginsC" : "AutoPriceMarginsSpecial";
    return app.settings().number(QLatin1String(series) + QString::number(int(category)));
}

const LevelFields& fieldsOf(Level level)
{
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


UpdateResult recomputeAllPrices(Database& db, const QString& table)
{
    const QString t = quoteIdentifier(table);
    const Level levels[] = {Level::A, Level::B, Level::C, Level::Special};
    QStringList reads{QStringLiteral("rowid"), QStringLiteral("\"Cost\"")};
    QStringList writes;
    for (Level l : levels) {
        const LevelFields& f = fieldsOf(l);
        reads << quoteIdentifier(QLatin1String(f.margin)) << quoteIdentifier(QLatin1String(f.tax1))
              << quoteIdentifier(QLatin1String(f.tax2));
        writes << quoteIdentifier(QLatin1String(f.excl)) + QStringLiteral(" = ?")
               << quoteIdentifier(QLatin1String(f.incl)) + QStringLiteral(" = ?");
    }

    UpdateResult result;
    Transaction tx(db);
    QSqlQuery read = db.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(reads.join(QStringLiteral(", ")), t));
    QSqlQuery write(db.handle());
    if (!write.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(t, writes.join(QStringLiteral(", ")))))
        throw DbError(write.lastError().text());
    while (read.next()) {
        const std::optional<double> cost = storedNumber(read.value(1));
        if (!cost) {
            ++result.withoutCost;
            continue;
        }
        for (int i = 0; i < 4; ++i) {
            const double margin = storedNumber(read.value(2 + 3 * i)).value_or(0);
            const double tax1 = storedNumber(read.value(3 + 3 * i)).value_or(0);
            const double tax2 = storedNumber(read.value(4 + 3 * i)).value_or(0);
            const double excl = priceFromProfit(*cost, margin);
            write.bindValue(2 * i, excl);
            write.bindValue(2 * i + 1, inclFromExcl(excl, tax1, tax2));
        }
        write.bindValue(8, read.value(0));
        if (write.exec() && write.numRowsAffected() == 1)
            ++result.updated;
        else
            ++result.failed;
    }
    tx.commit();
    return result;
}

} // namespace qv::PriceFormulas
