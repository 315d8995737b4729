// The stations of stations_bench sell together: two stations, each this test program started
// again as a helper, begin at one moment and sell side by side on one shop, and the count's
// checks find every figure exact. Without it a bench can report tills that took turns as
// tills selling at once (a "go" left in a buffer until the station before had finished).

#include "Stations.h"

#include "support/ServerStore.h"
#include "support/TestRegistry.h"

#include <QTest>

#include <memory>
#include <vector>

Q_DECLARE_METATYPE(std::vector<qvstations::Selling>)

using namespace qvstations;

namespace {

// A station of the count, in the process started for it.
int stationHelper(const QStringList&)
{
    quietenNotes();
    return runStation(qEnvironmentVariable(StationVariable));
}

} // namespace

class StationsTogetherTest : public QObject
{
    Q_OBJECT

private slots:
    // The share of the shop's window in which every station was selling, from the first
    // "go" (at 0) to the last station's end.
    void togetherShareOfTheWindow_data()
    {
        QTest::addColumn<std::vector<Selling>>("stations");
        QTest::addColumn<double>("share");
        QTest::newRow("side by side") << std::vector<Selling>{{0, 10}, {0, 10}} << 1.0;
        QTest::newRow("one after the other") << std::vector<Selling>{{0, 10}, {10, 20}} << 0.0;
        QTest::newRow("one began late") << std::vector<Selling>{{0, 10}, {1, 10}} << 0.9;
        QTest::newRow("one ended early") << std::vector<Selling>{{0, 10}, {0, 5}, {0, 8}} << 0.5;
        QTest::newRow("late and early") << std::vector<Selling>{{2, 10}, {0, 6}} << 0.4;
        QTest::newRow("apart, with a gap") << std::vector<Selling>{{0, 4}, {6, 10}} << 0.0;
        QTest::newRow("nothing sold") << std::vector<Selling>{{0, 0}, {0, 0}} << 0.0;
        QTest::newRow("one station") << std::vector<Selling>{{0, 8}} << 1.0;
    }
    void togetherShareOfTheWindow()
    {
        QFETCH(std::vector<Selling>, stations);
        QFETCH(double, share);
        QCOMPARE(togetherShare(0, stations), share);
    }

    // Two stations without windows on one shop (its folder, or on the server run the
    // shop's server): both sell for the whole count, side by side, and everything is exact.
    void twoStationsSellTogether()
    {
        Options options;
        options.operations = true;
        std::unique_ptr<BenchServer> server;
        if (qvtest::onServerStore()) {
            options.server = true;
            options.serverHost = qvtest::sharedSocketFolder();
            options.serverUser = QStringLiteral("postgres");
            server = std::make_unique<BenchServer>(options);
        }
        const Count c = runCount(2, 3, options, server.get(),
                                 thisProgramAgain({{QStringLiteral("QV_TEST_HELPER"), QStringLiteral("stationsBenchStation")}}));
        const QString line = countLine(c, options);
        QVERIFY2(c.exact, qPrintable(line + QLatin1Char('\n') + c.faults.join(QLatin1Char('\n'))));
        QVERIFY2(c.together >= TogetherNeeded, qPrintable(line));
        // Both stations sold: more sales than a few, each stored once (exact).
        QVERIFY2(c.sales >= 4, qPrintable(line));
        QVERIFY(line.contains(QLatin1String(", 2 tills (operations): ")));
    }
};

QV_TEST(StationsTogetherTest)
QV_TEST_HELPER(stationsBenchStation, stationHelper)
#include "StationsTogetherTest.moc"
