/*
 * Checks the window where users and their passwords are entered, from typing to logging in.
 * Entries go in through the real boxes, OK stores them and closes the window, and the tests then
 * read the Users row and call the log-in functions to see what works. Name boxes are Text(1) to
 * Text(20), and the password of user n is in Text(20 + n). Since a successful OK unloads the form,
 * it has to be opened again before its boxes are used once more.
 */
#include "core/Form6.h"
#include "core/Passwords.h"
#include "core/data/DataPaths.h"
#include "core/data/DataFiles.h"
#include "core/data/RuntimeState.h"
#include "support/ServerStore.h"
#include "support/ShopSteps.h"
#include "support/RefusedWrite.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

class Form6Test : public QObject
{
    Q_OBJECT

    static Form6& open(qvtest::TestApp& t)
    {
        Form6& f = t.app().form<Form6>();
        t.app().show(f);
        return f;
    }

    // Reads the Users row through the test app's own Prefs, which lets the shared-folder test show
    // that the local file was left alone.
    static QVariantMap users(qvtest::TestApp& t) { return t.row(DataFile::Prefs, QStringLiteral("Users")); }

    // Two users entered through the window: Anna / "a-pass" and Bert / "b-pass".
    static void enterTwoUsers(qvtest::TestApp& t)
    {
        // User 1 has boxes 1 and 21, user 2 has boxes 2 and 22. The click on OK unloads the
        // window, so the reference ends its use here and callers open the form again.
        Form6& f = open(t);
        QTest::keyClicks(f.Text(1), QStringLiteral("Anna"));
        QTest::keyClicks(f.Text(21), QStringLiteral("a-pass"));
        QTest::keyClicks(f.Text(2), QStringLiteral("Bert"));
        QTest::keyClicks(f.Text(22), QStringLiteral("b-pass"));
        QTest::mouseClick(f.Command1, Qt::LeftButton);
    }

private slots:
    void typedEntriesAreStoredWithPasswordsHashed()
    {
        qvtest::TestApp t;
        enterTwoUsers(t);
        QVERIFY(!t.app().isLoaded<Form6>()); // OK stored and closed
        QVERIFY(t.dialogs().messageNumbers().isEmpty());

        const QVariantMap row = users(t);
        QCOMPARE(row.value(QStringLiteral("Name1")).toString(), QStringLiteral("Anna"));
        QCOMPARE(row.value(QStringLiteral("Name2")).toString(), QStringLiteral("Bert"));
        const QString pw1 = row.value(QStringLiteral("PW1")).toString();
        // The prefix names the hashing scheme. The stored text must not contain the password but
        // must still match it, and a slot that was not filled in keeps an empty password.
        QVERIFY(pw1.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(!pw1.contains(QLatin1String("a-pass")));
        QVERIFY(Passwords::matches(QStringLiteral("a-pass"), pw1));
        QVERIFY(row.value(QStringLiteral("PW3")).toString().isEmpty());

        // The log-in checks of the transaction manager.
        QCOMPARE(checkLogIn(t.app(), QStringLiteral("Anna"), QStringLiteral("a-pass")), 1);
        // The result is the user's slot number, or 0 for a refusal. The name is found here
        // although it is typed in lower case, and a password counts just for its own user: Anna
        // with Bert's gives 0.
        QCOMPARE(checkLogIn(t.app(), QStringLiteral("bert"), QStringLiteral("b-pass")), 2);
        QCOMPARE(checkLogIn(t.app(), QStringLiteral("Anna"), QStringLiteral("b-pass")), 0);
        QCOMPARE(checkLogIn(t.app(), QStringLiteral("Anna"), QString()), 0);
        QCOMPARE(checkLogIn(t.app(), QString(), QString()), 0); // empty slots do not log in
        QCOMPARE(userByPassword(t.app(), QStringLiteral("b-pass")), 2);
        QCOMPARE(userByPassword(t.app(), QStringLiteral("nobody")), 0);
        QCOMPARE(userByPassword(t.app(), QString()), 0);
    }

    void storingWithoutTouchingAPasswordKeepsItsOwnerAbleToLogIn()
    {
        qvtest::TestApp t;
        enterTwoUsers(t);
        const QVariantMap before = users(t);

        Form6& f = open(t);
        // A stored password is shown as a mask, never as its hash.
        for (int n : {21, 22}) {
            QVERIFY(f.Text(n)->text().isEmpty());
            QCOMPARE(f.Text(n)->placeholderText(), Form6::storedMask());
        }
        // Slot 3 has no password, so it shows no mask; the mask tells a stored password from a
        // missing one.
        QVERIFY(f.Text(23)->placeholderText().isEmpty());
        QCOMPARE(f.Text(1)->text(), QStringLiteral("Anna"));

        // Selecting the old name makes the typing replace it; otherwise the box could end up
        // holding both names.
        f.Text(2)->selectAll();
        QTest::keyClicks(f.Text(2), QStringLiteral("Bertha"));
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QVERIFY(!t.app().isLoaded<Form6>());

        const QVariantMap after = users(t);
        QCOMPARE(after.value(QStringLiteral("Name2")).toString(), QStringLiteral("Bertha"));
        // The stored texts are compared as they are. Hashing the same password again would
        // normally give a different text because of the salt, so equality shows that the untouched
        // password was not stored anew.
        QCOMPARE(after.value(QStringLiteral("PW1")), before.value(QStringLiteral("PW1")));
        QCOMPARE(after.value(QStringLiteral("PW2")), before.value(QStringLiteral("PW2")));
        QCOMPARE(checkLogIn(t.app(), QStringLiteral("Anna"), QStringLiteral("a-pass")), 1);
        QCOMPARE(checkLogIn(t.app(), QStringLiteral("Bertha"), QStringLiteral("b-pass")), 2);

        // Saving once more with nothing touched at all changes nothing either.
        QTest::mouseClick(open(t).Command1, Qt::LeftButton);
        QCOMPARE(users(t), after);
    }

    void changingAndRemovingPasswords()
    {
        qvtest::TestApp t;
        enterTwoUsers(t);

        Form6& f = open(t);
        // The box starts empty although a password is stored, so typing alone is enough to replace
        // it.
        QTest::keyClicks(f.Text(21), QStringLiteral("new-a"));
        // Typing and rubbing out empties the box: Bert has no password any more, and the
        // box no longer pretends that one is stored.
        QTest::keyClicks(f.Text(22), QStringLiteral("x"));
        QTest::keyClick(f.Text(22), Qt::Key_Backspace);
        // With the mask gone, an emptied box means that the password is to be removed, while an
        // untouched box means that it is to be kept.
        QVERIFY(f.Text(22)->placeholderText().isEmpty());
        QTest::mouseClick(f.Command1, Qt::LeftButton);

        const QVariantMap row = users(t);
        QVERIFY(row.value(QStringLiteral("PW2")).toString().isEmpty());
        QCOMPARE(checkLogIn(t.app(), QStringLiteral("Anna"), QStringLiteral("new-a")), 1);
        QCOMPARE(checkLogIn(t.app(), QStringLiteral("Anna"), QStringLiteral("a-pass")), 0);
        QCOMPARE(userByPassword(t.app(), QStringLiteral("b-pass")), 0);
        QCOMPARE(userByPassword(t.app(), QString()), 0); // a user without password cannot log in by password
    }

    void failedStoreKeepsTheEntriesForAnotherOk()
    {
        qvtest::TestApp t;
        // Makes updates of Users fail until lift is called, so the same window goes through a
        // failed OK and then a successful one.
        qvtest::RefusedWrite refused(t.dbOf(DataFile::Prefs, QStringLiteral("Users")), QStringLiteral("Users"), QStringLiteral("UPDATE"));
        Form6& f = open(t);
        QTest::keyClicks(f.Text(1), QStringLiteral("Anna"));
        QTest::keyClicks(f.Text(21), QStringLiteral("a-pass"));
        QTest::mouseClick(f.Command1, Qt::LeftButton);

        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1270});
        QCOMPARE(t.dialogs().calls.first().message.icon, Icon::Information);
        // The very same window must still be loaded, with the typed password still in its box, so
        // that another OK needs no retyping.
        QCOMPARE(t.app().loadedForm<Form6>(), &f);
        QCOMPARE(f.Text(1)->text(), QStringLiteral("Anna"));
        QCOMPARE(f.Text(21)->text(), QStringLiteral("a-pass"));
        QVERIFY(users(t).value(QStringLiteral("Name1")).toString().isEmpty());

        refused.lift();
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QVERIFY(!t.app().isLoaded<Form6>());
        QCOMPARE(checkLogIn(t.app(), QStringLiteral("Anna"), QStringLiteral("a-pass")), 1);
    }

    void twentyUsersAllListedInOrder()
    {
        qvtest::TestApp t;
        Form6& f = open(t);
        QStringList names;
        for (int i = 1; i <= UserCount; ++i) {
            names << QStringLiteral("User %1").arg(i);
            QTest::keyClicks(f.Text(i), names.last());
        }
        // Box 40 is the password box of user 20, as 20 + 20 = 40. The last slot is the one a loop
        // ending too early would miss, so both log-in functions must return 20 for it.
        QTest::keyClicks(f.Text(40), QStringLiteral("last"));
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QCOMPARE(userNames(t.app()), names);
        QCOMPARE(userByPassword(t.app(), QStringLiteral("last")), 20);
        QCOMPARE(checkLogIn(t.app(), QStringLiteral("User 20"), QStringLiteral("last")), 20);
    }

    void usersOfASharedPrefsFolderAreStoredThere()
    {
        if (qvtest::onServerStore())
            QSKIP("a shop on its server keeps its users there, whatever settings folder the stations share");
        qvtest::TestApp t;
        QTemporaryDir server;
        {
            // The inner block closes the server's database again before the station connects to
            // it.
            DataFiles files(server.path()); // the server's own Prefs.db
            files.local(DataFile::Prefs);
        }
        // The station is told to share its settings from the server's folder, so the users entered
        // next must be stored there.
        qvtest::connectWithNetworking(
            t.app(), {{QStringLiteral("GlobalNetwork"), 1}, {QStringLiteral("GlobalLocation"), server.path()}}, true);

        enterTwoUsers(t);
        QVERIFY(t.dialogs().messageNumbers().isEmpty());
        QVERIFY(users(t).value(QStringLiteral("Name1")).toString().isEmpty()); // the local file is untouched
        QCOMPARE(usersDatabase(t.app()).path(), joinDataPath(server.path(), QStringLiteral("Prefs.db")));
        QCOMPARE(checkLogIn(t.app(), QStringLiteral("Anna"), QStringLiteral("a-pass")), 1);

        // The shared settings switched off on the Networking page: the local file's users.
        qvtest::connectWithNetworking(t.app(), {{QStringLiteral("GlobalNetwork"), 0}}, true);
        // Anna exists in the server's file alone, so the log-in that gave 1 before now gives 0.
        QCOMPARE(checkLogIn(t.app(), QStringLiteral("Anna"), QStringLiteral("a-pass")), 0);
    }
};

QV_TEST(Form6Test)
#include "Form6Test.moc"
