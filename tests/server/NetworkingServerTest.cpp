#include "support/ServerStore.h"
#include "support/TestApp.h"
#include "support/ShopSteps.h"
#include "support/TestRegistry.h"

#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/TouchWindowFixture.h"
#include "settings/Form5.h"
#include "settings/MorePrefs.h"
#include "settings/PageFixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTest>

using namespace qv;
using namespace qvtest;

// The shop's database server as a shop sets it: typed on the Networking page, then the
// start-up window's Remote.
class NetworkingServerTest : public QObject
{
    Q_OBJECT

private slots:
    void remoteConnectsToTheServerTypedOnThePage()
    {
        TestApp t;
        const ServerAddress shop = newShopDatabase();
        preferencePages(t.app()).chooseTouchScreen = nullptr;
        auto& page = pagetest::openPage<MorePrefs>(t.app(), PreferencePage::Page::MorePrefs);
        QTest::mouseClick(page.TabStrip1, Qt::LeftButton, {}, page.TabStrip1->tabRect(2).center());
        if (!page.ServerOn->isChecked())
            pagetest::tick(page.ServerOn);
        pagetest::typeOver(page.ServerHost, shop.host);
        pagetest::typeOver(page.ServerPort, QString::number(shop.port));
        pagetest::typeOver(page.ServerDatabase, shop.database);
        pagetest::typeOver(page.ServerUser, shop.user);
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        QVERIFY(page.isHidden());

        touchwin::startUp<Touch2>(t, touchwin::Data::Remote);
        QCOMPARE(t.app().state().ServerInUse, qint16(1));
        Database& stock = databaseFor(t.app(), QStringLiteral("Inventory"));
        QVERIFY(stock.onServer());
        QCOMPARE(*stock.server(), shop);
        stock.exec(QStringLiteral("INSERT INTO \"Inventory\" (\"Item\", \"StockCount\") VALUES (?, ?)"),
                   {QStringLiteral("Typed Server Tea"), 12});

        // The row is in the database named on the page, read there on a connection of its
        // own, which needed no password either.
        const QString name = QStringLiteral("networking-check");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(shop.host);
            db.setPort(shop.port);
            db.setDatabaseName(shop.database);
            db.setUserName(shop.user);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT stockcount FROM stock.inventory WHERE item = 'Typed Server Tea'")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 12);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        QVERIFY(stock.handle().password().isEmpty());
    }

    // A till running on the shop's server whose Networking page is saved again (the
    // interlock ticked there) goes on with the server's tables: the next line sold is on
    // the server and nowhere in the data folder, and the next start of a till program on
    // the folder, by Remote, finds the interlock as stored and the line on the server.
    void aSavedNetworkingPageKeepsTheTillOnTheServer_data()
    {
        QTest::addColumn<bool>("throughPageButton");
        QTest::newRow("OK") << false;
        QTest::newRow("page button, then OK") << true;
    }
    void aSavedNetworkingPageKeepsTheTillOnTheServer()
    {
        QFETCH(bool, throughPageButton);
        TestApp t;
        App& a = t.app();
        touchwin::prepare(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Server Tea")},
                   {QStringLiteral("Group"), QStringLiteral("G01")},
                   {QStringLiteral("PriceExclTax"), 2.0},
                   {QStringLiteral("PriceInclTax"), 2.2},
                   {QStringLiteral("TaxRate"), 10.0},
                   {QStringLiteral("StockCount"), 10}});
        // The Price Computer's Auto-return as its box stores it, in the shop's record.
        t.dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"AutoReturn\" = 1"));
        Touch2& screen = touchwin::open<Touch2>(t, {}, touchwin::Data::Remote);
        QCOMPARE(a.state().ServerInUse, qint16(1));

        Form5& general = touchwin::preferencesFromManager(t, screen);
        QTest::mouseClick(general.pageButton(PreferencePage::Page::MorePrefs), Qt::LeftButton);
        auto* page = a.loadedForm<MorePrefs>();
        QVERIFY(page && page->isVisible());
        QVERIFY(!page->Check6->isChecked());
        pagetest::tick(page->Check6);
        if (throughPageButton) {
            QTest::mouseClick(page->pageButton(PreferencePage::Page::Form5), Qt::LeftButton);
            QVERIFY(general.isVisible());
            QTest::mouseClick(general.OkButton, Qt::LeftButton);
        } else {
            QTest::mouseClick(page->OkButton, Qt::LeftButton);
        }
        Form7* manager = road::manager(t);
        QVERIFY(manager);
        QTest::mouseClick(manager->Command1, Qt::LeftButton);
        QVERIFY(screen.isEnabled());
        QCOMPARE(a.state().ServerInUse, qint16(1));

        QVERIFY(touchwin::sellOnButton(t, screen, 0, QStringLiteral("2")));
        // Read on a connection of its own to the database the settings name.
        Database server(serverAddress(a.state()));
        server.open();
        const auto onServer = rowsOf(server, QStringLiteral("SELECT \"Description\", \"Quantity\" FROM "
                                                                        "localtmp.\"Temporary\""));
        QCOMPARE(onServer.size(), 1);
        QCOMPARE(onServer.first().value(QStringLiteral("Description")).toString(), QStringLiteral("Server Tea"));
        QCOMPARE(onServer.first().value(QStringLiteral("Quantity")).toDouble(), 2.0);
        QCOMPARE(a.data().local(DataFile::LocalTmp).scalar(QStringLiteral("SELECT COUNT(*) FROM \"Temporary\"")).toInt(), 0);

        // The next start of a till program on the folder, as the shop's tills start.
        TestApp next(t.folder());
        startAsTheShop(next.app());
        QCOMPARE(next.app().state().ServerInUse, qint16(1));
        if (throughPageButton)
            QCOMPARE(next.app().state().InterlockSwitch, qint16(1));
        QCOMPARE(storeOfTable(next.app(), DataFile::LocalTmp, QStringLiteral("Temporary"))
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM \"Temporary\" WHERE \"Description\" = 'Server Tea'"))
                     .toInt(),
                 1);
    }
};

QV_TEST(NetworkingServerTest)
#include "NetworkingServerTest.moc"
