#pragma once

class QString;

namespace qv {

class Form;

// The Price Computer as the windows after the sale lines see it: the window, and the
// running totals of the sale it shows. Reached through port<PriceComputerWindow>(app).
class PriceComputerWindow
{
public:
    virtual ~PriceComputerWindow() = default;
    virtual Form& priceComputerWindow() = 0;
};

} // namespace qv
