#include "day/DayPlan.h"

#include "support/ServerStore.h"
#include "support/StoredSale.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include "checkout/SaleStore.h"
#include "checkout/TillTotals.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/RuntimeState.h"
#include "platform/ScriptedDialogs.h"
#include "shell/ShellWiring.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <map>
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

// A till of the shop as a program of its own on its station's folder: the start-up
// window's Remote, the log-in and the float, then `sales` sales, each of `lines` scans of
// the item with barcode `code` typed into whatever holds the keyboard, Done and cash on
// Transaction Details, Enter on Transaction Complete and the manager's OK. Writes one line
// a sale: the number its first line took and the number Transaction Complete named.
int tillSelling(const QStringList& arguments)
{
    if (arguments.size() < 5)
        return 2;
    const QString folder = arguments.at(0);
    const int sales = arguments.at(1).toInt();
    const int lines = arguments.at(2).toInt();
    const QString code = arguments.at(3);
    const QString item = arguments.at(4);
    auto dialogs = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs& scripted = *dialogs;
    App app(folder, std::move(dialogs));
    provideShellPorts(app);
    day::Till till(app, scripted, QStringLiteral("."));
    if (!day::beginDay(till)) {
        std::fprintf(stderr, "the day did not begin: %s\n", qPrintable(till.error));
        return 3;
    }
    for (int i = 0; i < sales; ++i) {
        day::Sale sale;
        sale.what = QStringLiteral("sale %1").arg(i + 1);
        for (int k = 0; k < lines; ++k)
            if (!till.sellByScan(sale, code, item)) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(sale.what), qPrintable(till.error));
                return 4;
            }
        day::Till::Payment cash;
        cash.cash = -1;
        if (!till.doneAndPay(sale, cash)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(sale.what), qPrintable(till.error));
            return 5;
        }
        std::printf("%d %d\n", int(sale.firstNumber), int(sale.number));
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

QV_TEST_HELPER(tillSelling, tillSelling)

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
            tills[k] = startTestHelper(QStringLiteral("tillSelling"), {folders[k], QString::number(sales), QString::number(lines),
                                              QString::fromLatin1(sold[k]->code), QString::fromLatin1(sold[k]->item)});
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
