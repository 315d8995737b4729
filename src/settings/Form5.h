#pragma once

#include "settings/PreferencePage.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace qv {

class HelpTooltips;

// "Preferences - General": the security of the installation (log-in mode, the areas
// guarded by the administrator password, the administrator password itself, the access
// password switch), invoice and till switches, the speed level, the Price Computer delay,
// the idle minutes before the automatic backup, the touch-screen fonts and the defaults
// of new inventory items. Every setting is a field of the Global3 row.
class Form5 : public PreferencePage
{
    Q_OBJECT
public:
    explicit Form5(App& app);

    void Form_Load() override;

    // The page's activation, run by the openers after they showed the page.
    void SetUpGeneralPrefsPage() { Form_Activate(); }
    // Chooses the security option from the three stored flags (password, else user name,
    // else free; none when no flag is set).
    void chooseAccessModeFromFlags();

    void Option4_Click();  // User Password access
    void Option5_Click();  // User Name access
    void Option6_Click();  // Free access
    void Command2_Click(); // Set Admin Password
    void Command7_Click(); // Fill Fonts
    void Check1_Click();   // Maintain inventory levels
    void TabStrip1_Click() override;
    // Copies the speed level shown into `SpeedLevel` (a text matching none keeps it).
    void copySpeedLevel();

    // Tab frames.
    QFrame* Frame13 = nullptr; // Security
    QFrame* Frame14 = nullptr; // Invoices, Restore Balances
    QFrame* Frame11 = nullptr; // Speed, delay, backup, touch screen
    QFrame* Frame12 = nullptr; // Inventory defaults

    // Security.
    QRadioButton* Option4 = nullptr;
    QRadioButton* Option5 = nullptr;
    QRadioButton* Option6 = nullptr;
    QCheckBox* Check7 = nullptr; // hidden flags of the options
    QCheckBox* Check8 = nullptr;
    QCheckBox* Check9 = nullptr;
    QCheckBox* Check2 = nullptr;  // Force LogIn after each transaction
    QCheckBox* Check6 = nullptr;  // Cash drawer/Till access
    QCheckBox* Check10 = nullptr; // User Names and Passwords
    QCheckBox* Check11 = nullptr; // Inventory and Groups
    QCheckBox* Check13 = nullptr; // hidden: Stock database (the same field)
    QCheckBox* Check12 = nullptr; // Trash Sales records; Inwards Goods
    QCheckBox* Check15 = nullptr; // Trash Sales Summary
    QCheckBox* Check16 = nullptr; // Price Changing
    QCheckBox* Check3 = nullptr;  // Database Editor
    QCheckBox* Check20 = nullptr; // Require access password
    QPushButton* Command2 = nullptr; // Set Admin Password
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;

    // Invoices and till.
    QCheckBox* Check19 = nullptr;
    QCheckBox* Check104 = nullptr;

    // Speed, delay, backup, fonts.
    QComboBox* Combo3 = nullptr; // speed level
    QComboBox* Combo4 = nullptr; // Price Computer delay (ms)
    QComboBox* Combo5 = nullptr; // auto-backup minutes
    QComboBox* Combo6 = nullptr; // touch-screen font
    QLineEdit* Text33 = nullptr; // font sample
    QPushButton* Command7 = nullptr; // Fill Fonts
    QCheckBox* Check18 = nullptr; // Auto-show Grid
    QComboBox* Combo2 = nullptr;  // group font size
    QComboBox* Combo1 = nullptr;  // item font size

    // Inventory defaults.
    QLineEdit* Text4 = nullptr;  // min stock
    QLineEdit* Text5 = nullptr;  // reorder level
    QLineEdit* Text16 = nullptr; // profit %
    QLineEdit* Text17 = nullptr; // tax 1 A, B, C, Special: Text17, Text6, Text8, Text10
    QLineEdit* Text6 = nullptr;
    QLineEdit* Text8 = nullptr;
    QLineEdit* Text10 = nullptr;
    QLineEdit* Text19 = nullptr; // tax 2 A, B, C, Special: Text19, Text7, Text9, Text11
    QLineEdit* Text7 = nullptr;
    QLineEdit* Text9 = nullptr;
    QLineEdit* Text11 = nullptr;
    QList<QLineEdit*> MarginsB; // Text21..Text25
    QList<QLineEdit*> MarginsC; // Text26..Text30
    QList<QLineEdit*> MarginsS; // Text32, Text31, Text15, Text14, Text12
    QCheckBox* Check14 = nullptr; // AutoPrice by default
    QCheckBox* Check4 = nullptr;  // selling price entry by price
    QCheckBox* Check5 = nullptr;  // include tax by default
    QCheckBox* Check1 = nullptr;  // maintain inventory levels
    QLabel* Label13 = nullptr;    // tax 1 name
    QLabel* Label67 = nullptr;    // tax 2 name


protected:
    void addTabs() override;
    void activatePage() override;
    void ScaleFormToScreen() override;
    void ApplyLanguageTexts() override;
    void fillLists() override;
    void ShowWizardPanel() override;
    bool beforeLeaving(Leaving how) override;
    QList<Page> pagesUnloadedAtLowestSpeed() const override;

private:
    void buildSecurity();
    void buildTill();
    void buildSpeed();
    void buildInventory();
    void showFontSample(QComboBox* sizeBox);

    HelpTooltips* m_tooltips = nullptr;
    bool m_leavingToPrinting3 = false;
};

// Opens the preferences on the General page, as the Main Menu and the transaction manager
// do after the administrator password: the page loaded, in edit, its security option
// chosen from the flags, shown, refreshed and enabled, and its activation run.
void OpenGeneralPreferences(App& app);

} // namespace qv
