// A cash sale completed while the writes of its files fail one after another, and a long
// one while its reads fail (see CompletionLoop.h).

#include "CompletionLoop.h"
#include "support/TestRegistry.h"

#include <QSet>

class CashSaleIoErrTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qvtest::FaultyVfs::install(); }

    void cashSaleUnderFaults_data() { day::bothDecimalSymbols(); }
    void cashSaleUnderFaults()
    {
        QFETCH(QString, symbol);
        completion::completionLoop(completion::Kind::Cash, symbol);
    }

    // The completion reads the sale's lines back from the open sale's file, for the
    // receipt and to store them: a read failing there must not store part of the sale.
    // The sale has lines enough to fill several pages of that file, and every read of the
    // file is failed in turn besides the loop's stride.
    void longCashSaleUnderReadFaults_data() { day::bothDecimalSymbols(); }
    void longCashSaleUnderReadFaults()
    {
        QFETCH(QString, symbol);
        using qvtest::FaultyVfs;
        QSet<qint64> pagesRead;
        completion::Plan plan;
        plan.moreLines = 40;
        plan.stock = 100000;
        plan.salesBefore = 1;
        plan.toldWith = completion::NotStoredText;
        plan.kinds = { FaultyVfs::Kind::Read };
        plan.alsoAt = [&](day::Till& till, FaultyVfs::Kind) {
            qv::Database& open = till.db(qv::DataFile::LocalTmp);
            const QString file = QFileInfo(open.path()).canonicalFilePath();
            const qint64 pageSize = open.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
            QList<int> at;
            const QList<FaultyVfs::Read> reads = FaultyVfs::reads();
            for (qsizetype i = 0; i < reads.size(); ++i)
                if (QFileInfo(reads[i].file).canonicalFilePath() == file) {
                    at << int(i + 1);
                    if (reads[i].offset >= pageSize)
                        pagesRead.insert(reads[i].offset / pageSize);
                }
            return at;
        };
        completion::completionLoop(completion::Kind::Cash, symbol, plan);
        QVERIFY2(pagesRead.size() >= 3,
                 qPrintable(QStringLiteral("%1 pages of the open sale's file read").arg(pagesRead.size())));
    }
};

QV_TEST(CashSaleIoErrTest)
#include "CashSaleIoErrTest.moc"
