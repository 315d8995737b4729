// Inventory back office on a large stock file: opening the inventory window on its first
// item, re-sorting its list by each offered order, a query by a numeric field, Add Stock
// of inwards goods, and the whole-inventory price update. Usage: inventory_bench [items]
// (default 100,000). Prints medians; Inwards Goods' opening (goal: under 100 ms and 20 MB)
// and the price update's ratio to the same work through the C API (goal 1.5) are checked
// against their goals, and the benchmark ends with status 1 when one is passed.

#include "BenchSupport.h"

#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "inventory/EnterStock.h"
#include "inventory/Form60.h"
#include "inventory/InventoryMaintenance.h"
#include "inventory/PriceFormulas.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

#include <unistd.h>

using namespace qv;

namespace {

int Items = 100000;

// The process's resident memory in megabytes.
double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

void fill(Database& stock)
{
    Transaction tx(stock);
    QSqlQuery q(stock.handle());
    q.prepare(QStringLiteral("INSERT INTO \"Inventory\" (\"Group\", \"BarcodeNo\", \"StockNo\", \"Item\", \"Cost\", \"Supplier\", "
                             "\"Category\", \"LongDescript\", \"PriceExclTax\", \"PriceInclTax\", \"StockCount\", \"Margin\", "
                             "\"TaxRate\", \"StockValue\", \"LowStockAlarm\", \"Reorder\", \"PriceCat\") "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < Items; ++i) {
        q.bindValue(0, QStringLiteral("Group %1").arg(i % 40 + 1));
        q.bindValue(1, QStringLiteral("9%1").arg(i * 7919 % 1000003, 12, 10, QLatin1Char('0')));
        q.bindValue(2, QStringLiteral("SN-%1").arg(i));
        q.bindValue(3, QStringLiteral("Item number %1").arg(i));
        q.bindValue(4, 1.0 + i % 100);
        q.bindValue(5, QStringLiteral("Supplier %1").arg(i % 30));
        q.bindValue(6, QStringLiteral("Category %1").arg(i % 12));
        q.bindValue(7, QStringLiteral("Script %1").arg(i % 977));
        q.bindValue(8, 2.0 + i % 100);
        q.bindValue(9, 2.24 + i % 100);
        q.bindValue(10, i % 50);
        q.bindValue(11, 50.0);
        q.bindValue(12, 12.0);
        q.bindValue(13, (1.0 + i % 100) * (i % 50));
        q.bindValue(14, i % 7);
        q.bindValue(15, i % 9);
        q.bindValue(16, i % 5 + 1);
        if (!q.exec())
            qFatal("insert failed");
    }
    tx.commit();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    Items = qvbench::itemCount(argc, argv);
    qvtest::TestApp t;
    App& app = t.app();
    app.state().LanguageIsDefault = 1;
    app.state().NormalFormat = QStringLiteral("###,##0.00");
    app.state().GroupTitles[0] = QStringLiteral("Group 1");
    fill(t.db(DataFile::Stock));
    QTextStream(stdout) << Items << " items\n";

    // Between two runs the event loop does what it does between the operator's actions
    // (without it the events the windows post pile up and slow every later run).
    const auto settle = [] { QCoreApplication::processEvents(); };

    // Opening the window on its first record (loaded, activated, list in group order);
    // closing the one opened before is not part of the figure.
    qvbench::report(QStringLiteral("open the inventory window on its first item"), qvbench::medianMs(15, [&] {
        OpenInventoryWindow(app);
        if (app.loadedForm<Form60>()->Text1->text().isEmpty())
            qFatal("no item shown");
    }, [&] {
        if (Form60* f = app.loadedForm<Form60>())
            app.unload(*f);
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }));

    OpenInventoryWindow(app);
    Form60& f = *app.loadedForm<Form60>();
    for (int i = 0; i < f.Combo3->count(); ++i) {
        const QString order = f.Combo3->itemText(i);
        qvbench::report(QStringLiteral("re-sort the list by %1").arg(order), qvbench::medianMs(9, [&] {
            f.Combo3->setCurrentIndex(i);
            f.ApplyChosenSort();
        }, settle));
    }

    // The query in the order the window opens in (group, then name).
    f.Combo3->setCurrentIndex(f.Combo3->findText(app.text(641)));
    f.ApplyChosenSort();
    f.Combo4->setCurrentIndex(f.Combo4->findText(app.text(624)));
    f.Combo5->setCurrentIndex(f.Combo5->findText(QStringLiteral(">")));
    f.Text36->setText(QStringLiteral("98"));
    qvbench::report(QStringLiteral("query: cost above a value, list in group order"), qvbench::medianMs(9, [&] { f.RunInventoryQuery(); }, settle));

    // Inwards Goods opened from the inventory window (its code list and first item), with
    // the memory it takes; closed again between runs.
    {
        qvbench::Samples opens;
        std::vector<double> grown;
        for (int i = 0; i < 9; ++i) {
            settle();
            const double before = residentMb();
            QElapsedTimer timer;
            timer.start();
            f.Command23_Click();
            opens.add(timer.nsecsElapsed() / 1e6);
            grown.push_back(residentMb() - before);
            // Cancel (the first item is shown), then Close.
            for (int press = 0; press < 3 && app.loadedForm<EnterStock>(); ++press)
                app.loadedForm<EnterStock>()->Command1_Click();
            settle();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        qvbench::checkAgainst(QStringLiteral("Add Stock opens"), opens, 100.0);
        const double memory = qvbench::Samples::medianOf(grown);
        QTextStream(stdout) << QStringLiteral("Add Stock opens: median %1 ms, memory +%2 MB (goal under 100 ms and 20 MB)%3\n")
                                   .arg(opens.median(), 0, 'f', 2)
                                   .arg(memory, 0, 'f', 1)
                                   .arg(memory > 20 ? QStringLiteral("  PAST THE GOAL") : QString());
        if (memory > 20)
            qvbench::exitStatus() = 1;
    }

    // Add Stock: the item found by its scanned code, one unit received.
    f.Command23_Click();
    EnterStock& goods = *app.loadedForm<EnterStock>();
    goods.Check1->setChecked(true); // codes are stock numbers here
    int n = 0;
    qvbench::report(QStringLiteral("Add Stock (record, stock and inwards-goods row)"), qvbench::medianMs(101, [&] {
        goods.Combo1->setEditText(QStringLiteral("SN-%1").arg((n++ * 37) % Items));
        goods.Command3_Click();
        goods.Command2_Click();
    }, settle));

    // The price update beside the same work through the C API on a connection of its own:
    // every row's cost, margins and rates read, its eight prices written, one transaction.
    const qvbench::Samples update = qvbench::samplesMs(3, [&] { PriceFormulas::recomputeAllPrices(t.db(DataFile::Stock)); });
    qvbench::RawDb raw(t.db(DataFile::Stock).path());
    sqlite3_stmt* read = raw.prepare(
        "SELECT rowid, Cost, Margin, TaxRate, Tax2Rate, MarginB, TaxRateB, Tax2RateB, MarginC, TaxRateC, Tax2RateC, "
        "SpecMargin, TaxRateS, Tax2RateS FROM Inventory ORDER BY rowid");
    sqlite3_stmt* write = raw.prepare(
        "UPDATE Inventory SET PriceExclTax = ?, PriceInclTax = ?, PriceExclTaxB = ?, PriceInclTaxB = ?, PriceExclTaxC = ?, "
        "PriceInclTaxC = ?, SpecExcl = ?, SpecIncl = ? WHERE rowid = ?");
    const qvbench::Samples rawUpdate = qvbench::samplesMs(3, [&] {
        raw.exec(QStringLiteral("BEGIN"));
        while (sqlite3_step(read) == SQLITE_ROW) {
            if (sqlite3_column_type(read, 1) == SQLITE_NULL)
                continue;
            const double cost = sqlite3_column_double(read, 1);
            for (int i = 0; i < 4; ++i) {
                const double excl = cost * (1 + sqlite3_column_double(read, 2 + 3 * i) / 100);
                sqlite3_bind_double(write, 2 * i + 1, excl);
                sqlite3_bind_double(write, 2 * i + 2,
                                    excl * (1 + (sqlite3_column_double(read, 3 + 3 * i) + sqlite3_column_double(read, 4 + 3 * i)) / 100));
            }
            sqlite3_bind_int64(write, 9, sqlite3_column_int64(read, 0));
            sqlite3_step(write);
            sqlite3_reset(write);
        }
        sqlite3_reset(read);
        raw.exec(QStringLiteral("COMMIT"));
    });
    qvbench::checkRatio(QStringLiteral("whole-inventory price update"), update, rawUpdate, 1.5);
    return qvbench::exitStatus();
}
