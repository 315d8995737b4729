#pragma once

#include <QObject>

#include <functional>
#include <vector>

namespace qvtest {

// Test classes register themselves; the shared main runs every class of the program.
std::vector<std::function<QObject*()>>& registeredTests();

struct Registrar
{
    explicit Registrar(std::function<QObject*()> make) { registeredTests().push_back(std::move(make)); }
};

} // namespace qvtest

// Put after a test class: QV_TEST(ClassName)
#define QV_TEST(Class) static const qvtest::Registrar qvRegistrar_##Class([] { return new Class; });
