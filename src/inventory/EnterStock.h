#pragma once

#include "platform/Form.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class CodeListModel;
class DbError;

// Inwards goods: a delivery is received item by item. The item is found by its scanned or
// typed barcode (or stock number), its supplier, notes, unit cost and price A are checked
// or corrected, the quantity received is entered and Add Stock stores it all: the item's
// record, its stock (or its parent's, for a linked item) and one `InwardsGoods` row, in
// one transaction under interlock flag 1, so a delivery is recorded whole or not at all.
class EnterStock : public Form
{
    Q_OBJECT
public:
    explicit EnterStock(App& app);

    void Form_Load() override;

    void UpdateDetails();     // the current item into the details
    void typingSearch();      // each change of the code box
    void Command3_Click();    // Enter: the search with the chooser for shared barcodes
    void Command2_Click();    // Add Stock [F12]
    void Command1_Click();    // Close / Cancel
    void useStockNumberChanged();
    // The shared-barcode chooser.
    void selectMove(int direction); // -2 first, -1 previous, 1 next, 2 last
    void SelectOK_Click();

    bool choosing() const;
    qint64 shownItem() const { return m_item; }

    QLabel* Label1 = nullptr;
    QComboBox* Combo1 = nullptr;
    QCheckBox* Check1 = nullptr;
    QPushButton* Command3 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* Label13 = nullptr; // group
    QLabel* Label14 = nullptr; // stock number
    QLabel* Label15 = nullptr; // barcode
    QLabel* Label16 = nullptr; // item
    QLabel* Label17 = nullptr; // script
    QLabel* Label18 = nullptr; // unit
    QLabel* Label20 = nullptr; // current quantity
    QLabel* Label21 = nullptr; // category
    QLineEdit* Text6 = nullptr; // price A including tax
    QLineEdit* Text8 = nullptr; // A's two rates added (hidden)
    QLineEdit* Text2 = nullptr; // quantity
    QLineEdit* Text3 = nullptr; // notes
    QLineEdit* Text4 = nullptr; // supplier
    QLineEdit* Text5 = nullptr; // unit cost
    QLineEdit* Text1 = nullptr; // price A excluding tax
    QLineEdit* Text7 = nullptr; // profit A
    QLabel* Label23 = nullptr;  // currency
    QPushButton* Command2 = nullptr;
    QPushButton* Command1 = nullptr;
    QGroupBox* Frame7 = nullptr;
    QPushButton* SelectFirst = nullptr;
    QPushButton* SelectPrevious = nullptr;
    QPushButton* SelectNext = nullptr;
    QPushButton* SelectLast = nullptr;
    QLabel* SelectName = nullptr;
    QPushButton* SelectOK = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The item `code` names (its stock number or barcode, as Check1 says), or -1 when it
    // names none or the read fails.
    // The item of `code`, -1 for none; a read that failed gives -1 with its failure in
    // `failure` where one is given.
    qint64 findItem(const QString& code, bool* byBarcode, std::optional<DbError>* failure = nullptr);
    void clearDetails();
    void showItem(qint64 rowId);
    void setEditBoxesEnabled(bool enabled);
    void setDefault(QPushButton* button);
    void fillCodes();
    void priceRule();
    void startChooser();
    void receiving();
    void waiting();
    std::optional<double> num(const QLineEdit* box) const;
    // The profit of price A over the cost in the boxes; nullopt when they give none.
    std::optional<double> shownProfit() const;
    QString profitText(double profit) const;

    CodeListModel* m_codes = nullptr; // the code box's list
    qint64 m_item = -1;
    bool m_cancelThing = false;
    int m_filling = 0;
};

} // namespace qv
