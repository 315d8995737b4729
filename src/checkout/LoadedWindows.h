#pragma once

#include "core/data/App.h"

#include <QString>

namespace qv {

// A window of another part of the system, found among the loaded ones by its name, so
// that checkout can close or return to windows it does not link against.
inline Form* loadedWindow(App& app, const QString& name)
{
    const QByteArray className = QByteArrayLiteral("qv::") + name.toLatin1();
    for (Form* f : app.loadedForms()) {
        if (f->objectName() == name || className == f->metaObject()->className())
            return f;
    }
    return nullptr;
}

inline void unloadWindow(App& app, const QString& name)
{
    if (Form* f = loadedWindow(app, name))
        app.unload(*f);
}

} // namespace qv
