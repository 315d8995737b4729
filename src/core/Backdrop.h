#pragma once

namespace qv {

class App;

// The backdrop behind the reports, the inventory window and the transaction windows goes
// (the window that showed it over the desktop is closing). Nothing happens when it is not
// loaded.
void removeBackdrop(App& app);

} // namespace qv
