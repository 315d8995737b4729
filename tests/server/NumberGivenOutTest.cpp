#include "day/DayPlan.h"

#include "support/ServerStore.h"
#include "support/StoredSale.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"
#include "support/TillSelling.h"

#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "platform/ScriptedDialogs.h"
#include "sale/items/Form55.h"
#include "shell/ShellWiring.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace qv;
using namespace qvtest;

// A sale's number on the shop's server is given out with its first line: a till stopped
// while its first line waits on the Price Computer leaves no number that is neither stored
// nor held by an open sale.
namespace {

// A till of the shop as a program of its own on its station's folder: the start-up, the
// log-in and the float, then one scan of the first item, whose line waits on the Price
// Computer for the operator (the shop works in Man mode). Says "open" then, and waits to be killed.
int tillLeavesItsFirstLineOpen(const QStringList& arguments)
{
    if (arguments.size() < 1)
        return 2;
    const QString code = QString::fromLatin1(day::products[0].code);
    auto dialogs = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs& scripted = *dialogs;
    App app(arguments.at(0), std::move(dialogs));
    provideShellPorts(app);
    day::Till till(app, scripted, QStringLiteral("."));
    if (!day::beginDay(till)) {
        std::fprintf(stderr, "the day did not begin: %s\n", qPrintable(till.error));
        return 3;
    }
    QWidget* k = day::keyboard();
    QTest::keyClicks(k, code);
    QTest::keyClick(k, Qt::Key_Return);
    if (!till.shown<Form55>() || till.openNumber() != 0) {
        std::fprintf(stderr, "the line did not wait on the Price Computer (%s, line stored under %d)\n",
                     till.shown<Form55>() ? "shown" : "not shown", int(till.openNumber()));
        return 4;
    }
    std::printf("open\n");
    std::fflush(stdout);
    for (;;)
        QTest::qWait(1000);
}

} // namespace

QV_TEST_HELPER(tillLeavesItsFirstLineOpen, tillLeavesItsFirstLineOpen)

class NumberGivenOutTest : public QObject
{
    Q_OBJECT

private slots:
    void aTillKilledBeforeItsFirstLineIsStoredGivesUpNoNumber()
    {
        TestApp t;
        day::prepareShop(t, QStringLiteral("."));
        App& a = t.app();
        const auto counter = [&a] {
            return databaseFor(a, QStringLiteral("Global")).scalar(QStringLiteral("SELECT \"RefNumber\" FROM \"Global\"")).toInt();
        };
        const int before = counter();
        QTemporaryDir root;
        const QString folders[] = {root.filePath(QStringLiteral("till1")), root.filePath(QStringLiteral("till2"))};
        for (const QString& folder : folders)
            copyFolder(t.folder(), folder);

        std::unique_ptr<QProcess> stopped = startTestHelper(QStringLiteral("tillLeavesItsFirstLineOpen"), {folders[0]});
        QByteArray said;
        QVERIFY(QTest::qWaitFor(
            [&] {
                stopped->waitForReadyRead(100);
                said += stopped->readAllStandardOutput();
                return said.contains("open") || stopped->state() == QProcess::NotRunning;
            },
            240000));
        QVERIFY2(said.contains("open"), stopped->readAllStandardError().constData());
        stopped->kill();
        QVERIFY(stopped->waitForFinished(30000));

        // The next sale, on another till, takes the next number: none was given up.
        std::unique_ptr<QProcess> selling = startTillSelling(folders[1], 1, 1, QString::fromLatin1(day::products[0].code),
                                                             QString::fromLatin1(day::products[0].item));
        QVERIFY(selling->waitForFinished(240000));
        QCOMPARE(selling->exitCode(), 0);
        const QList<QByteArray> numbers = selling->readAllStandardOutput().trimmed().split(' ');
        QCOMPARE(numbers.size(), 2);
        QCOMPARE(numbers.at(1).toInt(), before + 1);
        QCOMPARE(counter(), before + 1);
        QCOMPARE(databaseFor(a, QStringLiteral("Summary"))
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM \"Summary\" WHERE \"RefNumber\" = ?"), {before + 1})
                     .toInt(),
                 1);
    }
};

QV_TEST(NumberGivenOutTest)
#include "NumberGivenOutTest.moc"
