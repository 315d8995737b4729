#pragma once

#include "sale/touch/TouchScreenWindow.h"

namespace qv {

// The colour touch screens: item buttons in the back and text colours of their items,
// group buttons in the colours of their titles, and an item's picture laid over its
// button. `Touch2` (standard layout) and `Touch2LB` (large buttons) are this window with
// their own Layout.
class ColourTouchScreen : public TouchScreenWindow
{
    Q_OBJECT
public:
    using TouchScreenWindow::TouchScreenWindow;

    void RemovePictures() override;
    void setItemLook(int slot, const ItemButtonLook& look) override;

protected:
    qint16 monoTouchScreen() const override { return 0; }
    void applyGroupPage(int firstTitle, bool pageOne) override;
};

} // namespace qv
