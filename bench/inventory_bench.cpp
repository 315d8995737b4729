// Inventory back office on a large stock file: opening the inventory window on its first
// item, a query by a numeric field, Add Stock of inwards goods, the whole-inventory price
// update, and re-sorting the window's list by each order its sort list offers. Usage:
// inventory_bench [items] (default 100,000). Prints medians; Inwards Goods' opening (goal:
// under 100 ms and 20 MB) and the price update's ratio to the same work through the C API
// (goal 1.5) are checked against their goals. Each sort is timed at the number of items
// and again at 1,000,000 beside the statement it runs, run by the `sqlite3` program on the
// same file, with its query plan; a sort past 1.5 times sqlite3's time, or at a million
// items past 1.5 s, is marked. The benchmark ends with status 1 when a goal is passed.

#include "BenchSupport.h"

#include "core/data/App.h"
#include "platform/SqliteStatements.h"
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
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>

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

// Items `from` to `to` - 1 of the benchmark's stock, written on a connection of its own with
// a page cache that holds the indexes, so that a million items are made in a minute or two.
void fill(const QString& path, int from, int to)
{
    qvbench::RawDb raw(path);
    raw.exec(QStringLiteral("PRAGMA cache_size = -262144"));
    sqlite3_stmt* q = raw.prepare(
        "INSERT INTO \"Inventory\" (\"Group\", \"BarcodeNo\", \"StockNo\", \"Item\", \"Cost\", \"Supplier\", "
        "\"Category\", \"LongDescript\", \"PriceExclTax\", \"PriceInclTax\", \"StockCount\", \"Margin\", "
        "\"TaxRate\", \"StockValue\", \"LowStockAlarm\", \"Reorder\", \"PriceCat\") "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const auto text = [q](int column, const QString& value) {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(q, column, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    };
    raw.exec(QStringLiteral("BEGIN"));
    for (int i = from; i < to; ++i) {
        text(1, QStringLiteral("Group %1").arg(i % 40 + 1));
        text(2, QStringLiteral("9%1").arg(qint64(i) * 7919 % 1000003, 12, 10, QLatin1Char('0')));
        text(3, QStringLiteral("SN-%1").arg(i));
        text(4, QStringLiteral("Item number %1").arg(i));
        sqlite3_bind_double(q, 5, 1.0 + i % 100);
        text(6, QStringLiteral("Supplier %1").arg(i % 30));
        text(7, QStringLiteral("Category %1").arg(i % 12));
        text(8, QStringLiteral("Script %1").arg(i % 977));
        sqlite3_bind_double(q, 9, 2.0 + i % 100);
        sqlite3_bind_double(q, 10, 2.24 + i % 100);
        sqlite3_bind_double(q, 11, i % 50);
        sqlite3_bind_double(q, 12, 50.0);
        sqlite3_bind_double(q, 13, 12.0);
        sqlite3_bind_double(q, 14, (1.0 + i % 100) * (i % 50));
        sqlite3_bind_double(q, 15, i % 7);
        sqlite3_bind_double(q, 16, i % 9);
        sqlite3_bind_double(q, 17, i % 5 + 1);
        if (sqlite3_step(q) != SQLITE_DONE)
            qFatal("insert failed: %s", sqlite3_errmsg(raw.handle()));
        sqlite3_reset(q);
    }
    raw.exec(QStringLiteral("COMMIT"));
}

// The statements a connection is handed while it is watched, in their order, as written.
class StatementLog
{
public:
    explicit StatementLog(sqlite3* db)
        : m_db(db)
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementLog::traced, this);
    }
    ~StatementLog() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    const QStringList& statements() const { return m_statements; }

private:
    static int traced(unsigned, void* self, void*, void* sql)
    {
        const QString text = QString::fromUtf8(static_cast<const char*>(sql));
        // A trigger's statements come as comments.
        if (!text.startsWith(QLatin1String("--")))
            static_cast<StatementLog*>(self)->m_statements << text;
        return 0;
    }

    sqlite3* m_db;
    QStringList m_statements;
};

// The plan SQLite takes for `sql`, its steps joined.
QString planOf(Database& db, const QString& sql)
{
    QSqlQuery q = db.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    QStringList steps;
    while (q.next())
        steps << q.value(3).toString();
    return steps.join(QStringLiteral("; "));
}

// `sql` run `runs` times by the sqlite3 program on the file at `path`, its rows written
// to nowhere: each run's time as the program tells it (in whole milliseconds), the first
// run, which finds the program's page cache empty, left out.
qvbench::Samples sqlite3Runs(const QString& program, const QString& path, const QString& sql, int runs)
{
    QProcess p;
    p.start(program, {QStringLiteral("-batch"), QStringLiteral("-readonly"), path});
    QByteArray script = ".output /dev/null\n.timer on\n";
    for (int i = 0; i <= runs; ++i)
        script += sql.toUtf8() + ";\n";
    p.write(script);
    p.closeWriteChannel();
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("sqlite3 failed: %s", p.readAllStandardError().constData());
    qvbench::Samples out;
    static const QRegularExpression runTime(QStringLiteral("Run Time: real ([0-9.]+)"));
    auto it = runTime.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
    for (bool first = true; it.hasNext(); first = false) {
        const double seconds = it.next().captured(1).toDouble();
        if (!first)
            out.add(seconds * 1000.0);
    }
    if (int(out.ms.size()) != runs)
        qFatal("sqlite3 told %d times, not %d", int(out.ms.size()), runs);
    return out;
}

// Each order of the window's sort list chosen as the operator chooses it (the list read
// in that order, its first item shown), beside the statement that reads the list run by
// the sqlite3 program: medians, their ratio, and the plan. A sort past 1.5 times sqlite3's
// time, or at a million items and more past 1.5 s, by more than the noise, is marked and
// makes the benchmark end with status 1.
void timeSorts(Database& stock, Form60& f, const QString& sqlite3Program, int items)
{
    const int runs = items >= 1000000 ? 5 : 9;
    const bool atAMillion = items >= 1000000;
    QTextStream(stdout) << QStringLiteral("Sorts at %L1 items (load %2):\n").arg(items).arg(qvbench::loadAverage());
    for (int i = 0; i < f.Combo3->count(); ++i) {
        const auto choose = [&] {
            f.Combo3->setCurrentIndex(i);
            f.ApplyChosenSort();
            QCoreApplication::processEvents();
        };
        // The statement the list is read with, as the window hands it to SQLite.
        QString sql;
        {
            const StatementLog log(nativeHandle(stock));
            choose();
            for (const QString& s : log.statements()) {
                if (s.startsWith(QLatin1String("SELECT rowid FROM")) && s.contains(QLatin1String(" ORDER BY ")))
                    sql = s;
            }
        }
        if (sql.isEmpty())
            qFatal("no list read for %s", qPrintable(f.Combo3->itemText(i)));
        const qvbench::Samples window = qvbench::samplesMs(runs, [&] {
            f.Combo3->setCurrentIndex(i);
            f.ApplyChosenSort();
        }, [] { QCoreApplication::processEvents(); });
        if (f.list()->RecordCount() != items)
            qFatal("the list holds %d items", f.list()->RecordCount());
        const qvbench::Samples program = sqlite3Runs(sqlite3Program, stock.path(), sql, runs);

        const double ratio = program.median() > 0 ? window.median() / program.median() : 0.0;
        const double noise = window.noise() + program.noise();
        const bool pastRatio = ratio > 1.5 * (1.0 + noise);
        const bool pastLimit = atAMillion && window.median() > 1500.0 * (1.0 + window.noise());
        if (pastRatio || pastLimit)
            qvbench::exitStatus() = 1;
        QTextStream(stdout) << QStringLiteral("  %1 median %2 ms, sqlite3 %3 ms, ratio %4 (noise %5%)%6\n      %7\n      %8\n")
                                   .arg(QStringLiteral("%1 [%2]:").arg(f.Combo3->itemText(i), f.sortField()), -34)
                                   .arg(window.median(), 8, 'f', 1)
                                   .arg(program.median(), 8, 'f', 1)
                                   .arg(ratio, 0, 'f', 2)
                                   .arg(noise * 100, 0, 'f', 0)
                                   .arg(pastRatio ? QStringLiteral("  PAST 1.5x SQLITE3")
                                        : pastLimit ? QStringLiteral("  PAST 1.5 S")
                                                    : QString())
                                   .arg(sql, planOf(stock, sql));
    }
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
    fill(t.db(DataFile::Stock).path(), 0, Items);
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

    // The sorts, at the number of items and at a million.
    const QString sqlite3Program = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3Program.isEmpty()) {
        QTextStream(stdout) << "The sorts need the sqlite3 program (scripts/install-deps.sh installs it).\n";
        return 1;
    }
    timeSorts(t.db(DataFile::Stock), f, sqlite3Program, Items);
    if (Items < 1000000) {
        fill(t.db(DataFile::Stock).path(), Items, 1000000);
        timeSorts(t.db(DataFile::Stock), f, sqlite3Program, 1000000);
    }
    return qvbench::exitStatus();
}
