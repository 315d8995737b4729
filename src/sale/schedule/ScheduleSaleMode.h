#pragma once

#include <QObject>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class App;
class Form56;
class ItemQuery;
class SelectItemChooser;

// The Sales Schedule as a sale screen of its own (`SaleScreenMode` 56): codes typed or
// scanned into its scan box sell through the Price Computer, Done [F12] leads to
// checkout, TouchScreen [F11] goes back to the sale screen it was opened from, F6 steps
// the price group. The journal itself stays the schedule window's; this part adds its
// entry controls (shown and hidden with the scan box), its activation, its keys and the
// switches between the three sale screens.
class ScheduleSaleMode : public QObject
{
    Q_OBJECT
public:
    explicit ScheduleSaleMode(Form56& schedule);
    ~ScheduleSaleMode() override;

    // The touch screens' Schedule picture and key: the schedule becomes the sale screen.
    static void SwitchToSalesSchedule(App& app);

    // Activation: the totals and the last stored transaction; in a mode that is none of
    // the three sale screens (before a log-in chose one) the return to the sale screen.
    void Form_Activate();
    // Enter after a code: the lookup, the item to the Price Computer.
    void ScheduleLookUpEntry();
    void Command4_Click();   // Auto / Man
    void CyclePriceGroup();  // F6
    // Function keys and Enter of the window; true when handled.
    bool KeyDown(int key, QObject* from);
    bool chooserOpen() const;

    QPushButton* Command83 = nullptr; // Done [F12]
    QPushButton* Command4 = nullptr;  // Auto / Man (`ScheduleAutoManButton`)
    QPushButton* Command6 = nullptr;  // Print Order - [F2]
    QCheckBox* Check1 = nullptr;      // Auto-return
    QLineEdit* Text17 = nullptr;      // running total excl tax
    QLineEdit* Text16 = nullptr;      // running total incl tax
    QGroupBox* Frame7 = nullptr;      // "Select Item"
    // The "Select Item" chooser on that frame, for a barcode several items share.
    SelectItemChooser* Chooser = nullptr;
    QLabel* Label4 = nullptr;         // price group flashed

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restoreMode();
    void showTotals();
    void setEntryPartVisible(bool visible);
    void setAutoReturn(bool on);

    Form56& m_schedule;
    App& m_app;
    std::unique_ptr<ItemQuery> m_query;
    bool m_lookingUp = false;
};

} // namespace qv
