#pragma once

namespace qv {

class Form;

// The group editor as the windows that open it see it. port<GroupEditorWindow>(app) is
// the editor that suits the sale screen in use, loaded on first use.
class GroupEditorWindow
{
public:
    virtual ~GroupEditorWindow() = default;
    virtual Form& editorWindow() = 0;
};

} // namespace qv
