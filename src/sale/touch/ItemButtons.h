#pragma once

#include "sale/touch/ItemButtonRecord.h"

#include <QColor>
#include <QString>
#include <QVariant>

#include <optional>

namespace qv {

class App;
class ItemButtonPanel;
class ItemQuery;

// The item buttons of a colour touch screen, without the window: a button fills itself
// from the item query's current record while `ButtonLoadMode` is 1 (load mode) and hands
// its item to the Price Computer otherwise (sale mode).
class ItemButtons
{
public:
    ItemButtons(App& app, ItemQuery& query, ItemButtonPanel& panel);

    // What the window does after a press.
    enum class Next {
        Nothing,          // nothing was sold
        ShowPriceComputer // the current item is filled: show `Form55`
    };

    // The Click of the item button in `slot` (and of the picture over it): load mode or
    // sale mode by `ButtonLoadMode`.
    Next Click(int slot);

    // What a fill takes from the settings and the run-time state besides the record,
    // read once for a page of buttons.
    struct PageSettings
    {
        ItemButtonTexts texts;
        bool specialLevel = false; // the price level in force is Special
    };
    PageSettings pageSettings() const;

    // Load mode: dresses the button (colours, picture, caption) and fills its slot of the
    // item-button table from the current record. The slot is emptied first: a numeric
    // field without a number is 0 in it, never the value of the item it held before. A
    // step that fails leaves the button's look as it was and the others still run.
    void Fill(int slot);
    // The same with the settings of the page being filled.
    void Fill(int slot, const PageSettings& page);

    // Sale mode: with a caption, and a slot this screen filled for that caption, moves the
    // item query to the first record of that name, fills the current-item state from the
    // slot (stock count and tax-2 rate from the record just found) and asks for the Price
    // Computer. A button without a caption, a stale slot or an item no longer in the
    // inventory sells nothing and changes no current-item value.
    Next Sell(int slot);

    // MouseMove over the button and over its picture: the slot's tooltip text while the
    // button shows an item, an empty tooltip on the button otherwise.
    void MouseOverButton(int slot);
    void MouseOverPicture(int slot);

    // True when the slot holds what this screen loaded for the caption its button shows.
    bool slotIsCurrent(int slot) const;

    // The colour of a palette number stored as text or number ("12" light red), rounded to
    // the nearest whole number; nullopt for no number or a number outside 0 to 15.
    static std::optional<QColor> paletteColourOfBox(const QVariant& value);
    // The button colour for "no colour of its own": DefaultButtonBackColour as an RGB value,
    // or an invalid colour (the window's default) while it has not been taken.
    static QColor defaultBackColour(App& app);

private:
    App& m_app;
    ItemQuery& m_query;
    ItemButtonPanel& m_panel;
    ItemButtonTable& m_table;
    // The hidden boxes a fill reads, by their place in the query.
    struct Boxes
    {
        int text1, text2, text3, text4, text5, text6, text7, text81, text82, text91, text92, text93, text94, text95,
            text96, text97, text98, check1, check2;
    } m_box;
};

} // namespace qv
