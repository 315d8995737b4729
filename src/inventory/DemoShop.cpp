/*
 * Writes a small shop into a data set that has no items yet, in an order the steps depend on. The
 * tables are created first, then the item count decides whether to go on. Group titles, colours
 * and items go through one transaction on one database, each item's cost, lower prices, taxes and
 * margins being worked out from its price at level A. Settings and the Global record are changed
 * only after that commit, so a shop that already has items keeps its own.
 */
#include "inventory/DemoShop.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/Settings.h"
#include "platform/Database.h"

#include <cmath>

namespace qv {

namespace {

// One row of the demo list. What is not held here, such as the cost, the other price levels and
// the tax-exempt flags, is derived from these values when the row is inserted.
struct DemoItem
{
    const char* group;
    const char* barcode;
    const char* stockNo;
    const char* name;
    double price; // level A, excluding tax
    double taxRate;
    double stock;
    bool special = false;
};

// Rounds to whole cents, so that prices are stored as they can be charged: 1.71 with 10 % tax is
// 1.881 and becomes 1.88.
double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// The demo items' minimum stock, reorder level, profit of price A over the cost and usual
// tax rate; the settings of a new item follow them.
constexpr double kDemoMinStock = 10;
constexpr double kDemoReorder = 20;
constexpr double kDemoProfit = 150;
constexpr double kDemoTaxRate = 10;

// The profit in percent of the cost: a price of 1.80 over a cost of 0.72 is 2.5 times the cost, so
// 150. A cost of 0 gives 0 instead of a division by zero.
double profit(double price, double cost)
{
    return cost == 0 ? 0 : (price / cost - 1) * 100;
}

} // namespace

// Exceptions from the database calls are not caught here and go on to the caller.
bool fillDemoShop(App& app)
{
    // Must come before the count below, which needs the Inventory table to exist.
    app.data().createAll();
    // The items and groups go where the tills read them: on the shop's server while the
    // station is settled there, else into the data folder's own file.
    Database& stock = serverOrOwnDatabaseFor(app, QStringLiteral("Inventory"));
    // A single existing item is enough to stop, before anything is written to the groups, the
    // items or the settings.
    if (stock.scalar(QStringLiteral("SELECT COUNT(*) FROM \"Inventory\"")).toInt() > 0)
        return false;

    // This list and the two colour lists are read with the same index, so their order and length
    // must stay the same: Coffee is entry 0 in all three, with text colour 15 and button colour 4.
    const QStringList groups{QStringLiteral("Coffee"), QStringLiteral("Tea"), QStringLiteral("Bakery"),
                             QStringLiteral("Snacks"), QStringLiteral("Drinks")};
    // Palette indexes: text colour, button colour ("100" = the window's own colour).
    const QStringList textColours{QStringLiteral("15"), QStringLiteral("0"), QStringLiteral("0"),
                                  QStringLiteral("0"), QStringLiteral("15")};
    const QStringList buttonColours{QStringLiteral("4"), QStringLiteral("10"), QStringLiteral("14"),
                                    QStringLiteral("100"), QStringLiteral("1")};

    // The group of an item must be spelled as in the list of groups above, because that text is
    // what ties the item to its button. A tax rate of 0 also marks the item as tax exempt at all
    // four price levels.
    static const DemoItem items[] = {
        {"Coffee", "4000000000013", "C001", "Espresso", 1.80, 10, 200},
        {"Coffee", "4000000000020", "C002", "Double Espresso", 2.60, 10, 200},
        {"Coffee", "4000000000037", "C003", "Cappuccino", 2.90, 10, 150, true},
        {"Coffee", "4000000000044", "C004", "Latte", 3.10, 10, 150},
        {"Coffee", "4000000000051", "C005", "Flat White", 3.20, 10, 120},
        {"Coffee", "4000000000068", "C006", "Americano", 2.40, 10, 180},
        {"Tea", "4000000000112", "T001", "English Breakfast", 2.00, 10, 90},
        {"Tea", "4000000000129", "T002", "Earl Grey", 2.10, 10, 90},
        {"Tea", "4000000000136", "T003", "Green Tea", 2.10, 10, 80},
        {"Tea", "4000000000143", "T004", "Peppermint", 2.00, 10, 60},
        {"Tea", "4000000000150", "T005", "Chai Latte", 3.00, 10, 50, true},
        {"Bakery", "4000000000211", "B001", "Croissant", 2.20, 0, 40},
        {"Bakery", "4000000000228", "B002", "Pain au Chocolat", 2.50, 0, 35},
        {"Bakery", "4000000000235", "B003", "Blueberry Muffin", 2.80, 0, 30, true},
        {"Bakery", "4000000000242", "B004", "Banana Bread", 3.00, 0, 20},
        {"Bakery", "4000000000259", "B005", "Cinnamon Roll", 2.90, 0, 25},
        {"Snacks", "4000000000310", "S001", "Crisps Salted", 1.20, 10, 100},
        {"Snacks", "4000000000327", "S002", "Crisps Chilli", 1.20, 10, 100},
        {"Snacks", "4000000000334", "S003", "Chocolate Bar", 1.50, 10, 80},
        {"Snacks", "4000000000341", "S004", "Granola Bar", 1.70, 10, 60},
        {"Drinks", "4000000000419", "D001", "Still Water", 1.00, 10, 120},
        {"Drinks", "4000000000426", "D002", "Sparkling Water", 1.10, 10, 120},
        {"Drinks", "4000000000433", "D003", "Orange Juice", 2.30, 10, 60},
        {"Drinks", "4000000000440", "D004", "Apple Juice", 2.30, 10, 60},
        // Two items under one barcode: scanning it offers the "Select Item" chooser.
        {"Drinks", "4000000000501", "D005", "Cola Can", 1.40, 10, 96},
        {"Drinks", "4000000000501", "D006", "Cola Zero Can", 1.40, 10, 96},
    };

    // Covers the groups and the items together, so that neither is committed without the other.
    Transaction tx(stock);
    QStringList assignments;
    QVariantList params;
    // Adds three assignments and three parameters per group in the same order, since the question
    // marks are filled by position. Only the title field has a padded number: the first group
    // writes Group01, TextColor1 and ButtonColor1. Groups 6 to 40 are not touched.
    for (int i = 0; i < groups.size(); ++i) {
        const QString n = QString::number(i + 1);
        assignments << QStringLiteral("\"Group%1\" = ?").arg(i + 1, 2, 10, QLatin1Char('0'))
                    << QStringLiteral("\"TextColor%1\" = ?").arg(n) << QStringLiteral("\"ButtonColor%1\" = ?").arg(n);
        params << groups[i] << textColours[i] << buttonColours[i];
    }
    // Needs no WHERE clause, as Groups holds one record. An UPDATE creates no row, so that record
    // must be there already.
    stock.exec(QStringLiteral("UPDATE \"Groups\" SET ") + assignments.join(QStringLiteral(", ")), params);

    // For Espresso at 1.80, levels B, C and special become 1.71, 1.62 and 1.44, the cost 0.72, and
    // the four margins 150, 137.5, 125 and 100. With 200 in stock the stock value is 144.
    for (const DemoItem& it : items) {
        const double a = it.price;
        const double b = round2(a * 0.95);
        const double c = round2(a * 0.90);
        const double s = round2(a * 0.80);
        // The factor from a price without tax to one with it: 1.1 for a rate of 10, and 1 for the
        // untaxed bakery items.
        const double k = 1.0 + it.taxRate / 100.0;
        const double cost = round2(a * 0.4); // a profit of 150 % (kDemoProfit)
        // The 32 values are bound by position and must follow the column list exactly. CommonBC is
        // 1 just for the two items under 4000000000501; the goods-in window reads that flag to
        // decide whether to offer its chooser.
        stock.exec(QStringLiteral(
                       "INSERT INTO \"Inventory\" (\"Group\", \"BarcodeNo\", \"StockNo\", \"Item\", \"Cost\", \"Unit\", "
                       "\"StockCount\", \"LowStockAlarm\", \"Reorder\", \"StockValue\", \"Special\", \"CommonBC\", "
                       "\"PriceExclTax\", \"PriceInclTax\", \"PriceExclTaxB\", \"PriceInclTaxB\", \"PriceExclTaxC\", "
                       "\"PriceInclTaxC\", \"SpecExcl\", \"SpecIncl\", \"TaxRate\", \"TaxRateB\", \"TaxRateC\", "
                       "\"TaxRateS\", \"TaxExempt\", \"TaxExemptB\", \"TaxExemptC\", \"TaxExemptSpec\", "
                       "\"Margin\", \"MarginB\", \"MarginC\", \"SpecMargin\") "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?)"),
                   {QString::fromUtf8(it.group), QString::fromUtf8(it.barcode), QString::fromUtf8(it.stockNo),
                    QString::fromUtf8(it.name), cost, QStringLiteral("each"), it.stock, kDemoMinStock, kDemoReorder,
                    round2(it.stock * a * 0.4), it.special ? 1 : 0,
                    QByteArray(it.barcode) == "4000000000501" ? 1 : 0, a, round2(a * k), b, round2(b * k), c,
                    round2(c * k), s, round2(s * k), it.taxRate, it.taxRate, it.taxRate, it.taxRate,
                    it.taxRate == 0 ? 1 : 0, it.taxRate == 0 ? 1 : 0, it.taxRate == 0 ? 1 : 0,
                    it.taxRate == 0 ? 1 : 0, profit(a, cost), profit(b, cost), profit(c, cost), profit(s, cost)});
    }
    tx.commit();

    // A new item starts as the shop's own items are: their tax, minimum stock, reorder level
    // and profit.
    Settings& defaults = app.settings();
    // Fills DefaultTax1Rates1 to DefaultTax1Rates4 with the same rate of 10, although the bakery
    // items above are untaxed.
    for (int level = 1; level <= 4; ++level)
        defaults.setValue(QStringLiteral("DefaultTax1Rates%1").arg(level), kDemoTaxRate);
    defaults.setValue(QStringLiteral("DefaultMinStock"), kDemoMinStock);
    defaults.setValue(QStringLiteral("DefaultReorderLevel"), kDemoReorder);
    defaults.setValue(QStringLiteral("DefaultProfitPercent"), kDemoProfit);
    defaults.store(QStringLiteral("Global3"));

    // The colour touch screen with coloured buttons, opened at start.
    Settings& set = app.settings();
    set.setValue(QStringLiteral("AllowColourButtons"), true);
    set.setValue(QStringLiteral("StartupMode"), QStringLiteral("TouchScreen"));
    set.setValue(QStringLiteral("InventoryLevelsOn"), true); // sales take stock
    set.store(QStringLiteral("Global3"));
    set.setValue(QStringLiteral("ColourTouchScreenOn"), true);
    set.store(QStringLiteral("Local"));
    // Back to the touch screen after each accepted line rather than to the journal.
    Database& shared = serverOrOwnDatabaseFor(app, QStringLiteral("Global"));
    // Has no WHERE clause either, so it applies to whatever rows Global holds.
    shared.exec(QStringLiteral("UPDATE \"Global\" SET \"AutoReturn\" = 1"));
    return true;
}

} // namespace qv
