#pragma once

#include "settings/PreferencePage.h"
#include "printing/ReportLayouts.h"

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class HelpTooltips;

// The copies the printing code takes from this page's settings: the taxed-item marker of
// roll receipts (TaxMarkerText) and the print family (DualTaxLayout 1 for two taxes, 0
// for Euro prints). The page takes them as it loads, which the start-up does.
void TakePrintingCopies(App& app);

// "Preferences - Printing 1": the print settings that are not titles, footers or
// printers. Tab 1 hosts the editor of the eight report column layouts (the carriers of
// ReportLayouts shown in 24 boxes under their titles, edited and saved with Edit, filled
// with the built-in positions by Reset), the A4 margins, the font sizes and the Euro
// switch; tab 2 the roll-receipt columns and font; tab 3 where transactions print.
// Rows: Global3 and PrintSettings; the editor also writes PrintSettings2.
class Prefs3 : public PreferencePage
{
    Q_OBJECT
public:
    static constexpr int Columns = ReportLayouts::Columns;

    explicit Prefs3(App& app);

    void Form_Load() override;
    void TabStrip1_Click() override;

    // Applies the Euro switch to the roll columns, the discount format, the second tax of
    // the Printing 2 page and DualTaxLayout.
    void RearrangeRollPrintStuff();
    void Check3_Click();   // Euro
    // Shows the warning while the total column (or, with Euro, the converted total
    // column) is 0: the receipt's amounts would end at the roll's left edge.
    void showTotalColumnWarning();
    void Check4_Click();   // Use Discount Format?
    void Check204_Click(); // Include tax in Total column for each item?
    void Command7_Click(); // Fill Fonts of the roll font
    void Command2_Click(); // Fill Fonts of the general print font

    // ---- The layout editor -------------------------------------------------------------
    // Click of Option201 .. Option208 (n = 201 .. 208): loads that layout.
    void OptionClick(int n);
    void Command201_Click(); // Edit / Save
    void Command3_Click();   // Reset
    void Check6_Click();     // Inwards Goods
    // Writes the 24 boxes into the stored fields of the selected layout.
    void UpdateSetts();
    // Enables the boxes whose position has a title, disables the others.
    void EnableRelevantTextboxes();
    bool isEditing() const { return m_editing; }
    QRadioButton* option(int n) const { return Options[size_t(n - 201)]; }

    QFrame* Frame4 = nullptr; // tab "Screen and A4/Letter Prints"
    QFrame* Frame5 = nullptr; // tab "Roll Prints"
    QFrame* Frame6 = nullptr; // tab "Transaction Printing"
    QGroupBox* Frame20 = nullptr;
    QGroupBox* Frame19 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame14 = nullptr;
    QGroupBox* Frame12 = nullptr;

    std::array<QRadioButton*, 8> Options{}; // Option201 .. Option208
    QRadioButton* Option201 = nullptr;
    QRadioButton* Option204 = nullptr;
    QRadioButton* Option205 = nullptr;
    QRadioButton* Option208 = nullptr;
    std::array<QLineEdit*, Columns> LayoutColumnMm{};  // Text211 .. Text234
    std::array<QLabel*, Columns> LayoutColumnTitles{}; // Label211 .. Label234
    QPushButton* Command201 = nullptr;                 // &Edit / &Save
    QPushButton* Command3 = nullptr;                   // &Reset
    QCheckBox* Check6 = nullptr;                       // InwardsGoodsLayout
    QCheckBox* Check3 = nullptr;                       // EuroPrinting
    QLabel* Label11 = nullptr;                         // the print family in use
    QLineEdit* Text208 = nullptr;                      // ScreenPrintFontSize
    QLineEdit* Text209 = nullptr;                      // PrinterFontSize
    QLineEdit* Text1 = nullptr;                        // A4RightHeaderMm
    QLineEdit* Text2 = nullptr;                        // A4LeftMarginMm
    QLineEdit* Text210 = nullptr;                      // ScreenLayoutScale (hidden)

    QLineEdit* Text4 = nullptr;   // RollLeftMarginMm
    QLineEdit* Text3 = nullptr;   // RollNumberColumnMm
    QLineEdit* Text203 = nullptr; // RollItemColumnMm
    QLineEdit* Text204 = nullptr; // RollQtyColumnMm
    QLineEdit* Text5 = nullptr;   // RollUnitColumnMm
    QLineEdit* Text205 = nullptr; // RollPriceColumnMm
    QLineEdit* Text206 = nullptr; // RollTotalColumnMm
    QLineEdit* Text305 = nullptr; // RollEuroPriceColumnMm
    QLineEdit* Text306 = nullptr; // RollEuroTotalColumnMm
    QLineEdit* Text6 = nullptr;   // RollDiscountColumnMm
    QLabel* Label5 = nullptr;     // "@" of the conversion currency
    QLabel* Label6 = nullptr;     // "Total" of the conversion currency
    QLabel* Label7 = nullptr;     // CurrencySymbol beside "@"
    QLabel* Label8 = nullptr;     // CurrencySymbol beside "Total"
    QLabel* Label9 = nullptr;     // ConversionCurrency beside "@"
    QLabel* Label10 = nullptr;    // ConversionCurrency beside "Total"
    QLabel* Label15 = nullptr;    // "Unit"
    QLabel* Label16 = nullptr;    // "Discount"
    QLabel* Label17 = nullptr;    // CurrencySymbol beside "Discount"
    QLabel* Label67 = nullptr;    // warning: a total column at 0
    QCheckBox* Check4 = nullptr;   // RollDiscountFormat
    QCheckBox* Check204 = nullptr; // RollTotalsInclTax
    QLineEdit* Text20 = nullptr;   // TaxedItemMarker
    QLineEdit* Text207 = nullptr;  // RollFontSize
    QComboBox* Combo4 = nullptr;   // RollAdvanceRows
    QComboBox* Combo1 = nullptr;   // RollFontName
    QPushButton* Command7 = nullptr;

    QCheckBox* Check7 = nullptr;   // OrderPrintPrices
    QCheckBox* Check5 = nullptr;   // OrderToRollPrinter
    QCheckBox* Check201 = nullptr; // CashSaleToRollPrinter
    QCheckBox* Check203 = nullptr; // InvoiceToRollPrinter
    QComboBox* Combo3 = nullptr;   // GeneralPrintFontName
    QPushButton* Command2 = nullptr;
    QCheckBox* Check102 = nullptr; // PrintByDefault
    QCheckBox* Check101 = nullptr; // SalesPrintingOn
    QCheckBox* Check1 = nullptr;   // PrintCurrencyConversion
    QCheckBox* Check2 = nullptr;   // AddConversionFormula
    QLineEdit* Text107 = nullptr;  // LetterheadSpaceMm


protected:
    void addTabs() override;
    void activatePage() override;
    void ScaleFormToScreen() override;
    void ApplyLanguageTexts() override;
    void ShowWizardPanel() override;
    void endGuidedHelp() override;
    bool storeRow() override;
    bool returnToOpener() override;

private:
    void buildLayoutEditor();
    void buildRollPrints();
    void buildTransactionPrinting();
    void showSelection();
    // The selected layout as the editor names it: the first checked option, the Stock
    // ones in the variant the "Inwards Goods" box names.
    std::optional<ReportLayouts::Layout> selectedLayout() const;
    void setDiscountColumnsEnabled(bool on);
    bool storeLayoutRows();
    bool leftMarginStorable();

    HelpTooltips* m_tooltips = nullptr;
    bool m_editing = false;
};

} // namespace qv
