#pragma once

#include <QObject>

class QLineEdit;
class QPushButton;
class QTableView;

namespace qv {

class Form;

// The sale screen as the other windows see it: the window to come back to, its entry box
// and the few members they call. The screen in use is the run's `ActiveTouchScreen`;
// asSaleScreen gives its port (nullptr where there is none or it is no sale screen).
// A control the screen lacks is a null pointer and callers skip it.
class SaleScreen
{
public:
    virtual ~SaleScreen() = default;
    virtual Form& saleWindow() = 0;
    // The entry box for typed and scanned codes; it takes the keyboard back at the sale.
    virtual QLineEdit* entryBox() = 0;
    // Auto / Man: its caption says the entry mode.
    virtual QPushButton* entryModeButton() = 0;
    // The group page "&1" / "&2".
    virtual QPushButton* groupPageButton() = 0;
    // The sale-lines grid.
    virtual QTableView* saleLinesGrid() = 0;

    virtual void SelectFirstGroup() = 0;
    // Fills the page of the chosen group again (stock counts and price boxes fresh).
    virtual void LoadSelectedTable() = 0;
    // The group titles of page one or two.
    virtual void MenuCaptionsModule1() = 0;
    virtual void MenuCaptionsModule2() = 0;
    virtual void ToggleTransManagerMode() = 0;
    virtual void ShowTransactionManager() = 0;
};

inline SaleScreen* asSaleScreen(QObject* window)
{
    return dynamic_cast<SaleScreen*>(window);
}

// The entry box of a sale screen; nullptr for another window or none.
inline QLineEdit* saleEntryBox(QObject* window)
{
    SaleScreen* screen = asSaleScreen(window);
    return screen ? screen->entryBox() : nullptr;
}

} // namespace qv
