#pragma once

#include "sale/touch/TouchScreenWindow.h"

namespace qv {

// The plain touch screens: item and group buttons carry captions only, never colours,
// and an item's picture lies beneath its button, shown by hiding the button. `Touch1`
// (standard layout) and `Touch1LB` (large buttons) are this window with their own Layout.
//
// Beyond the shared window: a position that shows no item is a visible, empty button
// (a picture of an earlier page never stays on a position that sells nothing), and a
// press on an item that is no longer in the inventory says so (message 1297).
class PlainTouchScreen : public TouchScreenWindow
{
    Q_OBJECT
public:
    using TouchScreenWindow::TouchScreenWindow;

    // Every picture emptied, then every item button shown again.
    void RemovePictures() override;
    // A picture to show hides the button (when the file cannot be read the picture keeps
    // what it held); no picture shows the button. Colours are never applied.
    void setItemLook(int slot, const ItemButtonLook& look) override;
    void setItemCaption(int slot, const QString& caption) override;
    void ItemButtonClick(int slot) override;

protected:
    qint16 monoTouchScreen() const override { return 1; }
};

} // namespace qv
