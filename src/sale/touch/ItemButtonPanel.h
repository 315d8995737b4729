#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace qv {

// How one item button is to look after a load. Every part that is unset (or
// Picture::Unchanged) leaves that part of the button as it is: a colour value that is not
// a palette number, for instance, changes nothing.
struct ItemButtonLook
{
    // The button's back colour (a palette colour or DefaultButtonBackColour); an invalid
    // QColor means the window's own default button colour.
    std::optional<QColor> backColour;
    std::optional<QColor> textColour; // the caption's colour (palette colour or black)

    enum class Picture {
        Unchanged, // leave the picture and its stacking alone
        Front,     // load `picturePath` when it can be read (else keep the content) and bring the picture in front of the button
        Behind     // send the picture behind the button; it keeps its content
    };
    Picture picture = Picture::Unchanged;
    QString picturePath; // absolute path of the picture file, for Picture::Front
};

// What a touch screen offers the item-button logic: its item buttons, their pictures and
// the two page arrows. `Touch2` has 62 item buttons, `Touch2LB` 24.
//
// Buttons are addressed by their slot, which is also their place in the page order:
// slot 0 is `Command1`/`Image101` ... slot 58 `Command59`/`Image159`, slots 59, 60, 61 are
// `Command80`/`Image180`, `Command81`, `Command82` (standard layout); the large-button
// layout has slots 0 to 23 for `Command1` to `Command24`. The logic never asks for a slot
// at or beyond itemButtonCount().
class ItemButtonPanel
{
public:
    virtual ~ItemButtonPanel() = default;

    // 62 on the standard layout, 24 on the large-button layout.
    virtual int itemButtonCount() const = 0;

    // The button's caption (the item name; empty for a button that shows no item).
    virtual QString itemCaption(int slot) const = 0;
    virtual void setItemCaption(int slot, const QString& caption) = 0;

    // The tooltips of the button and of the picture over it.
    virtual void setItemTooltip(int slot, const QString& tooltip) = 0;
    virtual void setPictureTooltip(int slot, const QString& tooltip) = 0;

    // Colours and picture of the button (see ItemButtonLook).
    virtual void setItemLook(int slot, const ItemButtonLook& look) = 0;

    // The page arrows: `Command87` (previous page) and `Command88` (next page).
    virtual void setPreviousPageEnabled(bool enabled) = 0;
    virtual void setNextPageEnabled(bool enabled) = 0;

    // The window caption (set by the group load).
    virtual void setScreenCaption(const QString& caption) = 0;

    // Hourglass pointer on (true) or the normal pointer back (false) while a page loads.
    virtual void setBusyPointer(bool busy) { Q_UNUSED(busy); }

    // A paging step failed: the system beep.
    virtual void beep() {}

    // The control number of the button in a slot: 1..59, then 80, 81, 82.
    static int buttonNumber(int slot) { return slot < 59 ? slot + 1 : slot + 21; }
    // The slot of the item button numbered `number`, or -1 when it is no item button
    // (60 to 79 are the group buttons).
    static int slotOfButton(int number)
    {
        if (number >= 1 && number <= 59)
            return number - 1;
        if (number >= 80 && number <= 82)
            return number - 21;
        return -1;
    }
};

} // namespace qv
