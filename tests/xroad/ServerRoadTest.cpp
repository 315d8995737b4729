// The shop's database server under a real X server: Utility's moves of the shared data to
// the server and back, and a till whose server stops under a scan and starts again. Every
// key and click goes through the X server, and after each step the widget holding the
// keyboard must be in the window the server makes active, nothing of the program's over
// it.

#include "checkout/Form17.h"
#include "checkout/Form18.h"
#include "checkout/TransComplete.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "inventory/DemoShop.h"
#include "platform/Database.h"
#include "sale/items/Form55.h"
#include "sale/touch/TouchScreen.h"
#include "shell/Form3.h"
#include "shell/Form7.h"
#include "support/ServerStore.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"
#include "utility/Form1.h"
#include "utility/UtilityFixture.h"
#include "XDisplay.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace qv;
using namespace qvtest;

namespace {

using xroad::waitFor;

// Each question and message a modal window of its own while it is up, answered after a
// moment as the operator answers it.
void messagesAsWindows(TestApp& t)
{
    t.dialogs().whileShown = [](const Message&) {
        QDialog box;
        box.setWindowTitle(QStringLiteral("message"));
        box.setModal(true);
        box.resize(320, 120);
        QTimer::singleShot(300, &box, &QDialog::accept);
        box.exec();
    };
}

int count(Database& db, const QString& table)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(table))).toInt();
}

template<class W>
W* shown(App& a)
{
    W* w = a.loadedForm<W>();
    return w && w->isVisible() ? w : nullptr;
}

// The touch screen's entry box holds the keyboard, nothing over the screen.
bool atEntryBox(App& a)
{
    auto* touch = qobject_cast<TouchScreen*>(a.state().ActiveTouchScreen.data());
    return touch && touch->isEnabled() && QApplication::focusWidget() == touch->Text18;
}

// A code scanned into whatever holds the keyboard: the Price Computer shows `item`, and
// its Enter takes the line, which the shop's server holds.
void scanAndTake(App& a, const QString& code, const QString& item)
{
    Database& lines = storeOfTable(a, DataFile::LocalTmp, QStringLiteral("Temporary"));
    const int before = count(lines, QStringLiteral("Temporary"));
    QVERIFY(xroad::type(code) && xroad::key(QStringLiteral("Return")));
    QVERIFY2(waitFor([&] { return shown<Form55>(a) != nullptr; }),
             qPrintable(QStringLiteral("no Price Computer for %1: %2").arg(code, xroad::whereTheKeyboardIs())));
    QCOMPARE(shown<Form55>(a)->LineItem->text(), item);
    xroad::keyboardChecked(QStringLiteral("the Price Computer of ") + item);
    QVERIFY(xroad::key(QStringLiteral("Return")));
    QVERIFY2(waitFor([&] { return !shown<Form55>(a) && count(lines, QStringLiteral("Temporary")) == before + 1 && atEntryBox(a); }),
             qPrintable(QStringLiteral("the line of %1 was not taken").arg(item)));
}

// Done [F12], the cash box clicked (it fills the amount owing) and Enter, then Enter on
// Transaction Complete: the transaction manager is up. The `k`th payment clicks somewhere
// else in the box: a move to where the pointer is already would wait for a motion that
// never comes.
void payInCash(App& a, int k)
{
    QVERIFY(xroad::key(QStringLiteral("F12")));
    QVERIFY2(waitFor([&] { return shown<Form17>(a) != nullptr; }), "F12 did not open Transaction Details");
    QLineEdit* cash = shown<Form17>(a)->CashTendered;
    QVERIFY(xroad::click(cash, QPoint(cash->width() / 2 + 6 * k, cash->height() / 2)));
    QVERIFY(xroad::key(QStringLiteral("Return")));
    QVERIFY2(waitFor([&] { return shown<TransComplete>(a) != nullptr; }), "Enter did not complete the sale");
    QVERIFY(xroad::key(QStringLiteral("Return")));
    QVERIFY2(waitFor([&] { return shown<Form7>(a) != nullptr; }), "no transaction manager after the sale");
    shown<Form7>(a)->noticePauses = false;
    xroad::keyboardChecked(QStringLiteral("the transaction manager after the sale"));
}

} // namespace

class ServerRoadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (const char* why = xroad::whyNotOnX())
            QSKIP(why);
        if (!onServerStore())
            QSKIP("runs with the shop's database server (QV_TEST_STORE=server)");
    }

    // A till of the shop's server started as the shop's tills start (OK, then Remote by
    // Enter), its log-in and float, a sale paid in cash; the next customer's scan comes
    // while the transaction manager is in front after "Transaction Complete", and its code
    // and Enter pass through the manager's OK to the next sale, which sells the item.
    void theFirstScanAfterASaleSellsItsItem()
    {
        TestApp t;
        t.installLanguageFiles();
        App& a = t.app();
        QVERIFY(fillDemoShop(a));
        UseRemotePaths(a, false);
        Form3& startUp = showStartUp(a);
        xroad::settle();
        startUp.Command1_Click();
        QVERIFY(waitFor([&] { return startUp.Command5->isEnabled() && startUp.Command5->isVisible(); }));
        xroad::keyboardChecked(QStringLiteral("the start-up window's choice of Local or Remote"));
        QVERIFY(xroad::key(QStringLiteral("Return")));
        QVERIFY2(waitFor([&] { return shown<Form7>(a) != nullptr; }), "Remote did not bring up the transaction manager");
        QCOMPARE(a.state().ServerInUse, qint16(1));
        shown<Form7>(a)->noticePauses = false;
        QVERIFY(xroad::key(QStringLiteral("Return")));
        QVERIFY2(waitFor([&] { return shown<Form18>(a) != nullptr; }), "the till window did not come up for the float");
        Form18* till = shown<Form18>(a);
        QVERIFY(xroad::click(till->Command4));
        QVERIFY(xroad::key(QStringLiteral("ctrl+a")) && xroad::type(QStringLiteral("150.00")));
        QVERIFY(xroad::click(till->Command2));
        QVERIFY2(waitFor([&] { return atEntryBox(a); }), qPrintable(xroad::whereTheKeyboardIs()));

        scanAndTake(a, QStringLiteral("4000000000013"), QStringLiteral("Espresso"));
        if (QTest::currentTestFailed())
            return;
        payInCash(a, 0);
        if (QTest::currentTestFailed())
            return;
        scanAndTake(a, QStringLiteral("4000000000129"), QStringLiteral("Earl Grey"));
        if (QTest::currentTestFailed())
            return;
        payInCash(a, 1);
        if (QTest::currentTestFailed())
            return;
        Database& sales = storeOfTable(a, DataFile::Sales, QStringLiteral("Summary"));
        QCOMPARE(count(sales, QStringLiteral("Summary")), 2);
        QCOMPARE(storeOfTable(a, DataFile::Sales, QStringLiteral("Transactions")).scalar(QStringLiteral("SELECT count(*) FROM \"Transactions\" WHERE \"Description\" = 'Earl Grey'")).toInt(), 1);
    }

    // The folder's shared data moved to the server by its button, then back by the other:
    // each asks its question naming the server, the answer Yes moves the data and the
    // figures of what arrived are shown (the tables, their rows and sums), and the
    // Utility window holds the keyboard again on the button pressed. No to the question
    // moves nothing.
    void utilityMovesTheDataToTheServerAndBack()
    {
        TestApp t;
        // The shop's data moves between the folder's files and the server.
        t.mayLeaveTheServer();
        t.installLanguageFiles();
        App& a = t.app();
        const ServerAddress server = serverAddress(a.state());
        Database& folderStock = a.data().local(DataFile::Stock);
        for (int i = 1; i <= 3; ++i)
            folderStock.exec(QStringLiteral("INSERT INTO \"Inventory\" (\"Item\", \"StockCount\", \"PriceInclTax\") VALUES (?, ?, ?)"),
                             {QStringLiteral("Folder item %1").arg(i), 10 * i, 1.25 * i});
        Database& onServer = databaseFor(a, QStringLiteral("Inventory"));
        QCOMPARE(count(onServer, QStringLiteral("Inventory")), 0);

        Form1& f = utiltest::openUtility(t);
        f.activateWindow();
        QVERIFY(waitFor([&] { return f.isActiveWindow(); }));
        messagesAsWindows(t);

        struct Step
        {
            QPushButton* button;
            int question;
            Answer answer;
            int serverItems;
        };
        const Step steps[] = {
            {f.Command9, 2933, Answer::No, 0},
            {f.Command9, 2933, Answer::Yes, 3},
            {f.Command10, 2934, Answer::Yes, 3},
        };
        int k = 0;
        for (const Step& step : steps) {
            // Each click somewhere else on its button: a move to where the pointer is
            // already would wait for a motion that never comes.
            const QPoint at(step.button->width() / 2 + 4 * k++, step.button->height() / 2);
            const QString name = step.button->objectName() + (step.answer == Answer::Yes ? QStringLiteral(" Yes") : QStringLiteral(" No"));
            t.dialogs().clear();
            t.dialogs().answers.enqueue(step.answer);
            QString error;
            QVERIFY2(xroad::click(step.button, at, &error), qPrintable(name + QStringLiteral(": ") + error));
            const QList<int> says = step.answer == Answer::Yes ? QList<int>{step.question, 2935} : QList<int>{step.question};
            QVERIFY2(waitFor([&] { return t.dialogs().messageNumbers() == says && !QApplication::activeModalWidget(); }),
                     qPrintable(name));
            QVERIFY2(t.dialogs().calls.first().message.text.contains(server.display()), qPrintable(name));
            if (step.answer == Answer::Yes) {
                const QString figures = t.dialogs().calls.last().message.text;
                // "Inventory: 3 rows, sum ..." among the tables moved.
                const QString items = a.text(2938).section(QStringLiteral("%3"), 0, 0).arg(QStringLiteral("Inventory")).arg(3);
                QVERIFY2(figures.startsWith(a.text(2935)) && figures.contains(QLatin1Char('\n') + items), qPrintable(figures));
            }
            QCOMPARE(count(onServer, QStringLiteral("Inventory")), step.serverItems);
            QVERIFY2(waitFor([&] { return QApplication::focusWidget() == step.button; }, 3000),
                     qPrintable(name + QStringLiteral(": ") + xroad::whereTheKeyboardIs()));
            xroad::keyboardChecked(QStringLiteral("Utility after ") + name);
        }
        // Back in the folder's files: the three items, as they went.
        QCOMPARE(count(a.data().local(DataFile::Stock), QStringLiteral("Inventory")), 3);
        t.dialogs().whileShown = {};
    }
};

QV_TEST(ServerRoadTest)
#include "ServerRoadTest.moc"
