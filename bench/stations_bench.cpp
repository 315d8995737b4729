// Stations selling at once on one shop: 1, 2, 4, 8 and 16 tills, each a process of its own
// (this program started again) with a data folder of its own, on the shop's shared data
// files (Remote to one folder) or on its database server. A station of the first kind drives
// the till's real windows as an operator does, selling as a shop sells for a bounded time:
// one to twelve lines a sale, mostly scanned, now and then by the item buttons, the Stock
// Selector or the schedule; now and then a charge to a customer with her standard discount,
// now and then an item brought back. Some items are below their minimum stock all day, so
// that their lines blink the Price Computer's notice and sound its alarm as a shop's do.
// A station of the second kind (--operations) runs the same store operations with no window:
// each line through the sale line's own road in Auto mode, each sale stored as Transaction
// Details stores it, with their flags and numbers, so that the store is measured to 32
// tills apart from the processor the windows' painting takes here. A sale is timed from its
// first line to the transaction manager's OK after it (without windows: to its storing).
//
// Every station begins at one moment, written to all of them beforehand; sales a minute
// count over the shop's window from that moment to the last station's end, and "together"
// is the share of that window in which every station was selling. Afterwards the shop is
// checked as the two-till day checks it: every number its own, every station's sales stored
// with their own lines, the stock, each station's till figures and the accounts exact,
// SQLite's integrity check clean on every data file. One line per count:
//   store S, delay D ms, N tills (windows|operations): R sales/min, p95 P ms, max M ms,
//   together T%, round trips K, exact yes|no
// and below it the median, the machine's load and the goals where a count has them. A count
// whose stations were not all selling together for 90% of its window, or that was not exact,
// fails, saying why; the program then ends with status 1, as it does when a goal was passed
// by more than the noise.
//
// Arguments: the seconds each count sells (default 20), then the counts (default 1 2 4 8
// 16, and 32 with --operations), and the options:
//   --store folder|server   where the shared tables are (default folder): the shared data
//                           folder's SQLite files, or the shop's database server, the tills
//                           started with Remote on the Networking page's server
//   --operations            stations without windows
//   --trips                 on the server, what each round trip of a line and of a
//                           completion waited for (its statements' first words), how many
//                           times a line or a completion made it on the average
//   --delay-ms N            the network's delay: on the folder each open, lock and sync of a
//                           file waits N ms (a file system standing in for a share); on the
//                           server a proxy between the tills and the server's socket holds
//                           every packet N ms
//   --server HOST[:PORT]    the server to use (a host or a socket folder), on which the
//                           bench's user may create databases: each count gets a database of
//                           its own, dropped afterwards; --server-user USER names the user.
//                           Without it the bench starts a throw-away cluster of its own, as
//                           the tests do (tests/support/pg-cluster.sh), with fsync on.
// The folders lie in TMPDIR (TMPDIR=/dev/shm leaves the disk's syncs out of the figures);
// QV_STATIONS_WITHOUT_INTERLOCK=1 runs the stations with the interlock off.

#include "BenchSupport.h"
#include "Stations.h"

#include "core/Passwords.h"

#include <QApplication>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace qvstations;

namespace {

// The goals, each for the count a shop is told about, at a network's delay of up to 1 ms
// (the folder's with no delay): a sale from its first line to the manager's OK within the
// 95th percentile and the longest time given, and so many tills selling that many times
// what one sells.
struct Goal
{
    bool server;
    bool operations;
    int tills;
    double maxDelayMs;
    double p95Ms;
    double longestMs; // 0: none
    double scale;     // 0: none
};
const Goal Goals[] = {
    {true, false, 8, 1, 500, 2000, 6},
    {true, true, 16, 1, 250, 0, 10},
    {false, false, 4, 0, 500, 0, 0},
};

// Sales a minute of one till in this invocation, for the goals of scale.
double oneTillPerMinute = 0;

// Prints the count's lines; false when it failed.
bool report(const Count& c, const Options& options)
{
    QTextStream out(stdout);
    out << countLine(c, options) << '\n';
    QString goals;
    for (const Goal& g : Goals) {
        if (g.server != options.server || g.operations != options.operations || g.tills != c.tills
            || options.delayMs > g.maxDelayMs)
            continue;
        goals += QStringLiteral(", p95%1").arg(qvbench::checkLimit(c.p95, g.p95Ms, c.noiseP95));
        if (g.longestMs > 0)
            goals += QStringLiteral(", max%1").arg(qvbench::checkLimit(c.longest, g.longestMs, c.noiseLongest));
        if (g.scale > 0 && oneTillPerMinute > 0) {
            const double scale = c.perMinute / oneTillPerMinute;
            goals += QStringLiteral(", %1 times one till (goal %2)%3")
                         .arg(scale, 0, 'f', 1)
                         .arg(g.scale)
                         .arg(scale < g.scale ? QStringLiteral(" PAST THE GOAL") : QString());
            if (scale < g.scale)
                qvbench::exitStatus() = 1;
        }
    }
    if (c.tills == 1)
        oneTillPerMinute = c.perMinute;
    const QString trips = options.server ? QStringLiteral(", round trips a line %1, a completion %2")
                                               .arg(c.lineTrips, 0, 'f', 1)
                                               .arg(c.completionTrips, 0, 'f', 1)
                                         : QString();
    out << QStringLiteral("  p50 %1 ms, %2 sales%3, load %4%5\n")
               .arg(c.p50, 0, 'f', 0)
               .arg(c.sales)
               .arg(trips, qvbench::loadAverage(), goals);
    if (c.together < TogetherNeeded)
        out << QStringLiteral("  FAILED: the stations were all selling for only %1% of the window, not %2%: the figures "
                              "are not of tills selling together\n")
                   .arg(c.together * 100, 0, 'f', 0)
                   .arg(TogetherNeeded * 100, 0, 'f', 0);
    if (options.trips) {
        // The statements the round trips waited for, the most frequent first.
        for (const auto& [what, statements] : {std::pair{"a line", &c.lineStatements},
                                               std::pair{"a completion", &c.completionStatements}}) {
            QList<std::pair<double, QString>> ordered;
            for (auto it = statements->constBegin(); it != statements->constEnd(); ++it)
                ordered.append({it.value(), it.key()});
            std::sort(ordered.begin(), ordered.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
            for (const auto& [times, statement] : ordered)
                out << QStringLiteral("    %1 %2: %3\n").arg(times, 5, 'f', 2).arg(QLatin1String(what), statement);
        }
    }
    if (!c.exact)
        out << QStringLiteral("  FAILED: not exact\n");
    for (const QString& f : c.faults.mid(0, 8) + c.notes.mid(0, 3))
        out << QStringLiteral("  %1\n").arg(f);
    out.flush();
    return c.passed();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    quietenNotes();
    QApplication application(argc, argv);
    // The shop's administrator password is hashed once, at the cheapest cost.
    qv::Passwords::setHashCost(qv::Passwords::minimumHashCost());
    const QString station = qEnvironmentVariable(StationVariable);
    if (!station.isEmpty())
        return runStation(station);
    int seconds = 20;
    bool secondsGiven = false;
    QList<int> counts;
    Options options;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const QString value = args.value(i + 1);
        if (a == QLatin1String("--store")) {
            if (value != QLatin1String("folder") && value != QLatin1String("server")) {
                std::fprintf(stderr, "--store takes folder or server\n");
                return 2;
            }
            options.server = value == QLatin1String("server");
            ++i;
        } else if (a == QLatin1String("--operations")) {
            options.operations = true;
        } else if (a == QLatin1String("--trips")) {
            options.trips = true;
        } else if (a == QLatin1String("--delay-ms")) {
            bool ok = false;
            options.delayMs = value.toDouble(&ok);
            if (!ok || options.delayMs < 0) {
                std::fprintf(stderr, "--delay-ms takes a number of milliseconds\n");
                return 2;
            }
            ++i;
        } else if (a == QLatin1String("--server")) {
            const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
            options.serverHost = colon > 0 ? value.left(colon) : value;
            if (colon > 0)
                options.serverPort = value.mid(colon + 1).toInt();
            ++i;
        } else if (a == QLatin1String("--server-user")) {
            options.serverUser = value;
            ++i;
        } else if (const int n = a.toInt(); n > 0) {
            if (!secondsGiven) {
                seconds = n;
                secondsGiven = true;
            } else {
                counts << n;
            }
        } else {
            std::fprintf(stderr, "unknown argument %s\n", qPrintable(a));
            return 2;
        }
    }
    if (counts.isEmpty())
        counts = options.operations ? QList<int>{1, 2, 4, 8, 16, 32} : QList<int>{1, 2, 4, 8, 16};
    // Each station is this program again, told its job in its environment.
    const StationStarter start = thisProgramAgain();
    bool passed = true;
    try {
        std::unique_ptr<BenchServer> server;
        if (options.server)
            server = std::make_unique<BenchServer>(options);
        for (int count : counts)
            passed = report(runCount(count, seconds, options, server.get(), start), options) && passed;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stations_bench: %s\n", e.what());
        return 1;
    }
    return passed ? qvbench::exitStatus() : 1;
}
