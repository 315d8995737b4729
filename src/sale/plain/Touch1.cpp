/*
 * Hands the standard layout and the window name to the shared plain touch screen.
 */
#include "sale/plain/Touch1.h"

namespace qv {

Touch1::Touch1(App& app)
    : PlainTouchScreen(app, standardLayout(), QStringLiteral("Touch1"))
{
}

} // namespace qv
