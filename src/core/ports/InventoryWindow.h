#pragma once

namespace qv {

class Form;

// The inventory window as the group editor it opened sees it. Reached through
// loadedPort<InventoryWindow>(app).
class InventoryWindow
{
public:
    virtual ~InventoryWindow() = default;
    virtual Form& inventoryWindow() = 0;
    // Back from the group editor: the group list holds the titles now in use, and the
    // window has the operator again.
    virtual void takeBackFromGroupEditor() = 0;
};

} // namespace qv
