#pragma once

#include "core/data/App.h"
#include "core/data/Ports.h"

#include <QList>

namespace qv {

class Form;

// The windows of the program named by what they are, for the routines that close one
// (or go back to one) without including it: the preference pages after a line at the
// lowest speed level, the windows a completed sale leaves behind, every window at the
// program's end. The shell says which class each one is. Reached through
// port<ProgramWindows>(app).
enum class ProgramWindow {
    Calculator,
    CurrencyConvertor,
    InwardsGoods,
    Backdrop,
    CustomerRegister,
    PrinterTypes,
    MainMenu,
    NonInventoryItems,
    Reports,
    TransactionDetails,
    Till,
    DatabaseEditor,
    TitleAndFooters,
    StartUp,
    StockSelector,
    GeneralPreferences,
    PosSettings,
    Printing1,
    Printing2,
    Printing3,
    Networking,
    PriceComputer,
    SalesSchedule,
    DiscountCalculator,
    Users,
    Inventory,
    ReportCanvas,
    TransactionManager,
    SupplierRegister,
    About,
    AdminPassword,
    Keypad,
    DoneConfirmation,
};

class ProgramWindows
{
public:
    virtual ~ProgramWindows() = default;
    // The window when it is loaded, else nullptr; it is never loaded here.
    virtual Form* loadedWindow(const App& app, ProgramWindow window) const = 0;
};

inline Form* loadedWindow(App& app, ProgramWindow window)
{
    return port<ProgramWindows>(app).loadedWindow(app, window);
}

// Unloads the window when it is loaded (whether it agrees or not); false when it was not
// loaded.
inline bool unloadWindow(App& app, ProgramWindow window)
{
    Form* f = loadedWindow(app, window);
    if (!f)
        return false;
    app.unload(*f);
    return true;
}

// The preference pages a sale unloads after a line or a completion at the lowest speed
// levels, so that the next opening reads them afresh (Printing 3 stays).
inline QList<ProgramWindow> salePreferencePages()
{
    return {ProgramWindow::GeneralPreferences, ProgramWindow::PosSettings, ProgramWindow::Printing1,
            ProgramWindow::Printing2, ProgramWindow::Networking};
}

} // namespace qv
