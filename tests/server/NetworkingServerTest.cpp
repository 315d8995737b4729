#include "support/ServerStore.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/TouchWindowFixture.h"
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
};

QV_TEST(NetworkingServerTest)
#include "NetworkingServerTest.moc"
