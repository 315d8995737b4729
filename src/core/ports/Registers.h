#pragma once

namespace qv {

// A register window as the report canvas sees it when it closes over the register that
// drew on it.
class RegisterWindow
{
public:
    virtual ~RegisterWindow() = default;
    // Enabled again, with the keyboard in the number box and its text selected.
    virtual void returnFromCanvas() = 0;
};

// The customer register as Transaction Details and the report canvas see it. Reached
// through port<CustomerRegister>(app).
class CustomerRegister : public RegisterWindow
{
public:
    // In front of the disabled Transaction Details, to hand a customer (or none) back to
    // the sale.
    virtual void openFromDetails() = 0;
};

// The supplier register as the report canvas sees it. Reached through
// port<SupplierRegister>(app).
class SupplierRegister : public RegisterWindow
{
};

} // namespace qv
