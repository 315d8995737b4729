#pragma once

class QWidget;

namespace qv {

class Form;

// The Main Menu as the windows it opens see it: the window they go back to and the area
// that takes the keyboard there. Reached through port<MainMenu>(app).
class MainMenu
{
public:
    virtual ~MainMenu() = default;
    virtual Form& menuWindow() = 0;
    virtual QWidget* firstArea() = 0;
};

} // namespace qv
