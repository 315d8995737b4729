/*
 * Draws a sales, summary or goods report as lines of text on a canvas, for the screen or for a
 * printer. A fixed column table for each kind ties a layout position to a database field or to a
 * formula. drawReportPass draws the titles, walks the selected rows once, formatting and summing
 * the placed columns in the same step, and ends with the totals. It does not choose a layout
 * itself: positions and titles come from the shared ReportLayouts that selectReportLayout acts on,
 * so that call belongs before the drawing.
 */
#include "reports/ReportDrawing.h"

#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "platform/PrintCanvas.h"
#include "printing/ReportSurface.h"
#include "printing/ReportLayouts.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {

namespace {

enum class Align { Left, Right };
// Besides marking a column as summed, this decides how its total is written: Money right-aligned
// in the money format, Quantity left-aligned as a plain number.
enum class Total { None, Money, Quantity };
// How a column shows its value.
enum class Show { Text, Money, Date, Quantity, SaleType };

// The fields each report reads, in the order they are selected; a column names its field
// by this position, so nothing is looked up by name while the rows are drawn.
namespace Sales {
// The enumerators and the list below must stay in step: StockNo is 2 and so is "StockNo" in the
// list. A field inserted in one of them alone would shift the later columns to wrong data.
enum Field { SaleDate, RefNumber, StockNo, Description, Quantity, Price, Unit, Tax1, Tax2, Tax, PriceTaxed, Profit,
             UserName, Customer, OrderNo, CashSale, Invoice, Credit };
const QStringList fields{"SaleDate", "RefNumber", "StockNo",  "Description", "Quantity", "Price",
                         "Unit",     "Tax1",      "Tax2",     "Tax",         "PriceTaxed", "Profit",
                         "UserName", "Customer",  "OrderNo",  "CashSale",    "Invoice",  "Credit"};
} // namespace Sales
namespace Summ {
enum Field { SaleDate, RefNumber, GrossTaxed, Discount, Net, CashOut, Other, TotalTaxed, Tax1, Tax2, NetTax, Profit,
             UserName, Customer, T2, CashPd, CheckPd, CCPd, EFTPOSPd, OtherPd, Type, Payments };
const QStringList fields{"SaleDate",   "RefNumber", "GrossTaxed", "Discount", "Net",     "CashOut",
                         "Other",      "TotalTaxed", "Tax1",      "Tax2",     "NetTax",  "Profit",
                         "UserName",   "Customer",  "T2",         "CashPd",   "CheckPd", "CCPd",
                         "EFTPOSPd",   "OtherPd",   "Type",       "Payments"};
} // namespace Summ
namespace Goods {
enum Field { Date, Group, Item, BarcodeNo, StockNo, Unit, LongDescript, Category, Supplier, StockCount, Cost, TaxRate,
             Tax2Rate, Tax, Tax2 };
const QStringList fields{"Date",     "Group",      "Item", "BarcodeNo", "StockNo",  "Unit",  "LongDescript", "Category",
                         "Supplier", "StockCount", "Cost", "TaxRate",   "Tax2Rate", "Tax",   "Tax2"};
} // namespace Goods

// k serves twice: it is the column's number in the layout and its index in ReportPass::totals.
// That array has 25 places, so k must stay below 25; the highest in use is 24.
struct Column
{
    int k;
    Align align;
    Total total;
    Show show;
    // Stays -1 for the computed columns and for the sale type, which shownValue works out from
    // other fields of the row.
    int field = -1;                                // the value shown, when not computed
    double (*computed)(const ReportRows&) = nullptr; // an amount worked out from the row
};

Column textCol(int k, int field)
{
    return {k, Align::Left, Total::None, Show::Text, field};
}

Column moneyCol(int k, int field, bool total)
{
    return {k, Align::Right, total ? Total::Money : Total::None, Show::Money, field};
}

Column computed(int k, double (*f)(const ReportRows&), bool total)
{
    return {k, Align::Right, total ? Total::Money : Total::None, Show::Money, -1, f};
}

Column dateCol(int k, int field)
{
    return {k, Align::Left, Total::None, Show::Date, field};
}

// The tables are built once and live until the program ends, so callers may keep pointers to their
// entries. The values of k may have gaps, as the goods table shows by going from 11 to 16.
const std::vector<Column>& columnsOf(ReportKind kind)
{
    static const std::vector<Column> sales{
        dateCol(1, Sales::SaleDate),
        textCol(2, Sales::RefNumber),
        textCol(3, Sales::StockNo),
        textCol(4, Sales::Description),
        {5, Align::Left, Total::Quantity, Show::Quantity, Sales::Quantity},
        moneyCol(6, Sales::Price, false),
        textCol(7, Sales::Unit),
        moneyCol(8, Sales::Tax1, true),
        moneyCol(9, Sales::Tax2, true),
        moneyCol(10, Sales::Tax, true),
        moneyCol(11, Sales::PriceTaxed, true),
        computed(12,
                 [](const ReportRows& r) {
                     // What is left of the line's price after the profit: price 10, quantity 3 and
                     // profit 12 give 18. It is shown without a total.
                     return r.number(Sales::Price) * r.number(Sales::Quantity) - r.number(Sales::Profit);
                 },
                 false),
        moneyCol(13, Sales::Profit, true),
        textCol(14, Sales::UserName),
        textCol(15, Sales::Customer),
        textCol(16, Sales::OrderNo),
        {17, Align::Left, Total::None, Show::SaleType},
    };
    static const std::vector<Column> summary{
        dateCol(1, Summ::SaleDate),
        textCol(2, Summ::RefNumber),
        moneyCol(3, Summ::GrossTaxed, true),
        moneyCol(4, Summ::Discount, true),
        moneyCol(5, Summ::Net, true),
        moneyCol(6, Summ::CashOut, true),
        moneyCol(7, Summ::Other, true),
        moneyCol(8, Summ::TotalTaxed, true),
        moneyCol(9, Summ::Tax1, true),
        moneyCol(10, Summ::Tax2, true),
        moneyCol(11, Summ::NetTax, true),
        moneyCol(12, Summ::Profit, true),
        textCol(13, Summ::UserName),
        textCol(14, Summ::Customer),
        textCol(15, Summ::T2),
        moneyCol(16, Summ::CashPd, true),
        moneyCol(17, Summ::CheckPd, true),
        moneyCol(18, Summ::CCPd, true),
        moneyCol(19, Summ::EFTPOSPd, true),
        moneyCol(20, Summ::OtherPd, true),
        computed(21,
                 [](const ReportRows& r) {
                     // Payments of all five kinds less the amount due: 50 in cash and 20 by credit
                     // card against a TotalTaxed of 65 give 5. The result is negative when less
                     // was paid than was due.
                     return r.number(Summ::CashPd) + r.number(Summ::CheckPd) + r.number(Summ::CCPd)
                         + r.number(Summ::EFTPOSPd) + r.number(Summ::OtherPd) - r.number(Summ::TotalTaxed);
                 },
                 true),
        textCol(22, Summ::Type),
        computed(23,
                 [](const ReportRows& r) {
                     // The gross amount without its two taxes: 115 with taxes of 10 and 5 gives
                     // 100.
                     return r.number(Summ::GrossTaxed) - (r.number(Summ::Tax1) + r.number(Summ::Tax2));
                 },
                 true),
        textCol(24, Summ::Payments),
    };
    // Column 11 multiplies Cost by StockCount, so a cost of 4 and a count of 6 add 24 to
    // totals[11], which decidingTotal reads. The two tax rates use the money format but are not
    // summed, since a sum of rates means nothing.
    static const std::vector<Column> goods{
        dateCol(1, Goods::Date),
        textCol(2, Goods::Group),
        textCol(3, Goods::Item),
        textCol(4, Goods::BarcodeNo),
        textCol(5, Goods::StockNo),
        textCol(6, Goods::Unit),
        textCol(7, Goods::LongDescript),
        textCol(8, Goods::Category),
        textCol(9, Goods::Supplier),
        textCol(10, Goods::StockCount),
        computed(11, [](const ReportRows& r) { return r.number(Goods::Cost) * r.number(Goods::StockCount); }, true),
        moneyCol(16, Goods::TaxRate, false),
        moneyCol(17, Goods::Tax2Rate, false),
        moneyCol(18, Goods::Tax, true),
        moneyCol(19, Goods::Tax2, true),
    };
    switch (kind) {
    case ReportKind::SalesRecords: return sales;
    case ReportKind::SalesSummary: return summary;
    case ReportKind::InwardsGoods: return goods;
    }
    return sales;
}

// Must return the list that belongs to the enum used by columnsOf for the same kind, because rows
// are read by position in this list.
const QStringList& fieldsOf(ReportKind kind)
{
    switch (kind) {
    case ReportKind::SalesRecords: return Sales::fields;
    case ReportKind::SalesSummary: return Summ::fields;
    case ReportKind::InwardsGoods: return Goods::fields;
    }
    return Sales::fields;
}

// What a pass reads once instead of at every row.
struct PassContext
{
    QString moneyFormat;
    QChar decimalSymbol;
    QString cashSale, invoice, credit;

    // Amounts already formatted: prices, taxes and totals repeat from line to line.
    mutable QHash<double, QString> formatted;

    // The value alone can be the key because the format and the decimal symbol stay the same
    // during a pass. The cache is mutable since shownValue receives the context as const.
    QString money(double value) const
    {
        const auto known = formatted.constFind(value);
        if (known != formatted.constEnd())
            return *known;
        if (formatted.size() >= 4096) // amounts seen once must not pile up
            formatted.clear();
        return *formatted.insert(value, NumberText::format(value, moneyFormat, decimalSymbol));
    }
};

// Returns the text to draw and, for Money and Quantity, puts the unformatted number in n, so the
// totals add up values that formatting has not rounded. The other kinds leave n alone; the caller
// must set it to 0 first.
QString shownValue(const Column& c, const ReportRows& r, const PassContext& ctx, double& n)
{
    switch (c.show) {
    case Show::Text: return r.text(c.field);
    case Show::Date: return reportDateText(r.text(c.field));
    case Show::Quantity: n = r.number(c.field); return r.text(c.field);
    case Show::Money: n = c.computed ? c.computed(r) : r.number(c.field); return ctx.money(n);
    case Show::SaleType:
        // The flags are tested in order, so a row with more than one set is named by the first. A
        // row with none gets an empty text.
        if (r.number(Sales::CashSale) != 0)
            return ctx.cashSale;
        if (r.number(Sales::Invoice) != 0)
            return ctx.invoice;
        if (r.number(Sales::Credit) != 0)
            return ctx.credit;
        return {};
    }
    return {};
}

} // namespace

// Tries the usual 19-character form first and leaves other forms to Qt's slower parser. For
// example, "2024-03-05T14:30:00" becomes "05/03/2024 14:30:00", and the same day at 00:00:00
// becomes "05/03/2024".
QString reportDateText(const QString& stored)
{
    // The stored form "yyyy-MM-ddTHH:mm:ss" read by hand: a report shows thousands of them.
    const QChar* c = stored.constData();
    // Reads without checking the length, so it may be called only after the size test below. A
    // character that is not a digit gives -1, which the range checks then refuse.
    auto digits = [c](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t u = c[i].unicode();
            if (u < u'0' || u > u'9')
                return -1;
            v = v * 10 + (u - u'0');
        }
        return v;
    };
    // The size is compared first; the && chain then keeps the separator tests from reading past
    // the end of a shorter text.
    if (stored.size() == 19 && c[4] == u'-' && c[7] == u'-' && (c[10] == u'T' || c[10] == u' ') && c[13] == u':'
        && c[16] == u':') {
        const int y = digits(0, 4), mo = digits(5, 2), d = digits(8, 2);
        const int h = digits(11, 2), mi = digits(14, 2), s = digits(17, 2);
        // A value out of range, such as hour 24 or 30 February, does not return here but falls
        // through to Qt's parser.
        if (y >= 0 && mo >= 0 && d >= 0 && h >= 0 && h < 24 && mi >= 0 && mi < 60 && s >= 0 && s < 60
            && QDate::isValid(y, mo, d)) {
            QString out;
            out.reserve(19);
            // Copies the characters instead of formatting the numbers, which keeps leading zeros:
            // day "05" stays "05".
            out.append(c + 8, 2).append(u'/').append(c + 5, 2).append(u'/').append(c, 4);
            if (h != 0 || mi != 0 || s != 0)
                out.append(u' ').append(c + 11, 8);
            return out;
        }
    }
    // The stored date and time as the system shows a general date.
    const QDateTime when = QDateTime::fromString(stored, Qt::ISODate);
    if (!when.isValid())
        return stored;
    // A plain date such as "2024-03-05" has no time part, is read as midnight and so is shown
    // without a time.
    if (when.time() == QTime(0, 0))
        return QLocale::c().toString(when.date(), QStringLiteral("dd/MM/yyyy"));
    return QLocale::c().toString(when, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// The indexes are column numbers: 11 is PriceTaxed for sales records, 3 is GrossTaxed for the
// summary and 11 is cost times count for goods. drawReportPass sums placed columns only, so the
// result stays 0 when the layout leaves that column out.
double ReportPass::decidingTotal() const
{
    switch (kind) {
    case ReportKind::SalesRecords: return totals[11];
    case ReportKind::SalesSummary: return totals[3];
    case ReportKind::InwardsGoods: return totals[11];
    }
    return 0;
}

void selectReportLayout(App& app, ReportKind kind, bool toPrinter)
{
    ReportLayouts& layouts = reportLayouts(app);
    switch (kind) {
    case ReportKind::SalesRecords:
        toPrinter ? layouts.PreOption206Click() : layouts.PreOption202Click();
        break;
    case ReportKind::SalesSummary:
        toPrinter ? layouts.PreOption207Click() : layouts.PreOption203Click();
        break;
    case ReportKind::InwardsGoods:
        layouts.setInwardsGoodsLayout(true);
        toPrinter ? layouts.PreOption208Click() : layouts.PreOption204Click();
        break;
    }
}

double reportMargin(App& app, bool toPrinter)
{
    const double mm = app.settings().number(QStringLiteral("A4LeftMarginMm"));
    const double twipsPerMm = app.state().TwipsPerMm > 0 ? app.state().TwipsPerMm : 57;
    // The fraction of a millimetre is dropped before scaling: a setting of 10.7 at 57 twips gives
    // 570 on the printer, and 285 on a screen layout scaled by 0.5.
    return twipsPerMm * std::floor(mm) * (toPrinter ? 1.0 : reportLayouts(app).ScreenLayoutScale());
}

double reportFontSize(App& app, bool toPrinter)
{
    const double s = app.settings().number(toPrinter ? QStringLiteral("PrinterFontSize")
                                                     : QStringLiteral("ScreenPrintFontSize"));
    return s > 0 ? s : 9;
}

namespace {

// A column's title on the heading lines: at x, or ending at x, in one line or two.
struct ColumnTitle
{
    double x = 0;
    bool rightAligned = false;
    QStringList lines;
};

// The widest line counts, measured in the font the canvas has at that moment, so the title font
// must be set before any title is measured.
double widthOf(const PrintCanvas& canvas, const ColumnTitle& t)
{
    double w = 0;
    for (const QString& line : t.lines)
        w = std::max(w, canvas.TextWidth(line));
    return w;
}

// From where to where the title is drawn.
std::pair<double, double> extentOf(const PrintCanvas& canvas, const ColumnTitle& t)
{
    const double w = widthOf(canvas, t);
    // With x at 1000 and a width of 300, a right-aligned title covers 700 to 1000 and a
    // left-aligned one 1000 to 1300.
    return t.rightAligned ? std::pair{t.x - w, t.x} : std::pair{t.x, t.x + w};
}

// Breaks a title of one line at the blank that leaves its longer line shortest; false
// when it has no blank to break at.
bool breakTitle(const PrintCanvas& canvas, ColumnTitle& t)
{
    // A title already broken is refused, which limits the headings to two lines.
    if (t.lines.size() != 1)
        return false;
    const QString text = t.lines.first();
    qsizetype best = -1;
    double bestWidth = 0;
    for (qsizetype i = text.indexOf(QLatin1Char(' ')); i > 0; i = text.indexOf(QLatin1Char(' '), i + 1)) {
        const double w = std::max(canvas.TextWidth(text.left(i).trimmed()), canvas.TextWidth(text.mid(i + 1).trimmed()));
        // Compares the longer half of each split: "Tax Paid Total" splits better as "Tax Paid" and
        // "Total" than as "Tax" and "Paid Total". On a tie the earlier blank stays.
        if (best < 0 || w < bestWidth) {
            best = i;
            bestWidth = w;
        }
    }
    if (best < 0)
        return false;
    t.lines = {text.left(best).trimmed(), text.mid(best + 1).trimmed()};
    return true;
}

// The heading lines. A title that a language makes wider than the room its neighbour
// leaves (a right-aligned one runs to the left, under the column before it) is broken
// onto a second heading line, drawn only when a title needs it.
void drawColumnTitles(PrintCanvas& canvas, std::vector<ColumnTitle>& titles)
{
    using namespace ReportSurface;
    // Neighbours are found through sorted indexes, so the titles themselves keep their place in
    // the vector.
    std::vector<size_t> order(titles.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return titles[a].x < titles[b].x; });
    const double gap = canvas.TextWidth(QStringLiteral(" "));
    for (size_t k = 0; k + 1 < order.size(); ++k) {
        ColumnTitle& before = titles[order[k]];
        ColumnTitle& after = titles[order[k + 1]];
        // Extents are measured again for each pair, so a break made for one pair counts for the
        // next. A title ending at 900 with a gap of 50 needs its neighbour to start at 950 or
        // later; a start at 940 leads to a break. If neither title has a blank to break at, both
        // stay on one line.
        if (extentOf(canvas, before).second + gap <= extentOf(canvas, after).first)
            continue;
        // The title that runs towards the other is broken first.
        if (!(after.rightAligned && breakTitle(canvas, after)) && !(!before.rightAligned && breakTitle(canvas, before)))
            breakTitle(canvas, after) || breakTitle(canvas, before);
    }
    const bool twoLines = std::any_of(titles.cbegin(), titles.cend(), [](const ColumnTitle& t) { return t.lines.size() > 1; });
    for (int line = 0; line < (twoLines ? 2 : 1); ++line) {
        for (const ColumnTitle& t : titles) {
            // value() gives an empty string past the end of the list, so a one-line title appears
            // on the first heading line and is skipped on the second.
            const QString text = t.lines.value(line);
            if (text.isEmpty())
                continue;
            if (t.rightAligned)
                right(canvas, t.x, text);
            else
                left(canvas, t.x, text);
        }
        canvas.Print();
    }
}

} // namespace

// Fills the pass while drawing. Two early returns, at the page question and at the progress call,
// leave without a totals line; the caller tells them apart by pass.ended and pass.stopped.
void drawReportPass(App& app, PrintCanvas& canvas, const ReportSelection& selection, ReportPass& pass)
{
    using namespace ReportSurface;
    ReportLayouts& layouts = reportLayouts(app);
    const std::vector<Column>& columns = columnsOf(pass.kind);
    const double size = reportFontSize(app, pass.toPrinter);
    // Cleared here so that a pass object used again does not add to the figures of its earlier
    // drawing.
    pass.totals.fill(0);
    pass.records = 0;
    pass.ended = false;

    // The titles of the columns, aligned as their values.
    canvas.setFontBold(!pass.toPrinter);
    // Weight and size are set before the titles are laid out, because drawColumnTitles decides on
    // line breaks from measured widths.
    canvas.setFontSize(size);
    std::vector<ColumnTitle> titles;
    for (const Column& c : columns)
        if (layouts.isPrinted(c.k))
            titles.push_back({double(layouts.x(c.k)), c.align == Align::Right, {layouts.title(c.k)}});
    drawColumnTitles(canvas, titles);
    canvas.Print();

    PassContext ctx;
    ctx.moneyFormat = app.state().NormalFormat;
    ctx.decimalSymbol = decimalSymbol(app);
    ctx.cashSale = app.text(985);
    ctx.invoice = app.text(661);
    ctx.credit = app.text(1007);
    // Only the columns the layout places are read and drawn.
    struct Placed
    {
        // Points into the static table from columnsOf, which outlives the pass.
        const Column* column;
        double x;
    };
    // The layout is asked once per column here instead of again at each record.
    std::vector<Placed> placed;
    for (const Column& c : columns)
        if (layouts.isPrinted(c.k))
            placed.push_back({&c, double(layouts.x(c.k))});

    ReportRows rows(app, selection, fieldsOf(pass.kind));
    CanvasFont body;
    body.name = QStringLiteral("Arial");
    body.size = size;
    const bool pageQuestion = !pass.toPrinter && pass.nextPage;
    while (rows.next()) {
        // Asked after a record has been fetched, so a page that fills up with the last record
        // raises no question. On a refusal the fetched record is neither counted nor drawn.
        if (pageQuestion && pageFull(app, canvas) && !pass.nextPage()) {
            pass.ended = true;
            return;
        }
        // Set again for each record, so the bold of the titles, or a font changed during the page
        // question, does not carry into the rows.
        canvas.setFont(body);
        ++pass.records;
        // The count goes up before the progress call: a stop at record 1024 leaves records at 1024
        // although that line was not drawn.
        if (pass.progress && pass.records % 1024 == 0 && !pass.progress(pass.records)) {
            pass.stopped = true;
            return;
        }
        for (const Placed& p : placed) {
            const Column& c = *p.column;
            // Starts at 0 for each column because shownValue sets it for numeric kinds only.
            double n = 0;
            const QString shown = shownValue(c, rows, ctx, n);
            if (c.total != Total::None)
                pass.totals[c.k] += n;
            if (c.align == Align::Right)
                right(canvas, p.x, shown);
            else
                left(canvas, p.x, shown);
        }
        canvas.Print();
    }

    // The totals line.
    canvas.Print();
    // Reached also when the selection had no rows; the line then shows totals of zero.
    canvas.setFontBold(true);
    left(canvas, reportMargin(app, pass.toPrinter),
         pass.toPrinter ? app.text(1020) + QLatin1Char(' ') + app.state().CurrencySymbol
                        : app.text(1020) + app.state().CurrencySymbol);
    for (const Column& c : columns) {
        if (c.total == Total::None || !layouts.isPrinted(c.k))
            continue;
        // The total is aligned as the values above it, so a quantity starts at x while an amount
        // ends there.
        if (c.total == Total::Quantity)
            left(canvas, layouts.x(c.k), NumberText::general(pass.totals[c.k]));
        else
            right(canvas, layouts.x(c.k), formatMoney(app, pass.totals[c.k]));
    }
}

} // namespace qv
