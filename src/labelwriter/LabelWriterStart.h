#pragma once

#include <functional>

namespace qv {

class App;

// The start of the program: the splash comes up and is painted, `checks` (the data files
// that neither the splash nor the settings are) run with the splash in sight, "laser.wav"
// plays, the main window opens holding the keyboard, and the splash goes. False, with no
// main window made, when the checks fail: the program then ends.
bool startLabelWriter(App& app, const std::function<bool()>& checks = {});

} // namespace qv
