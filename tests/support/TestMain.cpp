#include "support/ExpectedDrops.h"
#include "support/ServerStore.h"
#include "support/TestRegistry.h"

#include "core/Passwords.h"
#include "platform/DroppedFailure.h"
#include "platform/GuardedApplication.h"

#include <QApplication>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTest>

namespace qvtest {

std::vector<std::function<QObject*()>>& registeredTests()
{
    static std::vector<std::function<QObject*()>> tests;
    return tests;
}

std::map<QString, Helper>& registeredHelpers()
{
    static std::map<QString, Helper> helpers;
    return helpers;
}

} // namespace qvtest

namespace {

// What Qt says when a call by name or a connection reaches nothing: the call is lost
// without a trace but for this line in the log, so a test that meets one fails. A test
// that means to provoke one says so with QTest::ignoreMessage, which the test log
// handles before these.
const QList<QRegularExpression>& callsThatGoNowhere()
{
    static const QList<QRegularExpression> patterns{
        QRegularExpression(QStringLiteral("No such (method|slot|signal)")),
        QRegularExpression(QStringLiteral("^QObject::(connect|disconnect)")),
        QRegularExpression(QStringLiteral("^QMetaObject::invokeMethod")),
        QRegularExpression(QStringLiteral("^QMetaMethod::invoke")),
        QRegularExpression(QStringLiteral("Unable to handle unregistered datatype")),
        QRegularExpression(QStringLiteral("^QObject::setProperty")),
    };
    return patterns;
}

// A failure a routine dropped ("Form3::Form_Load (Form3.cpp:201): ...") that the running
// test did not announce with an ExpectedDrops: the program skipped something without
// the test knowing, which is a fault until the test says why it is not.
bool unexpectedDrop(const QMessageLogContext& context, const QString& message)
{
    if (!context.category || qstrcmp(context.category, qv::droppedFailures().categoryName()) != 0)
        return false;
    const QString routine = message.left(message.indexOf(QLatin1String(" (")));
    return !qvtest::ExpectedDrops::expect(routine);
}

QtMessageHandler testLog = nullptr;

// Sits in front of the test log's own handler: a matching warning is made a failure of
// the test function that runs (the test log forgets such patterns after each function,
// so it is told again at each warning) before the test log sees it. Warnings come from
// worker threads too; they reach the test log one at a time.
void failCallsThatGoNowhere(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static QMutex lock;
    const QMutexLocker locker(&lock);
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        if (unexpectedDrop(context, message)) {
            QTest::failOnWarning(QRegularExpression(
                QLatin1Char('^') + QRegularExpression::escape(message) + QLatin1Char('$')));
        } else {
            for (const QRegularExpression& pattern : callsThatGoNowhere()) {
                if (message.contains(pattern)) {
                    QTest::failOnWarning(pattern);
                    break;
                }
            }
        }
    }
    if (testLog)
        testLog(type, context, message);
}

} // namespace

namespace qvtest {

int runTestClass(QObject& test, int argc, char* argv[])
{
    // The test log installs its handler when it starts; ours goes in front of it for
    // this class's run and leaves with it.
    QTest::qInit(&test, argc, argv);
    testLog = qInstallMessageHandler(failCallsThatGoNowhere);
    const int failed = QTest::qRun();
    qInstallMessageHandler(testLog);
    QTest::qCleanup();
    testLog = nullptr;
    return failed;
}

} // namespace qvtest

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The programs' own application object: a fault escaping a window's handler goes on
    // to the test as ever, unless a test has it told as a program does (EscapedFaultTelling).
    qv::GuardedApplication app(argc, argv);
    // Every password hash of the tests goes through the real code at the cheapest cost
    // libsodium allows; the tests of the cost itself set it back where they need it.
    qv::Passwords::setHashCost(qv::Passwords::minimumHashCost());
    if (const QString helper = qEnvironmentVariable("QV_TEST_HELPER"); !helper.isEmpty()) {
        const auto it = qvtest::registeredHelpers().find(helper);
        if (it == qvtest::registeredHelpers().end()) {
            qCritical("no test helper named %s in this program", qPrintable(helper));
            return 1;
        }
        const int result = it->second(QCoreApplication::arguments().mid(1));
        qvtest::dropMadeDatabases();
        return result;
    }
    // QV_TEST_CLASS names the one test class to run (CTest runs each class as its own test,
    // so that the classes of one folder run side by side); unset, every class runs.
    const QString only = qEnvironmentVariable("QV_TEST_CLASS");
    int failed = 0;
    bool ran = false;
    for (const auto& make : qvtest::registeredTests()) {
        std::unique_ptr<QObject> test(make());
        if (!only.isEmpty() && QLatin1String(test->metaObject()->className()) != only)
            continue;
        ran = true;
        failed += qvtest::runTestClass(*test, argc, argv);
    }
    if (!ran) {
        qCritical("no test class named %s in this program", qPrintable(only));
        return 1;
    }
    qvtest::dropMadeDatabases();
    return failed == 0 ? 0 : 1;
}
