// Stations selling at once on one data folder: 1, 2, 4 and 8 tills, each a process of its
// own (this program started again) driving the till's real windows as an operator does,
// on the demo shop with the multi-user interlock on, each selling as a shop sells for a
// bounded time: one to twelve lines a sale, mostly scanned, now and then by the item
// buttons, the Stock Selector or the schedule; now and then a charge to a customer with
// her standard discount, now and then an item brought back. Some items are below their
// minimum stock all day, so that their lines blink the Price Computer's notice and sound
// its alarm as a shop's do. Between two sales a station deletes the windows given up, as
// the program's event loop does when it gets back to it. A sale is timed from its first
// line to the transaction manager's OK after it. Afterwards the folder is checked as the
// two-till day checks it: every number its own, every station's sales stored with their
// own lines, the stock, the till figures and the accounts exact, SQLite's integrity check
// clean on every data file. One line per count:
//   store S, delay D ms, N tills: R sales/min, p95 P ms, max M ms, exact yes|no
// and below it the median, the machine's load and the goals where a count has them: on
// the folder with four stations and no delay, the 95th percentile and the longest sale; on
// the server with sixteen, those and sixteen tills selling twelve times what one sells. The
// program ends with status 1 when any run was not exact or a goal was passed by more than
// the noise.
//
// Arguments: the seconds each count sells (default 20), then the counts (default 1 2 4 8
// 16), and the options:
//   --store folder|server   where the shared tables are (default folder): the data folder's
//                           SQLite files, or the shop's database server, the tills started
//                           with Remote on the Networking page's server
//   --delay-ms N            the network's delay: on the folder each open, lock and sync of a
//                           file waits N ms (a file system standing in for a share); on the
//                           server a proxy between the tills and the server's socket holds
//                           every packet N ms
//   --server HOST[:PORT]    the server to use (a host or a socket folder), on which the
//                           bench's user may create databases: each count gets a database of
//                           its own, dropped afterwards; --server-user USER names the user.
//                           Without it the bench starts a throw-away cluster of its own, as
//                           the tests do (tests/support/pg-cluster.sh), with fsync on.
// The folder lies in TMPDIR (TMPDIR=/dev/shm leaves the disk's syncs out of the figures);
// QV_STATIONS_WITHOUT_INTERLOCK=1 runs the stations with the interlock off.

#include "BenchSupport.h"
#include "DelayedStore.h"
#include "core/Passwords.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/ServerPipeline.h"
#include "day/DayPlan.h"
#include "shell/ShellWiring.h"
#include "support/ServerStore.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

using namespace qv;
using namespace day;

namespace {

const char* const StationVariable = "QV_STATIONS_BENCH_STATION";

// How a run is made: where the shared tables are and how slow the way there is.
struct Options
{
    bool server = false;
    double delayMs = 0;
    // The server named (empty: the bench's own cluster) and the user it logs in as.
    QString serverHost;
    int serverPort = 5432;
    QString serverUser;
};

QString storeName(const Options& o)
{
    return o.server ? QStringLiteral("server") : QStringLiteral("folder");
}

// Runs statements on the server's maintenance database, on a connection of its own.
void onMaintenance(const qv::ServerAddress& server, const QStringList& statements)
{
    const QString name = QStringLiteral("stations-bench-maintenance");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(server.host);
        db.setPort(server.port);
        db.setDatabaseName(QStringLiteral("postgres"));
        db.setUserName(server.user);
        if (!db.open())
            throw std::runtime_error(("cannot reach the server: " + db.lastError().text()).toStdString());
        QSqlQuery q(db);
        for (const QString& sql : statements)
            if (!q.exec(sql))
                throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The server the runs use: the one named, or a throw-away cluster of the bench's own,
// started as the tests start theirs, and made as durable as a shop's (fsync on): the
// tests' clusters leave it off.
class BenchServer
{
public:
    explicit BenchServer(const Options& o)
    {
        m_address.port = o.serverPort;
        m_address.user = o.serverUser;
        if (!o.serverHost.isEmpty()) {
            m_address.host = o.serverHost;
            return;
        }
        if (!m_folder.isValid())
            throw std::runtime_error("no folder for the cluster");
        m_address.host = qvtest::runClusterScript({QStringLiteral("start"), m_folder.path(), QStringLiteral("bench")});
        m_address.port = 5432;
        m_address.user = QStringLiteral("postgres");
        m_own = true;
        onMaintenance(m_address, {QStringLiteral("ALTER SYSTEM SET fsync = on"),
                                  QStringLiteral("ALTER SYSTEM SET synchronous_commit = on"),
                                  QStringLiteral("ALTER SYSTEM SET full_page_writes = on"),
                                  QStringLiteral("SELECT pg_reload_conf()")});
    }
    ~BenchServer()
    {
        if (!m_own)
            return;
        try {
            qvtest::runClusterScript({QStringLiteral("remove"), m_folder.path(), QStringLiteral("bench")});
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
    }
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    // A new, empty database for one run's shop.
    qv::ServerAddress newShop()
    {
        qv::ServerAddress a = m_address;
        a.database = QStringLiteral("qv_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_count);
        onMaintenance(m_address, {QStringLiteral("CREATE DATABASE %1").arg(a.database)});
        return a;
    }
    void drop(const qv::ServerAddress& shop)
    {
        onMaintenance(m_address, {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(shop.database)});
    }
    // The path of the server's socket (a host that is a folder).
    QString socketPath() const
    {
        return QDir(m_address.host).filePath(QStringLiteral(".s.PGSQL.%1").arg(m_address.port));
    }
    bool onSocket() const { return m_address.host.startsWith(QLatin1Char('/')); }
    const qv::ServerAddress& address() const { return m_address; }

private:
    QTemporaryDir m_folder{QStringLiteral("/tmp/qv-bench-pg.XXXXXX")};
    qv::ServerAddress m_address;
    bool m_own = false;
    int m_count = 0;
};

const QString Symbol = QStringLiteral(".");

// The items below their minimum stock all day (their minimum raised above what they hold).
const char* const LowItems[] = {"Croissant", "Green Tea", "Granola Bar"};

// Units of one item a station sells in a second at most, with room to spare: a count
// below this times the stations and seconds could run out during the run.
constexpr int UnitsPerItemAndSecond = 4;

// Sale `i` of `station`, as a shop makes it: its lines (one to twelve, few more often
// than many), mostly scanned at the touch screen, sometimes by the item buttons, on the
// Stock Selector or on the schedule; one sale in fifteen is charged to Rivera with her
// standard discount and one in twenty is an item brought back and paid back in cash.
bool shopSale(Till& till, int station, int i)
{
    std::mt19937 random(std::uint32_t(station * 1000003 + i));
    const auto below = [&](int n) { return int(random() % std::uint32_t(n)); };
    Sale sale;
    Till::Payment payment;
    if (below(20) == 0) {
        const Product& p = products[below(productCount)];
        sale.what = QStringLiteral("refund %1").arg(i);
        if (!till.toTouchScreen()
            || !till.sellByScan(sale, QString::fromLatin1(p.code), QString::fromLatin1(p.item), -1))
            return till.fail(sale.what + QStringLiteral(": ") + till.error);
        return till.doneAndPay(sale, payment);
    }
    const double u = std::uniform_real_distribution<double>(0, 1)(random);
    const int lines = 1 + int(12 * u * u);
    const int road = below(10);
    sale.what = QStringLiteral("sale %1 of %2 lines (%3)")
                    .arg(i)
                    .arg(lines)
                    .arg(QLatin1String(road < 3 ? roadName(road == 0 ? 0 : road + 1) : "scans"));
    if (road >= 3 && !till.toTouchScreen())
        return till.fail(sale.what + QStringLiteral(": ") + till.error);
    for (int k = 0; k < lines; ++k) {
        const Product& p = products[below(productCount)];
        const double quantity = below(6) == 0 ? 2 + below(2) : 1;
        const QString item = QString::fromLatin1(p.item);
        bool ok = false;
        switch (road) {
        case 0: ok = till.sellByButton(sale, QString::fromLatin1(p.group), item, quantity); break;
        case 1: ok = till.sellOnSelector(sale, QString::fromLatin1(p.search), item, quantity); break;
        case 2: ok = till.sellOnSchedule(sale, QString::fromLatin1(p.code), item, quantity); break;
        default: ok = till.sellByScan(sale, QString::fromLatin1(p.code), item, quantity); break;
        }
        if (!ok)
            return till.fail(sale.what + QStringLiteral(": ") + till.error);
    }
    if (below(15) == 0) {
        payment.customer = QStringLiteral("Rivera");
        sale.normalDiscount = 10;
    } else {
        payment = paymentOf(i);
    }
    return till.doneAndPay(sale, payment);
}

QString reportPath(const QString& folder, int station)
{
    return QDir(folder).filePath(QStringLiteral("station-%1.json").arg(station));
}

// One station: its day started on the real windows, then "ready" on standard output; on a
// line from standard input it sells until `seconds` have passed and writes down what it
// sold, how long each sale took and the messages it was shown.
int runStation(const QString& folder, int station, int seconds, bool server, double delayMs)
{
    // A folder on a share: every file the station opens waits as the share would.
    if (!server && delayMs > 0)
        qvbench::installSlowShare(delayMs);
    auto dialogs = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs& scripted = *dialogs;
    App app(folder, std::move(dialogs));
    // The windows reach one another through the ports, served as in the program.
    qv::provideShellPorts(app);
    printingSession(app).recordOnly = true;
    Till till(app, scripted, Symbol);
    till.remote = server;
    const bool started = till.startDay(OpeningFloat);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 2;
    QJsonArray times;
    QJsonArray ends;
    const quint64 tripsBefore = qv::ServerPipeline::roundTrips();
    QElapsedTimer clock;
    clock.start();
    if (started) {
        for (int i = 0; clock.elapsed() < seconds * 1000; ++i) {
            const qint64 begun = clock.nsecsElapsed();
            if (!shopSale(till, station, i))
                break;
            // Back in the program's event loop after the manager's OK, the windows given up
            // during the sale are deleted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            times.append((clock.nsecsElapsed() - begun) / 1e6);
            ends.append(clock.nsecsElapsed() / 1e6);
        }
    }
    QJsonObject out = toJson(till, receipts(app, itemNames()));
    out.insert(QStringLiteral("times"), times);
    out.insert(QStringLiteral("ends"), ends);
    out.insert(QStringLiteral("elapsed"), clock.nsecsElapsed() / 1e6);
    out.insert(QStringLiteral("roundTrips"), double(qv::ServerPipeline::roundTrips() - tripsBefore));
    QJsonArray messages;
    for (const ScriptedDialogs::Call& c : scripted.calls)
        if (c.kind == ScriptedDialogs::Call::Show)
            messages.append(QStringLiteral("%1: %2").arg(c.message.number).arg(c.message.text.left(80)));
    out.insert(QStringLiteral("messages"), messages);
    QFile file(reportPath(folder, station));
    if (!file.open(QIODevice::WriteOnly))
        return 3;
    file.write(QJsonDocument(out).toJson());
    return 0;
}

// The goals: a sale from its first line to the manager's OK within half a second for 95 in
// 100, none over two; on the folder with four stations, the count a shop sharing its folder
// is told about, on the server with sixteen, which sell at least twelve times one till.
constexpr int FolderGoalCount = 4;
constexpr int ServerGoalCount = 16;
constexpr double GoalP95Ms = 500;
constexpr double GoalMaxMs = 2000;
constexpr double GoalServerScale = 12;

// Sales a minute of one till in this invocation, for the server's scale goal.
double oneTillPerMinute = 0;

// `count` stations selling for `seconds`; prints the line and returns whether all was exact.
// A count with goals prints them below; one passed sets the exit status.
bool runCount(int count, int seconds, const Options& options, BenchServer* server)
{
    qvtest::TestApp t;
    qv::ServerAddress shop;
    std::unique_ptr<qvbench::PacketProxy> proxy;
    std::unique_ptr<QTemporaryDir> proxyFolder;
    if (server) {
        // The shop's tables on a database of their own on the server, as Remote puts them
        // there; the flag files lie in the data folder.
        shop = server->newShop();
        qvtest::useServer(t.app(), shop);
        const auto [table, field] = t.app().settings().location(QStringLiteral("RemotePrefsFolder"));
        t.app().settings().storeField(table, field, t.folder());
    }
    prepareShop(t, Symbol);
    // The demo shop's stock, raised only where a count could run out during the run; a
    // few items below their minimum all day.
    const double need = double(count) * seconds * UnitsPerItemAndSecond;
    t.db(DataFile::Stock).exec(QStringLiteral("UPDATE \"Inventory\" SET \"StockCount\" = ? WHERE \"StockCount\" < ?"),
                               {need, need});
    for (const char* item : LowItems)
        t.db(DataFile::Stock).exec(
            QStringLiteral("UPDATE \"Inventory\" SET \"LowStockAlarm\" = \"StockCount\" + ? WHERE \"Item\" = ?"),
            {need + 1, QString::fromLatin1(item)});
    // The interlock as a shop with several tills has it; QV_STATIONS_WITHOUT_INTERLOCK=1
    // leaves the stations to SQLite's own locks, for comparison.
    if (!qEnvironmentVariableIsSet("QV_STATIONS_WITHOUT_INTERLOCK"))
        qvtest::switchInterlockOn(t.app());
    const std::map<QString, double> stockBefore = stockCounts(t.app());
    if (server && options.delayMs > 0) {
        // The tills reach the server through the proxy, which holds every packet.
        if (!server->onSocket())
            throw std::runtime_error("the delay needs a server on a Unix socket");
        proxyFolder = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/qv-bench-proxy.XXXXXX"));
        proxy = std::make_unique<qvbench::PacketProxy>(proxyFolder->path(), shop.port, server->socketPath(),
                                                       options.delayMs);
        qv::ServerAddress viaProxy = shop;
        viaProxy.host = proxyFolder->path();
        qvtest::nameServer(t.app(), viaProxy);
    }
    t.app().data().closeAll();

    QStringList faults;
    QStringList notes;
    std::vector<std::unique_ptr<QProcess>> stations;
    for (int n = 0; n < count; ++n) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(StationVariable), QStringLiteral("%1|%2|%3|%4|%5")
                                                              .arg(t.folder())
                                                              .arg(n)
                                                              .arg(seconds)
                                                              .arg(server ? 1 : 0)
                                                              .arg(options.delayMs));
        p->setProcessEnvironment(env);
        // What Qt says in a station (the offscreen platform's notes) goes to its log.
        p->setStandardErrorFile(QDir(t.folder()).filePath(QStringLiteral("station-%1.log").arg(n)));
        p->start(QCoreApplication::applicationFilePath(), {});
        stations.push_back(std::move(p));
    }
    // All stations started their day before any sells.
    for (auto& p : stations) {
        QByteArray seen;
        while (!seen.contains("ready") && p->state() != QProcess::NotRunning) {
            p->waitForReadyRead(1000);
            seen += p->readAllStandardOutput();
        }
    }
    for (auto& p : stations)
        p->write("go\n");
    for (int n = 0; n < count; ++n) {
        QProcess& p = *stations[size_t(n)];
        p.closeWriteChannel();
        if (!p.waitForFinished(seconds * 1000 + 300000) || p.exitStatus() != QProcess::NormalExit
            || p.exitCode() != 0) {
            QFile log(QDir(t.folder()).filePath(QStringLiteral("station-%1.log").arg(n)));
            const QByteArray said = log.open(QIODevice::ReadOnly) ? log.readAll().trimmed() : QByteArray();
            faults << QStringLiteral("station %1 did not end normally (exit %2): %3")
                          .arg(n + 1)
                          .arg(p.exitCode())
                          .arg(QString::fromLocal8Bit(said.mid(said.lastIndexOf('\n') + 1)));
        }
    }

    QList<Sale> sales;
    QList<int> tillOf;
    QList<Receipt> printed;
    QList<std::pair<QString, double>> payments;
    // Every sale's time and when it ended, the stations having started together.
    std::vector<std::pair<double, double>> timed;
    double perMinute = 0;
    double roundTrips = 0; // the stations' waits for the server's answer while they sold
    for (int n = 0; n < count; ++n) {
        QFile file(reportPath(t.folder(), n));
        if (!file.open(QIODevice::ReadOnly)) {
            faults << QStringLiteral("station %1 wrote no report").arg(n + 1);
            continue;
        }
        const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        const TillDay d = fromJson(o);
        if (!d.error.isEmpty())
            faults << QStringLiteral("station %1: %2").arg(n + 1).arg(d.error);
        for (const Sale& s : d.sales) {
            sales << s;
            tillOf << n;
        }
        printed << d.receipts;
        payments << d.payments;
        const QJsonArray ms = o.value(QStringLiteral("times")).toArray();
        const QJsonArray ends = o.value(QStringLiteral("ends")).toArray();
        for (qsizetype k = 0; k < ms.size(); ++k)
            timed.emplace_back(ends.at(k).toDouble(), ms.at(k).toDouble());
        roundTrips += o.value(QStringLiteral("roundTrips")).toDouble();
        const double elapsed = o.value(QStringLiteral("elapsed")).toDouble();
        if (elapsed > 0)
            perMinute += ms.size() * 60000.0 / elapsed;
        // A station asked to reset flags while the others run and hold them.
        for (const QJsonValue& m : o.value(QStringLiteral("messages")).toArray())
            if (m.toString().startsWith(QLatin1String("1261:")))
                notes << QStringLiteral("station %1 was asked to reset the flags: %2").arg(n + 1).arg(m.toString());
    }

    // The checks read the server directly, past the proxy.
    if (server)
        qvtest::nameServer(t.app(), shop);
    {
        QSqlQuery left = qv::databaseFor(t.app(), QStringLiteral("Temporary"))
                             .exec(QStringLiteral("SELECT COUNT(*) FROM \"Temporary\""));
        if (left.next() && left.value(0).toInt() != 0)
            faults << QStringLiteral("%1 open lines left after the run").arg(left.value(0).toInt());
    }
    if (storedCount(sales) == 0)
        faults << QStringLiteral("no sale was stored");
    // The till window's figures as a till started afterwards shows them.
    if (faults.isEmpty()) {
        auto dialogs = std::make_unique<ScriptedDialogs>();
        ScriptedDialogs& scripted = *dialogs;
        App checkerApp(t.folder(), std::move(dialogs));
        qv::provideShellPorts(checkerApp);
        printingSession(checkerApp).recordOnly = true;
        Till checker(checkerApp, scripted, Symbol);
        checker.remote = server != nullptr;
        if (checker.startDay(OpeningFloat)) {
            const Findings f
                = checkDay(checkerApp, sales, tillOf, printed, payments, Symbol, checker.tillWindow(), stockBefore);
            for (const QStringList* l :
                 { &f.numbers, &f.lines, &f.receipts, &f.till, &f.accounts, &f.discount, &f.stock })
                faults << *l;
        } else {
            faults << QStringLiteral("the till started to check: ") + checker.error;
        }
        checkerApp.data().closeAll();
    }
    // The folder's files are checked as SQLite checks them (on the server, what the tills
    // share is the server's, which has its own checks; the station's settings stay here).
    for (DataFile file :
         { DataFile::Prefs, DataFile::Stock, DataFile::Sales, DataFile::Customer, DataFile::LocalTmp }) {
        if (server && file != DataFile::Prefs)
            continue;
        QSqlQuery q = t.app().data().local(file).exec(QStringLiteral("PRAGMA integrity_check"));
        const QString result = q.next() ? q.value(0).toString() : QStringLiteral("no answer");
        if (result != QLatin1String("ok"))
            faults << QStringLiteral("integrity check of %1: %2").arg(canonicalFileName(file), result);
    }

    const bool exact = faults.isEmpty();
    // In the order the sales ended, so that the noise compares the run's beginning, middle
    // and end.
    std::sort(timed.begin(), timed.end());
    qvbench::Samples times;
    for (const auto& [end, ms] : timed)
        times.add(ms);
    const double p95 = qvbench::Samples::percentileOf(times.ms, 0.95);
    const double longest = qvbench::Samples::maxOf(times.ms);
    QTextStream(stdout) << QStringLiteral("store %1, delay %2 ms, %3 tills: %4 sales/min, p95 %5 ms, max %6 ms, exact %7\n")
                               .arg(storeName(options))
                               .arg(options.delayMs)
                               .arg(count)
                               .arg(qRound(perMinute))
                               .arg(p95, 0, 'f', 0)
                               .arg(longest, 0, 'f', 0)
                               .arg(exact ? QStringLiteral("yes") : QStringLiteral("no"));
    QString goals;
    if ((!server && count == FolderGoalCount && options.delayMs == 0) || (server && count == ServerGoalCount)) {
        const auto p95Of = [](const std::vector<double>& v) { return qvbench::Samples::percentileOf(v, 0.95); };
        goals = QStringLiteral(", p95%1, max%2")
                    .arg(qvbench::checkLimit(p95, GoalP95Ms, times.noise(p95Of)),
                         qvbench::checkLimit(longest, GoalMaxMs, times.noise(qvbench::Samples::maxOf)));
        if (server && oneTillPerMinute > 0) {
            const double scale = perMinute / oneTillPerMinute;
            goals += QStringLiteral(", %1 times one till (goal %2)%3")
                         .arg(scale, 0, 'f', 1)
                         .arg(GoalServerScale)
                         .arg(scale < GoalServerScale ? QStringLiteral(" PAST THE GOAL") : QString());
            if (scale < GoalServerScale)
                qvbench::exitStatus() = 1;
        }
    }
    if (count == 1)
        oneTillPerMinute = perMinute;
    const QString trips = server && !timed.empty()
        ? QStringLiteral(", %1 round trips a sale").arg(roundTrips / double(timed.size()), 0, 'f', 1)
        : QString();
    QTextStream(stdout) << QStringLiteral("  p50 %1 ms%2, load %3%4\n")
                               .arg(times.median(), 0, 'f', 0)
                               .arg(trips)
                               .arg(qvbench::loadAverage())
                               .arg(goals);
    for (const QString& f : faults.mid(0, 8) + notes.mid(0, 3))
        QTextStream(stdout) << QStringLiteral("  %1\n").arg(f);
    t.app().data().closeAll();
    proxy.reset();
    if (server)
        server->drop(shop);
    return exact;
}

QtMessageHandler otherNotes = nullptr;

// The offscreen platform's notes on raising windows and QTest's on keys a window let
// pass say nothing about the run.
void quietNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support"))
        || message.startsWith(QLatin1String("Keyboard event not accepted")))
        return;
    if (otherNotes)
        otherNotes(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    otherNotes = qInstallMessageHandler(quietNotes);
    QApplication application(argc, argv);
    // The shop's administrator password is hashed once, at the cheapest cost.
    qv::Passwords::setHashCost(qv::Passwords::minimumHashCost());
    const QString station = qEnvironmentVariable(StationVariable);
    if (!station.isEmpty()) {
        const QStringList job = station.split(QLatin1Char('|'));
        return runStation(job.value(0), job.value(1).toInt(), job.value(2).toInt(), job.value(3) == QLatin1String("1"),
                          job.value(4).toDouble());
    }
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
        counts = { 1, 2, 4, 8, 16 };
    bool exact = true;
    try {
        std::unique_ptr<BenchServer> server;
        if (options.server)
            server = std::make_unique<BenchServer>(options);
        for (int count : counts)
            exact = runCount(count, seconds, options, server.get()) && exact;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stations_bench: %s\n", e.what());
        return 1;
    }
    return exact ? qvbench::exitStatus() : 1;
}
