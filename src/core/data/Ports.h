#pragma once

#include "core/data/App.h"

#include <functional>
#include <map>
#include <typeindex>
#include <typeinfo>

namespace qv {

// Ports: small interfaces (src/core/ports/) through which a lower layer reaches a window
// of a higher one without including it. The program says once for each application
// object which window serves each port (providePort); that window still loads on first
// use, as App::form does. A test can serve one application object a stand-in.

struct PortProvider
{
    std::function<void*(App&)> load;
    std::function<void*(const App&)> loaded;
};

class PortProviders
{
public:
    // Ends the program with a fatal message naming the port when nothing serves it: the
    // program forgot to say which, and no routine may go on without the window it needs.
    const PortProvider& provider(std::type_index port) const;
    void set(std::type_index port, PortProvider provider);

private:
    std::map<std::type_index, PortProvider> m_providers;
};

// The window serving P, loaded when it is not.
template<class P>
P& port(App& app)
{
    return *static_cast<P*>(app.ports().provider(std::type_index(typeid(P))).load(app));
}

// The window serving P when it is loaded, else nullptr.
template<class P>
P* loadedPort(const App& app)
{
    return static_cast<P*>(app.ports().provider(std::type_index(typeid(P))).loaded(app));
}

template<class P>
void providePort(App& app, std::function<P&(App&)> load, std::function<P*(const App&)> loaded)
{
    app.ports().set(std::type_index(typeid(P)), PortProvider{[load](App& a) -> void* { return &load(a); },
                                                             [loaded](const App& a) -> void* { return loaded(a); }});
}

} // namespace qv
