#pragma once

#include <functional>

namespace qv {

class App;
class Form;
class TouchScreen;

// The sale screen the shop works on: the colour screens when the colour touch-screen box
// is ticked, the large buttons when the large-button setting is on. Loaded on first use.
TouchScreen& saleScreenFor(App& app, bool colour, bool largeButtons);

// The group editor that suits the sale screen: colours only where the buttons show them.
// Loaded on first use.
Form& groupEditorFor(App& app, bool colour);

// The start-up window comes up; it connects, logs in and opens the sale screen, then
// closes itself.
void showStartUpWindow(App& app);
// The same at the program's start: shown before the data files other than the settings
// are checked, inert until `checks` (run once it is up) pass; the program's event loop
// ends with 1 when they fail.
void showStartUpWindowBeforeChecks(App& app, std::function<bool()> checks);

// Says which window serves each port (core/data/Ports.h) for this application object;
// every program that opens the windows calls it once, before the first one.
void provideShellPorts(App& app);

class PreferencePages;
// Registers the six preference page windows and what the return to the sale screen calls.
void registerPreferencePages(PreferencePages& pages);

} // namespace qv
