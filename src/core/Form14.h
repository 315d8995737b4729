#pragma once

#include "platform/Form.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace qv {

// The Main Menu, the back-office hub opened from the sale screens (Menu [F4]).
//
// What stands today: the station's price group (`Combo1`, stored in the station's record
// when the menu goes) and Close, which returns to the touch screen with the chosen price
// group. The back-office areas (preferences, reports, registers, inventory, users, till,
// regeneration, database editor, label writer) are not built yet.
class Form14 : public Form
{
    Q_OBJECT
public:
    explicit Form14(App& app);

    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

    // Close: back to the active touch screen, whatever sale screen was in use, with the
    // price group of `Combo1` in force and the current group's page loaded again.
    void Command1_Click();

    QComboBox* Combo1 = nullptr;      // the station's price group (`StationPriceGroup`)
    QLabel* Label11 = nullptr;        // hint on changing the price group
    QPushButton* Command1 = nullptr;  // &Close

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_storedPriceGroup; // what the station's record held when the menu loaded
    bool m_priceGroupChosen = false;
};

} // namespace qv
