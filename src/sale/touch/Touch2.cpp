/*
 * Sets up the colour touch screen with the standard layout.
 */
#include "sale/touch/Touch2.h"

namespace qv {

Touch2::Touch2(App& app)
    : ColourTouchScreen(app, standardLayout(), QStringLiteral("Touch2"))
{
}

} // namespace qv
