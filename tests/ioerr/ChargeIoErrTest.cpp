// A sale charged to a customer's account while the writes of its files fail one after
// another (see CompletionLoop.h).

#include "CompletionLoop.h"
#include "support/TestRegistry.h"

class ChargeIoErrTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qvtest::FaultyVfs::install(); }

    void chargeUnderFaults() { completion::completionLoop(completion::Kind::Charge, QStringLiteral(",")); }
};

QV_TEST(ChargeIoErrTest)
#include "ChargeIoErrTest.moc"
