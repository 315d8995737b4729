#pragma once

#include "platform/PrintCanvas.h"

#include <QString>

#include <functional>
#include <optional>

namespace qv {

class App;

// What the registers' lists and the reports share on either surface.
namespace ReportSurface {

// The report canvas shown in front, cleared, with `caption` (kept when empty); its Close
// runs `closeTo` when given (else it goes back to the register or the Reports window that
// drew). Returns the canvas to draw on.
PrintCanvas& openCanvas(App& app, const QString& caption, std::function<void()> closeTo = {});
// The report canvas, when it is loaded, cleared.
void clearOpenCanvas(App& app);
// The drawing is done: the canvas, when still loaded, repainted with the keyboard on its
// Close.
void canvasDrawn(App& app);
// The printer the operator chooses (nullopt when the choice was cancelled); a recording
// when `recordOnly` (tests), a PDF in Printouts/ when no printer is installed.
std::optional<PrintCanvas> choosePrinter(App& app, bool recordOnly);
// Ends the printed document: tells the operator where a PDF stand-in went, or why the
// document could not be printed. The items drawn are kept in `printed`.
bool finishPrinter(App& app, PrintCanvas& canvas, CanvasItemList* printed);

// A text at x (left-aligned) or ending at x (right-aligned), staying on the line.
void left(PrintCanvas& canvas, double x, const QString& text);
void right(PrintCanvas& canvas, double x, const QString& text);

// True when the screen canvas has reached its bottom.
bool pageFull(App& app, const PrintCanvas& canvas);

} // namespace ReportSurface

} // namespace qv
