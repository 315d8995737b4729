#include "support/DataFileDamage.h"
#include "support/FolderRecord.h"
#include "support/ProgramWaits.h"
#include "support/ServerStore.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"
#include "utility/UtilityFixture.h"
#include "utility/WebUpdateFixture.h"

#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/ServerLocks.h"
#include "utility/Form1.h"
#include "utility/ServerMaintenance.h"
#include "utility/ServerMove.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QProgressBar>
#include <QDeadlineTimer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest/qtestspontaneevent.h>
#include <QTest>
#include <QSqlQuery>

#include <cmath>

using namespace qv;
using namespace qvtest;
using namespace utiltest;

// The maintenance program on a shop whose shared tables are on its database server: the
// backup in the server's own format and its restore swapped in whole, the server's check
// and compaction, the move of a folder's data onto the server and back with every count
// and sum kept, and none of it while a till works on the data.
namespace {

// Every shared table's rows and number sums, by table.
QMap<QString, std::pair<qint64, QList<double>>> byTable(const QList<ServerMove::TableFigures>& figures)
{
    QMap<QString, std::pair<qint64, QList<double>>> out;
    for (const ServerMove::TableFigures& f : figures) {
        QList<double> rounded;
        for (double s : f.sums)
            rounded << std::round(s * 10000) / 10000;
        out.insert(f.table, {f.rows, rounded});
    }
    return out;
}

// A shop's data with money in it: stock, customers with balances, suppliers, sales with
// their lines, an open sale, written where the station's connection puts them.
void stockTheShop(TestApp& t, int scale)
{
    if (scale == 1) {
        fillShop(t, 4);
    } else {
        for (int i = 1; i <= 5; ++i)
            t.addItem({{QStringLiteral("Item"), QStringLiteral("Item %1.%2").arg(scale).arg(i)},
                       {QStringLiteral("BarcodeNo"), QStringLiteral("8%1%2").arg(scale).arg(i)},
                       {QStringLiteral("PriceInclTax"), 0.35 * i * scale},
                       {QStringLiteral("StockCount"), 2.5 * i}});
    }
    const double amounts[] = {2.675, 0.1, 1234.5678, -3.3333};
    for (int i = 0; i < 4; ++i) {
        const int ref = 100 * scale + i;
        t.insertRow(DataFile::Sales, QStringLiteral("Summary"),
                    {{QStringLiteral("RefNumber"), ref},
                     {QStringLiteral("TotalTaxed"), amounts[i] * scale},
                     {QStringLiteral("Recd"), amounts[i] * scale + 1}});
        t.insertRow(DataFile::Sales, QStringLiteral("Transactions"),
                    {{QStringLiteral("RefNumber"), ref},
                     {QStringLiteral("Description"), QStringLiteral("Line ’%1’, \"quoted\"").arg(i)},
                     {QStringLiteral("Quantity"), 1.5 * i},
                     {QStringLiteral("Price"), amounts[i]}});
    }
    t.insertRow(DataFile::Customer, QStringLiteral("Customers"),
                {{QStringLiteral("Surname"), QStringLiteral("O'Neill")}, {QStringLiteral("Balance"), -17.25 * scale}});
    t.insertRow(DataFile::LocalTmp, QStringLiteral("Temporary"),
                {{QStringLiteral("STN"), 1}, {QStringLiteral("Description"), QStringLiteral("Open line")},
                 {QStringLiteral("Price"), 9.99}, {QStringLiteral("Quantity"), 2}});
}

// The items by their row keys: key, name, price.
QList<QVariantList> keyedItems(Database& db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT rowid, \"Item\", \"PriceInclTax\" FROM \"Inventory\" ORDER BY rowid"));
    QList<QVariantList> out;
    while (nextRow(q))
        out << QVariantList{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toDouble()};
    return out;
}

// The users, currency and shared settings of a record: the first user's name, the first
// currency, simultaneous transactions and the transaction number.
QVariantList sharedRecord(Database& db)
{
    return QVariantList{db.scalar(QStringLiteral("SELECT \"Name1\" FROM \"Users\"")),
                        db.scalar(QStringLiteral("SELECT \"Curr1\" FROM \"conversion\"")),
                        db.scalar(QStringLiteral("SELECT \"YN8\" FROM \"Global\"")).toInt(),
                        db.scalar(QStringLiteral("SELECT \"RefNumber\" FROM \"Global\"")).toInt()};
}

// A shop whose folder and server hold different users, currency and shared settings: the
// folder's own record as it stood before the shop went to its server (`OldFolderRecord`),
// the shop's on the server (`ServerRecord`). From then on any use of the folder's record
// fails the test as it is made; Utility writes its busy flag there as it closes, as on
// every shop.
const QVariantList OldFolderRecord{QStringLiteral("Old"), QStringLiteral("EUR"), 0, 7};
const QVariantList ServerRecord{QStringLiteral("Anna"), QStringLiteral("NZD"), 1, 41};

void recordsOnBothSides(TestApp& t)
{
    App& app = t.app();
    writesTheFolderRecordOnPurpose(t);
    Database& folder = app.data().local(DataFile::Prefs);
    folder.exec(QStringLiteral("UPDATE \"Users\" SET \"Name1\" = 'Old'"));
    folder.exec(QStringLiteral("UPDATE \"conversion\" SET \"Curr1\" = 'EUR'"));
    folder.exec(QStringLiteral("UPDATE \"Global\" SET \"YN8\" = 0, \"RefNumber\" = 7"));
    failsOnAReadOfTheFolderRecord(t);
    databaseFor(app, QStringLiteral("Users")).exec(QStringLiteral("UPDATE \"Users\" SET \"Name1\" = 'Anna'"));
    databaseFor(app, QStringLiteral("conversion")).exec(QStringLiteral("UPDATE \"conversion\" SET \"Curr1\" = 'NZD'"));
    databaseFor(app, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"YN8\" = 1, \"RefNumber\" = 41"));
    QCOMPARE(sharedRecord(databaseFor(app, QStringLiteral("Global"))), ServerRecord);
}

// The folder's own record, read from a copy of its file away from the folder.
QVariantList folderRecordOf(App& app)
{
    QTemporaryDir away;
    if (!QFile::copy(app.data().localPath(DataFile::Prefs), away.filePath(QStringLiteral("Prefs.db"))))
        return {};
    Database copy(away.filePath(QStringLiteral("Prefs.db")));
    copy.open();
    const QVariantList record = sharedRecord(copy);
    copy.close();
    return record;
}

void answerEverythingYes(TestApp& t)
{
    t.dialogs().clear();
}

// A shop with its data on the server and other data in its folder, its station on the
// folder's files as before a move: the server's figures as they were.
struct ShopOnBothSides
{
    ShopOnBothSides()
    {
        // The shop's data moves between the folder's files and the server.
        t.mayLeaveTheServer();
        t.installLanguageFiles();
        server = serverAddress(t.app().state());
        stockTheShop(t, 2);
        serverBefore = byTable(ServerMove::serverFigures(t.app(), server));
        UseRemotePaths(t.app(), false);
    }
    TestApp t;
    ServerAddress server;
    QMap<QString, std::pair<qint64, QList<double>>> serverBefore;
};

// The operator's close box, delivered as the window system delivers it.
void closeBox(QWidget& window)
{
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    qApp->notify(&window, &close);
    QCoreApplication::processEvents();
}

// What a till started now on `t`'s folder says once it has connected, or has given up
// (a program of its own, the test helper "otherProgram").
QByteArray saidByATillConnecting(TestApp& t)
{
    QProcess till;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_TEST_HELPER"), QStringLiteral("otherProgram"));
    till.setProcessEnvironment(env);
    till.start(QCoreApplication::applicationFilePath(), {t.folder(), QStringLiteral("connect")});
    if (!till.waitForFinished(ProgramDeadlineMs))
        till.kill();
    return till.readAllStandardOutput().trimmed();
}

} // namespace

class UtilityOnServerTest : public QObject
{
    Q_OBJECT

private slots:
    // A folder's shop moved onto the server and, after a day there, back: each way the
    // receiving side holds every row with the same sums, the rows keep their keys, and the
    // server numbers new rows past the ones moved.
    void theMoveToTheServerAndBackKeepsEveryCountAndSum()
    {
        TestApp t;
        // The shop's data moves between the folder's files and the server.
        t.mayLeaveTheServer();
        t.installLanguageFiles();
        App& app = t.app();
        // The shop as it was before the server: its station works on the folder's files.
        UseRemotePaths(app, false);
        stockTheShop(t, 1);
        const auto folderBefore = byTable(ServerMove::folderFigures(app));
        const QList<QVariantList> itemsBefore = keyedItems(app.data().local(DataFile::Stock));
        QVERIFY(folderBefore.value(QStringLiteral("Summary")).first > 0);

        Form1& f = openUtility(t);
        answerEverythingYes(t);
        QTest::mouseClick(f.Command9, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2933, 2935}));
        // A table of one row is told as one row, not "1 rows".
        const QString moved = t.dialogs().calls.last().message.text;
        int single = 0;
        for (auto it = folderBefore.cbegin(); it != folderBefore.cend(); ++it) {
            if (it->first != 1)
                continue;
            ++single;
            QVERIFY2(moved.contains(app.text(2819).section(QStringLiteral("%3"), 0, 0).arg(it.key()).arg(1)), qPrintable(moved));
            QVERIFY2(!moved.contains(app.text(2938).section(QStringLiteral("%3"), 0, 0).arg(it.key()).arg(1)), qPrintable(moved));
        }
        QVERIFY(single > 0);
        const ServerAddress server = serverAddress(app.state());
        QCOMPARE(byTable(ServerMove::serverFigures(app, server)), folderBefore);

        // The station works on the server now: the same rows, under the same keys.
        settleOnServer(app);
        QCOMPARE(keyedItems(databaseFor(app, QStringLiteral("Inventory"))), itemsBefore);
        const qint64 highest = itemsBefore.last().first().toLongLong();
        QVERIFY(t.addItem({{QStringLiteral("Item"), QStringLiteral("Sold on the server")}}) > highest);

        // A day on the server, then the way back.
        stockTheShop(t, 2);
        const auto serverBefore = byTable(ServerMove::serverFigures(app, server));
        QVERIFY(serverBefore != folderBefore);
        answerEverythingYes(t);
        QTest::mouseClick(f.Command10, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2934, 2935}));
        QCOMPARE(byTable(ServerMove::folderFigures(app)), serverBefore);
        UseRemotePaths(app, false);
        QVERIFY(!databaseFor(app, QStringLiteral("Summary")).onServer());
        QCOMPARE(keyedItems(databaseFor(app, QStringLiteral("Inventory"))).mid(0, itemsBefore.size()), itemsBefore);
    }

    // A row the server cannot take stops the move whole: the server keeps what it held,
    // and the operator is told what failed.
    void aMoveThatFailsChangesNothing()
    {
        TestApp t;
        // The shop's data moves between the folder's files and the server.
        t.mayLeaveTheServer();
        t.installLanguageFiles();
        App& app = t.app();
        const ServerAddress server = serverAddress(app.state());
        stockTheShop(t, 2); // on the server
        const auto serverBefore = byTable(ServerMove::serverFigures(app, server));

        UseRemotePaths(app, false);
        stockTheShop(t, 1);
        app.data().local(DataFile::Stock).exec(QStringLiteral("UPDATE \"Inventory\" SET \"PriceExclTax\" = 'twelve' WHERE rowid = 2"));
        Form1& f = openUtility(t);
        answerEverythingYes(t);
        QTest::mouseClick(f.Command9, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2933, 2936}));
        QCOMPARE(byTable(ServerMove::serverFigures(app, server)), serverBefore);
    }

    // A number field of the folder that holds what the server cannot keep there stops the
    // move before anything changes, and the message names the table, the row (by what the
    // shop knows it by), the field and what it holds; the server's sentence stays in the log.
    void aValueTheServerCannotKeepIsNamed_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("naming");
        QTest::newRow("a text in a price") << "Inventory" << "PriceInclTaxB" << QVariant(QStringLiteral("ask"))
                                           << "Item 'Item 3'";
        QTest::newRow("a text in a quantity") << "Transactions" << "Quantity" << QVariant(QStringLiteral("two"))
                                              << "RefNumber '101'";
        QTest::newRow("a fraction in a sale number") << "Summary" << "RefNumber" << QVariant(12.5) << "RefNumber '12.5'";
    }
    void aValueTheServerCannotKeepIsNamed()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, naming);
        ShopOnBothSides shop;
        TestApp& t = shop.t;
        App& app = t.app();
        const ServerAddress& server = shop.server;
        const auto& serverBefore = shop.serverBefore;
        stockTheShop(t, 1);
        Database& file = app.data().local(Schema::instance().table(table)->file);
        const qint64 row = file.scalar(QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid LIMIT 1 OFFSET 2").arg(quoteIdentifier(table))).toLongLong();
        file.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(quoteIdentifier(table), quoteIdentifier(field)),
                  {value, row});
        Form1& f = openUtility(t);
        answerEverythingYes(t);
        QTest::mouseClick(f.Command9, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2933, 2936}));
        const QString told = t.dialogs().calls.last().message.text;
        QVERIFY2(told.contains(QStringLiteral("in %1, row %2 (%3").arg(table).arg(row).arg(naming)), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral(", the field %1 holds '%2'").arg(field, value.toString())), qPrintable(told));
        QVERIFY2(!told.contains(server.display()), qPrintable(told));
        QCOMPARE(byTable(ServerMove::serverFigures(app, server)), serverBefore);
    }

    // A folder file damaged so that every read of it succeeds (a page written over
    // another: rows come twice) is found before the move, either way: the message names
    // the file and Utility's restore, never the server, and neither side changes.
    void aDamagedFolderFileIsNamedBeforeTheMove_data()
    {
        QTest::addColumn<bool>("toServer");
        QTest::newRow("to the server") << true;
        QTest::newRow("back to the folder") << false;
    }
    void aDamagedFolderFileIsNamedBeforeTheMove()
    {
        QFETCH(bool, toServer);
        ShopOnBothSides shop;
        TestApp& t = shop.t;
        App& app = t.app();
        const ServerAddress& server = shop.server;
        const auto& serverBefore = shop.serverBefore;
        fillSalesPages(t, 600);
        const QString sales = app.data().localPath(DataFile::Sales);
        QVERIFY(copyFirstLeafOverSecond(sales, QStringLiteral("Transactions")) > 0);
        const QMap<QString, QByteArray> filesBefore = fingerprints(t.folder());

        Form1& f = openUtility(t);
        answerEverythingYes(t);
        QTest::mouseClick(toServer ? f.Command9 : f.Command10, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{toServer ? 2933 : 2934, 2936}));
        const QString told = t.dialogs().calls.last().message.text;
        QVERIFY2(told.contains(QDir::toNativeSeparators(sales) + QLatin1Char(' ') + app.text(2162)), qPrintable(told));
        QVERIFY2(told.contains(app.text(2167)), qPrintable(told));
        QVERIFY2(!told.contains(server.display()), qPrintable(told));
        QCOMPARE(byTable(ServerMove::serverFigures(app, server)), serverBefore);
        QCOMPARE(fingerprints(t.folder()).value(QFileInfo(sales).fileName()), filesBefore.value(QFileInfo(sales).fileName()));
    }

    // Each way the move shows its progress with its Cancel in sight and holding the
    // keyboard; the Cancel, Escape or the close box stops it with both sides as they were
    // and the window in its place; the next move goes through whole.
    void aStoppedMoveChangesNeitherSide_data()
    {
        QTest::addColumn<bool>("toServer");
        QTest::addColumn<QString>("how");
        for (const bool to : {true, false}) {
            for (const char* how : {"Cancel", "Escape", "close box"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(to ? "to the server" : "back", how)))
                    << to << QString::fromLatin1(how);
        }
    }
    void aStoppedMoveChangesNeitherSide()
    {
        QFETCH(bool, toServer);
        QFETCH(QString, how);
        ShopOnBothSides shop;
        TestApp& t = shop.t;
        App& app = t.app();
        const ServerAddress& server = shop.server;
        const auto& serverBefore = shop.serverBefore;
        stockTheShop(t, 1);
        const auto folderBefore = byTable(ServerMove::folderFigures(app));
        const QList<QVariantList> itemsBefore = keyedItems(app.data().local(DataFile::Stock));
        QVERIFY(serverBefore != folderBefore);

        Form1& f = openUtility(t);
        QPushButton* const button = toServer ? f.Command9 : f.Command10;
        bool stopped = false;
        bool cancelHeld = false;
        const auto watch = connect(f.Progress, &QProgressBar::valueChanged, &f, [&](int value) {
            if (stopped || value <= 0)
                return;
            stopped = true;
            cancelHeld = f.Command11->isVisible() && QApplication::focusWidget() == f.Command11 && !button->isEnabled();
            if (how == QLatin1String("Cancel"))
                QTest::mouseClick(f.Command11, Qt::LeftButton);
            else if (how == QLatin1String("Escape"))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                closeBox(f);
        });
        answerEverythingYes(t);
        QTest::mouseClick(button, Qt::LeftButton);
        disconnect(watch);
        QVERIFY(stopped);
        QVERIFY(cancelHeld);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{toServer ? 2933 : 2934, ServerMove::StoppedText}));
        QCOMPARE(byTable(ServerMove::serverFigures(app, server)), serverBefore);
        QCOMPARE(byTable(ServerMove::folderFigures(app)), folderBefore);
        QCOMPARE(keyedItems(app.data().local(DataFile::Stock)), itemsBefore);
        QVERIFY(f.isVisible());
        QVERIFY(!f.Command11->isVisible());
        QVERIFY(button->isEnabled());
        QCOMPARE(QApplication::focusWidget(), button);

        answerEverythingYes(t);
        verifyBarRunsToFull(f.Progress, [&] { QTest::mouseClick(button, Qt::LeftButton); });
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{toServer ? 2933 : 2934, 2935}));
        QCOMPARE(byTable(ServerMove::serverFigures(app, server)), byTable(ServerMove::folderFigures(app)));
        QCOMPARE(byTable(ServerMove::folderFigures(app)), toServer ? folderBefore : serverBefore);
    }

    // The backup holds the server's data in its own format; a restore brings back the
    // shop as it was at the backup, swapped in whole, the replaced data kept aside; the
    // compaction checks the server's tables and gives back space.
    void backupRestoreAndCompactionOnTheServer()
    {
        TestApp t;
        t.installLanguageFiles();
        App& app = t.app();
        stockTheShop(t, 1);
        QTemporaryDir root;
        const QString backup = root.filePath(QStringLiteral("Monday/"));
        Form1& f = openUtility(t, backup);
        answerEverythingYes(t);
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2078, 2079}));
        QVERIFY(QFileInfo(QDir(backup).filePath(ServerMaintenance::backupFileName())).size() > 0);
        const ServerAddress server = serverAddress(app.state());
        const auto atBackup = byTable(ServerMove::serverFigures(app, server));

        // Sales made after the backup, which the restore takes away.
        t.insertRow(DataFile::Sales, QStringLiteral("Summary"), {{QStringLiteral("RefNumber"), 900}});
        answerEverythingYes(t);
        for (QCheckBox* c : {f.Check1, f.Check2, f.Check6, f.Check8, f.Check9, f.Check3, f.Check11})
            c->setChecked(false);
        f.Check4->setChecked(true);
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2081, 2082, 2085}));
        QCOMPARE(byTable(ServerMove::serverFigures(app, server)), atBackup);
        Database& db = databaseFor(app, QStringLiteral("Summary"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM \"Summary\" WHERE \"RefNumber\" = 900")).toInt(), 0);
        // The replaced data is kept in a file the closing words name.
        const QString said = t.dialogs().calls.last().message.text;
        QVERIFY2(said.contains(app.text(2996)) && QFileInfo(said.section(QLatin1Char('\n'), -1)).size() > 0, qPrintable(said));
        // The shop goes on selling on the restored data: new rows are numbered past it.
        QVERIFY(t.insertRow(DataFile::Sales, QStringLiteral("Summary"), {{QStringLiteral("RefNumber"), 901}}) > 0);

        answerEverythingYes(t);
        // The restore unticked what it restored: the compaction's kind is ticked again.
        f.Check4->setChecked(true);
        QTest::mouseClick(f.Command4, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2090, 2092}));
    }

    // The web update on a station of a shop whose server and folder hold different users,
    // currency and shared settings: it ends as it does on a folder, the station's own data
    // put back, and the shop's settings stay the server's, the transaction number included;
    // the folder's own old copies of them are neither read nor written (a use of them fails
    // the test as it is made).
    void theWebUpdateLeavesTheShopsSharedSettingsWhereTheyLive()
    {
        TestApp t;
        t.installLanguageFiles();
        App& app = t.app();
        stockTheShop(t, 1);
        recordsOnBothSides(t);
        if (QTest::currentTestFailed())
            return;

        KeyPair keys;
        UpdateServer server;
        serveSigned(server, keys, updaterScript(0), true);
        configure(t, server.base() + QStringLiteral("/"), keys.publicKey);
        const auto stock = byTable(ServerMove::serverFigures(app, serverAddress(app.state())));
        Form1& f = openUtility(t, t.path(QStringLiteral("elsewhere")));
        t.dialogs().clear();
        t.dialogs().inputs.enqueue(t.folder() + QStringLiteral("/"));
        QTest::mouseClick(f.Command5, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2119, 1364, 1362, 1363}));
        QVERIFY(QFileInfo::exists(t.path(QStringLiteral("updater-ran"))));

        QCOMPARE(sharedRecord(databaseFor(app, QStringLiteral("Global"))), ServerRecord);
        QCOMPARE(byTable(ServerMove::serverFigures(app, serverAddress(app.state()))), stock);
        QCOMPARE(folderRecordOf(app), OldFolderRecord);
        QCOMPARE(app.state().ServerInUse, qint16(1));
    }

    // A restore of the preferences alone on a shop whose server and folder hold different
    // users, currency and shared settings: the shop's come back on the server from its
    // backup, the station's own from the folder's copy, and the transaction number the
    // tills went on to stays where they left it; the folder's own old copies of the shared
    // ones are neither read nor written, and the sales are left as they are.
    void aRestoreOfThePreferencesPutsTheShopsBackOnTheServer()
    {
        TestApp t;
        t.installLanguageFiles();
        App& app = t.app();
        stockTheShop(t, 1);
        const auto codeWord = [&] {
            return app.data().local(DataFile::Prefs).scalar(QStringLiteral("SELECT \"CodeWord\" FROM \"Global3\"")).toString();
        };
        recordsOnBothSides(t);
        if (QTest::currentTestFailed())
            return;
        Database& shared = databaseFor(app, QStringLiteral("Global"));
        const QString identity = shared.scalar(QStringLiteral("SELECT \"ShopIdentity\" FROM \"Global\"")).toString();
        const QString stationsWord = codeWord();

        QTemporaryDir root;
        const QString backup = root.filePath(QStringLiteral("Monday/"));
        Form1& f = openUtility(t, backup);
        answerEverythingYes(t);
        // The preferences alone: their backup holds the shop's shared ones from the server.
        for (QCheckBox* c : {f.Check1, f.Check2, f.Check4, f.Check8, f.Check9, f.Check3, f.Check11})
            c->setChecked(false);
        f.Check6->setChecked(true);
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2078, 2079}));

        // After the backup: the shop's settings changed, the tills sold on to number 60,
        // the station's own code word changed.
        shared.exec(QStringLiteral("UPDATE \"Users\" SET \"Name1\" = 'Bob'"));
        shared.exec(QStringLiteral("UPDATE \"conversion\" SET \"Curr1\" = 'AUD'"));
        shared.exec(QStringLiteral("UPDATE \"Global\" SET \"YN8\" = 0, \"RefNumber\" = 60"));
        t.insertRow(DataFile::Sales, QStringLiteral("Summary"), {{QStringLiteral("RefNumber"), 60}});
        app.data().local(DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global3\" SET \"CodeWord\" = 'ZZZZ'"));
        const auto sales = byTable(ServerMove::serverFigures(app, serverAddress(app.state()))).value(QStringLiteral("Summary"));

        answerEverythingYes(t);
        f.Check6->setChecked(true);
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        const QString said = t.dialogs().calls.last().message.text;
        QVERIFY2(t.dialogs().messageNumbers() == (QList<int>{2081, 2082, 2085}), qPrintable(said));
        QVERIFY2(said.contains(app.text(2995)) && said.contains(QStringLiteral("conversion")), qPrintable(said));

        QCOMPARE(sharedRecord(shared), (QVariantList{QStringLiteral("Anna"), QStringLiteral("NZD"), 1, 60}));
        QCOMPARE(shared.scalar(QStringLiteral("SELECT \"ShopIdentity\" FROM \"Global\"")).toString(), identity);
        QCOMPARE(codeWord(), stationsWord);
        QCOMPARE(byTable(ServerMove::serverFigures(app, serverAddress(app.state()))).value(QStringLiteral("Summary")), sales);

        QCOMPARE(folderRecordOf(app), OldFolderRecord);
        QCOMPARE(app.state().ServerInUse, qint16(1));
    }

    // A till that starts while Utility works on the shop's data is told so and stores
    // nothing; once the task is over it connects.
    void aTillStartedDuringATaskIsRefused()
    {
        TestApp t;
        t.installLanguageFiles();
        stockTheShop(t, 1);
        Form1& f = openUtility(t, t.path(QStringLiteral("backups/")));
        t.dialogs().clear();
        QByteArray said;
        // The operator starts a till while the compaction's question is up.
        t.dialogs().whileShown = [&](const Message& m) {
            if (m.number == 2090)
                said = saidByATillConnecting(t);
        };
        t.dialogs().answers.enqueue(Answer::No);
        QTest::mouseClick(f.Command4, Qt::LeftButton);
        t.dialogs().whileShown = nullptr;
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2090});
        QCOMPARE(said, QByteArray("refused 2930"));
        QCOMPARE(saidByATillConnecting(t), QByteArray("connected"));
    }

    // The tills may work on the shop's data again the moment a task is done: a till
    // started while Utility's message that the restore (or the compaction) has finished is
    // still up connects, and nothing waits for that message's OK.
    void aTillStartedOnceTheTaskIsDoneConnects_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<int>("doneText");
        QTest::newRow("restore") << "restore" << 2085;
        QTest::newRow("compact") << "compact" << 2092;
    }
    void aTillStartedOnceTheTaskIsDoneConnects()
    {
        QFETCH(QString, task);
        QFETCH(int, doneText);
        TestApp t;
        t.installLanguageFiles();
        stockTheShop(t, 1);
        QTemporaryDir root;
        Form1& f = openUtility(t, root.filePath(QStringLiteral("Monday/")));
        answerEverythingYes(t);
        tickAll(f);
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2078, 2079}));
        t.dialogs().clear();
        tickAll(f);
        QByteArray said;
        t.dialogs().whileShown = [&](const Message& m) {
            if (m.number != doneText)
                return;
            said = saidByATillConnecting(t);
        };
        QTest::mouseClick(task == QLatin1String("restore") ? f.Command3 : f.Command4, Qt::LeftButton);
        t.dialogs().whileShown = nullptr;
        QVERIFY2(t.dialogs().messageNumbers().contains(doneText), qPrintable(t.dialogs().calls.last().message.text));
        QCOMPARE(said, QByteArray("connected"));
    }

    // With a till working on the shop's data (another program, on another connection),
    // each task that replaces or rewrites it is refused, naming the till, and changes
    // nothing; killed outright, the till blocks nothing and the task goes ahead.
    void tasksAreRefusedWhileATillWorksOnTheData_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QList<int>>("doneSays");
        QTest::newRow("restore") << "restore" << QList<int>{2081, 2082, 2085};
        QTest::newRow("compact") << "compact" << QList<int>{2090, 2092};
        QTest::newRow("move to the server") << "to server" << QList<int>{2933, 2935};
        QTest::newRow("move back") << "to folder" << QList<int>{2934, 2935};
    }

    void tasksAreRefusedWhileATillWorksOnTheData()
    {
        QFETCH(QString, task);
        QFETCH(QList<int>, doneSays);
        TestApp t;
        // Utility's tasks (the move back among them) write the folder's files.
        t.mayLeaveTheServer();
        t.installLanguageFiles();
        App& app = t.app();
        stockTheShop(t, 1);
        QTemporaryDir root;
        const QString backup = root.filePath(QStringLiteral("Monday/"));
        Form1& f = openUtility(t, backup);
        answerEverythingYes(t);
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2078, 2079}));
        const ServerAddress server = serverAddress(app.state());

        QProcess till;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_TEST_HELPER"), QStringLiteral("otherProgram"));
        till.setProcessEnvironment(env);
        till.start(QCoreApplication::applicationFilePath(), {t.folder(), QStringLiteral("till")});
        auto stop = qScopeGuard([&] {
            till.kill();
            till.waitForFinished(10000);
        });
        QByteArray said;
        for (const QDeadlineTimer deadline(ProgramDeadlineMs); !said.contains("ready") && !deadline.hasExpired();) {
            till.waitForReadyRead(100);
            said += till.readAllStandardOutput();
        }
        QVERIFY(said.contains("ready"));
        // As the till has left them, its open sale marked as its own.
        const auto before = byTable(ServerMove::serverFigures(app, server));

        const auto run = [&] {
            answerEverythingYes(t);
            if (task == QLatin1String("restore")) {
                for (QCheckBox* c : {f.Check1, f.Check2, f.Check6, f.Check8, f.Check9, f.Check3, f.Check11})
                    c->setChecked(false);
                f.Check4->setChecked(true);
                QTest::mouseClick(f.Command3, Qt::LeftButton);
            } else if (task == QLatin1String("compact")) {
                // The backup unticked what it copied: the compaction's kind is ticked again.
                f.Check4->setChecked(true);
                QTest::mouseClick(f.Command4, Qt::LeftButton);
            } else {
                QTest::mouseClick(task == QLatin1String("to server") ? f.Command9 : f.Command10, Qt::LeftButton);
            }
        };
        run();
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2322});
        const QString told = t.dialogs().calls.first().message.text;
        QVERIFY2(told.contains(QStringLiteral("Quorva ") + app.text(2323) + QLatin1Char(' ') + QSysInfo::machineHostName()),
                 qPrintable(told));
        QCOMPARE(byTable(ServerMove::serverFigures(app, server)), before);
        QCOMPARE(till.state(), QProcess::Running);

        stop.dismiss();
        till.kill();
        QVERIFY(till.waitForFinished(10000));
        QVERIFY(QTest::qWaitFor([&] {
            return ServerLocks::heldElsewhere(databaseFor(app, QStringLiteral("Summary")), ServerLocks::ProgramsKey, 0).isEmpty();
        }, ProgramDeadlineMs));
        run();
        QCOMPARE(t.dialogs().messageNumbers(), doneSays);
    }
};

QV_TEST(UtilityOnServerTest)

#include "UtilityOnServerTest.moc"
