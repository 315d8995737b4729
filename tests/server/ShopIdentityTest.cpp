#include "support/ServerStore.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"
#include "utility/UtilityFixture.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "settings/MorePrefs.h"
#include "shell/Form3.h"
#include "utility/Form1.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace qv;
using namespace qvtest;

// A till sells only on its own shop's store: a folder whose shop went to its server is not
// sold from by Local, and a station whose settings name another shop's database asks before
// it joins it.
namespace {

// The start-up window up to its choice of the data, as a till's start shows it.
Form3& upToTheChoice(App& app)
{
    Form3& startUp = showStartUp(app);
    QTest::mouseClick(startUp.Command1, Qt::LeftButton);
    return startUp;
}

// A till started on `folder` as its station starts it, up to the choice of the data, where
// Esc (Local) is pressed.
std::unique_ptr<TestApp> escAtTheStart(const QString& folder)
{
    auto till = std::make_unique<TestApp>(folder);
    till->mayLeaveTheServer();
    UseRemotePaths(till->app(), false);
    Form3& startUp = upToTheChoice(till->app());
    till->dialogs().clear();
    QTest::keyClick(&startUp, Qt::Key_Escape);
    return till;
}

// How many till rows the shop's database `server` holds.
int tillRows(const ServerAddress& server)
{
    Database db(server);
    db.open();
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"TillTotals\"")).toInt();
}

} // namespace

class ShopIdentityTest : public QObject
{
    Q_OBJECT

private slots:
    // Utility moves a folder's shop onto its server: a till started there with Esc (Local)
    // is told where the shop went and stays at the start-up window, Remote works there, and
    // once Utility has moved the shop back, Local works on the folder again.
    void localRefusesAFolderWhoseShopMovedToTheServer()
    {
        TestApp t;
        t.mayLeaveTheServer();
        t.installLanguageFiles();
        App& app = t.app();
        UseRemotePaths(app, false);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Folder Tea")}, {QStringLiteral("StockCount"), 5}});
        Form1& utility = utiltest::openUtility(t);
        t.dialogs().clear();
        QTest::mouseClick(utility.Command9, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2933, 2935}));

        {
            const std::unique_ptr<TestApp> refused = escAtTheStart(t.folder());
            TestApp& till = *refused;
            Form3& startUp = till.app().form<Form3>();
            QCOMPARE(till.dialogs().messageNumbers(), QList<int>{2981});
            QVERIFY(till.dialogs().calls.last().message.text.contains(serverAddress(app.state()).display()));
            QVERIFY(till.app().isLoaded<Form3>() && startUp.isVisible());
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(startUp.Text6));
            QCOMPARE(till.app().state().RemoteDataInUse, qint16(0));

            // Remote is the shop's way in: the same shop, asked nothing.
            till.dialogs().clear();
            QTest::mouseClick(startUp.Command5, Qt::LeftButton);
            QVERIFY(!till.app().isLoaded<Form3>());
            QCOMPARE(till.app().state().ServerInUse, qint16(1));
            QVERIFY(!till.dialogs().messageNumbers().contains(2980));
            QCOMPARE(databaseFor(till.app(), QStringLiteral("Inventory"))
                         .scalar(QStringLiteral("SELECT COUNT(*) FROM \"Inventory\" WHERE \"Item\" = 'Folder Tea'"))
                         .toInt(),
                     1);
        }

        t.dialogs().clear();
        QTest::mouseClick(utility.Command10, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2934, 2935}));
        const std::unique_ptr<TestApp> local = escAtTheStart(t.folder());
        TestApp& till = *local;
        QVERIFY(!till.dialogs().messageNumbers().contains(2981));
        QVERIFY(!till.app().isLoaded<Form3>());
        QCOMPARE(till.app().state().ServerInUse, qint16(0));
    }

    // A station of one shop whose Networking settings come to name a second shop's
    // database: Remote asks first. No leaves the station at the start-up window, on
    // neither shop's server and with no till row in the other shop; Yes joins it, and the
    // next start there asks nothing.
    void aStationAsksBeforeItJoinsAnotherShopsDatabase_data()
    {
        QTest::addColumn<bool>("join");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void aStationAsksBeforeItJoinsAnotherShopsDatabase()
    {
        QFETCH(bool, join);
        TestApp t;
        t.mayLeaveTheServer();
        App& app = t.app();
        startAsTheShop(app);
        const ServerAddress own = serverAddress(app.state());

        // The second shop, its own station started there.
        TestApp second;
        startAsTheShop(second.app());
        const ServerAddress other = serverAddress(second.app().state());
        QVERIFY(!(other == own));

        nameServer(app, other);
        CopyNetworkSettingsToState(app);
        Form3& startUp = upToTheChoice(app);
        t.dialogs().clear();
        t.dialogs().answers.enqueue(join ? Answer::Yes : Answer::No);
        QTest::mouseClick(startUp.Command5, Qt::LeftButton);
        // Asked once, before anything else of the start.
        QCOMPARE(t.dialogs().messageNumbers().value(0), 2980);
        QCOMPARE(t.dialogs().messageNumbers().count(2980), 1);
        QVERIFY(t.dialogs().calls.first().message.text.contains(other.display()));
        if (!join) {
            // No leads to the Networking page, where the station's server is named again;
            // its OK brings the start-up window back.
            auto* page = app.loadedForm<MorePrefs>();
            QVERIFY(page && page->isVisible());
            QTest::mouseClick(page->OkButton, Qt::LeftButton);
            QVERIFY(app.isLoaded<Form3>() && startUp.isVisible());
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(startUp.Text6));
            QCOMPARE(app.state().ServerInUse, qint16(0));
            QCOMPARE(tillRows(other), 0);
            return;
        }
        QVERIFY(!app.isLoaded<Form3>());
        QCOMPARE(app.state().ServerInUse, qint16(1));
        QCOMPARE(*databaseFor(app, QStringLiteral("Inventory")).server(), other);

        TestApp next(t.folder());
        next.dialogs().clear();
        startAsTheShop(next.app());
        QVERIFY(!next.dialogs().messageNumbers().contains(2980));
    }
};

QV_TEST(ShopIdentityTest)
#include "ShopIdentityTest.moc"
