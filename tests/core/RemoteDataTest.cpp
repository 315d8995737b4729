/*
 * Checks which file the program opens for a table when its settings point some of the data at
 * another folder, here a temporary one playing the server. The first two tests store the settings,
 * show the start-up form and press Command5 for Remote or Command4 for Local; the others set the
 * connection up directly through connectWithNetworking. The results are then read from the
 * RuntimeState, from the path of the database that databaseFor returns and from the files found on
 * disk. Settings go in before the form is shown or a table is asked for, and each data row starts
 * with a fresh TestApp.
 */
#include "shell/Form3.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/data/Schema.h"
#include "platform/Database.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

namespace {

// A server folder holding the files named.
struct Server
{
    // The folder is deleted along with this object, so it has to outlive whatever uses its files.
    // The tests therefore declare the Server before the TestApp, which is then destroyed first.
    QTemporaryDir dir;
    explicit Server(const QList<DataFile>& files)
    {
        // A new folder gets all six files at once; those not named are taken away.
        DataFiles data(dir.path());
        data.createAll();
        // Closed before the removal below: Windows refuses to delete an open file, and elsewhere a
        // connection would go on using the deleted one.
        data.closeAll();
        for (DataFile f : {DataFile::Prefs, DataFile::Stock, DataFile::Sales, DataFile::Customer, DataFile::LocalTmp,
                           DataFile::QVBarcode}) {
            if (!files.contains(f))
                QFile::remove(data.localPath(f));
        }
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

} // namespace

// Qt Test runs each private slot as a test. One with a partner ending in _data runs once for each
// row the partner adds, and QFETCH reads the row's values.
class RemoteDataTest : public QObject
{
    Q_OBJECT

private slots:
    // Remote with a server folder that lacks the sales file: the message names the path
    // and offers this computer's data; nothing is created on the server either way.
    void missingRemoteFileIsNamedWithTheChoiceToWorkLocally_data()
    {
        QTest::addColumn<bool>("workLocally");
        QTest::newRow("Yes: local data") << true;
        QTest::newRow("No: wait") << false;
    }

    void missingRemoteFileIsNamedWithTheChoiceToWorkLocally()
    {
        QFETCH(bool, workLocally);
        // Customer.db is left out as well, but the settings below switch on only the global and
        // the sales folder, so its absence must not show up in the message.
        Server server({DataFile::Prefs, DataFile::Stock});
        qvtest::TestApp t;
        t.installLanguageFiles();
        qvtest::storeNetworking(t.app(), {{QStringLiteral("GlobalNetwork"), 1},
                                          {QStringLiteral("GlobalLocation"), server.dir.path()},
                                          {QStringLiteral("YN6"), 1},
                                          {QStringLiteral("SalesRecordsLocation"), server.dir.path()}});
        Form3& f = qvtest::showStartUp(t.app());
        f.Command1_Click();
        // Queued ahead of the click, because the click runs the whole start, question included,
        // before it returns.
        t.dialogs().answers.enqueue(workLocally ? Answer::Yes : Answer::No);
        QTest::mouseClick(f.Command5, Qt::LeftButton);

        QVERIFY(!t.dialogs().calls.isEmpty());
        const Message shown = t.dialogs().calls.first().message;
        QCOMPARE(shown.icon, Icon::Exclamation);
        // Sales.db and the currency table's Prefs.db live in the sales folder; only the
        // sales file is missing there.
        const QString sales = QDir::toNativeSeparators(QFileInfo(server.path(QStringLiteral("Sales.db"))).absoluteFilePath());
        // The path is matched between its two surrounding texts and with native separators, so a
        // message that names only the file or the folder fails.
        QVERIFY2(shown.text.contains(t.app().text(2170) + QLatin1Char(' ') + sales + QLatin1Char(' ') + t.app().text(2171)),
                 qPrintable(shown.text));
        QVERIFY(shown.text.contains(t.app().text(2172)));
        QVERIFY(!shown.text.contains(QStringLiteral("Prefs.db")));
        // Has to stand before the branches, since the "No" branch makes this very file itself.
        QVERIFY(!QFileInfo::exists(server.path(QStringLiteral("Sales.db"))));

        RuntimeState& s = t.app().state();
        if (workLocally) {
            QCOMPARE(s.RemotePathsInUse, qint16(0));
            QCOMPARE(s.RemoteDataInUse, qint16(0));
            QVERIFY(s.ActiveTouchScreen);
            // Compared as QFileInfo, so two spellings of the same location count as equal.
            QCOMPARE(QFileInfo(databaseFor(t.app(), QStringLiteral("Summary")).path()),
                     QFileInfo(t.app().data().localPath(DataFile::Sales)));
            qvtest::flushDeletes();
        } else {
            // After "No" the form stays up and waiting, which is what lets the same button be
            // pressed again below.
            QCOMPARE(f.stage(), Form3::Stage::Waiting);
            QVERIFY(!s.ActiveTouchScreen);
            QCOMPARE(s.RemoteChosen, qint16(0));
            // Once the file is there, Remote goes through.
            {
                // Stands in for the server's file turning up later, with its tables applied. The
                // inner block ends the Database object before Remote is pressed again.
                Database sales(server.path(QStringLiteral("Sales.db")));
                sales.open();
                Schema::instance().apply(sales, DataFile::Sales);
            }
            t.dialogs().clear();
            // No answer is queued for this second press, as no question is expected any more.
            QTest::mouseClick(f.Command5, Qt::LeftButton);
            QVERIFY(s.ActiveTouchScreen);
            QCOMPARE(s.RemotePathsInUse, qint16(1));
            QCOMPARE(QFileInfo(databaseFor(t.app(), QStringLiteral("Summary")).path()),
                     QFileInfo(server.path(QStringLiteral("Sales.db"))));
            qvtest::flushDeletes();
        }
        QVERIFY(!QFileInfo::exists(server.path(QStringLiteral("Customer.db"))));
    }

    // The shop's currency is the one of the conversion table the chosen start reaches: the
    // sales folder's settings file after Remote, this computer's after Local.
    void theCurrencyComesFromWhereTheStartGoes_data()
    {
        QTest::addColumn<bool>("remote");
        QTest::newRow("Remote") << true;
        QTest::newRow("Local") << false;
    }

    void theCurrencyComesFromWhereTheStartGoes()
    {
        QFETCH(bool, remote);
        Server server({DataFile::Prefs, DataFile::Stock, DataFile::Sales, DataFile::Customer, DataFile::LocalTmp});
        {
            Database shared(server.path(QStringLiteral("Prefs.db")));
            shared.open();
            // There is no WHERE, so every row of the table changes and it doesn't matter which one
            // is read. With CHF at 0.9 here and EUR at 1.1 on this computer, the result shows
            // which file was read.
            shared.exec(QStringLiteral("UPDATE \"conversion\" SET \"Curr1\" = 'CHF', \"Conv1\" = 0.9"));
        }
        qvtest::TestApp t;
        t.installLanguageFiles();
        t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"conversion\" SET \"Curr1\" = 'EUR', \"Conv1\" = 1.1"));
        // GlobalNetwork is not set, so the sales folder's setting alone has to lead the currency
        // to the server.
        qvtest::storeNetworking(t.app(), {{QStringLiteral("YN6"), 1},
                                          {QStringLiteral("SalesRecordsLocation"), server.dir.path()}});
        Form3& f = qvtest::showStartUp(t.app());
        f.Command1_Click();
        QTest::mouseClick(remote ? f.Command5 : f.Command4, Qt::LeftButton);
        RuntimeState& s = t.app().state();
        QVERIFY(s.ActiveTouchScreen);
        QCOMPARE(s.RemotePathsInUse, qint16(remote ? 1 : 0));
        QCOMPARE(s.ConversionCurrency, remote ? QStringLiteral("CHF") : QStringLiteral("EUR"));
        // QCOMPARE allows doubles a tiny relative difference, so the rate need not come back bit
        // for bit.
        QCOMPARE(s.ConversionRate, remote ? 0.9 : 1.1);
        qvtest::flushDeletes();
    }

    // A file of a remote folder is never made by opening it: the open fails naming it.
    void openingAMissingRemoteFileCreatesNothing()
    {
        qvtest::TestApp t;
        QTemporaryDir server;
        qvtest::connectWithNetworking(
            t.app(), {{QStringLiteral("YN6"), 1}, {QStringLiteral("SalesRecordsLocation"), server.path()}}, true);
        try {
            databaseFor(t.app(), QStringLiteral("Transactions"));
            QFAIL("a missing remote file was opened");
        } catch (const DbError& e) {
            // Matched with forward slashes as Qt writes paths, unlike the message box in the first
            // test, which shows native separators.
            QVERIFY(e.message().contains(server.filePath(QStringLiteral("Sales.db"))));
        }
        // The currency table of the sales folder, too.
        QVERIFY_THROWS_EXCEPTION(DbError, databaseFor(t.app(), QStringLiteral("conversion")));
        // Looks for files of any name, so a stray file beside the database would fail it too.
        QVERIFY(QDir(server.path()).entryList(QDir::Files).isEmpty());
    }

    // An empty folder setting means the data folder, for the files and the flag files;
    // never the root of the file system.
    void emptyFolderSettingMeansTheDataFolder_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("Global") << "Global";
        QTest::newRow("Inventory") << "Inventory";
        QTest::newRow("Summary") << "Summary";
        QTest::newRow("Customers") << "Customers";
        QTest::newRow("Suppliers") << "Suppliers";
        QTest::newRow("Temporary") << "Temporary";
        QTest::newRow("conversion") << "conversion";
    }

    void emptyFolderSettingMeansTheDataFolder()
    {
        QFETCH(QString, table);
        qvtest::TestApp t;
        // The networks are switched on and the connection is remote, yet no folder is given: only
        // the empty path can lead back to the local files.
        qvtest::connectWithNetworking(t.app(),
                                      {{QStringLiteral("GlobalNetwork"), 1}, {QStringLiteral("InventoryNetwork"), 1},
                                       {QStringLiteral("YN6"), 1}, {QStringLiteral("CustomerNetwork"), 1},
                                       {QStringLiteral("YN3"), 1}, {QStringLiteral("YN7"), 1},
                                       {QStringLiteral("InventoryName"), QString()}},
                                      true);
        const RuntimeState& s = t.app().state();
        QCOMPARE(locateTable(s, table).path, QString());
        const TableLocation loc = locateTable(s, table);
        // The expected file comes from the kind locateTable reports, so the rows need only a table
        // name.
        QCOMPARE(QFileInfo(databaseFor(t.app(), table).path()), QFileInfo(t.app().data().localPath(loc.kind)));
        QVERIFY(missingRemoteDataFiles(t.app()).isEmpty());
        QCOMPARE(QFileInfo(s.FlagFilePath1).fileName(), QStringLiteral("FlagN1.txt"));
        // Joining to an empty folder adds no separator: the result is "FlagN1.txt", not
        // "/FlagN1.txt", which would point to the root.
        QCOMPARE(joinDataPath(QString(), QStringLiteral("FlagN1.txt")), QStringLiteral("FlagN1.txt"));
    }

    // The configured inventory, customer and supplier table names count only for a remote
    // file, and only where a window's list asks for them; every other reader and writer
    // names the standard table.
    void configuredTableNamesApplyOnlyToARemoteFile_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("remote");
        QTest::addColumn<QString>("configured");
        QTest::newRow("inventory, local") << "Inventory" << false << "Inventory";
        QTest::newRow("inventory, remote") << "Inventory" << true << "Shop2";
        QTest::newRow("customers, local") << "Customers" << false << "Customers";
        QTest::newRow("customers, remote") << "Customers" << true << "Clients";
        QTest::newRow("suppliers, local") << "Suppliers" << false << "Suppliers";
        QTest::newRow("suppliers, remote") << "Suppliers" << true << "Vendors";
        // No setting here renames this table, so it keeps its name even when remote.
        QTest::newRow("invoices never") << "InvoiceRecord" << true << "InvoiceRecord";
    }

    void configuredTableNamesApplyOnlyToARemoteFile()
    {
        QFETCH(QString, table);
        QFETCH(bool, remote);
        QFETCH(QString, configured);
        qvtest::TestApp t;
        // Every row stores the same names and folders, leaving the remote flag as the only
        // difference. The checks below compare names alone and open no table, so the folder need
        // not exist.
        qvtest::connectWithNetworking(t.app(),
                                      {{QStringLiteral("InventoryTable"), QStringLiteral("Shop2")},
                                       {QStringLiteral("CustomerTable"), QStringLiteral("Clients")},
                                       {QStringLiteral("T4"), QStringLiteral("Vendors")},
                                       {QStringLiteral("InventoryNetwork"), 1},
                                       {QStringLiteral("CustomerNetwork"), 1},
                                       {QStringLiteral("YN3"), 1},
                                       {QStringLiteral("InventoryLocation"), QStringLiteral("/mnt/server")},
                                       {QStringLiteral("CustomerLocation"), QStringLiteral("/mnt/server")},
                                       {QStringLiteral("T1"), QStringLiteral("/mnt/server")}},
                                      remote);
        const RuntimeState& s = t.app().state();
        QCOMPARE(configuredTableName(s, table), configured);
        // For a remote "Inventory" the line above gives "Shop2" while locateTable still gives
        // "Inventory", so the two calls can't stand in for each other.
        QCOMPARE(locateTable(s, table).table, table);
    }
};

// The .moc include that follows is needed because a Q_OBJECT class defined in a .cpp file has its
// generated code compiled in with it.
QV_TEST(RemoteDataTest)
#include "RemoteDataTest.moc"
