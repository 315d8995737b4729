#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace qv;

class DataPathsTest : public QObject
{
    Q_OBJECT

    static RuntimeState remoteState()
    {
        RuntimeState s;
        s.RemotePathsInUse = 1;
        s.PrefsFolder = QStringLiteral("/mnt/server/prefs");
        s.StockFolder = QStringLiteral("/mnt/server/shop");
        s.StockDatabaseFile = QStringLiteral("Stock.mdb");
        s.SalesFolder = QStringLiteral("/mnt/server/sales");
        s.CustomerFolder = QStringLiteral("/mnt/server/cust");
        s.CustomerDatabaseFile = QStringLiteral("Customer.db");
        s.SuppliersFolder = QStringLiteral("/mnt/server/supp");
        s.SuppliersDatabaseFile = QStringLiteral("Customer.db");
        return s;
    }

private slots:
    void pathRule_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("switchOn"); // which per-table switch is on
        QTest::addColumn<QString>("expected");
        QTest::newRow("inventory off") << "Inventory" << "" << "";
        QTest::newRow("inventory on, old file name") << "Inventory" << "InventoryRemote" << "/mnt/server/shop/Stock.db";
        QTest::newRow("groups follow prefs") << "Groups" << "GlobalPrefsRemote" << "/mnt/server/prefs/Stock.db";
        QTest::newRow("global") << "Global" << "GlobalPrefsRemote" << "/mnt/server/prefs/Prefs.db";
        QTest::newRow("conversion needs no switch") << "conversion" << "" << "/mnt/server/sales/Prefs.db";
        QTest::newRow("sales") << "Summary" << "SalesRemote" << "/mnt/server/sales/Sales.db";
        QTest::newRow("open sale lines") << "Temporary" << "MultiUserAccess" << "/mnt/server/cust/localtmp.db";
        QTest::newRow("suppliers") << "Suppliers" << "SuppliersRemote" << "/mnt/server/supp/Customer.db";
        QTest::newRow("orders never remote") << "OrdersRecord" << "CustomersRemote" << "";
        QTest::newRow("settings never remote") << "Global3" << "GlobalPrefsRemote" << "";
    }

    void pathRule()
    {
        QFETCH(QString, table);
        QFETCH(QString, switchOn);
        QFETCH(QString, expected);
        RuntimeState s = remoteState();
        if (switchOn == "InventoryRemote") s.InventoryRemote = 1;
        if (switchOn == "GlobalPrefsRemote") s.GlobalPrefsRemote = 1;
        if (switchOn == "SalesRemote") s.SalesRemote = 1;
        if (switchOn == "MultiUserAccess") s.MultiUserAccess = 1;
        if (switchOn == "SuppliersRemote") s.SuppliersRemote = 1;
        if (switchOn == "CustomersRemote") s.CustomersRemote = 1;
        QCOMPARE(locateTable(s, table).path, expected);

        // With the master switch off every table is local, whatever its own switch says.
        s.RemotePathsInUse = 0;
        QCOMPARE(locateTable(s, table).path, QString());
    }

    void foldersWrittenWithBackslashesAndArchiveJoin()
    {
        QCOMPARE(joinDataPath(QStringLiteral("\\\\server\\share\\shop"), QStringLiteral("Stock.db")),
                 QStringLiteral("//server/share/shop/Stock.db"));
        RuntimeState s;
        s.SalesArchiveFolder = QStringLiteral("/media/archive/");
        QCOMPARE(salesArchivePath(s), QStringLiteral("/media/archive/Sales.db"));
    }
};

QV_TEST(DataPathsTest)
#include "DataPathsTest.moc"
