// Six tills selling at once, one of them killed every few seconds with whatever it had in
// hand. A dead till's open sale stays as it left it: the tills that go on never stand on it
// or take it up between two sales of their own, so every sale a till finishes holds what
// that till sold and nothing of another's. On the shop's server each till is a station of
// its own (its own data folder naming the server) and a station started afresh takes the
// place of each one killed; on a folder the tills are programs of one data folder.

#include "DayPlan.h"

#include "support/KeepingTill.h"
#include "support/ServerStore.h"
#include "support/StoredSale.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include "core/data/DataPaths.h"

#include <QTemporaryDir>
#include <QTest>

using namespace qv;

namespace {

struct RunningTill
{
    std::shared_ptr<QProcess> process;
    QString record;
    bool ready = false;
    bool killed = false;
};

} // namespace

class KilledTillsTest : public QObject
{
    Q_OBJECT

private slots:
    void deadTillsSalesStayTheirs_data() { qvtest::bothDecimalSymbols(); }
    void deadTillsSalesStayTheirs()
    {
        QFETCH(QString, symbol);
        constexpr int Tills = 6;
        constexpr int Sales = 25;
        const bool server = qvtest::onServerStore();
        // On a folder the tills that are killed are not replaced: the folder is one
        // station, and a till started again there takes up its station's sale as its own.
        const int kills = server ? 6 : 4;
        qvtest::TestApp t;
        day::prepareShop(t, symbol);
        QTemporaryDir stations;
        QList<RunningTill> tills;
        int started = 0;
        const auto start = [&] {
            ++started;
            QString folder = t.folder();
            if (server) {
                folder = stations.filePath(QStringLiteral("till%1").arg(started));
                qvtest::copyFolder(t.folder(), folder);
            }
            RunningTill till;
            till.record = stations.filePath(QStringLiteral("record%1.json").arg(started));
            till.process = qvtest::startKeepingTill(folder, Sales, 40 + started, till.record, symbol);
            tills << till;
        };
        for (int i = 0; i < Tills; ++i)
            start();
        for (RunningTill& till : tills)
            till.ready = qvtest::waitForSaid(*till.process, "ready", 120000);
        for (const RunningTill& till : tills)
            QVERIFY2(till.ready, "a till did not begin its day");

        for (int k = 0; k < kills; ++k) {
            QTest::qWait(2500);
            // The one started longest ago that still sells.
            RunningTill* victim = nullptr;
            for (RunningTill& till : tills)
                if (!victim && !till.killed && till.process->state() == QProcess::Running)
                    victim = &till;
            if (!victim)
                break;
            victim->process->kill();
            victim->process->waitForFinished(10000);
            victim->killed = true;
            if (server) {
                start();
                tills.last().ready = qvtest::waitForSaid(*tills.last().process, "ready", 120000);
                QVERIFY2(tills.last().ready, "a station started afresh did not begin its day");
            }
        }

        QList<qvtest::RecordedSale> recorded;
        int finished = 0;
        for (RunningTill& till : tills) {
            if (!till.killed) {
                if (till.process->state() != QProcess::NotRunning)
                    QVERIFY(till.process->waitForFinished(480000));
                QCOMPARE(till.process->exitStatus(), QProcess::NormalExit);
                QCOMPARE(till.process->exitCode(), 0);
                QCOMPARE(qvtest::readRecord(till.record).size(), Sales);
                ++finished;
            }
            recorded << qvtest::readRecord(till.record);
        }
        QVERIFY(finished >= 2);
        const QStringList wrong = qvtest::differences(databaseFor(t.app(), QStringLiteral("Transactions")), recorded);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        qInfo("%lld sales recorded by %d tills, %d killed", qlonglong(recorded.size()), started, kills);
    }
};

QV_TEST(KilledTillsTest)
#include "KilledTillsTest.moc"
