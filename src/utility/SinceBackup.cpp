/*
 * Tells, before a restore, which tables it puts back and which sales and stock counts made since
 * the backup it undoes. planRestore sorts the ticked kinds by where they come back from;
 * sinceBackupOf takes that plan, reads the backup's figures and the shop's present data, and has
 * sinceBackup compare the two. describe then words the result for the question. The databases are
 * only read with SELECTs here, and a figure that could not be read stays unknown instead of
 * passing for zero.
 */
#include "utility/SinceBackup.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "utility/Maintenance.h"
#include "utility/ServerMaintenance.h"
#include "utility/UtilityServer.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>

#include <cmath>
#include <memory>

namespace qv::Maintenance {

namespace {

// The question's words.
constexpr int TablesPutBackText = 2810;
// This text and the next take three values in order: the number of sales, the first sale number
// and the last.
constexpr int SalesKeptText = 2811;
constexpr int SalesGoText = 2812;
constexpr int CountsGoBackText = 2813;
// Takes the item, its count now, the backup's count and the quantity sold; CountText takes the
// first three.
constexpr int CountWithSalesText = 2814;
constexpr int CountText = 2815;
constexpr int MoreCountsText = 2816;
constexpr int SaleKeptText = 2825; // the same of a single sale
constexpr int SaleGoesText = 2826;

// So many items are named one by one; the rest are counted.
constexpr int NamedCounts = 12;

// An item as a sale line names it: by its name, without regard to case (the line's stock
// number is the code it was scanned by, which may be the barcode).
QString itemKey(const QString& item)
{
    // Items that differ only in case or outer spaces share a key, so " Cola" and "cola" add up to
    // one sold quantity.
    return item.trimmed().toLower();
}

// An item of the inventory, told from the others by its stock number and its name.
QString itemKey(const QString& stockNo, const QString& item)
{
    // The separator keeps the two parts apart: without it, stock number "1" with item "2x" and
    // stock number "12" with item "x" would both give "12x".
    return stockNo.trimmed().toLower() + QChar(0x1f) + item.trimmed().toLower();
}

} // namespace

// On a server shop without the web update, ticking Stock and Prefs gives fromServer = Stock, Prefs
// and fromFolder = Prefs. With onServer false or webUpdate true, fromServer stays empty and the
// ticked kinds all come from the folder.
RestorePlan planRestore(bool onServer, bool webUpdate, const QString& backupFolder, const QList<DataFile>& ticked)
{
    RestorePlan plan;
    plan.sharedOnServer = onServer;
    for (DataFile kind : ticked) {
        const bool shared = kind == DataFile::Stock || kind == DataFile::Customer || kind == DataFile::Sales
                            || kind == DataFile::LocalTmp || kind == DataFile::Prefs;
        if (onServer && !webUpdate && shared)
            plan.fromServer << kind;
        // Looks at what the step above has just added, so it must come after it.
        if (!plan.fromServer.contains(kind) || kind == DataFile::Prefs)
            plan.fromFolder << kind;
    }
    const QString file = findCaseInsensitive(backupFolder, ServerMaintenance::backupFileName());
    // serverBackup stays empty when the folder holds no such file, whether or not the plan needs
    // one.
    if (QFileInfo(file).isFile())
        plan.serverBackup = file;
    return plan;
}

BackupFigures folderFigures(const QString& backupFolder)
{
    BackupFigures out;
    const auto open = [&](DataFile file) -> std::unique_ptr<Database> {
        const QString path = findCaseInsensitive(backupFolder, databaseName(file));
        if (!QFileInfo(path).isFile())
            return {};
        return Database::readOnly(path);
    };
    // Stock and sales are read in separate try blocks, so a failure in one leaves the other's
    // figures usable.
    try {
        if (const std::unique_ptr<Database> stock = open(DataFile::Stock); stock && stock->hasTable(QStringLiteral("Inventory"))) {
            QSqlQuery q = stock->exec(QStringLiteral("SELECT \"StockNo\", \"Item\", \"StockCount\" FROM \"Inventory\" ORDER BY rowid"));
            while (nextRow(q))
                out.inventory << BackupFigures::Item{q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble()};
            out.inventoryKnown = true;
        }
    } catch (const DbError&) {
        // Rows read before the failure are dropped too, so that a partial inventory is never
        // compared as if it were whole.
        out.inventory.clear();
        out.inventoryKnown = false;
    }
    try {
        // An empty Summary gives 0, so that all sales numbered above 0 count as made since the
        // backup. A missing file or table leaves lastSale unset, and then no sales are compared.
        if (const std::unique_ptr<Database> sales = open(DataFile::Sales); sales && sales->hasTable(QStringLiteral("Summary")))
            out.lastSale = sales->scalar(QStringLiteral("SELECT COALESCE(max(\"RefNumber\"), 0) FROM \"Summary\"")).toLongLong();
    } catch (const DbError&) {
        out.lastSale.reset();
    }
    return out;
}

SinceBackup sinceBackup(const BackupFigures& backup, Database* stock, Database* sales, bool stockBack, bool salesBack)
{
    SinceBackup out;
    out.salesGo = salesBack;
    // What the sales since the backup sold of each item.
    QHash<QString, double> sold;
    const bool salesKnown = sales && backup.lastSale.has_value();
    if (salesKnown) {
        // A sale number found in several rows counts once: rows 101, 101 and 102 give two sales,
        // the first 101 and the last 102. With no match the count is 0 and the NULL minimum and
        // maximum read as 0.
        QSqlQuery q = sales->exec(QStringLiteral("SELECT count(DISTINCT \"RefNumber\"), min(\"RefNumber\"), max(\"RefNumber\") "
                                                 "FROM \"Summary\" WHERE \"RefNumber\" > ?"),
                                  {*backup.lastSale});
        if (nextRow(q)) {
            out.sales = q.value(0).toLongLong();
            out.firstSale = q.value(1).toLongLong();
            out.lastSale = q.value(2).toLongLong();
        }
        // The quantities sold only explain stock counts that go back, so the lines are not read
        // when the inventory stays.
        if (stockBack) {
            QSqlQuery lines = sales->exec(QStringLiteral("SELECT \"Description\", \"Quantity\" FROM \"Transactions\" "
                                                         "WHERE \"RefNumber\" > ?"),
                                          {*backup.lastSale});
            while (nextRow(lines))
                sold[itemKey(lines.value(0).toString())] += lines.value(1).toDouble();
        }
    }
    // Only the sales the restore takes away, or whose stock it takes back, are its to tell.
    if (!salesBack && !stockBack)
        out.sales = 0;
    if (stockBack && stock && backup.inventoryKnown) {
        QHash<QString, double> before;
        for (const BackupFigures::Item& i : backup.inventory)
            before.insert(itemKey(i.stockNo, i.item), i.count);
        QSqlQuery q = stock->exec(QStringLiteral("SELECT \"StockNo\", \"Item\", \"StockCount\" FROM \"Inventory\" ORDER BY rowid"));
        while (nextRow(q)) {
            const QString key = itemKey(q.value(0).toString(), q.value(1).toString());
            // An item added since the backup has no earlier count to go back to. One removed since
            // is not listed either, as the loop walks the present inventory.
            const auto was = before.constFind(key);
            if (was == before.constEnd())
                continue;
            const double now = q.value(2).toDouble();
            // Counts are doubles, so a difference that is only rounding, as between 0.1 + 0.2 and
            // 0.3, is no change.
            if (std::abs(now - *was) < 1e-9)
                continue;
            // With 10 in the backup, 3 sold since and 7 now, the entry holds now 7, backedUp 10
            // and sold 3. sold left unset means the sales are unknown; 0 means that no line sold
            // the item.
            SinceBackup::Count c{q.value(1).toString(), now, *was, {}};
            if (salesKnown)
                c.sold = sold.value(itemKey(q.value(1).toString()));
            out.counts << c;
        }
        // Sales that moved no count going back are the restore's to tell only when it
        // takes them away.
        if (!salesBack && out.counts.isEmpty())
            out.sales = 0;
    }
    return out;
}

SinceBackup sinceBackupOf(App& app, const RestorePlan& plan, const Restore& restore, const QString& backupFolder,
                          const QStringList& unusable, const std::optional<ServerAddress>& server,
                          const ServerMaintenance::Watch& watch)
{
    QStringList tables;
    for (DataFile kind : plan.fromServer) {
        for (const TableDef* def : Schema::instance().tablesOf(kind))
            if (sharedByTills(def->name) && !tables.contains(def->name))
                tables << def->name;
    }
    // A kind can stand in both lists, as Prefs does, so the tables named above are checked for and
    // not named twice.
    for (DataFile kind : plan.fromFolder) {
        // A damaged file comes back with every row of it that can still be read: what it
        // loses is told after the restore, by what could not be read.
        if (unusable.contains(app.data().localPath(kind)))
            continue;
        for (const QString& table : restore.tables(kind, plan.sharedOnServer))
            if (!tables.contains(table))
                tables << table;
    }
    const bool stockBack = plan.fromServer.contains(DataFile::Stock) || plan.fromFolder.contains(DataFile::Stock);
    const bool salesBack = plan.fromServer.contains(DataFile::Sales) || plan.fromFolder.contains(DataFile::Sales);
    SinceBackup since;
    if (stockBack || salesBack) {
        // One source serves both figures: planRestore sends Stock and Sales to the same side
        // whenever both are ticked.
        const bool onServer = plan.fromServer.contains(DataFile::Stock) || plan.fromServer.contains(DataFile::Sales);
        BackupFigures figures;
        // These own the opened files and must outlive the raw pointers below, which sinceBackup
        // reads through. On the server both pointers share one connection, which is not owned
        // here.
        std::unique_ptr<Database> stockFile;
        std::unique_ptr<Database> salesFile;
        Database* stock = nullptr;
        Database* sales = nullptr;
        try {
            if (onServer && server) {
                // When the backup's figures can't be had, both pointers stay null and sinceBackup
                // compares nothing.
                if (ServerMaintenance::backupFigures(plan.serverBackup, figures, watch)) {
                    stock = sales = &UtilityServer::connect(app, *server);
                }
            } else {
                figures = folderFigures(backupFolder);
                const auto open = [&](DataFile file) -> std::unique_ptr<Database> {
                    const QString path = app.data().localPath(file);
                    // A null database makes sinceBackup skip that half of the comparison, while
                    // the other file is still compared.
                    if (unusable.contains(path) || !QFileInfo(path).isFile())
                        return {};
                    return Database::readOnly(path);
                };
                stockFile = open(DataFile::Stock);
                salesFile = open(DataFile::Sales);
                stock = stockFile.get();
                sales = salesFile.get();
            }
            since = sinceBackup(figures, stock, sales, stockBack, salesBack);
        } catch (const DbError& e) {
            // The question is asked all the same, naming the tables.
            qCWarning(databaseFailures).noquote() << e.message();
            since = {};
        }
    }
    // Set last, because sinceBackup returns a fresh result and the failure path clears it: either
    // would lose the names.
    since.tables = tables;
    return since;
}

// Starts with the tables, then adds a paragraph for the sales and one for the counts, each left
// out when it has nothing to tell.
QString describe(App& app, const SinceBackup& since)
{
    const QChar symbol = NumberText::decimalSymbolFrom(app.settings().text(QStringLiteral("DecimalSymbol")));
    const auto number = [&](double v) { return NumberText::general(v, symbol); };
    QString text = app.text(TablesPutBackText) + QLatin1Char('\n') + since.tables.join(QStringLiteral(", "));
    if (since.sales == 1)
        text += QStringLiteral("\n\n") + app.text(since.salesGo ? SaleGoesText : SaleKeptText).arg(since.firstSale);
    else if (since.sales > 1)
        text += QStringLiteral("\n\n")
                + app.text(since.salesGo ? SalesGoText : SalesKeptText)
                      .arg(QString::number(since.sales), QString::number(since.firstSale), QString::number(since.lastSale));
    if (!since.counts.isEmpty()) {
        text += QStringLiteral("\n\n") + app.text(CountsGoBackText);
        for (int i = 0; i < since.counts.size() && i < NamedCounts; ++i) {
            // The values go into one arg call: chained calls would also replace a "%1" or "%2"
            // occurring in an item's name.
            const SinceBackup::Count& c = since.counts.at(i);
            text += QLatin1Char('\n');
            if (c.sold && std::abs(*c.sold) > 1e-9)
                text += app.text(CountWithSalesText).arg(c.item, number(c.now), number(c.backedUp), number(*c.sold));
            else
                text += app.text(CountText).arg(c.item, number(c.now), number(c.backedUp));
        }
        // With 15 counts, 12 are named and this line says 3 more.
        if (since.counts.size() > NamedCounts)
            text += QLatin1Char('\n') + app.text(MoreCountsText).arg(since.counts.size() - NamedCounts);
    }
    return text;
}

} // namespace qv::Maintenance
