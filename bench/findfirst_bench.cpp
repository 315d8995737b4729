// Scanning speed: FindFirst by barcode and by stock number on an inventory recordset of
// 100,000 items, the way the sale screens and inwards goods find a scanned code.

#include "BenchSupport.h"

#include "platform/Recordset.h"
#include "support/TestApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>

using namespace qv;

namespace {

constexpr int Items = 100000;
constexpr int Runs = 2001;

QString barcodeOf(int i)
{
    return QStringLiteral("9%1").arg(i * 7919 % 1000003, 12, 10, QLatin1Char('0'));
}

QString stockNoOf(int i)
{
    return QStringLiteral("SN-%1").arg(i);
}

void fill(Database& stock)
{
    Transaction tx(stock);
    QSqlQuery q(stock.handle());
    q.prepare(QStringLiteral("INSERT INTO \"Inventory\" (\"Group\", \"BarcodeNo\", \"StockNo\", \"Item\", \"Cost\", "
                             "\"PriceExclTax\", \"PriceInclTax\", \"StockCount\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < Items; ++i) {
        q.bindValue(0, QStringLiteral("Group %1").arg(i % 40 + 1));
        q.bindValue(1, barcodeOf(i));
        q.bindValue(2, stockNoOf(i));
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
    QRandomGenerator rng(42);
    return qvbench::medianMs(Runs, [&] {
        const int i = int(rng.bounded(Items));
        if (!rs.FindFirst(where, {code(i)}))
            qFatal("not found");
        if (readField && rs.field(QStringLiteral("Item")).toString() != QStringLiteral("Item number %1").arg(i))
            qFatal("wrong item");
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qvtest::TestApp t;
    Database& stock = t.db(DataFile::Stock);

    QElapsedTimer timer;
    timer.start();
    fill(stock);
    qvbench::report(QStringLiteral("build Stock.db with %1 items (ms, once)").arg(Items), double(timer.nsecsElapsed()) / 1e6);

    timer.restart();
    Recordset rs = Recordset::table(stock, QStringLiteral("Inventory"));
    qvbench::report(QStringLiteral("open Recordset::table Inventory (ms, once)"), double(timer.nsecsElapsed()) / 1e6);

    // The first find builds the recordset's position map; the figures below are warm.
    timer.restart();
    rs.FindFirst(QStringLiteral("\"BarcodeNo\" = ?"), {barcodeOf(0)});
    qvbench::report(QStringLiteral("first FindFirst, cold (ms, once)"), double(timer.nsecsElapsed()) / 1e6);

    qvbench::report(QStringLiteral("FindFirst BarcodeNo = ?"), findMedian(rs, QStringLiteral("\"BarcodeNo\" = ?"), barcodeOf, false));
    qvbench::report(QStringLiteral("FindFirst StockNo = ?"), findMedian(rs, QStringLiteral("\"StockNo\" = ?"), stockNoOf, false));
    qvbench::report(QStringLiteral("FindFirst BarcodeNo = ? + read Item"),
                    findMedian(rs, QStringLiteral("\"BarcodeNo\" = ?"), barcodeOf, true));
    qvbench::report(QStringLiteral("FindFirst StockNo = ? + read Item"),
                    findMedian(rs, QStringLiteral("\"StockNo\" = ?"), stockNoOf, true));

    // The same look-up as a plain indexed query, for comparison with the recordset.
    QRandomGenerator rng(7);
    qvbench::report(QStringLiteral("Database::scalar rowid by BarcodeNo (reference)"), qvbench::medianMs(Runs, [&] {
                        const int i = int(rng.bounded(Items));
                        if (!stock.scalar(QStringLiteral("SELECT rowid FROM \"Inventory\" WHERE \"BarcodeNo\" = ?"), {barcodeOf(i)})
                                 .isValid())
                            qFatal("not found");
                    }));

    // Where the time of reading the found row goes: the row as the recordset reads it
    // (SELECT * by row id, then the whole record with its field descriptions), and the
    // same row with its values only.
    const qint64 someRow = stock.scalar(QStringLiteral("SELECT rowid FROM \"Inventory\" LIMIT 1 OFFSET 5000")).toLongLong();
    qvbench::report(QStringLiteral("SELECT * by rowid, next() (reference)"), qvbench::medianMs(Runs, [&] {
                        QSqlQuery q = stock.exec(QStringLiteral("SELECT * FROM \"Inventory\" WHERE rowid = ?"), {someRow});
                        if (!q.next())
                            qFatal("no row");
                    }));
    qvbench::report(QStringLiteral("SELECT * by rowid, next() + record() (reference)"), qvbench::medianMs(Runs, [&] {
                        QSqlQuery q = stock.exec(QStringLiteral("SELECT * FROM \"Inventory\" WHERE rowid = ?"), {someRow});
                        if (!q.next() || q.record().isEmpty())
                            qFatal("no row");
                    }));
    qvbench::report(QStringLiteral("SELECT * by rowid, next() + 65 value(i) (reference)"), qvbench::medianMs(Runs, [&] {
                        QSqlQuery q = stock.exec(QStringLiteral("SELECT * FROM \"Inventory\" WHERE rowid = ?"), {someRow});
                        if (!q.next())
                            qFatal("no row");
                        QVariantList values;
                        for (int i = 0; i < 65; ++i)
                            values << q.value(i);
                    }));
    QSqlQuery prepared(stock.handle());
    prepared.setForwardOnly(true);
    prepared.prepare(QStringLiteral("SELECT * FROM \"Inventory\" WHERE rowid = ?"));
    qvbench::report(QStringLiteral("SELECT * by rowid, prepared once, exec + next() (reference)"), qvbench::medianMs(Runs, [&] {
                        prepared.bindValue(0, someRow);
                        if (!prepared.exec() || !prepared.next())
                            qFatal("no row");
                    }));
    return 0;
}
