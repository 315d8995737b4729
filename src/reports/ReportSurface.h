#pragma once

#include "platform/PrintCanvas.h"

#include <QString>

#include <optional>

namespace qv {

class App;
class Form61;

// What the registers' lists and the reports share on either surface.
namespace ReportSurface {

// The report canvas shown in front, cleared, with `caption` (kept when empty).
Form61& openCanvas(App& app, const QString& caption);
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
