/*
 * Drives the start-up window through its boxes and buttons and checks where each choice leads.
 * Command1 takes it from the Access stage to the Waiting stage; from there Command4 starts on this
 * computer's files, Command5 connects to a server folder and Command3 launches the Utility. A
 * refusal leaves the window in Waiting, so several tests press one button after another on the
 * same window. Outcomes are read from RuntimeState, from the Global record in Prefs and from the
 * message numbers the test dialogs recorded. Server tests use a second temporary folder with its
 * own Prefs, which must be set up before the window connects.
 */
#include "shell/Form3.h"
#include "core/Language.h"
#include "core/Passwords.h"
#include "core/data/DataFiles.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/data/UtilityBusy.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/Touch2LB.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

namespace {

// Sets the busy flag, column N6 of the Global record, in the station's own Prefs. The flag is half
// of what a running Utility shows: a test that needs the buttons refused also holds a
// UtilityBusy::RunningMark.
void setUtilityBusy(qvtest::TestApp& t, int value)
{
    t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global\" SET \"N6\" = ?"), {value});
}

// Writes a flag file in the exact layout the tests compare against: a leading space, the digit and
// CR LF. The file is opened without QIODevice::Text, so the bytes go out unchanged on every
// platform. A failed open marks the test as failed, but QVERIFY returns from this helper and not
// from its caller.
void writeFlag(const QString& path, int value)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(value ? " 1\r\n" : " 0\r\n");
}

// Gives the raw bytes, line ending included. A file that cannot be opened gives an empty array,
// which matches neither expected flag text, so a missing file shows up as a failed comparison.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A second folder standing for the server, with its own Prefs.db.
struct Server
{
    // The folder is deleted together with this object. Tests declare the Server before their
    // TestApp, so the app is destroyed first and the folder outlives its connections.
    QTemporaryDir dir;
    Server()
    {
        // Asking for the local Prefs file is what puts a database in the folder, and closeAll ends
        // this connection before the app under test opens the same file.
        DataFiles files(dir.path());
        files.local(DataFile::Prefs);
        files.closeAll();
    }

    // A field of the server's shop record set, as the server's own station left it.
    void storeGlobal(const char* field, const QVariant& value)
    {
        // Opens and closes its own DataFiles, so no connection to the server's file stays behind
        // when the station connects. The column name is put into the SQL text because a
        // placeholder can stand for a value but not for an identifier; the value itself is bound.
        DataFiles files(dir.path());
        const QString sql = QStringLiteral("UPDATE \"Global\" SET \"%1\" = ?").arg(QLatin1String(field));
        files.local(DataFile::Prefs).exec(sql, {value});
        files.closeAll();
    }
};

// Sets the folder Remote will connect to and stores it with the Local group of settings. Tests
// call it before the window is shown, and a test that leaves it out gets message 2477 at Remote.
void pointPrefsAt(App& app, const QString& folder)
{
    app.settings().setValue(QStringLiteral("RemotePrefsFolder"), folder);
    app.settings().store(QStringLiteral("Local"));
}

} // namespace

// Qt Test runs a slot named like another one plus _data first, then runs the test once for each
// row it added. Every run builds a fresh TestApp, so no row sees settings or flags left by
// another.
class Form3Test : public QObject
{
    Q_OBJECT

private slots:
    // The colour box chooses the colour or the plain screens, the large-button setting
    // their size.
    void localOpensTheChosenTouchScreen_data()
    {
        // The four rows are the full set of combinations. For example, largeButtons true with
        // colour false must open Touch1LB: colour picks between Touch1 and Touch2, and large
        // buttons add the LB ending.
        QTest::addColumn<bool>("largeButtons");
        QTest::addColumn<bool>("colour");
        QTest::addColumn<QString>("screen");
        QTest::newRow("colour, standard") << false << true << "Touch2";
        QTest::newRow("colour, large buttons") << true << true << "Touch2LB";
        QTest::newRow("plain, standard") << false << false << "Touch1";
        QTest::newRow("plain, large buttons") << true << false << "Touch1LB";
    }

    void localOpensTheChosenTouchScreen()
    {
        QFETCH(bool, largeButtons);
        QFETCH(bool, colour);
        QFETCH(QString, screen);
        qvtest::TestApp t;
        t.installLanguageFiles();
        // The colour choice is held in two places, one setting stored with Global3 and one with
        // Local. Both get the row's value, and both are stored before the window is shown.
        t.app().settings().setValue(QStringLiteral("UseLargeButtons"), largeButtons);
        t.app().settings().setValue(QStringLiteral("AllowColourButtons"), colour);
        t.app().settings().store(QStringLiteral("Global3"));
        t.app().settings().setValue(QStringLiteral("ColourTouchScreenOn"), colour);
        t.app().settings().store(QStringLiteral("Local"));
        Form3& f = qvtest::showStartUp(t.app());
        QCOMPARE(f.stage(), Form3::Stage::Access);
        // isHidden tells whether the frame itself was hidden, whatever the state of its parents,
        // so the check does not depend on the window being on screen.
        QVERIFY(f.Frame1->isHidden());
        f.Command1_Click();
        QCOMPARE(f.stage(), Form3::Stage::Waiting);
        QVERIFY(!f.Frame1->isHidden());
        QCOMPARE(t.app().state().LogInPending, qint16(1));

        QTest::mouseClick(f.Command4, Qt::LeftButton);
        // From here on the test reads the state and not the window, because a successful start
        // unloads Form3, as checked below; f must not be used after the click.
        RuntimeState& s = t.app().state();
        QVERIFY(s.ActiveTouchScreen);
        QCOMPARE(s.ActiveTouchScreen->objectName(), screen);
        QVERIFY(s.ActiveTouchScreen->isVisible());
        QCOMPARE(s.RemoteDataInUse, qint16(0));
        QCOMPARE(s.RemotePathsInUse, qint16(0));
        QCOMPARE(s.SaleScreenReturnedFlag, qint16(1));
        QCOMPARE(s.FlagFilePath1, t.path(QStringLiteral("FlagN1.txt")));
        // 1261 is the question about flags left set. No flag file was written in this test, so it
        // must not be asked. Other notices may still appear, which is why the list is searched and
        // not compared as a whole.
        QVERIFY(!t.dialogs().messageNumbers().contains(1261));
        QVERIFY(!t.app().isLoaded<Form3>());
        qvtest::flushDeletes();
    }

    // The start screen says only what holds here: the word size of this build, a colour
    // screen that needs nothing more, and a download only where the web update can
    // install one (it holds the key its updates are signed with).
    void startScreenSaysWhatThisBuildIs_data()
    {
        // The update key decides which pair of lines is expected: an empty one gives 2440 and
        // 2441, one that holds text gives 614 and 615. Running both cases in two languages shows
        // that the choice does not depend on the language.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("updateKey");
        QTest::addColumn<int>("firstUpdateLine");
        QTest::addColumn<int>("secondUpdateLine");
        QTest::newRow("built-in, no key") << QStringLiteral("English Default") << QString() << 2440 << 2441;
        QTest::newRow("built-in, key") << QStringLiteral("English Default")
                                       << QStringLiteral("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a")
                                       << 614 << 615;
        QTest::newRow("French, no key") << QStringLiteral("French") << QString() << 2440 << 2441;
        // The key here is plain words, so this row also shows that the screen asks whether a key
        // is present and not whether it is well formed.
        QTest::newRow("French, key") << QStringLiteral("French") << QStringLiteral("a key") << 614 << 615;
    }

    void startScreenSaysWhatThisBuildIs()
    {
        QFETCH(QString, language);
        QFETCH(QString, updateKey);
        QFETCH(int, firstUpdateLine);
        QFETCH(int, secondUpdateLine);
        qvtest::TestApp t;
        t.installLanguageFiles();
        // Language and key are written straight to the database, so this has to happen before
        // SelectLanguage and before the window is built, or the labels would be filled from the
        // old values.
        t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global3\" SET \"Group07\" = ?"), {language});
        t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"WebUpdate\" SET \"UpdateKey\" = ?"), {updateKey});
        SelectLanguage(t.app());
        // Without this check a failed language change could go unseen: the comparisons below take
        // their expected text from the same app and would agree in whatever language it had stayed
        // in.
        QCOMPARE(t.app().state().LanguageInUse, language);
        Form3& f = qvtest::showStartUp(t.app());

        const QString wordSize = QString::number(QSysInfo::WordSize);
        const QString multiUser = f.findChild<QLabel*>(QStringLiteral("Label5"))->text();
        QCOMPARE(multiUser, t.app().text(612).arg(wordSize));
        // The comparison above would also hold if text 612 had no place for the number, since arg
        // would then leave both sides alike. Looking for the number itself and for a leftover
        // percent sign closes that gap; on a 64-bit build the label must contain 64.
        QVERIFY2(multiUser.contains(wordSize) && !multiUser.contains(u'%'), qPrintable(multiUser));
        QCOMPARE(f.findChild<QLabel*>(QStringLiteral("Label18"))->text(), t.app().text(firstUpdateLine));
        QCOMPARE(f.findChild<QLabel*>(QStringLiteral("Label19"))->text(), t.app().text(secondUpdateLine));
        // Two empty texts would compare equal above, so the label must also be shown to hold
        // something.
        QVERIFY(!f.findChild<QLabel*>(QStringLiteral("Label18"))->text().isEmpty());
        QVERIFY(!f.Check3->text().contains(QStringLiteral("Office")));
        for (QLabel* label : f.findChildren<QLabel*>())
            QVERIFY2(!label->text().contains(QStringLiteral("32-bit")) || QSysInfo::WordSize == 32,
                     qPrintable(label->text()));
        f.Command1_Click();
        f.Command4_Click();
        qvtest::flushDeletes();
    }

    void okRunsByItselfWithoutAccessPassword()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        // The form is fetched directly and not through showStartUp, because the delay has to be
        // set before the window is shown. QTRY_COMPARE then keeps the event loop running until the
        // timer has pressed OK, 50 ms later, or its own time limit is reached.
        Form3& f = t.app().form<Form3>();
        f.setAutoOkDelay(50);
        t.app().show(f);
        QTRY_COMPARE(f.stage(), Form3::Stage::Waiting);
        f.Command4_Click();
        qvtest::flushDeletes();
    }

    void utilityInUseRefusesLocalRemoteAndImport()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        Form3& f = qvtest::showStartUp(t.app());
        bool started = false;
        // Replaces the real launch with a stub that records the call and reports success. If
        // Import got past the busy check, started would be true and the test would fail.
        f.startUtility = [&](App&) { return started = true; };
        f.Command1_Click();
        // The flag and the running mark are set after OK, so it is the three buttons themselves
        // that have to look for a Utility, each at the moment it is pressed.
        setUtilityBusy(t, 1);
        auto running = std::make_unique<UtilityBusy::RunningMark>(t.folder()); // a Utility runs here
        f.Command4_Click();
        f.Command5_Click();
        f.Command3_Click();
        // One 1359 for each of Local, Remote and Import, with the window still waiting after the
        // third.
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{1359, 1359, 1359}));
        QCOMPARE(f.stage(), Form3::Stage::Waiting);
        QVERIFY(!started);
        QVERIFY(!t.app().state().ActiveTouchScreen);

        // Utility closes and clears the flag: Local goes through.
        setUtilityBusy(t, 0);
        // The mark is dropped as well as the flag, as when a Utility really ends, and the same
        // window then accepts Local without being reopened.
        running.reset();
        f.Command4_Click();
        QVERIFY(t.app().state().ActiveTouchScreen);
        qvtest::flushDeletes();
    }

    void importMarksTheUtilityBusy()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        Form3& f = qvtest::showStartUp(t.app());
        int starts = 0;
        // Declared outside the stub so that the mark outlives the launch call. The Utility then
        // still counts as running when Command4 is pressed, and Local is refused with 1359.
        std::unique_ptr<UtilityBusy::RunningMark> running;
        f.startUtility = [&](App& a) {
            running = std::make_unique<UtilityBusy::RunningMark>(a.dataFolder());
            // The comma operator counts the launch first and then returns true, which tells the
            // window that the Utility started.
            return ++starts, true;
        };
        f.Command1_Click();
        f.Command3_Click();
        QCOMPARE(starts, 1);
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("Global")).value(QStringLiteral("N6")).toInt(), 1);
        f.Command4_Click();
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1359});

        // A Utility that cannot start must not leave the flag set.
        setUtilityBusy(t, 0);
        // The mark from the first launch is still held, yet with the flag back at 0 Import gets as
        // far as the launcher. It sets the flag, sees the launch fail, and must put the flag back
        // to 0 and report 2533; Local then goes through.
        f.startUtility = [](App&) { return false; };
        f.Command3_Click();
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("Global")).value(QStringLiteral("N6")).toInt(), 0);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{1359, 2533}));
        f.Command4_Click();
        qvtest::flushDeletes();
    }

    void accessPasswordIsChecked_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right") << "Open Sesame" << true;
        QTest::newRow("wrong case") << "open sesame" << false;
        QTest::newRow("empty") << "" << false;
        // A marker, not the text typed. The table is filled before any password has been stored,
        // so the test swaps in the real hash once it exists.
        QTest::newRow("the stored hash") << "=hash" << false;
    }

    void accessPasswordIsChecked()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        qvtest::TestApp t;
        t.installLanguageFiles();
        storePassword(t.app(), StoredPassword::Access, QStringLiteral("Open Sesame"));
        t.app().settings().setValue(QStringLiteral("RequireAccessPassword"), true);
        t.app().settings().store(QStringLiteral("Global3"));
        // Typing the stored text itself must be refused like any wrong password; otherwise anyone
        // able to read the settings could log in with what is stored there.
        if (typed == QLatin1String("=hash"))
            typed = storedPassword(t.app(), StoredPassword::Access);

        Form3& f = qvtest::showStartUp(t.app());
        QVERIFY(!f.Text1->isHidden());
        QCOMPARE(f.Text1->echoMode(), QLineEdit::Password);
        QTest::keyClicks(f.Text1, typed);
        // Return in the password box does the work of the OK button, so this path is tested
        // without a click on Command1.
        QTest::keyClick(f.Text1, Qt::Key_Return);
        if (accepted) {
            QCOMPARE(f.stage(), Form3::Stage::Waiting);
            QVERIFY(t.dialogs().messageNumbers().isEmpty());
        } else {
            // A refusal shows 1242 once and keeps the window in the Access stage with the frame of
            // start buttons hidden.
            QCOMPARE(f.stage(), Form3::Stage::Access);
            QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1242});
            QVERIFY(f.Frame1->isHidden());
        }
    }

    void codeWordRevealsTheAccountingOption()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        Form3& f = qvtest::showStartUp(t.app());
        // No access password is required in this test, but OK still reads the box. setText is used
        // because it works whether or not the box is shown.
        f.Text1->setText(QStringLiteral("VURN"));
        f.Command1_Click();
        QVERIFY(!f.Check2->isHidden());
        QCOMPARE(t.app().state().SageStatusHidden, qint16(0));
    }

    void flagsLeftSetAreOffered_data()
    {
        // The answer travels as an int and is cast back to Answer in the test, so the enum needs
        // no registration as a data column type.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("afterwards");
        QTest::newRow("Yes resets") << int(Answer::Yes) << QByteArray(" 0\r\n");
        QTest::newRow("No keeps") << int(Answer::No) << QByteArray(" 1\r\n");
    }

    void flagsLeftSetAreOffered()
    {
        QFETCH(int, answer);
        QFETCH(QByteArray, afterwards);
        qvtest::TestApp t;
        t.installLanguageFiles();
        // One flag file left at 1 is enough for the question. It has to be on disk before Command4
        // is pressed, because that is where the question comes up.
        writeFlag(t.path(QStringLiteral("FlagN2.txt")), 1);
        Form3& f = qvtest::showStartUp(t.app());
        f.Command1_Click();
        // Queued before the click, since the dialog is answered while Command4_Click is still
        // running.
        t.dialogs().answers.enqueue(Answer(answer));
        f.Command4_Click();
        // The transaction manager comes up next and says once that stock levels are not kept.
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{1261, 1221}));
        // The first recorded call is the flag question. Either answer goes on to the sale screen;
        // Yes puts the file back to 0 and No leaves it as it was.
        QCOMPARE(t.dialogs().calls.first().buttons, Buttons::YesNo);
        QCOMPARE(readFile(t.path(QStringLiteral("FlagN2.txt"))), afterwards);
        QVERIFY(t.app().state().ActiveTouchScreen);
        qvtest::flushDeletes();
    }

    void remoteChecksTheNetworkPassword()
    {
        Server server;
        qvtest::TestApp t;
        t.installLanguageFiles();
        storePassword(t.app(), StoredPassword::Network, QStringLiteral("net-42"));
        pointPrefsAt(t.app(), server.dir.path());
        Form3& f = qvtest::showStartUp(t.app());
        f.Command1_Click();

        // One character off the stored password. The refusal must empty the box, stay in Waiting
        // and leave RemoteChosen at 0, so that the next attempt starts afresh.
        f.Text6->setText(QStringLiteral("net-41"));
        f.Command5_Click();
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1242});
        QVERIFY(f.Text6->text().isEmpty());
        QCOMPARE(f.stage(), Form3::Stage::Waiting);
        QCOMPARE(t.app().state().RemoteChosen, qint16(0));

        // keyClicks adds to what the box holds, so this works because the refusal emptied it;
        // otherwise the text would be net-41net-42. Return in this box acts as the Remote button.
        QTest::keyClicks(f.Text6, QStringLiteral("net-42"));
        QTest::keyClick(f.Text6, Qt::Key_Return);
        RuntimeState& s = t.app().state();
        QCOMPARE(s.RemotePathsInUse, qint16(1));
        QCOMPARE(s.RemoteDataInUse, qint16(1));
        // Once connected, the flag files are looked for in the server's folder and no longer in
        // the station's own.
        QCOMPARE(s.FlagFilePath3, QDir(server.dir.path()).filePath(QStringLiteral("FlagN3.txt")));
        QVERIFY(s.ActiveTouchScreen);
        qvtest::flushDeletes();
    }

    // A server folder mounted so that its locks hold on this computer only is refused at
    // Remote, the message naming the folder and the option; Local still works. A share
    // mounted soundly connects.
    void remoteRefusesAShareWhoseLocksStayHere_data()
    {
        // Each mount text is the end of a mount table line: file system type, source and options.
        // The refused column names the option the message must blame, and an empty one means
        // Remote must connect. The first row carries both nolock and local_lock=all and expects
        // nolock to be named.
        QTest::addColumn<QString>("mount");
        QTest::addColumn<QString>("refused");
        QTest::newRow("nfs nolock") << QStringLiteral("nfs server:/shop rw,vers=3,hard,nolock,proto=tcp,local_lock=all")
                                    << QStringLiteral("nolock");
        QTest::newRow("nfs4 local_lock=all") << QStringLiteral("nfs4 server:/shop rw,vers=4.2,hard,local_lock=all")
                                             << QStringLiteral("local_lock=all");
        QTest::newRow("cifs nobrl") << QStringLiteral("cifs //server/shop rw,vers=3.1.1,soft,serverino,nobrl")
                                    << QStringLiteral("nobrl");
        QTest::newRow("sound nfs4") << QStringLiteral("nfs4 server:/shop rw,vers=4.2,hard,local_lock=none") << QString();
    }

    void remoteRefusesAShareWhoseLocksStayHere()
    {
        QFETCH(QString, mount);
        QFETCH(QString, refused);
        Server server;
        qvtest::TestApp t;
        t.installLanguageFiles();
        pointPrefsAt(t.app(), server.dir.path());
        // The mount table of a machine with the server's folder mounted as the row says.
        const QString folder = QFileInfo(server.dir.path()).canonicalFilePath();
        const QString table = t.path(QStringLiteral("mountinfo"));
        {
            // The inner block closes the file, and so writes it out in full, before the window
            // reads it.
            QFile f(table);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Builds two lines in the layout of Linux's mountinfo: the root file system, then the
            // server's folder as a mount of its own below it. The cifs row ends as "- cifs
            // //server/shop rw,vers=3.1.1,soft,serverino,nobrl". Giving arg both texts at once
            // fills the places in one pass, so a percent sign in the folder's path is not taken
            // for a place.
            f.write(QStringLiteral("22 1 253:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw\n"
                                   "41 22 0:52 / %1 rw,relatime shared:40 - %2\n")
                        .arg(folder, mount)
                        .toLocal8Bit());
        }
        Form3& f = qvtest::showStartUp(t.app());
        // Points the check at the made-up table in place of the system's; it must be set before
        // Remote is pressed.
        f.mountTable = table;
        f.Command1_Click();
        f.Command5_Click();
        RuntimeState& s = t.app().state();
        if (refused.isEmpty()) {
            QCOMPARE(s.RemotePathsInUse, qint16(1));
            QVERIFY(s.ActiveTouchScreen);
            qvtest::flushDeletes();
            return;
        }
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2237});
        const QString said = t.dialogs().calls.first().message.text;
        // The blank before and the colon after make sure the option is named by itself. A message
        // that just quoted the whole option list, where commas surround nolock, would not pass.
        QVERIFY2(said.contains(QLatin1Char(' ') + refused + QLatin1Char(':')) && said.contains(folder), qPrintable(said));
        QCOMPARE(s.RemotePathsInUse, qint16(0));
        QCOMPARE(s.RemoteChosen, qint16(0));
        QCOMPARE(f.stage(), Form3::Stage::Waiting);
        QVERIFY(!s.ActiveTouchScreen);
        // The refusal must leave nothing of the remote choice behind: Local starts on the same
        // window, with its flag files in the station's own folder.
        f.Command4_Click();
        QVERIFY(s.ActiveTouchScreen);
        QCOMPARE(s.RemotePathsInUse, qint16(0));
        QCOMPARE(s.FlagFilePath1, t.path(QStringLiteral("FlagN1.txt")));
        qvtest::flushDeletes();
    }

    void remoteBusyFlagIsReadOnTheServer()
    {
        Server server;
        // The server's flag is at 1, but the test holds no running mark. Remote still opens the
        // sale screen, and 1359 does not appear.
        server.storeGlobal("N6", 1);
        qvtest::TestApp t;
        t.installLanguageFiles();
        pointPrefsAt(t.app(), server.dir.path());
        Form3& f = qvtest::showStartUp(t.app());
        f.Command1_Click();
        f.Command5_Click(); // connects to the server's record
        QVERIFY(t.app().state().ActiveTouchScreen);
        // The local record was never the one marked busy: the only message is the
        // transaction manager's notice that stock levels are not kept.
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1221});
        qvtest::flushDeletes();
    }

    // Remote with no folder on a server set says so and waits: it never runs on this
    // computer's own files under the name Remote. Local (Esc) then starts as usual.
    void remoteWithNoRemoteFolderSaysSo()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        Form3& f = qvtest::showStartUp(t.app());
        f.Command1_Click();
        // pointPrefsAt was not called, so no server folder is set when Remote is pressed.
        QTest::mouseClick(f.Command5, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2477});
        QVERIFY(t.dialogs().calls.last().message.text.contains(QStringLiteral("Networking")));
        // A station of a shop on its database server is sent to the server's tab.
        QVERIFY(t.dialogs().calls.last().message.text.contains(t.app().text(2864)));
        QCOMPARE(f.stage(), Form3::Stage::Waiting);
        RuntimeState& s = t.app().state();
        QCOMPARE(s.RemoteDataInUse, qint16(0));
        QCOMPARE(s.RemotePathsInUse, qint16(0));
        QVERIFY(!s.ActiveTouchScreen);

        // Escape sent to the window itself acts as the Local button.
        QTest::keyClick(&f, Qt::Key_Escape);
        QVERIFY(s.ActiveTouchScreen);
        QCOMPARE(s.RemoteDataInUse, qint16(0));
        qvtest::flushDeletes();
    }

    void unreachableServerFailsAndLocalStillWorks()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        QTemporaryDir gone;
        // A subfolder that was never made inside a real temporary folder, so the path is sure to
        // be missing on any machine.
        const QString missing = gone.path() + QStringLiteral("/no-such-server");
        pointPrefsAt(t.app(), missing);
        Form3& f = qvtest::showStartUp(t.app());
        f.Command1_Click();
        f.Command5_Click();
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1203});
        QCOMPARE(f.stage(), Form3::Stage::Waiting);
        QCOMPARE(t.app().state().RemoteConnectFailed, qint16(1));
        // The failed attempt must not create the folder; an empty Prefs there would make the next
        // attempt look like a good connection.
        QVERIFY(!QFileInfo::exists(missing));
        // A second try must fail in the same way, which shows that the first one did not leave the
        // window half connected.
        f.Command5_Click();
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{1203, 1203}));

        f.Command4_Click();
        QVERIFY(t.app().state().ActiveTouchScreen);
        QCOMPARE(t.app().state().RemotePathsInUse, qint16(0));
        qvtest::flushDeletes();
    }

    void simultaneousTransactionsBoxWritesGlobal()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        Form3& f = qvtest::showStartUp(t.app());
        f.Command1_Click();
        QVERIFY(!f.Check1->isChecked());
        // A value set without the operator's focus is not written.
        f.Check1->setChecked(true);
        // setChecked does not emit clicked, so the handler is called by hand. Without
        // Check1_GotFocus before it, the handler takes the change as one made by the program and
        // YN8 stays 0.
        f.Check1_Click();
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("Global")).value(QStringLiteral("YN8")).toInt(), 0);
        f.Check1->setChecked(false);
        // The same change after the focus handler counts as the operator's and is written at once,
        // before any start button is pressed.
        f.Check1_GotFocus();
        f.Check1->setChecked(true);
        f.Check1_Click();
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("Global")).value(QStringLiteral("YN8")).toInt(), 1);
        f.Command4_Click();
        // Local carries the choice on into the state that the sale screen works with.
        QCOMPARE(t.app().state().SimulTransEnabled, qint16(1));
        QCOMPARE(t.app().state().SimulTransChecked, qint16(1));
        qvtest::flushDeletes();
    }

    // The choice of simultaneous transactions is the one of the Global record the station
    // connects to: the server's after Remote, the local one when the server is out of reach.
    void simultaneousTransactionsFollowTheRecordInUse_data()
    {
        // The two records differ in every row, so a value taken from the wrong one cannot pass
        // unseen. The enabled column equals serverOn when the server is reachable and localOn when
        // it is not: the last row has 1 on the server and 0 here, and expects 0.
        QTest::addColumn<int>("serverOn");
        QTest::addColumn<int>("localOn");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("enabled");
        QTest::newRow("server on, local off") << 1 << 0 << true << 1;
        QTest::newRow("server off, local on") << 0 << 1 << true << 0;
        QTest::newRow("server out of reach, Local") << 1 << 0 << false << 0;
    }

    void simultaneousTransactionsFollowTheRecordInUse()
    {
        QFETCH(int, serverOn);
        QFETCH(int, localOn);
        QFETCH(bool, reachable);
        QFETCH(int, enabled);
        Server server;
        server.storeGlobal("YN8", serverOn);
        qvtest::TestApp t;
        t.installLanguageFiles();
        t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global\" SET \"YN8\" = ?"), {localOn});
        QTemporaryDir gone;
        pointPrefsAt(t.app(), reachable ? server.dir.path() : gone.path() + QStringLiteral("/no-such-server"));
        Form3& f = qvtest::showStartUp(t.app());
        // Before any connection the box shows the local record, whatever the server holds.
        QCOMPARE(f.Check1->isChecked(), localOn == 1);
        f.Command1_Click();
        f.Command5_Click();
        // After a failed Remote the box must still show the local choice, and the start is
        // completed with Local so that the checks below apply to every row.
        if (!reachable) {
            QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1203});
            QCOMPARE(f.Check1->isChecked(), localOn == 1);
            f.Command4_Click();
        }
        RuntimeState& s = t.app().state();
        QVERIFY(s.ActiveTouchScreen);
        QCOMPARE(s.SimulTransEnabled, qint16(enabled));
        QCOMPARE(s.SimulTransChecked, qint16(enabled));
        // Nothing was written by showing the other record's value.
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("Global")).value(QStringLiteral("YN8")).toInt(), localOn);
        qvtest::flushDeletes();
    }

    // A refused network password leaves the server's record alone: the window works on
    // the local record again, for the simultaneous-transactions box and for Import.
    void refusedNetworkPasswordWorksOnTheLocalRecord()
    {
        Server server;
        // The server has the choice on while the local record has it off, so the box tells which
        // record the window is working on.
        server.storeGlobal("YN8", 1);
        qvtest::TestApp t;
        t.installLanguageFiles();
        storePassword(t.app(), StoredPassword::Network, QStringLiteral("net-42"));
        pointPrefsAt(t.app(), server.dir.path());
        Form3& f = qvtest::showStartUp(t.app());
        f.Command1_Click();
        QVERIFY(!f.Check1->isChecked());

        QTest::keyClicks(f.Text6, QStringLiteral("net-41"));
        QTest::mouseClick(f.Command5, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1242});
        QCOMPARE(f.stage(), Form3::Stage::Waiting);
        // The box shows the local choice again.
        QVERIFY(!f.Check1->isChecked());

        // The operator ticks it, then unticks it: the local record follows, the server's
        // keeps its own choice.
        f.Check1_GotFocus();
        // The focus handler is called by hand before each click, because a change without it is
        // not written.
        QTest::mouseClick(f.Check1, Qt::LeftButton);
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("Global")).value(QStringLiteral("YN8")).toInt(), 1);
        f.Check1_GotFocus();
        QTest::mouseClick(f.Check1, Qt::LeftButton);
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("Global")).value(QStringLiteral("YN8")).toInt(), 0);

        // Import marks the local record busy.
        f.startUtility = [](App&) { return true; };
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("Global")).value(QStringLiteral("N6")).toInt(), 1);

        // The server's file is read through a separate DataFiles, so the check does not rely on
        // the connections of the app under test.
        DataFiles files(server.dir.path());
        // The lambda ends the query's life before closeAll closes the connection it uses. With no
        // row the map stays empty and YN8 reads as 0, which fails the check for 1 below.
        const QVariantMap serverGlobal = [&] {
            QSqlQuery q = files.local(DataFile::Prefs).exec(QStringLiteral("SELECT \"YN8\", \"N6\" FROM \"Global\""));
            QVariantMap m;
            if (q.next()) {
                m.insert(QStringLiteral("YN8"), q.value(0));
                m.insert(QStringLiteral("N6"), q.value(1));
            }
            return m;
        }();
        files.closeAll();
        QCOMPARE(serverGlobal.value(QStringLiteral("YN8")).toInt(), 1);
        QCOMPARE(serverGlobal.value(QStringLiteral("N6")).toInt(), 0);
    }

    void changeNetworkPasswordStoresAHash()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        Form3& f = qvtest::showStartUp(t.app());
        f.Command1_Click();
        // Three prompts are answered in order: an empty text first, as no network password has
        // been stored, then the new password twice. They are queued before the click because the
        // prompts open during it.
        t.dialogs().inputs << QString() << QStringLiteral("new-pw") << QStringLiteral("new-pw");
        f.Command6_Click();
        const QString stored = storedPassword(t.app(), StoredPassword::Network);
        // Being a hash is not enough by itself; the next check shows that it is the hash of the
        // password just typed.
        QVERIFY(Passwords::isHash(stored));
        QVERIFY(checkStoredPassword(t.app(), StoredPassword::Network, QStringLiteral("new-pw")));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so moc's result has
// to be included below it for the test to link.
QV_TEST(Form3Test)
#include "Form3Test.moc"
