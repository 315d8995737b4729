#pragma once

class QLineEdit;

namespace qv {

// The discount calculator as the calculator it opens sees it: the boxes Apply writes
// into. Reached through the window that opened the calculator.
class DiscountCalculatorWindow
{
public:
    virtual ~DiscountCalculatorWindow() = default;
    // The amount (field 1) or the net total (field 4); nullptr for another field.
    virtual QLineEdit* calculatorBox(int field) = 0;
};

} // namespace qv
