#include "utility/UtilityMain.h"

#include <QGuiApplication>
#include <QScreen>

namespace qv {

UtilityMain::UtilityMain(App& app, QWidget* parent)
    : QMainWindow(parent)
    , m_app(app)
{
    setWindowTitle(QStringLiteral("Utility"));
    resize(800, 600);
    // The whole window on the screen it opens on, centred.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        resize(size().boundedTo(free.size()));
        move(free.center() - rect().center());
    }
}

} // namespace qv
