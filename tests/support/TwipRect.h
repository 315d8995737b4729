#pragma once
#include "platform/Form.h"

#include <QRect>

namespace qvtest {

// Where a control placed in twips lands on the screen: its edges are scaled, not its size,
// so controls that meet on the design meet on the screen.
inline QRect twipRect(double left, double top, double width, double height)
{
    const int x = qv::Form::twipsToPixels(left);
    const int y = qv::Form::twipsToPixels(top);
    return QRect(x, y, qv::Form::twipsToPixels(left + width) - x, qv::Form::twipsToPixels(top + height) - y);
}

} // namespace qvtest
