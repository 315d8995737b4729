#pragma once

// Shared by the files of the log-in and transaction manager window alone.

namespace qv {

class App;
class Form4;
class TouchScreen;

namespace form7 {

// What follows a sale in the list of open transactions that another till left: "left
// open at station %1" (the station's computer and data folder).
constexpr int LeftAtStationText = 2921;

// The Stock Selector when it is loaded.
Form4* stockSelector(App& app);
// The touch screen of the sale screen mode in force, if any.
TouchScreen* touchScreen(App& app);

} // namespace form7
} // namespace qv
