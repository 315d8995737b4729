#pragma once

#include <memory>

#include "settings/PreferencePage.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace qv {

class HelpTooltips;

// "Preferences - POS Settings": EFTPOS and cash drawer, cash rounding, cheque fee,
// automatic discounts, touch-screen choices, start-up screen, language, item numbers,
// item sort order, the stock selector's load field, floor limit, QuickSell, the money
// formats, currency prefix, cheque word and the decimal symbol. Every setting is a field
// of the Global3 row. Its number boxes must all convert before the page can be left.
class Prefs2 : public PreferencePage
{
    Q_OBJECT
public:
    explicit Prefs2(App& app);

    void Form_Load() override;

    // Drawer mode text and the enabled drawer fields from the two mode boxes.
    void CashDrawerSettingsStatus();

    void Option1_Click(); // rounding Up
    void Option2_Click(); // Down
    void Option7_Click(); // Nearest
    void Option3_Click(); // No rounding
    void Option8_Click(); // Inventory No
    void Option9_Click(); // Barcode
    void Combo1_Click();  // sort field
    void Combo3_Changed(); // normal money format
    void Combo6_Changed(); // alternative money format
    void Check8_Click();  // QuickSell
    void Check7_Click();  // Always display Owing rounded
    void Check10_Click(); // Large buttons
    void Check103_Click(); // Send EFTPOS
    void Combo5_Click();  // language chosen from the list
    void Combo5_LostFocus(Qt::FocusReason reason = Qt::OtherFocusReason);
    // The numeric check: false after a beep and message 1277, the focus on the first box
    // that does not convert.
    bool numbersConvert();

    // The six sort fields of the item buttons: display text number and field name.
    static const QList<std::pair<int, QString>>& sortFields();

    QFrame* Frame14 = nullptr; // EFTPOS and drawer
    QFrame* Frame13 = nullptr; // rounding, fee, auto-discounts
    QFrame* Frame15 = nullptr; // screens, language, numbers, formats

    QCheckBox* Check103 = nullptr; // Send EFTPOS?
    QLineEdit* Text109 = nullptr;  // EFTPOS port
    QLineEdit* Text110 = nullptr;  // EFTPOS port settings
    QCheckBox* Check106 = nullptr; // Windows driver or Serial
    QCheckBox* Check1 = nullptr;   // Connect drawer to printer
    QCheckBox* Check3 = nullptr;   // Kick without printing
    QLineEdit* Text16 = nullptr;   // control font
    QLineEdit* Text112 = nullptr;  // drawer port settings
    QLineEdit* Text113 = nullptr;  // drawer port
    QLineEdit* Text122 = nullptr;  // opening character
    QListWidget* List101 = nullptr; // character type
    QLineEdit* Text13 = nullptr;   // pulses
    QLabel* Label20 = nullptr;     // drawer mode

    QFrame* Frame2 = nullptr;      // Price Rounding
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option7 = nullptr;
    QRadioButton* Option3 = nullptr;
    QCheckBox* Check2 = nullptr;   // hidden flags: Up, Down, No rounding, Nearest
    QCheckBox* Check5 = nullptr;
    QCheckBox* Check6 = nullptr;
    QCheckBox* Check14 = nullptr;
    QListWidget* List1 = nullptr;  // rounding units
    QLineEdit* Text17 = nullptr;   // current unit
    QCheckBox* Check7 = nullptr;   // Always display Owing rounded
    QLineEdit* Text11 = nullptr;   // default cheque fee
    QCheckBox* Check4 = nullptr;   // Allow Auto discounts?
    QList<QLineEdit*> Thresholds;  // Text1..Text5
    QList<QLineEdit*> Percents;    // Text6..Text10
    QList<QLabel*> CurrencySymbolCaptions; // Label14, Label5, Label3, Label1

    QCheckBox* Check10 = nullptr;  // Large buttons
    QCheckBox* Check9 = nullptr;   // Allow colored buttons option
    QListWidget* List2 = nullptr;  // start-up mode
    QComboBox* Combo5 = nullptr;   // language
    QRadioButton* Option8 = nullptr; // Inventory No
    QRadioButton* Option9 = nullptr; // Barcode
    QCheckBox* Check18 = nullptr;  // hidden flags of the item numbers
    QCheckBox* Check19 = nullptr;
    QComboBox* Combo1 = nullptr;   // sort field (display texts)
    QLineEdit* Text18 = nullptr;   // hidden: sort field name
    QComboBox* Combo2 = nullptr;   // sort direction
    QComboBox* Combo4 = nullptr;   // stock selector load field
    QLineEdit* Text14 = nullptr;   // floor limit
    QCheckBox* Check8 = nullptr;   // QuickSell
    QLineEdit* Text15 = nullptr;   // cheque word
    QLineEdit* Text12 = nullptr;   // currency prefix
    QComboBox* Combo3 = nullptr;   // normal format
    QComboBox* Combo6 = nullptr;   // alternative format
    QLineEdit* Text19 = nullptr;   // decimal symbol

protected:
    void addTabs() override;
    void activatePage() override;
    void ScaleFormToScreen() override;
    void ApplyLanguageTexts() override;
    void fillLists() override;
    bool beforeLeaving(Leaving how) override;
    QList<Page> pagesUnloadedAtLowestSpeed() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void OkButton_Click() override;

private:
    void buildDrawer();
    void buildRounding();
    void buildScreens();
    void chooseRounding(QCheckBox* flag, qint16 mode, bool owingEnabled);
    void enableRounding();
    void showSortField();
    QString formatUnit(double unit) const;

    // The notice that the language changes at the next start (message 1338), when the box
    // holds another language than the one it was last told for.
    void noticeLanguageChange();
    // The same notice once the click or key that took the keyboard from the box has done
    // what it was aimed at; OK shows it at once.
    void noticeLanguageChangeAfterInput(Qt::FocusReason reason);
    void showDueLanguageNotice();

    HelpTooltips* m_tooltips = nullptr;
    QString m_previousLanguage;
    // The language list was opened: the next choice in the box is a pick from it.
    bool m_languageListOpened = false;
    // A notice waiting for the input that took the keyboard to be done (shared with the
    // call that shows it then, which may come after the page has gone).
    std::shared_ptr<bool> m_languageNoticeDue;
    bool m_loading = true;
};

} // namespace qv
