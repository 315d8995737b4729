#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class QLineEdit;

namespace qv {

class App;
class ItemQuery;

// Copies the record the item query stands on into the current item: name, group,
// category, prices and tax rates of the active price level (or the special price, when
// the use-special box `Check1` is ticked or the level is Special), unit, item number by
// `UseStockNumbers`, cost, stock count and low-stock level. Takes every value from the
// record as it is now and leaves the item-button table alone. Numeric fields go over as
// numbers (an empty field as 0). A field that cannot be read leaves that part of the
// current item as it was.
void ScannerF1(App& app, const ItemQuery& query);

// The "Select Item" chooser (`Frame7`) over the records that share a barcode, in the
// item query's order. It starts on the record the lookup found; its buttons move among
// the records whose `BarcodeNo` equals the entered code, and keep the item shown when
// there is none further that way.
class SelectItemChoice
{
public:
    SelectItemChoice(ItemQuery& query, const QString& code, qint64 foundRowId);

    QString SelectName() const;     // the `Item` of the record shown
    qint64 rowId() const;           // the record shown
    void SelectFirst();             // "<<"
    void SelectPrevious();          // "<"
    void SelectNext();              // ">"
    void SelectLast();              // ">>"

private:
    struct Entry
    {
        qint64 rowId;
        QString item;
        bool sharesCode;
    };
    std::vector<Entry> m_entries;
    int m_index = 0;
};

// What the touch screen lends the lookup.
struct EntryCodeHooks
{
    // Shows `Frame7` with the chooser's `SelectName`, disables the rest of the screen and
    // returns when `SelectOK` is pressed; the record then shown is sold. Without it the
    // record found is sold.
    std::function<void(SelectItemChoice&)> chooseItem;
    // The caption of the Auto/Man button `Command84` (language text 27 or 68).
    QString autoManCaption;
    // `ToggleTransManagerMode` of the screen: switches Auto/Man and stores the mode.
    std::function<void()> toggleTransManagerMode;
};

// The message of a scan whose item could not be read from the inventory.
constexpr int UnreadItemText = 2490;

enum class LookUpResult {
    Nothing,          // empty box: nothing changed
    NotFound,         // message 1297 was shown (or `UnreadItemText`, the inventory could
                      // not be read, with the data file at fault): select the box's text
                      // and focus it
    ShowPriceComputer // the current item is filled: show `Form55`, write `RunningExclTax`
                      // and `RunningTotal` into `Text17`/`Text16`, empty `Text18`
};

// The barcode and stock-number lookup of the entry box `Text18` (`Command101`, Enter).
// Finds, in the item query's order, the first record whose `BarcodeNo` equals `code`
// character for character, else the first whose `StockNo` does (the code a bound value);
// message 1297 when neither does; when the inventory cannot be read, `UnreadItemText`
// with the data file at fault. A shared barcode (`CommonBC`) lets the operator choose
// through `hooks.chooseItem`. A Force Auto item in Man mode (or Force Man in Auto mode)
// sets `AutoModeForced` (`ManModeForced`) and switches the mode. Then sets the item's cost
// and runs ScannerF1 with the query on the record sold. The current item is complete when
// this returns, so the window shows the Price Computer afterwards.
LookUpResult LookUpEntryCode(App& app, ItemQuery& query, const QString& code, const EntryCodeHooks& hooks);

// The entry box after a code that sold nothing: the code stays in it, selected, and the
// scanner's next code replaces it also where a touch on the box has since put the cursor
// into it (which ends the selection). The first key typed while the box still holds that
// code empties it; any other change of the box ends the hold.
void holdFailedCode(QLineEdit* box);

} // namespace qv
