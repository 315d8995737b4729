#include "sale/touch/Touch2LB.h"

namespace qv {

ColourTouchScreen::Layout Touch2LB::largeButtonLayout()
{
    Layout l;
    l.itemButtons = 24;
    l.itemColumns = 5;
    l.itemSize = QSizeF(1695, 1095);
    l.itemPitch = QSizeF(1680, 1080);
    l.groupButtons = 10;
    l.groupSize = QSizeF(1215, 375);
    l.groupPitch = 1200;
    return l;
}

Touch2LB::Touch2LB(App& app)
    : ColourTouchScreen(app, largeButtonLayout(), QStringLiteral("Touch2LB"))
{
}

} // namespace qv
