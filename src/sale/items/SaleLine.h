#pragma once

#include "inventory/InventoryRecord.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace qv {

class App;
class Form;
class Form55;

// Accepting a sale line: the open-sale row of `Temporary`, the stock movement of the item
// or its parent, the running totals, the journal line and the way back to the sale screen.
//
// The row and the stock movement are one SQLite transaction: `Temporary` lives in
// localtmp.db and the inventory in Stock.db, so accepting works on a connection of its
// own to the stock file with the open-sale file attached (alias "saleLines"); one COMMIT
// (rollback journal, so SQLite's super-journal makes it atomic across the two files)
// stores both or neither. It runs under interlock flag 1. The quantity is checked before
// anything is written, and the running totals, the boxes and the journal change only
// after the commit: a failure shows message 1298 and leaves nothing half-written.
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
        // The values in the order of fieldNames(), every amount as stored (amountAsStored:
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
        bool itemFound = false; // an inventory record carries the line's name
        InventoryRecord::StockMove move;
        qint64 temporaryRowId = -1;
    };

    // In one transaction: the row (when given) and the stock movement (when asked). An
    // item linked to a parent that no record is named after fails, as does any statement;
    // a line without an inventory record (a non-inventory item) moves nothing. Nothing is
    // stored unless all of it is.
    static StoreResult store(App& app, const TemporaryRow* row, const std::optional<StockRequest>& stock);

    // ---- The Price Computer's procedures ------------------------------------------------
    static bool AcceptSaleLine(Form55& pc);
    static bool AutoAcceptSaleLine(Form55& pc);
    static bool RefundSaleLine(Form55& pc);
    // AcceptSaleLine for a line of a stored sale posted again as the open sale (the Main
    // Menu's regeneration): its quantity is the stored one, 0 included, so no quantity is
    // asked for and the sale comes back with every line it was stored with.
    static bool AcceptRepostedLine(Form55& pc);

    // ---- Resuming a transaction -------------------------------------------------------
    // The box texts a stored `Temporary` row gives the Price Computer when it is re-posted:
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
    // The current item and the Price Computer's boxes from a stored line's texts, as a
    // re-posted line enters them; the quantity is the caller's.
    static Form55& enterRepostTexts(App& app, const RepostTexts& texts);

    // The amounts of a stored line, as it was accepted. Each amount is a number, or a
    // text written with "."; an empty field is 0.
    struct StoredLine
    {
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

    // Re-posts one stored line of a resumed transaction (the transaction manager calls it
    // for each of the transaction's rows, as read from `Temporary`): fills the current
    // item and the Price Computer's line from the row and accepts it with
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

    // ---- Sale screens -------------------------------------------------------------------
    // The window of a sale-screen mode: 1 the active touch screen, 4 the Stock Selector
    // (when loaded), 56 the Sales Schedule (loaded on demand). Null when there is none.
    static Form* saleScreen(App& app, int mode);
    // At the lowest speed level (`SpeedLevel` equal to text 413) the windows named are
    // unloaded when loaded (preference pages, the Main Menu), found by their object names.
    static void UnloadAtLowestSpeed(App& app, const QStringList& windowNames);
    // Its entry box (`Text18` on every sale screen) turned red while a line is being
    // accepted, white again after.
    static void colourEntryBox(App& app, int mode, bool busy);

private:
    // AcceptSaleLine; with `stored`, the re-post of that stored line: its amounts are
    // taken as they are, nothing is written and no flag is needed. `reposted`: the quantity
    // is a stored line's, taken as it stands (a number, 0 included).
    static bool accept(Form55& pc, const StoredLine* stored, bool reposted = false);
};

} // namespace qv
