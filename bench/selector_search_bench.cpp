// The Stock Selector on a large inventory (usage: selector_search_bench [items], default
// 100,000): a keystroke in its search box (the value chosen, its records queried, the
// details shown) and a keystroke in its entry box (the records of the code so far
// queried by barcode, then by stock number, and shown), each from the key press to the
// window ready for the next key. Opening the window (its value list shown) is timed too,
// against its goal of 100 ms at any size; the benchmark ends with status 1 when it passes
// the goal by more than the noise of three runs.

#include "BenchSupport.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "platform/Database.h"
#include "sale/selector/Form4.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

namespace {

int Items = 100000;

void fillInventory(qv::Database& db)
{
    db.begin();
    QSqlQuery q(db.handle());
    q.prepare(QStringLiteral("INSERT INTO Inventory (\"Group\", Item, BarcodeNo, StockNo, Unit, StockCount, PriceExclTax, "
                             "PriceInclTax, TaxRate, Supplier) VALUES ('G01', ?, ?, ?, 'each', 40, 10, 11, 10, ?)"));
    for (int i = 0; i < Items; ++i) {
        q.addBindValue(QStringLiteral("Item %1").arg((i * 7919) % Items, 6, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("93%1").arg(i, 8, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("S%1").arg(Items - i, 6, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("Supplier %1").arg(i % 50));
        if (!q.exec())
            throw qv::DbError(QStringLiteral("insert failed"));
    }
    db.commit();
}

// The median time of a keystroke in `box`: the codes `codeOf(0)`, `codeOf(1)` ... typed
// one key at a time, the box emptied between two codes.
double keystrokeMs(QLineEdit* box, const std::function<QString(int)>& codeOf)
{
    int n = 0;
    int pos = 0;
    QString code = codeOf(n);
    box->clear();
    return qvbench::medianMs(
        201, [&] { QTest::keyClicks(box, QString(code.at(pos++))); },
        [&] {
            if (pos < code.size())
                return;
            code = codeOf(++n);
            pos = 0;
            box->clear();
        });
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication a(argc, argv);
    Items = qvbench::itemCount(argc, argv);
    qvtest::TestApp t;
    qv::App& app = t.app();
    fillInventory(t.db(qv::DataFile::Stock));
    app.state().NormalFormat = QStringLiteral("0.00");
    app.state().LanguageIsDefault = 1;
    app.language().setText(869, QStringLiteral("Price A"));
    app.state().CurrentPriceGroup = QStringLiteral("Price A");

    // Opened, shown and closed again, as the lowest speed level unloads it each time.
    const qvbench::Samples opening = qvbench::samplesMs(
        9,
        [&] {
            qv::Form4& f = app.form<qv::Form4>();
            f.show();
            QCoreApplication::processEvents();
        },
        [&] { app.unload<qv::Form4>(); });
    QTextStream(stdout) << Items << " items, load " << qvbench::loadAverage() << "\n";
    qvbench::checkAgainst(QStringLiteral("opening the Stock Selector (to 100 ms)"), opening, 100.0);
    qv::Form4& f = app.form<qv::Form4>();
    f.show();

    qvbench::report(QStringLiteral("keystroke in the search box"), keystrokeMs(f.Text14, [](int i) {
                        return QStringLiteral("Item %1").arg((i * 4099) % Items, 6, 10, QLatin1Char('0'));
                    }));
    qvbench::report(QStringLiteral("keystroke in the entry box (barcode)"), keystrokeMs(f.Text18, [](int i) {
                        return QStringLiteral("93%1").arg((i * 2467) % Items, 8, 10, QLatin1Char('0'));
                    }));
    return qvbench::exitStatus();
}
