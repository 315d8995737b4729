#pragma once

#include <QObject>

namespace qv {

class Form;

// The group editor as the windows that open it see it. port<GroupEditorWindow>(app) is
// the editor that suits the sale screen in use, loaded on first use; the one the log-in
// chose for the run is the run's `ActiveGroupsForm`, and asGroupEditor gives its port.
class GroupEditorWindow
{
public:
    virtual ~GroupEditorWindow() = default;
    virtual Form& editorWindow() = 0;
    // The touch screen in use shows the group titles of the page it is on, its entry box
    // takes the keyboard, and the editor closes.
    virtual void MenuCaptions() = 0;
};

// The port of a group editor; nullptr for another window or none.
inline GroupEditorWindow* asGroupEditor(QObject* window)
{
    return dynamic_cast<GroupEditorWindow*>(window);
}

} // namespace qv
