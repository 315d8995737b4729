#pragma once

#include <functional>
#include <typeindex>
#include <typeinfo>

namespace qv {

class App;

// Ports: small interfaces (src/core/ports/) through which a lower layer reaches a window
// of a higher one without including it. The program says once which window serves each
// port (providePort); that window still loads on first use, as App::form does.

struct PortProvider
{
    std::function<void*(App&)> load;
    std::function<void*(const App&)> loaded;
};
// Throws std::logic_error when no window serves the port: the program forgot to say which.
const PortProvider& portProvider(std::type_index port);
void setPortProvider(std::type_index port, PortProvider provider);

// The window serving P, loaded when it is not.
template<class P>
P& port(App& app)
{
    return *static_cast<P*>(portProvider(std::type_index(typeid(P))).load(app));
}

// The window serving P when it is loaded, else nullptr.
template<class P>
P* loadedPort(const App& app)
{
    return static_cast<P*>(portProvider(std::type_index(typeid(P))).loaded(app));
}

template<class P>
void providePort(std::function<P&(App&)> load, std::function<P*(const App&)> loaded)
{
    setPortProvider(std::type_index(typeid(P)), PortProvider{[load](App& a) -> void* { return &load(a); },
                                                             [loaded](const App& a) -> void* { return loaded(a); }});
}

} // namespace qv
