#pragma once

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

} // namespace qv
