#include "sale/plain/PlainTouchScreen.h"

#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "sale/items/Form55.h"
#include "sale/items/SaleLine.h"
#include "sale/touch/ItemButtons.h"

#include <QLineEdit>

namespace qv {

void PlainTouchScreen::RemovePictures()
{
    for (int slot = 0; slot < itemButtonCount(); ++slot)
        itemPicture(slot)->clear();
    for (int slot = 0; slot < itemButtonCount(); ++slot)
        itemButton(slot)->show();
}

void PlainTouchScreen::setItemLook(int slot, const ItemButtonLook& look)
{
    ColourButton* b = itemButton(slot);
    ItemPicture* p = itemPicture(slot);
    if (!b || !p)
        return;
    switch (look.picture) {
    case ItemButtonLook::Picture::Unchanged: break;
    case ItemButtonLook::Picture::Front:
        p->loadPicture(look.picturePath);
        b->hide();
        break;
    case ItemButtonLook::Picture::Behind: b->show(); break;
    }
}

void PlainTouchScreen::setItemCaption(int slot, const QString& caption)
{
    TouchScreenWindow::setItemCaption(slot, caption);
    if (!caption.isEmpty())
        return;
    // An empty position shows nothing that looks sellable: the picture of the item it
    // held goes and its button is seen again.
    if (ItemPicture* p = itemPicture(slot))
        p->clear();
    if (ColourButton* b = itemButton(slot))
        b->show();
}

void PlainTouchScreen::ItemButtonClick(int slot)
{
    if (!itemButton(slot))
        return;
    App& a = app();
    ItemButtons& buttons = itemButtons();
    const bool sale = a.state().ButtonLoadMode != 1;
    const bool shown = sale && buttons.slotIsCurrent(slot);
    if (buttons.Click(slot) == ItemButtons::Next::ShowPriceComputer) {
        SaleLine::sell(a);
        return;
    }
    if (shown) {
        // The item was renamed or deleted since the page was filled: nothing is sold.
        a.message(1297, Icon::Exclamation);
        Text18->setFocus();
    }
}

} // namespace qv
