#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "settings/Form5.h"
#include "settings/MorePrefs.h"
#include "settings/PageFixture.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/TouchWindowFixture.h"
#include "support/ShopSteps.h"
#include "support/TestRegistry.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QToolButton>

using namespace qv;
using namespace pagetest;

class NetworkingPageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<qvtest::TestApp> t;
    App& app() { return t->app(); }

    MorePrefs& openPage() { return pagetest::openPage<MorePrefs>(app(), PreferencePage::Page::MorePrefs); }

private slots:
    void init()
    {
        t = std::make_unique<qvtest::TestApp>();
        preferencePages(app()).chooseTouchScreen = nullptr;
    }
    void cleanup() { t.reset(); }

    // A remote sales folder set on the page is where the sales are kept after a restart
    // with remote paths.
    void remoteFoldersMoveTheDataFiles()
    {
        qvtest::TestApp server;
        server.insertRow(DataFile::Sales, QStringLiteral("Summary"), {{"RefNumber", 77}});
        MorePrefs& page = openPage();
        typeOver(page.T07, server.folder());
        tick(page.Chk02);
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        QVERIFY(page.isHidden());

        // Restarted and connected with Remote.
        auto again = restarted(*t);
        CopyNetworkSettingsToState(*again);
        UseRemotePaths(*again, true);
        Database& sales = databaseFor(*again, QStringLiteral("Summary"));
        QCOMPARE(QFileInfo(sales.path()).absolutePath(), QDir(server.folder()).absolutePath());
        QCOMPARE(sales.scalar(QStringLiteral("SELECT RefNumber FROM Summary")).toInt(), 77);
        // Connected with Local, the station keeps its own file.
        auto local = restarted(*t);
        CopyNetworkSettingsToState(*local);
        UseRemotePaths(*local, false);
        QCOMPARE(QFileInfo(databaseFor(*local, QStringLiteral("Summary")).path()).absolutePath(),
                 QDir(t->folder()).absolutePath());
    }

    void regenerateFolderIsInForceAtOk()
    {
        MorePrefs& page = openPage();
        tick(page.Check1);
        typeOver(page.Text3, QStringLiteral("/media/usb/"));
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        QCOMPARE(app().state().SalesArchiveInUse, qint16(1));
        QCOMPARE(app().state().SalesArchiveFolder, QStringLiteral("/media/usb/"));
        QCOMPARE(t->row(DataFile::Prefs, QStringLiteral("Local")).value(QStringLiteral("T6")).toString(),
                 QStringLiteral("/media/usb/"));
    }

    void interlockSwitchAndDefeat()
    {
        // The start forms the flag files' paths in the station's data folder.
        qvtest::startAsTheShop(app());
        MorePrefs& page = openPage();
        tick(page.Check6);
        // The checkout display option is a field of its own.
        QTest::mouseClick(page.SSCommand1, Qt::LeftButton);
        const QVariantMap row = t->row(DataFile::Prefs, QStringLiteral("Global3"));
        QCOMPARE(row.value(QStringLiteral("YN9")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("ShowOwingRounded")).toInt(), 0);

        QFile flag(QDir(t->folder()).filePath(QStringLiteral("FlagN2.txt")));
        QVERIFY(flag.open(QIODevice::WriteOnly));
        flag.write("1");
        flag.close();
        QCOMPARE(QFileInfo(app().state().FlagFilePath2).absoluteFilePath(), QFileInfo(flag).absoluteFilePath());
        MorePrefs& again = openPage();
        QTest::mouseClick(again.Image7, Qt::LeftButton);
        QVERIFY(flag.open(QIODevice::ReadOnly));
        QCOMPARE(flag.readAll().trimmed(), QByteArray("0"));
        QVERIFY(t->dialogs().calls.isEmpty());
    }

    void sharedOpenSalesOnlyAfterRemote_data()
    {
        QTest::addColumn<int>("remote");
        QTest::newRow("Local") << 0;
        QTest::newRow("Remote") << 1;
    }

    void sharedOpenSalesOnlyAfterRemote()
    {
        QFETCH(int, remote);
        // Simultaneous transactions ticked in the start-up window's box (the shop's record),
        // then the start on this station's data or the server's.
        t->db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global\" SET \"YN8\" = 1"));
        touchwin::startUp<Touch2>(*t, remote == 1 ? touchwin::Data::Remote : touchwin::Data::Local);
        MorePrefs& page = openPage();
        QCOMPARE(page.Check3->isEnabled(), remote == 1);
    }
};

QV_TEST(NetworkingPageTest)
#include "NetworkingPageTest.moc"
