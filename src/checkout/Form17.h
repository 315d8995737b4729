#pragma once

#include "checkout/CompletionChecks.h"
#include "checkout/SaleStore.h"
#include "checkout/SaleSums.h"
#include "core/ports/TransactionDetails.h"
#include "platform/Database.h"
#include "platform/Form.h"
#include "printing/TransactionPrint.h"

#include <QList>
#include <QPair>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;

namespace qv {

struct DestinationDisplay;
struct StoredPayments;
class WizardPanel;

// Transaction Details: where a sale handed over by Done is paid and completed, or
// cancelled, or taken back to the sale screen.
//
// The money of the sale is a chain of boxes: the sale total handed over, fees, discount
// and cash out give the gross, net and total; the total is cash-rounded into the amount
// due; five tenders (cash, cheque, card, EFTPOS, other) add up to the amount received; the
// difference is the amount owing or the change. Every change of an input runs the chain
// again; a box whose text stays the same is not rewritten.
//
// OK completes the sale: the checks and questions come first (card floor limit, ask to
// continue, the EFTPOS amount sent to the terminal and confirmed, underpaid); then the
// sale is stored whole in one transaction (its lines, the summary, the till figures, the
// customer's account, its open lines gone), and only after that is it printed, the cash
// drawer opened and the Done confirmation shown. When storing fails nothing is stored,
// the operator is told and the sale stays open here.
class Form17 : public Form, public TransactionDetails
{
    Q_OBJECT
public:
    explicit Form17(App& app);

    void Form_Load() override;

    // Entry from a Done (the touch screens' and the Sales Schedule's): the sale totals
    // take the Price Computer's running totals, the type follows the transaction kind,
    // the window is shown and the cash box is focused with its text selected. A regenerated
    // sale then gets back what it was stored with: through the customer register when it
    // has a customer, else straight from its stored summary (notice 1278 without one).
    void OpenFromDone() override;
    // A regenerated sale's stored discount, cash out, fees, tenders and their details,
    // details and payments text back into the boxes, and its sale date; false when its
    // summary is not stored.
    bool RecallStoredSale() override;
    // Why the stored sale of a reprint could not be read (the last entry's, when one could
    // not): its tenders, details and type would be missing from the reprint, so the
    // regeneration refuses it. Empty when it was read or is not stored.
    const std::optional<DbError>& recallFailure() const { return m_recallFailure; }
    // True while this window reprints a stored transaction: it takes no payment then, and
    // what the stored sale was stays as it was brought back.
    bool reprinting() const;
    // QuickSell: the entry of a sale pays what is owed in cash and completes it at once,
    // asking only the questions that completing asks.
    void QuickSell();

    // Cancel [F5]: after the operator confirms, the sale is voided: in one transaction its
    // lines are deleted and their stock is given back. When that fails nothing changes:
    // the operator is told and the sale stays open here. False when the sale was not voided.
    bool CancelTransaction();
    void Command6_Click() { CancelTransaction(); }

    // Back [F11]: to the sale screen with the sale kept; the next Done opens a fresh window.
    void BackToSaleScreen();
    void Command2_Click() { BackToSaleScreen(); }

    // OK: completes the transaction (see above). True when the sale was stored.
    bool CompleteTransaction();
    void Command3_Click() { CompleteTransaction(); }

    // Discount [F9]: the tenders and the cash out go back to 0 and the discount
    // calculator opens on the gross; this window waits disabled until it closes.
    void OpenDiscountCalculator();
    void Command1_Click() { OpenDiscountCalculator(); }
    // The customer register's hand-over of a customer with a standard discount of
    // `percent`: the calculator opens on it at once, without the password (with price
    // changing restricted it is locked to the standard discount, OK or Cancel).
    void OpenStandardDiscount(double percent) override;
    // Re-applies a discount set earlier in the sale (the calculator opens again).
    void DCAgain() { OpenDiscountCalculator(); }
    // The calculator's OK: the discount (negative; positive is a surcharge) and the chain.
    void applyDiscount(double discount);
    // Where the keyboard goes back to after the calculator.
    void focusAfterDiscount();

    // The customer register's hand-over: the sale is for this customer, posted at
    // completion to the account of the register's record `customerRow` (two customers may
    // share a number; 0 posts to the first record with the number).
    void CustomerChosen(const QString& customerNo, const QString& surname, const QString& company,
                        qint64 customerRow = 0) override;
    // The register's Cancel: the sale has no customer.
    void CustomerCleared() override;
    // The rest of what the register and the windows this one waits behind use.
    Form& detailsWindow() override { return *this; }
    void focusCash(bool selectText) override;
    void returnFromPreview() override;
    double amountDue() const override;
    void setPrintCustomer(bool print) override;
    Kind transactionKind() const override;
    void chooseCashSale() override;
    void chooseCashRefund() override;
    void clearSaleDiscount() override;
    QWidget* paymentEntry() override;
    QLineEdit* fieldBox(int field) override;

    // The CreditCard button and its panel.
    void Command11_Click();
    void CardTypeChosen(int row);
    void LeaveCardTypeList();
    void Command15_Click(); // panel OK
    void Command14_Click(); // panel Cancel

    // The currency convertor in tender mode, for what is still owed.
    void Command13_Click();

    // The drawer picture: opens the drawer (asks the password when till access is restricted).
    void Image2_Click();

    // Customers: the customer register in front, this window disabled until it hands the
    // chosen customer back (CustomerChosen) or none (CustomerCleared).
    void OpenCustomerRegister();
    // Title and Footers: the window of the print title and footers while printing is on,
    // else notice 1220; this window waits disabled while the other is up.
    void OpenTitlesAndFooters();
    // TouchPad and the calculator picture: the on-screen keypad and the calculator.
    void Command17_Click();
    void Image10_Click();
    // Toggle Printers: off, printer A, printer B, both; the label, the copies and the
    // print options follow.
    void Command9_Click();
    // Preview: the open sale drawn as it will print; this window waits disabled.
    void Command16_Click();
    // Toggle taxes: the view of the charges between excluding tax and including it. The
    // fees and the discount are converted into the new view; cash out and tenders are not.
    void ToggleTaxes();
    // True in the view including tax.
    bool taxInclusiveView() const;
    // F12: the transaction becomes a charge (invoice), with its type change, and the
    // customer register comes up.
    void ChargeKey();

    // The printing of a transaction once it is stored: `copies` copies of its receipt or
    // invoice. A printer that fails is reported by the printing and never undoes the sale.
    // Job costing is not stored and prints nothing here. `shown` is the sale as this window
    // showed it before the storing: its lines (with the prices before a price change) and
    // its payments text print as the preview prints them.
    static bool PrintTransaction(App& app, const SaleStore::Sale& sale, int copies, double unroundedDue,
                                 bool printCustomer = false, const TransactionPrint* shown = nullptr);

    // The sale as it would be stored now, from the boxes and the running totals.
    SaleStore::Sale saleToStore() const;

    // The guided-help panel at entry: the topics of the back office end the wizard here;
    // any other topic shows its steps for Transaction Details while the wizard runs.
    void ShowWizardPanel();

    // The chain, run on every change of an input box.
    void Recalculate();
    // The owing box shows the cash-rounded total still to pay (entry with the setting
    // AlwaysShowOwingRounded), before anything is received.
    void ShowOwingRounded();

    // Values of the boxes as numbers (the decimal symbol in force).
    double value(const QLineEdit* box) const;
    // The sums as the boxes write and read amounts now.
    SaleSums saleSums() const;

    // The five tender amounts kept while the window is left for another (the drawer, the
    // customer register, the checks of OK), so that an entry into the window for the same
    // sale puts them back. Back, Cancel, the discount calculator and a completed sale drop
    // them. They outlive the window (App-wide), in the order cash, cheque, card, EFTPOS,
    // other.
    void SaveTenders();
    static std::array<double, 5>& savedTenders(App& app);
    static void clearSavedTenders(App& app);

    QLineEdit* SaleTotalInclTax = nullptr; // Text42
    QLineEdit* SaleTotalExclTax = nullptr; // Text43
    QLineEdit* FeesAmount = nullptr;       // Text5
    QLineEdit* GrossAmount = nullptr;      // Text13
    QLineEdit* SaleDiscount = nullptr;     // Text3, negative when a discount is set
    QLineEdit* NetAmount = nullptr;        // Text4
    QLineEdit* CashOutAmount = nullptr;    // Text2
    QLineEdit* UnroundedTotal = nullptr;   // Text6
    QLineEdit* AmountDue = nullptr;        // answer
    QLabel* TotalExclTax = nullptr;        // Label28
    QLabel* TaxAmount = nullptr;           // Label31
    QLineEdit* CashTendered = nullptr;     // Text22
    QLineEdit* ChequeTendered = nullptr;   // Text23
    QLineEdit* CardTendered = nullptr;     // Text24
    QLineEdit* EftposTendered = nullptr;   // Text25
    QLineEdit* OtherTendered = nullptr;    // Text26
    QLineEdit* CashTenderDetails = nullptr;   // Text45
    QLineEdit* ChequeTenderDetails = nullptr; // Text28
    QLineEdit* CardTenderDetails = nullptr;   // Text29
    QLineEdit* EftposTenderDetails = nullptr; // Text30
    QLineEdit* OtherTenderDetails = nullptr;  // Text31
    QLineEdit* ReceivedAmount = nullptr;   // Text7
    QLineEdit* OwingOrChange = nullptr;    // Text8
    QLineEdit* PaymentsText = nullptr;     // Text27
    QLineEdit* TransactionDetailsText = nullptr; // Text1
    QLineEdit* CustomerOrderNumber = nullptr;    // Text47
    QComboBox* TransactionType = nullptr;  // Combo1
    QFrame* Frame5 = nullptr;              // refund type
    QRadioButton* CashRefundChoice = nullptr; // Option1
    QRadioButton* Option2 = nullptr;          // invoice refund
    QCheckBox* Check4 = nullptr;           // despatched
    QLabel* Label1 = nullptr;              // "Incl tax"
    QLabel* Label29 = nullptr;             // "Excl Tax"
    QLabel* Label8 = nullptr;              // "Cash"
    QLabel* Label2 = nullptr;              // "Owing" / change caption
    QLabel* Label18 = nullptr;             // card floor limit warning
    QLabel* Label26 = nullptr;             // conversion currency name
    QLabel* Label27 = nullptr;             // amount due in it
    QLabel* CustomerLabel = nullptr;       // the customer chosen
    QListWidget* CardTypeList = nullptr;   // List1
    QFrame* ValidateCardPanel = nullptr;   // Frame6
    QLineEdit* CardNumber = nullptr;       // Text48
    QPushButton* Command15 = nullptr;      // panel OK
    QPushButton* Command14 = nullptr;      // panel Cancel
    QPushButton* Command11 = nullptr;      // C&reditCard
    QPushButton* Command3 = nullptr;       // &OK
    QPushButton* Command6 = nullptr;       // &Cancel [F5]
    QPushButton* Command2 = nullptr;       // << &Back [F11]
    QPushButton* Image2 = nullptr;         // the drawer
    QPushButton* Command1 = nullptr;       // Discount [F9]
    QPushButton* Command13 = nullptr;      // C&urrency Convertor
    QPushButton* Command12 = nullptr;      // Cu&stomers
    QPushButton* Command5 = nullptr;       // &Title and Footers
    QPushButton* Command17 = nullptr;      // Touc&hPad
    QPushButton* Command16 = nullptr;      // &Preview
    QPushButton* Image10 = nullptr;        // the calculator
    QPushButton* Command9 = nullptr;       // To&ggle Printers
    QLabel* Label25 = nullptr;             // the print destination
    QLabel* Label11 = nullptr;             // "copies"
    QComboBox* Combo2 = nullptr;           // the number of copies, digits only
    QCheckBox* Check2 = nullptr;           // Print Customer?
    QCheckBox* Check3 = nullptr;           // Ask to continue? (setting AskBeforeCompleting)
    QCheckBox* Check204 = nullptr;         // Toggle taxes (setting TaxToggleOn)
    QGroupBox* Frame2 = nullptr;           // the charges, captioned by the tax view
    QLabel* Label19 = nullptr;             // the cheque caption (ChequeWord)
    QLabel* Label20 = nullptr;             // the other tender's caption
    QLabel* Label23 = nullptr;             // "Payment details:"

    WizardPanel* Frame1000 = nullptr;      // the guided-help panel

    int CCNumberOK = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The frames, built in the order the keyboard moves through them: the charges; the
    // type, the tenders and what follows them (giving the top of the row below); the
    // print controls on that row; the card panel; the buttons at the foot.
    void buildCharges();
    double buildTypeAndTenders();
    void buildPrintControls(double y);
    void buildCardPanel();
    void buildButtons();
    // The signals: every change of an input runs the chain again, the type and the check
    // boxes take effect; and the field numbers through which the keypad writes.
    void connectChain();
    // The boxes the keypad writes into, each with its field number.
    std::vector<std::pair<QLineEdit*, int>> keypadFields() const;
    void addHelpTips();
    void applyLanguageTexts();
    QLabel* namedLabel(const char* name) const;
    // The print destination shown as `PrintDestination` says, and the print options
    // enabled while printing is on.
    void showPrintDestination(const QString& text, bool printingOn);
    // Entry: the print destination as the settings ask (print by default, printing on).
    void enterPrintDestination();
    int copiesToPrint() const;
    // The cheque fee follows the cheque amount: the default fee while a cheque is tendered.
    void applyChequeFee();
    // The owing box flashes three times (an underpaid sale).
    void flashOwing();
    // A short visual sequence that runs while the operator goes on: `step(0)` at once,
    // then one step every `intervalMs` up to `step(steps)`.
    void runSteps(int steps, int intervalMs, std::function<void(int)> step);
    void stopSteps();
    // The type as the prints name it.
    qv::TransactionType printType() const;
    // The keyboard's place in this window: the cash box; on a reprint OK, or Cancel when
    // there is nothing to print.
    void focusCashBox();
    // A reprint: the charges, the payment and what would change them are locked, printing
    // goes on to printer A when it is off, and the stored sale is brought back under
    // interlock flag 1 (notice 1278 when it cannot be).
    void enterReprint();
    void lockForReprint();
    // The stored type of the reprinted sale: a charge reprints as a charge. False when
    // its summary is not stored or cannot be read.
    bool recallStoredType();
    // The reprinted sale's stored summary; nothing when it is not stored, or when it
    // cannot be read (recallFailure() then says why).
    std::optional<StoredPayments> readStoredSale();
    // The print destination a toggle of the printers gives.
    void showDestination(const DestinationDisplay& d);
    // The sale as shown here, as the prints and the preview read it.
    OpenSaleFigures openSaleFigures() const;
    // The sale screen of the mode in force shown, enabled and its entry box focused.
    void showSaleScreen();
    void applyType();
    // The discount box shown, and the calculator over this window, which waits disabled.
    void showDiscountCalculator();
    void setBox(QLineEdit* box, const QString& text);
    void setBox(QLineEdit* box, double amount);
    void rebuildPayments();
    void lockPayment(bool locked);
    void lockForCard(bool locked);
    void openCashDrawerAfterSale();
    // What the checks before completing read, from the boxes and the settings.
    CompletionFigures completionFigures() const;
    // Makes one check before completing: asks its question or tells its refusal and acts on
    // the answer. True when the completion goes on.
    bool passCompletionCheck(const CompletionCheck& check);
    // The EFTPOS amount, asked about, sent to the terminal and confirmed; a second OK completes.
    void sendEftposAmount(const CompletionCheck& check);
    SaleStore::Type currentType() const;
    // The type chosen in the type list by its place: 0 a cash sale, 1 a charge.
    void typeChosen(int index);
    QString typeText(SaleStore::Type type) const;
    QLineEdit* tender(int i) const;
    QLineEdit* tenderDetails(int i) const;

    QList<QPair<QPointer<QWidget>, bool>> m_lockedForCard; // what the card list locked, as it was
    QTimer* m_stepTimer = nullptr;
    std::function<void(int)> m_steps;
    int m_step = 0;
    int m_stepCount = 0;
    bool m_recalculating = false;
    bool m_eftposSent = false;
    bool m_filling = false;
    SaleStore::Type m_type = SaleStore::Type::CashSale;
    std::optional<SaleStore::Posting> m_customer;
    std::optional<DbError> m_recallFailure;
};

} // namespace qv
