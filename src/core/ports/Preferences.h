#pragma once

namespace qv {

class Form;

// The preference pages as the windows and services outside them see them. Reached
// through port<Preferences>(app).
class Preferences
{
public:
    virtual ~Preferences() = default;
    // Unloads the Networking page when it is loaded, so that it reads its rows afresh
    // when next opened.
    virtual void unloadNetworkingPage() = 0;
    // The print-layout page, Printing 3 for an order form, else Printing 1: loaded
    // (hidden) when it is not; nullptr where the program has no such page.
    virtual Form* printLayoutPage(bool orderForm) = 0;
    // The page stands alone, its page buttons disabled, and enters editing.
    virtual void editAlone(Form& page) = 0;
};

} // namespace qv
