#pragma once

#include "platform/Form.h"

class QLabel;
class QPushButton;

namespace qv {

// The Done confirmation: tells the operator that the transaction is stored and returns
// the station to the sale screen of its mode, behind the transaction manager where one
// is shown, ready for the next transaction. Enter or a click on the message continues.
class TransComplete : public Form
{
    Q_OBJECT
public:
    explicit TransComplete(App& app);

    void Form_Load() override;

    // Shown by Transaction Details once a transaction is stored: the flags this station
    // still holds are released and the keyboard is here.
    void ShowAfterTransaction();

    // Back to the sale screen (and the transaction manager); unloads itself.
    void ContinueAfterDone();

    QLabel* Label1 = nullptr;        // "Transaction Complete"
    QPushButton* Command1 = nullptr; // hidden default button

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// A sale is over (stored or voided): the current item is cleared, and the registers, the
// Price Computer and the journal of the sale go.
void CloseSaleWindows(App& app);

// Between transactions (after a completion or a cancellation): the regenerated sale is
// over, the touch screen's sale grid goes and the operator logs in at the transaction
// manager, which comes up where the screen shows it. Returns the manager when it is up
// (its station box set to 1; the sale screen is to wait disabled behind it), else null.
Form* ShowLogInBetweenTransactions(App& app);

} // namespace qv
