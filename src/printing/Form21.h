#pragma once

#include "platform/Form.h"
#include "printing/TransactionPrint.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qv {

class WizardPanel;

// Title and Footers: the print title and the three footer lines of the transaction in
// hand. Transaction Details fills the boxes with the defaults of the transaction type
// (unless the operator confirmed own texts with OK, `CustomTitlesSet`); every receipt,
// invoice and preview of the transaction reads them here. Nothing of them is stored.
class Form21 : public Form
{
    Q_OBJECT
public:
    explicit Form21(App& app);

    void Form_Load() override;
    // While the guided help runs, its panel shows the steps of this window.
    void Form_Activate() override;

    // The four texts as the prints read them.
    QString TransactionTitleText() const;
    QString TransactionFooter1() const;
    QString TransactionFooter2() const;
    QString TransactionFooter3() const;

    // Filling by type: the defaults of `type` into the boxes unless `CustomTitlesSet` is 1.
    void FillByType(TransactionType type);
    // The defaults themselves (a type that is none of the four keeps title, footer 1 and
    // footer 2 as they are).
    void SetDefaults(TransactionType type);

    // OK: Transaction Details enabled, `CustomTitlesSet` := 1, its cash box focused, this
    // window hidden with the typed texts kept.
    void Command1_Click();
    // Reset: the defaults of the type in force, Transaction Details enabled,
    // `CustomTitlesSet` := 0; the window stays.
    void Command2_Click();
    void PreCmd2Click() { Command2_Click(); }

    // The type the window last filled by (Reset uses it).
    TransactionType typeInForce() const { return m_type; }
    // False until the boxes were filled for the first time.
    bool filled() const { return m_filled; }

    QLineEdit* Text8 = nullptr;      // Print Title
    QLineEdit* Text7 = nullptr;      // Print Footer 1
    QLineEdit* Text1 = nullptr;      // Print Footer 2
    QPlainTextEdit* Text2 = nullptr; // Print Footer 3
    QLabel* Label1 = nullptr;        // the hint
    QLabel* Label2 = nullptr;        // "Print Title"
    QLabel* Label3 = nullptr;        // "Print Footer 1"
    QLabel* Label4 = nullptr;        // "Print Footer 2"
    QLabel* Label5 = nullptr;        // "Print Footer 3"
    QPushButton* Command1 = nullptr; // &OK
    QPushButton* Command2 = nullptr; // &Reset
    WizardPanel* Frame1000 = nullptr; // the guided-help panel

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void enableDetails();
    TransactionType m_type = TransactionType::CashSale;
    bool m_filled = false;
};

} // namespace qv
