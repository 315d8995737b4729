#pragma once

#include "labelwriter/BarcodeSymbol.h"
#include "labelwriter/LinkedTable.h"
#include "platform/Form.h"
#include "platform/PrintCanvas.h"

#include <QMap>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace qv {

class LabelSettingsWindow;
class RecordFilter;

// The label writer's run-time state, one for the program.
struct LabelRunState
{
    int FilterActive = 0;
    int RangeFilterOn = 0;
    int QueryFilterOn = 0;
    int FilteredRun = 0;
    QString FilterEndValue = QStringLiteral("0");
    int FilterEndReached = 0;
    QString LabelCurrencySymbol;
    QString LabelCurrencyFormat;
    // Set by the next-record step when a range run went past the last record without
    // meeting its FINISH value.
    bool RangeRanOut = false;
};

// The label settings record (`TicketSettings`, one row of QVBarcode.db) held once in
// memory for every window that shows it: loaded at start, stored at the settings
// window's OK and when the main window goes, so that no window's copy overwrites
// another's.
class LabelSettings
{
public:
    explicit LabelSettings(class App& app);
    bool load();
    bool store();
    QVariant value(const QString& field) const { return m_values.value(field); }
    void setValue(const QString& field, const QVariant& value) { m_values[field] = value; }
    QString text(const QString& field) const;
    const QVariantMap& values() const { return m_values; }

private:
    App& m_app;
    QVariantMap m_values;
    QStringList m_fields;
};

// The label writer's main window `Form9`: the label design, the linked record stepping,
// printing and preview.
class QVBarcodeMain : public Form
{
    Q_OBJECT
public:
    explicit QVBarcodeMain(App& app, QWidget* parent = nullptr);
    ~QVBarcodeMain() override;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;

    LabelSettings& settings() { return *m_settings; }
    LabelRunState& run() { return m_run; }
    LinkedTable& linked() { return m_linked; }

    // The 16 colour names by palette index.
    static const QStringList& colourNames();
    static std::optional<int> colourIndex(const QString& name);

    // Buttons and their routines.
    void Check28_Click();       // Allow Links?
    void Command3_Click();      // Settings
    void Command10_Click();     // About
    void Command2_Click();      // Filter
    void Command11_Click();     // All Items
    void Command7_Click();      // Fill Fonts
    void Command8_Click();      // first record
    void Command5_Click();      // previous record
    void Command6_Click();      // next record, with the filter's end detection
    void Command9_Click();      // last record
    void Image4_Click();        // quit
    void PreviewLabelSheet();   // Preview
    void PrintLabelSheets();    // Print
    void FillLinkedTexts();
    // A secondary window has gone: the main window is enabled and activated again (its
    // captions, colours and linked texts refreshed), with the keyboard in the barcode box
    // and its text selected.
    void takeBack();
    // Opens `window` over this one, which waits for it meanwhile, `focus` holding the keyboard.
    void openOver(Form& window, QWidget* focus);
    void RefreshBarcodeSample();

    // Reopens the linked cursor on the settings' table (Filter, All Items).
    bool reopenLinkedTable();
    // Where print jobs go: the system's default printer unless a test or the user's
    // choice gives another canvas (a PDF file, a recording).
    std::function<PrintCanvas()> printerFactory;
    // The last print job's canvas (kept for tests and for the PDF stand-in's file name).
    PrintCanvas* lastPrintCanvas() { return m_lastPrint.get(); }
    // How long a print job runs before its progress bar and Stop button show.
    int progressDelayMs = 500;

    // Positions of the last label drawn, for the job's end detection.
    double leftMarginTwips() const { return m_left; }
    double topMarginTwips() const { return m_top; }
    double columnPitchTwips() const { return m_columnPitch; }
    double rowPitchTwips() const { return m_rowPitch; }

    // Controls, by their names.
    QCheckBox* Check28 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command10 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command11 = nullptr;
    QPushButton* Command7 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command8 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command9 = nullptr;
    QToolButton* Image4 = nullptr;
    QComboBox* Combo27 = nullptr; // labels per record
    QCheckBox* Check26 = nullptr; // Auto-fill?
    QCheckBox* Check27 = nullptr; // Human readable
    QLabel* Label13 = nullptr;    // "Number of print pages"
    QLabel* Label17 = nullptr;    // item name caption
    QLabel* Label34 = nullptr;    // inventory number caption
    QLabel* Label19 = nullptr;    // script caption
    // Layout.
    QLineEdit* Text28 = nullptr; // LSM
    QLineEdit* Text27 = nullptr; // TSM
    QLineEdit* Text26 = nullptr; // GBC
    QLineEdit* Text25 = nullptr; // GBR
    QComboBox* Combo2 = nullptr; // Across
    QComboBox* Combo4 = nullptr; // Down
    QComboBox* Combo6 = nullptr; // NoOfPages
    QListWidget* List1 = nullptr; // LorP
    // Label texts.
    QLineEdit* Text16 = nullptr; // company (stored)
    QLineEdit* Text2 = nullptr;  // item name
    QLineEdit* Text4 = nullptr;  // inventory number
    QLineEdit* Text5 = nullptr;  // script
    QLineEdit* Text9 = nullptr;  // normal price excl tax
    QLineEdit* Text10 = nullptr; // normal price incl tax
    QLineEdit* Text11 = nullptr; // special price excl tax
    QLineEdit* Text12 = nullptr; // special price incl tax
    QLineEdit* Text14 = nullptr; // excl-tax word
    QLineEdit* Text15 = nullptr; // incl-tax word
    QComboBox* Combo23 = nullptr; // normal price prefix
    QComboBox* Combo10 = nullptr; // special price prefix
    // Print switches.
    QCheckBox* Check25 = nullptr; // Company
    QCheckBox* Check3 = nullptr;  // Item Name
    QCheckBox* Check4 = nullptr;  // Stock No
    QCheckBox* Check6 = nullptr;  // Normal Price Excl Tax
    QCheckBox* Check7 = nullptr;  // Normal Price Incl Tax
    QCheckBox* Check8 = nullptr;  // Special Price Excl Tax
    QCheckBox* Check9 = nullptr;  // Special Price Incl Tax
    QCheckBox* Check11 = nullptr; // Script
    QCheckBox* Check16 = nullptr; // Strike-thru Normal Price?
    QCheckBox* Check10 = nullptr; // Special Price Text
    QCheckBox* Check5 = nullptr;  // Barcode
    // Barcode.
    QComboBox* ComboBCType = nullptr;
    QLineEdit* Text1 = nullptr;   // barcode text
    QComboBox* Combo32 = nullptr; // Direction
    QComboBox* Combo31 = nullptr; // BarWidth
    QComboBox* Combo5 = nullptr;  // x Width
    QComboBox* Combo30 = nullptr; // x Height
    QComboBox* Combo28 = nullptr; // Forecolor
    QComboBox* Combo29 = nullptr; // Backcolor
    QWidget* Barcode1 = nullptr;  // the sample
    // Font rows of lines 0..6: name, size (none for line 5), colour, bold, italic.
    QComboBox* fontName[7] = {};
    QComboBox* fontSize[7] = {};
    QComboBox* fontColour[7] = {};
    QCheckBox* fontBold[7] = {};
    QCheckBox* fontItalic[7] = {};

    int directionCode() const { return int(m_direction); }
    std::optional<int> paletteIndexOf(const QComboBox* colourBox) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void bindControls();
    void loadControls();
    void storeControls();
    void setLinkControlsEnabled(bool on);
    void mapColour(QComboBox* box);
    void applyOrientationRule();
    void convertLayout();
    // The counts of the design as the job will use them; empty, after saying which box
    // holds what, when one is not a whole number in its range.
    struct SheetCounts
    {
        int across = 1;
        int down = 1;
        int autoCount = 0;
    };
    std::optional<SheetCounts> readSheetCounts();
    // A job that cannot begin: says why and gives the keyboard to the box to mend.
    void refuseJob(const QString& why, QWidget* box);
    // Chooses the job's first record; false, after saying so, when a filter leaves no
    // record to print.
    bool startOfJob();
    // One sheet on `canvas`; false when the job stops on this sheet (a filter's end).
    bool drawSheet(PrintCanvas& canvas, const SheetCounts& counts, bool& stopped);
    void drawLabel(PrintCanvas& canvas, double x);
    void drawPriceLine(PrintCanvas& canvas, double x, int line, QCheckBox* exclOn, QCheckBox* inclOn,
                       const QString& prefix, QLineEdit* excl, QLineEdit* incl, bool strike);
    void setLineFont(PrintCanvas& canvas, int line);
    QString formatPrice(const QString& text) const;
    QString filterField() const;
    QChar decimalSymbol() const;

    std::unique_ptr<LabelSettings> m_settings;
    LabelRunState m_run;
    LinkedTable m_linked;
    QMap<QString, QWidget*> m_bound;
    QMap<const QComboBox*, int> m_colourIndex;
    BarcodeSymbol::Direction m_direction = BarcodeSymbol::Direction::LeftToRight;
    int m_symbology = BarcodeSymbol::DefaultType;
    double m_left = 0, m_top = 0, m_columnPitch = 0, m_rowPitch = 0;
    int m_recordCount = -1;
    bool m_priceEditing[4] = {};
    std::unique_ptr<PrintCanvas> m_lastPrint;
    bool m_loaded = false;
    bool m_scriptAutoShown = false;
    bool m_sheetDrawn = false;

    friend class LabelSettingsWindow;
    friend class RecordFilter;
};

} // namespace qv
