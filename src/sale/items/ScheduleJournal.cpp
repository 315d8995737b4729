/*
 * Writes a sale onto a canvas as a journal: headings once, then one row for each line handed in.
 * The heading routine and PrintLine both select the layout first, then branch on EuroPrinting to
 * the euro or the dual-tax routine. Those routines place every cell through printColumn, which
 * leaves the canvas line open, so the caller ends the row with an empty Print. Printing a row also
 * changes shared state: the item count, and either RoundedAmount1 or the two tax shares.
 */
#include "sale/items/ScheduleJournal.h"

#include "printing/ReportDates.h"
#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/data/LanguageTexts.h"
#include "core/ports/ProgramWindows.h"
#include "platform/PrintCanvas.h"
#include "sale/items/SaleLine.h"
#include "printing/ReportLayouts.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace qv {

namespace {

// The heading loops run up to these counts, while the value routines write their column numbers
// out by hand, so adding or moving a column means changing both.
constexpr int EuroColumns = 17;
constexpr int DualColumns = 19;

// A line prints up to fifteen amounts: the pattern and the decimal symbol are read once for
// all of them rather than looked up again for each.
auto moneyFormatter(App& app)
{
    return [pattern = app.state().NormalFormat, symbol = decimalSymbol(app)](double value) {
        return NumberText::format(value, pattern, symbol);
    };
}

} // namespace

QColor ScheduleJournal::paletteColour(int index)
{
    static const QColor palette[16] = {
        QColor(0, 0, 0),       QColor(0, 0, 128),   QColor(0, 128, 0),   QColor(0, 128, 128),
        QColor(128, 0, 0),     QColor(128, 0, 128), QColor(128, 128, 0), QColor(192, 192, 192),
        QColor(128, 128, 128), QColor(0, 0, 255),   QColor(0, 255, 0),   QColor(0, 255, 255),
        QColor(255, 0, 0),     QColor(255, 0, 255), QColor(255, 255, 0), QColor(255, 255, 255),
    };
    // An index outside 0 to 15 gives black.
    return index >= 0 && index < 16 ? palette[index] : palette[0];
}

ScheduleJournal::ScheduleJournal(App& app, PrintCanvas& canvas)
    : m_app(app)
    , m_canvas(canvas)
{}

void ScheduleJournal::setItemCount(double count)
{
    // Stored before the callback runs, so a listener that reads itemCount() gets the new value.
    m_itemCount = count;
    if (onItemCountChanged)
        onItemCountChanged(m_itemCount);
}

void ScheduleJournal::addToCount(double q)
{
    setItemCount(m_itemCount + q);
}

void ScheduleJournal::setJournalFont()
{
    CanvasFont font = m_canvas.font();
    font.name = QStringLiteral("Arial");
    font.bold = false;
    const double size = m_app.settings().number(QStringLiteral("ScreenPrintFontSize"));
    // Without a positive size in the settings the canvas keeps the size it has.
    if (size > 0)
        font.size = size;
    m_canvas.setFont(font);
}

void ScheduleJournal::printColumn(int k, const QString& text)
{
    const ReportLayouts& layouts = reportLayouts(m_app);
    if (!layouts.isPrinted(k))
        return;
    // An amount 600 wide at position 5000 starts at 4400. The width is measured in the canvas's
    // current font, so the journal font has to be set before any column is printed.
    const double x = layouts.x(k);
    // Text columns start at their position; amount columns end at it.
    m_canvas.setCurrentX(k <= 4 ? x : x - m_canvas.TextWidth(text));
    m_canvas.Print(text, PrintCanvas::StayOnLine);
}

void ScheduleJournal::printConverted(int k, double localValue)
{
    // The rounded amount passes through the shared state and is read back at once. It is stored
    // even when column k is not printed, so after a euro row RoundedAmount1 holds the converted
    // line total of column 16.
    StoreRoundedAmount1(m_app, localValue * m_app.state().ConversionRate);
    printColumn(k, formatAlternativeMoney(m_app, m_app.state().RoundedAmount1));
}

void ScheduleJournal::Form56PrintHeaders()
{
    RuntimeState& s = m_app.state();
    reportLayouts(m_app).PreOption201Click();
    s.ReportDateStamp = ReportDates::stamp(QDateTime::currentDateTime(), m_app.language().locale());

    m_canvas.setForeColor(paletteColour(0));
    setJournalFont();

    // Without a scale, 57 twips stand for a millimetre (1440 / 25.4 is about 56.7). A setting of
    // 120.7 is cut to 120 mm, which puts the heading at 6840.
    const double twipsPerMm = s.TwipsPerMm > 0 ? s.TwipsPerMm : 57.0;
    const double headerX = twipsPerMm * std::trunc(m_app.settings().number(QStringLiteral("A4RightHeaderMm")));
    m_canvas.setCurrentX(headerX);
    m_canvas.Print(s.ReportDateStamp);
    m_canvas.setCurrentX(headerX);
    m_canvas.Print(m_app.text(1081) + QStringLiteral(": ") + s.CurrentUserName);
    m_canvas.Print();

    if (reportLayouts(m_app).EuroPrinting())
        PrintFormEUROHeaders();
    else
        PrintFormDUALHeaders();

    m_canvas.setFontUnderline(false);
    // The first Print ends the open line of titles, the second leaves a blank line below it.
    m_canvas.Print();
    m_canvas.Print();
}

void ScheduleJournal::PrintFormEUROHeaders()
{
    const ReportLayouts& layouts = reportLayouts(m_app);
    for (int k = 1; k <= EuroColumns; ++k)
        printColumn(k, layouts.title(k));
}

void ScheduleJournal::PrintFormDUALHeaders()
{
    const ReportLayouts& layouts = reportLayouts(m_app);
    for (int k = 1; k <= DualColumns; ++k)
        printColumn(k, layouts.title(k));
}

void ScheduleJournal::EUROPrintForm55Values(const Line& l)
{
    m_app.state().RoundedAmount1 = 0;
    const auto money = moneyFormatter(m_app);
    // Unit values carry the sign of the line; the line totals carry it already.
    const double sign = l.quantity > 0 ? 1 : -1;
    // For quantity -2 at 10 without and 12 with tax, the unit columns show -10, -2 and -12, while
    // the totals -20 and -24 are printed as they come, with -4 between them as tax.
    const double x = sign * l.unitExclTax;
    const double unitTax = sign * (l.unitInclTax - l.unitExclTax);
    const double i = sign * l.unitInclTax;
    const double lineTax = l.totalInclTax - l.totalExclTax;

    printColumn(1, l.stockNo);
    printColumn(2, l.item);
    printColumn(3, l.quantityText);
    // The count's listener runs here with the row half printed; the later columns set only their
    // X, so it must not move the canvas to another line.
    addToCount(l.quantity);
    printColumn(4, l.unit);
    printColumn(5, money(x));
    printConverted(6, x);
    printColumn(7, money(unitTax));
    printConverted(8, unitTax);
    printColumn(9, money(i));
    printConverted(10, i);
    printColumn(11, money(l.totalExclTax));
    printConverted(12, l.totalExclTax);
    printColumn(13, money(lineTax));
    printConverted(14, lineTax);
    printColumn(15, money(l.totalInclTax));
    printConverted(16, l.totalInclTax);
    printColumn(17, money(l.taxRate));
}

void ScheduleJournal::DUALTAXESPrintForm55Values(const Line& l)
{
    RuntimeState& s = m_app.state();
    const auto money = moneyFormatter(m_app);
    const double sign = l.quantity > 0 ? 1 : -1;
    const double q = l.quantity;
    const double X = l.unitExclTax;
    const double I = l.unitInclTax;
    const double T1 = l.totalInclTax1;
    const double E = l.totalExclTax;
    const double G = l.totalInclTax;
    // T1 / q cannot be formed for q = 0: the columns that need it are left out.
    const bool perUnit = q != 0;
    // With q = 2, X = 10, I = 12.50 and T1 = 22, this gives 11, so tax 1 is 1 per unit and tax 2
    // is the remaining 1.50.
    const double unitInclTax1 = perUnit ? T1 / q : 0;
    const double unitTax1 = unitInclTax1 - X;

    printColumn(1, l.stockNo);
    printColumn(2, l.item);
    printColumn(3, l.quantityText);
    addToCount(q);
    printColumn(4, l.unit);
    printColumn(5, money(sign * X));
    if (perUnit) {
        printColumn(6, money(sign * unitTax1));
        printColumn(7, money(sign * ((I - X) - unitTax1)));
    }
    printColumn(8, money(sign * (I - X)));
    if (perUnit) {
        printColumn(9, money(sign * unitInclTax1));
        printColumn(10, money(sign * (X + (I - X) - unitTax1)));
    }
    printColumn(11, money(sign * I));
    printColumn(12, money(E));
    printColumn(13, money(T1 - E));
    // Tax 2 is whatever tax 1 leaves of the line's tax: with E = 20, T1 = 22 and G = 25 the
    // columns from here show 2, 3, 5, 22, 23 and 25.
    printColumn(14, money((G - E) - (T1 - E)));
    printColumn(15, money(G - E));
    printColumn(16, money(T1));
    printColumn(17, money(E + (G - E) - (T1 - E)));
    printColumn(18, money(G));
    printColumn(19, money(l.taxRate));

    // Shares of the two taxes in the line's tax, by which checkout splits fees and
    // discounts between them. A line without tax counts fully for both.
    s.Tax1ShareOfTax = 1;
    s.Tax2ShareOfTax = 1;
    // Guards both divisions; a quantity of zero also leaves the shares at 1. Otherwise they add up
    // to 1: unit taxes of 1 and 1.50 give 0.4 and 0.6. Each dual-tax row overwrites them, so they
    // describe the last one printed.
    if (I != X && perUnit) {
        s.Tax1ShareOfTax = unitTax1 / (I - X);
        s.Tax2ShareOfTax = ((I - X) - unitTax1) / (I - X);
    }
}

void ScheduleJournal::PrintLine(const Line& line)
{
    reportLayouts(m_app).PreOption201Click();
    // Tested before the row is printed, so a row starting exactly at the limit still goes on this
    // canvas. The listener is called while the cleared canvas is still empty, before the blank
    // line.
    if (m_canvas.CurrentYPixels() > m_app.state().PreviewPageBottom) {
        m_canvas.Cls();
        if (onCleared)
            onCleared();
        m_canvas.Print();
    }
    setJournalFont();
    m_canvas.setForeColor(paletteColour(line.quantity < 0 ? 9 : 0));
    if (reportLayouts(m_app).EuroPrinting())
        EUROPrintForm55Values(line);
    else
        DUALTAXESPrintForm55Values(line);
    m_canvas.Print();
    SaleLine::UnloadAtLowestSpeed(m_app, {ProgramWindow::Printing1});
    // Back to black, so that text printed after a refund row does not come out blue.
    m_canvas.setForeColor(paletteColour(0));
}

} // namespace qv
