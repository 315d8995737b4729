#include "sale/touch/ColourTouchScreen.h"

// The colour touch screens' own dress of their buttons; the rest of the window is
// TouchScreenWindow's.

#include "core/GroupTitles.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "platform/ReadableColours.h"
#include "sale/touch/ItemButtons.h"


namespace qv {

void ColourTouchScreen::RemovePictures()
{
    const QColor back = ItemButtons::defaultBackColour(app());
    for (int slot = 0; slot < itemButtonCount(); ++slot) {
        ItemPicture* p = itemPicture(slot);
        p->sendBehind();
        p->clear();
        itemButton(slot)->setBackColour(back);
    }
}

void ColourTouchScreen::setItemLook(int slot, const ItemButtonLook& look)
{
    ColourButton* b = itemButton(slot);
    ItemPicture* p = itemPicture(slot);
    if (!b || !p)
        return;
    if (look.backColour)
        b->setBackColour(*look.backColour);
    if (look.textColour)
        b->setTextColour(*look.textColour);
    switch (look.picture) {
    case ItemButtonLook::Picture::Unchanged: break;
    case ItemButtonLook::Picture::Front: {
        // A file that cannot be read keeps the picture's content; it still comes in front.
        p->loadPicture(look.picturePath);
        p->bringToFront();
        break;
    }
    case ItemButtonLook::Picture::Behind: p->sendBehind(); break;
    }
}

void ColourTouchScreen::applyGroupPage(int firstTitle, bool pageOne)
{
    TouchScreenWindow::applyGroupPage(firstTitle, pageOne);
    App& a = app();
    const RuntimeState& s = a.state();
    if (pageOne && s.ColourTouchScreen != 1)
        return;
    const int count = groupButtonCount();
    // An empty text colour counts as black (0); a value outside the palette leaves the
    // colour as it was; a button colour of 100, or none, means the default button colour.
    const auto isEmpty = [](const QVariant& v) { return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty(); };
    const auto stored = [&isEmpty](const QVariant& v) { return isEmpty(v) ? QVariant(0) : v; };
    for (int k = 0; k < count; ++k) {
        const size_t i = size_t(firstTitle - 1 + k);
        if (i >= s.GroupTextColours.size())
            break;
        if (const auto c = paletteColourOf(stored(s.GroupTextColours[i])))
            groupButton(k)->setTextColour(*c);
    }
    for (int k = 0; k < count; ++k) {
        const size_t i = size_t(firstTitle - 1 + k);
        if (i >= s.GroupButtonColours.size())
            break;
        const QVariant v = s.GroupButtonColours[i];
        bool ok = false;
        if (isEmpty(v) || (v.toString().trimmed().toDouble(&ok) == 100 && ok))
            groupButton(k)->setBackColour(ItemButtons::defaultBackColour(a));
        else if (const auto c = paletteColourOf(v))
            groupButton(k)->setBackColour(*c);
    }
    // A caption in a colour that does not read on its button (black, the default, on
    // purple) is drawn in black or white instead, whichever reads. The captions are large
    // and bold: 3:1 reads for them, so a shop's red on grey stays red.
    for (int k = 0; k < count; ++k) {
        ColourButton* b = groupButton(k);
        if (b && b->backColour().isValid())
            b->setTextColour(readableTextColour(b->textColour().isValid() ? b->textColour() : QColor(Qt::black),
                                                b->backColour(), 3.0));
    }
}

} // namespace qv
