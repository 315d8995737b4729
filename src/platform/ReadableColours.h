#pragma once

#include <QColor>

namespace qv {

// A disabled control keeps its text readable: the toolkit's own palette draws disabled
// text in a light grey that cannot be read on a window's grey (a till greyed until Modify,
// a browse-mode price box). Disabled text is drawn in a darker grey that still sets it
// apart from enabled text. Safe to call any number of times, from anywhere after the
// QApplication exists; does nothing without one.
void setupReadableColours();

// The red of warnings and special prices: it reads on a window's grey, on white, on the
// light grey of a locked box and on the light tints of the windows (at least 4.5:1), where
// the toolkit's pure red does not (3.5:1 on the grey, 2.2:1 on the light grey).
QColor warningRed();

// Black or white, whichever reads better on `background`: one of them always does.
QColor textColourOn(const QColor& background);

// How far two colours stand apart, from 1:1 (the same) to 21:1 (black on white); text
// reads on a background at 4.5:1 and above.
double contrastRatio(const QColor& a, const QColor& b);

// `text` when it stands out from `background` by `minimum` or more, otherwise black or
// white, whichever reads.
QColor readableTextColour(const QColor& text, const QColor& background, double minimum = 4.5);

} // namespace qv
