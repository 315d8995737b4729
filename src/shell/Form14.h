#pragma once

#include "core/ports/MainMenu.h"
#include "platform/Form.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace qv {

class App;
class WizardPanel;

// The back-office windows that other parts of the system provide, as the Main Menu opens
// them. Each entry opens its window; an entry not connected yet tells the operator
// plainly that the area is not available (areaNotAvailable). The windows are connected in
// one place, connectMainMenuAreas (ShellWiring.cpp), one line each.
struct MainMenuAreas
{
    using Open = std::function<void(App&)>;
    Open reports;           // Form16 in front of the backdrop Form10
    Open customerRegister;  // Form11 (CustomerRegisterFromMenu is set by the menu)
    Open inventory;         // Form60 in front of the backdrop (InventoryFormActivated is reset by the menu)
    Open supplierRegister;  // Form99
    Open groupEditor;       // ActiveGroupsForm
    Open till;              // Form18, the float and till balance
    Open currencyConvertor; // CurrConvert for rate upkeep only
    Open trashInventory;    // the inventory's trash
    Open updateInventory;   // the inventory's price update
};
MainMenuAreas& mainMenuAreas();
// Fills the entries of the windows that exist (ShellWiring.cpp).
void connectMainMenuAreas(MainMenuAreas& areas);
// The one notice of an area whose window is not part of the system yet.
void areaNotAvailable(App& app, const QString& area);
// Runs an entry, or tells the operator that its area is not available.
bool openArea(App& app, const MainMenuAreas::Open& entry, const QString& area);

// The Main Menu, the back-office hub opened from the sale screens and the transaction
// manager (F4). It leads to the preference pages, reports, registers, inventory and its
// groups, users, the till balance, the currency convertor, the serial-number reset, the
// regeneration of a stored sale, the database editor, the label writer and the About box;
// the restricted areas ask the administrator password first. Close returns to the touch
// screen with the station's price group (`Combo1`, stored in the station's record).
class Form14 : public Form, public MainMenu
{
    Q_OBJECT
public:
    explicit Form14(App& app);

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;
    Form& menuWindow() override { return *this; }
    QWidget* firstArea() override;

    // Close: back to the active touch screen, whatever sale screen was in use, with the
    // price group of `Combo1` in force and the current group's page loaded again.
    void Command1_Click();

    // The areas, by their controls.
    void Image14_Click(); // Preferences [F4]
    void Image9_Click();  // Reports [F9]
    void Image4_Click();  // Customer and Debtors Registers [F10]
    void Image5_Click();  // Inventory Database [F11]
    void Image7_Click();  // Suppliers Register [F12]
    void Image12_Click(); // Inventory Groups
    void Image6_Click();  // User Names and Passwords
    void Image2_Click();  // Float and Till Balance
    void Image3_Click();  // Reset Serial No
    void Image1_Click();  // Trash Inventory Database
    void Image11_Click(); // Currency Convertor
    void Image10_Click(); // About this Program
    void Image101_Click(); // help tooltips on
    void Image107_Click(); // help tooltips off
    void Check1_Click();   // Allow Tooltips
    void Command2_Click(); // Database Editor
    void Command3_Click(); // Sage Interface (no effect)
    void Command4_Click(); // Regenerate Transaction
    void Command5_Click(); // Launch QV Barcode
    void Command24_Click(); // Update Inventory Database

    // ---- Regenerating a stored transaction --------------------------------------------
    // Opens the selection of stored transactions.
    void Cmd4ClickNext();
    void Command20_Click(); // Fill
    void List1_Click();     // show the chosen transaction's details
    void Command21_Click(); // Cancel
    void Command22_Click(); // OK: regenerate
    void Image8_Click();    // information

    QFrame* Frame8 = nullptr;     // "Select Transaction"
    QListWidget* List1 = nullptr; // transaction numbers
    QLabel* Label13 = nullptr;    // date
    QLabel* Label14 = nullptr;    // total
    QLabel* Label15 = nullptr;    // currency symbol
    QLabel* Label16 = nullptr;    // customer number
    QLabel* Label18 = nullptr;    // type
    QLineEdit* Text2 = nullptr;   // customer name and address
    QLabel* Label20 = nullptr;    // current data path
    QPushButton* Command20 = nullptr; // Fill
    QPushButton* Command21 = nullptr; // Cancel
    QPushButton* Command22 = nullptr; // OK
    QToolButton* Image8 = nullptr;

    // Function keys of the window (it sees them before its controls); true when handled.
    bool KeyDown(int key);

    QFrame* Frame1 = nullptr;         // the menu's controls
    QComboBox* Combo1 = nullptr;      // the station's price group (`StationPriceGroup`)
    QLabel* Label11 = nullptr;        // hint on changing the price group
    QPushButton* Command1 = nullptr;  // &Close
    QPushButton* Command2 = nullptr;  // &Database Editor
    QPushButton* Command3 = nullptr;  // &Sage Interface
    QPushButton* Command4 = nullptr;  // &Regenerate Transaction
    QPushButton* Command5 = nullptr;  // Launch &QV Barcode
    QPushButton* Command24 = nullptr; // &Update Inventory Database
    QCheckBox* Check1 = nullptr;      // Allow Tooltips (Global.YN2)
    QToolButton* Image1 = nullptr;
    QToolButton* Image2 = nullptr;
    QToolButton* Image3 = nullptr;
    QToolButton* Image4 = nullptr;
    QToolButton* Image5 = nullptr;
    QToolButton* Image6 = nullptr;
    QToolButton* Image7 = nullptr;
    QToolButton* Image9 = nullptr;
    QToolButton* Image10 = nullptr;
    QToolButton* Image11 = nullptr;
    QToolButton* Image12 = nullptr;
    QToolButton* Image14 = nullptr;
    QToolButton* Image101 = nullptr;  // tooltips on
    QToolButton* Image107 = nullptr;  // tooltips off
    WizardPanel* Frame1000 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The administrator-password guard of a restricted area; true when it may open.
    bool guard();
    // Leaves the menu for another window.
    void leave();
    void ShowWizardPanel();
    void applyLanguageTexts();
    QString areaName(const QToolButton* image) const;

    QString m_storedPriceGroup; // what the station's record held when the menu loaded
    bool m_priceGroupChosen = false;
};

} // namespace qv
