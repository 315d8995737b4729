#pragma once

// Stations selling at once, each a process of its own with a data folder of its own (its
// settings and its till's figures there, as a shop's stations keep them) on the shop's
// shared store: the shared data files of one folder, reached by Remote, or the shared tables
// on the shop's database server. Two kinds of station: one driving the till's real windows
// as an operator does, and one running the same store operations with no window (a line
// through the sale line's own road in Auto mode, the completion through the sale's storing
// with its flags and its number), so that the store's scaling is measured apart from the
// processor the windows' painting takes. Every station begins at one moment written to all
// of them beforehand; each writes down when it began and ended selling, so that a count
// says how long all of them were selling at the same time. Used by stations_bench and by
// the test that checks that the stations sell together.

#include "platform/Database.h"

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace qvstations {

// How a run is made: where the shared tables are, how slow the way there is, and which kind
// of station sells.
struct Options
{
    bool server = false;
    double delayMs = 0;
    bool operations = false; // the stations run the store operations without windows
    bool trips = false; // the round trips' statements are listed
    // The server named (empty: the bench's own cluster) and the user it logs in as.
    QString serverHost;
    int serverPort = 5432;
    QString serverUser;
};

QString storeName(const Options& o);
QString kindName(const Options& o);

// The server the runs use: the one named, or a throw-away cluster of the bench's own,
// started as the tests start theirs, and made as durable as a shop's (fsync on): the
// tests' clusters leave it off.
class BenchServer
{
public:
    explicit BenchServer(const Options& o);
    ~BenchServer();
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    // A new, empty database for one run's shop.
    qv::ServerAddress newShop();
    void drop(const qv::ServerAddress& shop);
    // The path of the server's socket (a host that is a folder).
    QString socketPath() const;
    bool onSocket() const;

private:
    QTemporaryDir m_folder{QStringLiteral("/tmp/qv-bench-pg.XXXXXX")};
    qv::ServerAddress m_address;
    bool m_own = false;
    int m_count = 0;
};

// When one station sold, in milliseconds of the wall clock: from the moment it began its
// first sale to the end of its last.
struct Selling
{
    double start = 0;
    double end = 0;
};

// The share of the shop's window, from the first "go" to the last station's end, during
// which every station was selling: from the latest start to the earliest end. 0 when the
// stations never sold all at once, or sold nothing.
double togetherShare(double go, const std::vector<Selling>& stations);

// A count whose stations were not all selling at once for this share of its window measured
// nothing of stations selling together.
constexpr double TogetherNeeded = 0.9;

// What a count measured and found.
struct Count
{
    int tills = 0;
    int sales = 0;
    double perMinute = 0;   // sales a minute over the shop's window
    double p50 = 0;
    double p95 = 0;
    double longest = 0;
    double noiseP95 = 0;    // the spread of the p95 over the run's three parts
    double noiseLongest = 0;
    double together = 0;    // togetherShare
    double roundTrips = 0;  // the server's round trips a sale
    double lineTrips = 0;   // of which a line's (the item's read and the line's writes)
    double completionTrips = 0; // and a completion's (from Done, or the storing, to the next sale)
    // What the round trips of a line (and of a completion) waited for, by the statement's
    // first words: how many times a line (a completion) made each, on the average.
    QMap<QString, double> lineStatements;
    QMap<QString, double> completionStatements;
    bool exact = false;     // every after-run check passed
    QStringList faults;     // what the checks found, and stations that failed
    QStringList notes;
    // Exact, and the stations sold together.
    bool passed() const { return exact && together >= TogetherNeeded; }
};

// How a station is started: `job` is to reach it in the environment variable
// StationVariable; the starter names the program (this one again, or a test program's
// helper).
inline const char* const StationVariable = "QV_STATIONS_BENCH_STATION";
using StationStarter = std::function<void(QProcess& station, const QString& job)>;
// Each station as this program started again, with `environment` added to this one's (a
// test program's helper named there).
StationStarter thisProgramAgain(const QMap<QString, QString>& environment = {});

// `tills` stations selling for `seconds` on a shop made for the count (on `server` when the
// options name the server), then every figure checked as a shop's day is checked.
Count runCount(int tills, int seconds, const Options& options, BenchServer* server, const StationStarter& start);

// The count's line:
//   store S, delay D ms, N tills (windows|operations): R sales/min, p95 P ms, max M ms,
//   together T%, round trips K, exact yes|no
QString countLine(const Count& c, const Options& options);

// One station, in the process started for it: `job` as runCount wrote it. Its day started,
// "ready" on standard output; on "go MOMENT" it waits for that moment, sells until the
// seconds have passed and writes down what it sold and when. The process's exit status.
int runStation(const QString& job);

// The notes of the offscreen platform and QTest that say nothing about a run, kept out of
// its output.
void quietenNotes();

} // namespace qvstations
