#include "core/Form10.h"

#include "core/ScreenScaling.h"

namespace qv {

Form10::Form10(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Form10"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    setTwipGeometry(0, 0, 9600, 7200);
    setEnabled(false);
}

void Form10::Form_Load()
{
    ScaleFormToScreen(app(), *this);
}

} // namespace qv
