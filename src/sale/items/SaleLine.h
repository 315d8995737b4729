#pragma once

#include "inventory/InventoryRecord.h"
#include "sale/items/PriceComputer.h"
#include "sale/items/ScheduleJournal.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class QLineEdit;

namespace qv {

class Sound;

class App;
class Form;
struct SaleItem;
enum class ProgramWindow;

// Accepting a sale line: the open-sale row of `Temporary`, the stock movement of the item
// or its parent, the running totals, the journal line and the way back to the sale screen.
//
// The row and the stock movement are one SQLite transaction: `Temporary` lives in
// localtmp.db and the inventory in Stock.db, so accepting works on a connection of its
// own to the stock file with the open-sale file attached (a UnitOfWork); one COMMIT
// (rollback journal, so SQLite's super-journal makes it atomic across the two files)
// stores both or neither, under interlock flag 1. The rule works on a plain line entry:
// the Price Computer fills it from its boxes when the operator sees them, a line accepted
// unseen takes it from the current item (entryFor) and a re-posted line from its stored
// amounts. The quantity is checked before anything is written, and the boxes and the
// journal change only after the commit (acceptIntoSale): a failure shows message 1298
// and leaves nothing half-written.
class SaleLine
{
public:
    // One open-sale line, the fields in the order accepting sets them.
    struct TemporaryRow
    {
        qint32 STN = 0;
        QString SimulDetail;
        double Tax = 0;
        double Tax1 = 0;
        double Tax2 = 0;
        double Tax1Diff = 0;
        double Tax2Diff = 0;
        double TotalPriceTaxed = 0; // line total including tax 1 only
        QString SaleDate;           // "yyyy-MM-dd", no time
        QString Group;
        QString Category;
        QString UserName;
        double Quantity = 0;
        QString StockNo;
        QString Description;
        double Price = 0;      // unit price excluding tax
        QString Unit;
        double PriceTaxed = 0; // unit price including both taxes
        double N4 = 0;         // original unit price incl tax, negated for q <= 0
        double N3 = 0;         // price-change discount
        double Gross_ = 0;     // = Price
        double TotalPrice = 0; // line total excluding tax
        QVariant Customer;
        qint32 RefNumber = 0;
        double Profit = 0;

        static QStringList fieldNames();
        // The values in the order of fieldNames(), every amount as stored (MoneyRounding::asStored:
        // rounded at 4 decimals).
        QVariantList values() const;
    };

    // What the stock movement asks: sell `quantity` of the first item named `itemName`
    // (the parent rule and the "not counted" rule are the inventory record's).
    struct StockRequest
    {
        QString itemName;
        double quantity = 0;
    };

    struct StoreResult
    {
        bool ok = false;
        QString error;         // the failure in the operator's words (describeFailure)
        bool unreachable = false; // the shop's database server did not answer
        bool itemFound = false; // an inventory record carries the line's name
        InventoryRecord::StockMove move;
        // The row as it is stored once the transaction is committed, by field: what a list
        // of the sale's lines shows of it without reading it back.
        QVariantMap storedRow;
        // A line of the sale whose storing was not known, found stored as this one was
        // asked: its row as stored, on the sale after all, whether this one is stored or
        // not. Empty: none.
        QVariantMap earlierLine;
    };

    // In one transaction: the row (when given) and the stock movement (when asked). An
    // item linked to a parent that no record is named after fails, as does any statement;
    // a line without an inventory record (a non-inventory item) moves nothing. Nothing is
    // stored unless all of it is.
    static StoreResult store(App& app, const TemporaryRow* row, const std::optional<StockRequest>& stock);

    struct StoredLine;

    // ---- Accepting ----------------------------------------------------------------------
    // One sale line as accepting reads it, whatever filled it (the Price Computer from its
    // boxes, a stored line re-posted): the item, the quantity and unit values, and what a
    // price change left.
    struct Entry
    {
        QString stockNo;
        QString item;
        QString unit;
        // The item's inventory group and category, stored with the line.
        QString group;
        QString category;
        PriceComputer::LineInput amounts;
        double originalPrice = 0;       // unit price incl tax before a price change; 0: none
        double priceChangeDiscount = 0; // what a price change took off
        // The item's low-stock level; `InventoryRecord::NotCounted` for an item whose
        // stock is not counted.
        std::optional<double> lowStockLevel;
    };

    // The tax factors of an item as the Price Computer forms them: `Tax1Factor` from its
    // prices (1 when its price excluding tax is no number), `Tax2Factor` from its tax-2 rate.
    struct TaxFactors
    {
        double tax1 = 1;
        double tax2 = 1;
    };
    static TaxFactors taxFactors(const SaleItem& item);

    // The entry of `item` sold in `quantity`, holding what the Price Computer's boxes hold
    // once the item is shown there: the unit prices as the money format shows them, the
    // cost and the low-stock level in the general form, the item's tax factors, no price
    // change. A line accepted unseen is so the same line, to the last stored digit, as the
    // one the boxes give. nullopt when a unit price does not read back from the money
    // format, as the boxes would not.
    static std::optional<Entry> entryFor(App& app, const SaleItem& item, double quantity);

    // The line as the journal prints it: the entry's item and unit values, the line totals
    // as their boxes show them (`values`' texts read under the decimal symbol), the
    // quantity as it was typed and the line's tax percentage.
    static ScheduleJournal::Line journalLine(App& app, const Entry& entry, const PriceComputer::LineValues& values,
                                             const QString& quantityText, double taxRate);

    // What accepting a line writes, as its caller knows it: the line's `Temporary` row (not
    // for a line whose row is stored already, as a resumed sale's, or one the transaction
    // manager took in), and the stock movement (not for a line posted again from a stored
    // sale, nor for a non-inventory item). Stock moves only while levels are kept, for a
    // plain sale and an item whose stock is counted, whatever the caller asks.
    struct Writes
    {
        bool row = true;
        bool stock = true;
    };

    struct Acceptance
    {
        bool ok = false;
        QString error; // the failure in the operator's words (describeFailure)
        bool unreachable = false; // the shop's database server did not answer: worth another try
        PriceComputer::LineValues values;
        bool rowWritten = false; // a `Temporary` row was stored
        QVariantMap storedRow;   // that row as stored, by field (StoreResult::storedRow)
        bool stockKept = false;  // stock levels are kept for this sale
        QVariantMap earlierLine; // an earlier line found stored (StoreResult::earlierLine)
    };

    // Accepts a line into the open transaction: its values, the `Temporary` row and the
    // stock movement as `writes` asks, in one transaction, then the transaction's state and
    // running totals. Interlock flag 1 is the caller's to hold while this writes. With
    // `stored`, the re-post of that stored line: its profit and tax differences are its
    // own. On a failure nothing is stored and no total changes.
    static Acceptance accept(App& app, const Entry& entry, const Writes& writes, const StoredLine* stored = nullptr);
    // A new line: its row written and its stock moved.
    static Acceptance accept(App& app, const Entry& entry);
    // What a line newly entered writes: its row unless the transaction manager took it in
    // already, and its stock movement unless a sale is being regenerated or the line is a
    // non-inventory item a touch screen opened.
    static Writes newLineWrites(App& app);

    // The stock of the line's item around the line, as the window showing it gives them.
    struct StockAfterLine
    {
        double before = 0;
        double lowStockAlarm = 0;
        double after = 0;
    };

    // A window showing the line being accepted (the Price Computer) is told what to show
    // as accepting goes on; a line accepted with no window shows nothing of its own.
    class LineView
    {
    public:
        virtual ~LineView() = default;
        // The line is being accepted: its sound has been heard.
        virtual void showAccepting() = 0;
        // The line is stored: its values and the sale's running totals.
        virtual void showAccepted(const Acceptance& accepted) = 0;
        // The stock after the line, while stock levels are kept; none while a stored sale is
        // regenerated.
        virtual void showStockAfterLine(const std::optional<StockAfterLine>& stock) = 0;
        // The stored line is left: the window goes before the sale screen takes the keyboard.
        virtual void leaveLine() = 0;
        // Accepting is over, the line stored or not.
        virtual void showAcceptingOver() = 0;
        // A line that could not be stored stays on show to be tried again.
        virtual bool keepsUnstoredLine() const = 0;
        // The window's own way back to the sale screen, the line left unstored.
        virtual void leaveUnstoredLine() = 0;
    };

    // The Price Computer as selling reaches it (port<SaleLine::PriceComputerPort>(app)): the
    // window a line is shown in and edited, and the sale's running totals it keeps on show.
    // A line nobody sees never reaches it: its entry mode and default quantity are the ones
    // kept for the sale (LineDefaults), and a line sold unseen builds no window.
    class PriceComputerPort : public LineView
    {
    public:
        virtual Form& lineWindow() = 0;
        // Parked off screen: the window works unseen whatever the mode.
        virtual bool parked() const = 0;
        // A line about to be shown: Change Price offered or not, the help panel. True when
        // the line on show keeps the quantity keyed on the window's keys, and nothing else
        // is to happen.
        virtual bool keepsKeyedLine(bool priceChangeOffered) = 0;
        // The current item's line in the boxes: its quantity (unless a price change left
        // the line's own), prices, totals and stock. False when the quantity is no number.
        virtual bool showLine(bool priceChanged) = 0;
        // Auto mode: the item shown for the display time, in front of the sale screen.
        virtual void showForDisplayTime() = 0;
        // The line's stock message, and the low-stock sound once per item and sale.
        virtual void showStockMessage() = 0;
        // The line's quantity has had the keyboard (`Text1DontSetFocus`).
        virtual bool quantityTaken() const = 0;
        // The quantity box takes the keyboard for the operator to edit the line.
        virtual void takeQuantity() = 0;
        // Accepts the line the boxes hold, nobody pressing accept.
        virtual bool acceptShownLine() = 0;
        // The sale's running totals as they stand.
        virtual void showRunningTotals() = 0;
        // The sale goes to checkout: no line's quantity waits in the window (`LineQuantity`
        // back to "0").
        virtual void clearQuantity() = 0;
    };

    // A sale screen (a touch screen, the Stock Selector, the Sales Schedule) as a line it
    // opened sees it: it waits while the line is open and takes the operator back after it.
    class Screen
    {
    public:
        virtual ~Screen() = default;
        // A line is open: the screen waits for it.
        virtual void waitForLine() = 0;
        // The line is being accepted; `lineTotal` as the total box shows it.
        virtual void showLineBeingAccepted(const QString& lineTotal) = 0;
        // The line is stored while stock levels are kept.
        virtual void showAfterStockedLine() {}
        // A line of the sale was stored as `storedRow` (its fields as stored): the open-sale
        // lines the screen shows take it in; throws when they had to be read again and
        // cannot be. An empty `storedRow`: they are all read again.
        virtual void showStoredSaleLine(const QVariantMap& storedRow) { Q_UNUSED(storedRow); }
        // The line is stored: what the screen shows of the sale comes up.
        virtual void showLineStored() {}
        // Back to the screen after a line, its entry box white and holding the keyboard;
        // `forcedMode`: the line's item forced the entry mode, which goes back.
        virtual void backAfterLine(bool forcedMode) = 0;
    };
    // The screen of a sale-screen mode as a line sees it; null when there is none.
    static Screen* lineScreen(App& app, int mode);

    // Accepts a line into the sale with everything the operator sees and hears of it: the
    // entry box red and type.wav, interlock flag 1 held while the line is written (not for
    // a stored line re-posted, which waits for no flag), the line stored (accept), the
    // stock after it, the touch screen's sale grid, the journal line, and the way back to
    // the sale screen, which takes the keyboard. `quantityText`: the quantity as the journal
    // shows it. `view`, when the line is shown in a window, is told what to show. False
    // when the line was not stored: the failure is told (abandonLine), or, when the
    // operator gave up waiting for flag 1, nothing is written and a line not kept on show
    // goes back to the sale screen.
    static bool acceptIntoSale(App& app, const Entry& entry, const QString& quantityText, const Writes& writes,
                               const StoredLine* stored = nullptr, LineView* view = nullptr);
    // A line that cannot be accepted: message 1298 with the database's failure `why` after
    // its own sentence, and back to the sale screen (through `view` when one shows it).
    static void abandonLine(App& app, const QString& why = {}, LineView* view = nullptr);
    // Back to the sale screen in hand with no line pending: the price-change and low-stock
    // states cleared, the screen shown with its entry box white and the keyboard.
    static void backToSaleScreen(App& app);
    // The open-sale row of a line with its values, from the transaction in hand.
    static TemporaryRow temporaryRow(App& app, const Entry& entry, const PriceComputer::LineValues& values);

    // ---- Resuming a transaction -------------------------------------------------------
    // The box texts a stored line gives the Price Computer when it is re-posted:
    // quantity, number, name, unit, unit price excl tax (`Gross_`), unit price incl tax
    // (`Gross_` + `Tax` / `Quantity`, formatted) and incl tax 1 (`Price` + `Tax1` /
    // `Quantity`, a plain number). A quantity of 0 has no tax per unit.
    struct RepostTexts
    {
        QString quantity;
        QString stockNo;
        QString item;
        QString unitExclTax;
        QString unit;
        QString unitInclTax;
        QString unitInclTax1;
    };
    static RepostTexts repostTexts(App& app, const QVariantMap& storedRow);

    // The amounts of a stored line, as it was accepted. Each amount is a number, or a
    // text written with "."; an empty field is 0.
    struct StoredLine
    {
        // The row carries its profit (an open-sale row does; a stored sale's line as a
        // regeneration reads it does not).
        bool profitStored = false;
        double quantity = 0;
        double gross = 0; // `Gross_`, unit price excluding tax
        double price = 0; // `Price`
        double tax = 0;
        double tax1 = 0;
        double tax1Diff = 0;
        double tax2Diff = 0;
        double profit = 0;
    };
    // nullopt when any amount of the row is not a number (a damaged row).
    static std::optional<StoredLine> readStoredLine(const QVariantMap& storedRow);
    // The entry of a stored line, as its texts (repostTexts) read back: number, name and
    // unit as stored, the quantity and the unit prices excl tax and incl tax 1 in the
    // general form, incl tax in the money format, and the unit cost its stored profit
    // gives (`Gross_` - `Profit` / `Quantity`; 0 without one). A quantity of 0 has no tax
    // or cost per unit. nullopt when the price incl tax does not read back from the money
    // format.
    static std::optional<Entry> repostEntry(App& app, const QVariantMap& storedRow, const StoredLine& line);
    // Posts one stored line again into the sale in hand, with no window: the current item
    // from the row, the row's entry (repostEntry) accepted with `writes`, its journal line
    // and totals. `ownFigures`: the line's profit and tax differences are its stored ones.
    // False, with nothing added, when the line cannot be accepted.
    static bool repost(App& app, const QVariantMap& storedRow, const StoredLine& line, const Writes& writes,
                       bool ownFigures);

    // Re-posts one stored line of a resumed transaction (the transaction manager calls it
    // for each of the transaction's rows, as read from `Temporary`): fills the current
    // item from the row and accepts the row's entry (repostEntry) with
    // `LogInLineAccepted` set, so the running totals and the journal are rebuilt while no
    // row is written and no stock moves. The line's totals come from its stored prices
    // and taxes; its profit and tax differences are its own stored ones (the differences
    // go back into the sale's totals). The transaction keeps its own number: the row's
    // `RefNumber` becomes `CurrentRefNumber` and counts as allocated. The Price Computer
    // need not be shown. A line of quantity 0 adds nothing and is passed over. False,
    // with nothing added, for a row whose amounts cannot be read.
    static bool RepostStoredLine(App& app, const QVariantMap& storedRow);

    // Every running total and the Price Computer's total boxes back to 0 (a new or
    // cancelled transaction).
    static void ClearRunningTotals(App& app);

    // True while stock levels are kept: the setting `InventoryLevelsOn`, read at each use,
    // is what accepting a line goes by, so it is also what every screen shows.
    static bool stockLevelsKept(App& app);
    // Whether the current item's line takes stock below the item's minimum (stock levels
    // kept, not a sale of kind 4).
    static bool belowMinimum(App& app);
    // The low-stock sound for the current item, played by `sound` once per item and sale
    // whichever road its lines take; false when it was heard for the item in this sale.
    static bool soundLowStock(App& app, Sound& sound);
    // The player of the sounds of lines no window shows.
    static Sound& unseenLineSound(App& app);

    // ---- Selling ------------------------------------------------------------------------
    // Sells the current item on the sale screen in hand (`SaleScreenMode`), as every sale
    // screen does once it has filled the current-item state: the line opens (open) and its
    // road is decided (road). A line nobody sees is accepted as the item came (entryFor)
    // with no window; a shown line is in the Price Computer's boxes, which show the item for
    // the display time before it is accepted (a changed price among them), or give it to
    // the operator to edit and accept. Nothing happens while a line is being opened or
    // accepted.
    static void sell(App& app);

    // What opening a line gives.
    struct OpenedLine
    {
        bool priceChanged = false; // back from a price change, its price in the Price Computer's boxes
    };
    // Opens the current item's line in the sale in hand, apart from any window: the quantity
    // it starts with, the transaction's number when it has none, the run-time state of an
    // open line, the sale screen waiting, the item's tax factors. Nothing when no line
    // opens: a regeneration or a job-costing schedule posts it, or it cannot be numbered or
    // its item read (the operator is told, and is back on the sale screen).
    static std::optional<OpenedLine> open(App& app);

    // One line at a time: while a line is being opened or accepted, opening or accepting
    // another does nothing. A hold is taken when it converts to true.
    class Hold
    {
    public:
        enum class Stage { Opening, Accepting };
        Hold(App& app, Stage stage);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        explicit operator bool() const { return m_flag != nullptr; }

    private:
        bool* m_flag = nullptr;
    };

    // What a line's road depends on as it opens: the entry mode, the display time, a price
    // changed on the line, a non-inventory item, and where the sale screens stand.
    struct Opening
    {
        bool autoMode = false;        // `AutoEntryMode` ticked (a forced-Auto item ticks it)
        double displayTime = 0;       // `PriceComputerDelay`, in ms
        bool priceChanged = false;    // `NisLineReady`: the line comes back from a price change
        bool nonInventory = false;    // `NisCaller` 1: a non-inventory item a sale screen opened
        bool parked = false;          // the Price Computer parked for the sale in hand
        bool priceComputerAuto = false; // `PriceComputerAuto`: a line was opened on this screen
        bool quantityTaken = false;   // `Text1DontSetFocus`: the line's quantity has the keyboard
        bool logInPass = false;       // `LogInPriceComputerPass`
    };
    // How the line ends once it is open.
    enum class Ending
    {
        AcceptUnseen, // accepted as the item came, nobody seeing it
        AcceptShown,  // accepted as the Price Computer's boxes hold it, nobody pressing accept
        Operator,     // the operator edits and accepts it (Man mode)
        Left,         // left open for a log-in's pass (nothing accepted)
    };
    struct Road
    {
        bool shown = false;       // the Price Computer comes forward with the line
        bool displayTime = false; // it shows the item for the display time first (text 1049)
        Ending ending = Ending::Operator;
        bool priceChangeOffered = true; // Change Price [F5] is there
        bool stockMoves = true;         // accepting moves the item's stock
    };
    static Road road(const Opening& opening);

private:
    // The line of the current item as it came, accepted with no window; its quantity the
    // one the line opened with.
    static void acceptUnseen(App& app);

public:

    // ---- Sale screens -------------------------------------------------------------------
    // The window of a sale-screen mode: 1 the active touch screen, 4 the Stock Selector
    // (when loaded), 56 the Sales Schedule (loaded on demand). Null when there is none.
    static Form* saleScreen(App& app, int mode);
    // The entry box of that window, where typed and scanned codes land; null when there
    // is none.
    static QLineEdit* entryBox(App& app, int mode);
    // At the lowest speed level (`SpeedLevel` equal to text 413) the windows given are
    // unloaded when loaded (preference pages, the Main Menu).
    static void UnloadAtLowestSpeed(App& app, const QList<ProgramWindow>& windows);
    // Its entry box (`Text18` on every sale screen) turned red while a line is being
    // accepted, white again after.
    static void colourEntryBox(App& app, int mode, bool busy);

    // An entry box turned red while a line is being accepted, white again after.
    static void colourEntryBox(QLineEdit* box, bool busy);
};

} // namespace qv
