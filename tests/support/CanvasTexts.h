#pragma once

#include "platform/PrintCanvas.h"

#include <QStringList>

namespace qvtest {

// Pairs of texts drawn on one line of one page whose extents cross, as "a | b at y": a
// heading run under the next column's, a figure printed over its neighbour.
QStringList overlappingTexts(const qv::CanvasItemList& drawn);

} // namespace qvtest
