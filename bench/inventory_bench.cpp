// Inventory back office on a large stock file: opening the inventory window on its first
// item, re-sorting its list by each offered order, a query by a numeric field, Add Stock
// of inwards goods, and the whole-inventory price update. Usage: inventory_bench [items]
// (default 100,000). Prints medians; asserts nothing about time.

#include "BenchSupport.h"

#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "inventory/EnterStock.h"
#include "inventory/Form60.h"
#include "inventory/InventoryMaintenance.h"
#include "inventory/PriceFormulas.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

using namespace qv;

namespace {

int Items = 100000;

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

    qvbench::report(QStringLiteral("whole-inventory price update"), qvbench::medianMs(3, [&] {
        PriceFormulas::recomputeAllPrices(t.db(DataFile::Stock));
    }));
    return 0;
}
