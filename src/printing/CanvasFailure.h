#pragma once

#include <QString>

namespace qv {

class App;
class PrintCanvas;

// Why `canvas` could not print its document, in the shop's language: the folder of the
// printouts, the printer or the file that could not be used, or the page or document that
// could not be started or finished. Empty when it printed.
QString canvasFailure(App& app, const PrintCanvas& canvas);

} // namespace qv
