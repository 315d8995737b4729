// Where a table lives is settled where the start settles the store (Remote): naming a table
// afterwards is a look-up. With the shop's server stopped or frozen, naming every table
// the program declares throws nothing and makes no attempt to connect (counted at the
// proxy every connection of the till passes); only a statement tries, and its failure is
// a result the window can tell (the server does not answer). Once the server is back the
// next statement connects anew and works.

#include "support/FrozenServer.h"
#include "support/ProxiedDatabase.h"
#include "support/ServerProxy.h"
#include "support/ServerStore.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "platform/Database.h"
#include "platform/ServerPipeline.h"

#include <QTest>

#include <optional>

using namespace qv;
using namespace qvtest;

namespace {

// A cluster of the test's own, reached by the station only through a proxy.
using Wire = ProxiedCluster;

enum class Gone { Stopped, Frozen };

// Every table the program declares, in every data file.
QStringList everyTable()
{
    QStringList names;
    for (DataFile f : {DataFile::Prefs, DataFile::Stock, DataFile::Sales, DataFile::Customer, DataFile::LocalTmp,
                       DataFile::QVBarcode})
        for (const TableDef* def : Schema::instance().tablesOf(f))
            names << def->name;
    return names;
}

} // namespace

class NamingATableTest : public QObject
{
    Q_OBJECT

    int m_limit = 0;

private slots:
    void initTestCase() { m_limit = ServerWait::limitMs(); }
    void cleanup() { ServerWait::setLimitMs(m_limit); }

    // The server stopped (pg_ctl stop -m fast) or frozen (its processes stopped) after the
    // start connected, and again on a station whose start found it gone already: every
    // table named, none connects; a statement on a shared table is refused as not
    // answered, and works once the server is back.
    void namingNeverConnects_data()
    {
        QTest::addColumn<int>("gone");
        QTest::addColumn<bool>("atTheStart");
        QTest::newRow("stopped after the start") << int(Gone::Stopped) << false;
        QTest::newRow("frozen after the start") << int(Gone::Frozen) << false;
        QTest::newRow("stopped before the start") << int(Gone::Stopped) << true;
    }
    void namingNeverConnects()
    {
        QFETCH(int, gone);
        QFETCH(bool, atTheStart);
        Wire wire;
        TestApp t;
        App& a = t.app();
        // A frozen server is given up on sooner than a till would (the program's own bound).
        ServerWait::setLimitMs(2000);
        std::optional<FrozenServer> frozen;
        const auto away = [&] {
            if (Gone(gone) == Gone::Stopped)
                wire.cluster.stop(QStringLiteral("fast"));
            else
                frozen.emplace(wire.cluster);
        };
        const auto back = [&] {
            if (Gone(gone) == Gone::Stopped)
                wire.cluster.start();
            else
                frozen.reset();
        };
        nameServer(a, wire.throughProxy());
        if (atTheStart)
            away();
        const int beforeStart = wire.proxy.attempts();
        settleOnServer(a);
        QCOMPARE(a.state().ServerInUse, qint16(1));
        // The start connects (and, reached, settles the tables there); refused, it asks
        // again why.
        QVERIFY(wire.proxy.attempts() > beforeStart);
        if (!atTheStart)
            away();

        // Named as soon as the server is away, and again once a statement has found it
        // gone (when a connection would be made anew).
        const QStringList tables = everyTable();
        QVERIFY(tables.size() > 20);
        const auto nameEveryTable = [&] {
            const int attempts = wire.proxy.attempts();
            int onServer = 0;
            for (const QString& table : tables) {
                try {
                    Database& db = databaseFor(a, table);
                    onServer += db.onServer() ? 1 : 0;
                    QCOMPARE(db.onServer(), sharedByTills(table));
                } catch (const std::exception& e) {
                    QFAIL(qPrintable(QStringLiteral("naming %1 threw: %2").arg(table, QString::fromLocal8Bit(e.what()))));
                }
            }
            QVERIFY(onServer > 0);
            QCOMPARE(wire.proxy.attempts(), attempts);
        };
        nameEveryTable();
        if (QTest::currentTestFailed())
            return;

        // A statement is what tries, and its failure says the server does not answer.
        bool unreachable = false;
        try {
            databaseFor(a, QStringLiteral("Summary")).scalar(QStringLiteral("SELECT count(*) FROM \"Summary\""));
        } catch (const DbError& e) {
            unreachable = e.unreachable();
        }
        QVERIFY(unreachable);
        nameEveryTable();
        if (QTest::currentTestFailed())
            return;

        back();
        QCOMPARE(databaseFor(a, QStringLiteral("Summary")).scalar(QStringLiteral("SELECT count(*) FROM \"Summary\"")).toInt(), 0);
        QCOMPARE(databaseFor(a, QStringLiteral("Inventory")).scalar(QStringLiteral("SELECT count(*) FROM \"Inventory\"")).toInt(), 0);
    }
};

QV_TEST(NamingATableTest)
#include "NamingATableTest.moc"
