#pragma once

#include "platform/Form.h"

namespace qv {

// The backdrop: a blank, disabled, borderless window filling the screen, shown behind the
// reports, the inventory window and the transaction windows so that the desktop does not
// show through. Its callers show and unload it.
class Form10 : public Form
{
    Q_OBJECT
public:
    explicit Form10(App& app);
    void Form_Load() override;
};

} // namespace qv
