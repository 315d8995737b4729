#include "utility/UtilityMain.h"

namespace qv {

UtilityMain::UtilityMain(App& app, QWidget* parent)
    : QMainWindow(parent)
    , m_app(app)
{
    setWindowTitle(QStringLiteral("Utility"));
    resize(800, 600);
}

} // namespace qv
