#pragma once

#include "platform/PrintCanvas.h"

namespace qv {
class App;
}

#include <QStringList>

namespace qvtest {

// Pairs of texts drawn on one line of one page whose extents cross, as "a | b at y": a
// heading run under the next column's, a figure printed over its neighbour.
QStringList overlappingTexts(const qv::CanvasItemList& drawn);

// The texts of every copy the till printed in this run (receipts, invoices), in order.
QStringList printedTexts(qv::App& app);

} // namespace qvtest
