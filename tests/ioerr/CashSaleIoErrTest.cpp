// A cash sale completed while the writes of its files fail one after another (see CompletionLoop.h).

#include "CompletionLoop.h"
#include "support/TestRegistry.h"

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
};

QV_TEST(CashSaleIoErrTest)
#include "CashSaleIoErrTest.moc"
