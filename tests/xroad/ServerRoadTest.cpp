// The shop's database server under a real X server: Utility's moves of the shared data to
// the server and back, and a till whose server stops under a scan and starts again. Every
// key and click goes through the X server, and after each step the widget holding the
// keyboard must be in the window the server makes active, nothing of the program's over
// it.

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "platform/Database.h"
#include "support/ServerStore.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"
#include "utility/Form1.h"
#include "utility/UtilityFixture.h"
#include "XDisplay.h"

#include <QDialog>
#include <QElapsedTimer>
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
