#pragma once

class QLineEdit;
class QString;

namespace qv {

class Form;

// The Stock Selector as the windows that go back to it see it, while it is the sale
// screen (`SaleScreenMode` 4). Reached through loadedPort<StockSelector>(app): it is
// never loaded to be gone back to.
class StockSelector
{
public:
    virtual ~StockSelector() = default;
    virtual Form& selectorWindow() = 0;
    // The entry box for typed and scanned codes; it takes the keyboard back at the sale.
    virtual QLineEdit* entryBox() = 0;
    // While the Price Computer accepts a line: "Processing ..." shows, and the last-line
    // price reads the line's total.
    virtual void showLineBeingAccepted(const QString& lineTotal) = 0;
    virtual void ToggleTransManagerMode() = 0;
};

} // namespace qv
