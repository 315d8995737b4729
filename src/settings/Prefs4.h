#pragma once

#include "settings/PreferencePage.h"

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;

namespace qv {

class HelpTooltips;

// "Preferences - Printing 2": what transaction prints say and where they go: the titles
// and footers of the transaction types, the company block printed in place of a
// letterhead, the two tax names and the index numbers of the A4/letter and roll printers
// (sets A and B). One row, Global3.
class Prefs4 : public PreferencePage
{
    Q_OBJECT
public:
    explicit Prefs4(App& app);

    void Form_Load() override;
    void OkButton_Click() override;
    void TabStrip1_Click() override;

    void Check103_Click();  // Use second tax?
    void Command204_Click(); // List Printers

    QFrame* Frame2 = nullptr; // titles and footers
    QFrame* Frame4 = nullptr; // company
    QFrame* Frame1 = nullptr; // printer index numbers
    QFrame* Frame5 = nullptr; // tax

    QLineEdit* Text121 = nullptr; // CashSaleTitle
    QLineEdit* Text102 = nullptr; // ChargeTitle
    QLineEdit* Text104 = nullptr; // JobCostingTitle
    QLineEdit* Text103 = nullptr; // ReceiptingTitle (hidden)
    QLineEdit* Text101 = nullptr; // CashSaleFooter
    QLineEdit* Text105 = nullptr; // ChargeFooter
    QLineEdit* Text108 = nullptr; // JobCostingFooter
    QLineEdit* Text106 = nullptr; // CommonFooter1
    QLineEdit* Text2 = nullptr;   // CommonFooter2

    QLineEdit* Text120 = nullptr; // CompanyTaxNumber
    QLineEdit* Text111 = nullptr; // MerchantNumber
    QLineEdit* Text114 = nullptr; // CompanyName
    QLineEdit* Text115 = nullptr; // CompanyAddress1
    QLineEdit* Text116 = nullptr; // CompanyAddress2
    QLineEdit* Text117 = nullptr; // CompanyCityState
    QLineEdit* Text118 = nullptr; // CompanyPhone
    QLineEdit* Text119 = nullptr; // CompanyFax
    QCheckBox* Check114 = nullptr; // PrintCompanyDetails

    QLineEdit* Text201 = nullptr; // A4PrinterIndexA
    QLineEdit* Text301 = nullptr; // A4PrinterIndexB
    QLineEdit* Text202 = nullptr; // RollPrinterIndexA
    QLineEdit* Text302 = nullptr; // RollPrinterIndexB
    QPushButton* Command204 = nullptr; // &List Printers

    QLineEdit* Text18 = nullptr;  // Tax1Name
    QLineEdit* Text20 = nullptr;  // Tax2Name
    QCheckBox* Check103 = nullptr; // UseSecondTax


protected:
    void addTabs() override;
    void activatePage() override;
    void ScaleFormToScreen() override;
    void ApplyLanguageTexts() override;
    QList<Page> pagesUnloadedAtLowestSpeed() const override;
    void ShowWizardPanel() override;

private:
    HelpTooltips* m_tooltips = nullptr;
};

} // namespace qv
