/*
 * Checks how passwords are hashed, verified and renewed, and how an installation's own passwords
 * are stored in the Global3 row of the preferences file and changed through dialogs. The first
 * tests work on plain strings; the later ones build a TestApp, act through the free functions such
 * as checkStoredPassword, storePassword and changePassword, and read the row back through global3
 * to compare file and memory. The hash cost is shared state: whether a hash is due for renewal
 * depends on the cost in force at that moment, so a test that changes the cost must put it back
 * before the next one runs.
 */
#include "core/Passwords.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QScopeGuard>
#include <QTest>

using namespace qv;

// Qt Test runs the private slots as tests and takes a slot ending in _data as the table of rows
// for the slot named without it. The static helpers stand outside the slots section, so they are
// not run as tests.
class PasswordsTest : public QObject
{
    Q_OBJECT

    // Hashing is slow by design; the password in force before a change is hashed once.
    static const QString& oldHash()
    {
        // Made on the first call, at the cost then in force, and kept for the rest of the run, so
        // later callers get the same string, salt included.
        static const QString h = Passwords::hash(QStringLiteral("old"));
        return h;
    }

    static QStringList names(int n)
    {
        // A name's number is also its index: names(20) runs from p0 to p19, so p99 is in no such
        // list. The expected indexes in the firstMatch table rest on this.
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << QStringLiteral("p%1").arg(i);
        return out;
    }

    static QString global3(qvtest::TestApp& t, const QString& field)
    {
        // Reads the row from the preferences file and not through Settings, so a value that was
        // set but is still waiting for its store does not show up here.
        return t.row(DataFile::Prefs, QStringLiteral("Global3")).value(field).toString();
    }

private slots:
    void hashIsSaltedAndChecksOnlyItsOwnPassword()
    {
        const QString a = Passwords::hash(QStringLiteral("Secret 1"));
        const QString b = Passwords::hash(QStringLiteral("Secret 1"));
        QVERIFY(a.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(a != b); // each hash carries its own salt
        QVERIFY(Passwords::matches(QStringLiteral("Secret 1"), a));
        QVERIFY(Passwords::matches(QStringLiteral("Secret 1"), b));
        // Case counts, and so does a trailing space in the next check: what is typed is neither
        // folded nor trimmed before it is compared.
        QVERIFY(!Passwords::matches(QStringLiteral("secret 1"), a));
        QVERIFY(!Passwords::matches(QStringLiteral("Secret 1 "), a));
        QVERIFY(!Passwords::matches(QString(), a));
        // The hash itself is no password: typing what is stored does not get in.
        QVERIFY(!Passwords::matches(a, a));
        // The near miss below has the same nine characters with the accents and the euro sign
        // replaced by plain letters, so a conversion that lost them would let it match.
        const QString accented = Passwords::hash(QStringLiteral("Pässwörd€"));
        QVERIFY(Passwords::matches(QStringLiteral("Pässwörd€"), accented));
        QVERIFY(!Passwords::matches(QStringLiteral("Passworde"), accented));
    }

    void newHashesUseTheCostInForce()
    {
        QCOMPARE(Passwords::defaultHashCost().passes, 5ull);
        QCOMPARE(Passwords::defaultHashCost().memoryBytes, std::size_t(7 * 1024 * 1024));
        // The guard is set up before the first change because a failing QVERIFY returns from the
        // test at once; without it the tests that follow would run at the wrong cost.
        const Passwords::HashCost before = Passwords::hashCost();
        const auto restore = qScopeGuard([&] { Passwords::setHashCost(before); });

        Passwords::setHashCost(Passwords::defaultHashCost());
        const QString h = Passwords::hash(QStringLiteral("Secret 1"));
        // The hash text states its memory in KiB: 7 * 1024 * 1024 bytes are 7168 KiB, hence
        // m=7168, and the 5 passes appear as t=5.
        QVERIFY2(h.startsWith(QLatin1String("$argon2id$v=19$m=7168,t=5,")), qPrintable(h));
        QVERIFY(!Passwords::needsRehash(h));
        QVERIFY(Passwords::matches(QStringLiteral("Secret 1"), h));

        // Under another cost the same hash still verifies, and counts as due for renewal.
        Passwords::setHashCost(Passwords::minimumHashCost());
        // The hash carries its own cost in its text, so checking does not depend on the cost in
        // force. Only needsRehash compares the two.
        QVERIFY(Passwords::matches(QStringLiteral("Secret 1"), h));
        QVERIFY(Passwords::needsRehash(h));
        QVERIFY(!Passwords::needsRehash(Passwords::hash(QStringLiteral("Secret 1"))));
        // Values that are not a whole hash are not due for renewal: nothing stored, the "0" that
        // stands for no password, and a damaged hash.
        QVERIFY(!Passwords::needsRehash(QString()));
        QVERIFY(!Passwords::needsRehash(QStringLiteral("0")));
        QVERIFY(!Passwords::needsRehash(QStringLiteral("$argon2id$v=19$garbage")));
    }

    void firstMatchGivesTheFirstMatchingCandidate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("candidates"); // password names, "" = empty, "=x" = x in clear
        QTest::addColumn<int>("index");
        QTest::newRow("none of twenty") << "p99" << names(20) << -1;
        QTest::newRow("the last of twenty") << "p19" << names(20) << 19;
        QTest::newRow("the first of twenty") << "p0" << names(20) << 0;
        // The list is p0 to p7 with a second p3 at index 8, and index 3 wins. The parentheses
        // matter: without them the extra p3 would go into the row as the value of the next column
        // instead of onto the list.
        QTest::newRow("shared: the lower one") << "p3" << (names(8) << QStringLiteral("p3")) << 3;
        // Entries that cannot match still keep their place, so the answer is 2, the position in
        // the whole list, and not 0.
        QTest::newRow("empty and clear entries match nothing typed")
            << "p1" << QStringList{QString(), QStringLiteral("=p1"), QStringLiteral("p1")} << 2;
        QTest::newRow("no candidates") << "p1" << QStringList{} << -1;
    }

    void firstMatchGivesTheFirstMatchingCandidate()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, candidates);
        QFETCH(int, index);
        QStringList stored;
        // Turns the table's shorthand into stored values: "" stays empty, "=p1" becomes the clear
        // text p1, and p1 becomes a hash. Two equal names get different hashes because of the
        // salt, yet both would match.
        for (const QString& c : candidates)
            stored << (c.isEmpty() ? QString() : c.startsWith(QLatin1Char('=')) ? c.mid(1) : Passwords::hash(c));
        const Passwords::Match m = Passwords::firstMatch(typed, stored);
        QCOMPARE(m.index, index);
        QVERIFY(m.renewed.isEmpty()); // every hash is at the cost in force
    }

    void anOlderHashIsRenewedByAGoodCheck()
    {
        // The cost is handed to hash directly, so the cost in force stays as it is and this one
        // hash differs from it.
        const Passwords::HashCost older{2, 16 * 1024};
        const QString old = Passwords::hash(QStringLiteral("Secret 1"), older);
        // The matching hash stands second, so the renewal has to belong to the entry that matched,
        // index 1, and not to the first one looked at.
        const QStringList stored{Passwords::hash(QStringLiteral("other")), old};

        QCOMPARE(Passwords::firstMatch(QStringLiteral("wrong"), stored).index, -1);
        const Passwords::Match m = Passwords::firstMatch(QStringLiteral("Secret 1"), stored);
        QCOMPARE(m.index, 1);
        // The renewed hash is made from the password just typed, as the old hash cannot be turned
        // back into one. It has to be at the cost in force and open to the same password.
        QVERIFY(!m.renewed.isEmpty());
        QVERIFY(!Passwords::needsRehash(m.renewed));
        QVERIFY(Passwords::matches(QStringLiteral("Secret 1"), m.renewed));

        // The installation's own passwords too: the stored one is replaced at a good check
        // only.
        qvtest::TestApp t;
        // storeField writes to the file at once, which lets the next comparison with global3 see
        // the old hash.
        t.app().settings().storeField(QStringLiteral("Global3"), QStringLiteral("AdminPW"), old);
        QVERIFY(!checkStoredPassword(t.app(), StoredPassword::Admin, QStringLiteral("wrong")));
        QCOMPARE(global3(t, QStringLiteral("AdminPW")), old);
        QVERIFY(checkStoredPassword(t.app(), StoredPassword::Admin, QStringLiteral("Secret 1")));
        const QString renewed = global3(t, QStringLiteral("AdminPW"));
        QVERIFY(renewed != old);
        QVERIFY(!Passwords::needsRehash(renewed));
        // A second good check now runs against the renewed hash, which shows that the replacement
        // did not lock out the password it was made from.
        QVERIFY(checkStoredPassword(t.app(), StoredPassword::Admin, QStringLiteral("Secret 1")));
    }

    void storedValueRules_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<bool>("matchesOptional");
        // An empty stored value is matched by an empty entry under both rules. The rules part when
        // something is typed: matches refuses it, matchesOptional takes no stored password as no
        // question to answer.
        QTest::newRow("empty stored, empty typed") << QString() << QString() << true << true;
        QTest::newRow("empty stored, typed") << QString() << QStringLiteral("x") << false << true;
        QTest::newRow("0 means none set") << QStringLiteral("0") << QStringLiteral("anything") << false << true;
        // The "0" is a mark and not a clear-text password, so typing 0 does not satisfy matches;
        // matchesOptional accepts it just as it accepts anything else.
        QTest::newRow("0 typed against 0") << QStringLiteral("0") << QStringLiteral("0") << false << true;
        QTest::newRow("clear text is no password") << QStringLiteral("letmein") << QStringLiteral("letmein") << false
                                                   << false;
        QTest::newRow("damaged hash") << QStringLiteral("$argon2id$v=19$garbage") << QStringLiteral("x") << false
                                      << false;
        QTest::newRow("overlong hash") << (QStringLiteral("$argon2id$") + QString(300, QLatin1Char('a')))
                                       << QStringLiteral("x") << false << false;
    }

    void storedValueRules()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        QFETCH(bool, matchesOptional);
        // The typed text comes first and the stored value second. Both are strings, so a swap
        // would compile.
        QCOMPARE(Passwords::matches(typed, stored), matches);
        QCOMPARE(Passwords::matchesOptional(typed, stored), matchesOptional);
    }

    void storedPasswordsFollowTheirOwnRule()
    {
        qvtest::TestApp t;
        Settings& s = t.app().settings();
        // Both ways of saying that no password is set are used here, "0" and empty. Access and
        // Network then accept any entry, while Admin with an empty value accepts an empty entry
        // and nothing else.
        s.setField(QStringLiteral("Global3"), QStringLiteral("BootPW"), QStringLiteral("0"));
        s.setField(QStringLiteral("Global3"), QStringLiteral("Group21"), QString());
        s.setField(QStringLiteral("Global3"), QStringLiteral("AdminPW"), QString());
        QVERIFY(checkStoredPassword(t.app(), StoredPassword::Access, QStringLiteral("any")));
        QVERIFY(checkStoredPassword(t.app(), StoredPassword::Network, QStringLiteral("any")));
        QVERIFY(checkStoredPassword(t.app(), StoredPassword::Admin, QString()));
        QVERIFY(!checkStoredPassword(t.app(), StoredPassword::Admin, QStringLiteral("any")));

        storePassword(t.app(), StoredPassword::Network, QStringLiteral("net"));
        QVERIFY(checkStoredPassword(t.app(), StoredPassword::Network, QStringLiteral("net")));
        // Once a password is stored, the optional rule no longer lets an empty entry through.
        QVERIFY(!checkStoredPassword(t.app(), StoredPassword::Network, QString()));
        QVERIFY(Passwords::matches(QStringLiteral("net"), global3(t, QStringLiteral("Group21"))));
    }

    void storingAPasswordLeavesOtherUnstoredSettingsAlone()
    {
        qvtest::TestApp t;
        Settings& s = t.app().settings();
        const QString oldBoot = global3(t, QStringLiteral("BootPW"));
        // Sets the field in memory without storing it, as an open settings page would, so that
        // there is a pending change when the password is stored.
        s.setField(QStringLiteral("Global3"), QStringLiteral("BootPW"), QStringLiteral("not yet stored"));
        storePassword(t.app(), StoredPassword::Admin, QStringLiteral("boss"));

        // Written at once, on its own...
        QVERIFY(Passwords::matches(QStringLiteral("boss"), global3(t, QStringLiteral("AdminPW"))));
        QCOMPARE(global3(t, QStringLiteral("BootPW")), oldBoot);
        // ...while the page's other change is still waiting for the page's store.
        QVERIFY(s.hasPending(QStringLiteral("Global3")));
        // The page's store comes after the password was written. It must not put the earlier
        // AdminPW back over the new one, which the last check looks for.
        s.store(QStringLiteral("Global3"));
        QVERIFY(Passwords::matches(QStringLiteral("boss"), global3(t, QStringLiteral("AdminPW"))));
    }

    void changePassword_data()
    {
        // The enumerations travel through the table as int and are turned back, or compared as
        // int, in the test.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("stored"); // "old": the password "old" is in force; "-" = none
        QTest::addColumn<QList<std::optional<QString>>>("answers");
        QTest::addColumn<int>("result");
        QTest::addColumn<QList<int>>("messages");
        QTest::addColumn<QString>("inForce"); // the password that works afterwards

        using Answers = QList<std::optional<QString>>;
        const int admin = int(StoredPassword::Admin);
        const int access = int(StoredPassword::Access);
        // An optional without a value scripts a cancelled question, which is not the same as an
        // empty string, an answer left blank.
        const std::optional<QString> cancel;
        QTest::newRow("admin: changed") << admin << "old" << Answers{"old", "new", "new"}
                                        << int(PasswordChange::Changed) << QList<int>{1321} << "new";
        QTest::newRow("admin: same again is accepted")
            << admin << "old" << Answers{"old", "old", "old"} << int(PasswordChange::Changed) << QList<int>{1321}
            << "old";
        // With no password set the current one is still asked for, and a blank answer is the right
        // one, so the change goes on. With "old" in force, the same blank answer ends it without a
        // message.
        QTest::newRow("admin: first set from empty") << admin << "-" << Answers{"", "new", "new"}
                                                     << int(PasswordChange::Changed) << QList<int>{1321} << "new";
        QTest::newRow("admin: cancel at first question")
            << admin << "-" << Answers{cancel} << int(PasswordChange::Cancelled) << QList<int>{} << "";
        QTest::newRow("admin: empty current ends silently")
            << admin << "old" << Answers{""} << int(PasswordChange::Cancelled) << QList<int>{} << "old";
        QTest::newRow("admin: wrong current") << admin << "old" << Answers{"bad"} << int(PasswordChange::Refused)
                                              << QList<int>{1242} << "old";
        QTest::newRow("admin: empty repetition") << admin << "old" << Answers{"old", "new", ""}
                                                 << int(PasswordChange::Refused) << QList<int>{1242} << "old";
        QTest::newRow("admin: cancelled repetition") << admin << "old" << Answers{"old", "new", cancel}
                                                     << int(PasswordChange::Refused) << QList<int>{1242} << "old";
        // A blank new password with a filled repetition is a mismatch, 1272, whereas a blank or
        // cancelled repetition gives 1242.
        QTest::newRow("admin: empty new, filled repetition")
            << admin << "old" << Answers{"old", "", "new"} << int(PasswordChange::Refused) << QList<int>{1272}
            << "old";
        QTest::newRow("admin: different") << admin << "old" << Answers{"old", "new", "New"}
                                          << int(PasswordChange::Refused) << QList<int>{1272} << "old";
        QTest::newRow("access: none set, current ignored")
            << access << "-" << Answers{"whatever", "open", "open"} << int(PasswordChange::Changed)
            << QList<int>{1273} << "open";
        QTest::newRow("access: empty current ends silently")
            << access << "old" << Answers{""} << int(PasswordChange::Cancelled) << QList<int>{} << "old";
        QTest::newRow("access: wrong current") << access << "old" << Answers{"bad"} << int(PasswordChange::Refused)
                                               << QList<int>{1242} << "old";
    }

    void changePassword()
    {
        QFETCH(int, which);
        QFETCH(QString, stored);
        QFETCH(QList<std::optional<QString>>, answers);
        QFETCH(int, result);
        QFETCH(QList<int>, messages);
        QFETCH(QString, inForce);

        qvtest::TestApp t;
        const auto kind = StoredPassword(which);
        const QString field = storedPasswordField(kind);
        // No password is written differently by kind: empty for Admin, "0" for the others, as
        // Admin would refuse every entry against a stored "0".
        const QString none = kind == StoredPassword::Admin ? QString() : QStringLiteral("0");
        t.app().settings().storeField(QStringLiteral("Global3"), field,
                                      stored == QLatin1String("-") ? none : oldHash());
        const QString before = global3(t, field);
        for (const auto& a : answers)
            t.dialogs().inputs.enqueue(a);

        // The qv:: is needed because the slot of the same name hides the function inside the
        // class.
        QCOMPARE(int(qv::changePassword(t.app(), kind)), result);
        QCOMPARE(t.dialogs().messageNumbers(), messages);
        QVERIFY(t.dialogs().inputs.isEmpty()); // asked exactly as many questions as scripted

        const QString after = global3(t, field);
        // A change that did not go through has to leave the very same text in the file, not just a
        // hash of the same password; a renewed salt would already show here.
        if (result != int(PasswordChange::Changed))
            QCOMPARE(after, before);
        QCOMPARE(storedPassword(t.app(), kind), after); // the record in memory agrees with the file
        if (!inForce.isEmpty())
            QVERIFY(checkStoredPassword(t.app(), kind, inForce));
    }

    void changedAdminPasswordIsReportedOnlyOnceStored()
    {
        qvtest::TestApp t;
        t.app().settings().storeField(QStringLiteral("Global3"), QStringLiteral("AdminPW"), oldHash());
        const QString before = global3(t, QStringLiteral("AdminPW"));
        // The trigger makes SQLite refuse each update of Global3. It has to come after the old
        // password was stored above, since that write would be refused too.
        t.db(DataFile::Prefs)
            .exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Global3 BEGIN SELECT RAISE(ABORT, 'locked'); "
                                 "END"));
        t.dialogs().inputs << QStringLiteral("old") << QStringLiteral("new") << QStringLiteral("new");

        QCOMPARE(qv::changePassword(t.app(), StoredPassword::Admin), PasswordChange::StoreFailed);
        // The failure message stands alone: 1321, which reports a changed password, must not
        // appear before the write has succeeded.
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1270});
        QCOMPARE(global3(t, QStringLiteral("AdminPW")), before);
        // The record in memory did not take the lost password either.
        QVERIFY(checkStoredPassword(t.app(), StoredPassword::Admin, QStringLiteral("old")));
        QVERIFY(!checkStoredPassword(t.app(), StoredPassword::Admin, QStringLiteral("new")));
    }
};

QV_TEST(PasswordsTest)
#include "PasswordsTest.moc"
