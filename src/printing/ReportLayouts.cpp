/*
 * Holds the column layout that reports are drawn with: where each column stands and what its title
 * says, on screen or on paper. select() reads the stored millimetres from the settings, converts
 * them to twips, builds the titles and then announces the layout with a signal. The three arrays
 * it fills run in parallel, with column k at index k - 1, and the accessors answer from whatever
 * was selected last, so select a layout before drawing. reportLayouts() keeps one shared instance
 * as a child of App.
 */
#include "printing/ReportLayouts.h"

#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"

#include <cmath>

namespace qv {

namespace {

constexpr int Columns = ReportLayouts::Columns;
using Layout = ReportLayouts::Layout;

// A stored position or factor as a number; old files may hold text with a comma as the
// decimal separator.
std::optional<double> storedPosition(const QVariant& v)
{
    return storedNumber(v, QStringLiteral(","));
}

bool storedFlag(const QVariant& v)
{
    return variantFlag(v);
}

// Field stems of the positions, by layout.
QString fieldStem(Layout layout)
{
    switch (layout) {
    case Layout::ScreenSalesColumns: return QStringLiteral("SSales");
    case Layout::ScreenSalesReportColumns: return QStringLiteral("SDay");
    case Layout::ScreenSummaryReportColumns: return QStringLiteral("SSum");
    // The inwards goods layouts share the stock stem; their own table and the "ig" suffix keep the
    // two sets of values apart.
    case Layout::ScreenStockColumns:
    case Layout::ScreenInwardsGoodsColumns: return QStringLiteral("SStock");
    case Layout::PrinterSalesColumns: return QStringLiteral("PSales");
    case Layout::PrinterSalesReportColumns: return QStringLiteral("PDay");
    case Layout::PrinterSummaryReportColumns: return QStringLiteral("PSum");
    case Layout::PrinterStockColumns:
    case Layout::PrinterInwardsGoodsColumns: return QStringLiteral("PStock");
    }
    return {};
}

bool isSales(Layout layout)
{
    return layout == Layout::ScreenSalesColumns || layout == Layout::PrinterSalesColumns;
}

std::array<int, Columns> positions(std::initializer_list<std::pair<int, int>> set)
{
    // Columns that are not listed stay 0, which means not printed. Numbers are 1-based, so {4, 78}
    // sets out[3] to 78; k must lie within 1 to Columns, as nothing checks it here.
    std::array<int, Columns> out{};
    for (const auto& [k, mm] : set)
        out[k - 1] = mm;
    return out;
}

} // namespace

ReportLayouts::ReportLayouts(App& app)
    : QObject(&app)
    , m_app(app)
{
    // reportLayouts() finds the instance by this name; under another name each call would create a
    // new one with its own selection.
    setObjectName(QStringLiteral("ReportLayouts"));
    // Until the first selection the titles are the design captions "1" to "24".
    for (int k = 1; k <= Columns; ++k)
        LayoutColumnTitles[k - 1] = QString::number(k);
}

ReportLayouts& reportLayouts(App& app)
{
    if (auto* existing = app.findChild<ReportLayouts*>(QStringLiteral("ReportLayouts"), Qt::FindDirectChildrenOnly))
        return *existing;
    // App becomes the parent in the constructor and so deletes the object; the reference holds as
    // long as App does.
    return *new ReportLayouts(app);
}

void ReportLayouts::PreOption201Click() { select(Layout::ScreenSalesColumns); }
void ReportLayouts::PreOption202Click() { select(Layout::ScreenSalesReportColumns); }
void ReportLayouts::PreOption203Click() { select(Layout::ScreenSummaryReportColumns); }
void ReportLayouts::PreOption204Click()
{
    // The setting is read at each click, so one option serves both variants. Turning the variant
    // on or off leaves the loaded positions alone until the next selection.
    select(InwardsGoodsLayout() ? Layout::ScreenInwardsGoodsColumns : Layout::ScreenStockColumns);
}
void ReportLayouts::PreOption205Click() { select(Layout::PrinterSalesColumns); }
void ReportLayouts::PreOption206Click() { select(Layout::PrinterSalesReportColumns); }
void ReportLayouts::PreOption207Click() { select(Layout::PrinterSummaryReportColumns); }
void ReportLayouts::PreOption208Click()
{
    select(InwardsGoodsLayout() ? Layout::PrinterInwardsGoodsColumns : Layout::PrinterStockColumns);
}

// 201 to 204 select screen layouts and 205 to 208 the matching paper ones. Any other number
// returns false and keeps the current selection.
bool ReportLayouts::PreOptionClick(int n)
{
    switch (n) {
    case 201: PreOption201Click(); return true;
    case 202: PreOption202Click(); return true;
    case 203: PreOption203Click(); return true;
    case 204: PreOption204Click(); return true;
    case 205: PreOption205Click(); return true;
    case 206: PreOption206Click(); return true;
    case 207: PreOption207Click(); return true;
    case 208: PreOption208Click(); return true;
    default: return false;
    }
}

QVariant ReportLayouts::setting(const QString& table, const QString& field) const
{
    return m_app.settings().field(table, field);
}

bool ReportLayouts::InwardsGoodsLayout() const
{
    return storedFlag(setting(QStringLiteral("Global3"), QStringLiteral("InwardsGoodsOn")));
}

void ReportLayouts::setInwardsGoodsLayout(bool on)
{
    // Stores the choice only; the layout already loaded stays until an option is selected again.
    m_app.settings().setField(QStringLiteral("Global3"), QStringLiteral("InwardsGoodsOn"), on ? 1 : 0);
}

bool ReportLayouts::EuroPrinting() const
{
    return storedFlag(setting(QStringLiteral("PrintSettings"), QStringLiteral("EURO")));
}

double ReportLayouts::ScreenLayoutScale() const
{
    // The scale is written at start from the screen width; before that (or in a file
    // that never had it) the screen layouts are drawn unscaled rather than all at 0.
    const auto scale = storedPosition(setting(QStringLiteral("PrintSettings"), QStringLiteral("PrintMult")));
    // A missing, unreadable, zero or negative scale counts as 1.
    return scale && *scale > 0 ? *scale : 1.0;
}

double ReportLayouts::TwipsPerMm() const
{
    const double t = m_app.state().TwipsPerMm;
    // The fallback of 57 agrees with the preview page, whose width of 11970 is 210 mm times 57.
    return t > 0 ? t : 57.0;
}

void ReportLayouts::select(Layout layout)
{
    // Positions: each field read by name; a position without a usable value is 0 (not
    // printed), never the value the previous layout left in the carrier.
    const QString table = tableOf(layout);
    for (int k = 1; k <= Columns; ++k) {
        const QString field = storedField(layout, k);
        // An empty field name means the layout has no such column; it gives 0 without asking the
        // settings.
        const auto mm = field.isEmpty() ? std::nullopt : storedPosition(setting(table, field));
        LayoutColumnMm[k - 1] = mm.value_or(0.0);
    }

    // Twips for the medium: paper positions times TwipsPerMm, screen positions first
    // times the screen layout scale. The fraction is kept; x() takes the whole twips.
    const double factor = isScreen(layout) ? ScreenLayoutScale() : 1.0;
    const double perMm = TwipsPerMm();
    // With a scale of 0.8 and 57 twips to the millimetre, a column at 35 mm lands at 35 * 0.8 * 57
    // = 1596 on screen and at 35 * 57 = 1995 on paper.
    for (int k = 0; k < Columns; ++k)
        LayoutColumnTwips[k] = isScreen(layout) ? (LayoutColumnMm[k] * factor) * perMm : LayoutColumnMm[k] * perMm;

    // Titles are rebuilt at each selection, so a changed language, currency or tax name shows up
    // only after the next one.
    LayoutColumnTitles = titlesOf(layout);
    m_selected = layout;
    // Emitted last, so that a listener finds positions, twips, titles and the selected layout all
    // in step.
    emit layoutSelected(layout);
}

double ReportLayouts::mm(int k) const
{
    // A column number out of range reads as 0, the same as a column that is not printed.
    return k >= 1 && k <= Columns ? LayoutColumnMm[k - 1] : 0.0;
}

double ReportLayouts::twips(int k) const
{
    return k >= 1 && k <= Columns ? LayoutColumnTwips[k - 1] : 0.0;
}

int ReportLayouts::x(int k) const
{
    // The fraction is cut off, not rounded: 1596.9 gives 1596.
    return int(std::trunc(twips(k)));
}

QString ReportLayouts::title(int k) const
{
    return k >= 1 && k <= Columns ? LayoutColumnTitles[k - 1] : QString();
}

bool ReportLayouts::isScreen(Layout layout)
{
    switch (layout) {
    case Layout::ScreenSalesColumns:
    case Layout::ScreenSalesReportColumns:
    case Layout::ScreenSummaryReportColumns:
    case Layout::ScreenStockColumns:
    case Layout::ScreenInwardsGoodsColumns: return true;
    default: return false;
    }
}

bool ReportLayouts::isInwardsGoods(Layout layout)
{
    return layout == Layout::ScreenInwardsGoodsColumns || layout == Layout::PrinterInwardsGoodsColumns;
}

QString ReportLayouts::tableOf(Layout layout)
{
    return isInwardsGoods(layout) ? QStringLiteral("PrintSettings2") : QStringLiteral("PrintSettings");
}

QString ReportLayouts::storedField(Layout layout, int k)
{
    // The names are stem plus column number: column 4 of the screen sales layout is "SSales4",
    // column 16 of the printer inwards goods layout is "PStock16ig". Stored settings depend on
    // these spellings.
    if (k < 1 || k > Columns)
        return {};
    if (isInwardsGoods(layout)) {
        // The variant has no columns 12 to 15; their fields belong to the row but no
        // layout reads or writes them.
        if (k >= 12 && k <= 15)
            return {};
        return fieldStem(layout) + QString::number(k) + QStringLiteral("ig");
    }
    return fieldStem(layout) + QString::number(k);
}

// Positions in millimetres. select() does not fall back on them: a column with no stored value is
// left out, not put at its default. euroPrinting matters for the two sales layouts only.
std::array<int, ReportLayouts::Columns> ReportLayouts::defaultPositions(Layout layout, bool euroPrinting)
{
    switch (layout) {
    case Layout::ScreenSalesColumns:
        // The euro set places columns 9 and 10, then 15 and 16, which titlesOf() titles as pairs
        // in the currency and the conversion currency. The other set places 12, 15 and 18: the
        // amounts without tax, the tax, and with tax.
        return euroPrinting ? positions({{1, 8}, {2, 35}, {3, 70}, {4, 78}, {9, 105}, {10, 122}, {15, 140}, {16, 157}})
                            : positions({{1, 8}, {2, 35}, {3, 70}, {4, 87}, {12, 114}, {15, 131}, {18, 149}});
    case Layout::PrinterSalesColumns:
        return euroPrinting ? positions({{1, 8}, {2, 35}, {3, 87}, {4, 101}, {9, 131}, {10, 149}, {15, 166}, {16, 184}})
                            : positions({{1, 8}, {2, 43}, {3, 87}, {4, 105}, {12, 131}, {15, 157}, {18, 184}});
    case Layout::ScreenSalesReportColumns:
        return positions({{1, 8}, {2, 33}, {3, 44}, {4, 57}, {5, 84}, {6, 117}, {10, 131}, {11, 150}});
    case Layout::PrinterSalesReportColumns:
        return positions({{1, 8}, {2, 40}, {3, 53}, {4, 70}, {5, 105}, {6, 145}, {10, 162}, {11, 185}});
    case Layout::ScreenSummaryReportColumns:
        // Column numbers do not follow the order across the page: here column 23 stands at 105, 11
        // at 122, 8 at 140 and 22 at 149. Code that needs the next column to the right has to
        // compare positions, not numbers.
        return positions({{1, 8}, {2, 33}, {3, 54}, {4, 70}, {5, 87}, {8, 140}, {11, 122}, {22, 149}, {23, 105}});
    case Layout::PrinterSummaryReportColumns:
        return positions({{1, 8}, {2, 40}, {3, 64}, {4, 80}, {5, 96}, {8, 149}, {11, 131}, {22, 157}, {23, 114}});
    case Layout::ScreenStockColumns:
        return positions({{2, 8}, {3, 26}, {4, 70}, {10, 96}, {11, 114}, {13, 131}, {18, 149}});
    case Layout::PrinterStockColumns:
        return positions({{2, 8}, {3, 26}, {4, 70}, {10, 105}, {11, 122}, {13, 149}, {18, 175}});
    case Layout::ScreenInwardsGoodsColumns:
        return positions({{1, 8}, {2, 33}, {3, 44}, {4, 66}, {5, 87}, {10, 100}, {11, 122}, {16, 140}, {18, 157}});
    case Layout::PrinterInwardsGoodsColumns:
        return positions({{1, 8}, {2, 40}, {3, 54}, {4, 80}, {5, 106}, {10, 122}, {11, 150}, {16, 166}, {18, 184}});
    }
    return {};
}

std::array<QString, ReportLayouts::Columns> ReportLayouts::titlesOf(Layout layout) const
{
    std::array<QString, Columns> t;
    const auto text = [this](int n) { return m_app.text(n); };
    const auto fromTexts = [&](std::initializer_list<int> numbers) {
        int k = 0;
        for (const int n : numbers) {
            // A 0 leaves the title empty, but k still advances, so later titles keep their
            // columns. A list must not hold more than Columns numbers, since t is written without
            // a bounds check.
            if (n > 0)
                t[k] = text(n);
            ++k;
        }
    };

    // Sales titles are put together from words, currency and tax names, so they cannot come from a
    // plain list of text numbers like the others.
    if (isSales(layout)) {
        const QString at = text(1097);
        const QString cur = m_app.state().CurrencySymbol;
        const QString conv = m_app.state().ConversionCurrency;
        const QString exclTax = text(685);
        const QString inclTax = text(686);
        const QString taxWord = text(1004);
        const QString exclWord = text(1080);
        const QString inclWord = text(1078);
        // The tax names are the shop's own settings, not language texts; an invalid value turns
        // into an empty string.
        const QString tax1 = setting(QStringLiteral("Global3"), QStringLiteral("Group05")).toString();
        const QString tax2 = setting(QStringLiteral("Global3"), QStringLiteral("Group06")).toString();
        const QString sp = QStringLiteral(" ");

        t[0] = text(643);
        t[1] = text(623);
        t[2] = text(636);
        t[3] = text(630);
        // The same column number means different things in the two modes: column 15 is an amount
        // including tax here, but the tax amount in the other branch. Both modes read the same
        // stored fields, so positions saved for one do not suit the other.
        if (EuroPrinting()) {
            // If text 1097 were "@", the currency "$", the word "excl" and the tax "GST", this
            // title would read "@$ excl GST".
            t[4] = at + cur + sp + exclWord + sp + tax1;
            t[5] = at + conv + sp + exclWord + sp + tax1;
            t[6] = at + cur + sp + tax1;
            t[7] = at + conv + sp + tax1;
            t[8] = at + cur + sp + inclWord + sp + tax1;
            t[9] = at + conv + sp + inclWord + sp + tax1;
            t[10] = cur + sp + exclWord + sp + tax1;
            t[11] = conv + sp + exclWord + sp + tax1;
            t[12] = cur + sp + tax1;
            t[13] = conv + sp + tax1;
            t[14] = cur + sp + inclWord + sp + tax1;
            t[15] = conv + sp + inclWord + sp + tax1;
            t[16] = QStringLiteral("% ") + taxWord;
        } else {
            t[4] = at + cur + sp + exclTax;
            t[5] = at + cur + sp + tax1;
            t[6] = at + cur + sp + tax2;
            t[7] = at + cur + sp + taxWord;
            t[8] = at + cur + sp + inclWord + sp + tax1;
            t[9] = at + cur + sp + inclWord + sp + tax2;
            t[10] = at + cur + sp + inclTax;
            t[11] = cur + sp + exclTax;
            t[12] = cur + sp + tax1;
            t[13] = cur + sp + tax2;
            t[14] = cur + sp + taxWord;
            t[15] = cur + sp + inclWord + sp + tax1;
            t[16] = cur + sp + inclWord + sp + tax2;
            t[17] = cur + sp + inclTax;
            t[18] = QStringLiteral("% ") + taxWord;
        }
        return t;
    }

    switch (layout) {
    case Layout::ScreenSalesReportColumns:
    case Layout::PrinterSalesReportColumns:
        fromTexts({768, 1001, 643, 623, 636, 626, 630, 862, 863, 1004, 1008, 624, 627, 698, 738, 798, 1005});
        break;
    case Layout::ScreenSummaryReportColumns:
    case Layout::PrinterSummaryReportColumns:
        // This list has 24 numbers, one for each column, so it has no room for another.
        fromTexts({768, 1001, 1002, 695, 1011, 1009, 1010, 762, 862, 863, 1003, 627,
                   698, 738, 798, 656, 657, 658, 659, 660, 1012, 1005, 1006, 677});
        break;
    case Layout::ScreenStockColumns:
    case Layout::PrinterStockColumns:
        fromTexts({768, 641, 645, 644, 643, 630, 646, 850, 638, 854, 624, 685, 686, 740, 627, 1119, 1120, 1121, 1122});
        break;
    case Layout::ScreenInwardsGoodsColumns:
    case Layout::PrinterInwardsGoodsColumns:
        // The zeros stand for columns 12 to 15, which this variant lacks. They keep text 1119 at
        // column 16, as in the stock list above; without them it would slip to column 12, which
        // has no stored position.
        fromTexts({768, 641, 645, 644, 643, 630, 646, 850, 638, 854, 624, 0, 0, 0, 0, 1119, 1120, 1121, 1122});
        break;
    default:
        break;
    }
    return t;
}

} // namespace qv
