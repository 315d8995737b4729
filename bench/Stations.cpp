#include "Stations.h"

#include "BenchSupport.h"
#include "DelayedStore.h"
#include "checkout/SaleStore.h"
#include "checkout/TillTotals.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "day/DayPlan.h"
#include "platform/ServerPipeline.h"
#include "sale/items/Form55.h"
#include "sale/items/SaleLine.h"
#include "sale/touch/ItemQuery.h"
#include "sale/touch/ScannedItem.h"
#include "shell/ShellWiring.h"
#include "support/ServerStore.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>

using namespace qv;
using namespace day;

namespace qvstations {

QString storeName(const Options& o)
{
    return o.server ? QStringLiteral("server") : QStringLiteral("folder");
}

QString kindName(const Options& o)
{
    return o.operations ? QStringLiteral("operations") : QStringLiteral("windows");
}

namespace {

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

} // namespace

BenchServer::BenchServer(const Options& o)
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

BenchServer::~BenchServer()
{
    if (!m_own)
        return;
    try {
        qvtest::runClusterScript({QStringLiteral("remove"), m_folder.path(), QStringLiteral("bench")});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    // The script deletes the cluster's files behind its caller: the folder goes once they have.
    m_folder.setAutoRemove(false);
    for (int i = 0; i < 300 && !QDir(m_folder.path()).removeRecursively(); ++i)
        QThread::msleep(100);
}

qv::ServerAddress BenchServer::newShop()
{
    qv::ServerAddress a = m_address;
    a.database = QStringLiteral("qv_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_count);
    onMaintenance(m_address, {QStringLiteral("CREATE DATABASE %1").arg(a.database)});
    return a;
}

void BenchServer::drop(const qv::ServerAddress& shop)
{
    onMaintenance(m_address, {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(shop.database)});
}

QString BenchServer::socketPath() const
{
    return QDir(m_address.host).filePath(QStringLiteral(".s.PGSQL.%1").arg(m_address.port));
}

bool BenchServer::onSocket() const
{
    return m_address.host.startsWith(QLatin1Char('/'));
}

double togetherShare(double go, const std::vector<Selling>& stations)
{
    if (stations.empty())
        return 0;
    double latestStart = go;
    double earliestEnd = stations.front().end;
    double lastEnd = go;
    for (const Selling& s : stations) {
        latestStart = std::max(latestStart, s.start);
        earliestEnd = std::min(earliestEnd, s.end);
        lastEnd = std::max(lastEnd, s.end);
    }
    const double window = lastEnd - go;
    if (window <= 0)
        return 0;
    return std::max(0.0, earliestEnd - latestStart) / window;
}

namespace {

const QString Symbol = QStringLiteral(".");

// The items below their minimum stock all day (their minimum raised above what they hold).
const char* const LowItems[] = {"Croissant", "Green Tea", "Granola Bar"};

// Units of one item a station sells in a second at most, with room to spare: a count
// below this times the stations and seconds could run out during the run. A station
// without windows sells far faster than one with them.
constexpr int UnitsPerItemAndSecond = 4;
constexpr int UnitsPerItemAndSecondUnseen = 200;

// The server's round trips a station made for its lines (the item's read, the line's writes)
// and for its completions (from Done, or the storing, to the next sale), while it sold.
struct Trips
{
    double lines = 0;
    int lineCount = 0;
    double completions = 0;
    int completionCount = 0;
    bool counting = false;
    // What each round trip waited for (its statements' first words), and how often.
    QMap<QString, int> lineStatements;
    QMap<QString, int> completionStatements;

    // Runs `step`, its round trips added to the lines' (or the completions') while counting.
    template<class Step>
    bool count(bool line, Step&& step)
    {
        const quint64 before = qv::ServerPipeline::roundTrips();
        const qv::ServerPipeline::TripLog log;
        const bool ok = step();
        if (counting) {
            (line ? lines : completions) += double(qv::ServerPipeline::roundTrips() - before);
            ++(line ? lineCount : completionCount);
            for (const QString& trip : log.trips())
                ++(line ? lineStatements : completionStatements)[trip.left(StatementWords)];
        }
        return ok;
    }

    // As much of a round trip's statements as tells them apart.
    static constexpr int StatementWords = 110;
};
Trips trips;

// The shape of sale `i` of `station`: its lines (one to twelve, few more often than many),
// each item and quantity drawn in turn from `random`.
struct SaleShape
{
    std::mt19937 random;
    explicit SaleShape(int station, int i)
        : random(std::uint32_t(station * 1000003 + i))
    {}
    int below(int n) { return int(random() % std::uint32_t(n)); }
    int lineCount()
    {
        const double u = std::uniform_real_distribution<double>(0, 1)(random);
        return 1 + int(12 * u * u);
    }
};

// Sale `i` of `station` through the windows, as a shop makes it: mostly scanned at the
// touch screen, sometimes by the item buttons, on the Stock Selector or on the schedule;
// one sale in fifteen is charged to Rivera with her standard discount and one in twenty is
// an item brought back and paid back in cash.
bool shopSale(Till& till, int station, int i)
{
    SaleShape shape(station, i);
    Sale sale;
    Till::Payment payment;
    if (shape.below(20) == 0) {
        const Product& p = products[shape.below(productCount)];
        sale.what = QStringLiteral("refund %1").arg(i);
        if (!till.toTouchScreen()
            || !trips.count(true, [&] {
                   return till.sellByScan(sale, QString::fromLatin1(p.code), QString::fromLatin1(p.item), -1);
               }))
            return till.fail(sale.what + QStringLiteral(": ") + till.error);
        return trips.count(false, [&] { return till.doneAndPay(sale, payment); });
    }
    const int lines = shape.lineCount();
    const int road = shape.below(10);
    sale.what = QStringLiteral("sale %1 of %2 lines (%3)")
                    .arg(i)
                    .arg(lines)
                    .arg(QLatin1String(road < 3 ? roadName(road == 0 ? 0 : road + 1) : "scans"));
    if (road >= 3 && !till.toTouchScreen())
        return till.fail(sale.what + QStringLiteral(": ") + till.error);
    for (int k = 0; k < lines; ++k) {
        const Product& p = products[shape.below(productCount)];
        const double quantity = shape.below(6) == 0 ? 2 + shape.below(2) : 1;
        const QString item = QString::fromLatin1(p.item);
        const bool ok = trips.count(true, [&] {
            switch (road) {
            case 0: return till.sellByButton(sale, QString::fromLatin1(p.group), item, quantity);
            case 1: return till.sellOnSelector(sale, QString::fromLatin1(p.search), item, quantity);
            case 2: return till.sellOnSchedule(sale, QString::fromLatin1(p.code), item, quantity);
            default: return till.sellByScan(sale, QString::fromLatin1(p.code), item, quantity);
            }
        });
        if (!ok)
            return till.fail(sale.what + QStringLiteral(": ") + till.error);
    }
    if (shape.below(15) == 0) {
        payment.customer = QStringLiteral("Rivera");
        sale.normalDiscount = 10;
    } else {
        payment = paymentOf(i);
    }
    return trips.count(false, [&] { return till.doneAndPay(sale, payment); });
}

// A station selling without windows: its day begun on the real windows (Remote, the log-in,
// the transaction manager's number for its open sale, the float), which then go; each line
// is a scanned code found as the touch screen finds it and sold on the sale line's own road
// in Auto mode with no display time (its flag, its number at the first line, the open-sale
// row and the stock movement), and each sale is stored as Transaction Details' OK stores a
// cash sale paid exactly: the three flags taken together, the sale stored, the flags given
// back. Nothing is painted and nothing printed.
class UnseenStation
{
public:
    UnseenStation(App& app, Till& till)
        : m_app(app)
        , m_till(till)
        , m_query(app)
    {
        RuntimeState& s = app.state();
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
        // The lines go back to no sale screen: none is shown.
        s.ActiveTouchScreen = nullptr;
        s.SaleScreenMode = 1;
        s.PriceComputerDelay = 0;
        s.LogInPriceComputerPass = 0;
        app.form<Form55>().setAutoEntryMode(true);
        m_query.open(QStringLiteral("Coffee"));
        m_hooks.autoManCaption = app.text(27);
    }

    bool sell(int station, int i)
    {
        RuntimeState& s = m_app.state();
        SaleShape shape(station, i);
        const int lines = shape.lineCount();
        Sale sale;
        sale.what = QStringLiteral("sale %1 of %2 lines (operations)").arg(i).arg(lines);
        for (int k = 0; k < lines; ++k) {
            const Product& p = products[shape.below(productCount)];
            const double before = s.RunningTotal;
            const qsizetype told = m_till.d.calls.size();
            bool found = false;
            trips.count(true, [&] {
                found = LookUpEntryCode(m_app, m_query, QString::fromLatin1(p.code), m_hooks) == LookUpResult::ShowPriceComputer;
                if (found)
                    SaleLine::sell(m_app);
                return found;
            });
            if (!found)
                return m_till.fail(QStringLiteral("%1: %2 was not found (%3)").arg(sale.what, QLatin1String(p.code), m_till.lastMessage()));
            if (s.RunningTotal == before || m_till.d.calls.size() != told)
                return m_till.fail(QStringLiteral("%1: the line of %2 was not accepted (%3)")
                                       .arg(sale.what, QLatin1String(p.item), m_till.lastMessage()));
            sale.lines << Sold{QString::fromLatin1(p.item), 1};
            if (k == 0) {
                sale.firstNumber = s.CurrentRefNumber;
                sale.begun = ++m_begun;
            }
        }
        return trips.count(false, [&] { return complete(sale); });
    }

private:
    bool complete(Sale& sale)
    {
        RuntimeState& s = m_app.state();
        SaleStore::Sale stored;
        stored.stn = s.CurrentStn;
        stored.refNumber = s.CurrentRefNumber;
        stored.userName = s.CurrentUserName;
        stored.when = QDateTime::currentDateTime();
        stored.type = SaleStore::Type::CashSale;
        stored.typeText = m_app.text(985);
        stored.netTax = s.RunningTotal - s.RunningExclTax;
        stored.tax1 = s.RunningInclTax1 - s.RunningExclTax;
        stored.tax2 = stored.netTax - stored.tax1;
        stored.totalPriceTaxed = s.RunningTotal;
        stored.grossTaxed = s.RunningTotal;
        stored.gross = s.RunningExclTax;
        stored.net = s.RunningExclTax;
        stored.netTaxed = s.RunningTotal;
        stored.amountDue = s.RunningTotal;
        stored.tax1Diff = s.Tax1DiffTotal;
        stored.tax2Diff = s.Tax2DiffTotal;
        stored.profit = s.RunningProfit;
        stored.received = s.RunningTotal;
        stored.cash.amount = s.RunningTotal;
        // The storing takes the completion's flags itself.
        const SaleStore::Result r = SaleStore::store(m_app, stored);
        if (r.flagsRefused)
            return m_till.fail(sale.what + QStringLiteral(": the flags were not taken"));
        if (!r.ok)
            return m_till.fail(sale.what + QStringLiteral(": not stored: ") + r.error);
        // As the completion leaves the station once the sale is stored: the next sale takes
        // a number of its own at its first line and starts from nothing.
        s.TransactionStored = 0;
        s.RefNumberAllocated = 0;
        SaleLine::ClearRunningTotals(m_app);
        sale.number = stored.refNumber;
        m_till.sales << sale;
        return true;
    }

    App& m_app;
    Till& m_till;
    ItemQuery m_query;
    EntryCodeHooks m_hooks;
    int m_begun = 0;
};

// What runCount writes into a station's environment, and reads back there.
struct Job
{
    QString folder; // the station's own data folder
    int station = 0;
    int seconds = 0;
    bool server = false;
    double delayMs = 0;
    bool operations = false;

    QString text() const
    {
        return QStringLiteral("%1|%2|%3|%4|%5|%6")
            .arg(folder)
            .arg(station)
            .arg(seconds)
            .arg(server ? 1 : 0)
            .arg(delayMs)
            .arg(operations ? 1 : 0);
    }
    static Job from(const QString& text)
    {
        const QStringList f = text.split(QLatin1Char('|'));
        Job j;
        j.folder = f.value(0);
        j.station = f.value(1).toInt();
        j.seconds = f.value(2).toInt();
        j.server = f.value(3) == QLatin1String("1");
        j.delayMs = f.value(4).toDouble();
        j.operations = f.value(5) == QLatin1String("1");
        return j;
    }
};

QString reportPath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("station.json"));
}

double wallClockMs()
{
    return double(QDateTime::currentMSecsSinceEpoch());
}

// Waits until the wall clock reaches `moment` (ms since the epoch).
void waitUntil(double moment)
{
    for (double now = wallClockMs(); now < moment; now = wallClockMs())
        QThread::usleep((unsigned long)(std::min(moment - now, 50.0) * 1000));
}

} // namespace

int runStation(const QString& jobText)
{
    const Job job = Job::from(jobText);
    // A folder on a share: every file the station opens waits as the share would.
    if (!job.server && job.delayMs > 0)
        qvbench::installSlowShare(job.delayMs);
    auto dialogs = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs& scripted = *dialogs;
    App app(job.folder, std::move(dialogs));
    // The windows reach one another through the ports, served as in the program.
    qv::provideShellPorts(app);
    printingSession(app).recordOnly = true;
    Till till(app, scripted, Symbol);
    // The station's own folder holds its settings; the shared data is where Remote finds it.
    till.remote = true;
    const bool started = till.startDay(OpeningFloat);
    std::unique_ptr<UnseenStation> unseen;
    if (started && job.operations)
        unseen = std::make_unique<UnseenStation>(app, till);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    // "go MOMENT": every station begins at the same moment of the wall clock, however late
    // its line arrived.
    char line[64];
    if (!std::fgets(line, sizeof line, stdin))
        return 2;
    const QList<QByteArray> words = QByteArray(line).trimmed().split(' ');
    if (words.value(0) != "go")
        return 2;
    const double go = words.value(1).toDouble();
    waitUntil(go);
    const double deadline = go + job.seconds * 1000.0;
    QJsonArray times;
    QJsonArray ends;
    const quint64 tripsBefore = qv::ServerPipeline::roundTrips();
    trips.counting = true;
    const double start = wallClockMs();
    double end = start;
    if (started) {
        for (int i = 0; wallClockMs() < deadline; ++i) {
            QElapsedTimer clock;
            clock.start();
            if (unseen ? !unseen->sell(job.station, i) : !shopSale(till, job.station, i))
                break;
            // Back in the program's event loop after the manager's OK, the windows given up
            // during the sale are deleted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            times.append(clock.nsecsElapsed() / 1e6);
            end = wallClockMs();
            ends.append(end);
        }
    }
    const double tripsWhileSelling = double(qv::ServerPipeline::roundTrips() - tripsBefore);
    trips.counting = false;
    QJsonObject out = toJson(till, receipts(app, itemNames()));
    out.insert(QStringLiteral("times"), times);
    out.insert(QStringLiteral("ends"), ends);
    out.insert(QStringLiteral("start"), start);
    out.insert(QStringLiteral("end"), end);
    out.insert(QStringLiteral("roundTrips"), tripsWhileSelling);
    out.insert(QStringLiteral("lineTrips"), trips.lines);
    out.insert(QStringLiteral("lines"), trips.lineCount);
    out.insert(QStringLiteral("completionTrips"), trips.completions);
    out.insert(QStringLiteral("completions"), trips.completionCount);
    for (const auto& [key, statements] : {std::pair{"lineStatements", &trips.lineStatements},
                                          std::pair{"completionStatements", &trips.completionStatements}}) {
        QJsonObject counted;
        for (auto it = statements->constBegin(); it != statements->constEnd(); ++it)
            counted.insert(it.key(), it.value());
        out.insert(QLatin1String(key), counted);
    }
    // The row of the till's figures on the server is the station's by this key.
    out.insert(QStringLiteral("stationKey"), TillTotals::stationKey(app));
    QJsonArray messages;
    for (const ScriptedDialogs::Call& c : scripted.calls)
        if (c.kind == ScriptedDialogs::Call::Show)
            messages.append(QStringLiteral("%1: %2").arg(c.message.number).arg(c.message.text.left(80)));
    out.insert(QStringLiteral("messages"), messages);
    QFile file(reportPath(job.folder));
    if (!file.open(QIODevice::WriteOnly))
        return 3;
    file.write(QJsonDocument(out).toJson());
    return 0;
}

namespace {

// What a station wrote down, read back.
struct StationReport
{
    TillDay day;
    Selling selling;
    std::vector<std::pair<double, double>> timed; // each sale's end and time
    double roundTrips = 0;
    QString stationKey;
    QStringList messages;
};

// The station's own data folder: the shop's settings (a copy of the shared folder's settings
// file, which names the shared data as the Remote folders and, for a server shop, the
// server), and the language files.
void makeStationFolder(const QString& shop, const QString& folder)
{
    QDir().mkpath(folder);
    if (!QFile::copy(QDir(shop).filePath(QStringLiteral("Prefs.db")), QDir(folder).filePath(QStringLiteral("Prefs.db"))))
        throw std::runtime_error("the station's settings could not be copied");
    QDirIterator it(QDir(shop).filePath(QStringLiteral("language")), QDir::Files);
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("language")));
    while (it.hasNext()) {
        const QString f = it.next();
        QFile::copy(f, QDir(folder).filePath(QStringLiteral("language/") + it.fileName()));
    }
}

// Each station's till figures against the sales it stored: on the server its row of the
// shared figures, on a folder its own settings file's.
QStringList tillFigureFaults(App& reader, const std::vector<StationReport>& reports, const QStringList& folders,
                             bool server)
{
    QStringList faults;
    Database& salesDb = qvtest::storeOf(reader, DataFile::Sales);
    for (size_t n = 0; n < reports.size(); ++n) {
        QList<QVariantMap> summaries;
        for (const Sale& s : reports[n].day.sales) {
            if (s.end != Sale::End::Stored)
                continue;
            summaries << rowsOf(salesDb, QStringLiteral("SELECT * FROM \"Summary\" WHERE \"RefNumber\" = ?"), {s.number});
        }
        QVariantMap till;
        if (server) {
            till = rowsOf(databaseFor(reader, QStringLiteral("TillTotals")),
                          QStringLiteral("SELECT * FROM \"TillTotals\" WHERE \"Station\" = ?"), {reports[n].stationKey})
                       .value(0);
        } else {
            Database own(QDir(folders.at(int(n))).filePath(QStringLiteral("Prefs.db")));
            own.open();
            till = rowsOf(own, QStringLiteral("SELECT * FROM \"Global3\"")).value(0);
            own.close();
        }
        if (till.isEmpty()) {
            faults << QStringLiteral("station %1 has no till figures").arg(n + 1);
            continue;
        }
        // The window's figures are a till's own reading of the same row; the stored row is
        // what is checked here.
        for (const QString& f : tillFindings(reader, summaries, reports[n].day.payments, till, nullptr, Symbol))
            faults << QStringLiteral("station %1: %2").arg(n + 1).arg(f);
    }
    return faults;
}

} // namespace

Count runCount(int tills, int seconds, const Options& options, BenchServer* server, const StationStarter& start)
{
    Count result;
    result.tills = tills;
    qvtest::TestApp t;
    qv::ServerAddress shop;
    std::unique_ptr<qvbench::PacketProxy> proxy;
    std::unique_ptr<QTemporaryDir> proxyFolder;
    if (server) {
        // The shop's tables on a database of their own on the server, as Remote puts them
        // there.
        shop = server->newShop();
        qvtest::useServer(t.app(), shop);
    }
    prepareShop(t, Symbol);
    // The demo shop's stock, raised only where a count could run out during the run; a
    // few items below their minimum all day.
    const double need = double(tills) * seconds
        * (options.operations ? UnitsPerItemAndSecondUnseen : UnitsPerItemAndSecond);
    t.db(DataFile::Stock).exec(QStringLiteral("UPDATE \"Inventory\" SET \"StockCount\" = ? WHERE \"StockCount\" < ?"),
                               {need, need});
    for (const char* item : LowItems)
        t.db(DataFile::Stock).exec(
            QStringLiteral("UPDATE \"Inventory\" SET \"LowStockAlarm\" = \"StockCount\" + ? WHERE \"Item\" = ?"),
            {need + 1, QString::fromLatin1(item)});
    // The interlock as a shop with several tills has it; QV_STATIONS_WITHOUT_INTERLOCK=1
    // leaves the stations to the store's own locks, for comparison.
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
    // Every station's Remote finds the shared data in this folder: the shop's files, or on a
    // server shop the flag files beside the server's tables.
    const QString shared = t.folder();
    qvtest::storeNetworking(t.app(), {{QStringLiteral("GlobalNetwork"), 1},
                                      {QStringLiteral("GlobalLocation"), shared},
                                      {QStringLiteral("InventoryNetwork"), 1},
                                      {QStringLiteral("InventoryLocation"), shared},
                                      {QStringLiteral("YN6"), 1},
                                      {QStringLiteral("SalesRecordsLocation"), shared},
                                      {QStringLiteral("CustomerNetwork"), 1},
                                      {QStringLiteral("CustomerLocation"), shared},
                                      {QStringLiteral("YN3"), 1},
                                      {QStringLiteral("T1"), shared},
                                      {QStringLiteral("YN7"), 1}});
    t.app().data().closeAll();
    QStringList folders;
    for (int n = 0; n < tills; ++n) {
        folders << QDir(shared).filePath(QStringLiteral("station-%1").arg(n + 1));
        makeStationFolder(shared, folders.last());
    }

    QStringList& faults = result.faults;
    std::vector<std::unique_ptr<QProcess>> stations;
    for (int n = 0; n < tills; ++n) {
        auto p = std::make_unique<QProcess>();
        Job job;
        job.folder = folders.at(n);
        job.station = n;
        job.seconds = seconds;
        job.server = server != nullptr;
        job.delayMs = options.delayMs;
        job.operations = options.operations;
        // What Qt says in a station (the offscreen platform's notes) goes to its log.
        p->setStandardErrorFile(QDir(folders.at(n)).filePath(QStringLiteral("station.log")));
        start(*p, job.text());
        stations.push_back(std::move(p));
    }
    // The last line a station wrote to its log.
    const auto lastWords = [&](int n) {
        QFile log(QDir(folders.at(n)).filePath(QStringLiteral("station.log")));
        const QByteArray said = log.open(QIODevice::ReadOnly) ? log.readAll().trimmed() : QByteArray();
        return QString::fromLocal8Bit(said.mid(said.lastIndexOf('\n') + 1));
    };
    // All stations started their day before any sells. A station that has not said so in
    // the time a start of day can take is stuck (a flag never freed, a server that does not
    // answer): it is ended and the count fails with its last words, the others still sell.
    QElapsedTimer starting;
    starting.start();
    const qint64 readyWithinMs = 120000 + 2000LL * tills;
    for (int n = 0; n < tills; ++n) {
        QProcess& p = *stations[size_t(n)];
        QByteArray seen;
        while (!seen.contains("ready") && p.state() != QProcess::NotRunning && starting.elapsed() < readyWithinMs) {
            p.waitForReadyRead(1000);
            seen += p.readAllStandardOutput();
        }
        if (seen.contains("ready") || p.state() == QProcess::NotRunning)
            continue;
        p.kill();
        p.waitForFinished(10000);
        faults << QStringLiteral("station %1 was not ready within %2 s of its start and was ended: %3")
                      .arg(n + 1)
                      .arg(readyWithinMs / 1000)
                      .arg(lastWords(n));
    }
    // The moment all begin, far enough ahead for every station to have read it: a write to a
    // process is only buffered until it is flushed.
    const double go = wallClockMs() + 200 + 20.0 * tills;
    const QByteArray goLine = "go " + QByteArray::number(qint64(go)) + '\n';
    for (auto& p : stations) {
        p->write(goLine);
        p->waitForBytesWritten(5000);
    }
    for (int n = 0; n < tills; ++n) {
        QProcess& p = *stations[size_t(n)];
        p.closeWriteChannel();
        if (!p.waitForFinished(seconds * 1000 + 300000) || p.exitStatus() != QProcess::NormalExit
            || p.exitCode() != 0) {
            faults << QStringLiteral("station %1 did not end normally (exit %2): %3")
                          .arg(n + 1)
                          .arg(p.exitCode())
                          .arg(lastWords(n));
        }
    }

    std::vector<StationReport> reports;
    QList<Sale> sales;
    QList<int> tillOf;
    QList<Receipt> printed;
    QList<std::pair<QString, double>> payments;
    std::vector<Selling> selling;
    std::vector<std::pair<double, double>> timed;
    double lineTrips = 0;
    int lines = 0;
    double completionTrips = 0;
    int completions = 0;
    for (int n = 0; n < tills; ++n) {
        StationReport r;
        QFile file(reportPath(folders.at(n)));
        if (!file.open(QIODevice::ReadOnly)) {
            faults << QStringLiteral("station %1 wrote no report").arg(n + 1);
            selling.push_back(Selling{go, go});
            reports.push_back(r);
            continue;
        }
        const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        r.day = fromJson(o);
        if (!r.day.error.isEmpty())
            faults << QStringLiteral("station %1: %2").arg(n + 1).arg(r.day.error);
        for (const Sale& s : r.day.sales) {
            sales << s;
            tillOf << n;
        }
        printed << r.day.receipts;
        payments << r.day.payments;
        const QJsonArray ms = o.value(QStringLiteral("times")).toArray();
        const QJsonArray ends = o.value(QStringLiteral("ends")).toArray();
        for (qsizetype k = 0; k < ms.size(); ++k)
            timed.emplace_back(ends.at(k).toDouble(), ms.at(k).toDouble());
        r.selling = Selling{o.value(QStringLiteral("start")).toDouble(), o.value(QStringLiteral("end")).toDouble()};
        selling.push_back(r.selling);
        result.roundTrips += o.value(QStringLiteral("roundTrips")).toDouble();
        lineTrips += o.value(QStringLiteral("lineTrips")).toDouble();
        lines += o.value(QStringLiteral("lines")).toInt();
        completionTrips += o.value(QStringLiteral("completionTrips")).toDouble();
        completions += o.value(QStringLiteral("completions")).toInt();
        for (const auto& [key, statements] : {std::pair{"lineStatements", &result.lineStatements},
                                              std::pair{"completionStatements", &result.completionStatements}}) {
            const QJsonObject counted = o.value(QLatin1String(key)).toObject();
            for (auto it = counted.constBegin(); it != counted.constEnd(); ++it)
                (*statements)[it.key()] += it.value().toDouble();
        }
        r.stationKey = o.value(QStringLiteral("stationKey")).toString();
        // A station asked to reset flags while the others run and hold them.
        for (const QJsonValue& m : o.value(QStringLiteral("messages")).toArray())
            if (m.toString().startsWith(QLatin1String("1261:")))
                result.notes << QStringLiteral("station %1 was asked to reset the flags: %2").arg(n + 1).arg(m.toString());
        reports.push_back(r);
    }
    result.sales = int(timed.size());
    result.together = togetherShare(go, selling);
    double lastEnd = go;
    for (const Selling& s : selling)
        lastEnd = std::max(lastEnd, s.end);
    result.perMinute = lastEnd > go ? result.sales * 60000.0 / (lastEnd - go) : 0;
    if (result.sales > 0)
        result.roundTrips /= result.sales;
    result.lineTrips = lines > 0 ? lineTrips / lines : 0;
    result.completionTrips = completions > 0 ? completionTrips / completions : 0;
    for (double& n : result.lineStatements)
        n /= std::max(lines, 1);
    for (double& n : result.completionStatements)
        n /= std::max(completions, 1);

    // The checks read the shop directly, past the proxy: the shared folder's files, or the
    // server's tables.
    if (server)
        qvtest::useServer(t.app(), shop);
    App& reader = t.app();
    {
        QSqlQuery left = databaseFor(reader, QStringLiteral("Temporary")).exec(QStringLiteral("SELECT COUNT(*) FROM \"Temporary\""));
        if (left.next() && left.value(0).toInt() != 0)
            faults << QStringLiteral("%1 open lines left after the run").arg(left.value(0).toInt());
    }
    if (storedCount(sales) == 0)
        faults << QStringLiteral("no sale was stored");
    if (faults.isEmpty()) {
        const Findings f = checkDay(reader, sales, tillOf, printed, payments, Symbol, {}, stockBefore);
        // The receipts are the windows' to print; a station without them prints none.
        const QStringList noReceipts;
        for (const QStringList* l :
             { &f.numbers, &f.lines, options.operations ? &noReceipts : &f.receipts, &f.accounts, &f.discount, &f.stock })
            faults << *l;
        // Each station's till holds its own sales: checked station by station, not as one
        // till of the shop's (f.till).
        faults << tillFigureFaults(reader, reports, folders, server != nullptr);
    }
    // The folder's files are checked as SQLite checks them (on the server, what the tills
    // share is the server's, which has its own checks; the station's settings stay here).
    for (DataFile file :
         { DataFile::Prefs, DataFile::Stock, DataFile::Sales, DataFile::Customer, DataFile::LocalTmp }) {
        if (server && file != DataFile::Prefs)
            continue;
        QSqlQuery q = reader.data().local(file).exec(QStringLiteral("PRAGMA integrity_check"));
        const QString checked = q.next() ? q.value(0).toString() : QStringLiteral("no answer");
        if (checked != QLatin1String("ok"))
            faults << QStringLiteral("integrity check of %1: %2").arg(canonicalFileName(file), checked);
    }
    result.exact = faults.isEmpty();

    // In the order the sales ended, so that the noise compares the run's beginning, middle
    // and end.
    std::sort(timed.begin(), timed.end());
    qvbench::Samples times;
    for (const auto& [end, ms] : timed)
        times.add(ms);
    const auto p95Of = [](const std::vector<double>& v) { return qvbench::Samples::percentileOf(v, 0.95); };
    result.p50 = times.median();
    result.p95 = p95Of(times.ms);
    result.longest = qvbench::Samples::maxOf(times.ms);
    result.noiseP95 = times.noise(p95Of);
    result.noiseLongest = times.noise(qvbench::Samples::maxOf);
    reader.data().closeAll();
    proxy.reset();
    if (server) {
        t.mayLeaveTheServer();
        server->drop(shop);
    }
    return result;
}

StationStarter thisProgramAgain(const QMap<QString, QString>& environment)
{
    return [environment](QProcess& p, const QString& job) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = environment.constBegin(); it != environment.constEnd(); ++it)
            env.insert(it.key(), it.value());
        env.insert(QString::fromLatin1(StationVariable), job);
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {});
    };
}

QString countLine(const Count& c, const Options& options)
{
    return QStringLiteral("store %1, delay %2 ms, %3 tills (%4): %5 sales/min, p95 %6 ms, max %7 ms, together %8%, "
                          "round trips %9, exact %10")
        .arg(storeName(options))
        .arg(options.delayMs)
        .arg(c.tills)
        .arg(kindName(options))
        .arg(qRound(c.perMinute))
        .arg(c.p95, 0, 'f', 0)
        .arg(c.longest, 0, 'f', 0)
        .arg(c.together * 100, 0, 'f', 0)
        .arg(c.roundTrips, 0, 'f', 1)
        .arg(c.exact ? QStringLiteral("yes") : QStringLiteral("no"));
}

namespace {

QtMessageHandler otherNotes = nullptr;

void quietNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support"))
        || message.startsWith(QLatin1String("Keyboard event not accepted")))
        return;
    if (otherNotes)
        otherNotes(type, context, message);
}

} // namespace

void quietenNotes()
{
    otherNotes = qInstallMessageHandler(quietNotes);
}

} // namespace qvstations
