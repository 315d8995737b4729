#include "support/TestRegistry.h"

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
    int failed = 0;
    for (const auto& make : qvtest::registeredTests()) {
        std::unique_ptr<QObject> test(make());
        failed += QTest::qExec(test.get(), argc, argv);
    }
    return failed == 0 ? 0 : 1;
}
