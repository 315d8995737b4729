#include "day/DayPlan.h"

#include "support/ServerStore.h"
#include "support/StoredSale.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"
#include "support/TillSelling.h"

#include "checkout/SaleStore.h"
#include "checkout/TillTotals.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "platform/ScriptedDialogs.h"
#include "platform/ServerPipeline.h"
#include "shell/ShellWiring.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <libpq-fe.h>
#include <map>
#include <thread>
#include <unistd.h>

using namespace qv;
using namespace qvtest;

namespace {


double number(App& a, const QString& table, const QString& sql, const QVariantList& params = {})
{
    return databaseFor(a, table).scalar(sql, params).toDouble();
}

// What a station sees of the charge: every part of it stored, or none.
void checkWholeOrNothing(App& a, bool whole, const QString& context)
{
    const QByteArray why = context.toUtf8();
    QVERIFY2(number(a, QStringLiteral("Transactions"), QStringLiteral("SELECT count(*) FROM \"Transactions\""))
                 == (whole ? 3 : 0),
             why);
    QVERIFY2(number(a, QStringLiteral("Summary"), QStringLiteral("SELECT count(*) FROM \"Summary\"")) == (whole ? 1 : 0), why);
    QVERIFY2(number(a, QStringLiteral("InvoiceRecord"), QStringLiteral("SELECT count(*) FROM \"InvoiceRecord\""))
                 == (whole ? 1 : 0),
             why);
    QVERIFY2(qFuzzyCompare(1 + number(a, QStringLiteral("Customers"), QStringLiteral("SELECT \"Balance\" FROM \"Customers\"")),
                           1 + (whole ? 3.4 : 10.0)),
             why);
    QSqlQuery till = TillTotals::of(a).select(QStringLiteral("\"Turnover\", \"N6\""));
    const bool tillRow = till.next();
    QVERIFY2(qFuzzyCompare(1 + (tillRow ? till.value(0).toDouble() : 0.0), 1 + (whole ? 6.6 : 0.0)), why);
    QVERIFY2(qFuzzyCompare(1 + (tillRow ? till.value(1).toDouble() : 0.0), 1 + (whole ? 6.6 : 0.0)), why);
    till.finish();
    QVERIFY2(number(a, QStringLiteral("Temporary"), QStringLiteral("SELECT count(*) FROM \"Temporary\" WHERE \"STN\" = 1"))
                 == (whole ? 0 : 3),
             why);
    QVERIFY2(number(a, QStringLiteral("Temporary"), QStringLiteral("SELECT count(*) FROM \"Temporary\" WHERE \"STN\" = 2")) == 1,
             why);
}

// A till on its windows with a data folder of its own, a copy of the shop's (its settings
// name the shop's server), its day not begun.
struct TillOfItsOwn
{
    QTemporaryDir root;
    std::unique_ptr<App> app;
    std::unique_ptr<day::Till> till;

    TillOfItsOwn(const QString& shopFolder, const QString& decimal)
    {
        const QString folder = root.filePath(QStringLiteral("till"));
        copyFolder(shopFolder, folder);
        auto dialogs = std::make_unique<ScriptedDialogs>();
        ScriptedDialogs& scripted = *dialogs;
        app = std::make_unique<App>(folder, std::move(dialogs));
        provideShellPorts(*app);
        till = std::make_unique<day::Till>(*app, scripted, decimal);
    }
};

// A connection of the test's own to the shop's database, beside the tills', from another
// thread: it holds a lock the tills' statements wait on, and lets go once as many of them
// wait as it was told (or after a minute, so that a till that never comes is not kept).
class LockHolder
{
public:
    LockHolder(const ServerAddress& server, int key, int which, int letGoAtWaiters)
    {
        std::atomic<bool> held{false};
        m_thread = std::thread([=, this, &held] {
            const QByteArray conninfo = connectionString(server);
            PGconn* c = PQconnectdb(conninfo.constData());
            const auto run = [c](const QByteArray& sql) {
                PGresult* r = PQexec(c, sql.constData());
                const QByteArray value = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? QByteArray(PQgetvalue(r, 0, 0))
                                                                                                   : QByteArray();
                PQclear(r);
                return value;
            };
            run(QStringLiteral("SELECT pg_advisory_lock(%1, %2)").arg(key).arg(which).toUtf8());
            held = true;
            const QByteArray waiters = "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                       "AND datname = current_database()";
            for (int i = 0; i < 60000 && !m_stop && run(waiters).toInt() < letGoAtWaiters; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            PQfinish(c);
            m_letGo = true;
        });
        while (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LockHolder()
    {
        m_stop = true;
        m_thread.join();
    }
    bool letGo() const { return m_letGo; }

private:
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_letGo{false};
};

} // namespace

// The sale on the shop's server: stored whole or not at all whatever stops it, numbered
// once across tills, and two tills selling at once lose nothing of each other's.
class SaleOnServerTest : public QObject
{
    Q_OBJECT

private slots:
    // The server stops (as a crash) or the till dies at each step of storing a charge in
    // turn: the sale is there whole (lines, summary, posting, balance, till figures, open
    // lines gone) or not at all, another sale's open line untouched; a stopped server is
    // told in the shop's words, and once it is back the same sale stores whole.
    void aSaleIsStoredWholeOrNotAtAll_data()
    {
        QTest::addColumn<bool>("killTheTill");
        QTest::addColumn<int>("step");
        for (int step = 1; step <= StepsOfStoringTheCharge; ++step) {
            QTest::addRow("server stopped at step %d", step) << false << step;
            QTest::addRow("till killed at step %d", step) << true << step;
        }
    }
    void aSaleIsStoredWholeOrNotAtAll()
    {
        QFETCH(bool, killTheTill);
        QFETCH(int, step);
        const bool whole = step == StepsOfStoringTheCharge;
        const QString context = QStringLiteral("%1 at step %2").arg(killTheTill ? "killed" : "stopped").arg(step);
        if (killTheTill) {
            TestApp t;
            prepareThreeOpenLines(t);
            std::unique_ptr<QProcess> child = startStationDyingAt(t.folder(), step);
            QVERIFY(child->waitForFinished(60000));
            QCOMPARE(child->exitStatus(), QProcess::CrashExit);
            checkWholeOrNothing(t.app(), whole, context);
            return;
        }
        PrivateCluster cluster;
        TestApp t;
        useServer(t.app(), cluster.newShopDatabase());
        prepareThreeOpenLines(t);
        int steps = 0;
        const SaleStore::Result r = SaleStore::store(t.app(), saleOfThreeLines(SaleStore::Type::Charge), [&](SaleStore::Step) {
            if (++steps == step)
                cluster.stop(QStringLiteral("immediate"));
        });
        QCOMPARE(r.ok, whole);
        // Stopped once the sale is committed: the till's figures came back with the
        // transaction that added to them, so its own settings row still gets what was
        // committed, with nothing more asked of the stopped server.
        if (whole) {
            Database& prefs = t.app().data().local(DataFile::Prefs);
            QVERIFY(qFuzzyCompare(1 + prefs.scalar(QStringLiteral("SELECT \"Turnover\" FROM \"Global3\"")).toDouble(), 1 + 6.6));
            QVERIFY(qFuzzyCompare(1 + prefs.scalar(QStringLiteral("SELECT \"N6\" FROM \"Global3\"")).toDouble(), 1 + 6.6));
        }
        if (!whole)
            QVERIFY2(r.error.contains(t.app().text(2901)), qPrintable(r.error));
        cluster.start();
        if (whole) {
            // Nothing was asked of the server since it stopped: the station's connection
            // finds itself gone at its next statement, and the one after connects anew.
            try {
                databaseFor(t.app(), QStringLiteral("Summary")).scalar(QStringLiteral("SELECT 1"));
            } catch (const DbError& e) {
                QVERIFY2(e.unreachable(), qPrintable(e.message()));
            }
        }
        checkWholeOrNothing(t.app(), whole, context);
        if (!whole) {
            const SaleStore::Result again = SaleStore::store(t.app(), saleOfThreeLines(SaleStore::Type::Charge));
            QVERIFY2(again.ok, qPrintable(again.error));
            checkWholeOrNothing(t.app(), true, context + QStringLiteral(", stored again"));
        }
    }

    // Two tills, each a program of its own on its own station's folder, sell at once as a
    // shop sells: Remote at the start, the log-in, scans into the entry box, Done and cash.
    // Every sale takes a number none of the other till's takes, the numbers leave none out
    // and rise on each till; every line and summary is stored, no decrement of stock is
    // lost (both tills selling one item, or each its own), and each till's figures on the
    // server, and their copy in its own settings, are the sum of its own sales.
    // Two tills of a shop with the interlock on. One is in the middle of a line of
    // Espresso: its stock moved, the line's row not yet stored (held up by the fixture's
    // lock on storing that item's rows), its transaction open. The other sells a Croissant
    // meanwhile without waiting for it or being asked anything, and then an Espresso, whose
    // stock row it waits for until the first till's line is stored, then moves on from the
    // count that one left: both sales complete and the stock is down by exactly what each
    // sold.
    void aTillWaitsForAnotherOnlyForTheRowBothNeed()
    {
        TestApp t;
        day::prepareShop(t, QStringLiteral("."));
        App& a = t.app();
        a.settings().setValue(QStringLiteral("MultiUserInterlockOn"), true);
        a.settings().storeAll();
        const day::Product& espresso = day::products[0];
        const day::Product& croissant = day::products[2];
        const auto stockOf = [&](const day::Product& p) {
            return number(a, QStringLiteral("Inventory"), QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\" = ?"),
                          {QString::fromLatin1(p.item)});
        };
        const double espressoBefore = stockOf(espresso);
        const double croissantBefore = stockOf(croissant);
        Database& shop = databaseFor(a, QStringLiteral("Temporary"));
        // Storing a line of Espresso waits for lock (4242, 1), beyond the connection's own
        // lock time, after the line's stock has moved.
        shop.exec(QStringLiteral("CREATE FUNCTION test_hold_line() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                 "PERFORM set_config('lock_timeout', '0', true); "
                                 "PERFORM pg_advisory_xact_lock_shared(4242, 1); RETURN NEW; END $$"));
        shop.exec(QStringLiteral("CREATE TRIGGER test_hold_line BEFORE INSERT ON \"Temporary\" FOR EACH ROW "
                                 "WHEN (NEW.\"Description\" = '%1') EXECUTE FUNCTION test_hold_line()")
                      .arg(QLatin1String(espresso.item)));
        const auto waitingForTheFixture = [&] {
            return number(a, QStringLiteral("Temporary"),
                          QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted "
                                         "AND classid = 4242 AND objid = 1"));
        };

        QTemporaryDir root;
        const QString folders[] = {root.filePath(QStringLiteral("till1")), root.filePath(QStringLiteral("till2"))};
        for (const QString& f : folders)
            copyFolder(t.folder(), f);
        auto dialogs = std::make_unique<ScriptedDialogs>();
        ScriptedDialogs& scripted = *dialogs;
        App app(folders[0], std::move(dialogs));
        provideShellPorts(app);
        day::Till till(app, scripted, QStringLiteral("."));
        QVERIFY2(day::beginDay(till), qPrintable(till.error));
        Interlock::Timing patient;
        patient.noticeAfterMs = 1000;
        Interlock::of(app).setTiming(patient);
        Interlock::of(app).setBeep({});

        // Once this till waits for Espresso's row beside the other till's wait, the
        // fixture lets the other store its line.
        const LockHolder holder(*shop.server(), 4242, 1, 2);
        const std::unique_ptr<QProcess> other =
            startTillSelling(folders[1], 1, 1, QString::fromLatin1(espresso.code), QString::fromLatin1(espresso.item));
        QVERIFY(QTest::qWaitFor([&] { return waitingForTheFixture() == 1; }, 120000));
        QCOMPARE(stockOf(espresso), espressoBefore); // its move is not committed

        day::Sale sale;
        sale.what = QStringLiteral("beside an open line");
        QVERIFY2(till.sellByScan(sale, QString::fromLatin1(croissant.code), QString::fromLatin1(croissant.item)),
                 qPrintable(till.error));
        QVERIFY(!holder.letGo());
        QCOMPARE(waitingForTheFixture(), 1.0); // the other till is still in its line
        QCOMPARE(stockOf(croissant), croissantBefore - 1);
        QVERIFY2(!scripted.messageNumbers().contains(2530), "this till waited for the other's flag");

        QVERIFY2(till.sellByScan(sale, QString::fromLatin1(espresso.code), QString::fromLatin1(espresso.item)),
                 qPrintable(till.error));
        QVERIFY(holder.letGo());
        day::Till::Payment cash;
        cash.cash = -1;
        QVERIFY2(till.doneAndPay(sale, cash), qPrintable(till.error));
        // The other till may already have ended while this one paid.
        QVERIFY(other->state() == QProcess::NotRunning || other->waitForFinished(120000));
        QCOMPARE(other->exitCode(), 0);
        QVERIFY2(!scripted.messageNumbers().contains(2530), "this till waited for the other's flag");

        QCOMPARE(stockOf(espresso), espressoBefore - 2);
        QCOMPARE(stockOf(croissant), croissantBefore - 1);
        QCOMPARE(number(a, QStringLiteral("Summary"), QStringLiteral("SELECT count(*) FROM \"Summary\"")), 2.0);
        QCOMPARE(number(a, QStringLiteral("Transactions"), QStringLiteral("SELECT count(*) FROM \"Transactions\" WHERE \"Description\" = ?"),
                        {QString::fromLatin1(espresso.item)}),
                 2.0);
        QCOMPARE(number(a, QStringLiteral("Temporary"), QStringLiteral("SELECT count(*) FROM \"Temporary\"")), 0.0);
    }

    // A line on the shop's server: the item's own stock moves and the line is stored in
    // the round trip of its commit, so that a scan after the sale's first line costs the
    // server two round trips (the item's read, the commit); an item sold from its parent's
    // stock moves the parent by its share, stored with the line as what it took.
    void aLineMovesItsStockWithItsCommit_data()
    {
        QTest::addColumn<bool>("fromParent");
        QTest::newRow("an item of its own stock") << false;
        QTest::newRow("an item sold from its parent's stock") << true;
    }
    void aLineMovesItsStockWithItsCommit()
    {
        QFETCH(bool, fromParent);
        TestApp t;
        day::prepareShop(t, QStringLiteral("."));
        App& a = t.app();
        a.settings().setValue(QStringLiteral("MultiUserInterlockOn"), true);
        a.settings().storeAll();
        const QString espresso = QString::fromLatin1(day::products[0].item);
        const QString croissant = QString::fromLatin1(day::products[2].item);
        Database& shop = databaseFor(a, QStringLiteral("Inventory"));
        if (fromParent) {
            shop.exec(QStringLiteral("UPDATE \"Inventory\" SET \"ParentEnable1\" = 1, \"Parent1\" = ?, \"ParentQty1\" = 2 "
                                     "WHERE \"Item\" = ?"),
                      {espresso, croissant});
        }
        const auto stockOf = [&](const QString& item) {
            return number(a, QStringLiteral("Inventory"), QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\" = ?"),
                          {item});
        };
        const QString moved = fromParent ? espresso : croissant;
        const double before = stockOf(moved);
        TillOfItsOwn own(t.folder(), QStringLiteral("."));
        day::Till& till = *own.till;
        QVERIFY2(day::beginDay(till), qPrintable(till.error));

        day::Sale sale;
        const day::Product& first = day::products[1];
        QVERIFY2(till.sellByScan(sale, QString::fromLatin1(first.code), QString::fromLatin1(first.item)), qPrintable(till.error));
        const quint64 trips = ServerPipeline::roundTrips();
        QVERIFY2(till.sellByScan(sale, QString::fromLatin1(day::products[2].code), croissant), qPrintable(till.error));
        if (!fromParent)
            QCOMPARE(ServerPipeline::roundTrips() - trips, quint64(2));
        const double taken = fromParent ? -2.0 : -1.0;
        QCOMPARE(stockOf(moved), before + taken);
        QSqlQuery line = shop.exec(QStringLiteral("SELECT \"StockRowId\", \"StockTaken\" FROM \"Temporary\" WHERE \"Description\" = ?"),
                                   {croissant});
        QVERIFY(line.next());
        QCOMPARE(line.value(0).toLongLong(),
                 shop.scalar(QStringLiteral("SELECT rowid FROM \"Inventory\" WHERE \"Item\" = ?"), {moved}).toLongLong());
        QCOMPARE(line.value(1).toDouble(), taken);
        QVERIFY(!line.next());
        line.finish();

        day::Till::Payment cash;
        cash.cash = -1;
        QVERIFY2(till.doneAndPay(sale, cash), qPrintable(till.error));
        QCOMPARE(stockOf(moved), before + taken);
        QCOMPARE(number(a, QStringLiteral("Transactions"), QStringLiteral("SELECT count(*) FROM \"Transactions\"")), 2.0);
        QCOMPARE(number(a, QStringLiteral("Temporary"), QStringLiteral("SELECT count(*) FROM \"Temporary\"")), 0.0);
    }

    // A till on the shop's server selling on its windows, each round trip a wait of the
    // network's delay: Done, the tenders and OK on Transaction Details, Enter on Transaction
    // Complete and the transaction manager's OK, up to the next sale's screen taking keys,
    // cost the server no more round trips than they do now (the storing, the receipt's
    // reading of what was stored, the screens' readings for the next sale; no flag taken
    // at session level between two sales), and each line, the next sale's first (which
    // numbers it) too, no more than three. Three sales in a row: the first prepares on the
    // till's connection the statements every later one uses. A failure lists the trips.
    void aWindowedSaleCostsTheServerFewRoundTrips_data()
    {
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<int>("tender");
        for (const QString& decimal : {QStringLiteral("."), QStringLiteral(",")}) {
            QTest::addRow("cash, decimal %s", qPrintable(decimal)) << decimal << 0;
            QTest::addRow("card, decimal %s", qPrintable(decimal)) << decimal << 1;
            QTest::addRow("cash and card, decimal %s", qPrintable(decimal)) << decimal << 2;
        }
    }
    void aWindowedSaleCostsTheServerFewRoundTrips()
    {
        QFETCH(QString, decimal);
        QFETCH(int, tender);
        // The storing 4, the receipt's reading 2, the sale screen's 3 behind the manager,
        // the manager's 2, the schedule's and the screen's 2 after its OK.
        constexpr qsizetype CompletionTrips = 13;
        constexpr qsizetype LineTrips = 3;
        TestApp t;
        day::prepareShop(t, decimal);
        App& a = t.app();
        a.settings().setValue(QStringLiteral("MultiUserInterlockOn"), true);
        a.settings().storeAll();
        TillOfItsOwn own(t.folder(), decimal);
        day::Till& till = *own.till;
        QVERIFY2(day::beginDay(till), qPrintable(till.error));
        const double before = number(a, QStringLiteral("Summary"), QStringLiteral("SELECT count(*) FROM \"Summary\""));
        const auto stockOf = [&](const day::Product& p) {
            return number(a, QStringLiteral("Inventory"), QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\" = ?"),
                          {QString::fromLatin1(p.item)});
        };
        const double stockBefore[] = {stockOf(day::products[0]), stockOf(day::products[1]), stockOf(day::products[2])};

        const auto tripsOf = [](const ServerPipeline::TripLog& log) {
            QStringList trips;
            for (const QString& trip : log.trips())
                trips << trip.left(200);
            return QStringLiteral("%1 round trips:\n  %2").arg(trips.size()).arg(trips.join(QStringLiteral("\n  ")));
        };
        for (int i = 0; i < 3; ++i) {
            day::Sale sale;
            sale.what = QStringLiteral("sale %1").arg(i + 1);
            for (int k = 0; k < 3; ++k) {
                const day::Product& p = day::products[(i + k) % 3];
                const ServerPipeline::TripLog line;
                QVERIFY2(till.sellByScan(sale, QString::fromLatin1(p.code), QString::fromLatin1(p.item)), qPrintable(till.error));
                if (i > 0)
                    QVERIFY2(line.trips().size() <= LineTrips,
                             qPrintable(QStringLiteral("%1, line %2: %3").arg(sale.what).arg(k + 1).arg(tripsOf(line))));
            }
            day::Till::Payment payment;
            payment.cash = tender == 1 ? 0 : tender == 2 ? 1 : -1;
            payment.card = tender == 0 ? 0 : -1;
            const ServerPipeline::TripLog completion;
            QVERIFY2(till.doneAndPay(sale, payment), qPrintable(till.error));
            if (i > 0)
                QVERIFY2(completion.trips().size() <= CompletionTrips,
                         qPrintable(sale.what + QStringLiteral(": ") + tripsOf(completion)));
        }
        // Every sale stored whole, nothing left open, each item's stock down by the three sold.
        QCOMPARE(number(a, QStringLiteral("Summary"), QStringLiteral("SELECT count(*) FROM \"Summary\"")), before + 3);
        for (int k = 0; k < 3; ++k)
            QCOMPARE(stockOf(day::products[k]), stockBefore[k] - 3);
        QCOMPARE(number(a, QStringLiteral("Temporary"), QStringLiteral("SELECT count(*) FROM \"Temporary\"")), 0.0);
        QVERIFY2(till.roadFaults.isEmpty(), qPrintable(till.roadFaults.join(QStringLiteral("; "))));
    }

    void twoTillsSellAtOnce_data()
    {
        QTest::addColumn<int>("otherItem");
        QTest::newRow("one item at both tills") << 0;
        QTest::newRow("an item each") << 1;
    }
    void twoTillsSellAtOnce()
    {
        QFETCH(int, otherItem);
        const int sales = 12;
        const int lines = 2;
        TestApp t;
        day::prepareShop(t, QStringLiteral("."));
        App& a = t.app();
        const day::Product* sold[] = {&day::products[0], &day::products[otherItem]};
        std::map<QString, double> before;
        for (const day::Product* p : sold)
            before[QString::fromLatin1(p->item)] =
                number(a, QStringLiteral("Inventory"), QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\" = ?"),
                       {QString::fromLatin1(p->item)});
        QTemporaryDir root;
        const QString folders[] = {root.filePath(QStringLiteral("till1")), root.filePath(QStringLiteral("till2"))};
        std::unique_ptr<QProcess> tills[2];
        for (int k = 0; k < 2; ++k) {
            copyFolder(t.folder(), folders[k]);
            tills[k] = startTillSelling(folders[k], sales, lines, QString::fromLatin1(sold[k]->code),
                                        QString::fromLatin1(sold[k]->item));
        }
        QList<int> all;
        QList<int> numbersOf[2];
        for (int k = 0; k < 2; ++k) {
            QVERIFY(tills[k]->waitForFinished(300000));
            QCOMPARE(tills[k]->exitStatus(), QProcess::NormalExit);
            QCOMPARE(tills[k]->exitCode(), 0);
            for (const QByteArray& line : tills[k]->readAllStandardOutput().split('\n')) {
                const QList<QByteArray> pair = line.trimmed().split(' ');
                if (pair.size() != 2)
                    continue;
                // A sale keeps the number its first line took.
                QCOMPARE(pair.at(1).toInt(), pair.at(0).toInt());
                numbersOf[k] << pair.at(1).toInt();
            }
            QCOMPARE(numbersOf[k].size(), sales);
            for (int i = 1; i < sales; ++i)
                QVERIFY2(numbersOf[k].at(i) > numbersOf[k].at(i - 1), qPrintable(QStringLiteral("till %1").arg(k + 1)));
            all << numbersOf[k];
        }
        // Every number once across the tills, none left out, the counter at the last.
        std::sort(all.begin(), all.end());
        for (int i = 1; i < all.size(); ++i)
            QCOMPARE(all.at(i), all.at(i - 1) + 1);
        QCOMPARE(number(a, QStringLiteral("Global"), QStringLiteral("SELECT \"RefNumber\" FROM \"Global\"")), double(all.last()));
        QCOMPARE(number(a, QStringLiteral("Summary"), QStringLiteral("SELECT count(*) FROM \"Summary\"")), double(2 * sales));
        QCOMPARE(number(a, QStringLiteral("Summary"), QStringLiteral("SELECT count(DISTINCT \"RefNumber\") FROM \"Summary\"")),
                 double(2 * sales));
        QCOMPARE(number(a, QStringLiteral("Transactions"), QStringLiteral("SELECT count(*) FROM \"Transactions\"")),
                 double(2 * sales * lines));
        QCOMPARE(number(a, QStringLiteral("Temporary"), QStringLiteral("SELECT count(*) FROM \"Temporary\"")), 0.0);
        // Stock: each item down by what both tills sold of it.
        for (const auto& [item, count] : before) {
            const double soldOfIt = number(a, QStringLiteral("Transactions"),
                                           QStringLiteral("SELECT COALESCE(SUM(\"Quantity\"), 0) FROM \"Transactions\" WHERE \"Description\" = ?"), {item});
            QCOMPARE(soldOfIt, double(lines * sales * (otherItem == 0 ? 2 : 1)));
            QCOMPARE(number(a, QStringLiteral("Inventory"), QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\" = ?"), {item}),
                     count - soldOfIt);
        }
        // Each till's figures: its own row on the server and the copy in its own settings,
        // both the sum of its own sales.
        for (int k = 0; k < 2; ++k) {
            QStringList numbers;
            for (int n : numbersOf[k])
                numbers << QString::number(n);
            const double own = number(a, QStringLiteral("Summary"),
                                      QStringLiteral("SELECT SUM(\"TotalTaxed\") FROM \"Summary\" WHERE \"RefNumber\" IN (%1)")
                                          .arg(numbers.join(QLatin1Char(','))));
            QVERIFY(own > 0);
            auto station = std::make_unique<App>(folders[k], std::make_unique<ScriptedDialogs>());
            const double onServer = number(a, QStringLiteral("TillTotals"),
                                           QStringLiteral("SELECT \"Turnover\" FROM \"TillTotals\" WHERE \"Station\" = ?"),
                                           {TillTotals::stationKey(*station)});
            QCOMPARE(qRound64(onServer * 100), qRound64(own * 100));
            const double copied = station->data().local(DataFile::Prefs).scalar(QStringLiteral("SELECT \"Turnover\" FROM \"Global3\"")).toDouble();
            QCOMPARE(qRound64(copied * 100), qRound64(own * 100));
        }
        QCOMPARE(number(a, QStringLiteral("TillTotals"), QStringLiteral("SELECT count(*) FROM \"TillTotals\"")), 2.0);
    }
};


QV_TEST(SaleOnServerTest)
#include "SaleOnServerTest.moc"
