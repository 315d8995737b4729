#pragma once

#include "registers/RegisterForm.h"

namespace qv {

// The Suppliers Register: the register window for suppliers. Close returns to the sale
// screen; Orders only tells where supplier orders are made.
class Form99 : public RegisterForm
{
    Q_OBJECT
public:
    explicit Form99(App& app);

    static void OpenFromMenu(App& app);

    // Close (`Command1`).
    void Command1_Click();
    // Orders (`Command16`): the notice only.
    void Command16_Click();
    // The public Reset, also run by the inventory window.
    void ResetSupplierList() { Reset(); }

    // Minimized, the register takes the sale windows out of sight with it; restored, it
    // brings the sale screen back behind itself. A canvas that ran over only clears its
    // flag.
    void Form_Resize(bool minimized, bool restored);

protected:
    void changeEvent(QEvent* event) override;
};

} // namespace qv
