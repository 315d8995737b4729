/*
 * Drives the utility's web update from the click on Command5 to its end, against small HTTP
 * servers living in the test process. A test builds a TestApp with a filled shop, stores a server
 * address and key in Prefs or lets the form ask for them, opens the form, queues the answers and
 * clicks. The queue must be filled before the click, because the questions are answered during it
 * and the results are read straight after it. The outcome is judged by the order of the message
 * numbers, the paths the server was asked for, and the files left in the folder. Where a Shop
 * snapshot is compared, it is taken after the settings are written, since Prefs is part of it.
 */
#include "UtilityFixture.h"
#include "WebUpdateFixture.h"

#include "support/TestRegistry.h"
#include "core/data/LanguageTexts.h"
#include "utility/WebUpdate.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace qv;
using namespace utiltest;

namespace {

// A server that answers every request with `head` and then sends its body one byte every
// `everyMs`, for at most `forMs`: the server that keeps a download waiting.
class TrickleServer : public QObject
{
public:
    // The head and the timings are captured by value, because connections arrive long after the
    // constructor's arguments are gone. The server shares the thread of the test, so bytes flow
    // only while an event loop runs there.
    TrickleServer(const QByteArray& head, int everyMs, int forMs)
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
        connect(&m_server, &QTcpServer::newConnection, this, [this, head, everyMs, forMs] {
            // Takes whatever connections are waiting, so that none is left over if several came in
            // before this ran.
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                // The socket starts as a child of m_server; as a child of this object it lives
                // until the base class destructor instead.
                s->setParent(this);
                // The head goes out without the request being read, so the path asked for makes no
                // difference.
                s->write(head);
                auto* timer = new QTimer(s);
                auto* age = new QElapsedTimer;
                age->start();
                // The lambda holds a pointer to the clock, so each tick measures from the same
                // start.
                connect(timer, &QTimer::timeout, s, [s, timer, age, forMs] {
                    // With a tick every 300 ms and a limit of 8000, the 26th tick (7800 ms) still
                    // sends a byte and the 27th (8100 ms) ends the connection.
                    if (age->elapsed() > forMs) {
                        // The timer stops before the clock is deleted; a later tick would read
                        // freed memory.
                        timer->stop();
                        delete age;
                        s->disconnectFromHost();
                        return;
                    }
                    s->write("x");
                });
                timer->start(everyMs);
            }
        });
    }
    // Listening on port 0 lets the system choose the port, so the address is known only once the
    // constructor has run. It has no slash at its end.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

// The widgets that must be usable again after a refused update; refusedUpdateStartsNothing checks
// each of them.
QList<QWidget*> controls(Form1& f)
{
    return {f.Text1, f.Command1, f.Command2, f.Command3, f.Command4, f.Command5, f.Command6, f.Command8,
            f.Check1, f.Check2, f.Check4, f.Check6, f.Check8, f.Check9, f.Check3, f.Check11, f.Check10};
}

// The contents of four data files at the moment of construction. Later changes to the files do not
// reach it, so one taken before the click can be compared with one taken after it.
struct Shop
{
    QMap<QString, QList<QVariantMap>> stock, customers, sales, prefs;
    explicit Shop(qvtest::TestApp& t)
        : stock(contents(t, DataFile::Stock))
        , customers(contents(t, DataFile::Customer))
        , sales(contents(t, DataFile::Sales))
        , prefs(contents(t, DataFile::Prefs))
    {}
    // Rows are compared as lists, so the same rows in another order count as a difference.
    bool operator==(const Shop& o) const
    {
        return stock == o.stock && customers == o.customers && sales == o.sales && prefs == o.prefs;
    }
};

} // namespace

// In these tests message 2119 comes first, and the numbers after it tell how far the update got:
// 1364, 1362 and 1363 for a finished one, 2321 in place of 1363 when the updater fails, 1271 when
// the download or its check is refused, and 2122 or 2318 when it stops before fetching. Qt Test
// pairs a slot with the one of the same name ending in _data and runs it once for each row.
class WebUpdateTest : public QObject
{
    Q_OBJECT

private slots:
    // The full run, with the variants the other tests leave out: a Base64 signature, and a slash
    // at the end of both the server address and the folder typed.
    void signedUpdaterRunsAndTheDataStays()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        fillShop(t);
        KeyPair keys;
        UpdateServer server;
        serveSigned(server, keys, updaterScript(0), true);
        // The address ends in a slash here, yet the path expected below is "/pub/qvupdate", so
        // joining the two must not double it.
        configure(t, server.base() + QStringLiteral("/"), keys.publicKey);
        // Left by an earlier update: must not come back.
        QDir().mkpath(t.path(QStringLiteral("WebUpdateBackup")));
        QFile stale(t.path(QStringLiteral("WebUpdateBackup/Stale.txt")));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        // Taken after configure, which writes to Prefs; taken earlier, it would differ from the
        // later snapshot.
        const Shop before(t);

        Form1& f = openUtility(t, t.path(QStringLiteral("elsewhere")));
        // Messages from the opening of the window must not count among those compared below.
        t.dialogs().clear();
        t.dialogs().inputs.enqueue(t.folder() + QStringLiteral("/"));
        QTest::mouseClick(f.Command5, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2119, 1364, 1362, 1363}));
        // The server notes paths in the order they come: the updater first, then its signature,
        // and each of them once.
        QCOMPARE(server.requested, (QStringList{QStringLiteral("/pub/qvupdate"), QStringLiteral("/pub/qvupdate.sig")}));

        // The updater ran in the program folder and was handed it as its argument.
        QFile ran(t.path(QStringLiteral("updater-ran")));
        QVERIFY(ran.open(QIODevice::ReadOnly));
        // The script writes its first argument without a newline, so the file must equal the
        // folder exactly, without the slash that was typed.
        QCOMPARE(QString::fromUtf8(ran.readAll()), t.folder());
        // A download carries no file permissions, so the right to execute must have been set after
        // it was written.
        QVERIFY(QFileInfo(t.path(QStringLiteral("qvupdate"))).isExecutable());

        QVERIFY(Shop(t) == before);
        QVERIFY(QFileInfo::exists(t.path(QStringLiteral("WebUpdateBackup/Stock.db"))));
        // The restore that ends the update kept the data as it was beforehand.
        const QStringList kept = QDir(t.path(QStringLiteral("AutoBackup"))).entryList({QStringLiteral("BeforeRestore-*")}, QDir::Dirs);
        // A wrong count ends the test here, so first() below is not called on an empty list.
        QCOMPARE(kept.size(), 1);
        QVERIFY(QFileInfo::exists(t.path(QStringLiteral("AutoBackup/%1/Stock.db").arg(kept.first()))));
        // The language files installed at the start are in the safety copy along with the data.
        QVERIFY(QFileInfo::exists(t.path(QStringLiteral("WebUpdateBackup/English.txt"))));
        QVERIFY(!QFileInfo::exists(t.path(QStringLiteral("WebUpdateBackup/Stale.txt"))));
        // After a finished update the form closes; after a refused or failed one it stays visible.
        QCOMPARE(f.WebUpdate, 0);
        QVERIFY(!f.isVisible());
        QCOMPARE(Maintenance::withSeparator(Form1::readBUPath(t.path(QStringLiteral("BUPath")))),
                 QDir(t.folder()).filePath(QStringLiteral("WebUpdateBackup/")));
    }

    // The folder typed at the question must be this data folder: another shop's folder
    // would have its data restored over this shop.
    void anotherShopsFolderIsRefused()
    {
        // Two shops, each with its own folder. Server, key and signature all match, so the folder
        // typed is the one thing that can cause the refusal.
        qvtest::TestApp t;
        t.installLanguageFiles();
        fillShop(t);
        qvtest::TestApp other;
        other.addItem({{QStringLiteral("Item"), QStringLiteral("Not ours")}});
        KeyPair keys;
        UpdateServer server;
        serveSigned(server, keys, updaterScript(0));
        configure(t, server.base(), keys.publicKey);
        const Shop before(t);
        const Shop otherBefore(other);

        Form1& f = openUtility(t, t.path(QStringLiteral("elsewhere")));
        t.dialogs().clear();
        t.dialogs().inputs.enqueue(other.folder());
        QTest::mouseClick(f.Command5, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2119, 2122}));
        const QString text = t.dialogs().calls.last().message.text;
        QVERIFY2(text.contains(t.app().text(2334)) && text.contains(QDir::toNativeSeparators(t.folder())), qPrintable(text));
        // The folder is judged before anything is fetched.
        QVERIFY(server.requested.isEmpty());
        QVERIFY(Shop(t) == before);
        QVERIFY(Shop(other) == otherBefore);
        QVERIFY(!QFileInfo::exists(other.path(QStringLiteral("WebUpdateBackup"))));
        QVERIFY(!QFileInfo::exists(other.path(QStringLiteral("updater-ran"))));
        QCOMPARE(f.WebUpdate, 0);
        QVERIFY(f.Command5->isEnabled());
    }

    // A server that sends a byte now and then, or announces more than an updater can be,
    // is given up with a message that says why, in the shop's language; nothing is
    // written or run.
    void slowOrEndlessDownloadIsGivenUp_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("reason"); // the language text that says why
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("why"); // the English of it, under English
        // At a byte every 300 ms these 200000 bytes would take 60000 seconds, more than 16 hours.
        const QByteArray slow("HTTP/1.1 200 OK\r\nContent-Length: 200000\r\n\r\n");
        // 1099511627776 is 2 to the 40th. The bytes come as slowly as in the other rows, but the
        // reason expected is the size (2525), not the time (2524).
        const QByteArray huge("HTTP/1.1 200 OK\r\nContent-Length: 1099511627776\r\n\r\n");
        // Without a Content-Length the body lasts until the connection closes, so there is no
        // announced size to refuse.
        const QByteArray endless("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        QTest::newRow("a byte every 300 ms") << slow << 2524 << QString() << "did not end within";
        QTest::newRow("a terabyte announced") << huge << 2525 << QString() << "larger than";
        QTest::newRow("no end announced") << endless << 2524 << QString() << "did not end within";
        // The rows in another language leave `why` empty, since the English words would not be
        // found in their message.
        QTest::newRow("German: a byte every 300 ms") << slow << 2524 << "German" << QString();
        QTest::newRow("German: a terabyte announced") << huge << 2525 << "German" << QString();
        QTest::newRow("Spanish: no end announced") << endless << 2524 << "Spanish" << QString();
    }
    void slowOrEndlessDownloadIsGivenUp()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, reason);
        QFETCH(QString, language);
        QFETCH(QString, why);
        qvtest::TestApp t;
        fillShop(t);
        if (!language.isEmpty())
            t.chooseLanguage(language);
        KeyPair keys;
        // The server goes on for 8 seconds, longer than the 6 allowed below, so the test cannot
        // pass merely because the server stopped.
        TrickleServer server(head, 300, 8000);
        configure(t, server.base(), keys.publicKey);
        const Shop before(t);
        Form1& f = openUtility(t, t.path(QStringLiteral("elsewhere")));
        f.updateTimeoutMs = 1000; // each byte comes well within it
        // The limit on the whole download. Gaps of 300 ms never reach the first limit, so this one
        // must end the wait, after about six bytes. The message gives it in seconds, as 2.
        f.updateDeadlineMs = 2000;
        t.dialogs().clear();
        t.dialogs().inputs.enqueue(t.folder());
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(f.Command5, Qt::LeftButton);
        QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2119, 1271}));
        const QString text = t.dialogs().calls.last().message.text;
        const QString address = WebUpdate::addressOf(server.base(), WebUpdate::updaterName()).toString();
        // Both texts name the address first; 2524 then takes the seconds waited and 2525 the
        // largest size allowed.
        const QString said = reason == 2524 ? t.app().text(reason).arg(address).arg(2)
                                            : t.app().text(reason).arg(address).arg(WebUpdate::MaximumUpdaterSize);
        QCOMPARE(text, t.app().text(1271) + QStringLiteral("\n\n") + said);
        // In another language the text must differ from the built-in English, so a missing
        // translation that fell back to it would fail here.
        if (language.isEmpty())
            QVERIFY2(text.contains(why), qPrintable(text));
        else
            QVERIFY2(t.app().text(reason) != LanguageTexts::builtInText(reason), qPrintable(text));
        QVERIFY(!QFileInfo::exists(t.path(QStringLiteral("qvupdate"))));
        QVERIFY(Shop(t) == before);
        QVERIFY(f.Command5->isEnabled());
    }

    // A shop whose server and key are not set is asked for them; the key's fingerprint is
    // shown to compare, and only a confirmed pair is stored and used.
    void serverAndKeyAreAskedForAndStored_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("fingerprint confirmed") << true;
        QTest::newRow("fingerprint refused") << false;
    }
    void serverAndKeyAreAskedForAndStored()
    {
        QFETCH(bool, confirm);
        qvtest::TestApp t;
        t.installLanguageFiles();
        fillShop(t);
        KeyPair keys;
        UpdateServer server;
        serveSigned(server, keys, updaterScript(0));
        // configure is not called in this test, so the form has to ask. The key is typed as hex,
        // the form in which configure stores it elsewhere.
        const QString key = QString::fromLatin1(keys.publicKey.toHex());
        Form1& f = openUtility(t, t.path(QStringLiteral("elsewhere")));
        t.dialogs().clear();
        t.dialogs().inputs.enqueue(t.folder());
        // The answers are taken in the order queued: folder, server, key.
        t.dialogs().inputs.enqueue(server.base());
        t.dialogs().inputs.enqueue(key);
        t.dialogs().answers.enqueue(Answer::Yes); // 2119
        // This one answers message 2337, which shows the fingerprint.
        t.dialogs().answers.enqueue(confirm ? Answer::Yes : Answer::No);
        QTest::mouseClick(f.Command5, Qt::LeftButton);
        const QVariantMap stored = t.row(DataFile::Prefs, QStringLiteral("WebUpdate"));
        if (confirm) {
            QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2119, 2337, 1364, 1362, 1363}));
            QCOMPARE(stored.value(QStringLiteral("UpdateServer")).toString(), server.base());
            QCOMPARE(stored.value(QStringLiteral("UpdateKey")).toString(), key);
            QVERIFY(QFileInfo::exists(t.path(QStringLiteral("updater-ran"))));
        } else {
            // A refusal leaves both settings empty and the server unasked, although address and
            // key had been typed.
            QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2119, 2337, 1271}));
            QCOMPARE(stored.value(QStringLiteral("UpdateServer")).toString(), QString());
            QCOMPARE(stored.value(QStringLiteral("UpdateKey")).toString(), QString());
            QVERIFY(server.requested.isEmpty());
        }
        // Stays empty if 2337 was never shown, and the check of its text below then fails.
        QString asked;
        for (const ScriptedDialogs::Call& c : t.dialogs().calls) {
            if (c.kind == ScriptedDialogs::Call::Show && c.message.number == 2337)
                asked = c.message.text;
        }
        const QString fingerprint = WebUpdate::keyFingerprint(key);
        // The length is checked first because an empty fingerprint would be found in any text.
        QCOMPARE(fingerprint.size(), 39);
        QVERIFY2(asked.contains(fingerprint), qPrintable(asked));
    }

    // Each row spoils one thing in a set-up that would otherwise work. Where the reason is 0, only
    // the message numbers are compared.
    void refusedUpdateStartsNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("reason"); // the language text that says why; 0: told by the download
        QTest::newRow("signed by another key") << QStringLiteral("other key") << 2547;
        QTest::newRow("changed after signing") << QStringLiteral("changed") << 2547;
        QTest::newRow("no signature on the server") << QStringLiteral("no signature") << 0;
        QTest::newRow("updater missing") << QStringLiteral("missing") << 0;
        // Correctly signed, so its size alone is the ground for refusal: 100000 bytes is still too
        // short.
        QTest::newRow("exactly 100000 bytes") << QStringLiteral("short") << 0;
        QTest::newRow("no trusted key set") << QStringLiteral("no key") << 2319;
        QTest::newRow("server not there") << QStringLiteral("no server") << 0;
    }
    void refusedUpdateStartsNothing()
    {
        QFETCH(QString, kind);
        QFETCH(int, reason);
        qvtest::TestApp t;
        t.installLanguageFiles();
        fillShop(t);
        KeyPair keys;
        KeyPair other;
        UpdateServer server;
        QByteArray updater = updaterScript(0, kind == QLatin1String("short") ? 100000 : 150000);
        // Makes sure the padding gave the size wanted: exactly 100000 bytes in the "short" row and
        // in no other.
        QCOMPARE(updater.size() == 100000, kind == QLatin1String("short"));
        // Signed before the change below, so in the "changed" row the signature belongs to the
        // earlier content.
        QByteArray signature = (kind == QLatin1String("other key") ? other : keys).sign(updater);
        // The byte before the final newline is padding inside a shell comment. The script would
        // run just the same, so only the signature can reveal the change.
        if (kind == QLatin1String("changed"))
            updater[updater.size() - 2] = 'y';
        if (kind != QLatin1String("missing"))
            server.files.insert(QStringLiteral("/pub/qvupdate"), updater);
        if (kind != QLatin1String("no signature"))
            server.files.insert(QStringLiteral("/pub/qvupdate.sig"), signature);
        QString base = server.base();
        // The listener closes at the end of this block, which leaves a port number that was free a
        // moment ago and on which nothing answers.
        if (kind == QLatin1String("no server")) {
            QTcpServer gone;
            QVERIFY(gone.listen(QHostAddress::LocalHost, 0));
            base = QStringLiteral("http://127.0.0.1:%1").arg(gone.serverPort());
        }
        configure(t, base, kind == QLatin1String("no key") ? QByteArray() : keys.publicKey);
        const Shop before(t);

        Form1& f = openUtility(t, t.path(QStringLiteral("elsewhere")));
        t.dialogs().clear();
        t.dialogs().inputs.enqueue(t.folder());
        QTest::mouseClick(f.Command5, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2119, 1271}));
        if (reason)
            QCOMPARE(t.dialogs().calls.last().message.text, t.app().text(1271) + QStringLiteral("\n\n") + t.app().text(reason));
        QVERIFY(!QFileInfo::exists(t.path(QStringLiteral("qvupdate"))));
        QVERIFY(!QFileInfo::exists(t.path(QStringLiteral("updater-ran"))));
        QVERIFY(Shop(t) == before);
        // From here on the form must be as it was before the click: still open, its controls
        // enabled and Frame1 hidden.
        QCOMPARE(f.WebUpdate, 0);
        QVERIFY(f.isVisible());
        for (QWidget* w : controls(f))
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(f.Frame1->isHidden());
        // The restore that follows is an ordinary one again, with its questions: of the
        // station's own files (a shop with its server has its shared data back from a backup
        // of the server, which the update's safety copy is not).
        for (QCheckBox* shared : {f.Check1, f.Check2, f.Check4, f.Check6, f.Check9})
            shared->setChecked(false);
        t.dialogs().clear();
        t.dialogs().answers.enqueue(Answer::Ok);
        t.dialogs().answers.enqueue(Answer::No);
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        // The restore at the end of a finished update shows neither 2081 nor 2082. Their
        // appearance here proves that the refused update did not leave the form in its update
        // state.
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2081, 2082, 2084}));
    }

    // The signature is right, so the updater does run; its exit code 3 must turn the closing
    // message into 2321, which quotes the number.
    void failingUpdaterIsReportedNotFinished()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        fillShop(t);
        KeyPair keys;
        UpdateServer server;
        serveSigned(server, keys, updaterScript(3));
        configure(t, server.base(), keys.publicKey);
        const Shop before(t);
        Form1& f = openUtility(t, t.path(QStringLiteral("elsewhere")));
        t.dialogs().clear();
        t.dialogs().inputs.enqueue(t.folder());
        QTest::mouseClick(f.Command5, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2119, 1364, 1362, 2321}));
        QVERIFY(t.dialogs().calls.last().message.text.contains(QLatin1String(" 3")));
        // The script writes this file before it exits, so it proves the updater ran in spite of
        // its failure.
        QVERIFY(QFileInfo::exists(t.path(QStringLiteral("updater-ran"))));
        QVERIFY(Shop(t) == before);
        QVERIFY(f.isVisible());
        QVERIFY(f.Command5->isEnabled());
        QCOMPARE(f.WebUpdate, 0);
    }

    void stopsBeforeFetchingWhenNothingCanBeKept_data()
    {
        QTest::addColumn<bool>("cancelFolder");
        QTest::addColumn<bool>("folderBlocked"); // a file stands where the safety copy goes
        QTest::addColumn<QString>("language");
        QTest::newRow("folder question cancelled") << true << false << QString();
        // Neither flag is set: the damaged Constant.db written below is what stops this row.
        QTest::newRow("a data file cannot be copied") << false << false << QString();
        QTest::newRow("the safety folder cannot be made") << false << true << QString();
        QTest::newRow("German: the safety folder cannot be made") << false << true << "German";
    }
    // The server is given no files, because a run that stops in time never asks for one.
    void stopsBeforeFetchingWhenNothingCanBeKept()
    {
        QFETCH(bool, cancelFolder);
        QFETCH(bool, folderBlocked);
        QFETCH(QString, language);
        qvtest::TestApp t;
        fillShop(t);
        if (!language.isEmpty())
            t.chooseLanguage(language);
        const QString safety = t.path(QStringLiteral("WebUpdateBackup"));
        // A plain file under that name keeps a folder from being made there.
        if (folderBlocked)
            writeFile(safety, "not a folder");
        KeyPair keys;
        UpdateServer server;
        configure(t, server.base(), keys.publicKey);
        // A damaged settings file of an older version still lies in the program folder.
        QFile broken(t.path(QStringLiteral("Constant.db")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(4096, 'z'));
        broken.close();
        Form1& f = openUtility(t, t.path(QStringLiteral("elsewhere")));
        t.dialogs().clear();
        // An empty optional stands for the question being cancelled.
        if (cancelFolder)
            t.dialogs().inputs.enqueue(std::nullopt);
        else
            t.dialogs().inputs.enqueue(t.folder());
        QTest::mouseClick(f.Command5, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2119, cancelFolder ? 2122 : 2318}));
        // Constant.db is damaged in this row too, but the message names the safety folder, so the
        // folder is tried before the files are copied.
        if (folderBlocked)
            QCOMPARE(t.dialogs().calls.last().message.text,
                     t.app().text(2318) + QLatin1Char('\n') + t.app().text(2522).arg(safety));
        else if (!cancelFolder)
            QVERIFY(t.dialogs().calls.last().message.text.contains(QLatin1String("Constant.db")));
        // Checks both directions at once: without a language the text is the built-in one, and in
        // German it must differ from it.
        QCOMPARE(t.app().text(2318) == LanguageTexts::builtInText(2318), language.isEmpty());
        QVERIFY(server.requested.isEmpty());
        QCOMPARE(f.WebUpdate, 0);
        QVERIFY(f.Command1->isEnabled());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included after its
// definition.
QV_TEST(WebUpdateTest)
#include "WebUpdateTest.moc"
