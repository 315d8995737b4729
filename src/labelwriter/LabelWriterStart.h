#pragma once

namespace qv {

class App;

// The start of the program: the splash comes up and is painted, "laser.wav" plays, the
// main window opens holding the keyboard, and the splash goes.
void startLabelWriter(App& app);

} // namespace qv
