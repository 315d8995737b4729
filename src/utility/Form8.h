#pragma once

#include "core/data/Schema.h"
#include "utility/UtilityWindow.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class Form1;
class PricePanel;

// "QV Utility - Import/Export Interface": the field map of each of eight shared tables
// (position k of the map is column k of the text file), the file name, the count of
// positions, and the export and import of the chosen table as CSV through that map.
class Form8 : public UtilityWindow
{
    Q_OBJECT
public:
    explicit Form8(App& app, QWidget* parent = nullptr);
    ~Form8() override;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;

    void Command1_Click();  // Update Inventory Database (the price panel)
    void Command2_Click();  // Fill
    void Command3_Click();  // Save Settings
    void Command4_Click();  // Export
    void Command5_Click();  // Import
    void Command8_Click();  // File Maintenance
    void Command9_Click();  // Reset
    void CommandButton3_Click(); // Close
    void Combo21_Change();  // Choose table
    void Combo1_Click();    // Pick a field
    void CountFields();

    // The eight tables with a map, in the order of their rows in `Interface`.
    static QStringList mappedTables();
    // The data file that holds a table of the window; nullopt for another name.
    static std::optional<DataFile> fileOf(const QString& table);
    // The text file of the file name box.
    QString transferFile() const;

    // The main window, shown again when this one is left.
    QPointer<Form1> mainWindow;

    QLineEdit* Text[20] = {}; // Text21 .. Text40
    QLineEdit* Text1 = nullptr; // file name
    QLineEdit* Text2 = nullptr; // count
    QLineEdit* Text3 = nullptr; // database file
    QComboBox* Combo21 = nullptr; // table
    QComboBox* Combo1 = nullptr;  // field list
    QComboBox* Combo2 = nullptr;  // key field
    QLabel* Label11 = nullptr;    // record counter
    QPushButton* Command9 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command8 = nullptr;
    QPushButton* CommandButton3 = nullptr;
    QCheckBox* Check1 = nullptr; // Append
    QCheckBox* Check2 = nullptr; // Export header row
    QCheckBox* Check3 = nullptr; // Import has header row
    QCheckBox* Check4 = nullptr; // Replace all
    QCheckBox* Check5 = nullptr; // Replace selected
    PricePanel* Frame3 = nullptr;
    QGroupBox* Frame1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void ApplyLanguageTexts();
    void highlight(int index);
    void RestoreColors();
    QStringList AssignImportFieldNames() const;
    int count() const;
    Database* tableDatabase();
    void setCounter(qint64 rows);

    int m_highlighted = -1;
    bool m_filling = false;
    bool m_leaving = false;
};

} // namespace qv
