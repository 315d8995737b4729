#pragma once

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace qv {

class App;

// "Update Inventory Database": the panel over the import/export window that multiplies
// one quantity of every inventory item (prices incl or excl tax, tax rates, margins or
// cost) at the chosen price levels and recalculates what depends on it. The quantity and
// the ticked boxes choose the scenario, shown as a code with its order of calculation.
class PricePanel : public QGroupBox
{
    Q_OBJECT
public:
    PricePanel(App& app, QWidget* parent);

    // Opens the panel in scenario A1 with the money format of the settings.
    void open();
    QString scenario() const;

    void Command7_Click(); // Calculate
    void Command6_Click(); // Close

    QRadioButton* Option1 = nullptr;  // Selling Price Incl Tax
    QRadioButton* Option2 = nullptr;  // Selling Price Excl Tax
    QRadioButton* Option3 = nullptr;  // Tax1 %
    QRadioButton* Option3B = nullptr; // Tax2 %
    QRadioButton* Option4 = nullptr;  // Margin %
    QRadioButton* Option4A = nullptr; // Cost
    QCheckBox* Check11 = nullptr;     // Incl
    QCheckBox* Check12 = nullptr;     // Excl
    QCheckBox* Check13 = nullptr;     // Tax (display only)
    QCheckBox* Check14 = nullptr;     // Margin
    QCheckBox* Check14A = nullptr;    // Cost
    QRadioButton* Option5 = nullptr;  // Price A
    QRadioButton* Option6 = nullptr;  // Price B
    QRadioButton* Option7 = nullptr;  // Price C
    QRadioButton* Option8 = nullptr;  // Special Price
    QRadioButton* Option9 = nullptr;  // All
    QPlainTextEdit* Text42 = nullptr; // description
    QLabel* Label30 = nullptr;        // scenario code
    QLabel* Label9 = nullptr;         // EURO convert
    QLineEdit* Text41 = nullptr;      // money format
    QLineEdit* Text100 = nullptr;     // multiplier
    QPushButton* Command7 = nullptr;
    QPushButton* Command6 = nullptr;
    QProgressBar* Progress = nullptr; // the items stored by a running recalculation

    void applyLanguageTexts();

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetPricesBy();
    void ChangeLabel30();
    void touch(QCheckBox* box);
    void setBoxes(bool incl, bool excl, bool tax, bool margin, bool cost, std::initializer_list<QCheckBox*> enabled);

    App& m_app;
    int HoldFocus = 0;
};

} // namespace qv
