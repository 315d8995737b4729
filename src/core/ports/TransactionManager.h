#pragma once

class QWidget;

namespace qv {

class Form;

// The log-in and transaction manager as the sale windows see it. Reached through
// port<TransactionManager>(app).
class TransactionManager
{
public:
    virtual ~TransactionManager() = default;
    virtual Form& managerWindow() = 0;
    // Puts the first open transaction's number in the box (after a sale comes back here).
    virtual void ShowFirstNumber() = 0;
    // The log-in between sales: without simultaneous transactions only Clear Data is
    // offered. Returns the control that takes the keyboard.
    virtual QWidget* offerLogInBetweenSales(bool simultaneous) = 0;
};

} // namespace qv
