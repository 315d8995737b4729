// A sale charged to a customer's account while the reads and locks of its files fail one
// after another, every read of the customers' file among them: the register brought up by
// F12 and walked with its First and Next buttons to the customer, OK, and the sale stored
// on Transaction Details (see CompletionLoop.h). A read failing behind the register's
// buttons is told and the register stays on the record it shows; the walk goes on from
// there, and the charge is stored whole or not at all. The register coming up checks the
// balance it shows against the account's postings: where they cannot be read, it says so
// and shows the balance as stored.

#include "CompletionLoop.h"
#include "support/TestRegistry.h"

class ChargeRegisterIoErrTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qvtest::FaultyVfs::install(); }

    void chargeThroughTheRegisterUnderReadFaults()
    {
        using qvtest::FaultyVfs;
        int customerReads = 0;
        completion::Plan plan;
        plan.kinds = { FaultyVfs::Kind::Read, FaultyVfs::Kind::Lock };
        // Every read of the customers' file, where the register's navigation reads.
        plan.alsoAt = [&](day::Till& till, FaultyVfs::Kind kind) {
            QList<int> at;
            if (kind != FaultyVfs::Kind::Read)
                return at;
            const QString file = QFileInfo(till.db(qv::DataFile::Customer).path()).canonicalFilePath();
            const QList<FaultyVfs::Read> reads = FaultyVfs::reads();
            for (qsizetype i = 0; i < reads.size(); ++i)
                if (QFileInfo(reads[i].file).canonicalFilePath() == file)
                    at << int(i + 1);
            customerReads = int(at.size());
            return at;
        };
        completion::completionLoop(completion::Kind::Charge, QStringLiteral("."), plan);
        QVERIFY2(customerReads > 0, "no read of the customers' file was met");
    }
};

QV_TEST(ChargeRegisterIoErrTest)
#include "ChargeRegisterIoErrTest.moc"
