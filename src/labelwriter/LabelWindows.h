#pragma once

#include "platform/Form.h"
#include "platform/PrintCanvas.h"

#include <array>
#include <memory>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;

namespace qv {

class App;
class LinkedTable;
class QVBarcodeMain;

// Plays the label writer's sound "laser.wav" from the data folder and waits for its end
// (silent where there is no sound or no audio output).
void playLaser(App& app);

// A warning of the label writer, which takes its texts from no language file.
void labelWarning(App& app, const QString& text, const QString& title = QStringLiteral("QV Barcode"));

// The label writer's screen scaling: its windows are laid out on a 9600 x 7200 twip
// screen (640 x 480 pixels); the factors are the plain ratios of the screen's width and
// height to it (1.6 and 1.6 at 1024 x 768). The window is moved and sized by them, and so
// is every control, positions inside a container relative to it; a drop-down combo box
// keeps its height (it follows its font), and the fonts of labels and text boxes grow by
// the horizontal factor while buttons, check boxes and combo boxes keep theirs.
struct LabelScale
{
    double x = 1;
    double y = 1;
};
LabelScale labelScaleFor(QSize screenPixels);
void FitFormToScreen(QWidget& window);
void FitFormToScreen(QWidget& window, QSize screenPixels);

// The splash `Form3`: a borderless window over the whole screen with the program's
// title and version.
class LabelSplash : public Form
{
    Q_OBJECT
public:
    explicit LabelSplash(App& app);
    void Form_Load() override;

    QLabel* Label1 = nullptr; // title
    QLabel* Label2 = nullptr; // the systems line
    QLabel* Label4 = nullptr; // version
    QLabel* Label5 = nullptr; // "Up-to-date? Download the"
    QLabel* Label6 = nullptr; // "LATEST VERSION"
    QLabel* Label7 = nullptr; // where to find it
    QLabel* Label8 = nullptr; // small print
};

// The label writer's settings window `Interface`: the linked database, its table or
// view, the fields that fill each label text, and the currency of printed prices. Its
// values live in the one settings record the main window also edits; OK checks the link
// and stores the record.
class LabelSettingsWindow : public Form
{
    Q_OBJECT
public:
    explicit LabelSettingsWindow(App& app);

    void Form_Load() override;
    void Form_Activate() override;

    void Command1_Click(); // OK
    void Command4_Click(); // Cancel
    void Command2_Click(); // Browse
    void Command5_Click(); // Refresh Field Names
    void Command3_Click(); // Database Editor
    void PopulateInterfaceCombos();

    // The field name that a mapping (`Item`, `StockNumber` ...) names now.
    QString mappingText(const QString& mapping) const;

    static const QStringList& mappingFields();

    QLineEdit* Text10 = nullptr; // Path
    QLineEdit* Text11 = nullptr; // TableName
    QLineEdit* Text17 = nullptr; // ItemID
    QLineEdit* Text16 = nullptr; // IDStockNumber
    QLineEdit* Text15 = nullptr; // IDLongDescript
    QLineEdit* Text9 = nullptr;  // CurrencySymbol
    QComboBox* Combo9 = nullptr; // CurrencyFormat
    std::array<QComboBox*, 8> mapping{}; // Combo1..Combo8
    QPushButton* Command1 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command3 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QVBarcodeMain& main() const;
    void showRecord();
    void takeIntoRecord();
    void openLink();
    std::array<QString, 8> m_stored; // the hidden twins: the stored names
    bool m_filling = false;
};

// The record filter `Form1`: a range of linked records from START to FINISH, or a query
// written from a field, an operator and a value (editable before it runs).
class RecordFilter : public Form
{
    Q_OBJECT
public:
    explicit RecordFilter(App& app);

    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

    void Command1_Click(); // OK
    void Command2_Click(); // Cancel
    void PopulateCombos();
    void BuildFilterQuery();
    void RefillFinishList();

    QComboBox* Combo3 = nullptr; // filter field
    QRadioButton* Option1 = nullptr; // query
    QRadioButton* Option2 = nullptr; // range
    QComboBox* Combo6 = nullptr; // operator
    QComboBox* Combo5 = nullptr; // value
    QComboBox* Combo1 = nullptr; // START
    QComboBox* Combo2 = nullptr; // FINISH
    QComboBox* Combo4 = nullptr; // sort field (hidden)
    QPlainTextEdit* Text1 = nullptr; // the query
    QWidget* Frame1 = nullptr;   // "SQL"
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

    // The value as it goes between quotes: embedded quotes doubled, and the older
    // wildcards * and ? written as % and _.
    static QString quotedValue(const QString& value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QVBarcodeMain& main() const;
    bool m_loading = false;
    bool m_running = false;   // the query runs (its events handled meanwhile)
    bool m_stopAsked = false; // Cancel pressed while it ran
};

// The preview window `Form61`: the canvas one sheet of labels is drawn on, or the grid
// that lists the linked table's records for the settings window ("Database Editor").
class LabelPreview : public Form
{
    Q_OBJECT
public:
    explicit LabelPreview(App& app);
    ~LabelPreview() override;
    void Form_Load() override;

    // Clears the canvas and shows the Close of the preview.
    void beginPreview();
    PrintCanvas& canvas();
    void Command1_Click(); // Close of the preview

    // The grid over the records of `table` (a table or view) of the database file `path`
    // (relative to `folder`); false, showing nothing, when either cannot be opened. The
    // grid only reads: the label writer never changes the data it links to.
    bool openGrid(const QString& path, const QString& table, const QString& folder);
    void Command2_Click(); // Close of the grid

    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    CanvasView* View = nullptr;
    QTableView* DBGrid1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<LinkedTable> m_gridData;
};

// The About box `frmAbout`.
class AboutBox : public Form
{
    Q_OBJECT
public:
    explicit AboutBox(App& app);
    void cmdOK_Click();
    void cmdSysInfo_Click();
    static QString versionText();

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace qv
