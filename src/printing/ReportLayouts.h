#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <optional>

namespace qv {

class App;

// The eight report column layouts (the two Stock layouts each with an Inwards Goods
// variant) and the three carrier rows through which every tabular print places its
// columns. A printing routine selects a layout (PreOption201Click .. PreOption208Click)
// and reads the carriers within the same handler, before anything else can select:
//
//   auto& layouts = reportLayouts(app);
//   layouts.PreOption205Click();
//   for (int k = 1; k <= ReportLayouts::Columns; ++k)
//       if (layouts.isPrinted(k)) canvas.printAt(layouts.x(k), layouts.title(k));
//
// One ReportLayouts exists per App (reportLayouts() creates it as a child of the App on
// first use), so the carriers are one shared set for the whole program, as the layout
// editor of the Printing 1 page expects: it shows LayoutColumnMm in its boxes and
// LayoutColumnTitles above them, and hears of each selection through layoutSelected().
//
// Stored positions are whole millimetres from the left edge of the page or screen canvas;
// 0 means the column is not printed. A selection only reads the settings record; it never
// writes a position.
class ReportLayouts : public QObject
{
    Q_OBJECT
public:
    static constexpr int Columns = 24;

    enum class Layout {
        ScreenSalesColumns,
        ScreenSalesReportColumns,
        ScreenSummaryReportColumns,
        ScreenStockColumns,
        ScreenInwardsGoodsColumns,
        PrinterSalesColumns,
        PrinterSalesReportColumns,
        PrinterSummaryReportColumns,
        PrinterStockColumns,
        PrinterInwardsGoodsColumns,
    };
    Q_ENUM(Layout)

    explicit ReportLayouts(App& app);

    // Selection procedures. The Stock ones (204, 208) take the Inwards Goods variant while
    // the setting InwardsGoodsLayout is ticked; a printing caller sets it first.
    void PreOption201Click(); // ScreenSalesColumns
    void PreOption202Click(); // ScreenSalesReportColumns
    void PreOption203Click(); // ScreenSummaryReportColumns
    void PreOption204Click(); // ScreenStockColumns or ScreenInwardsGoodsColumns
    void PreOption205Click(); // PrinterSalesColumns
    void PreOption206Click(); // PrinterSalesReportColumns
    void PreOption207Click(); // PrinterSummaryReportColumns
    void PreOption208Click(); // PrinterStockColumns or PrinterInwardsGoodsColumns
    // The procedure of option `n` (201..208) by its number, as the layout editor's option
    // buttons are numbered; false for any other number.
    bool PreOptionClick(int n);

    // Loads a layout into the three carriers: positions as stored (an empty or unreadable
    // position counts as 0, not printed), converted to twips for the layout's medium, and
    // the titles built from the language table and the current settings.
    void select(Layout layout);
    // The layout selected last; none before the first selection.
    std::optional<Layout> selectedLayout() const { return m_selected; }

    // Settings the selection reads (through the settings record, with pending changes).
    bool InwardsGoodsLayout() const;    // Global3.InwardsGoodsOn
    void setInwardsGoodsLayout(bool on); // as the "Inwards Goods" box does: kept with Global3's pending changes
    bool EuroPrinting() const;          // PrintSettings.EURO
    double ScreenLayoutScale() const;   // PrintSettings.PrintMult; a missing or unusable value counts as 1
    double TwipsPerMm() const;          // run-time TwipsPerMm (57)

    // The carriers; member k-1 holds position k.
    std::array<double, Columns> LayoutColumnMm{};
    std::array<double, Columns> LayoutColumnTwips{};
    std::array<QString, Columns> LayoutColumnTitles;

    // Position k (1..24) of the carriers. x(k) is the whole-twip left edge (text columns)
    // or right edge (amount columns) of the column; isPrinted(k) tells whether it has one.
    double mm(int k) const;
    double twips(int k) const;
    int x(int k) const;
    QString title(int k) const;
    bool isPrinted(int k) const { return twips(k) > 0; }

    // What the layouts are made of, for the selection and the layout editor.
    static bool isScreen(Layout layout);
    static bool isInwardsGoods(Layout layout);
    // Settings table holding the layout ("PrintSettings" or "PrintSettings2").
    static QString tableOf(Layout layout);
    // Field holding position k (1..24); empty where the layout stores none (positions 12
    // to 15 of the Inwards Goods variants).
    static QString storedField(Layout layout, int k);
    // Built-in default positions in millimetres (the editor's Reset); Sales layouts have a
    // set for each state of EuroPrinting.
    static std::array<int, Columns> defaultPositions(Layout layout, bool euroPrinting);
    // The 24 titles the layout carries now (language texts, CurrencySymbol,
    // ConversionCurrency and the tax names read at this moment).
    std::array<QString, Columns> titlesOf(Layout layout) const;

signals:
    // After every selection, for the page that shows the carriers.
    void layoutSelected(qv::ReportLayouts::Layout layout);

private:
    QVariant setting(const QString& table, const QString& field) const;

    App& m_app;
    std::optional<Layout> m_selected;
};

// The program's report layouts and carriers, created on first use and owned by the App.
ReportLayouts& reportLayouts(App& app);

} // namespace qv
