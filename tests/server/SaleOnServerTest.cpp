#include "support/ServerStore.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include "checkout/SaleStore.h"
#include "checkout/TillTotals.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/ScriptedDialogs.h"
#include "sale/items/PriceComputer.h"
#include "sale/items/SaleLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace qv;
using namespace qvtest;

namespace {

const char* const ChildVariable = "QV_SERVER_SALE_CHILD";

// A station of this process on a data folder whose settings name the shop's server.
std::unique_ptr<App> stationOn(const QString& folder)
{
    auto a = std::make_unique<App>(folder, std::make_unique<ScriptedDialogs>());
    a->data().createAll();
    settleOnServer(*a);
    return a;
}

// Three open lines of transaction 1 (and one of transaction 2), a customer owing nothing
// with 10.00 in credit, and a counted item.
void prepareSale(TestApp& t)
{
    for (int i = 1; i <= 3; ++i) {
        t.insertRow(DataFile::LocalTmp, QStringLiteral("Temporary"),
                    {{QStringLiteral("STN"), 1},
                     {QStringLiteral("Description"), QStringLiteral("Item %1").arg(i)},
                     {QStringLiteral("Group"), QStringLiteral("G01")},
                     {QStringLiteral("Quantity"), double(i)},
                     {QStringLiteral("Price"), 1.0},
                     {QStringLiteral("TotalPrice"), double(i)},
                     {QStringLiteral("Tax"), 0.1 * i},
                     {QStringLiteral("Tax1"), 0.1 * i},
                     {QStringLiteral("TotalPriceTaxed"), 1.1 * i},
                     {QStringLiteral("RefNumber"), 7}});
    }
    t.insertRow(DataFile::LocalTmp, QStringLiteral("Temporary"),
                {{QStringLiteral("STN"), 2}, {QStringLiteral("Description"), QStringLiteral("Other")}});
    t.insertRow(DataFile::Customer, QStringLiteral("Customers"),
                {{QStringLiteral("CustNo"), QStringLiteral("C1")},
                 {QStringLiteral("Surname"), QStringLiteral("Smith")},
                 {QStringLiteral("Balance"), 10.0}});
}

// The charge of those three lines to C1: 6.60 with tax.
SaleStore::Sale chargeOfThreeLines()
{
    SaleStore::Sale sale;
    sale.stn = 1;
    sale.refNumber = 7;
    sale.userName = QStringLiteral("Ann");
    sale.type = SaleStore::Type::Charge;
    sale.typeText = QStringLiteral("Charge (Invoice)");
    sale.totalPriceTaxed = 6.6;
    sale.amountDue = 6.6;
    sale.netTax = 0.6;
    sale.received = 6.6;
    sale.customer = QStringLiteral("C1");
    sale.posting = SaleStore::Posting{QStringLiteral("C1"), QStringLiteral("Smith"), {}, false};
    return sale;
}

double number(App& a, const QString& table, const QString& sql)
{
    return databaseFor(a, table).scalar(sql).toDouble();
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

// Child: stores the charge and dies by SIGKILL at the `killAt`-th step of storing.
void crashChild(const QString& folder, int killAt)
{
    auto a = stationOn(folder);
    int steps = 0;
    SaleStore::store(*a, chargeOfThreeLines(), [&](SaleStore::Step) {
        if (++steps == killAt)
            ::kill(::getpid(), SIGKILL);
    });
}

SaleLine::TemporaryRow teaLine(int stn, qint32 refNumber)
{
    SaleLine::TemporaryRow row;
    row.STN = stn;
    row.Description = QStringLiteral("Tea");
    row.Quantity = 1;
    row.Price = 1;
    row.TotalPrice = 1;
    row.Tax = 0.15;
    row.Tax1 = 0.15;
    row.TotalPriceTaxed = 1.15;
    row.RefNumber = refNumber;
    return row;
}

// Child: `count` times what `job` names, as station `stn` does it: "numbers" takes a
// transaction number (each written on a line of its own), "lines" sells a Tea into the
// open sale, "sales" a whole sale of one Tea (number, line, completion).
void workChild(const QString& job, const QString& folder, int stn, int count)
{
    auto a = stationOn(folder);
    RuntimeState& s = a->state();
    s.CurrentStn = qint16(stn);
    s.TransactionKind = 1;
    s.CurrentUserName = QStringLiteral("Station %1").arg(stn);
    a->settings().setValue(QStringLiteral("InventoryLevelsOn"), 1);
    for (int i = 0; i < count; ++i) {
        if (job != QLatin1String("lines")) {
            const PriceComputer::Numbering n = PriceComputer::TakeTransactionNumber(*a);
            if (!n.ok())
                ::_exit(3);
            if (job == QLatin1String("numbers")) {
                std::printf("%d\n", int(n.number));
                continue;
            }
        }
        const SaleLine::TemporaryRow row = teaLine(stn, s.CurrentRefNumber);
        if (!SaleLine::store(*a, &row, SaleLine::StockRequest{QStringLiteral("Tea"), 1}).ok)
            ::_exit(4);
        if (job == QLatin1String("lines"))
            continue;
        SaleStore::Sale sale;
        sale.stn = stn;
        sale.refNumber = s.CurrentRefNumber;
        sale.typeText = QStringLiteral("Cash Sale");
        sale.totalPriceTaxed = 1.15;
        sale.amountDue = 1.15;
        sale.cash.amount = 1.15;
        sale.received = 1.15;
        sale.netTax = 0.15;
        if (!SaleStore::store(*a, sale).ok)
            ::_exit(5);
    }
    std::fflush(stdout);
}

// A child process is this test program started again with the job in the environment.
void runChildJob()
{
    const QStringList job = qEnvironmentVariable(ChildVariable).split(QLatin1Char('|'));
    if (job.size() < 3)
        return;
    if (job[0] == QLatin1String("crash"))
        crashChild(job[1], job[2].toInt());
    else if (job.size() > 4)
        workChild(job[0], job[1], job[2].toInt(), job[3].toInt());
    ::_exit(0);
}

std::unique_ptr<QProcess> startChild(const QString& job)
{
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildVariable), job);
    child->setProcessEnvironment(env);
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(), {});
    return child;
}

void copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
}

// The steps of storing the charge: begun, 3 lines, summary, till, posting, lines deleted,
// committed.
constexpr int StepsOfTheCharge = 9;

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
        for (int step = 1; step <= StepsOfTheCharge; ++step) {
            QTest::addRow("server stopped at step %d", step) << false << step;
            QTest::addRow("till killed at step %d", step) << true << step;
        }
    }
    void aSaleIsStoredWholeOrNotAtAll()
    {
        QFETCH(bool, killTheTill);
        QFETCH(int, step);
        const bool whole = step == StepsOfTheCharge;
        const QString context = QStringLiteral("%1 at step %2").arg(killTheTill ? "killed" : "stopped").arg(step);
        if (killTheTill) {
            TestApp t;
            prepareSale(t);
            std::unique_ptr<QProcess> child = startChild(QStringLiteral("crash|%1|%2").arg(t.folder()).arg(step));
            QVERIFY(child->waitForFinished(60000));
            QCOMPARE(child->exitStatus(), QProcess::CrashExit);
            checkWholeOrNothing(t.app(), whole, context);
            return;
        }
        PrivateCluster cluster;
        TestApp t;
        useServer(t.app(), cluster.newShopDatabase());
        prepareSale(t);
        // Stopped once the sale is committed: the copy of the till's figures into its own
        // settings row cannot be made, and says so in the log.
        if (whole)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("copyToStation.*postgresql://")));
        int steps = 0;
        const SaleStore::Result r = SaleStore::store(t.app(), chargeOfThreeLines(), [&](SaleStore::Step) {
            if (++steps == step)
                cluster.stop(QStringLiteral("immediate"));
        });
        QCOMPARE(r.ok, whole);
        if (!whole)
            QVERIFY2(r.error.contains(t.app().text(2901)), qPrintable(r.error));
        cluster.start();
        checkWholeOrNothing(t.app(), whole, context);
        if (!whole) {
            const SaleStore::Result again = SaleStore::store(t.app(), chargeOfThreeLines());
            QVERIFY2(again.ok, qPrintable(again.error));
            checkWholeOrNothing(t.app(), true, context + QStringLiteral(", stored again"));
        }
    }

    // Two tills (two processes, each on its own station's folder) at once: taking numbers
    // they never share one and leave none out; selling one item they lose no decrement;
    // selling whole sales, every number once, every line and summary stored, the stock
    // exact, and each till's figures the sum of its own sales.
    void twoTillsAtOnce_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<int>("count");
        QTest::newRow("taking numbers") << QStringLiteral("numbers") << 200;
        QTest::newRow("selling one item") << QStringLiteral("lines") << 200;
        QTest::newRow("whole sales") << QStringLiteral("sales") << 100;
    }
    void twoTillsAtOnce()
    {
        QFETCH(QString, job);
        QFETCH(int, count);
        TestApp t;
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Tea")}, {QStringLiteral("StockCount"), 1000.0}});
        QTemporaryDir root;
        const QString folders[] = {root.filePath(QStringLiteral("till1")), root.filePath(QStringLiteral("till2"))};
        for (const QString& folder : folders)
            copyFolder(t.folder(), folder);
        std::unique_ptr<QProcess> tills[] = {
            startChild(QStringLiteral("%1|%2|1|%3|go").arg(job, folders[0]).arg(count)),
            startChild(QStringLiteral("%1|%2|2|%3|go").arg(job, folders[1]).arg(count)),
        };
        QList<int> numbers;
        for (auto& till : tills) {
            QVERIFY(till->waitForFinished(300000));
            QCOMPARE(till->exitStatus(), QProcess::NormalExit);
            QCOMPARE(till->exitCode(), 0);
            for (const QByteArray& line : till->readAllStandardOutput().split('\n'))
                if (!line.trimmed().isEmpty())
                    numbers << line.trimmed().toInt();
        }
        App& a = t.app();
        const int both = 2 * count;
        if (job == QLatin1String("numbers")) {
            QCOMPARE(numbers.size(), both);
            std::sort(numbers.begin(), numbers.end());
            for (int i = 0; i < both; ++i)
                QCOMPARE(numbers.at(i), i + 1);
            QCOMPARE(number(a, QStringLiteral("Global"), QStringLiteral("SELECT \"RefNumber\" FROM \"Global\"")), double(both));
            return;
        }
        QCOMPARE(number(a, QStringLiteral("Inventory"), QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\"")),
                 1000.0 - both);
        if (job == QLatin1String("lines")) {
            QCOMPARE(number(a, QStringLiteral("Temporary"), QStringLiteral("SELECT count(*) FROM \"Temporary\"")), double(both));
            QCOMPARE(number(a, QStringLiteral("Temporary"), QStringLiteral("SELECT sum(\"StockTaken\") FROM \"Temporary\"")),
                     -double(both));
            return;
        }
        QCOMPARE(number(a, QStringLiteral("Summary"), QStringLiteral("SELECT count(*) FROM \"Summary\"")), double(both));
        QCOMPARE(number(a, QStringLiteral("Summary"), QStringLiteral("SELECT count(DISTINCT \"RefNumber\") FROM \"Summary\"")),
                 double(both));
        QCOMPARE(number(a, QStringLiteral("Summary"), QStringLiteral("SELECT max(\"RefNumber\") FROM \"Summary\"")), double(both));
        QCOMPARE(number(a, QStringLiteral("Transactions"), QStringLiteral("SELECT count(*) FROM \"Transactions\"")),
                 double(both));
        QCOMPARE(number(a, QStringLiteral("Temporary"), QStringLiteral("SELECT count(*) FROM \"Temporary\"")), 0.0);
        // One row of figures a till, each the sum of its own sales; each till's own
        // settings row holds a copy of its figures.
        QSqlQuery rows = databaseFor(a, QStringLiteral("TillTotals"))
                             .exec(QStringLiteral("SELECT \"Station\", \"Turnover\" FROM \"TillTotals\" ORDER BY 1"));
        QStringList stations;
        while (rows.next()) {
            stations << rows.value(0).toString();
            QCOMPARE(qRound64(rows.value(1).toDouble() * 100), qint64(count * 115));
        }
        QCOMPARE(stations.size(), 2);
        for (const QString& folder : folders) {
            auto station = std::make_unique<App>(folder, std::make_unique<ScriptedDialogs>());
            QVERIFY2(stations.contains(TillTotals::stationKey(*station)), qPrintable(folder));
            const double own = station->data().local(DataFile::Prefs).scalar(QStringLiteral("SELECT \"Turnover\" FROM \"Global3\"")).toDouble();
            QCOMPARE(qRound64(own * 100), qint64(count * 115));
        }
    }
};

Q_COREAPP_STARTUP_FUNCTION(runChildJob)

QV_TEST(SaleOnServerTest)
#include "SaleOnServerTest.moc"
