#include "day/DayPlan.h"

#include "support/ServerStore.h"
#include "support/StoredSale.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include "checkout/SimultaneousTransactions.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/data/ServerLocks.h"
#include "core/data/UtilityBusy.h"
#include "checkout/SaleStore.h"
#include "platform/ServerPipeline.h"
#include "utility/FolderHold.h"
#include "utility/UtilityServer.h"

#include "platform/ScriptedDialogs.h"
#include "shell/ShellWiring.h"
#include "support/DecimalSymbols.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QThread>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <libpq-fe.h>
#include <signal.h>
#include <thread>
#include <optional>
#include <vector>

using namespace qv;
using namespace qvtest;

// The locks of the programs on the shop's database server: the interlock flags, the
// programs' lock that keeps Utility from replacing data under a till, and Utility's own
// mark. Each is held by a real program of its own (this test program started again) and
// freed when that program is killed outright.
namespace {

const Interlock::Timing Fast{20, 21, 40, 600000};
// The poll of the till that takes flag 1 once.
constexpr int OncePollMs = 700;

// The interlock switched on as a shop switches it: the setting stored, and the station's
// connection settled again as Remote settles it at a start. A program started on the
// folder afterwards finds it on by its own start.
void turnTheInterlockOn(App& app)
{
    app.settings().setValue(QStringLiteral("MultiUserInterlockOn"), true);
    app.settings().storeAll();
    qvtest::settleOnServer(app);
}

// Another program on the folder (the first argument), on the server its settings name:
// "till" connects as a till does (the programs' lock shared) and holds interlock flags 1
// and 3 across what follows, as a window does, with open sale 1 in hand ("idle till": the
// same, left standing with nothing pressed); "utility" marks itself running as Utility
// does. Either says "ready" and waits until a line arrives or it is killed. "connect"
// connects as a till and says "connected" or the message it got.
int otherProgram(const QStringList& arguments)
{
    const QString mode = arguments.value(1);
    QCoreApplication::setApplicationName(mode == QLatin1String("utility") ? QStringLiteral("Utility")
                                                                          : QStringLiteral("Quorva"));
    if (mode != QLatin1String("utility"))
        ServerLocks::setProgramsLockTaken(true);
    TestApp t(arguments.value(0));
    App& app = t.app();
    std::optional<InterlockHold> flag1;
    std::optional<InterlockHold> flag3;
    try {
        if (mode == QLatin1String("utility")) {
            if (UtilityServer::markRunning(app) != UtilityServer::Mark::Held)
                return 2;
        } else {
            databaseFor(app, QStringLiteral("Inventory")).scalar(QStringLiteral("SELECT 1"));
        }
    } catch (const DbError& e) {
        std::printf("refused %d\n", e.fault());
        std::fflush(stdout);
        return 0;
    }
    if (mode == QLatin1String("connect")) {
        std::puts("connected");
        std::fflush(stdout);
        return 0;
    }
    if (mode == QLatin1String("hold flag 2")) {
        // A station editing the customer register: flag 2 held alone across its window
        // until a line arrives; then it gives it back and says so.
        Interlock::of(app).setBeep({});
        std::optional<InterlockHold> flag2(std::in_place, app, 2);
        if (!*flag2)
            return 3;
        std::puts("ready");
        std::fflush(stdout);
        char line[64];
        if (!std::fgets(line, sizeof line, stdin))
            return 4;
        flag2.reset();
        std::puts("given back");
        std::fflush(stdout);
        return 0;
    }
    if (mode == QLatin1String("take flag 1 once")) {
        // A till that takes flag 1 around one update and gives it back, its poll long
        // enough for another to catch it waiting; it then stands until a line arrives.
        Interlock& lock = Interlock::of(app);
        lock.setBeep({});
        Interlock::Timing slowPoll = Fast;
        slowPoll.pollMs = OncePollMs;
        lock.setTiming(slowPoll);
        {
            const InterlockHold flag1(app, 1);
            if (!flag1)
                return 3;
        }
        std::puts("given back");
        std::fflush(stdout);
        char line[64];
        return std::fgets(line, sizeof line, stdin) ? 0 : 4;
    }
    if (mode == QLatin1String("store a charge")) {
        // Station 2's charge to C1 (its own folder, its own till row), which stops once it
        // has posted it, its transaction open, until another connection waits on the
        // server for a lock; then it commits.
        SaleStore::Sale sale = saleOfThreeLines(SaleStore::Type::Charge);
        sale.stn = 2;
        sale.refNumber = 8;
        TestApp watching(arguments.value(0));
        Database& watch = databaseFor(watching.app(), QStringLiteral("Inventory"));
        bool waitedFor = false;
        const SaleStore::Result r = SaleStore::store(app, sale, [&](SaleStore::Step step) {
            if (step != SaleStore::Step::Posted)
                return;
            std::puts("posted");
            std::fflush(stdout);
            for (int i = 0; i < 60000 && !waitedFor; ++i) {
                waitedFor = watch.scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                                        "AND datname = current_database()"))
                                .toInt()
                    > 0;
                if (!waitedFor)
                    QThread::msleep(1);
            }
        });
        std::puts(r.ok && waitedFor ? "stored" : "failed");
        std::fflush(stdout);
        return 0;
    }
    const bool idle = mode == QLatin1String("idle till");
    // "till until waited for": as "till", and it ends (its flags going with its
    // connection) as soon as another connection waits on the server for a lock.
    const bool untilWaited = mode == QLatin1String("till until waited for");
    if (mode == QLatin1String("till") || idle || untilWaited) {
        flag1.emplace(app, 1);
        flag3.emplace(app, 3);
        if (!*flag1 || !*flag3 || !OpenTransactionLocks::of(app).claim(1))
            return 3;
    }
    std::puts("ready");
    std::fflush(stdout);
    // "idle till": nobody presses anything; the program only runs its event loop, as a
    // till left standing does, until it is killed.
    if (idle)
        return QCoreApplication::exec();
    if (untilWaited) {
        Database& db = databaseFor(app, QStringLiteral("Inventory"));
        for (int i = 0; i < 60000; ++i) {
            if (db.scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                         "AND datname = current_database()"))
                    .toInt()
                > 0)
                return 0;
            QThread::msleep(1);
        }
        return 5;
    }
    char line[64];
    // "again": the till goes on working after the server was away, as its next press does:
    // a statement that finds the connection gone fails (the operator is told), and the
    // next one connects anew.
    while (std::fgets(line, sizeof line, stdin)) {
        if (QByteArray(line).trimmed() != "again")
            return 0;
        bool back = false;
        for (int attempt = 0; attempt < 50 && !back; ++attempt) {
            try {
                databaseFor(app, QStringLiteral("Inventory")).scalar(QStringLiteral("SELECT 1"));
                back = true;
            } catch (const DbError&) {
                QThread::msleep(100);
            }
        }
        std::puts(back ? "back" : "gone");
        std::fflush(stdout);
    }
    return 4;
}

QByteArray waitForOutput(QProcess& p, const QByteArray& word)
{
    QByteArray seen;
    for (int i = 0; i < 300 && !seen.contains(word); ++i) {
        p.waitForReadyRead(100);
        seen += p.readAllStandardOutput();
    }
    return seen;
}

struct Other
{
    QProcess process;

    Other(const QString& folder, const QString& mode)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_TEST_HELPER"), QStringLiteral("otherProgram"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QCoreApplication::applicationFilePath(), {folder, mode});
    }
    ~Other()
    {
        process.kill();
        process.waitForFinished(10000);
    }
    void say(const QByteArray& line)
    {
        process.write(line + '\n');
        process.waitForBytesWritten(5000);
    }
    void killOutright()
    {
        process.kill();
        QVERIFY(process.waitForFinished(10000));
    }
};

// The interlock switched on, silent, polling quickly.
Interlock& quickInterlock(App& app)
{
    turnTheInterlockOn(app);
    Interlock& lock = Interlock::of(app);
    lock.setBeep({});
    lock.setTiming(Fast);
    return lock;
}

// The flags the connection `db` holds on the server.
int flagsHeldOn(Database& db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted "
                                    "AND classid = %1 AND pid = pg_backend_pid()")
                         .arg(ServerLocks::FlagKey))
        .toInt();
}

// The server's lock table looked at every millisecond on a connection of its own, from a
// thread of its own (the till's own thread waits inside its statements): how many looks
// found a row of pg_locks meeting each of two conditions (the first until stopFirst()).
class LockTableWatch
{
public:
    LockTableWatch(const ServerAddress& server, const QString& first, const QString& second)
    {
        const QByteArray conninfo = connectionString(server);
        const QByteArray sql = QStringLiteral("SELECT (SELECT count(*) FROM pg_locks WHERE %1), "
                                              "(SELECT count(*) FROM pg_locks WHERE %2)")
                                   .arg(first, second)
                                   .toUtf8();
        m_thread = std::thread([this, conninfo, sql] {
            PGconn* c = PQconnectdb(conninfo.constData());
            while (!m_stop && PQstatus(c) == CONNECTION_OK) {
                PGresult* r = PQexec(c, sql.constData());
                if (PQresultStatus(r) != PGRES_TUPLES_OK)
                    qWarning("the lock table could not be read: %s", PQresultErrorMessage(r));
                if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
                    ++m_looks;
                    if (m_firstOn && QByteArray(PQgetvalue(r, 0, 0)).toInt() > 0)
                        ++m_first;
                    if (QByteArray(PQgetvalue(r, 0, 1)).toInt() > 0)
                        ++m_second;
                }
                PQclear(r);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (PQstatus(c) != CONNECTION_OK)
                qWarning("the lock table could not be reached: %s", PQerrorMessage(c));
            PQfinish(c);
        });
    }
    ~LockTableWatch() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // The first condition is not looked for from now on.
    void stopFirst() { m_firstOn = false; }
    int looks() const { return m_looks; }
    int firstSeen() const { return m_first; }
    int secondSeen() const { return m_second; }

private:
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_firstOn{true};
    std::atomic<int> m_looks{0};
    std::atomic<int> m_first{0};
    std::atomic<int> m_second{0};
};

QList<ServerLocks::Holder> holders(App& app, int key, int which)
{
    return ServerLocks::heldElsewhere(databaseFor(app, QStringLiteral("Inventory")), key, which);
}

const ServerLocks::Holder aTill{QStringLiteral("Quorva"), QSysInfo::machineHostName()};

} // namespace

QV_TEST_HELPER(otherProgram, otherProgram)

class ServerLocksTest : public QObject
{
    Q_OBJECT

private slots:
    // A till that holds flags across a window keeps other stations waiting, shown with
    // the waiting notice and, after a long wait, a question that names the till; killed
    // outright, it frees its flags and its hold on the data with its connection, and
    // another station takes the flag at once with nothing to reset.
    void aDeadTillFreesItsFlagsAndItsHoldOnTheData()
    {
        TestApp t;
        App& app = t.app();
        turnTheInterlockOn(app);
        Interlock& lock = Interlock::of(app);
        lock.setBeep({});
        Other till(t.folder(), QStringLiteral("till"));
        QVERIFY(waitForOutput(till.process, "ready").contains("ready"));

        QCOMPARE(holders(app, ServerLocks::FlagKey, 1), QList<ServerLocks::Holder>{aTill});
        QCOMPARE(holders(app, ServerLocks::FlagKey, 3), QList<ServerLocks::Holder>{aTill});
        QVERIFY(holders(app, ServerLocks::FlagKey, 2).isEmpty());
        QCOMPARE(holders(app, ServerLocks::ProgramsKey, 0), QList<ServerLocks::Holder>{aTill});
        ReadInterlockFlags(app);
        QCOMPARE(app.state().FlagValue1, qint16(1));
        QCOMPARE(app.state().FlagValue2, qint16(0));
        QCOMPARE(app.state().FlagValue3, qint16(1));
        // Held by a live till, nothing is offered for a reset.
        QVERIFY(InterlockFlagsLeftSet(app).isEmpty());
        // Its open sale is not this station's to take; another is.
        OpenTransactionLocks& sales = OpenTransactionLocks::of(app);
        QVERIFY(sales.heldElsewhere(1));
        QVERIFY(!sales.claim(1));
        QVERIFY(sales.claim(2));
        QVERIFY(!sales.heldElsewhere(2));

        // This station waits for flag 1 and, asked after the long wait, gives up.
        Interlock::Timing patient = Fast;
        patient.noticeAfterMs = 300;
        lock.setTiming(patient);
        t.dialogs().answers.enqueue(Answer::No);
        {
            const InterlockHold refused(app, 1);
            QVERIFY(!refused);
        }
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2530});
        const QString asked = t.dialogs().calls.first().message.text;
        QVERIFY2(asked.contains(QStringLiteral("Quorva ") + app.text(2323) + QLatin1Char(' ') + QSysInfo::machineHostName()),
                 qPrintable(asked));
        // Flag 2 was never taken there: it is this station's at once.
        {
            const InterlockHold flag2(app, 2);
            QVERIFY(flag2);
        }

        till.killOutright();
        QVERIFY(QTest::qWaitFor([&] { return holders(app, ServerLocks::ProgramsKey, 0).isEmpty(); }, 10000));
        QVERIFY(holders(app, ServerLocks::FlagKey, 1).isEmpty());
        QVERIFY(holders(app, ServerLocks::FlagKey, 3).isEmpty());
        QVERIFY(InterlockFlagsLeftSet(app).isEmpty());
        QVERIFY(!sales.heldElsewhere(1));
        QVERIFY(sales.claim(1, OpenTransactionLocks::Choice::Operator));
        t.dialogs().clear();
        lock.setTiming(Fast);
        const InterlockHold flag1(app, 1);
        const InterlockHold flag3(app, 3);
        QVERIFY(flag1 && flag3);
        QVERIFY(t.dialogs().calls.isEmpty());
    }

    // A station waiting for a flag another till holds is woken by the server the moment
    // that till lets go (here: ends, its flags going with its connection), whatever the
    // time between two of its beeps; the flags taken together wait the same way. (The bound
    // is far above what a take needs; a station that slept out its poll would take a minute.)
    void aWaitingStationIsWokenWhenTheFlagIsFreed_data()
    {
        QTest::addColumn<bool>("together");
        QTest::newRow("one flag") << false;
        QTest::newRow("the completion's three") << true;
    }
    void aWaitingStationIsWokenWhenTheFlagIsFreed()
    {
        QFETCH(bool, together);
        TestApp t;
        App& app = t.app();
        turnTheInterlockOn(app);
        Interlock& lock = Interlock::of(app);
        lock.setBeep({});
        Interlock::Timing slowBeep = Fast;
        slowBeep.pollMs = 60000;
        lock.setTiming(slowBeep);
        Other till(t.folder(), QStringLiteral("till until waited for"));
        QVERIFY(waitForOutput(till.process, "ready").contains("ready"));
        QCOMPARE(holders(app, ServerLocks::FlagKey, 3), QList<ServerLocks::Holder>{aTill});

        QElapsedTimer clock;
        clock.start();
        if (together) {
            std::vector<InterlockHold> held = InterlockHold::takeAll(app, {1, 2, 3});
            QCOMPARE(held.size(), size_t(3));
        } else {
            const InterlockHold flag3(app, 3);
            QVERIFY(flag3);
        }
        QVERIFY2(clock.elapsed() < 30000, "the waiting station slept out its poll after the flag was freed");
        QVERIFY(till.process.waitForFinished(10000));
        QCOMPARE(till.process.exitCode(), 0);
        QVERIFY(t.dialogs().calls.isEmpty());
    }

    // A till waiting for flag 1 whose poll runs out in the same instant as the holder lets
    // go: the server grants the lock and fails the wait all at once. (Its server process is
    // stopped from the moment it waits until after its poll has run out, and the flag freed
    // meanwhile.) The till takes the flag on its next poll and gives it back, and then no
    // lock of it is left on the server: every other station takes the flag at once.
    void aWaitThatRunsOutAsTheFlagIsFreedLeavesNoFlagHeld()
    {
        TestApp t;
        App& app = t.app();
        Interlock& lock = quickInterlock(app);
        Database& db = databaseFor(app, QStringLiteral("Inventory"));
        std::optional<InterlockHold> held(std::in_place, app, 1);
        QVERIFY(*held);

        Other till(t.folder(), QStringLiteral("take flag 1 once"));
        const QString waiting = QStringLiteral("SELECT pid FROM pg_locks WHERE locktype = 'advisory' AND NOT granted "
                                               "AND classid = %1 AND objid = 1 AND objsubid = 2")
                                    .arg(ServerLocks::FlagKey);
        qint64 pid = 0;
        QVERIFY(QTest::qWaitFor([&] { return (pid = db.scalar(waiting).toLongLong()) > 0; }, 20000));
        QElapsedTimer sinceWaiting;
        sinceWaiting.start();
        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        auto resume = qScopeGuard([&] { ::kill(pid_t(pid), SIGCONT); });
        held.reset();
        QVERIFY(QTest::qWaitFor([&] {
            return db.scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted "
                                            "AND classid = %1 AND objid = 1 AND pid = %2")
                                 .arg(ServerLocks::FlagKey)
                                 .arg(pid))
                       .toInt()
                   == 1;
        }, 5000));
        // The poll's end inside the stopped process cannot be watched: its time is waited out.
        QTest::qWait(int(std::max<qint64>(0, OncePollMs + 300 - sinceWaiting.elapsed())));
        resume.dismiss();
        QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
        QVERIFY(waitForOutput(till.process, "given back").contains("given back"));

        // Its release goes out without waiting for the answer: the server is given a moment.
        QVERIFY2(QTest::qWaitFor([&] { return holders(app, ServerLocks::FlagKey, 1).isEmpty(); }, 5000),
                 "the till kept flag 1 after giving it back");
        Interlock::Timing noWait = Fast;
        noWait.noticeAfterMs = 0;
        lock.setTiming(noWait);
        t.dialogs().answers.enqueue(Answer::No);
        QVERIFY(InterlockHold(app, 1));
        QVERIFY(t.dialogs().calls.isEmpty());
        till.say("end");
        QVERIFY(till.process.waitForFinished(10000));
        QCOMPARE(till.process.exitCode(), 0);
    }

    // The storing of a completed sale takes flags 1, 2 and 3 for its own transaction, sent
    // with its first read: a cash sale is stored in no more than four round trips and no
    // flag is left held after it. While another till holds flags 1 and 3 across a window,
    // it waits with the question naming that till; given up, nothing is stored and no flag
    // is held. Once the till is gone the same sale is stored whole.
    void aCompletionTakesItsFlagsForItsOwnTransaction()
    {
        TestApp t;
        App& app = t.app();
        Interlock& lock = quickInterlock(app);
        Database& db = databaseFor(app, QStringLiteral("Summary"));
        const auto ownFlags = [&] { return flagsHeldOn(db); };
        const auto count = [&](const QString& sql) { return db.scalar(sql).toInt(); };
        const QString openLines = QStringLiteral("SELECT count(*) FROM \"Temporary\" WHERE \"STN\" = 1");
        const QString summaries = QStringLiteral("SELECT count(*) FROM \"Summary\"");

        // The first sale prepares the storing's statements on the connection; the second
        // is counted.
        for (int sale = 1; sale <= 2; ++sale) {
            prepareThreeOpenLines(t);
            const quint64 trips = ServerPipeline::roundTrips();
            const SaleStore::Result r = SaleStore::store(app, saleOfThreeLines(SaleStore::Type::CashSale));
            QVERIFY2(r.ok, qPrintable(r.error));
            if (sale == 2)
                QVERIFY2(ServerPipeline::roundTrips() - trips <= 4,
                         qPrintable(QStringLiteral("%1 round trips").arg(ServerPipeline::roundTrips() - trips)));
            QCOMPARE(count(openLines), 0);
            QCOMPARE(count(summaries), sale);
            for (int flag = 1; flag <= 3; ++flag)
                QVERIFY2(!lock.holds(flag), qPrintable(QString::number(flag)));
            QCOMPARE(ownFlags(), 0);
        }

        prepareThreeOpenLines(t);
        Other till(t.folder(), QStringLiteral("till"));
        QVERIFY(waitForOutput(till.process, "ready").contains("ready"));
        Interlock::Timing patient = Fast;
        patient.noticeAfterMs = 300;
        lock.setTiming(patient);
        t.dialogs().answers.enqueue(Answer::No);
        const SaleStore::Result refused = SaleStore::store(app, saleOfThreeLines(SaleStore::Type::CashSale));
        QVERIFY(!refused.ok);
        QVERIFY(refused.flagsRefused);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2530});
        QVERIFY2(t.dialogs().calls.first().message.text.contains(QStringLiteral("Quorva ") + app.text(2323)),
                 qPrintable(t.dialogs().calls.first().message.text));
        QCOMPARE(count(openLines), 3);
        QCOMPARE(count(summaries), 2);
        QCOMPARE(ownFlags(), 0);

        till.killOutright();
        QVERIFY(QTest::qWaitFor([&] { return holders(app, ServerLocks::FlagKey, 1).isEmpty(); }, 10000));
        t.dialogs().clear();
        const SaleStore::Result stored = SaleStore::store(app, saleOfThreeLines(SaleStore::Type::CashSale));
        QVERIFY2(stored.ok, qPrintable(stored.error));
        QCOMPARE(count(openLines), 0);
        QCOMPARE(count(summaries), 3);
        QCOMPARE(ownFlags(), 0);
        QVERIFY(t.dialogs().calls.isEmpty());
    }

    // Two tills storing their sales at once do not wait for each other's flags: each
    // takes them shared for its own transaction. While station 2 (a process of its own,
    // a folder of its own) has posted a charge to C1 and not committed, this till stores
    // its lines and summary with no notice and no wait; only its posting to the same
    // account waits, for that account's row, and reads the balance station 2 left: both
    // charges stay on the account.
    void twoTillsStoringAtOnceWaitOnlyForTheAccountBothPostTo()
    {
        TestApp t;
        App& app = t.app();
        Interlock::Timing patient = Fast;
        patient.noticeAfterMs = 300;
        quickInterlock(app).setTiming(patient);
        prepareThreeOpenLines(t);
        for (int i = 1; i <= 3; ++i)
            t.insertRow(DataFile::LocalTmp, QStringLiteral("Temporary"),
                        {{QStringLiteral("STN"), 2},
                         {QStringLiteral("Description"), QStringLiteral("Item %1").arg(i)},
                         {QStringLiteral("Quantity"), double(i)},
                         {QStringLiteral("TotalPrice"), double(i)},
                         {QStringLiteral("Tax"), 0.1 * i},
                         {QStringLiteral("Tax1"), 0.1 * i},
                         {QStringLiteral("RefNumber"), 8}});
        QTemporaryDir second;
        copyFolder(t.folder(), second.path());
        Other station2(second.path(), QStringLiteral("store a charge"));
        QVERIFY(waitForOutput(station2.process, "posted").contains("posted"));

        Database& db = databaseFor(app, QStringLiteral("Summary"));
        TestApp watching(t.folder());
        Database& watch = databaseFor(watching.app(), QStringLiteral("Summary"));
        std::optional<int> othersSummariesSeen;
        // A pending answer of No: a wait for a flag past its notice gives up.
        t.dialogs().answers.enqueue(Answer::No);
        const SaleStore::Result r =
            SaleStore::store(app, saleOfThreeLines(SaleStore::Type::Charge), [&](SaleStore::Step step) {
                if (step == SaleStore::Step::SummaryStored)
                    othersSummariesSeen =
                        watch.scalar(QStringLiteral("SELECT count(*) FROM \"Summary\" WHERE \"RefNumber\" = 8")).toInt();
            });
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(waitForOutput(station2.process, "stored").contains("stored"));
        QCOMPARE(othersSummariesSeen, std::optional<int>(0));
        QVERIFY(t.dialogs().calls.isEmpty());
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM \"Summary\" WHERE \"RefNumber\" IN (7, 8)")).toInt(), 2);
        QCOMPARE(db.scalar(QStringLiteral("SELECT \"Balance\" FROM \"Customers\" WHERE \"CustNo\" = 'C1'")).toDouble(),
                 -3.2);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM \"Temporary\" WHERE \"STN\" IN (1, 2)")).toInt(), 0);
        QCOMPARE(flagsHeldOn(db), 0);
    }

    // Another station holds flag 2 alone, as the customer register does while a customer
    // is edited, while this till presses OK on Transaction Details: its storing finds the
    // flag busy past a poll and waits for it, the window saying so, without asking. All
    // that time the till holds none of the flags alone, nor waits to (the server's lock
    // table, looked at again and again, shows only its shared waits), so that no other
    // till's storing queues behind it. Once the other station gives the flag back, the sale
    // is stored whole and no flag is left held.
    void aStoringThatFindsAFlagBusyWaitsForItSharedAndTakesNoneAlone_data() { bothDecimalSymbols("decimal"); }
    void aStoringThatFindsAFlagBusyWaitsForItSharedAndTakesNoneAlone()
    {
        QFETCH(QString, decimal);
        TestApp t;
        day::prepareShop(t, decimal);
        turnTheInterlockOn(t.app());
        QTemporaryDir tillFolder;
        copyFolder(t.folder(), tillFolder.path());
        auto dialogs = std::make_unique<ScriptedDialogs>();
        ScriptedDialogs& scripted = *dialogs;
        App app(tillFolder.path(), std::move(dialogs));
        provideShellPorts(app);
        day::Till till(app, scripted, decimal);
        QVERIFY2(day::beginDay(till), qPrintable(till.error));
        Interlock& lock = Interlock::of(app);
        lock.setBeep({});
        Interlock::Timing shop; // a poll of 100 ms, as a shop's
        shop.showWaitAfterMs = 150;
        lock.setTiming(shop);
        day::Sale sale;
        sale.what = QStringLiteral("beside a customer being edited");
        QVERIFY2(till.sellByScan(sale, QString::fromLatin1(day::products[2].code), QString::fromLatin1(day::products[2].item)),
                 qPrintable(till.error));

        Other editing(t.folder(), QStringLiteral("hold flag 2"));
        QVERIFY(waitForOutput(editing.process, "ready").contains("ready"));
        Database& watch = databaseFor(t.app(), QStringLiteral("Summary"));
        const qint64 holder = watch
                                  .scalar(QStringLiteral("SELECT pid FROM pg_locks WHERE locktype = 'advisory' AND granted "
                                                         "AND classid = %1 AND objid = 2 AND mode = 'ExclusiveLock'")
                                              .arg(ServerLocks::FlagKey))
                                  .toLongLong();
        QVERIFY(holder > 0);
        const qint64 before = watch.scalar(QStringLiteral("SELECT count(*) FROM \"Summary\"")).toLongLong();
        // The server's lock table looked at again and again from a connection of the test's
        // own, while the till waits inside its statements: the flags that connections other
        // than the holder's hold or wait for alone, until the holder is told to let go (the
        // transaction manager takes flag 1 alone for its own work after the sale), and those
        // they wait for shared.
        LockTableWatch locks(*watch.server(), QStringLiteral("locktype = 'advisory' AND classid = %1 AND objsubid = 2 "
                                                             "AND pid <> %2 AND mode = 'ExclusiveLock'")
                                                  .arg(ServerLocks::FlagKey)
                                                  .arg(holder),
                             QStringLiteral("locktype = 'advisory' AND classid = %1 AND objsubid = 2 AND pid <> %2 "
                                            "AND mode = 'ShareLock' AND NOT granted")
                                 .arg(ServerLocks::FlagKey)
                                 .arg(holder));
        const auto others = [&](const QString& condition) {
            return watch.scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE ") + condition).toInt();
        };
        int looks = 0;
        bool noticed = false;
        bool toldToGo = false;
        QTimer during;
        QObject::connect(&during, &QTimer::timeout, [&] {
            if (toldToGo)
                return;
            ++looks;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                const auto* notice = w->findChild<QLabel*>(QStringLiteral("InterlockWaitNotice"));
                if (notice && notice->isVisible() && notice->text() == app.text(2236).arg(2))
                    noticed = true;
            }
            // Past several polls, waiting and saying so, the other station lets go (after a
            // few seconds in any case).
            if ((looks >= 8 && noticed && locks.secondSeen() >= 3) || looks >= 60) {
                toldToGo = true;
                locks.stopFirst();
                editing.say("go");
            }
        });
        during.start(10);
        day::Till::Payment cash;
        cash.cash = -1;
        QVERIFY2(till.doneAndPay(sale, cash), qPrintable(till.error));
        during.stop();
        locks.stop();
        QVERIFY(toldToGo);
        QVERIFY(noticed);
        const QByteArray seen = QStringLiteral("%1 looks at the lock table: %2 with flags held or waited for alone, %3 "
                                               "with flags waited for shared")
                                    .arg(locks.looks())
                                    .arg(locks.firstSeen())
                                    .arg(locks.secondSeen())
                                    .toUtf8();
        QVERIFY2(locks.looks() > 20 && locks.secondSeen() > 0, seen.constData());
        QVERIFY2(locks.firstSeen() == 0, seen.constData());
        QVERIFY(waitForOutput(editing.process, "given back").contains("given back"));
        QVERIFY(!scripted.messageNumbers().contains(2530));
        QCOMPARE(watch.scalar(QStringLiteral("SELECT count(*) FROM \"Summary\"")).toLongLong(), before + 1);
        QCOMPARE(watch.scalar(QStringLiteral("SELECT count(*) FROM \"Temporary\"")).toLongLong(), 0);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return others(QStringLiteral("locktype = 'advisory' AND classid = %1 AND granted").arg(ServerLocks::FlagKey))
                       == 0;
            },
            5000));
        for (int flag = 1; flag <= 3; ++flag)
            QVERIFY2(!lock.holds(flag), qPrintable(QString::number(flag)));
    }

    // A sale's completion takes flags 1, 2 and 3 together, all or none. While another till
    // holds 1 and 3 it waits with the notice and the question naming that till; given up,
    // it holds none of them, on the server too (flag 2, free, is not left taken). Once the
    // till is gone all three are taken at once with nothing said, held on the server, and
    // given back together.
    void theCompletionsFlagsAreTakenAllOrNone()
    {
        TestApp t;
        App& app = t.app();
        turnTheInterlockOn(app);
        Interlock& lock = Interlock::of(app);
        lock.setBeep({});
        Database& db = databaseFor(app, QStringLiteral("Inventory"));
        const auto ownFlags = [&] { return flagsHeldOn(db); };
        Other till(t.folder(), QStringLiteral("till"));
        QVERIFY(waitForOutput(till.process, "ready").contains("ready"));

        Interlock::Timing patient = Fast;
        patient.noticeAfterMs = 300;
        lock.setTiming(patient);
        t.dialogs().answers.enqueue(Answer::No);
        QVERIFY(InterlockHold::takeAll(app, {1, 2, 3}).empty());
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2530});
        QVERIFY2(t.dialogs().calls.first().message.text.contains(QStringLiteral("Quorva ") + app.text(2323)),
                 qPrintable(t.dialogs().calls.first().message.text));
        for (int flag = 1; flag <= 3; ++flag)
            QVERIFY2(!lock.holds(flag), qPrintable(QString::number(flag)));
        QCOMPARE(ownFlags(), 0);

        till.killOutright();
        QVERIFY(QTest::qWaitFor([&] { return holders(app, ServerLocks::FlagKey, 1).isEmpty(); }, 10000));
        t.dialogs().clear();
        lock.setTiming(Fast);
        {
            std::vector<InterlockHold> held = InterlockHold::takeAll(app, {1, 2, 3});
            QCOMPARE(held.size(), size_t(3));
            QVERIFY(held[0] && held[1] && held[2]);
            QCOMPARE(ownFlags(), 3);
            // A flag already held counts one take more, given back with its own hold.
            {
                const InterlockHold again(app, 2);
                QVERIFY(again);
            }
            QVERIFY(lock.holds(2));
            InterlockHold::releaseAll({&held[2], &held[1], &held[0]});
            for (int flag = 1; flag <= 3; ++flag)
                QVERIFY2(!lock.holds(flag), qPrintable(QString::number(flag)));
        }
        QVERIFY(QTest::qWaitFor([&] { return ownFlags() == 0; }, 5000));
        QVERIFY(t.dialogs().calls.isEmpty());
    }

    // The server stops (as a crash) and starts again under a till that holds the programs'
    // lock, two flags across a window and its open sale: every one of them went with its
    // connection, and Utility could replace the data under it. At the till's next
    // statement it connects anew and holds them all again before anything else, so that
    // Utility's tasks are refused while it runs, another station waits for its flags and
    // cannot take its sale; once it is killed everything is free.
    void aTillThatLostTheServerHoldsItsLocksAgain_data()
    {
        QTest::addColumn<bool>("idle");
        QTest::newRow("at the next press") << false;
        QTest::newRow("left idle") << true;
    }

    void aTillThatLostTheServerHoldsItsLocksAgain()
    {
        QFETCH(bool, idle);
        PrivateCluster cluster;
        TestApp t;
        App& app = t.app();
        useServer(app, cluster.newShopDatabase());
        turnTheInterlockOn(app);
        // The till works from a station folder of its own naming the same server: only
        // the server's locks can keep Utility from this folder's data.
        QTemporaryDir station;
        for (const QString& name : QDir(t.folder()).entryList(QDir::Files))
            QVERIFY(QFile::copy(QDir(t.folder()).filePath(name), station.filePath(name)));
        Other till(station.path(), idle ? QStringLiteral("idle till") : QStringLiteral("till"));
        QVERIFY(waitForOutput(till.process, "ready").contains("ready"));

        // This station asks on a connection that the stop also took: the first question
        // after it finds the connection gone, the next connects anew.
        const auto heldBy = [&](int key, int which) {
            try {
                return holders(app, key, which);
            } catch (const DbError& e) {
                if (!e.unreachable())
                    throw;
                return holders(app, key, which);
            }
        };
        const std::pair<int, int> locks[] = {{ServerLocks::ProgramsKey, 0},
                                             {ServerLocks::FlagKey, 1},
                                             {ServerLocks::FlagKey, 3},
                                             {ServerLocks::OpenSaleKey, 1}};
        for (const auto& [key, which] : locks)
            QCOMPARE(heldBy(key, which), QList<ServerLocks::Holder>{aTill});

        cluster.stop(QStringLiteral("immediate"));
        cluster.start();
        const auto allHeldAgain = [&] {
            for (const auto& [key, which] : locks) {
                if (heldBy(key, which) != QList<ServerLocks::Holder>{aTill})
                    return false;
            }
            return true;
        };
        if (idle) {
            // Nobody presses: the till finds its connection gone by itself within seconds.
            QVERIFY(QTest::qWaitFor(allHeldAgain, 30000));
        } else {
            for (const auto& [key, which] : locks)
                QVERIFY2(heldBy(key, which).isEmpty(), qPrintable(QStringLiteral("%1, %2").arg(key).arg(which)));
            till.say("again");
            QVERIFY(waitForOutput(till.process, "back").contains("back"));
        }
        for (const auto& [key, which] : locks)
            QVERIFY2(heldBy(key, which) == QList<ServerLocks::Holder>{aTill},
                     qPrintable(QStringLiteral("%1, %2 not held again").arg(key).arg(which)));
        QVERIFY(holders(app, ServerLocks::FlagKey, 2).isEmpty());

        // Utility's hold for a task that replaces the data (a restore, the compaction) is
        // refused, naming the till.
        t.dialogs().clear();
        QVERIFY(!FolderHold::take(app));
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2322});
        QVERIFY2(t.dialogs().calls.first().message.text.contains(QStringLiteral("Quorva ") + app.text(2323)),
                 qPrintable(t.dialogs().calls.first().message.text));
        // This station waits for the till's flag and gives up; the till's sale is not its.
        Interlock::of(app).setBeep({});
        Interlock::Timing patient = Fast;
        patient.noticeAfterMs = 200;
        Interlock::of(app).setTiming(patient);
        t.dialogs().clear();
        t.dialogs().answers.enqueue(Answer::No);
        QVERIFY(!InterlockHold(app, 1));
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2530});
        QVERIFY(OpenTransactionLocks::of(app).heldElsewhere(1));
        QVERIFY(!OpenTransactionLocks::of(app).claim(1));

        till.killOutright();
        QVERIFY(QTest::qWaitFor([&] { return heldBy(ServerLocks::ProgramsKey, 0).isEmpty(); }, 10000));
        t.dialogs().clear();
        {
            const std::shared_ptr<FolderUsers::Exclusive> hold = FolderHold::take(app);
            QVERIFY(hold);
        }
        QVERIFY(t.dialogs().calls.isEmpty());
        Interlock::of(app).setTiming(Fast);
        QVERIFY(InterlockHold(app, 1));
        // The dead till's sale is its own until its lease lapses; then the operator may
        // choose it.
        QVERIFY(QTest::qWaitFor(
            [&] { return OpenTransactionLocks::of(app).claim(1, OpenTransactionLocks::Choice::Operator); }, 40000));
    }

    // A take inside a transaction of the station's connection goes with the transaction,
    // committed or rolled back; one outside any stays across transactions until given back.
    void aFlagTakenInsideATransactionGoesWithIt_data()
    {
        QTest::addColumn<bool>("insideTransaction");
        QTest::addColumn<bool>("commit");
        QTest::newRow("inside, committed") << true << true;
        QTest::newRow("inside, rolled back") << true << false;
        QTest::newRow("outside, across a commit") << false << true;
        QTest::newRow("outside, across a roll-back") << false << false;
    }

    void aFlagTakenInsideATransactionGoesWithIt()
    {
        QFETCH(bool, insideTransaction);
        QFETCH(bool, commit);
        TestApp t;
        App& app = t.app();
        turnTheInterlockOn(app);
        Database& db = databaseFor(app, QStringLiteral("Inventory"));
        // Another station's look at the flag, on a connection of its own.
        Database other(serverAddress(app.state()));
        other.open();
        const auto heldByThisStation = [&] { return ServerLocks::heldElsewhere(other, ServerLocks::FlagKey, 1).size() == 1; };

        std::optional<InterlockHold> hold;
        if (!insideTransaction)
            hold.emplace(app, 1);
        {
            Transaction tx(db);
            if (insideTransaction)
                hold.emplace(app, 1);
            QVERIFY(*hold);
            db.exec(QStringLiteral("UPDATE \"Global\" SET \"N6\" = 0"));
            QVERIFY(heldByThisStation());
            QVERIFY(!ServerLocks::tryTake(other, ServerLocks::FlagKey, 1, ServerLocks::Scope::Session));
            if (commit)
                tx.commit();
        }
        QCOMPARE(heldByThisStation(), !insideTransaction);
        // Taken again after that transaction, the flag is this station's again.
        {
            const InterlockHold again(app, 1);
            QVERIFY(again);
            QVERIFY(heldByThisStation());
        }
        QCOMPARE(heldByThisStation(), !insideTransaction);
        hold.reset();
        QVERIFY(!heldByThisStation());
        QVERIFY(ServerLocks::tryTake(other, ServerLocks::FlagKey, 1, ServerLocks::Scope::Session));
        ServerLocks::giveBack(other, ServerLocks::FlagKey, 1, ServerLocks::Scope::Session);
    }

    // Utility running on the shop's data marks itself there: the tills' start-up takes
    // the busy flag for real and a second Utility does not run; once it is killed the
    // flag counts as free and is cleared.
    void aRunningUtilityIsKnownOnTheServer()
    {
        TestApp t;
        App& app = t.app();
        Database& server = databaseFor(app, QStringLiteral("Global"));
        server.exec(QStringLiteral("UPDATE \"Global\" SET \"N6\" = 1"));
        QVERIFY(!UtilityBusy::isBusy(server));
        QCOMPARE(server.scalar(QStringLiteral("SELECT \"N6\" FROM \"Global\"")).toInt(), 0);

        Other utility(t.folder(), QStringLiteral("utility"));
        QVERIFY(waitForOutput(utility.process, "ready").contains("ready"));
        server.exec(QStringLiteral("UPDATE \"Global\" SET \"N6\" = 1"));
        QVERIFY(UtilityBusy::isBusy(server));
        QCOMPARE(UtilityServer::markRunning(app), UtilityServer::Mark::Elsewhere);

        utility.killOutright();
        QVERIFY(QTest::qWaitFor([&] { return !UtilityBusy::isBusy(server); }, 10000));
        QCOMPARE(server.scalar(QStringLiteral("SELECT \"N6\" FROM \"Global\"")).toInt(), 0);
        QCOMPARE(UtilityServer::markRunning(app), UtilityServer::Mark::Held);
    }

    // The transaction manager's open sales on the server leave out those another live till
    // has in hand, told with the lines by the statement that reads them: this station's
    // own (the one in hand and one parked) are offered, a number is never taken twice, and
    // once the other till is killed its sale is offered too.
    void theOpenSalesAnotherTillHoldsAreNotOffered()
    {
        TestApp t;
        App& app = t.app();
        turnTheInterlockOn(app);
        Other till(t.folder(), QStringLiteral("till"));
        QVERIFY(waitForOutput(till.process, "ready").contains("ready"));
        Database& db = databaseFor(app, QStringLiteral("Temporary"));
        const std::pair<int, const char*> stored[] = {{1, "theirs"}, {2, "ours"}, {1, "theirs too"}, {3, "nobody's"}};
        for (const auto& [stn, detail] : stored)
            db.exec(QStringLiteral("INSERT INTO %1 (\"STN\", \"SimulDetail\") VALUES (?, ?)")
                        .arg(quoteIdentifier(QStringLiteral("Temporary"))),
                    {stn, QString::fromLatin1(detail)});
        OpenTransactionLocks& locks = OpenTransactionLocks::of(app);
        QVERIFY(locks.claim(2));
        OpenSaleLines lines(app);
        const auto offered = [&] {
            QStringList shown;
            for (const OpenSaleLines::OpenLine& line : lines.read())
                shown << QString::number(line.stn) + QLatin1Char(' ') + line.detail;
            return shown;
        };
        QCOMPARE(offered(), (QStringList{QStringLiteral("2 ours"), QStringLiteral("3 nobody's")}));
        QCOMPARE(lines.readAll().size(), 4);
        QVERIFY(!lines.select(1));
        // The next free number passes over the other till's; the one in hand before is parked.
        QCOMPARE(lines.nextFreeNumber(), 4);
        QCOMPARE(locks.held(), 4);
        QCOMPARE(offered(), (QStringList{QStringLiteral("2 ours"), QStringLiteral("3 nobody's")}));

        till.killOutright();
        QVERIFY(QTest::qWaitFor([&] { return offered().size() == 4; }, 10000));
        QCOMPARE(offered(), (QStringList{QStringLiteral("1 theirs"), QStringLiteral("2 ours"), QStringLiteral("1 theirs too"),
                                         QStringLiteral("3 nobody's")}));
        QCOMPARE(lines.select(1, OpenTransactionLocks::Choice::Operator), std::optional<QString>(QStringLiteral("theirs")));
    }
};

QV_TEST(ServerLocksTest)

#include "ServerLocksTest.moc"
