/*
 * Builds a borderless window at a fixed size, which loading then scales to the screen.
 */
#include "core/Form10.h"

#include "core/Backdrop.h"
#include "core/ScreenScaling.h"
#include "core/data/App.h"

namespace qv {

Form10::Form10(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Form10"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    setTwipGeometry(0, 0, 9600, 7200);
    // Disabled, it takes no clicks or keys.
    setEnabled(false);
}

void Form10::Form_Load()
{
    ScaleFormToScreen(app(), *this);
}

void removeBackdrop(App& app)
{
    // Unloaded by type, so callers need no pointer.
    app.unload<Form10>();
}

} // namespace qv
