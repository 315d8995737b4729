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
// clean on every data file. One line per count; with four stations the 95th percentile
// and the longest sale stand beside their goals. The program ends with status 1 when any
// run was not exact or a goal was passed by more than the noise.
//
// Arguments: the seconds each count sells (default 20), then the counts (default 1 2 4 8).
// The folder lies in TMPDIR (TMPDIR=/dev/shm leaves the disk's syncs out of the figures);
// QV_STATIONS_WITHOUT_INTERLOCK=1 runs the stations with the interlock off.

#include "BenchSupport.h"
#include "core/Passwords.h"
#include "day/DayPlan.h"
#include "shell/ShellWiring.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlQuery>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

using namespace qv;
using namespace day;

namespace {

const char* const StationVariable = "QV_STATIONS_BENCH_STATION";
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
int runStation(const QString& folder, int station, int seconds)
{
    auto dialogs = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs& scripted = *dialogs;
    App app(folder, std::move(dialogs));
    // The windows reach one another through the ports, served as in the program.
    qv::provideShellPorts(app);
    printingSession(app).recordOnly = true;
    Till till(app, scripted, Symbol);
    const bool started = till.startDay(OpeningFloat);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 2;
    QJsonArray times;
    QJsonArray ends;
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

// The goal with four stations, the count a shop sharing its folder is told about: a sale from
// its first line to the manager's OK within half a second for 95 in 100, none over two.
constexpr int GoalCount = 4;
constexpr double GoalP95Ms = 500;
constexpr double GoalMaxMs = 2000;

// `count` stations selling for `seconds`; prints the line and returns whether all was exact.
// With four stations the line carries the goals too; one passed sets the exit status.
bool runCount(int count, int seconds)
{
    qvtest::TestApp t;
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
    t.app().data().closeAll();

    QStringList faults;
    QStringList notes;
    std::vector<std::unique_ptr<QProcess>> stations;
    for (int n = 0; n < count; ++n) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(StationVariable),
                   QStringLiteral("%1|%2|%3").arg(t.folder()).arg(n).arg(seconds));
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
        const double elapsed = o.value(QStringLiteral("elapsed")).toDouble();
        if (elapsed > 0)
            perMinute += ms.size() * 60000.0 / elapsed;
        // A station asked to reset flags while the others run and hold them.
        for (const QJsonValue& m : o.value(QStringLiteral("messages")).toArray())
            if (m.toString().startsWith(QLatin1String("1261:")))
                notes << QStringLiteral("station %1 was asked to reset the flags: %2").arg(n + 1).arg(m.toString());
    }

    {
        QSqlQuery left
            = t.app().data().local(DataFile::LocalTmp).exec(QStringLiteral("SELECT COUNT(*) FROM \"Temporary\""));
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
    for (DataFile file :
         { DataFile::Prefs, DataFile::Stock, DataFile::Sales, DataFile::Customer, DataFile::LocalTmp }) {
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
    QString p95Goal;
    QString maxGoal;
    if (count == GoalCount) {
        const auto p95Of = [](const std::vector<double>& v) { return qvbench::Samples::percentileOf(v, 0.95); };
        p95Goal = qvbench::checkLimit(p95, GoalP95Ms, times.noise(p95Of));
        maxGoal = qvbench::checkLimit(longest, GoalMaxMs, times.noise(qvbench::Samples::maxOf));
    }
    QTextStream(stdout) << QStringLiteral(
                               "stations %1: %2 sales/min, p50 %3 ms, p95 %4 ms%5, max %6 ms%7, exact %8 (load %9)\n")
                               .arg(count)
                               .arg(qRound(perMinute))
                               .arg(times.median(), 0, 'f', 0)
                               .arg(p95, 0, 'f', 0)
                               .arg(p95Goal)
                               .arg(longest, 0, 'f', 0)
                               .arg(maxGoal)
                               .arg(exact ? QStringLiteral("yes") : QStringLiteral("no"))
                               .arg(qvbench::loadAverage());
    for (const QString& f : faults.mid(0, 8) + notes.mid(0, 3))
        QTextStream(stdout) << QStringLiteral("  %1\n").arg(f);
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
        return runStation(job.value(0), job.value(1).toInt(), job.value(2).toInt());
    }
    int seconds = 20;
    QList<int> counts;
    for (int i = 1; i < argc; ++i) {
        const int n = QByteArray(argv[i]).toInt();
        if (n <= 0)
            continue;
        if (i == 1)
            seconds = n;
        else
            counts << n;
    }
    if (counts.isEmpty())
        counts = { 1, 2, 4, 8 };
    bool exact = true;
    for (int count : counts)
        exact = runCount(count, seconds) && exact;
    return exact ? qvbench::exitStatus() : 1;
}
