#include "sale/plain/Touch1LB.h"

#include "core/WizardPanel.h"

#include <QGroupBox>

namespace qv {

Touch1LB::Touch1LB(App& app)
    : PlainTouchScreen(app, largeButtonLayout(), QStringLiteral("Touch1LB"))
{
    // The chooser, the help panel and the price-level flash sit over the larger cells.
    setTwipGeometry(Frame7, 2640, 1080, 3615, 1215);
    setTwipGeometry(Frame8, 2520, 2400, 3615, 855);
    if (auto* panel = qobject_cast<WizardPanel*>(Frame1000))
        panel->place(480, 2400);
}

} // namespace qv
