#pragma once

#include <QColor>

namespace qv {

// The 16-colour palette by which colours are stored as an index 0 to 15 (group colours,
// the inventory's button colours, label texts and barcodes, some labels and boxes):
// 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 yellow, 7 white (light grey),
// 8 grey, 9 light blue, 10 light green, 11 light cyan, 12 light red, 13 light magenta,
// 14 light yellow, 15 bright white. An index outside 0 to 15 gives an invalid colour.
QColor paletteColour(int index);

} // namespace qv
