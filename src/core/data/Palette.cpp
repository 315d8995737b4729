/*
 * Turns a stored colour index into a QColor through a fixed table, keeping no state that changes
 * between calls.
 */
#include "core/data/Palette.h"

namespace qv {

QColor paletteColour(int index)
{
    static const QRgb colours[16] = {
        qRgb(0, 0, 0),       qRgb(0, 0, 128),     qRgb(0, 128, 0),     qRgb(0, 128, 128),
        qRgb(128, 0, 0),     qRgb(128, 0, 128),   qRgb(128, 128, 0),   qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(0, 0, 255),     qRgb(0, 255, 0),     qRgb(0, 255, 255),
        qRgb(255, 0, 0),     qRgb(255, 0, 255),   qRgb(255, 255, 0),   qRgb(255, 255, 255)};
    // Checked before the table is read: -1 or 16 gives an invalid QColor, distinct from index 0,
    // black.
    if (index < 0 || index > 15)
        return {};
    return QColor(colours[index]);
}

} // namespace qv
