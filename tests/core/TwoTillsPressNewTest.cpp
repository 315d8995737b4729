// Two tills, each a program of its own on the shop's data, pressing the transaction
// manager's New at the same moment, again and again, each keeping the sale it numbered
// open: no number is ever given to both.

#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "platform/Database.h"
#include "shell/Form7.h"
#include "shell/ShellWiring.h"
#include "support/OtherStation.h"
#include "support/ServerStore.h"
#include "support/StoredSale.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QComboBox>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <cstdio>

using namespace qv;
using namespace qvtest;

namespace {

// A till on the folder (its first argument) with the transaction manager up: once told
// "go" it presses New as many times as its second argument says, and after each the sale
// so numbered gets its first line, so that it stays open under that number. Writes each
// number it was given.
int pressingNew(const QStringList& arguments)
{
    std::unique_ptr<App> a = stationOn(arguments.value(0));
    provideShellPorts(*a);
    // The interlock as the shop's settings have it, on the shop's data.
    startWithTheShopsChoice(*a);
    Form7& manager = a->form<Form7>();
    manager.noticePauses = false;
    a->show(manager);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    char line[64];
    if (!std::fgets(line, sizeof line, stdin))
        return 2;
    Database& lines = databaseFor(*a, QStringLiteral("Temporary"));
    const QString table = quoteIdentifier(QStringLiteral("Temporary"));
    for (int i = 0; i < arguments.value(1).toInt(); ++i) {
        QTest::mouseClick(manager.Command4, Qt::LeftButton);
        const int number = manager.Combo1->currentText().toInt();
        if (number != a->state().CurrentStn)
            return 3;
        lines.exec(QStringLiteral("INSERT INTO %1 (\"STN\", \"Description\", \"Quantity\", \"Price\", \"Gross_\") "
                                  "VALUES (?, 'Pear', 1, 10, 10)")
                       .arg(table),
                   {number});
        std::printf("%d\n", number);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

QV_TEST_HELPER(pressingNew, pressingNew)

class TwoTillsPressNewTest : public QObject
{
    Q_OBJECT

private slots:
    // Both tills with the interlock on, as a shop of several tills has it: every sale of
    // either till has a number of its own, and together they take every number from 1 on.
    void eachNewGivesANumberNoOtherTillHas()
    {
        const int presses = 15;
        TestApp t;
        switchInterlockOn(t.app());
        std::unique_ptr<QProcess> tills[2];
        for (auto& till : tills) {
            till = startTestHelper(QStringLiteral("pressingNew"), {t.folder(), QString::number(presses)});
            QVERIFY(waitForLine(*till, "ready"));
        }
        for (auto& till : tills) {
            till->write("go\n");
            QVERIFY(till->waitForBytesWritten(5000));
        }
        QList<int> all;
        for (auto& till : tills) {
            QVERIFY(till->waitForFinished(120000));
            QCOMPARE(till->exitCode(), 0);
            const QList<QByteArray> given = till->readAllStandardOutput().split('\n');
            QList<int> numbers;
            for (const QByteArray& n : given)
                if (!n.isEmpty() && n != "ready")
                    numbers << n.toInt();
            QCOMPARE(numbers.size(), presses);
            all << numbers;
        }
        std::sort(all.begin(), all.end());
        QList<int> expected;
        for (int n = 1; n <= 2 * presses; ++n)
            expected << n;
        QCOMPARE(all, expected);
        // As a third station of the shop reads the open sales.
        const std::unique_ptr<App> station = stationOn(t.folder());
        Database& db = databaseFor(*station, QStringLiteral("Temporary"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(DISTINCT \"STN\") FROM %1")
                               .arg(quoteIdentifier(QStringLiteral("Temporary"))))
                     .toInt(),
                 2 * presses);
    }
};

QV_TEST(TwoTillsPressNewTest)
#include "TwoTillsPressNewTest.moc"
