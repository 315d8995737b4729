#include "core/data/Ports.h"

#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace qv {

namespace {

std::map<std::type_index, PortProvider>& providers()
{
    static std::map<std::type_index, PortProvider> all;
    return all;
}

} // namespace

const PortProvider& portProvider(std::type_index port)
{
    const auto& all = providers();
    auto it = all.find(port);
    if (it == all.end())
        throw std::logic_error(std::string("no window serves the port ") + port.name());
    return it->second;
}

void setPortProvider(std::type_index port, PortProvider provider)
{
    providers()[port] = std::move(provider);
}

} // namespace qv
