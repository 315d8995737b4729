#pragma once

class QWidget;

namespace qv {

class App;

// The Main Menu's "Update Inventory Database": after the operator agrees, recomputes the
// prices of every item from its cost, profits and tax rates in one transaction and says
// how many items were updated (and how many were passed over for want of a cost).
void UpdateInventoryDatabase(App& app);

// The Main Menu's "Trash Inventory Database": behind the administrator password and two
// confirmations, empties the inventory and leaves the placeholder record, both in one
// transaction under interlock flag 1; then opens the inventory window on it. A failure
// changes nothing and says so. `menu` is the window to disable while the password is asked.
void TrashInventoryDatabase(App& app, QWidget* menu);

// Opens the inventory window in front of the back-office backdrop, as the Main Menu does.
void OpenInventoryWindow(App& app);

} // namespace qv
