#include "support/TestRegistry.h"

#include "core/Passwords.h"

#include <QApplication>
#include <QTest>

namespace qvtest {

std::vector<std::function<QObject*()>>& registeredTests()
{
    static std::vector<std::function<QObject*()>> tests;
    return tests;
}

} // namespace qvtest

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Every password hash of the tests goes through the real code at the cheapest cost
    // libsodium allows; the tests of the cost itself set it back where they need it.
    qv::Passwords::setHashCost(qv::Passwords::minimumHashCost());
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
        failed += QTest::qExec(test.get(), argc, argv);
    }
    if (!ran) {
        qCritical("no test class named %s in this program", qPrintable(only));
        return 1;
    }
    return failed == 0 ? 0 : 1;
}
