#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "settings/Form5.h"
#include "shell/Form3.h"
#include "settings/MorePrefs.h"
#include "settings/PageFixture.h"
#include "settings/PageTest.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/TouchWindowFixture.h"
#include "support/ShopSteps.h"
#include "support/TestRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>

using namespace qv;
using namespace pagetest;

class NetworkingPageTest : public pagetest::PageTest
{
    Q_OBJECT

    MorePrefs& openPage() { return pagetest::openPage<MorePrefs>(app(), PreferencePage::Page::MorePrefs); }

    // The database server's tab, chosen with a click on its caption.
    static void showServerTab(MorePrefs& page)
    {
        QTest::mouseClick(page.TabStrip1, Qt::LeftButton, {}, page.TabStrip1->tabRect(2).center());
        QVERIFY(page.ServerOn->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(&page));
    }

    // Tab, and what holds the keyboard afterwards.
    static QWidget* tabOn()
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        return QApplication::focusWidget();
    }

    QVariant local(const char* field)
    {
        return t->row(DataFile::Prefs, QStringLiteral("Local")).value(QLatin1String(field));
    }

private slots:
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

    // A shop on this system reaches its tables in SQLite files or on its PostgreSQL server,
    // and names folders of its own: the page offers those, shows a fresh shop's settings
    // as them (no drive letter, no Access), and a choice made on it is stored in the words
    // the settings have always held, the untouched ones left as they were.
    void onlyWhatThisSystemHasIsShownAndStoredAsBefore()
    {
        MorePrefs& page = openPage();
        for (QComboBox* kind : {page.C01, page.C02, page.Combo1}) {
            QStringList entries;
            for (int i = 0; i < kind->count(); ++i)
                entries << kind->itemText(i);
            QCOMPARE(entries, (QStringList{QStringLiteral("SQLite"), QStringLiteral("PostgreSQL")}));
            QCOMPARE(kind->currentText(), QStringLiteral("SQLite"));
        }
        for (const QLineEdit* box : page.findChildren<QLineEdit*>())
            if (box->isVisibleTo(&page))
                QVERIFY2(!box->text().contains(QLatin1Char(':')), qPrintable(box->objectName() + ": " + box->text()));
        QCOMPARE(page.Text3->text(), QString());
        QVERIFY(page.Text3->placeholderText().startsWith(QLatin1Char('/')));

        page.Combo1->setFocus();
        QTest::keyClick(page.Combo1, Qt::Key_Down);
        QCOMPARE(page.Combo1->currentText(), QStringLiteral("PostgreSQL"));
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        QVERIFY(page.isHidden());
        QCOMPARE(local("T2").toString(), QStringLiteral("ODBC;"));
        QCOMPARE(local("InventoryConnect").toString(), QStringLiteral("Access 2000;"));
        QCOMPARE(local("CustomerConnect").toString(), QStringLiteral("Access 2000;"));
        QCOMPARE(local("T6").toString(), QStringLiteral("A:\\"));

        // Again: the choice shows as it was made, and a folder typed is stored as typed.
        MorePrefs& again = openPage();
        QCOMPARE(again.Combo1->currentText(), QStringLiteral("PostgreSQL"));
        QCOMPARE(again.C01->currentText(), QStringLiteral("SQLite"));
        QCOMPARE(again.Text3->text(), QString());
        typeOver(again.Text3, QStringLiteral("/media/usb/"));
        QTest::mouseClick(again.OkButton, Qt::LeftButton);
        QCOMPARE(local("T6").toString(), QStringLiteral("/media/usb/"));
        QCOMPARE(openPage().Text3->text(), QStringLiteral("/media/usb/"));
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

    // The server typed on the page with the keyboard alone, from the tab strip: it is
    // stored, shown again when the page comes back, and Remote at the next start puts every
    // shared table on it while Local keeps the station's own files. Nothing of it is a
    // password.
    void databaseServerTypedStoredAndUsedByRemote()
    {
        MorePrefs& page = openPage();
        showServerTab(page);
        // Unticked, the boxes wait.
        QVERIFY(!page.ServerHost->isEnabled());
        page.TabStrip1->setFocus();
        QCOMPARE(tabOn(), page.ServerOn);
        QTest::keyClick(page.ServerOn, Qt::Key_Space);
        QVERIFY(page.ServerOn->isChecked());
        QCOMPARE(tabOn(), page.ServerHost);
        QTest::keyClicks(page.ServerHost, QStringLiteral("till-server.shop.lan"));
        // The port shows the standard one and takes digits only.
        QCOMPARE(tabOn(), page.ServerPort);
        QCOMPARE(page.ServerPort->text(), QStringLiteral("5432"));
        QTest::keyClicks(page.ServerPort, QStringLiteral("6x543"));
        QCOMPARE(tabOn(), page.ServerDatabase);
        QTest::keyClicks(page.ServerDatabase, QStringLiteral("corner_shop"));
        QCOMPARE(tabOn(), page.ServerUser);
        QTest::keyClicks(page.ServerUser, QStringLiteral("till2"));
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        QVERIFY(page.isHidden());

        QCOMPARE(local("ServerNetwork").toInt(), 1);
        QCOMPARE(local("ServerHost").toString(), QStringLiteral("till-server.shop.lan"));
        QCOMPARE(local("ServerPort").toInt(), 6543);
        QCOMPARE(local("ServerDatabase").toString(), QStringLiteral("corner_shop"));
        QCOMPARE(local("ServerUser").toString(), QStringLiteral("till2"));

        MorePrefs& again = openPage();
        showServerTab(again);
        QVERIFY(again.ServerOn->isChecked());
        QVERIFY(again.ServerDatabase->isEnabled());
        QCOMPARE(again.ServerHost->text(), QStringLiteral("till-server.shop.lan"));
        QCOMPARE(again.ServerPort->text(), QStringLiteral("6543"));
        QCOMPARE(again.ServerDatabase->text(), QStringLiteral("corner_shop"));
        QCOMPARE(again.ServerUser->text(), QStringLiteral("till2"));
        // No box takes a password, and the station's settings have no place for one.
        for (const QLineEdit* e : again.findChildren<QLineEdit*>())
            QCOMPARE(e->echoMode(), QLineEdit::Normal);
        for (const QString& field : t->row(DataFile::Prefs, QStringLiteral("Local")).keys())
            QVERIFY2(!field.contains(QLatin1String("pass"), Qt::CaseInsensitive), qPrintable(field));
        QTest::mouseClick(again.OkButton, Qt::LeftButton);

        // The next start: Remote settles the shared tables on the server named, Local on
        // the station's own files.
        auto remote = restarted(*t);
        CopyNetworkSettingsToState(*remote);
        UseRemotePaths(*remote, true);
        QCOMPARE(remote->state().ServerInUse, qint16(1));
        const ServerAddress named = serverAddress(remote->state());
        QCOMPARE(named.host, QStringLiteral("till-server.shop.lan"));
        QCOMPARE(named.port, 6543);
        QCOMPARE(named.database, QStringLiteral("corner_shop"));
        QCOMPARE(named.user, QStringLiteral("till2"));
        for (const char* table : {"Summary", "Inventory", "Customers"})
            QVERIFY2(locateTable(remote->state(), QLatin1String(table)).server, table);
        QVERIFY(!locateTable(remote->state(), QStringLiteral("Local")).server);
        auto local = restarted(*t);
        CopyNetworkSettingsToState(*local);
        UseRemotePaths(*local, false);
        QCOMPARE(local->state().ServerInUse, qint16(0));
        QCOMPARE(QFileInfo(databaseFor(*local, QStringLiteral("Summary")).path()).absolutePath(),
                 QDir(t->folder()).absolutePath());
    }

    void serverTickedWithoutDatabaseKeepsThePage_data()
    {
        QTest::addColumn<bool>("byOk");
        QTest::newRow("OK") << true;
        QTest::newRow("page button") << false;
    }

    // Ticked without a database, Remote would stay on the folders without a word: the page
    // says so and keeps what was typed; named, it goes.
    void serverTickedWithoutDatabaseKeepsThePage()
    {
        QFETCH(bool, byOk);
        MorePrefs& page = openPage();
        showServerTab(page);
        tick(page.ServerOn);
        typeOver(page.ServerHost, QStringLiteral("10.0.0.5"));
        QAbstractButton* leave = byOk ? static_cast<QAbstractButton*>(page.OkButton) : page.SSCommand2;
        QTest::mouseClick(leave, Qt::LeftButton);
        QVERIFY(page.isVisible());
        QCOMPARE(t->dialogs().calls.size(), 1);
        QCOMPARE(t->dialogs().calls.first().message.number, 2968);
        QCOMPARE(QApplication::focusWidget(), page.ServerDatabase);
        QCOMPARE(local("ServerNetwork").toInt(), 0);
        QCOMPARE(page.ServerHost->text(), QStringLiteral("10.0.0.5"));

        QTest::keyClicks(page.ServerDatabase, QStringLiteral("shop"));
        QTest::mouseClick(leave, Qt::LeftButton);
        QVERIFY(page.isHidden());
        QCOMPARE(local("ServerNetwork").toInt(), 1);
        QCOMPARE(local("ServerDatabase").toString(), QStringLiteral("shop"));
        QCOMPARE(local("ServerHost").toString(), QStringLiteral("10.0.0.5"));
    }

    // A server that does not answer at Remote: the operator is told, the start-up window
    // stays, nothing is taken from this computer in its place; Local then starts on the
    // station's own files.
    void remoteToAServerThatDoesNotAnswer()
    {
        QTemporaryDir nowhere; // a socket folder no server listens in
        MorePrefs& page = openPage();
        showServerTab(page);
        tick(page.ServerOn);
        typeOver(page.ServerHost, nowhere.path());
        typeOver(page.ServerDatabase, QStringLiteral("shop"));
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        QVERIFY(page.isHidden());

        // The start as the shop starts it, the colour touch screen at the end.
        touchwin::storeSetting(*t, QStringLiteral("AllowColourButtons"), true);
        touchwin::storeSetting(*t, QStringLiteral("ColourTouchScreenOn"), true);
        touchwin::storeSetting(*t, QStringLiteral("StartupMode"), app().text(1068));
        touchwin::storeSetting(*t, QStringLiteral("RemotePrefsFolder"), t->folder());
        QCoreApplication::setApplicationName(QStringLiteral("Quorva"));
        qvtest::writeLanguageFile(app(), t->folder(), QStringLiteral("English Default"));
        Form3& start = app().form<Form3>();
        start.setAutoOkDelay(-1);
        app().show(start);
        start.Command1_Click();
        QTest::mouseClick(start.Command5, Qt::LeftButton);
        const auto told = [this] {
            for (const auto& c : t->dialogs().calls)
                if (c.message.number == 2900)
                    return c.message.text;
            return QString();
        };
        QVERIFY2(told().contains(QStringLiteral("does not answer")), qPrintable(told()));
        QVERIFY(start.isVisible());
        QVERIFY(!app().state().ActiveTouchScreen);
        QCOMPARE(app().state().ServerInUse, qint16(0));

        QTest::mouseClick(start.Command4, Qt::LeftButton);
        QVERIFY(app().state().ActiveTouchScreen);
        QVERIFY(!databaseFor(app(), QStringLiteral("Summary")).onServer());
    }
};

QV_TEST(NetworkingPageTest)
#include "NetworkingPageTest.moc"
