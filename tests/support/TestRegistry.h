#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace qvtest {

// Test classes register themselves; the shared main runs every class of the program.
std::vector<std::function<QObject*()>>& registeredTests();

struct Registrar
{
    explicit Registrar(std::function<QObject*()> make) { registeredTests().push_back(std::move(make)); }
};

// Runs one test class as the shared main runs each (its arguments as QTest takes them)
// and gives the number of failed test functions.
int runTestClass(QObject& test, int argc, char* argv[]);

// A second program for a test that needs one (a file lock, say, is held per process): the
// test program started again with QV_TEST_HELPER=<name> runs the helper of that name with
// the application object made and the arguments given after the program's name, and ends
// with its result instead of running tests.
using Helper = std::function<int(const QStringList& arguments)>;
std::map<QString, Helper>& registeredHelpers();

struct HelperRegistrar
{
    HelperRegistrar(const QString& name, Helper run) { registeredHelpers().emplace(name, std::move(run)); }
};

} // namespace qvtest

// Put after a test class: QV_TEST(ClassName)
#define QV_TEST(Class) static const qvtest::Registrar qvRegistrar_##Class([] { return new Class; });
// Registers a second program for the tests: QV_TEST_HELPER(name, function)
#define QV_TEST_HELPER(Name, Function) \
    static const qvtest::HelperRegistrar qvHelper_##Name(QStringLiteral(#Name), Function);
