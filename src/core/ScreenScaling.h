#pragma once

#include <QSize>
#include <QString>

class QWidget;

namespace qv {

class App;

// Every window is laid out for a 9600 x 7200 twip screen (640 x 480 pixels at 15 twips a
// pixel). ScaleFormToScreen stretches a window and its controls to the actual screen,
// each window once from its load:
// - `ScreenScaleX` = screen width / 9600 twips and a vertical factor = height / 7200,
//   computed in single precision;
// - the first call of a run whose factor falls in a band writes the screen report layout
//   scale (`ScreenLayoutScale`: "1" for a 640 x 480 screen, "1.25", "1.6", "1.8" or "2")
//   once and sets `PrintMultChosen`;
// - when both factors are exactly 1 nothing moves; otherwise the window and every named
//   control are moved and sized by the factors, positions inside frames relative to the
//   frame. Lines (horizontal or vertical QFrames) and menus are left as they are; a
//   combo box keeps its height (it follows its font), and a simple combo (dynamic
//   property "Style" = 1) keeps its place and size; the fonts of text boxes and labels
//   grow by `ScreenScaleX`.
// Controls are the widgets with an objectName (not Qt's internal "qt_" ones); the inner
// parts of buttons, edits, lists, tab bars and the like are theirs to lay out.
void ScaleFormToScreen(App& app, QWidget& window);
// The same for a given screen size in pixels (tests, and windows on another screen).
void ScaleFormToScreen(App& app, QWidget& window, QSize screenPixels);

// The height a desktop's window manager adds to a window for its title bar and borders, at
// most as the common desktops draw them.
inline constexpr int WindowFrameAllowance = 32;

// ScaleFormToScreen for a window shown with a title bar: where the screen's factor would
// make it taller than the screen's work area (the screen less its task bar) leaves under a
// title bar, its heights are scaled by less, so that the whole window and its frame lie in
// the work area; its widths and fonts are scaled as the screen's.
void ScaleFormToWorkArea(App& app, QWidget& window);

// The screen a window is scaled to: the window's own screen, else the primary screen.
QSize screenPixelSize(const QWidget* window = nullptr);

// The screen report layout scale for a horizontal factor: "1.25", "1.6", "1.8" or "2"
// inside the bands (1, 1.3), (1.3, 1.7), (1.7, 1.9), (1.9, 2.1), both ends excluded;
// empty outside them.
QString layoutScaleFor(float scaleX);

} // namespace qv
