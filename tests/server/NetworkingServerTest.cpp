#include "support/ServerStore.h"
#include "support/TestApp.h"
#include "support/ShopSteps.h"
#include "support/TestRegistry.h"

#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "platform/DatabaseServer.h"
#include "platform/QtDialogs.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/TouchWindowFixture.h"
#include "settings/Form5.h"
#include "settings/MorePrefs.h"
#include "settings/PageFixture.h"
#include "shell/Form3.h"

#include <QMessageBox>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <list>
#include <memory>

using namespace qv;
using namespace qvtest;

namespace {

// How the server meets the station, in the cases a shop meets.
enum class Meets { NoDatabase, UnknownUser, NoPassword, NoLineForTheDatabase, WrongPassword, UntrustedCertificate, NoAnswer };

// An environment variable of libpq's set for a test, as it was afterwards.
class Environment
{
public:
    Environment(const char* name, const QByteArray& value)
        : m_name(name)
        , m_was(qgetenv(name))
        , m_set(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~Environment()
    {
        if (m_set)
            qputenv(m_name, m_was);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_was;
    bool m_set;
};

// A self-signed certificate and its key, for `name`.
std::pair<QByteArray, QByteArray> certificate(const QString& folder, const QString& name)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=%1").arg(name),
                   QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"), name + QStringLiteral(".crt")});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        qFatal("openssl made no certificate: %s", openssl.readAllStandardError().constData());
    QFile crt(QDir(folder).filePath(name + QStringLiteral(".crt")));
    QFile key(QDir(folder).filePath(name + QStringLiteral(".key")));
    if (!crt.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        qFatal("the certificate cannot be read");
    return {crt.readAll(), key.readAll()};
}

int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        qFatal("no free port");
    return probe.serverPort();
}

// The server of one case, with what the station's environment gives libpq there.
struct Place
{
    std::unique_ptr<PrivateCluster> cluster;
    QTemporaryDir files;
    std::list<Environment> environment;
    ServerAddress typed;
};

void prepare(Place& p, Meets meets)
{
    switch (meets) {
    case Meets::NoDatabase:
        p.typed = newShopDatabase();
        p.typed.database = QStringLiteral("qvt_no_such_shop");
        break;
    case Meets::UnknownUser:
        p.typed = newShopDatabase();
        p.typed.user = QStringLiteral("qv_nobody");
        break;
    case Meets::NoPassword:
    case Meets::NoLineForTheDatabase:
    case Meets::WrongPassword: {
        p.cluster = std::make_unique<PrivateCluster>();
        p.typed = p.cluster->newShopDatabase();
        {
            Database db(p.typed);
            db.exec(QStringLiteral("CREATE ROLE qv_till LOGIN PASSWORD 'right'"));
            db.exec(QStringLiteral("GRANT ALL ON DATABASE %1 TO qv_till").arg(p.typed.database));
        }
        p.cluster->configure({QStringLiteral("password_encryption = 'scram-sha-256'")},
                             {QStringLiteral("local all qv_till scram-sha-256")});
        p.typed.user = QStringLiteral("qv_till");
        const QString passwords = p.files.filePath(QStringLiteral("pgpass"));
        if (meets == Meets::WrongPassword || meets == Meets::NoLineForTheDatabase) {
            QFile f(passwords);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The README's form names the one database; a database named wrongly on the
            // page finds no line.
            f.write(meets == Meets::WrongPassword ? "*:*:*:qv_till:wrong\n" : "*:*:the_shops_own:qv_till:right\n");
            f.close();
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        p.environment.emplace_back("PGPASSFILE", QFile::encodeName(passwords));
        break;
    }
    case Meets::UntrustedCertificate: {
        p.cluster = std::make_unique<PrivateCluster>();
        const auto [crt, key] = certificate(p.files.path(), QStringLiteral("localhost"));
        const auto other = certificate(p.files.path(), QStringLiteral("another"));
        const int port = freePort();
        p.cluster->configure({QStringLiteral("ssl = on"), QStringLiteral("ssl_cert_file = 'server.crt'"),
                              QStringLiteral("ssl_key_file = 'server.key'"), QStringLiteral("listen_addresses = '127.0.0.1'"),
                              QStringLiteral("port = %1").arg(port)},
                             {QStringLiteral("hostssl all all 127.0.0.1/32 trust")},
                             {{QStringLiteral("server.crt"), crt}, {QStringLiteral("server.key"), key}});
        p.typed.host = QStringLiteral("localhost");
        p.typed.port = port;
        p.typed.database = QStringLiteral("postgres");
        p.typed.user = QStringLiteral("postgres");
        p.environment.emplace_back("PGSSLMODE", "verify-full");
        p.environment.emplace_back("PGSSLROOTCERT", QFile::encodeName(p.files.filePath(QStringLiteral("another.crt"))));
        break;
    }
    case Meets::NoAnswer:
        p.typed.host = p.files.path(); // a socket folder no server listens in
        p.typed.database = QStringLiteral("shop");
        break;
    }
}

// The message numbered `number` the operator was told last; empty when none.
QString toldLast(TestApp& t, int number)
{
    QString text;
    for (const auto& c : t.dialogs().calls)
        if (c.message.number == number)
            text = c.message.text;
    return text;
}

// The page's server tab, chosen with a click on its caption.
MorePrefs& serverTab(TestApp& t)
{
    auto& page = pagetest::openPage<MorePrefs>(t.app(), PreferencePage::Page::MorePrefs);
    QTest::mouseClick(page.TabStrip1, Qt::LeftButton, {}, page.TabStrip1->tabRect(2).center());
    if (!QTest::qWaitForWindowActive(&page))
        qWarning("the Networking page did not become active");
    return page;
}

// The page's server tab filled in with `server`, as typed.
MorePrefs& typeOnThePage(TestApp& t, const ServerAddress& server)
{
    MorePrefs& page = serverTab(t);
    if (!page.ServerOn->isChecked())
        pagetest::tick(page.ServerOn);
    pagetest::typeOver(page.ServerHost, server.host);
    pagetest::typeOver(page.ServerPort, QString::number(server.port));
    pagetest::typeOver(page.ServerDatabase, server.database);
    pagetest::typeOver(page.ServerUser, server.user);
    return page;
}

// Each question answered on the message box the program shows for it, as the operator
// answers it there: `how` is "Enter", "Esc" or "Yes" (a click on its Yes; Enter on a box
// without one).
void answerOnTheBox(TestApp& t, const QString& how)
{
    ScriptedDialogs* d = &t.dialogs();
    d->whileShown = [d, how](const Message& m) {
        const auto box = QtDialogs::messageBox(m, d->calls.last().buttons, QApplication::activeWindow());
        QMessageBox* shown = box.get();
        QTimer::singleShot(0, shown, [shown, how] {
            shown->activateWindow();
            if (how == QLatin1String("Yes") && shown->button(QMessageBox::Yes))
                QTest::mouseClick(shown->button(QMessageBox::Yes), Qt::LeftButton);
            else
                QTest::keyClick(shown, how == QLatin1String("Esc") ? Qt::Key_Escape : Qt::Key_Return);
        });
        shown->exec();
        switch (shown->standardButton(shown->clickedButton())) {
        case QMessageBox::Yes: d->answers.enqueue(Answer::Yes); break;
        case QMessageBox::No: d->answers.enqueue(Answer::No); break;
        case QMessageBox::Cancel: d->answers.enqueue(Answer::Cancel); break;
        default: d->answers.enqueue(Answer::Ok); break;
        }
    };
}

// The next start of a till program on `folder`, up to the start-up window's choice of
// the data: the run begins on the folder's own files, as every start does.
std::unique_ptr<TestApp> upToTheChoice(const QString& folder)
{
    auto next = std::make_unique<TestApp>(folder);
    next->mayLeaveTheServer();
    UseRemotePaths(next->app(), false);
    Form3& start = showStartUp(next->app());
    start.Command1_Click();
    next->dialogs().clear();
    return next;
}

} // namespace

// The shop's database server as a shop sets it: typed on the Networking page, then the
// start-up window's Remote.
class NetworkingServerTest : public QObject
{
    Q_OBJECT

private slots:
    // A server that refuses the station, or does not answer, as the Networking page's
    // test of the connection and then the start-up window's Remote meet it: each says
    // which it is in the shop's words (the same words on both), naming the server and
    // never the driver's text; the test gives the keyboard back to its button, and the
    // start-up window stays for Local without a word of anything open.
    void aRefusalIsToldForWhatItIs_data()
    {
        QTest::addColumn<int>("meets");
        QTest::addColumn<int>("text");
        QTest::newRow("no such database") << int(Meets::NoDatabase) << 2948;
        QTest::newRow("a user the server does not know") << int(Meets::UnknownUser) << 2946;
        QTest::newRow("no password in the password file") << int(Meets::NoPassword) << 2947;
        QTest::newRow("no line for the database named") << int(Meets::NoLineForTheDatabase) << 2947;
        QTest::newRow("a wrong password") << int(Meets::WrongPassword) << 2946;
        QTest::newRow("a certificate not trusted") << int(Meets::UntrustedCertificate) << 2949;
        QTest::newRow("no server answers") << int(Meets::NoAnswer) << 2950;
    }
    void aRefusalIsToldForWhatItIs()
    {
        QFETCH(int, meets);
        QFETCH(int, text);
        Place place;
        prepare(place, Meets(meets));
        if (QTest::currentTestFailed())
            return;
        TestApp t;
        // Refused, the start-up window stays for Local: the station is on no server then.
        t.mayLeaveTheServer();
        App& a = t.app();
        preferencePages(a).chooseTouchScreen = nullptr;
        MorePrefs& page = typeOnThePage(t, place.typed);
        const QString expected = a.text(text).section(QLatin1Char('%'), 0, 0).trimmed();
        const auto inTheShopsWords = [&](const QString& said) {
            QVERIFY2(said.startsWith(a.text(2900)) && said.contains(place.typed.display()) && said.contains(expected),
                     qPrintable(said));
            if (text == 2946 || text == 2947)
                QVERIFY2(said.contains(place.typed.user) && said.contains(programUser()), qPrintable(said));
            // No password found may as well be a line missing for what was typed: the line
            // looked for is named.
            if (text == 2947) {
                const QString line = QStringLiteral("localhost:%1:%2:%3:").arg(place.typed.port).arg(place.typed.database, place.typed.user);
                QVERIFY2(said.contains(a.text(2863).arg(line)), qPrintable(said));
            }
            for (const char* driver : {"FATAL", "fe_sendauth", "SSL", "authentication failed", "does not exist",
                                       "No such file", "timeout", "connection to server"})
                QVERIFY2(!said.contains(QLatin1String(driver)), qPrintable(said));
            QVERIFY2(!said.contains(a.text(2901)), qPrintable(said));
        };

        QTest::mouseClick(page.ServerTest, Qt::LeftButton);
        inTheShopsWords(toldLast(t, 2900));
        QCOMPARE(QApplication::focusWidget(), page.ServerTest);
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        QVERIFY(page.isHidden());

        t.dialogs().clear();
        touchwin::storeSetting(t, QStringLiteral("AllowColourButtons"), true);
        touchwin::storeSetting(t, QStringLiteral("ColourTouchScreenOn"), true);
        touchwin::storeSetting(t, QStringLiteral("StartupMode"), a.text(1068));
        touchwin::storeSetting(t, QStringLiteral("RemotePrefsFolder"), t.folder());
        QCoreApplication::setApplicationName(QStringLiteral("Quorva"));
        writeLanguageFile(a, t.folder(), QStringLiteral("English Default"));
        Form3& start = a.form<Form3>();
        start.setAutoOkDelay(-1);
        a.show(start);
        start.Command1_Click();
        QTest::mouseClick(start.Command5, Qt::LeftButton);
        inTheShopsWords(toldLast(t, 2900));
        QVERIFY(start.isVisible());
        QVERIFY(!a.state().ActiveTouchScreen);
        QCOMPARE(a.state().ServerInUse, qint16(0));
    }

    // The test of the connection on a server that lets the station in: an empty database
    // is said to be one Remote will lay the shop out in, and once Remote did, the same
    // test says that the shop's tables are there; another shop's database (one another
    // station joined first) is said to be another shop's, which Remote will ask about.
    void theTestOfTheConnectionSaysWhatRemoteWillFind()
    {
        const ServerAddress otherShop = newShopDatabase();
        {
            TestApp other;
            preferencePages(other.app()).chooseTouchScreen = nullptr;
            QTest::mouseClick(typeOnThePage(other, otherShop).OkButton, Qt::LeftButton);
            touchwin::startUp<Touch2>(other, touchwin::Data::Remote);
            QCOMPARE(other.app().state().ServerInUse, qint16(1));
        }

        TestApp t;
        App& a = t.app();
        const ServerAddress shop = newShopDatabase();
        preferencePages(a).chooseTouchScreen = nullptr;
        MorePrefs& page = typeOnThePage(t, shop);
        QTest::mouseClick(page.ServerTest, Qt::LeftButton);
        QCOMPARE(toldLast(t, 2954), a.text(2954).arg(shop.display()));
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        touchwin::startUp<Touch2>(t, touchwin::Data::Remote);
        QCOMPARE(a.state().ServerInUse, qint16(1));

        MorePrefs& again = serverTab(t);
        QTest::mouseClick(again.ServerTest, Qt::LeftButton);
        QCOMPARE(toldLast(t, 2953), a.text(2953).arg(shop.display()));
        QCOMPARE(QApplication::focusWidget(), again.ServerTest);

        MorePrefs& another = typeOnThePage(t, otherShop);
        QTest::mouseClick(another.ServerTest, Qt::LeftButton);
        QCOMPARE(toldLast(t, 2955), a.text(2955).arg(otherShop.display()));
    }

    // A second station set up as a shop sets one up: its first start Local on its own new
    // folder, then the Networking page's Database Server tab ticked with the shop's
    // server. At its next start Esc (Local) asks before it sells into the folder's copies,
    // naming the server and the folder; Enter and Esc on the question answer No, and the
    // window stays with the keyboard for Remote, which works on the shop's server. Only a
    // click on Yes works on this computer's copies.
    void localOnAStationSetToTheShopsServerAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Enter") << QStringLiteral("Enter");
        QTest::newRow("Esc") << QStringLiteral("Esc");
        QTest::newRow("Yes clicked") << QStringLiteral("Yes");
    }
    void localOnAStationSetToTheShopsServerAsksFirst()
    {
        QFETCH(QString, answer);
        TestApp shop;
        startAsTheShop(shop.app());
        const ServerAddress server = serverAddress(shop.app().state());

        TestApp station;
        station.mayLeaveTheServer();
        App& a = station.app();
        preferencePages(a).chooseTouchScreen = nullptr;
        // A new station names no server: its first start is Local, on its own folder.
        MorePrefs& fresh = serverTab(station);
        if (fresh.ServerOn->isChecked())
            pagetest::tick(fresh.ServerOn);
        QTest::mouseClick(fresh.OkButton, Qt::LeftButton);
        Form3& first = showStartUp(a);
        first.Command1_Click();
        station.dialogs().clear();
        QTest::keyClick(&first, Qt::Key_Escape);
        QVERIFY(!station.dialogs().messageNumbers().contains(2861));
        QVERIFY(!a.isLoaded<Form3>());
        QCOMPARE(a.state().ServerInUse, qint16(0));
        QTest::mouseClick(typeOnThePage(station, server).OkButton, Qt::LeftButton);

        const std::unique_ptr<TestApp> next = upToTheChoice(station.folder());
        App& till = next->app();
        Form3& start = till.form<Form3>();
        answerOnTheBox(*next, answer);
        QTest::keyClick(&start, Qt::Key_Escape);
        next->dialogs().whileShown = nullptr;
        QCOMPARE(next->dialogs().messageNumbers().value(0), 2861);
        QCOMPARE(next->dialogs().messageNumbers().count(2861), 1);
        const Message asked = next->dialogs().calls.first().message;
        QVERIFY(asked.defaultNo);
        QVERIFY2(asked.text.contains(server.display()) && asked.text.contains(QDir::toNativeSeparators(station.folder())),
                 qPrintable(asked.text));
        if (answer == QLatin1String("Yes")) {
            QVERIFY(!till.isLoaded<Form3>());
            QCOMPARE(till.state().ServerInUse, qint16(0));
            return;
        }
        QVERIFY(till.isLoaded<Form3>() && start.isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(start.Text6));
        QVERIFY(!till.loadedForm<Form7>());
        QCOMPARE(till.state().RemoteDataInUse, qint16(0));

        QTest::mouseClick(start.Command5, Qt::LeftButton);
        QVERIFY(!till.isLoaded<Form3>());
        QCOMPARE(till.state().ServerInUse, qint16(1));
        QCOMPARE(*databaseFor(till, QStringLiteral("Inventory")).server(), server);
    }

    // A station whose Networking page names another shop's database: Remote asks before it
    // joins, and Enter answers No. No opens the Networking page on the server's tab, where
    // the station's own database is named again; its OK brings back the start-up window,
    // keyboard on the network password, and Remote then works on the station's own shop
    // without a question.
    void noToAnotherShopsDatabaseLeadsToTheNetworkingPage()
    {
        TestApp t;
        t.mayLeaveTheServer();
        App& a = t.app();
        startAsTheShop(a);
        const ServerAddress own = serverAddress(a.state());
        TestApp second;
        startAsTheShop(second.app());
        const ServerAddress other = serverAddress(second.app().state());
        nameServer(a, other);

        const std::unique_ptr<TestApp> next = upToTheChoice(t.folder());
        App& till = next->app();
        preferencePages(till).chooseTouchScreen = nullptr;
        Form3& start = till.form<Form3>();
        answerOnTheBox(*next, QStringLiteral("Enter"));
        QTest::mouseClick(start.Command5, Qt::LeftButton);
        next->dialogs().whileShown = nullptr;
        QCOMPARE(next->dialogs().messageNumbers(), QList<int>{2980});
        QVERIFY(next->dialogs().calls.first().message.defaultNo);
        QVERIFY(next->dialogs().calls.first().message.text.contains(till.text(2862)));
        QCOMPARE(till.state().ServerInUse, qint16(0));

        auto* page = till.loadedForm<MorePrefs>();
        QVERIFY(page && page->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(page->ServerOn));
        QVERIFY(page->ServerDatabase->isVisible());
        QCOMPARE(page->ServerDatabase->text(), other.database);
        pagetest::typeOver(page->ServerDatabase, own.database);
        QTest::mouseClick(page->OkButton, Qt::LeftButton);
        QVERIFY(!till.loadedForm<MorePrefs>() || !till.loadedForm<MorePrefs>()->isVisible());
        QVERIFY(start.isVisible() && start.isEnabled());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(start.Text6));

        next->dialogs().clear();
        QTest::mouseClick(start.Command5, Qt::LeftButton);
        QVERIFY(!next->dialogs().messageNumbers().contains(2980));
        QVERIFY(!till.isLoaded<Form3>());
        QCOMPARE(till.state().ServerInUse, qint16(1));
        QCOMPARE(*databaseFor(till, QStringLiteral("Inventory")).server(), own);
    }

    void remoteConnectsToTheServerTypedOnThePage()
    {
        TestApp t;
        const ServerAddress shop = newShopDatabase();
        preferencePages(t.app()).chooseTouchScreen = nullptr;
        MorePrefs& page = typeOnThePage(t, shop);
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
