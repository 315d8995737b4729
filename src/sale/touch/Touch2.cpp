#include "sale/touch/Touch2.h"

namespace qv {

ColourTouchScreen::Layout Touch2::standardLayout()
{
    Layout l;
    l.itemButtons = 62;
    l.itemColumns = 7;
    l.itemSize = QSizeF(1215, 615);
    l.itemPitch = QSizeF(1200, 600);
    l.groupButtons = 20;
    l.groupSize = QSizeF(615, 375);
    l.groupPitch = 600;
    return l;
}

Touch2::Touch2(App& app)
    : ColourTouchScreen(app, standardLayout(), QStringLiteral("Touch2"))
{
}

} // namespace qv
