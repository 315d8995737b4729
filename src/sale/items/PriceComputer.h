#pragma once

#include <QChar>
#include <QPointF>
#include <QString>
#include <QVariant>

#include <optional>

namespace qv {

class App;
struct RuntimeState;

// The arithmetic of the Price Computer, apart from its window: the values of one sale
// line, the running totals it adds to, the transaction numbering and the window's place
// on the screen. Everything here works on values and the databases; Form55 reads its
// boxes, calls these and writes its boxes.
class PriceComputer
{
public:
    // One line as the Price Computer's boxes hold it: the quantity and the unit values
    // read back from their (already formatted) texts, and the two tax factors of the item.
    struct LineInput
    {
        double quantity = 0;     // q, `LineQuantity`
        double unitExclTax = 0;  // X, `LineUnitPriceExclTax`
        double unitInclTax = 0;  // I, `LineUnitPriceInclTax` (both taxes)
        double unitInclTax1 = 0; // `LineUnitPriceTax1` (tax 1 only)
        double unitCost = 0;     // Text7
        double tax1Factor = 1;   // `Tax1Factor`
        double tax2Factor = 1;   // `Tax2Factor`
    };

    // The values a line yields. The three line totals are rounded by writing them with
    // the money format and reading them back, so that what the running totals add up is
    // what the boxes show; the taxes and the profit are formed from those.
    struct LineValues
    {
        double totalExclTax = 0;  // E, Text19
        double totalInclTax = 0;  // G, `LineTotalInclTax`
        double totalInclTax1 = 0; // T1, Text10
        QString totalExclTaxText;
        QString totalInclTaxText;
        QString totalInclTax1Text;
        double profit = 0;   // Text8: (X - cost) x q
        double tax = 0;      // G - E
        double tax1 = 0;     // T1 - E
        double tax2 = 0;     // Tax - Tax1
        double tax1Diff = 0; // Tax1 - q r1 P: what the rounded tax 1 differs from the rates
        double tax2Diff = 0; // Tax2 - q r2 P
        // `TaxRateCalc`, (I / X - 1) x 100; none when X is 0 (the journal keeps the last
        // line's).
        std::optional<double> taxRate;
    };

    static LineValues lineValues(const LineInput& in, const QString& normalFormat, QChar decimalSymbol);

    // `Tax1Factor` = price incl tax 1 / price excl tax, 1 when that cannot be formed (a
    // price of 0); `Tax2Factor` = 1 + tax-2 rate / 100 (a rate that is no number counts 0).
    static double tax1Factor(double priceInclTax1, double priceExclTax);
    static double tax2Factor(const QVariant& tax2Rate);
    static double tax2Factor(double tax2Rate);

    // Adds an accepted line to the running totals of the sale and forms the totals that
    // derive from them. The tax differences are added only for a line that was written
    // to `Temporary`; a re-posted line adds its totals but not its differences.
    static void addToRunningTotals(RuntimeState& state, const LineValues& line, bool lineWritten);
    // Every running total back to 0 (a new transaction).
    static void clearRunningTotals(RuntimeState& state);
    // The current item emptied (Done, a cancelled sale): name, unit, number, group and
    // category "0"; prices, stock, low-stock level, cost and tax rates 0.
    static void clearCurrentItem(RuntimeState& state);

    // ---- Transaction numbering ----------------------------------------------------
    struct Numbering
    {
        enum class Outcome { Taken, GaveUp, Failed };
        Outcome outcome = Outcome::Failed;
        qint32 number = 0;
        QString error; // the failure in the operator's words (describeFailure) when Failed
        bool ok() const { return outcome == Outcome::Taken; }
    };

    // Numbers the transaction in hand when it has no number yet (`RefNumberAllocated` 0),
    // under interlock flag 3 and in one SQLite transaction on `Global`, so that two
    // stations never take the same number:
    //  - a resumed transaction (`RefNumberOnResume` 1) keeps the number its stored lines
    //    carry and advances no counter (the flag is cleared); one without stored lines
    //    takes a new number;
    //  - job costing (`TransactionKind` 4) takes `Global.N4` + 1;
    //  - otherwise `Global.RefNumber` + 1; while a stored transaction is regenerated and
    //    the counter equals the last `Summary` number, the counter stays.
    // On success `CurrentRefNumber` and `RefNumberAllocated` are set. Nothing is changed
    // when the operator gives up waiting for the flag or the counter cannot be written.
    static Numbering TakeTransactionNumber(App& app);

    // ---- Placement -------------------------------------------------------------------
    // Top left of the window in twips for a screen factor, by the five scale bands (the
    // bounds are the single-precision values of 1.3, 1.7 and 1.9).
    static QPointF placement(float screenScaleX);
    // The Top of a window that works unseen.
    static constexpr double ParkedTop = 19000;
    // Tops above this are off screen (parked).
    static constexpr double OffScreenTop = 15000;

    // `value` as a box shows it written with `format` (the general form when empty) and
    // reads it back under the decimal symbol: the format's rounding, or 15 significant
    // digits in the general form. nullopt when that text reads as no number (a value that
    // is not finite, a format with text around its digits), as the box would not.
    static std::optional<double> asShown(double value, const QString& format, QChar decimalSymbol);

    // A value of the current-item state or a box as a number: numbers as they are, texts
    // read under the decimal symbol; nullopt for anything else.
    static std::optional<double> numberOf(const QVariant& value, QChar decimalSymbol);
};

} // namespace qv
