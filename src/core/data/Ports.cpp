/*
 * Maps each port's type to the functions that reach its window; the header's templates look them
 * up here, so a port must be set before it is asked for.
 */
#include "core/data/Ports.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdlib>
#include <memory>
#include <utility>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

namespace qv {

namespace {

// The port's name as the source spells it ("qv::MainMenu"), where the compiler can say.
QByteArray portName(std::type_index port)
{
#if __has_include(<cxxabi.h>)
    int status = 0;
    // __cxa_demangle allocates the text with malloc, so std::free releases it, after QByteArray
    // has copied it.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(port.name(), nullptr, nullptr, &status), std::free);
    if (status == 0 && name)
        return QByteArray(name.get());
#endif
    return QByteArray(port.name());
}

} // namespace

const PortProvider& PortProviders::provider(std::type_index port) const
{
    auto it = m_providers.find(port);
    // qFatal does not return, so the end iterator is never dereferenced below.
    if (it == m_providers.end())
        qFatal("no window serves the port %s in this application: the program did not say which",
               portName(port).constData());
    return it->second;
}

void PortProviders::set(std::type_index port, PortProvider provider)
{
    // Setting a port again replaces its earlier provider.
    m_providers[port] = std::move(provider);
}

} // namespace qv
