#include "platform/Database.h"
#include "platform/DroppedFailure.h"
#include "support/ExpectedDrops.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <source_location>
#include <stdexcept>
#include <thread>

using namespace qv;

namespace {

// Places the routine names are taken from, one of each shape the program has.
struct Till
{
    std::source_location made;
    Till()
        : made(std::source_location::current())
    {}
    static std::source_location member() { return std::source_location::current(); }
    static std::source_location inLambda()
    {
        return [] { return std::source_location::current(); }();
    }
    static std::source_location callerOfADefault() { return here(); }
    static std::source_location here(const std::source_location& where = std::source_location::current())
    {
        return where;
    }
};

template<class T>
QMap<int, T> mapped(std::source_location* where)
{
    *where = std::source_location::current();
    return {};
}

std::source_location mappedRoutine()
{
    std::source_location where;
    mapped<QString>(&where);
    return where;
}

} // namespace

namespace qv::droptest {

std::source_location inTheProgramsNamespace()
{
    return std::source_location::current();
}

} // namespace qv::droptest

namespace {

// The running test's own view of a drop: the routine is given back by the test main's
// match, so a drop announced for this routine passes and any other fails.
void dropIn(const char* error)
{
    step([&] { throw std::runtime_error(error); });
}

// A small test class run by the helper below under the shared main's own runner, one
// function at a time, to see what the runner makes of drops.
class DropsInATest : public QObject
{
    Q_OBJECT

private slots:
    void unannounced() { dropIn("disk full"); }
    void announced()
    {
        // The routine is told that the disk is full; it goes on, and the test knows.
        const qvtest::ExpectedDrops drops{"{anonymous}::dropIn"};
        dropIn("disk full");
        QCOMPARE(drops.seen(), 1);
    }
    void announcedForAnotherRoutine()
    {
        const qvtest::ExpectedDrops drops{"Form3::Form_Load"};
        dropIn("disk full");
    }
    void announcedBeforeItEnds()
    {
        {
            const qvtest::ExpectedDrops drops{"{anonymous}::dropIn"};
        }
        dropIn("disk full");
    }
    void ignoredByTheTestLog()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("dropIn .*: disk full$")));
        dropIn("disk full");
    }
    void unannouncedOnAWorkerThread()
    {
        std::thread worker([] { dropIn("disk full"); });
        worker.join();
    }
    void nothingDropped()
    {
        step([] {});
    }
};

int dropsInATest(const QStringList& arguments)
{
    DropsInATest test;
    QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    QByteArray function = arguments.value(0).toLocal8Bit();
    char* argv[] = {program.data(), function.data(), nullptr};
    return qvtest::runTestClass(test, 2, argv);
}

} // namespace

QV_TEST_HELPER(dropsInATest, dropsInATest)

class DroppedFailureTest : public QObject
{
    Q_OBJECT

private slots:
    // The log names the routine the failure was dropped in, as a test announces it: the
    // enclosing routine for a statement in a lambda, without return type, parameters or
    // the program's namespace.
    void namesTheRoutine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("member") << routineName(Till::member()) << QStringLiteral("{anonymous}::Till::member");
        QTest::newRow("lambda in a member") << routineName(Till::inLambda())
                                            << QStringLiteral("{anonymous}::Till::inLambda");
        QTest::newRow("constructor") << routineName(Till().made) << QStringLiteral("{anonymous}::Till::Till");
        QTest::newRow("caller of a default location")
            << routineName(Till::callerOfADefault()) << QStringLiteral("{anonymous}::Till::callerOfADefault");
        QTest::newRow("template returning a template")
            << routineName(mappedRoutine()) << QStringLiteral("{anonymous}::mapped");
        QTest::newRow("program's namespace")
            << routineName(qv::droptest::inTheProgramsNamespace()) << QStringLiteral("droptest::inTheProgramsNamespace");
    }
    void namesTheRoutine()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(name, expected);
    }

    // A step that fails is skipped and the next one runs; the log says where and why,
    // the place being the statement's own line.
    void aSkippedStepIsLogged()
    {
        Database db(QStringLiteral(":memory:"));
        db.open();
        const auto expectAt = [](int line) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^DroppedFailureTest::aSkippedStepIsLogged "
                                                                                 "\\(DroppedFailureTest.cpp:%1\\): no such "
                                                                                 "table: Nowhere")
                                                                      .arg(line)));
        };
        expectAt(__LINE__ + 1);
        step([&] { db.exec(QStringLiteral("SELECT * FROM Nowhere")); });
        bool nextRan = false;
        step([&] { nextRan = true; });
        QVERIFY(nextRan);
    }

    // A transaction that cannot be rolled back when it ends unfinished is logged for the
    // routine that began it (the one to look at), not for the transaction itself.
    void aFailedRollbackIsLoggedForItsRoutine()
    {
        QTemporaryDir dir;
        Database db(dir.filePath(QStringLiteral("t.db")));
        db.open();
        db.exec(QStringLiteral("CREATE TABLE t (a)"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^DroppedFailureTest::aFailedRollbackIsLoggedForItsRoutine "
                                                               "\\(DroppedFailureTest.cpp:\\d+\\): .*no such savepoint")));
        {
            Transaction outer(db);
            {
                Transaction tx(db);
                db.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
                // Something below ended the inner part behind its back.
                db.exec(QStringLiteral("RELEASE SAVEPOINT sp1"));
            }
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 0);
    }

    // The shared test runner fails a test function in which a failure was dropped that
    // the test did not announce, on any thread; an announced or ignored one passes.
    void theRunnerFailsUnannouncedDrops_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<bool>("fails");
        QTest::newRow("unannounced") << QStringLiteral("unannounced") << true;
        QTest::newRow("announced") << QStringLiteral("announced") << false;
        QTest::newRow("announced for another routine") << QStringLiteral("announcedForAnotherRoutine") << true;
        QTest::newRow("announcement ended") << QStringLiteral("announcedBeforeItEnds") << true;
        QTest::newRow("ignored by the test log") << QStringLiteral("ignoredByTheTestLog") << false;
        QTest::newRow("worker thread") << QStringLiteral("unannouncedOnAWorkerThread") << true;
        QTest::newRow("nothing dropped") << QStringLiteral("nothingDropped") << false;
    }
    void theRunnerFailsUnannouncedDrops()
    {
        QFETCH(QString, function);
        QFETCH(bool, fails);
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_TEST_HELPER"), QStringLiteral("dropsInATest"));
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(), {function});
        QVERIFY(run.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(run.readAll());
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QVERIFY2((run.exitCode() != 0) == fails, qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("FAIL!  : DropsInATest::%1").arg(function)) == fails,
                 qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("PASS   : DropsInATest::%1").arg(function)) == !fails,
                 qPrintable(output));
    }
};

QV_TEST(DroppedFailureTest)
#include "DroppedFailureTest.moc"
