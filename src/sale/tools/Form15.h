#pragma once

#include "platform/Form.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

// Non-Inventory Items and Refunds. Two uses, chosen by `NisCaller` when it opens:
//  1  a sale screen's "Not In Stock" function: the operator types an item that is not in
//     the inventory (name, number, unit, group, cost, tax percentage, price) and OK hands
//     it to the Price Computer as the current item; no stock moves for such a line;
//  2  the Price Computer's Change Price: the new price of the line in hand, OK writes the
//     new prices, the original price and the discount back to the Price Computer.
// The window is unloaded at OK and Cancel, so every opening starts from its design texts.
class Form15 : public Form
{
    Q_OBJECT
public:
    explicit Form15(App& app);

    // A sale screen's "Not In Stock": the screen waits (disabled) while the form is up.
    static void ShowNonInventoryItems(App& app, Form* saleScreen);
    // The Price Computer's Change Price: `showCostEnabled` when the administrator password
    // was asked and given, so that cost and profit may be shown.
    static void ShowPriceChange(App& app, bool showCostEnabled);

    void Form_Load() override;
    // ActivateNisForm.
    void Form_Activate() override;

    void ConfirmNisEntry();  // OK
    void CancelNisEntry();   // Cancel
    void Command17_Click();  // TouchPad: the on-screen keypad writes into the box last focused
    void ShowWizardPanel();

    // The box a keypad field number names (1, 2, 3, 4, 5, 7, 9); null for another number.
    QLineEdit* keypadTarget(int field) const;

    QFrame* Frame1 = nullptr;
    QLineEdit* Text1 = nullptr;  // item name
    QLineEdit* Text2 = nullptr;  // inventory or barcode number
    QLineEdit* Text3 = nullptr;  // cost excluding tax
    QLineEdit* Text4 = nullptr;  // new selling price (as entered)
    QLineEdit* Text5 = nullptr;  // unit
    QLineEdit* Text6 = nullptr;  // profit
    QLineEdit* Text7 = nullptr;  // tax percentage
    QLineEdit* Text8 = nullptr;  // tax amount
    QLineEdit* Text9 = nullptr;  // original selling price incl tax
    QLineEdit* Text10 = nullptr; // selling price excl tax
    QLineEdit* Text11 = nullptr; // selling price incl tax
    QLineEdit* Text12 = nullptr; // discount
    QComboBox* Combo1 = nullptr; // group
    QCheckBox* Check1 = nullptr; // "Incl tax?" (`NisPriceInclTax`)
    QCheckBox* Check2 = nullptr; // "Show Cost and Profit?"
    QPushButton* Command1 = nullptr;  // OK
    QPushButton* Command2 = nullptr;  // Cancel
    QPushButton* Command17 = nullptr; // TouchPad
    QLabel* Label2 = nullptr;  // NIS mode text
    QLabel* Label4 = nullptr;  // "Stock control is disabled for manual sales."
    QLabel* Label15 = nullptr; // price-change mode text
    QFrame* Frame1000 = nullptr; // guided-help panel

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void applyLanguageTexts();
    void activateNis();
    void activatePriceChange();
    void setCostShown(bool shown);
    void setGrey(QLineEdit* box, bool grey);
    // The recomputations of the price boxes.
    void pricePair();
    void profit();
    void discount();
    void taxAmount();
    void originalPriceChanged();
    std::optional<double> number(const QLineEdit* box) const;
    double taxPercent() const;
    QString money(double v) const;

    QList<QLabel*> m_costLabels; // Label7, Label8, Label13, Label14
    bool m_showCostEnabled = false;
};

} // namespace qv
