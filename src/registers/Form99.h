#pragma once

#include "core/ports/Registers.h"
#include "registers/RegisterForm.h"

namespace qv {

// The Suppliers Register: the register window for suppliers. Close returns to the sale
// screen; Orders only tells where supplier orders are made.
class Form99 : public RegisterForm, public SupplierRegister
{
    Q_OBJECT
public:
    explicit Form99(App& app);

    static void OpenFromMenu(App& app);
    void returnFromCanvas() override { backFromCanvas(); }
    void leaveUnread() override { Command1_Click(); }

    // Close (`Command1`).
    void Command1_Click();
    // Orders (`Command16`): the notice only.
    void Command16_Click();
    // The public Reset, also run by the inventory window.
    void ResetSupplierList() { Reset(); }

    // Any resize, minimizing and restoring included. Minimized, the register takes the sale
    // windows out of sight with it; otherwise it brings the sale screen back behind itself.
    // The resize of its own scaling and one after a canvas that ran over only clear their
    // flag.
    void Form_Resize(bool minimized);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace qv
