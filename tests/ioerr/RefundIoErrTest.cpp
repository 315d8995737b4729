// A refund completed while the writes of its files fail one after another (see
// CompletionLoop.h).

#include "CompletionLoop.h"
#include "support/TestRegistry.h"

class RefundIoErrTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qvtest::FaultyVfs::install(); }

    void refundUnderFaults() { completion::completionLoop(completion::Kind::Refund, QStringLiteral(".")); }
};

QV_TEST(RefundIoErrTest)
#include "RefundIoErrTest.moc"
