#pragma once

#include "platform/Form.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

// The currency convertor: ten foreign currencies with their rates (units of the currency
// per one unit of local currency) in table `conversion`. In tender mode (from Transaction
// Details) it shows what is still owed in each currency, converts what is handed over
// into local currency and totals it; Apply puts the total into the cash tender. In
// maintenance mode only the names and rates are edited and saved; currency 1 is also the
// alternative currency of the whole system.
class CurrConvert : public Form
{
    Q_OBJECT
public:
    explicit CurrConvert(App& app);

    void Form_Load() override;
    void Form_Activate() override;

    // Tender mode: the amount owed in local currency.
    void openForTender(double owed);
    // Maintenance mode: only the names and rates.
    void openForMaintenance();

    void Command3_Click(); // Edit / Save
    void Command2_Click(); // Apply
    void Command1_Click(); // Cancel
    void Command4_Click(); // Close

    std::array<QLineEdit*, 10> Names{};    // Text1..Text10
    std::array<QLineEdit*, 10> Rates{};    // Text21..Text30
    std::array<QLineEdit*, 10> Prices{};   // Text41..Text50
    std::array<QLineEdit*, 10> Tendered{}; // Text11..Text20
    std::array<QLabel*, 10> Locals{};      // Label1..Label10
    QLabel* Label11 = nullptr;             // total
    QLineEdit* ConvertRequiredAmount = nullptr; // Text51
    QLabel* Label20 = nullptr;             // "OK!"
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;

private:
    bool loadRecord();
    void recomputeLocal(int i);
    void recomputeTotal();
    void refreshPrices();
    void setEditing(bool editing);
    double number(const QString& text, bool* ok = nullptr) const;
    QString fourDecimals(double v) const;
    std::array<double, 10> m_local{};
    double m_owed = 0;
    bool m_editing = false;
    bool m_tenderMode = false;
};

} // namespace qv
