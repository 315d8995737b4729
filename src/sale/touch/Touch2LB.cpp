/*
 * Sets up the colour touch screen with the large-button layout.
 */
#include "sale/touch/Touch2LB.h"

namespace qv {

Touch2LB::Touch2LB(App& app)
    : ColourTouchScreen(app, largeButtonLayout(), QStringLiteral("Touch2LB"))
{
}

} // namespace qv
