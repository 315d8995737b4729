#pragma once

#include "core/ports/SaleScreen.h"
#include "sale/items/SaleLine.h"
#include "platform/Form.h"

class QLineEdit;
class QPushButton;
class QTableView;
class QFrame;

namespace qv {

// The common member interface of the four touch screens (Touch1, Touch2, Touch1LB,
// Touch2LB). Other windows reach the sale screen only through `ActiveTouchScreen` and
// call these members or use the named controls below; a control the current screen lacks
// is a null pointer and callers skip it, a member it lacks does nothing.
class TouchScreen : public Form, public SaleScreen, public SaleLine::Screen
{
    Q_OBJECT
public:
    using Form::Form;

    // Members, under the names the callers use.
    void SelectFirstGroup() override {}          // "Command60_Click"
    void LoadSelectedTable() override {}
    void MenuCaptionsModule1() override {}
    void MenuCaptionsModule2() override {}
    virtual void Command100_Click() {}
    virtual void Command83_Click() {}           // Done
    void ToggleTransManagerMode() override {}    // "Command84_Click"
    virtual void ToggleSaleGrid() {}            // "Command85_Click"
    virtual void ShowMainMenu() {}              // "Image6_Click"
    void ShowTransactionManager() override {}    // "Image15_Click"
    virtual void ShowNonInventoryItems() {}     // "Image5_Click"
    virtual void SwitchToStockSelector() {}     // "Image13_Click"
    virtual void SwitchToSalesSchedule() {}     // "Image12_Click"
    virtual void OpenCashDrawer() {}            // "Image2_Click"
    virtual void ShiftGrid() {}
    virtual void Form1DBGrid1ColumnsStuff() {}
    virtual void ScannerF1() {}
    virtual void LoadSelectedTableNext() {}
    virtual void LoadSelectedTablePrevious() {}
    virtual void RemovePictures() {}
    virtual void TSItemFontNames() {}
    virtual void TSGroupsFontNames() {}
    virtual void TurnGroupBoldsOff() {}
    virtual void BlankAllButtons() {}
    virtual void ClearFormItems() {}
    // Re-reads the open-sale lines shown in the grid (after a line is accepted or deleted).
    virtual void RefreshSaleGrid() {}

    Form& saleWindow() override { return *this; }
    QLineEdit* entryBox() override { return Text18; }
    QPushButton* entryModeButton() override { return Command84; }
    QPushButton* groupPageButton() override { return Command100; }
    QTableView* saleLinesGrid() override { return DBGrid1; }

    // A line opened on the touch screen (SaleLine::Screen).
    void waitForLine() override;
    void showLineBeingAccepted(const QString&) override {}
    void showStoredSaleLine(const QVariantMap&) override { RefreshSaleGrid(); }
    void showLineStored() override;
    void backAfterLine(bool forcedMode) override;

    // Controls other windows read or write; null where the screen has none.
    QLineEdit* Text18 = nullptr;   // entry box for typed and scanned codes
    QLineEdit* Text16 = nullptr;   // running total including tax
    QLineEdit* Text17 = nullptr;   // running total excluding tax
    QPushButton* Command83 = nullptr; // Done
    QPushButton* Command84 = nullptr; // Auto / Man
    QPushButton* Command100 = nullptr; // group page "&1" / "&2"
    QTableView* DBGrid1 = nullptr;  // sale-lines grid
    QFrame* Frame1000 = nullptr;    // guided-help panel
};

} // namespace qv
