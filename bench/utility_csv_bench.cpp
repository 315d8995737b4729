// CSV export and import of 100,000 inventory items (or the number given) through the maintenance program's own
// transfer, each beside sqlite3's command-line shell doing the same job on the same file
// in the same run (.mode csv export; .import into a staging table, then into Inventory).
#include "BenchSupport.h"

#include "support/TestApp.h"
#include "utility/CsvTransfer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

using namespace qv;

namespace {

// Set by main() before the fill, and later the count that both imports must leave in the table.
int Items = 100000;

// The first twenty columns in table order. This one list serves the export, both imports and the
// staging table, which keeps their columns lined up.
QStringList mapFields(Database& db)
{
    return db.columns(QStringLiteral("Inventory")).mid(0, 20);
}

void fill(Database& db)
{
    // All rows go in as one transaction, which spares a commit for each insert.
    Transaction t(db);
    QSqlQuery q(db.handle());
    q.prepare(QStringLiteral("INSERT INTO \"Inventory\" (\"Group\", \"BarcodeNo\", \"StockNo\", \"Item\", \"Cost\", "
                             "\"Unit\", \"LongDescript\", \"StockCount\", \"PriceExclTax\", \"PriceInclTax\", \"Notes\") "
                             "VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < Items; ++i) {
        q.addBindValue(QStringLiteral("Group %1").arg(i % 40));
        // Thirteen digits don't fit 32 bits, hence the LL; the code is then bound as text.
        q.addBindValue(QString::number(9300000000000LL + i));
        q.addBindValue(QStringLiteral("S%1").arg(i));
        // The quotation marks inside the name make every row need CSV escaping, on the way out and
        // on the way in.
        q.addBindValue(QStringLiteral("Item number %1, \"best\"").arg(i));
        q.addBindValue(i * 0.37);
        q.addBindValue(QStringLiteral("each"));
        // The line break inside the field means a record spans two lines of the file, so a reader
        // can't split records at line ends.
        q.addBindValue(QStringLiteral("A longer description of item %1\nwith a second line").arg(i));
        q.addBindValue(double(i % 500));
        q.addBindValue(i * 0.5);
        q.addBindValue(i * 0.575);
        q.addBindValue(QString());
        q.exec();
    }
    t.commit();
}

// Runs the sqlite3 shell on the file with each entry of commands as one argument, carried out in
// order, and gives the median of three runs. Starting the process is part of the time. Errors are
// only printed, so the caller has to check that the work was done.
double runSqlite(const QString& db, const QStringList& commands, const QString& stdoutFile = {})
{
    return qvbench::medianMs(3, [&] {
        QProcess p;
        // Has to be set before start(). The file is truncated at each run, so it ends with one
        // export, not three.
        if (!stdoutFile.isEmpty())
            p.setStandardOutputFile(stdoutFile);
        p.start(QStringLiteral("sqlite3"), QStringList{db} + commands);
        // -1 waits without limit; the default would give up after 30 seconds.
        p.waitForFinished(-1);
        const QByteArray error = p.readAllStandardError();
        if (!error.isEmpty())
            QTextStream(stderr) << "sqlite3: " << error;
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Items = qvbench::itemCount(argc, argv);
    // Checked before the fill, so that a machine without the shell stops at once.
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) {
        QTextStream(stderr) << "sqlite3 is not installed\n";
        return 1;
    }
    qvtest::TestApp t;
    Database& stock = t.db(DataFile::Stock);
    fill(stock);
    const QStringList fields = mapFields(stock);
    QStringList quotedFields;
    // Quoted because names such as Group are SQL keywords and would break the statements built
    // from them.
    for (const QString& f : fields)
        quotedFields << quoteIdentifier(f);
    const QString ours = t.path(QStringLiteral("ours.txt"));
    const QString theirs = t.path(QStringLiteral("theirs.csv"));

    const double exportOurs = qvbench::medianMs(3, [&] {
        CsvTransfer::exportTable(stock, QStringLiteral("Inventory"), fields, ours, false);
    });
    // The program's own connection is closed while the shell works on the file, and opened again
    // afterwards.
    stock.close();
    const QString select = QStringLiteral("SELECT %1 FROM \"Inventory\" ORDER BY rowid").arg(quotedFields.join(QLatin1Char(',')));
    const double exportSqlite = runSqlite(t.path(QStringLiteral("Stock.db")), {QStringLiteral("-csv"), select}, theirs);
    stock.open();

    const double importOurs = qvbench::medianMs(3, [&] {
        // ReplaceAll empties the table at each of the three runs, so the count afterwards is one
        // set of items and not three.
        const auto r = CsvTransfer::importTable(t.app().language(), stock, QStringLiteral("Inventory"), fields, ours,
                                                CsvTransfer::Mode::ReplaceAll, {}, false);
        if (!r.ok)
            QTextStream(stderr) << r.error << "\n";
    });
    // A figure is only worth printing for work that was done: both imports must leave
    // every item in the table.
    const qint64 oursStored = stock.scalar(QStringLiteral("SELECT count(*) FROM \"Inventory\"")).toLongLong();
    stock.close();
    // SELECT * matches columns by position, which holds because the staging table is created from
    // the same list. The delete and the insert share a transaction, so each run replaces the rows
    // as one change.
    const QString stage = QStringLiteral(
        "BEGIN; DELETE FROM \"Inventory\"; INSERT INTO \"Inventory\" (%1) SELECT * FROM temp.stage; COMMIT;")
                              .arg(quotedFields.join(QLatin1Char(',')));
    QStringList create;
    // Names only, with no types: values stay as text in the staging table and take the column
    // affinity of Inventory when inserted there.
    for (const QString& f : quotedFields)
        create << f;
    // The three commands must share one shell process, since a temporary table lasts only as long
    // as its connection. The stage exists before .import runs, so the file's first line is read as
    // data. It is the file our own export wrote, the same input our import had.
    const double importSqlite = runSqlite(
        t.path(QStringLiteral("Stock.db")),
        {QStringLiteral("CREATE TEMP TABLE stage (%1)").arg(create.join(QLatin1Char(','))),
         QStringLiteral(".import --csv --schema temp %1 stage").arg(ours), stage});

    stock.open();
    const qint64 theirsStored = stock.scalar(QStringLiteral("SELECT count(*) FROM \"Inventory\"")).toLongLong();
    // Each count was taken straight after its own import, before the other could change the table.
    // A mismatch in either ends the run before a figure is printed.
    if (oursStored != Items || theirsStored != Items) {
        QTextStream(stderr) << QStringLiteral("items stored: %1 by the Utility, %2 by sqlite3, of %3\n")
                                   .arg(oursStored)
                                   .arg(theirsStored)
                                   .arg(Items);
        return 1;
    }
    qvbench::report(QStringLiteral("csv export %1 items (Utility)").arg(Items), exportOurs);
    qvbench::report(QStringLiteral("csv export %1 items (sqlite3 .mode csv)").arg(Items), exportSqlite);
    qvbench::report(QStringLiteral("csv import %1 items, replace all (Utility)").arg(Items), importOurs);
    qvbench::report(QStringLiteral("csv import %1 items (sqlite3 .import + insert)").arg(Items), importSqlite);
    // Our time divided by the shell's, so 2.00 means twice as long. The ratios have no goal here
    // and don't change the exit status.
    QTextStream(stdout) << QStringLiteral("export ratio %1, import ratio %2\n")
                               .arg(exportOurs / exportSqlite, 0, 'f', 2)
                               .arg(importOurs / importSqlite, 0, 'f', 2);
    return 0;
}
