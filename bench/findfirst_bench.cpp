// Scanning speed: FindFirst by barcode and by stock number on an inventory recordset, the
// way the sale screens and inwards goods find a scanned code, each beside the same work
// done through the SQLite C API on the same file. Usage: findfirst_bench [items]
// (default 100,000).

#include "BenchSupport.h"

#include "core/data/Schema.h"
#include "platform/Recordset.h"
#include "support/TestApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QVector>

using namespace qv;

namespace {

// Fills an inventory whose codes and names are computed from the item's index, then times lookups
// in it through a Recordset and through prepared SQLite statements. Because everything derives
// from the index, a lookup can pick a random index, build its code and know which name must come
// back. The one-off costs (building, opening, first find, count) are timed first, since later
// finds run on a recordset already in use. Both sides of each pair draw from generators with equal
// seeds, so they look up the same items in the same order. main sets Items from the command line
// before anything uses it.
int Items = 100000;
constexpr int Runs = 2001;

QString barcodeOf(int i)
{
    // Multiplying scatters the codes, so neighbouring items do not have neighbouring barcodes.
    // Item 200 gives 1583800 % 1000003 = 583797, padded to 9000000583797. The modulus is prime and
    // above the default count, so at that count no two items share a code.
    return QStringLiteral("9%1").arg(i * 7919 % 1000003, 12, 10, QLatin1Char('0'));
}

QString stockNoOf(int i)
{
    return QStringLiteral("SN-%1").arg(i);
}

void fill(Database& stock)
{
    // A single commit for all the rows, which also makes them visible to the raw connection opened
    // later.
    Transaction tx(stock);
    QSqlQuery q(stock.handle());
    q.prepare(QStringLiteral("INSERT INTO \"Inventory\" (\"Group\", \"BarcodeNo\", \"StockNo\", \"Item\", \"Cost\", "
                             "\"PriceExclTax\", \"PriceInclTax\", \"StockCount\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < Items; ++i) {
        q.bindValue(0, QStringLiteral("Group %1").arg(i % 40 + 1));
        q.bindValue(1, barcodeOf(i));
        q.bindValue(2, stockNoOf(i));
        // findMedian compares against this exact text, so the two must change together.
        q.bindValue(3, QStringLiteral("Item number %1").arg(i));
        q.bindValue(4, 1.0 + i % 100);
        q.bindValue(5, 2.0 + i % 100);
        q.bindValue(6, 2.24 + i % 100);
        q.bindValue(7, i % 50);
        if (!q.exec())
            qFatal("insert failed");
    }
    tx.commit();
}

// Median of FindFirst over random existing codes; each found row's name is read as a
// window would, and checked.
double findMedian(Recordset& rs, const QString& where, QString (*code)(int), bool readField)
{
    // The same seed as in rawFind. It is made anew on each call, so every measurement starts the
    // sequence from the beginning.
    QRandomGenerator rng(42);
    return qvbench::medianMs(Runs, [&] {
        // Ranges from 0 to Items - 1, so the code sought always exists and a miss is an error.
        const int i = int(rng.bounded(Items));
        if (!rs.FindFirst(where, {code(i)}))
            qFatal("not found");
        // With readField false the field is not touched, which leaves the find alone in the
        // figure.
        if (readField && rs.field(QStringLiteral("Item")).toString() != QStringLiteral("Item number %1").arg(i))
            qFatal("wrong item");
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Items = qvbench::itemCount(argc, argv);
    qvtest::TestApp t;
    Database& stock = t.db(DataFile::Stock);

    QElapsedTimer timer;
    timer.start();
    fill(stock);
    qvbench::report(QStringLiteral("build Stock.db with %1 items (ms, once)").arg(Items), double(timer.nsecsElapsed()) / 1e6);

    timer.restart();
    Recordset rs = Recordset::table(stock, QStringLiteral("Inventory"));
    qvbench::report(QStringLiteral("open Recordset::table Inventory (ms, once)"), double(timer.nsecsElapsed()) / 1e6);

    timer.restart();
    // Looks for the last item inserted. It has to stay the first find on this recordset, or the
    // figure would no longer be a cold one.
    rs.FindFirst(QStringLiteral("\"BarcodeNo\" = ?"), {barcodeOf(Items - 1)});
    qvbench::report(QStringLiteral("first FindFirst, cold (ms, once)"), double(timer.nsecsElapsed()) / 1e6);
    timer.restart();
    const int count = rs.RecordCount();
    qvbench::report(QStringLiteral("RecordCount = %1 (ms, once)").arg(count), double(timer.nsecsElapsed()) / 1e6);

    qvbench::RawDb raw(stock.path());
    // Only the rowid is selected, to measure the search without the cost of reading the row;
    // rawRow and rawByRowId select all columns for the cases that read it.
    sqlite3_stmt* rawId = raw.prepare("SELECT rowid FROM \"Inventory\" WHERE \"BarcodeNo\" = ?");
    sqlite3_stmt* rawStockId = raw.prepare("SELECT rowid FROM \"Inventory\" WHERE \"StockNo\" = ?");
    sqlite3_stmt* rawRow = raw.prepare("SELECT * FROM \"Inventory\" WHERE \"BarcodeNo\" = ?");
    sqlite3_stmt* rawByRowId = raw.prepare("SELECT * FROM \"Inventory\" WHERE rowid = ?");
    const auto rawFind = [&](sqlite3_stmt* s, QString (*code)(int), bool readRow) {
        QRandomGenerator rng(42);
        return qvbench::medianMs(Runs, [&] {
            const QByteArray c = code(int(rng.bounded(Items))).toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy: the byte array ends with this run,
            // while the binding stays on the statement.
            sqlite3_bind_text(s, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(s) != SQLITE_ROW)
                qFatal("not found");
            if (readRow)
                qvbench::RawDb::readRow(s);
            // A statement that has been stepped must be reset before it can be bound again for the
            // next run.
            sqlite3_reset(s);
        });
    };

    // C++ leaves open which of the two arguments is measured first, so neither may depend on the
    // other; each makes its own generator.
    qvbench::reportPair(QStringLiteral("FindFirst BarcodeNo = ?"),
                        findMedian(rs, QStringLiteral("\"BarcodeNo\" = ?"), barcodeOf, false), rawFind(rawId, barcodeOf, false));
    qvbench::reportPair(QStringLiteral("FindFirst StockNo = ?"),
                        findMedian(rs, QStringLiteral("\"StockNo\" = ?"), stockNoOf, false), rawFind(rawStockId, stockNoOf, false));
    // The project side reads the name and checks it, the raw side goes through the row of a SELECT
    // *.
    qvbench::reportPair(QStringLiteral("FindFirst BarcodeNo = ? + read the row"),
                        findMedian(rs, QStringLiteral("\"BarcodeNo\" = ?"), barcodeOf, true), rawFind(rawRow, barcodeOf, true));

    // A row by its id, as a window goes back to a row it knows.
    QVector<qint64> ids;
    {
        // Reads every id ahead of the timing; the enclosing block ends this query before the runs
        // begin.
        QSqlQuery q = stock.exec(QStringLiteral("SELECT rowid FROM \"Inventory\""));
        while (q.next())
            ids << q.value(0).toLongLong();
    }
    // rng2 below has the same seed, so both loops visit the same ids in the same order.
    QRandomGenerator rng(7);
    const double project = qvbench::medianMs(Runs, [&] {
        // Only the presence of a value is checked here, since an id does not tell which item name
        // to expect.
        if (!rs.moveToRowId(ids.at(int(rng.bounded(ids.size())))) || !rs.field(QStringLiteral("Item")).isValid())
            qFatal("no row");
    });
    QRandomGenerator rng2(7);
    const double rawFigure = qvbench::medianMs(Runs, [&] {
        sqlite3_bind_int64(rawByRowId, 1, ids.at(int(rng2.bounded(ids.size()))));
        if (sqlite3_step(rawByRowId) != SQLITE_ROW)
            qFatal("no row");
        qvbench::RawDb::readRow(rawByRowId);
        // Ends the read and allows the next id to be bound.
        sqlite3_reset(rawByRowId);
    });
    qvbench::reportPair(QStringLiteral("row by id (moveToRowId + read the row)"), project, rawFigure);
    return 0;
}
