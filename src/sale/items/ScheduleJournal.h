#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

namespace qv {

class App;
class PrintCanvas;

// The sales-schedule journal: the transaction in progress written on a canvas as it is
// entered: the headings when the sales schedule is loaded, then one line for every line
// the Price Computer accepts, in the euro layout (17 columns, amounts also in the
// conversion currency) when `EuroPrinting` is on, else in the dual-tax layout (19 columns,
// tax 1 and tax 2 apart). Column positions and titles come from the screen sales layout.
class ScheduleJournal
{
public:
    // One accepted line as the Price Computer's boxes hold it.
    struct Line
    {
        QString stockNo;      // `LineStockNo`
        QString item;         // `LineItem`
        QString quantityText; // `LineQuantity` as typed
        QString unit;         // `LineUnit`
        double quantity = 0;  // q
        double unitExclTax = 0;  // X
        double unitInclTax = 0;  // I
        double totalInclTax1 = 0; // T1, Text10
        double totalExclTax = 0;  // E, Text19
        double totalInclTax = 0;  // G, `LineTotalInclTax`
        double taxRate = 0;       // `TaxRateCalc`
    };

    // Palette colours of the journal's text: black, and light blue for refund lines.
    static QColor paletteColour(int index);

    ScheduleJournal(App& app, PrintCanvas& canvas);

    PrintCanvas& canvas() { return m_canvas; }

    // The headings: date and time and the operator at the A4 right-header position, then
    // the column titles of the layout in force.
    void Form56PrintHeaders();
    // The column titles on the current line, which stays open.
    void PrintFormEUROHeaders();
    void PrintFormDUALHeaders();

    // The values of a line on the current canvas line, which stays open. The euro
    // routine leaves the last converted amount in `RoundedAmount1`; the dual-tax routine
    // sets `Tax1ShareOfTax` and `Tax2ShareOfTax`. Each adds the line's quantity to the
    // item count.
    void EUROPrintForm55Values(const Line& line);
    void DUALTAXESPrintForm55Values(const Line& line);

    // A whole journal line as accepting prints it: the screen sales layout, a fresh
    // canvas when the current one is full (`PreviewPageBottom`), the journal font, light
    // blue for a negative quantity, the values in the layout in force, the end of line.
    void PrintLine(const Line& line);

    // Sum of the quantities journalled (the sales schedule's item count).
    double itemCount() const { return m_itemCount; }
    void setItemCount(double count);

    // Told when the item count changes and when a full canvas was cleared.
    std::function<void(double)> onItemCountChanged;
    std::function<void()> onCleared;

private:
    void setJournalFont();
    // Prints `text` in column k: left-aligned at the position for columns 1 to 4, ending
    // at it for the others; a column at position 0 prints nothing.
    void printColumn(int k, const QString& text);
    void printConverted(int k, double localValue);
    void addToCount(double q);

    App& m_app;
    PrintCanvas& m_canvas;
    double m_itemCount = 0;
};

} // namespace qv
