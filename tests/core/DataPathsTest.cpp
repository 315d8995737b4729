/*
 * Checks how a table's name and the shop's networking settings decide which database file the
 * table is read from. Each row of the path table gets a new test application, connects it twice
 * with the same settings, first over the network and then locally, and compares the path found
 * after each connection. An empty path stands for the local file. A separate test covers joining
 * folder and file names and the path of the sales archive.
 */
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace qv;

class DataPathsTest : public QObject
{
    Q_OBJECT

    // The Networking page's folders and file names of a shop whose data lies on a server.
    static QVariantMap serverFolders()
    {
        // No switch is set here, so a row turns on at most the one it names. The inventory file
        // keeps an .mdb name because the expected path must end in Stock.db.
        return {{QStringLiteral("GlobalLocation"), QStringLiteral("/mnt/server/prefs")},
                {QStringLiteral("InventoryLocation"), QStringLiteral("/mnt/server/shop")},
                {QStringLiteral("InventoryName"), QStringLiteral("Stock.mdb")},
                {QStringLiteral("SalesRecordsLocation"), QStringLiteral("/mnt/server/sales")},
                {QStringLiteral("CustomerLocation"), QStringLiteral("/mnt/server/cust")},
                {QStringLiteral("CustomerName"), QStringLiteral("Customer.db")},
                {QStringLiteral("T1"), QStringLiteral("/mnt/server/supp")},
                {QStringLiteral("T3"), QStringLiteral("Customer.db")}};
    }

private slots:
    void pathRule_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("switchOn"); // the Networking page's switch ticked, if any
        QTest::addColumn<QString>("expected");
        QTest::newRow("inventory off") << "Inventory" << "" << "";
        QTest::newRow("inventory on, old file name") << "Inventory" << "InventoryNetwork" << "/mnt/server/shop/Stock.db";
        // The folder comes from GlobalLocation but the file is Stock.db; going by
        // InventoryLocation would give /mnt/server/shop/Stock.db and fail.
        QTest::newRow("groups follow prefs") << "Groups" << "GlobalNetwork" << "/mnt/server/prefs/Stock.db";
        QTest::newRow("global") << "Global" << "GlobalNetwork" << "/mnt/server/prefs/Prefs.db";
        QTest::newRow("conversion needs no switch") << "conversion" << "" << "/mnt/server/sales/Prefs.db";
        QTest::newRow("sales") << "Summary" << "YN6" << "/mnt/server/sales/Sales.db";
        QTest::newRow("open sale lines") << "Temporary" << "YN7" << "/mnt/server/cust/localtmp.db";
        QTest::newRow("suppliers") << "Suppliers" << "YN3" << "/mnt/server/supp/Customer.db";
        QTest::newRow("orders never remote") << "OrdersRecord" << "CustomerNetwork" << "";
        QTest::newRow("settings never remote") << "Global3" << "GlobalNetwork" << "";
    }

    void pathRule()
    {
        QFETCH(QString, table);
        QFETCH(QString, switchOn);
        QFETCH(QString, expected);
        qvtest::TestApp t;
        QVariantMap networking = serverFolders();
        // A row without a switch adds nothing, so no entry with an empty key gets into the
        // settings.
        if (!switchOn.isEmpty())
            networking.insert(switchOn, 1);
        qvtest::connectWithNetworking(t.app(), networking, true);
        QCOMPARE(locateTable(t.app().state(), table).path, expected);

        // Connected with Local every table is local, whatever its own switch says.
        qvtest::connectWithNetworking(t.app(), networking, false);
        // Only the last argument differs from the first connection, so even "conversion", which
        // needs no switch, must now give an empty path.
        QCOMPARE(locateTable(t.app().state(), table).path, QString());
    }

    void foldersWrittenWithBackslashesAndArchiveJoin()
    {
        QCOMPARE(joinDataPath(QStringLiteral("\\\\server\\share\\shop"), QStringLiteral("Stock.db")),
                 QStringLiteral("//server/share/shop/Stock.db"));
        // The regeneration folder of the Networking page, in use.
        qvtest::TestApp t;
        // The connection is local, yet the archive folder still applies. Its trailing slash must
        // not be doubled in the result.
        qvtest::connectWithNetworking(
            t.app(), {{QStringLiteral("T6"), QStringLiteral("/media/archive/")}, {QStringLiteral("YN2"), 1}}, false);
        QCOMPARE(salesArchivePath(t.app().state()), QStringLiteral("/media/archive/Sales.db"));
    }
};

QV_TEST(DataPathsTest)
#include "DataPathsTest.moc"
