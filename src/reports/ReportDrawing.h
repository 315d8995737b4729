#pragma once

#include "reports/ReportSelection.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace qv {

class App;
class PrintCanvas;

// One report drawn on a surface: the heading lines, the column titles of the layout, one
// line per record of the selection and the totals line. The positions come from the
// report's layout (screen or printer), a column being drawn only where it has one; each
// total is the sum of the values drawn in its column.
struct ReportPass
{
    ReportKind kind = ReportKind::SalesRecords;
    bool toPrinter = false;
    QString dateLine;
    QString queryLine; // empty: none (the printer with All Items)
    bool queryBold = false;
    // Asked on the screen canvas before a record would pass the bottom; false ends the
    // report at once (no totals).
    std::function<bool()> nextPage;
    // Told how many records are drawn every so often; false stops the drawing at once.
    ReportProgress progress;
    // Filled by the drawing.
    std::array<double, 25> totals{};
    int records = 0;
    bool ended = false;   // ended by the page question
    bool stopped = false; // stopped through `progress`
    double decidingTotal() const;
};

// Selects the report's layout for the surface (the Inwards Goods one switches its setting on).
void selectReportLayout(App& app, ReportKind kind, bool toPrinter);
// The left margin in twips on the surface.
double reportMargin(App& app, bool toPrinter);
// The point size of the report's text on the surface (9 unless the settings say).
double reportFontSize(App& app, bool toPrinter);
// Draws the column titles and the records of `selection`, then the totals line (left open).
void drawReportPass(App& app, PrintCanvas& canvas, const ReportSelection& selection, ReportPass& pass);

// A stored date and time as the reports show it: dd/MM/yyyy, with HH:mm:ss unless it is
// midnight; text that is no date stays as it is.
QString reportDateText(const QString& stored);

} // namespace qv
