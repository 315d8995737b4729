#include "utility/FolderHold.h"

#include "core/data/App.h"

#include <QApplication>

namespace qv::FolderHold {

namespace {

std::weak_ptr<FolderUsers::Exclusive> outer;

} // namespace

QString describe(App& app, const QList<FolderUsers::User>& users)
{
    QStringList lines{app.text(2322), QString()};
    for (const FolderUsers::User& u : users)
        lines << u.program + QLatin1Char(' ') + app.text(2323) + QLatin1Char(' ') + u.station;
    return lines.join(QLatin1Char('\n')).trimmed();
}

std::shared_ptr<FolderUsers::Exclusive> take(App& app)
{
    if (auto held = outer.lock())
        return held;
    auto hold = std::make_shared<FolderUsers::Exclusive>(app.dataFolder());
    if (!hold->held()) {
        // The message waits for the operator with the normal cursor.
        const bool busy = QApplication::overrideCursor() != nullptr;
        if (busy)
            QApplication::restoreOverrideCursor();
        app.messageText(describe(app, hold->users()), Icon::Exclamation, Buttons::Ok, {}, 2322);
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        return nullptr;
    }
    outer = hold;
    return hold;
}

} // namespace qv::FolderHold
