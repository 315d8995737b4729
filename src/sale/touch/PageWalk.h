#pragma once

#include "platform/Database.h"

#include <QString>

#include <functional>
#include <optional>

namespace qv {

class App;
class ItemButtonPanel;
class ItemButtons;
class ItemQuery;

// Pages of item buttons of one group, without the window: the group load, the forward
// and backward page walks over the item query and the two page arrows. A touch screen
// owns one, over its own item query, panel and item buttons, and forwards its members
// of the same names to it.
class PageWalk
{
public:
    PageWalk(App& app, ItemQuery& query, ItemButtonPanel& panel, ItemButtons& buttons);

    // The group load. The window applies `TouchScreenFont` to its item buttons
    // (`TSItemFontNames`) first, then calls this. Uses `CurrentTouchGroup`,
    // `CurrentPriceGroup`, `UseStockNumbers` and `GroupJustLoaded` as its caller set them:
    // enables both arrows, binds the boxes of the price level, sets the window caption,
    // requeries the item query for the group in the order of the settings and, when the
    // group has records, fills the page from its first record (or, with `GroupJustLoaded`
    // 0, only refreshes the tooltip of the item just sold). `ButtonLoadMode` and
    // `GroupJustLoaded` are 0 afterwards, also after an error.
    void LoadSelectedTable();

    // The forward walk from the query's current record over the buttons in page order.
    // With `GroupJustLoaded` 1 it fills every button while the group lasts; with 0 (the
    // refresh after a sale) it fills nothing and ends at the button of the item just sold,
    // whose tooltip it rebuilds.
    void LoadSelectedTableNext();
    // The backward walk: the current record on the first button, earlier ones after it.
    void LoadSelectedTablePrevious();

    // The arrows: `Command87` previous page, `Command88` next page.
    void Command87_Click();
    void Command88_Click();

    // A group button pressed: `GroupJustLoaded` 1, every item button emptied and, when the
    // button names a title, that title the current group (`CurrentTouchGroup`). The page
    // is loaded after it (LoadSelectedTable) from the group's first item.
    void ChooseGroup(const std::optional<QString>& title);
    // Another price level in force (`CurrentPriceGroup`), `GroupJustLoaded` 1: the page
    // loaded after it (LoadSelectedTable) fills every button at that level.
    void ChoosePriceLevel(const QString& level);

    // Empty every item button's caption.
    void BlankAllButtons();
    void ClearFormItems();

    // The caption `LoadSelectedTable` gives the window.
    static QString screenCaption(App& app);

    // The group title number (1 to 40) a group button selects: button `Command60` + k on
    // group page 1 ("&1") selects group k+1, on page 2 (any other caption) group k+21, or
    // k+11 on the large-button layout's ten buttons. 0 for a number that is no group button.
    static int groupTitleNumber(int buttonNumber, const QString& pageCaption, bool largeButtons);

private:
    void endWalk(bool forward);
    // After a full page: ends the walk (the arrow of its direction off, the cursor just
    // beyond the group as after a short page) when the group has no further item.
    void endAtFullPage(bool forward);
    // One page arrow: the next page (forward) or the previous one; a failure beeps.
    void turnPage(bool forward);

    // A read of the page's records: a failure of the inventory is kept (the first one) to
    // be told once the page is shown; any other is logged and passed over.
    void readStep(const std::function<void()>& read);
    // Reads the current record before its button is filled.
    void readRecord();
    // Tells the operator, once per page, that items of it could not be read (the data file
    // named), when a read of the page failed.
    void tellUnread();

    App& m_app;
    ItemQuery& m_query;
    std::optional<DbError> m_unread;
    ItemButtonPanel& m_panel;
    ItemButtons& m_buttons;
};

} // namespace qv
