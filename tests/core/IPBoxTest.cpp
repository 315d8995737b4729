/*
 * Exercises the administrator password guard by operating its prompt the way an operator would.
 * AdminGuard does not return until its prompt is done with, so guardWith queues the operator's
 * steps on a timer before calling it, and they run from the event loop inside the guard's wait.
 * What the prompt looked like at that moment goes into a PromptVisit, which the tests check
 * together with the guard's result, the dialogs recorded and the state left behind. The cases
 * cover right and wrong entries, closing the prompt, a second guard in the same application and
 * guards of two applications nested in each other.
 */
#include "core/IPBox.h"
#include "core/Language.h"
#include "core/Passwords.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace qv;

namespace {

// What the operator saw and did while the guard waited.
struct PromptVisit
{
    // The defaults are the opposite of what the tests look for, so a prompt that never came up
    // cannot pass as one that was seen, masked and blocking its caller.
    bool seen = false;
    bool callerEnabled = true;
    bool masked = false;
    QString title;
    QString prompt;
};

// Runs the guard; `act` is run on the open prompt from inside the guard's wait. A prompt
// left open by a failing step is closed after a while so that a fault cannot hang the run.
bool guardWith(App& app, QWidget* caller, PromptVisit& visit, const std::function<void(IPBox&)>& act)
{
    // Queued before the guard is called: the timer can fire only once an event loop runs, which is
    // the one the guard waits in.
    QTimer::singleShot(0, [&app, caller, &visit, act] {
        // With no prompt loaded the visit keeps its defaults, and seen stays false for the test to
        // report.
        IPBox* box = app.loadedForm<IPBox>();
        if (!box)
            return;
        visit.seen = box->isVisible();
        // Without a caller there is nothing to disable, so the field says true.
        visit.callerEnabled = caller ? caller->isEnabled() : true;
        visit.masked = box->Text1->echoMode() == QLineEdit::Password;
        visit.title = box->windowTitle();
        visit.prompt = box->Label1->text();
        // Comes last because the steps may close the prompt, after which its widgets can no longer
        // be read.
        act(*box);
    });
    // Local to this call, so it ends with the guard and cannot close a prompt opened later.
    QTimer failsafe;
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, [&app] {
        // Looked up again at the timeout, since the prompt may have gone by then.
        if (IPBox* box = app.loadedForm<IPBox>())
            box->close();
    });
    failsafe.start(10000);
    return AdminGuard(app, caller);
}

} // namespace

class IPBoxTest : public QObject
{
    Q_OBJECT

private slots:
    // In the rows with "-" no password is stored: the empty entry then matches and is let through,
    // while "x" is refused.
    void guardChecksTheTypedPassword_data()
    {
        QTest::addColumn<QString>("adminPassword"); // "-" = none stored
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("useEnter");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("right") << "Boss 1" << "Boss 1" << false << true;
        QTest::newRow("right, Enter") << "Boss 1" << "Boss 1" << true << true;
        // Differs from the stored password in the case of one letter only, so case must count.
        QTest::newRow("wrong") << "Boss 1" << "boss 1" << false << false;
        QTest::newRow("nothing typed") << "Boss 1" << "" << false << false;
        // "=hash" is a marker: the test types the hash itself, which must not work in place of the
        // password.
        QTest::newRow("the stored hash typed") << "Boss 1" << "=hash" << false << false;
        QTest::newRow("none stored, nothing typed") << "-" << "" << false << true;
        QTest::newRow("none stored, something typed") << "-" << "x" << false << false;
    }

    void guardChecksTheTypedPassword()
    {
        QFETCH(QString, adminPassword);
        QFETCH(QString, typed);
        QFETCH(bool, useEnter);
        QFETCH(bool, allowed);

        qvtest::TestApp t;
        // Static, so it is computed once for all rows, and the text stored is the very one typed
        // in the hash row.
        static const QString bossHash = Passwords::hash(QStringLiteral("Boss 1"));
        if (adminPassword != QLatin1String("-"))
            t.app().settings().storeField(QStringLiteral("Global3"), QStringLiteral("AdminPW"), bossHash);
        QWidget caller;
        caller.show();

        PromptVisit visit;
        const bool result = guardWith(t.app(), &caller, visit, [&](IPBox& box) {
            QTest::keyClicks(box.Text1, typed == QLatin1String("=hash") ? bossHash : typed);
            if (useEnter)
                QTest::keyClick(box.Text1, Qt::Key_Return);
            else
                QTest::mouseClick(box.Command1, Qt::LeftButton);
        });

        QVERIFY(visit.seen);
        QVERIFY(!visit.callerEnabled); // only the prompt takes input while it waits
        QVERIFY(visit.masked);
        QCOMPARE(result, allowed);
        // A refusal shows message 1242 once and an accepted entry shows nothing. A mismatch ends
        // the test here, before first() is called on an empty list.
        QCOMPARE(t.dialogs().messageNumbers(), allowed ? QList<int>{} : QList<int>{1242});
        if (!allowed)
            QCOMPARE(t.dialogs().calls.first().message.icon, Icon::Exclamation);
        // Holds for both outcomes: the caller takes input again, the prompt is unloaded, and even
        // an accepted password leaves AdminPasswordEntered at 0.
        QVERIFY(caller.isEnabled());
        QVERIFY(!t.app().isLoaded<IPBox>());
        QCOMPARE(t.app().state().AdminPasswordEntered, qint16(0));
    }

    void promptTakesItsTextsFromTheTable()
    {
        // The shop on the built-in English language, chosen as the start-up chooses it:
        // the table's texts are applied whatever the language.
        qvtest::TestApp t;
        t.installLanguageFiles();
        SelectLanguage(t.app());
        QCOMPARE(t.app().state().LanguageIsDefault, qint16(1));
        // Set before the guard opens the prompt: 1131 is expected as the window title, 1243 as the
        // label's text.
        t.app().language().setText(1131, QStringLiteral("Restricted"));
        t.app().language().setText(1243, QStringLiteral("Please enter the administrator password"));
        PromptVisit visit;
        // No password is stored in this shop, so OK on the empty box passes the guard.
        QVERIFY(guardWith(t.app(), nullptr, visit,
                          [](IPBox& box) { QTest::mouseClick(box.Command1, Qt::LeftButton); }));
        QCOMPARE(visit.title, QStringLiteral("Restricted"));
        QCOMPARE(visit.prompt, QStringLiteral("Please enter the administrator password"));
    }

    void closingThePromptEndsTheWaitWithoutTheAction()
    {
        qvtest::TestApp t;
        storePassword(t.app(), StoredPassword::Admin, QStringLiteral("Boss"));
        QWidget caller;
        caller.show();
        PromptVisit visit;
        // The right password is typed, so only the missing OK can account for the refusal.
        const bool result = guardWith(t.app(), &caller, visit, [](IPBox& box) {
            QTest::keyClicks(box.Text1, QStringLiteral("Boss")); // typed, but OK never pressed
            box.close();
        });
        QVERIFY(visit.seen);
        QVERIFY(!result);
        // Unlike a wrong password, closing brings up no message.
        QVERIFY(t.dialogs().messageNumbers().isEmpty());
        QVERIFY(caller.isEnabled());
        QVERIFY(!t.app().isLoaded<IPBox>());
        QCOMPARE(t.app().state().AdminPasswordEntered, qint16(0));
    }

    void aSecondGuardWhileOneWaitsIsRefused()
    {
        qvtest::TestApp t;
        storePassword(t.app(), StoredPassword::Admin, QStringLiteral("Boss"));
        QWidget caller;
        caller.show();
        // Both start at the failing value, so the checks below hold only if the steps really ran.
        bool nested = true;
        bool stillOpen = false;
        PromptVisit visit;
        const bool outer = guardWith(t.app(), &caller, visit, [&](IPBox& box) {
            // Called directly, not through guardWith, as no second prompt is expected that would
            // need operating.
            nested = AdminGuard(t.app(), &caller); // returns at once
            // The refused call must leave the first wait as it was: same prompt, still visible,
            // caller still disabled.
            stillOpen = t.app().loadedForm<IPBox>() == &box && box.isVisible() && !caller.isEnabled();
            QTest::keyClicks(box.Text1, QStringLiteral("Boss"));
            QTest::mouseClick(box.Command1, Qt::LeftButton);
        });
        QVERIFY(!nested);
        QVERIFY(stillOpen);
        QVERIFY(outer);
        QVERIFY(t.dialogs().messageNumbers().isEmpty());
        QVERIFY(caller.isEnabled());

        // And the guard works again afterwards.
        PromptVisit again;
        QVERIFY(guardWith(t.app(), &caller, again, [](IPBox& box) {
            QTest::keyClicks(box.Text1, QStringLiteral("Boss"));
            QTest::mouseClick(box.Command1, Qt::LeftButton);
        }));
    }

    // Two application objects in one process (as a test makes them): a prompt waiting in
    // one does not refuse the other's, which asks and checks its own password.
    void anotherApplicationsGuardIsNotRefusedByThisOnesWait()
    {
        qvtest::TestApp first;
        qvtest::TestApp second;
        // The passwords differ, so the inner guard can pass only by checking against its own
        // application's.
        storePassword(first.app(), StoredPassword::Admin, QStringLiteral("Boss"));
        storePassword(second.app(), StoredPassword::Admin, QStringLiteral("Chef"));
        QWidget caller;
        caller.show();
        bool inner = false;
        PromptVisit outerVisit;
        PromptVisit innerVisit;
        const bool outer = guardWith(first.app(), &caller, outerVisit, [&](IPBox& box) {
            // The inner guard runs to its end within the outer one's steps; only then is the outer
            // prompt answered.
            inner = guardWith(second.app(), nullptr, innerVisit, [](IPBox& own) {
                QTest::keyClicks(own.Text1, QStringLiteral("Chef"));
                QTest::mouseClick(own.Command1, Qt::LeftButton);
            });
            QTest::keyClicks(box.Text1, QStringLiteral("Boss"));
            QTest::mouseClick(box.Command1, Qt::LeftButton);
        });
        QVERIFY(innerVisit.seen);
        QVERIFY(inner);
        QVERIFY(outer);
    }
};

QV_TEST(IPBoxTest)
#include "IPBoxTest.moc"
