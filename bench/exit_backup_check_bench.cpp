// The till's exit makes a full copy of every data file and reads each copy whole before it
// keeps it; a file whose copy reads back sound is vouched for at the clean end, one whose
// copy reads back damaged is marked damaged. On shops of 100,000 and 1,000,000 items
// (usage: exit_backup_check_bench [items...]) with a day's sales, this prints the exit's
// full backup, the share of it that reads every page of the copies, what noting the files
// read whole costs, and a sale's completion on the same shop (nothing of the check runs
// beside a sale). Each figure is the median of a few runs, files in the page cache.

#include "BenchSupport.h"
#include "OpenSale.h"

#include "checkout/SaleStore.h"
#include "core/Backup.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataFolderStart.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "platform/Database.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>

using namespace qv;

namespace {

// Items as a shop keeps them: names, codes, a script, supplier and the prices of every level.
void addItems(Database& stock, int items)
{
    Transaction tx(stock);
    QSqlQuery q(stock.handle());
    q.prepare(QStringLiteral(
        "INSERT INTO \"Inventory\" (\"Group\", \"Item\", \"BarcodeNo\", \"StockNo\", \"LongDescript\", \"Unit\", "
        "\"Supplier\", \"Category\", \"StockCount\", \"Cost\", \"PriceExclTax\", \"PriceInclTax\", \"TaxRate\") "
        "VALUES (?, ?, ?, ?, ?, 'each', ?, ?, 1000, 5, 10, 11, 10)"));
    const QString script = QStringLiteral("A longer description of the item as the shop writes it for its labels. ");
    for (int i = 0; i < items; ++i) {
        q.addBindValue(QStringLiteral("Group %1").arg(i % 40 + 1));
        q.addBindValue(QStringLiteral("Item %1 of the range").arg(i, 7, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("93%1").arg(i, 10, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("SN-%1").arg(i));
        q.addBindValue(script + QString::number(i));
        q.addBindValue(QStringLiteral("Supplier %1").arg(i % 500));
        q.addBindValue(QStringLiteral("Category %1").arg(i % 30));
        if (!q.exec())
            qFatal("cannot add items");
    }
    tx.commit();
}

// A day's sales stored earlier: `lines` lines under `lines / 5` numbers.
void addSales(Database& sales, int lines)
{
    Transaction tx(sales);
    QSqlQuery q(sales.handle());
    q.prepare(QStringLiteral("INSERT INTO \"Transactions\" (\"RefNumber\", \"SaleDate\", \"StockNo\", \"Description\", "
                             "\"Quantity\", \"Price\", \"TotalPrice\", \"PriceTaxed\", \"TotalPriceTaxed\") "
                             "VALUES (?, '2026-12-16 10:00:00', ?, ?, 1, 10, 10, 11, 11)"));
    for (int i = 0; i < lines; ++i) {
        q.addBindValue(i / 5 + 1);
        q.addBindValue(QStringLiteral("SN-%1").arg(i * 7919 % 100000));
        q.addBindValue(QStringLiteral("Item %1 of the range").arg(i * 7919 % 100000, 7, 10, QLatin1Char('0')));
        if (!q.exec())
            qFatal("cannot add sales");
    }
    tx.commit();
}

double checkWhole(const QString& path)
{
    sqlite3* h = nullptr;
    QElapsedTimer clock;
    clock.start();
    sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(h, "PRAGMA quick_check(5)", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return clock.nsecsElapsed() / 1e6;
}

void shop(int items)
{
    qvtest::TestApp t;
    App& a = t.app();
    addItems(t.db(DataFile::Stock), items);
    addSales(t.db(DataFile::Sales), 20000);
    a.data().closeAll();
    qint64 bytes = 0;
    for (DataFile f : DataFolderStart::allDataFiles())
        bytes += QFileInfo(a.data().localPath(f)).size();
    QTextStream(stdout) << QStringLiteral("%1 items, data files %2 MB\n").arg(items).arg(bytes / 1048576.0, 0, 'f', 1);
    const QString label = QStringLiteral("%1 items: ").arg(items);

    qvbench::Samples backup;
    qvbench::Samples checks;
    qvbench::Samples notes;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        const BackupRun done = FullBackupOnExitRoutine(a);
        backup.add(clock.nsecsElapsed() / 1e6);
        if (!done.ok())
            qFatal("the backup failed");
        double read = 0;
        for (DataFile f : DataFolderStart::allDataFiles())
            read += checkWhole(QDir(autoBackupFolder(a)).filePath(QFileInfo(a.data().localPath(f)).fileName()));
        checks.add(read);
        clock.restart();
        for (DataFile f : DataFolderStart::allDataFiles())
            DataFolderStart::noteReadWhole(a.data().localPath(f), DataFolderStart::readingBeginsNow(a.data().localPath(f)));
        notes.add(clock.nsecsElapsed() / 1e6);
    }
    qvbench::report(label + QStringLiteral("the exit's full backup, copies checked"), backup.median());
    qvbench::report(label + QStringLiteral("of which reading every page of the copies"), checks.median());
    qvbench::report(label + QStringLiteral("noting the six files read whole"), notes.median());

    qvbench::Samples sales;
    for (int run = 1; run <= 41; ++run) {
        qvbench::addOpenLines(t.db(DataFile::LocalTmp), 100000 + run, 5, items, [](int item) {
            return QStringLiteral("Item %1 of the range").arg(item, 7, 10, QLatin1Char('0'));
        });
        QElapsedTimer clock;
        clock.start();
        if (!SaleStore::store(a, qvbench::cashSale(100000 + run, 5, 20)).ok)
            qFatal("the sale was not stored");
        sales.add(clock.nsecsElapsed() / 1e6);
    }
    qvbench::report(label + QStringLiteral("a sale's completion (5 lines, cash)"), sales.median());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        if (const int n = QString::fromLocal8Bit(argv[i]).toInt(); n > 0)
            sizes.push_back(n);
    if (sizes.empty())
        sizes = {100000, 1000000};
    for (int items : sizes)
        shop(items);
    return 0;
}
