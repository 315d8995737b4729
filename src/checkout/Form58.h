#pragma once

#include "core/ports/DiscountCalculatorWindow.h"
#include "platform/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class Form17;

// The discount calculator: works out the discount of the sale in Transaction Details from
// its gross, as a percentage, an amount, a net total typed directly, or by the five
// turnover steps of the auto-discount settings. OK writes the discount (negative) into
// Transaction Details, whose totals follow; a discount that would take the net total below
// 0 is refused and the calculator stays open. A negative discount (a surcharge) is given
// after a warning. It opens on the standard discount of the customer handed to the sale;
// with price changing restricted and no password given, that is all it offers.
class Form58 : public Form, public DiscountCalculatorWindow
{
    Q_OBJECT
public:
    explicit Form58(App& app);

    QLineEdit* calculatorBox(int field) override;

    void Form_Load() override;
    void Form_Activate() override;

    // The discount of `gross` by the auto-discount steps: the highest-numbered step whose
    // threshold the gross exceeds gives its percentage; 0 when none is exceeded. A step
    // with neither threshold nor percentage is not in use and is passed over.
    static double autoDiscount(double gross, const double thresholds[5], const double percents[5]);

    void ApplyDiscount();  // OK
    void CancelDiscount(); // Cancel

    QLineEdit* DiscountGrossTotal = nullptr;   // Text2
    QLineEdit* DiscountAmount = nullptr;       // Text3
    QLineEdit* NetTotalEntry = nullptr;        // Text4
    QRadioButton* Option1 = nullptr;           // %
    QRadioButton* Option2 = nullptr;           // currency
    QRadioButton* Option3 = nullptr;           // auto-discount
    QComboBox* DiscountPercentEntry = nullptr; // Combo1
    QLineEdit* DiscountAmountEntry = nullptr;  // Text1
    QPushButton* Command1 = nullptr;           // OK
    QPushButton* Command2 = nullptr;           // Cancel
    QLabel* NetTotalCaption = nullptr;
    QLabel* StandardDiscountCaption = nullptr;
    QLabel* CustomerStandardDiscount = nullptr; // Label7, the customer's standard discount (%)
    QLabel* Label11 = nullptr;                 // "Manual Discounting Disabled"

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    double number(const QString& text) const;
    void setDiscount(double d);
    void backToDetails();
    bool m_typingNet = false; // while the net total is typed, the discount does not write it back
};

} // namespace qv
