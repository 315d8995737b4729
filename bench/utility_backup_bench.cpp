// Backup of a 200 MB sales file: a page copy and a compacted copy, each checked and
// renamed into place as the maintenance program does.
#include "BenchSupport.h"

#include "support/TestApp.h"
#include "utility/DataFileCopy.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace qv;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qvtest::TestApp t;
    Database& sales = t.db(DataFile::Sales);
    {
        // The block ends the query's life before the copies begin, so no statement of the fill is
        // left on the sales file.
        QSqlQuery q(sales.handle());
        q.prepare(QStringLiteral("INSERT INTO \"Transactions\" (\"RefNumber\", \"StockNo\", \"Description\", "
                                 "\"Quantity\", \"UserName\", \"Details\") VALUES (?,?,?,?,?,?)"));
        // Padding that makes each row wide, so the target size takes fewer rows.
        const QString details(120, QLatin1Char('d'));
        // A new QFileInfo reads the size afresh after each committed batch. The loop stops at the
        // first batch that reaches 200 MB, so the file may end somewhat larger; i runs on across
        // batches.
        for (int i = 0; QFileInfo(sales.path()).size() < 200LL * 1024 * 1024;) {
            sales.begin();
            for (int k = 0; k < 10000; ++k, ++i) {
                // Five lines share a reference number: rows 0 to 4 get 0, rows 5 to 9 get 1.
                q.addBindValue(i / 5);
                q.addBindValue(QStringLiteral("S%1").arg(i % 5000));
                q.addBindValue(QStringLiteral("Sold item %1").arg(i));
                q.addBindValue(1 + i % 3);
                q.addBindValue(QStringLiteral("Clerk"));
                q.addBindValue(details);
                q.exec();
            }
            sales.commit();
        }
    }
    // The real size after the fill; the reports shift it by 20 bits to print whole megabytes.
    const qint64 size = QFileInfo(sales.path()).size();
    QTemporaryDir target;
    const QString copy = target.filePath(QStringLiteral("Sales.db"));
    // The last argument chooses the kind of copy, false for pages and true for compacted. Both
    // write to the same target, so runs after the first find a file already there.
    const double plain = qvbench::medianMs(3, [&] { DataFileCopy::copyDatabase(t.app().language(), sales.path(), copy, false); });
    const double compact = qvbench::medianMs(3, [&] { DataFileCopy::copyDatabase(t.app().language(), sales.path(), copy, true); });
    qvbench::report(QStringLiteral("backup %1 MB Sales.db, page copy + check").arg(size >> 20), plain);
    qvbench::report(QStringLiteral("backup %1 MB Sales.db, compacted + check").arg(size >> 20), compact);
    return 0;
}
