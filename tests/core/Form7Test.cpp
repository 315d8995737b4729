/*
 * Exercises the transaction manager window end to end: log-in under three access modes, opening,
 * resuming, relabelling and clearing numbered sales, the guided help, the idle backup wait and the
 * switch to job costing. Some tests build a Station, which seeds settings, users and open lines
 * straight into the databases; others go through the shop helpers and sell at the keyboard. Either
 * way a test presses widgets or calls their click handlers, then compares the shared RuntimeState,
 * the stored rows and the message numbers the scripted dialogs recorded. Settings have to be
 * stored before the start-up, and answers queued before the click that asks for them.
 */
#include "shell/Form14.h"
#include "shell/Form3.h"
#include "shell/Form7.h"
#include "core/NumericGuards.h"
#include "core/Passwords.h"
#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "platform/Database.h"
#include "sale/items/Form55.h"
#include "sale/items/Form56.h"
#include "sale/items/SaleFixture.h"
#include "sale/schedule/ScheduleSaleMode.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/TouchWindowFixture.h"
#include "support/GuidedHelp.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"
#include "support/Choosers.h"
#include "support/TestRegistry.h"
#include "TillRoad.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace qv;

namespace {

// The values are also the numbers the program keeps: logInByAccessMode compares SecurityLevel with
// the mode directly, so renumbering an entry here breaks that check.
enum AccessMode { Free = 0, ByName = 1, ByPassword = 2 };

// A station just started: the shipped English texts, the colour touch screen open behind
// the transaction manager, which is up for the run's first log-in; stock levels kept,
// Auto-return on.
struct Station
{
    // touch holds the address of the window that startUp returns by reference; Station only points
    // at it and never deletes it.
    qvtest::TestApp t;
    Touch2* touch = nullptr;

    // `simultaneous`: the start-up window's box of simultaneous transactions ticked, as the
    // shop's record keeps it.
    explicit Station(AccessMode mode = Free, bool levelsOn = true, bool simultaneous = false)
    {
        // The text file is loaded from a path belonging to the test app, so the language files are
        // installed before loadFile reads it.
        t.installLanguageFiles();
        t.app().language().loadFile(t.path(QStringLiteral("language/English Default.txt")));
        touchwin::prepare(t);
        salefixture::storeStation(t, levelsOn);
        Settings& set = t.app().settings();
        // Exactly one of the three fields ends up as 1. ByName, for example, stores Sec4 = 0, Sec5
        // = 1 and Sec6 = 0, so a test never starts with two access modes on at once.
        set.storeField(QStringLiteral("Global3"), QStringLiteral("Sec4"), mode == ByPassword ? 1 : 0);
        set.storeField(QStringLiteral("Global3"), QStringLiteral("Sec5"), mode == ByName ? 1 : 0);
        set.storeField(QStringLiteral("Global3"), QStringLiteral("Sec6"), mode == Free ? 1 : 0);
        addUsers();
        if (simultaneous)
            t.dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"YN8\" = 1"));
        // Access mode, users and the simultaneous box are all stored above this call, so they are
        // in place when the windows open. A setting written after it reaches a manager that is
        // already up.
        touch = &touchwin::startUp<Touch2>(t);
        // The start's notices are answered as the scripted dialogs answer them; what the
        // test records begins at the manager.
        t.dialogs().clear();
    }

    // The manager's OK on free access: the first log-in, then the float confirmed on the
    // till window; the screen has the keyboard, transaction 1 in hand.
    void logIn(const std::function<void(Form7&)>& atManager = {})
    {
        // The manager must already be up for the first log-in; this does not call it up. A failed
        // check normally returns from this helper alone, so the test is marked as failed but goes
        // on with its next statement.
        Form7* m = app().loadedForm<Form7>();
        QVERIFY(m && m->isVisible());
        m->noticePauses = false;
        // The callback runs while the log-in is still pending, so a test can type details into the
        // manager or check its state before OK is pressed.
        if (atManager)
            atManager(*m);
        // A successful log-in can unload the manager, as logInByAccessMode checks, so m is not
        // used after this click.
        QTest::mouseClick(m->Command1, Qt::LeftButton);
        QVERIFY(road::confirmFloat(t));
        // These two values are what the tests build on: no log-in pending and slot 1 in hand.
        // Messages recorded on the way are then dropped, so a test compares only its own.
        QCOMPARE(state().LogInPending, qint16(0));
        QCOMPARE(state().CurrentStn, qint16(1));
        t.dialogs().clear();
    }

    App& app() { return t.app(); }
    RuntimeState& state() { return t.app().state(); }

    // The manager in front: the one up for the log-in, or the one F5 calls up on the screen.
    Form7& showManager()
    {
        // A manager can be loaded but hidden, because starting a new transaction only hides it, so
        // both conditions are tested. The pointer is fetched again after F5, since the key may
        // have loaded a new window.
        Form7* f = app().loadedForm<Form7>();
        if (!f || !f->isVisible()) {
            QTest::keyClick(touch->Text18, Qt::Key_F5);
            f = app().loadedForm<Form7>();
            // The function has to return a reference, so the usual check macros, which return
            // nothing, cannot be used here; qFatal stops the run instead.
            if (!f || !f->isVisible())
                qFatal("F5 did not bring up the transaction manager");
        }
        // Set at each call, because a manager that was unloaded and loaded again is a new object
        // with its own flag.
        f->noticePauses = false;
        return *f;
    }

    // Bob and Cleo get the same password on purpose, so that a log-in by password has to choose
    // between slots 2 and 3. Dan's is empty, which tells a missing password from a wrong one. The
    // statement is an UPDATE, so the Users row must already exist.
    void addUsers()
    {
        t.dbOf(DataFile::Prefs, QStringLiteral("Users"))
            .exec(QStringLiteral("UPDATE \"Users\" SET \"Name1\" = 'Ann', \"PW1\" = ?, \"Name2\" = 'Bob', \"PW2\" = ?, "
                                 "\"Name3\" = 'Cleo', \"PW3\" = ?, \"Name4\" = 'Dan', \"PW4\" = ''"),
                  {Passwords::hash(QStringLiteral("ann-pw")), Passwords::hash(QStringLiteral("bob-pw")),
                   Passwords::hash(QStringLiteral("bob-pw"))});
    }

    // Writes an open line straight into the table, past the sale screens: the stock count and the
    // running total do not move. gross is the price of one unit, while tax is for the whole line,
    // so quantity 3, gross 1.00 and tax 0.30 come to 3.30.
    void addLine(int stn, const QString& item, double quantity, const QString& detail = {}, int refNumber = 5,
                 double gross = 10, double tax = 1)
    {
        // The stock number gets a prefix and so differs from the description. An item added under
        // the name Apple is matched by the description Apple, which is what the stock checks after
        // clearing rely on.
        t.insertRow(DataFile::LocalTmp, QStringLiteral("Temporary"),
                    {{QStringLiteral("STN"), stn},
                     {QStringLiteral("SimulDetail"), detail},
                     {QStringLiteral("StockNo"), QStringLiteral("N-") + item},
                     {QStringLiteral("Description"), item},
                     {QStringLiteral("Quantity"), quantity},
                     {QStringLiteral("Unit"), QStringLiteral("each")},
                     {QStringLiteral("Gross_"), gross},
                     {QStringLiteral("Price"), gross},
                     {QStringLiteral("Tax"), tax},
                     {QStringLiteral("Tax1"), tax},
                     {QStringLiteral("RefNumber"), refNumber}});
    }

    // Tests index the result in the order of insertion: after three calls of addLine, lines()[1]
    // is the second line added.
    QList<QVariantMap> lines() { return t.rows(DataFile::LocalTmp, QStringLiteral("Temporary")); }
    QVariant global(const QString& field)
    {
        return t.row(DataFile::Prefs, QStringLiteral("Global")).value(field);
    }
    // Reads the stored field and not the check box, which lets a test tell a tick kept for later
    // from one that holds for the present showing only. A field that is null counts as not stored.
    bool autoTransManagerStored()
    {
        return t.row(DataFile::Prefs, QStringLiteral("Local")).value(QStringLiteral("YN10")).toInt() == 1;
    }

    // Sells one unit of an item: scanned into the entry box that holds the keyboard, which
    // brings up the Price Computer with it, and accepted there.
    void sell(const QString& item)
    {
        // Needs a finished log-in and the touch screen ready for a scan. Unlike addLine this is a
        // real sale: it moves the running total and, where stock levels are kept, the stock count.
        salefixture::handOver(t, item);
        QVERIFY(road::priceComputer(t));
        QVERIFY(salefixture::open(t, QStringLiteral("1")).AcceptSaleLine());
    }
};

// Two sales open on the demo shop, reached as the operator reaches them: an Espresso
// parked in slot 1 (F5, New, OK) and a Croissant begun in slot 2, in hand.
bool openTwoSales(qvtest::TestApp& t)
{
    // The steps are chained so that the first one to fail ends the sequence, and the result goes
    // back to the caller, whose own QVERIFY can then end the test. On success RunningTotal belongs
    // to the Croissant.
    road::fillShop(t);
    tillroad::startTill(t);
    return tillroad::sellAtKeyboard(t, tillroad::kEspresso) && qvtest::parkTheSale(t.app())
           && tillroad::sellAtKeyboard(t, tillroad::kCroissant);
}

} // namespace

// Each test builds its own Station or TestApp as a local object, so no database row or window
// passes from one test to the next and the tests do not depend on their order.
class Form7Test : public QObject
{
    Q_OBJECT

private slots:
    void logInByAccessMode_data()
    {
        // The rows name the expected message number, with 0 standing for success. The test uses
        // that number to choose between its two groups of checks.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("row"); // -1: no name chosen
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("user"); // empty: the name the start left
        QTest::addColumn<int>("message"); // 0: logged in
        // No name is chosen in the password rows: the typed password alone has to identify the
        // user.
        QTest::newRow("password: right") << int(ByPassword) << -1 << "ann-pw" << "Ann" << 0;
        // Slots 2 and 3 both hold this password, so Bob is expected and not Cleo.
        QTest::newRow("password: shared, the lower slot") << int(ByPassword) << -1 << "bob-pw" << "Bob" << 0;
        QTest::newRow("password: wrong") << int(ByPassword) << -1 << "nope" << "" << 1242;
        // Dan's stored password is empty as well, so an empty entry must not be taken as a match
        // for him. It is refused with a message of its own, different from the one for a wrong
        // password.
        QTest::newRow("password: empty") << int(ByPassword) << -1 << "" << "" << 1273;
        // The marker is replaced in the test by the text stored in PW1. Typing that stored text
        // must be refused like any other wrong password.
        QTest::newRow("password: the stored hash") << int(ByPassword) << -1 << "=hash" << "" << 1242;
        // User Name access is a choice of name: no password is asked, whatever the slot holds.
        QTest::newRow("name of a user with a password") << int(ByName) << 0 << "" << "Ann" << 0;
        // The typed password is Ann's but the chosen row is Bob's: the row decides.
        QTest::newRow("name, a password typed is not taken") << int(ByName) << 1 << "ann-pw" << "Bob" << 0;
        // List rows count from 0 and the name fields from 1, so row 3 is Dan in Name4.
        QTest::newRow("name of a user without a password") << int(ByName) << 3 << "" << "Dan" << 0;
        QTest::newRow("no name chosen") << int(ByName) << -1 << "" << "" << 1205;
        // Row 10 is the eleventh slot, which addUsers gives no name. The row can be selected, yet
        // it is refused with the same message as having chosen nothing.
        QTest::newRow("an empty name slot") << int(ByName) << 10 << "" << "" << 1205;
        QTest::newRow("free access") << int(Free) << -1 << "" << "" << 0;
    }

    // Runs one log-in per data row in three stages: the state of the manager before any input, the
    // attempt itself, and then either the handover to the sale screen or the refusal that keeps
    // the operator at the manager.
    void logInByAccessMode()
    {
        QFETCH(int, mode);
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, user);
        QFETCH(int, message);
        // The constructor stores the mode and opens the windows, so the mode has to be handed over
        // here and cannot be changed afterwards.
        Station st{AccessMode(mode)};
        if (typed == QLatin1String("=hash"))
            typed = st.t.row(DataFile::Prefs, QStringLiteral("Users")).value(QStringLiteral("PW1")).toString();

        // Rows with an empty user expect this name to survive. That covers each refusal and also
        // free access, which logs in without naming anybody.
        const QString before = st.state().CurrentUserName;
        Form7& f = st.showManager();
        // The sale screen stays disabled for as long as the manager waits for a log-in, so nothing
        // can be sold before it.
        QVERIFY(!st.touch->isEnabled());
        // The list shows a row for each slot, named or not, so that a row number always maps to
        // the same user field.
        QCOMPARE(f.List1->count(), 20);
        // Only the control the mode needs is enabled: the list for names, the box for passwords,
        // and neither of them on free access.
        QCOMPARE(f.List1->isEnabled(), mode == ByName);
        QCOMPARE(f.Text1->isEnabled(), mode == ByPassword);
        QCOMPARE(st.state().SecurityLevel, qint16(mode));
        if (row >= 0)
            f.List1->setCurrentRow(row);
        QTest::keyClicks(f.Text1, typed);
        QTest::mouseClick(f.Command1, Qt::LeftButton);

        // Checked ahead of the branch because it holds for both outcomes: a refused attempt must
        // leave the current user alone.
        QCOMPARE(st.state().CurrentUserName, user.isEmpty() ? before : user);
        if (message == 0) {
            // The manager is unloaded after success, so f must not be touched in this branch; the
            // checks go through the app and the state.
            QVERIFY(st.t.dialogs().messageNumbers().isEmpty());
            QVERIFY(!st.app().isLoaded<Form7>());
            QVERIFY(st.touch->isEnabled());
            QCOMPARE(st.state().LogInPending, qint16(0));
            QCOMPARE(st.state().SaleScreenMode, qint16(1));
        } else {
            // Exactly one message is expected, and the log-in stays pending with the sale screen
            // still disabled, so the operator can only try again.
            QCOMPARE(st.t.dialogs().messageNumbers(), QList<int>{message});
            QVERIFY(st.app().isLoaded<Form7>());
            QVERIFY(f.isVisible());
            QVERIFY(!st.touch->isEnabled());
            QCOMPARE(st.state().LogInPending, qint16(1));
            // Only a wrong password leaves text behind to clear. In the rows with the other two
            // messages nothing was typed.
            if (message == 1242)
                QVERIFY(f.Text1->text().isEmpty());
        }
    }

    // A password stored at an older cost still logs in, and is
    // stored again at the cost in force; a wrong entry leaves it as it was.
    void logInRenewsAnOlderPasswordHash_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("by password") << int(ByPassword);
    }

    void logInRenewsAnOlderPasswordHash()
    {
        QFETCH(int, mode);
        Station st{AccessMode(mode)};
        // The explicit cost takes the place of the default one, which makes this a hash that the
        // next successful log-in has to renew.
        const QString older = Passwords::hash(QStringLiteral("cleo-pw"), {2, 16 * 1024});
        // Slot 3 is Cleo's. With a password of her own she no longer shares Bob's, so the log-in
        // below can only mean her.
        st.t.dbOf(DataFile::Prefs, QStringLiteral("Users")).exec(QStringLiteral("UPDATE \"Users\" SET \"PW3\" = ?"), {older});
        // Reads the row afresh at each call, so before and after are two separate snapshots.
        const auto users = [&] { return st.t.row(DataFile::Prefs, QStringLiteral("Users")); };
        const QVariantMap before = users();

        Form7& f = st.showManager();
        if (mode == ByName)
            f.List1->setCurrentRow(2);
        // One character short of the password. The whole row is compared afterwards, because a
        // failed match must not renew or alter anything.
        QTest::keyClicks(f.Text1, QStringLiteral("cleo-p"));
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QCOMPARE(st.t.dialogs().messageNumbers(), QList<int>{1242});
        QCOMPARE(users(), before);

        if (mode == ByName)
            f.List1->setCurrentRow(2);
        // The refusal emptied the box, so this entry is not added to the characters typed before.
        QTest::keyClicks(f.Text1, QStringLiteral("cleo-pw"));
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QCOMPARE(st.state().CurrentUserName, QStringLiteral("Cleo"));
        QVERIFY(!st.app().isLoaded<Form7>());
        const QVariantMap after = users();
        const QString renewed = after.value(QStringLiteral("PW3")).toString();
        // The three checks belong together: the text has changed, it carries the cost in force,
        // and it still matches the password. Without the last one, a replacement that locks Cleo
        // out would pass.
        QVERIFY(renewed != older);
        QVERIFY(!Passwords::needsRehash(renewed));
        QVERIFY(Passwords::matches(QStringLiteral("cleo-pw"), renewed));
        // The renewal may write PW3 and nothing else; a hash stored in another user's slot would
        // show up here.
        for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
            if (it.key() != QLatin1String("PW3"))
                QCOMPARE(after.value(it.key()), it.value());
        }
    }

    // F4 is OK and then the Main Menu: after a refused log-in nothing opens and the
    // manager keeps the operator.
    void f4OpensTheMainMenuOnlyAfterALogIn()
    {
        // Password access is used because it can refuse. The same key is pressed twice in the same
        // box, once after a wrong entry and once after a right one, so only the log-in result
        // differs.
        Station st{ByPassword};
        const QString before = st.state().CurrentUserName;
        Form7& f = st.showManager();
        QTest::keyClicks(f.Text1, QStringLiteral("nope"));
        QTest::keyClick(f.Text1, Qt::Key_F4);
        QCOMPARE(st.t.dialogs().messageNumbers(), QList<int>{1242});
        QVERIFY(!st.app().isLoaded<Form14>());
        QVERIFY(f.isVisible());
        QVERIFY(!st.touch->isEnabled());
        QCOMPARE(st.state().CurrentUserName, before);

        QTest::keyClicks(f.Text1, QStringLiteral("ann-pw"));
        QTest::keyClick(f.Text1, Qt::Key_F4);
        QCOMPARE(st.state().CurrentUserName, QStringLiteral("Ann"));
        Form14* menu = st.app().loadedForm<Form14>();
        QVERIFY(menu && menu->isVisible());
        // After the log-in it is the Main Menu that stands in front, so the sale screen remains
        // disabled here, unlike after a plain OK.
        QVERIFY(!st.touch->isEnabled());
        // Still just the refusal from the first attempt: the second one added no message.
        QCOMPARE(st.t.dialogs().messageNumbers(), QList<int>{1242});
        // Deletes the windows that are waiting for a deferred delete now, while the station and
        // its app still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Leaves Station out and goes through the start-up window itself, to show that choosing the
    // shop's data leads to the log-in first and to a usable sale screen only after it.
    void startUpLogsInBeforeTheFirstSale()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        Settings& set = t.app().settings();
        // Password access is switched on and free access off together, so that a single mode is in
        // force.
        set.storeField(QStringLiteral("Global3"), QStringLiteral("Sec4"), 1);
        set.storeField(QStringLiteral("Global3"), QStringLiteral("Sec6"), 0);
        set.storeField(QStringLiteral("Global3"), QStringLiteral("StockCon1"), 1);
        t.dbOf(DataFile::Prefs, QStringLiteral("Users")).exec(QStringLiteral("UPDATE \"Users\" SET \"Name1\" = 'Ann', \"PW1\" = ?"),
                                   {Passwords::hash(QStringLiteral("ann-pw"))});
        Form3& startUp = qvtest::showStartUp(t.app());
        startUp.Command1_Click();
        qvtest::chooseTheShopsData(startUp);

        RuntimeState& s = t.app().state();
        // The pointer is checked before the lines below read through it.
        QVERIFY(s.ActiveTouchScreen);
        Form7* manager = t.app().loadedForm<Form7>();
        QVERIFY(manager);
        QVERIFY(manager->isVisible());
        QVERIFY(!s.ActiveTouchScreen->isEnabled());
        QCOMPARE(s.LogInPending, qint16(1));

        QTest::keyClicks(manager->Text1, QStringLiteral("ann-pw"));
        // Return in the password box has to act as OK; no button is clicked in this test.
        QTest::keyClick(manager->Text1, Qt::Key_Return);
        QCOMPARE(s.CurrentUserName, QStringLiteral("Ann"));
        QVERIFY(!t.app().isLoaded<Form7>());
        QVERIFY(s.ActiveTouchScreen->isEnabled());
        QVERIFY(s.ActiveTouchScreen->isVisible());
        QCOMPARE(s.SaleScreenMode, qint16(1));
        QCOMPARE(s.CurrentStn, qint16(1));
        QVERIFY(t.dialogs().messageNumbers().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void newTransactionTakesTheSmallestFreeNumber_data()
    {
        // OK and Enter must lead to the same result, so the test shares all its checks and differs
        // only in how the details are confirmed.
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("OK clicked") << false;
        QTest::newRow("Enter after the details") << true;
    }

    // New gives the smallest slot number no open sale uses, and the new sale's first line
    // takes a number of its own, not the one of the sale left open in the slot it came
    // from. Slots 1, 2 and 4 hold sales parked in an earlier run; the manager's OK at the
    // start resumes slot 1 (number 5), which the operator then leaves open for a new sale.
    void newTransactionTakesTheSmallestFreeNumber()
    {
        QFETCH(bool, byEnter);
        qvtest::TestApp t;
        road::fillShop(t);
        // The numbers 5, 3 and 4 do not follow the slots, so a slot number used by mistake as a
        // reference number would be noticed. The highest, 5, belongs to the sale that is resumed
        // first.
        for (const auto& [stn, ref] : {std::pair{1, 5}, std::pair{2, 3}, std::pair{4, 4}})
            road::parkedLine(t, stn, QStringLiteral("Table %1").arg(stn), QStringLiteral("Croissant"), tillroad::kCroissant,
                             2.2, ref);
        // The stored counter stands at the highest number in use, so the next sale must get 6. A
        // line that wrongly kept the resumed sale's number would carry 5.
        t.dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"RefNumber\" = 5"));

        auto& screen = road::startUp(t);
        Form7* m = road::manager(t);
        QVERIFY(m);
        m->noticePauses = false;
        QCOMPARE(m->Combo1->currentText(), QStringLiteral("1"));
        QTest::mouseClick(m->Command1, Qt::LeftButton);
        road::confirmFloat(t);
        QCOMPARE(t.app().state().CurrentRefNumber, 5);
        // Back from the resumed sale's journal to the touch screen, and the sale left open.
        if (Form56* journal = t.app().loadedForm<Form56>(); journal && journal->isVisible())
            QTest::keyClick(tillroad::keyboard(), Qt::Key_F11);
        QCOMPARE(tillroad::keyboard(), static_cast<QWidget*>(screen.Text18));
        m = qvtest::callUpManager(t.app());
        QVERIFY(m);
        QVERIFY(m->Frame3->isVisible());
        QCOMPARE(m->Combo1->currentText(), QStringLiteral("1"));
        QCOMPARE(m->Text3->text(), QStringLiteral("Table 1"));
        // New: slots 1, 2 and 4 are taken, so the gap at 3 is offered and not 5. The details shown
        // for slot 1 must go as well, or they would be stored with the new sale.
        QTest::mouseClick(m->Command4, Qt::LeftButton);
        QCOMPARE(m->Combo1->currentText(), QStringLiteral("3"));
        QVERIFY(m->Text3->text().isEmpty());
        QTest::keyClicks(m->Text3, QStringLiteral("Table 9"));
        if (byEnter)
            QTest::keyClick(m->Text3, Qt::Key_Return);
        else
            QTest::mouseClick(m->Command1, Qt::LeftButton);

        QVERIFY(t.dialogs().messageNumbers().isEmpty());
        // The new-transaction path only hides the window.
        QVERIFY(t.app().isLoaded<Form7>());
        QVERIFY(!m->isVisible());
        QVERIFY(screen.isEnabled());
        // The entry box must have the keyboard again, because the sale below is made by typing
        // into whatever holds it.
        QCOMPARE(tillroad::keyboard(), static_cast<QWidget*>(screen.Text18));

        // Its first line takes a number of its own, not the one of the sale of slot 1.
        QVERIFY(tillroad::sellAtKeyboard(t, tillroad::kEarlGrey));
        const QVariantMap line = road::openLines(t).last();
        QCOMPARE(line.value(QStringLiteral("Description")).toString(), QStringLiteral("Earl Grey"));
        QCOMPARE(line.value(QStringLiteral("STN")).toInt(), 3);
        QCOMPARE(line.value(QStringLiteral("SimulDetail")).toString(), QStringLiteral("Table 9"));
        QCOMPARE(line.value(QStringLiteral("RefNumber")).toInt(), 6);
        // The counter moves by one step only, from 5 to 6: picking the slot and taking the number
        // must not each use one up.
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("Global")).value(QStringLiteral("RefNumber")).toInt(), 6);
        // The open sales of slots 1, 2 and 4 keep their lines.
        QCOMPARE(road::openLines(t).size(), 4);
    }

    void resumeKeepsItsOwnNumberAndRepostsItsLines()
    {
        // Follows a resumed sale from its selection to its next line. Its number, its totals and
        // the stock must come out as they were, and the sale must go on under the same number.
        Station st;
        st.logIn();
        st.t.addItem({{QStringLiteral("Item"), QStringLiteral("Apple")}, {QStringLiteral("StockCount"), 10}});
        st.t.addItem({{QStringLiteral("Item"), QStringLiteral("Cake")}, {QStringLiteral("StockCount"), 10}});
        // Three different numbers are in play: 11 for the other slot, 7 for the sale to resume and
        // 20 for the stored counter. Whichever is picked up by mistake can then be told from the
        // right one.
        st.addLine(1, QStringLiteral("Pear"), 1, QStringLiteral("Table 1"), 11);
        // With tax given per line, the Apples come to 3 x 1.00 + 0.30 = 3.30 and the Cakes to 2 x
        // 5.00 + 1.00 = 11.00, which makes 14.30 with tax and 13.00 without.
        st.addLine(2, QStringLiteral("Apple"), 3, QStringLiteral("Table 2"), 7, 1.0, 0.30);
        st.addLine(2, QStringLiteral("Nothing"), 0, QString(), 7, 2.0, 0.50); // quantity 0
        st.addLine(2, QStringLiteral("Cake"), 2, QString(), 7, 5.0, 1.0);
        st.t.dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"RefNumber\" = 20"));
        RuntimeState& s = st.state();

        Form7& f = st.showManager();
        QVERIFY(f.Frame3->isVisible());
        // Setting the text in code is followed by a direct call of the handler, which takes the
        // operator's part in selecting the number.
        f.Combo1->setEditText(QStringLiteral("2"));
        f.Combo1_Click();
        QCOMPARE(f.Text3->text(), QStringLiteral("Table 2"));
        QTest::mouseClick(f.Command1, Qt::LeftButton);

        QVERIFY(!st.app().isLoaded<Form7>());
        QCOMPARE(s.CurrentStn, qint16(2));
        QCOMPARE(s.CurrentRefNumber, 7);
        // The sale counts as already numbered, so the next line does not draw a new number; the
        // stored counter therefore stays at 20 here and after the sale at the end.
        QCOMPARE(s.RefNumberAllocated, 1);
        QCOMPARE(st.global(QStringLiteral("RefNumber")).toInt(), 20);
        // 3 x 1.10 and 2 x 5.50; the line of quantity 0 adds nothing and divides by nothing.
        QVERIFY(qFuzzyCompare(s.RunningTotal, 14.30));
        QVERIFY(qFuzzyCompare(s.RunningExclTax, 13.0));
        // Resuming must neither duplicate the lines nor take their goods from stock a second time:
        // four lines before and after, and both items still at 10.
        QCOMPARE(st.lines().size(), 4);
        QCOMPARE(salefixture::stockOf(st.t, QStringLiteral("Apple")), 10.0);
        QCOMPARE(salefixture::stockOf(st.t, QStringLiteral("Cake")), 10.0);
        // The schedule is in front with its own mode, 56, and the return mode remembers the touch
        // screen's mode, 1. LeaveSalesSchedule below must bring that mode back.
        QCOMPARE(s.SaleScreenMode, qint16(56));
        QCOMPARE(s.ScheduleReturnMode, qint16(1));
        QVERIFY(st.app().form<Form56>().isVisible());
        QVERIFY(st.t.dialogs().messageNumbers().isEmpty());

        st.app().form<Form56>().LeaveSalesSchedule();
        QCOMPARE(s.SaleScreenMode, qint16(1));
        QVERIFY(st.touch->isEnabled());

        // The next line joins the resumed transaction under its number.
        st.sell(QStringLiteral("Apple"));
        const QVariantMap line = st.lines().last();
        QCOMPARE(line.value(QStringLiteral("STN")).toInt(), 2);
        QCOMPARE(line.value(QStringLiteral("RefNumber")).toInt(), 7);
        QCOMPARE(st.global(QStringLiteral("RefNumber")).toInt(), 20);
    }

    // The three rows set off keeping stock against not keeping it, and Yes against No. The
    // question number depends on the stock setting, not on the answer.
    void clearDataDeletesEveryOpenLineAndReturnsTheStock_data()
    {
        QTest::addColumn<bool>("levelsOn");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("question");
        QTest::addColumn<double>("stock");
        QTest::addColumn<int>("linesLeft");
        // From 7, the sale leaves 6. Clearing then returns the 2 and the 1 of the inserted lines
        // and the 1 just sold: 6 + 2 + 1 + 1 = 10.
        QTest::newRow("stock kept") << true << int(Answer::Yes) << 2124 << 10.0 << 0;
        // Without stock levels neither the sale nor the clearing changes the count, so it stays at
        // 7.
        QTest::newRow("stock not kept") << false << int(Answer::Yes) << 1293 << 7.0 << 0;
        // Only the real sale has lowered the count, from 7 to 6. The four lines are the three
        // inserted ones and the one sold.
        QTest::newRow("answered No") << true << int(Answer::No) << 2124 << 6.0 << 4;
    }

    void clearDataDeletesEveryOpenLineAndReturnsTheStock()
    {
        QFETCH(bool, levelsOn);
        QFETCH(int, answer);
        QFETCH(int, question);
        QFETCH(double, stock);
        QFETCH(int, linesLeft);
        Station st(Free, levelsOn);
        st.logIn();
        st.t.addItem({{QStringLiteral("Item"), QStringLiteral("Apple")}, {QStringLiteral("StockCount"), 7}});
        st.addLine(1, QStringLiteral("Apple"), 2, QStringLiteral("Table 1"));
        st.addLine(2, QStringLiteral("Apple"), 1, QStringLiteral("Table 2"));
        // Misc is not added as an item, so clearing also meets a line that has no stock record to
        // return to.
        st.addLine(2, QStringLiteral("Misc"), 1);
        RuntimeState& s = st.state();
        // One Apple sold in the transaction in hand gives it a running total of 11.00.
        st.sell(QStringLiteral("Apple"));
        // Only the sale just made counts. The two Apples inserted in slot 1 are absent, because
        // addLine leaves the running total alone.
        QCOMPARE(s.RunningTotal, 11.0);
        Form7& f = st.showManager();
        // Moves the selection to slot 2, so that the return to slot 1 after Yes is a visible
        // change. After No, slot 2 stays selected with the total still 11.00: choosing a number
        // alone does not load its sale.
        f.Combo1->setEditText(QStringLiteral("2"));
        f.Combo1_Click();
        st.t.dialogs().clear();

        // Queued before the click, since the question is asked and answered while the click is
        // being handled.
        st.t.dialogs().answers.enqueue(Answer(answer));
        QTest::mouseClick(f.Command6, Qt::LeftButton);
        QCOMPARE(st.t.dialogs().messageNumbers(), QList<int>{question});
        QCOMPARE(st.t.dialogs().calls.first().buttons, Buttons::YesNo);
        QCOMPARE(st.t.dialogs().calls.first().message.icon, Icon::Critical);
        QCOMPARE(st.lines().size(), linesLeft);
        QCOMPARE(salefixture::stockOf(st.t, QStringLiteral("Apple")), stock);
        if (answer == int(Answer::Yes)) {
            // With no open sale left the manager is set for a new transaction in slot 1, and the
            // total of the cleared sale is gone.
            QCOMPARE(s.CurrentStn, qint16(1));
            QCOMPARE(f.IssueNewTrans, qint16(1));
            QCOMPARE(s.RunningTotal, 0.0);
            QVERIFY(f.Frame3->isHidden());
            QVERIFY(f.Text3->text().isEmpty());
            // The program ticks the box here, so the tick must not reach the stored setting; only
            // the operator's own click may do that.
            QVERIFY(f.Check2->isChecked());
            QVERIFY(!st.autoTransManagerStored());
        } else {
            QCOMPARE(s.CurrentStn, qint16(2));
            QCOMPARE(s.RunningTotal, 11.0);
        }
    }

    void selectUpdateDetailsAndTheTransactionList()
    {
        Station st{Free, true, true};
        // The transaction in hand opened at the log-in under the details "in hand".
        st.logIn([](Form7& m) {
            // Trans Manager brings up the frame of numbered sales; then New is pressed and the
            // details are typed. All this happens before OK, so the first transaction opens under
            // them.
            QTest::mouseClick(m.Command7, Qt::LeftButton);
            QTest::mouseClick(m.Command4, Qt::LeftButton);
            QTest::keyClicks(m.Text3, QStringLiteral("in hand"));
        });
        // Slot 2 gets two lines and slot 1 gets one, so that counting lines and counting sales
        // give different results in the list below.
        st.addLine(1, QStringLiteral("Pear"), 1, QStringLiteral("Table 1"));
        st.addLine(2, QStringLiteral("Pear"), 1, QStringLiteral("Table 2"));
        st.addLine(2, QStringLiteral("Plum"), 1, QStringLiteral("Table 2"));
        RuntimeState& s = st.state();
        QCOMPARE(s.CurrentSimulDetail, QStringLiteral("in hand"));
        Form7& f = st.showManager();

        f.Combo1->setEditText(QStringLiteral("2"));
        f.Combo1_Click();
        QCOMPARE(s.CurrentStn, qint16(2));
        QCOMPARE(f.Text3->text(), QStringLiteral("Table 2"));
        QCOMPARE(f.windowTitle(), QStringLiteral("%1 2 - Table 2").arg(st.app().text(1047)));

        // Slot 9 has no lines to take details from. The number is accepted all the same, and the
        // details fall back to those of the transaction in hand.
        f.Combo1->setEditText(QStringLiteral("9"));
        f.Combo1_Click();
        QCOMPARE(s.CurrentStn, qint16(9));
        QCOMPARE(f.Text3->text(), QStringLiteral("in hand"));

        // Slot 2 has to be selected again, because Update Details writes to the selected slot and
        // slot 9 was the last one chosen.
        f.Combo1->setEditText(QStringLiteral("2"));
        f.Combo1_Click();
        f.Text3->setText(QStringLiteral("Window 3-4"));
        QTest::mouseClick(f.Command5, Qt::LeftButton);
        QCOMPARE(st.lines()[1].value(QStringLiteral("SimulDetail")).toString(), QStringLiteral("Window 3-4"));
        QCOMPARE(st.lines()[0].value(QStringLiteral("SimulDetail")).toString(), QStringLiteral("Table 1"));

        QTest::mouseClick(f.Check3, Qt::LeftButton);
        QCOMPARE(s.ShowAllDetailsOn, qint16(1));
        QVERIFY(f.List2->isVisible());
        // The window grows from 2565 to 4200 units, times the screen's factor, to make room for
        // the list. Unticking the box must bring the smaller height back.
        QCOMPARE(f.height(), Form::twipsToPixels(4200 * SimultaneousTransactions::detailsHeightFactor(s.ScreenScaleX)));
        // Two entries for three lines: the list has one per slot. Slot 2 already shows the details
        // just stored.
        QCOMPARE(f.List2->count(), 2);
        QCOMPARE(f.List2->item(1)->text(), QStringLiteral("2 - Window 3-4"));
        f.List2->setCurrentRow(0);
        f.List2_Click();
        QCOMPARE(s.CurrentStn, qint16(1));
        QCOMPARE(f.Text3->text(), QStringLiteral("Table 1"));
        QTest::mouseClick(f.Check3, Qt::LeftButton);
        QVERIFY(f.List2->isHidden());
        QCOMPARE(f.height(), Form::twipsToPixels(2565 * SimultaneousTransactions::detailsHeightFactor(s.ScreenScaleX)));
    }

    // Whatever the operator does between selecting a transaction and Update Details, the
    // details go to the selected transaction and nowhere else.
    void updateDetailsStaysWithTheSelection_data()
    {
        // The texts are keys that the test compares literally. A row whose text matches no branch
        // would run as if nothing had been done in between.
        QTest::addColumn<QString>("between");
        QTest::newRow("nothing") << "";
        QTest::newRow("Job Costing clicked") << "job costing";
        QTest::newRow("wizard opened and cancelled") << "wizard";
        QTest::newRow("exit answered No") << "exit";
        QTest::newRow("number box clicked") << "number box";
        QTest::newRow("Auto Trans Manager ticked and unticked") << "auto";
    }

    void updateDetailsStaysWithTheSelection()
    {
        QFETCH(QString, between);
        Station st{Free, true, true};
        st.logIn();
        st.addLine(1, QStringLiteral("Pear"), 1, QStringLiteral("Table 1"));
        st.addLine(2, QStringLiteral("Pear"), 1, QStringLiteral("Table 2"));
        st.addLine(2, QStringLiteral("Plum"), 1, QStringLiteral("Table 2"));
        // Slot 3 is never selected; its line is there to show details that went to a wrong sale.
        st.addLine(3, QStringLiteral("Fig"), 1, QStringLiteral("Table 3"));
        Form7& f = st.showManager();
        f.Combo1->setEditText(QStringLiteral("2"));
        f.Combo1_Click();

        if (between == QLatin1String("job costing")) {
            QTest::mouseClick(f.Option4, Qt::LeftButton);
        } else if (between == QLatin1String("wizard")) {
            f.Image101_Click();
            QTest::mouseClick(f.Command9, Qt::LeftButton);
        } else if (between == QLatin1String("exit")) {
            // The answer No is queued first, so the exit is asked about and called off, and the
            // manager stays up.
            st.t.dialogs().answers.enqueue(Answer::No);
            f.Image1_Click();
        } else if (between == QLatin1String("number box")) {
            // Clicking into the box refills its list (a transaction opened meanwhile
            // joins it); the details stay the selection's, and leaving the box for Update
            // Details does not select the shown number again over the details typed.
            st.addLine(4, QStringLiteral("Kiwi"), 1, QStringLiteral("Table 4"));
            // Lets events still pending run before the click, so that they do not disturb the
            // focus checked next.
            QCoreApplication::processEvents();
            QTest::mouseClick(f.Combo1->lineEdit(), Qt::LeftButton);
            QVERIFY(f.Combo1->hasFocus());
            // Slots 1 to 4 are now open, and the number shown must survive the refilling of the
            // list.
            QCOMPARE(f.Combo1->count(), 4);
            QCOMPARE(f.Combo1->currentText(), QStringLiteral("2"));
        } else if (between == QLatin1String("auto")) {
            QTest::mouseClick(f.Check2, Qt::LeftButton);
            QTest::mouseClick(f.Check2, Qt::LeftButton);
            QVERIFY(!f.Check2->isChecked());
        }
        // What was done in between may leave slot 1 or slot 2 selected. The fixed rule is that the
        // details shown belong to the number shown, so the expected text follows the number.
        QCOMPARE(f.Text3->text(), f.Combo1->currentText() == QLatin1String("1") ? QStringLiteral("Table 1")
                                                                                 : QStringLiteral("Table 2"));
        f.Text3->setText(QStringLiteral("Garden"));
        QTest::mouseClick(f.Command5, Qt::LeftButton);

        const QList<QVariantMap> rows = st.lines();
        // Read again after the update, so the rows are judged by the slot that is selected at the
        // end.
        const bool first = f.Combo1->currentText() == QLatin1String("1");
        QCOMPARE(rows[0].value(QStringLiteral("SimulDetail")).toString(),
                 first ? QStringLiteral("Garden") : QStringLiteral("Table 1"));
        QCOMPARE(rows[1].value(QStringLiteral("SimulDetail")).toString(),
                 first ? QStringLiteral("Table 2") : QStringLiteral("Garden"));
        // The second line of slot 2 keeps its old text even when slot 2 was updated: the details
        // are stored with the first line of a sale only.
        QCOMPARE(rows[2].value(QStringLiteral("SimulDetail")).toString(), QStringLiteral("Table 2"));
        QCOMPARE(rows[3].value(QStringLiteral("SimulDetail")).toString(), QStringLiteral("Table 3"));
    }

    // Separates the two ways the box can change. The operator's click is stored; the change made
    // by the Trans Manager button is shown but must leave the stored value alone, so the next
    // showing ticks the box again.
    void autoTransManagerIsStoredOnlyByTheOperator()
    {
        Station st{Free, true, true};
        st.logIn();
        st.addLine(1, QStringLiteral("Pear"), 1, QStringLiteral("Table 1"));
        st.addLine(2, QStringLiteral("Pear"), 1, QStringLiteral("Table 2"));
        RuntimeState& s = st.state();
        Form7& f = st.showManager();
        QVERIFY(!f.Check2->isChecked());
        QVERIFY(f.Frame3->isVisible());

        QTest::mouseClick(f.Check2, Qt::LeftButton);
        QVERIFY(f.Check2->isChecked());
        QVERIFY(st.autoTransManagerStored());
        QVERIFY(f.Frame3->isHidden());

        // Trans Manager unticks it for this showing only.
        QTest::mouseClick(f.Command7, Qt::LeftButton);
        QVERIFY(!f.Check2->isChecked());
        QVERIFY(f.Frame3->isVisible());
        QVERIFY(st.autoTransManagerStored());
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        // OK may unload the window or only hide it. The order of the two tests matters, because f
        // may be read only while the form is still loaded.
        QVERIFY(!st.app().isLoaded<Form7>() || !f.isVisible());

        // Ticked, the manager stays out of the way and a new transaction starts.
        Form7& again = st.showManager();
        // The tick comes back from the stored setting, although the box was unticked when the
        // manager was last closed.
        QVERIFY(again.Check2->isChecked());
        QVERIFY(again.Frame3->isHidden());
        // Slots 1 and 2 hold sales, so the new transaction takes 3, and the state already has it
        // in hand.
        QCOMPARE(again.Combo1->currentText(), QStringLiteral("3"));
        QCOMPARE(s.CurrentStn, qint16(3));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void wizardStartsFromTheManager_data()
    {
        // An open line decides whether one more topic is offered, so the topic list is checked
        // both with and without one.
        QTest::addColumn<bool>("numberedLine");
        QTest::newRow("no open sale") << false;
        QTest::newRow("an open numbered sale") << true;
    }

    void wizardStartsFromTheManager()
    {
        QFETCH(bool, numberedLine);
        Station st;
        if (numberedLine)
            st.addLine(1, QStringLiteral("Pear"), 1);
        RuntimeState& s = st.state();
        Form7& f = st.showManager();
        QVERIFY(f.Image101->isVisible());

        QTest::mouseClick(f.Image101, Qt::LeftButton);
        QCOMPARE(s.WizardActive, qint16(1));
        QVERIFY(f.Frame7->isVisible());
        // The buttons are disabled while a topic is being chosen and come back once its steps are
        // shown, because the steps ask the operator to use them.
        QVERIFY(!f.Frame2->isEnabled());
        // This entry must be in the list exactly when a sale is open.
        QCOMPARE(f.Combo2->findText(st.app().text(1652)) >= 0, numberedLine);
        QCOMPARE(f.Combo2->currentText(), st.app().text(1601));

        f.Combo2->setCurrentIndex(f.Combo2->findText(st.app().text(1603)));
        QTest::mouseClick(f.Command8, Qt::LeftButton);
        QVERIFY(f.Frame7->isHidden());
        QVERIFY(f.Frame1000->isVisible());
        QVERIFY(f.Frame2->isEnabled());
        QCOMPARE(s.WizardTopic, st.app().text(1603));
        QCOMPARE(f.Frame1000->caption(), st.app().text(1603));
        QCOMPARE(f.Frame1000->stepText(), wizardParagraphs(st.app(), {1664, 1665, 1666, 1667}));

        // The log-in topic ends with the log-in.
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        // The end of the topic also puts the step back to 1, so that the next help starts from its
        // beginning.
        QCOMPARE(s.WizardActive, qint16(0));
        QCOMPARE(s.WizardStep, qint16(1));
    }

    // Two topics that read alike in the shop's language each give their own steps: the
    // topic chosen is known by its entry, never by its words.
    void wizardTopicsReadingAlikeKeepTheirSteps()
    {
        Station st;
        // Both texts are changed before the help opens, so the topic list is filled with two
        // entries that read the same.
        st.app().language().setText(1603, QStringLiteral("Start here"));
        st.app().language().setText(1604, QStringLiteral("Start here"));
        Form7& f = st.showManager();
        QTest::mouseClick(f.Image101, Qt::LeftButton);
        const QList<int> rows = qvtest::rowsReading(f.Combo2, QStringLiteral("Start here"));
        QCOMPARE(rows.size(), 2);
        // Takes the second of the equal entries, topic 1604. A lookup by text would find the first
        // one and show the steps of 1603.
        qvtest::chooseEntry(f.Combo2, rows.last());
        QTest::mouseClick(f.Command8, Qt::LeftButton);
        QCOMPARE(f.Frame1000->stepText(), wizardParagraphs(st.app(), {1660, 1661, 1655, 1656}));
    }

    void wizardCancelEndsIt()
    {
        Station st;
        Form7& f = st.showManager();
        f.Image101_Click();
        QTest::mouseClick(f.Command9, Qt::LeftButton);
        // Cancel has to undo everything that opening the help changed: the active flag, the topic
        // frame, the help picture and the disabled buttons.
        QCOMPARE(st.state().WizardActive, qint16(0));
        QVERIFY(f.Frame7->isHidden());
        QVERIFY(f.Image101->isVisible());
        QVERIFY(f.Frame2->isEnabled());
    }

    void everyEndOfTheHelpGivesTheButtonsBack_data()
    {
        // Only typed and chosen have a branch of their own in the test. With list, the help stays
        // at the choice of topic, which is where Cancel is pressed.
        QTest::addColumn<QString>("start"); // "typed": a letter typed into the topic box
        QTest::addColumn<QString>("end");
        QTest::newRow("typed, Quit") << "typed" << "quit";
        QTest::newRow("typed, Hide") << "typed" << "hide";
        QTest::newRow("typed, close box") << "typed" << "close";
        QTest::newRow("log-in topic, Quit") << "chosen" << "quit";
        QTest::newRow("topic list, Cancel") << "list" << "cancel";
    }

    // However the help started at the log-in ends, OK, Prefs, Sales and Job Costing work
    // again, and OK logs in to the sale screen.
    void everyEndOfTheHelpGivesTheButtonsBack()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        Station st;
        Form7& f = st.showManager();
        QTest::mouseClick(f.Image101, Qt::LeftButton);
        if (start == QLatin1String("typed")) {
            // The box opens with a topic already in it. Selecting that text first lets the typed
            // letter replace it, and the typing alone must bring up the help panel.
            f.Combo2->lineEdit()->selectAll();
            QTest::keyClicks(f.Combo2->lineEdit(), QStringLiteral("L"));
            QVERIFY(f.Frame1000->isVisible());
        } else if (start == QLatin1String("chosen")) {
            // The entries carry the number of their text as data, so the topic is found without
            // depending on its wording.
            f.Combo2->setCurrentIndex(f.Combo2->findData(1603));
            QTest::mouseClick(f.Command8, Qt::LeftButton);
            QVERIFY(f.Frame1000->isVisible());
        }
        if (end == QLatin1String("quit"))
            QTest::mouseClick(f.Frame1000->Command1001, Qt::LeftButton);
        else if (end == QLatin1String("hide"))
            QTest::mouseClick(f.Frame1000->Command1000, Qt::LeftButton);
        else if (end == QLatin1String("close"))
            QTest::mouseClick(f.Image4, Qt::LeftButton);
        else
            QTest::mouseClick(f.Command9, Qt::LeftButton);
        QVERIFY(f.Frame1000->isHidden());
        // The list needs an explicit type because the controls are of different classes. On a
        // failure the message gives the name of the control that is still disabled.
        for (QWidget* w : std::initializer_list<QWidget*>{f.Command1, f.Command2, f.Option1, f.Option4})
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        // OK must hold the keyboard again. The Return below goes to whatever has the focus, so
        // this check is what makes it a press of OK.
        QCOMPARE(tillroad::keyboard(), static_cast<QWidget*>(f.Command1));
        QTest::keyClick(tillroad::keyboard(), Qt::Key_Return);
        QVERIFY(!f.isVisible());
        QVERIFY(road::confirmFloat(st.t));
        QCOMPARE(tillroad::keyboard(), static_cast<QWidget*>(st.touch->Text18));
    }

    // The log-in help lies clear of the controls it names.
    void logInHelpLeavesItsControlsClear()
    {
        Station st;
        Form7& f = st.showManager();
        qvtest::startGuidedHelp(st.t, 1603);
        QVERIFY(f.Frame1000->isVisible());
        const QRect panel = f.Frame1000->geometry();
        // The panel must also lie fully inside the window; one pushed over the edge would overlap
        // nothing and still be of no use.
        QVERIFY(f.rect().contains(panel));
        for (QWidget* w : std::initializer_list<QWidget*>{f.Command1, f.Command2, f.Command7, f.Command3, f.Option1,
                                                          f.Option4, f.List1, f.Text1}) {
            // A control may sit inside a frame, where its own position counts from that frame. Its
            // corner is mapped to the window first, so that both rectangles use the same origin.
            const QRect named(w->mapTo(&f, QPoint(0, 0)), w->size());
            QVERIFY2(!panel.intersects(named), qPrintable(w->objectName()));
        }
    }

    // Confirming the float ends the help: its panel leaves the sale screen as well, and the
    // entry box has the keyboard.
    void confirmingTheFloatTakesTheHelpOffTheSaleScreen()
    {
        Station st;
        // The help is started while the manager is up, so it has to follow the operator from there
        // to the sale screen.
        qvtest::startGuidedHelp(st.t, 1601);
        Form7& f = *st.app().loadedForm<Form7>();
        f.noticePauses = false;
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        // OK alone does not end the help: its panel goes on to the sale screen and stays there
        // until the float is confirmed.
        QVERIFY(st.touch->Frame1000->isVisible());
        QVERIFY(road::confirmFloat(st.t));
        QCOMPARE(st.state().WizardActive, qint16(0));
        QVERIFY(st.touch->Frame1000->isHidden());
        QCOMPARE(tillroad::keyboard(), static_cast<QWidget*>(st.touch->Text18));
    }

    void idleWaitBacksUpOnce_data()
    {
        QTest::addColumn<double>("minutes");
        QTest::addColumn<double>("storedAfter");
        QTest::addColumn<int>("backups");
        // 0.005 minutes are 0.3 seconds, short enough for the wait to run out during the test.
        QTest::newRow("a few passes") << 0.005 << 0.005 << 1;
        // A stored 0 is replaced by 15 minutes. That is far longer than the test runs, so no
        // backup may happen.
        QTest::newRow("not set: 15 minutes") << 0.0 << 15.0 << 0;
    }

    void idleWaitBacksUpOnce()
    {
        QFETCH(double, minutes);
        QFETCH(double, storedAfter);
        QFETCH(int, backups);
        Station st;
        // Stored before the sale is completed, so the value is there when the manager comes up and
        // begins to wait.
        st.app().settings().storeField(QStringLiteral("Global3"), QStringLiteral("N14"), minutes);
        // The manager up for the log-in does not wait idle.
        st.logIn([](Form7& m) { QVERIFY(!m.idleWaitRunning()); });
        st.t.addItem({{QStringLiteral("Item"), QStringLiteral("Apple")}, {QStringLiteral("StockCount"), 10}});
        // A sale completed: the manager comes up for the next one and waits idle. Its
        // passes are hurried and its backup counted before the first pass is due.
        st.sell(QStringLiteral("Apple"));
        QVERIFY(tillroad::payCash(st.t, QStringLiteral("100")));
        Form7* up = road::manager(st.t);
        QVERIFY(up);
        Form7& f = *up;
        int runs = 0;
        // The counter takes the place of the real backup. It refers to a local variable, so the
        // wait has to be over before the test ends; both branches below see to that.
        f.autoBackup = [&] { ++runs; };
        f.setIdlePassMs(2);
        QVERIFY(f.idleWaitRunning());
        // Polls while events keep running, which the wait needs for its passes. A plain comparison
        // would be made before the first pass.
        QTRY_COMPARE(st.t.row(DataFile::Prefs, QStringLiteral("Global3")).value(QStringLiteral("N14")).toDouble(),
                     storedAfter);
        if (backups > 0) {
            QTRY_COMPARE(runs, backups);
            QTRY_VERIFY(!f.idleWaitRunning());
            QCOMPARE(st.state().AutoBackupWaitDone, qint16(1));
            // Another 30 ms would allow about 15 passes of 2 ms. The count must stay at 1, so the
            // wait does not start over after its backup.
            QTest::qWait(30);
            QCOMPARE(runs, backups);
        } else {
            QTest::qWait(30);
            QCOMPARE(runs, 0);
            // OK ends the wait.
            f.Command1_Click();
            // OK marks the wait as done even though no backup was made.
            QCOMPARE(st.state().AutoBackupWaitDone, qint16(1));
        }
    }

    // Job costing switches stock keeping off and going back to sales asks to switch it on again.
    // The setting must be followed both ways.
    void jobCostingAndBackToSales()
    {
        Station st;
        Form7& f = st.showManager();
        QTest::mouseClick(f.Option4, Qt::LeftButton);
        // The mode changes with the click on the option; the transaction kind and the stock
        // setting are checked after OK.
        QCOMPARE(st.state().JobCostingMode, qint16(1));
        QVERIFY(!f.Check2->isEnabled());
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QCOMPARE(st.state().TransactionKind, qint16(4));
        QVERIFY(!st.app().settings().flag(QStringLiteral("InventoryLevelsOn")));
        QCOMPARE(st.t.dialogs().messageNumbers(), QList<int>{1221});

        // Sales asks to keep stock again.
        st.t.dialogs().clear();
        Form7& next = st.showManager();
        QCOMPARE(st.t.dialogs().messageNumbers(), QList<int>{1221}); // once per run: the load's notice
        st.t.dialogs().clear();
        // Setting the button in code does not count as a click, so the handler is called
        // separately below, after the answer has been queued.
        next.Option1->setChecked(true);
        st.t.dialogs().answers.enqueue(Answer::Yes);
        next.Option1_Click();
        // The question comes first and, after Yes, the notice. Both the stored setting and the
        // running state must then say that stock is kept.
        QCOMPARE(st.t.dialogs().messageNumbers(), (QList<int>{1294, 1223}));
        QVERIFY(st.app().settings().flag(QStringLiteral("InventoryLevelsOn")));
        QCOMPARE(st.state().MaintainStockLevels, qint16(1));
    }

    void theSlotChosenIsResumed_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("number typed, Enter") << "typed";
        QTest::newRow("number stepped to, Enter") << "stepped";
        QTest::newRow("list entry, OK") << "list";
        QTest::newRow("list entry, Enter") << "list enter";
        QTest::newRow("list entry double-clicked") << "list double";
    }

    // Two sales parked in slots 1 and 2; the manager offers slot 1, the operator chooses 2:
    // exactly slot 2 comes back, with its line and its totals, and takes the next line.
    void theSlotChosenIsResumed()
    {
        QFETCH(QString, how);
        qvtest::TestApp t;
        QVERIFY(openTwoSales(t));
        // Taken while slot 2 is still in hand; once the manager has been used, the total may
        // belong to another sale.
        const double croissant = t.app().state().RunningTotal;
        Form7* m = qvtest::callUpManager(t.app());
        QVERIFY(m);
        // The manager offers slot 1 and not the sale just left, so reaching slot 2 really depends
        // on the operator's choice.
        QCOMPARE(m->Combo1->currentText(), QStringLiteral("1"));

        if (how == QLatin1String("typed") || how == QLatin1String("stepped")) {
            QTest::mouseClick(m->Combo1->lineEdit(), Qt::LeftButton);
            QCOMPARE(tillroad::keyboard(), static_cast<QWidget*>(m->Combo1));
            if (how == QLatin1String("typed")) {
                // Selects the number shown so that the 2 replaces it. Without this the box would
                // hold both digits.
                QTest::keyClick(m->Combo1, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(m->Combo1, QStringLiteral("2"));
            } else {
                QTest::keyClick(m->Combo1, Qt::Key_Down);
            }
            QCOMPARE(m->Combo1->currentText(), QStringLiteral("2"));
            QTest::keyClick(tillroad::keyboard(), Qt::Key_Return);
        } else {
            QTest::mouseClick(m->Check3, Qt::LeftButton);
            QVERIFY(m->List2->isVisible());
            QCOMPARE(m->List2->count(), 2);
            // The clicks go to the entry's place inside the list's viewport, so selecting works as
            // with a real mouse and no handler is called directly.
            const QRect entry = m->List2->visualItemRect(m->List2->item(1));
            if (how == QLatin1String("list double")) {
                // A double click: a first click, then the second one.
                QTest::mouseClick(m->List2->viewport(), Qt::LeftButton, {}, entry.center());
                QTest::mouseDClick(m->List2->viewport(), Qt::LeftButton, {}, entry.center());
            } else {
                QTest::mouseClick(m->List2->viewport(), Qt::LeftButton, {}, entry.center());
                QCOMPARE(m->Combo1->currentText(), QStringLiteral("2"));
            }
            // The double click has already confirmed the choice, so nothing more is pressed for
            // that row.
            if (how == QLatin1String("list double")) {
            } else if (how == QLatin1String("list")) {
                QTest::mouseClick(m->Command1, Qt::LeftButton);
            } else {
                m->List2->setFocus();
                QTest::keyClick(m->List2, Qt::Key_Return);
            }
        }
        QVERIFY(!road::manager(t));
        RuntimeState& s = t.app().state();
        QCOMPARE(s.CurrentStn, qint16(2));
        // Resuming adds the total up again from the stored line, so it is compared with a
        // tolerance and not bit by bit.
        QVERIFY(qFuzzyCompare(s.RunningTotal, croissant));
        Form56* schedule = t.app().loadedForm<Form56>();
        QVERIFY(schedule && schedule->isVisible());
        QCOMPARE(tillroad::keyboard(), static_cast<QWidget*>(schedule->ScheduleScanBox));
        QCOMPARE(schedule->saleMode().Text16->text(), formatMoney(t.app(), croissant));

        // The next line joins slot 2; slot 1 keeps its own.
        QVERIFY(tillroad::sellAtKeyboard(t, tillroad::kEarlGrey));
        // Groups the open lines by slot and keeps their order, which shows both that slot 2 gained
        // the line and that slot 1 did not.
        QMap<int, QStringList> bySlot;
        for (const QVariantMap& line : road::openLines(t))
            bySlot[line.value(QStringLiteral("STN")).toInt()] << line.value(QStringLiteral("Description")).toString();
        QCOMPARE(bySlot.value(1), QStringList{QStringLiteral("Espresso")});
        QCOMPARE(bySlot.value(2), (QStringList{QStringLiteral("Croissant"), QStringLiteral("Earl Grey")}));
        QVERIFY(t.dialogs().messageNumbers().isEmpty());
    }

    void aNewSlotShowsAnEmptySaleAtOnce_data()
    {
        QTest::addColumn<bool>("resumedFirst");
        QTest::newRow("from a sale on the touch screen") << false;
        QTest::newRow("from a resumed sale on the schedule") << true;
    }

    // New and OK beside a parked sale: the sale screen in front shows zero totals at once,
    // not the parked sale's, and the next line starts the new slot.
    void aNewSlotShowsAnEmptySaleAtOnce()
    {
        QFETCH(bool, resumedFirst);
        qvtest::TestApp t;
        road::fillShop(t);
        tillroad::startTill(t);
        QVERIFY(tillroad::sellAtKeyboard(t, tillroad::kEspresso));
        // The second row first resumes the sale, which leaves a running total from the schedule.
        // That total too must be gone once the new slot is opened.
        if (resumedFirst) {
            Form7* m = qvtest::callUpManager(t.app());
            QVERIFY(m);
            QTest::mouseClick(m->Command1, Qt::LeftButton);
            QVERIFY(t.app().loadedForm<Form56>() && t.app().loadedForm<Form56>()->isVisible());
            QVERIFY(t.app().state().RunningTotal > 0);
            // The schedule's TouchScreen key back to the touch screen, which shows the sale.
            QTest::keyClick(tillroad::keyboard(), Qt::Key_F11);
            QVERIFY(t.app().state().RunningTotal > 0);
        }
        QVERIFY(qvtest::parkTheSale(t.app()));
        QVERIFY(!road::manager(t));
        QCOMPARE(t.app().state().CurrentStn, qint16(2));
        QCOMPARE(t.app().state().RunningTotal, 0.0);
        QWidget* entry = tillroad::keyboard();
        QVERIFY(entry);
        const QString zero = formatMoney(t.app(), 0);
        int totals = 0;
        // The boxes are looked up by name in whichever window holds the keyboard, so the same
        // check serves whatever sale screen is in front.
        for (QLineEdit* box : entry->window()->findChildren<QLineEdit*>()) {
            const QString name = box->objectName();
            if (box->isVisible() && (name == QLatin1String("Text16") || name == QLatin1String("Text17"))) {
                QCOMPARE(box->text(), zero);
                ++totals;
            }
        }
        // Guards the loop: if no box matched, no total would have been compared and the test would
        // pass without checking anything.
        QCOMPARE(totals, 2);
        if (auto* label = entry->window()->findChild<QLabel*>(QStringLiteral("Label5")); label && label->isVisible())
            QCOMPARE(label->text().toDouble(), 0.0);
        QVERIFY(tillroad::sellAtKeyboard(t, tillroad::kCroissant));
        QCOMPARE(road::openLines(t).last().value(QStringLiteral("STN")).toInt(), 2);
    }

    // A slot given details ("Table 4") and completed: the next sales start without them.
    void aCompletedSlotsDetailsGo()
    {
        qvtest::TestApp t;
        road::fillShop(t);
        tillroad::startTill(t);
        QVERIFY(tillroad::sellAtKeyboard(t, tillroad::kEspresso));
        Form7* m = qvtest::callUpManager(t.app());
        QVERIFY(m);
        // Focus is set first so that the details go into this box; Update Details then stores them
        // with the open line at once, before OK.
        m->Text3->setFocus();
        QTest::keyClicks(m->Text3, QStringLiteral("Table 4"));
        QTest::mouseClick(m->Command5, Qt::LeftButton);
        QCOMPARE(road::openLines(t).first().value(QStringLiteral("SimulDetail")).toString(), QStringLiteral("Table 4"));
        QTest::mouseClick(m->Command1, Qt::LeftButton);
        QVERIFY(tillroad::payCash(t, QStringLiteral("5")));
        // Two sales in a row: details that came back only after one sale without them would escape
        // a single round.
        for (int sale = 0; sale < 2; ++sale) {
            m = road::manager(t);
            QVERIFY(m);
            QCOMPARE(m->Text3->text(), QString());
            QTest::mouseClick(m->Command1, Qt::LeftButton);
            QVERIFY(tillroad::sellAtKeyboard(t, tillroad::kEarlGrey));
            // The sale before has been paid, so the first open line is the one just made.
            QCOMPARE(road::openLines(t).first().value(QStringLiteral("SimulDetail")).toString(), QString());
            QVERIFY(!t.app().state().CurrentSimulDetail.contains(QStringLiteral("Table")));
            QVERIFY(tillroad::payCash(t, QStringLiteral("5")));
        }
    }

    // A sale resumed while another one stays parked, then completed: the manager comes
    // back over the parked one with New holding the keyboard. Enter presses New, Enter in
    // the details box is OK, and the next scan goes into a new sale of its own; the parked
    // sale keeps its line.
    void enterOnTheManagerAfterAResumedSale()
    {
        qvtest::TestApp t;
        QVERIFY(openTwoSales(t));
        // The first one resumed (the manager offers it) and paid.
        Form7* m = qvtest::callUpManager(t.app());
        QVERIFY(m);
        // OK without choosing a number takes the slot offered, which resumes the Espresso and
        // leaves the Croissant parked.
        QTest::mouseClick(m->Command1, Qt::LeftButton);
        QVERIFY(tillroad::payCash(t, QStringLiteral("5")));

        m = road::manager(t);
        QCOMPARE(tillroad::keyboard(), static_cast<QWidget*>(m->Command4));
        QTest::keyClick(tillroad::keyboard(), Qt::Key_Return);
        QCOMPARE(tillroad::keyboard(), static_cast<QWidget*>(m->Text3));
        const QString number = m->Combo1->currentText();
        // Slot 2 still belongs to the parked Croissant, so New must offer some other number.
        QVERIFY(number != QStringLiteral("2"));
        QTest::keyClick(tillroad::keyboard(), Qt::Key_Return);
        QVERIFY(!road::manager(t));
        QVERIFY(tillroad::sellAtKeyboard(t, tillroad::kEarlGrey));
        QVERIFY(tillroad::payCash(t, QStringLiteral("5")));

        QStringList stored;
        for (const QVariantMap& row : t.rows(DataFile::Sales, QStringLiteral("Transactions")))
            stored << row.value(QStringLiteral("Description")).toString();
        // Sales are stored in the order they were paid. The Croissant must be missing here, since
        // it was never completed.
        QCOMPARE(stored, (QStringList{QStringLiteral("Espresso"), QStringLiteral("Earl Grey")}));
        const QList<QVariantMap> parked = road::openLines(t);
        // Exactly one open line is left: both paid sales have taken theirs away, and nothing was
        // added to the parked one.
        QCOMPARE(parked.size(), 1);
        QCOMPARE(parked.first().value(QStringLiteral("Description")).toString(), QStringLiteral("Croissant"));
        QCOMPARE(parked.first().value(QStringLiteral("STN")).toInt(), 2);
        QVERIFY(t.dialogs().messageNumbers().isEmpty());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its generated .moc file has to be included after
// the class, at the end.
QV_TEST(Form7Test)
#include "Form7Test.moc"
