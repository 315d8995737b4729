#pragma once

#include "core/data/Interlock.h"
#include "core/ports/PriceComputerWindow.h"
#include "platform/Form.h"
#include "sale/items/SaleLine.h"
#include "sale/items/ScheduleJournal.h"

#include <QPalette>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qv {

class CanvasView;
class Sound;
class WizardPanel;

// The Price Computer: the window that shows and edits a sale line. A sale screen fills the
// current-item state and calls SaleLine::sell, which opens the line (the first line of a
// transaction numbers it) and decides what becomes of it: in Auto mode without display
// time it is accepted unseen, this window never reached; a line that is shown comes here
// through SaleLine::PriceComputerPort (showLine: the boxes take the item). In Auto mode
// with a display time the window shows the item for `PriceComputerDelay` ms and the line
// is accepted; otherwise the window shows the item
// with quantity, unit prices and line totals, lets the operator change the quantity,
// change the price or turn the line into a refund, and accepting it (AcceptSaleLine)
// stores the open-sale line with its stock movement, adds it to the running totals,
// journals it and returns to the sale screen. The window coming forward opens nothing.
//
// The window is never unloaded while the program runs; it is shown and hidden. Boxes
// keep their control names as object names (Text1 ...) and carry their role names as
// members (`LineQuantity` ...), so callers write the boxes as the other windows always have.
class Form55 : public Form, public PriceComputerWindow, public SaleLine::PriceComputerPort
{
    Q_OBJECT
public:
    explicit Form55(App& app);
    ~Form55() override;

    void Form_Load() override;
    // Another window took the operator: the help panel goes.
    void Form_Deactivate();
    // The guided-help panel of the line: its step texts for a running wizard, shown for
    // the log-in topic only; the back-office topics end the wizard here.
    void ShowWizardPanel();

    // ---- What SaleLine::sell runs (SaleLine::PriceComputerPort) -----------------------
    Form& lineWindow() override { return *this; }
    bool keepsKeyedLine(bool priceChangeOffered) override;
    bool showLine(bool priceChanged) override;
    // Auto mode: the item shown for the display time (not while the window works unseen).
    void showForDisplayTime() override;
    bool quantityTaken() const override { return Text1DontSetFocus == 1; }
    // The quantity box takes the keyboard for the operator to edit the line.
    void takeQuantity() override;
    // The stock message of the current item's line, and the low-stock sound once per item
    // and sale.
    void showStockMessage() override;
    bool acceptShownLine() override { return acceptLine(true); }
    void showRunningTotals() override;
    void clearQuantity() override;

    // ---- What the operator does --------------------------------------------------------
    // Accepts the line shown (the accept picture Image1, its frame and the hidden
    // Command1). True when the line joined the transaction.
    bool AcceptSaleLine();
    void Image1_Click() { AcceptSaleLine(); }
    // AcceptSaleLine, then `PriceComputerAuto` := 1 (hidden Command3; Enter after a digit key).
    bool AutoAcceptSaleLine();
    // The refund picture Image2: the line with its quantity negated.
    bool RefundSaleLine();
    void Image2_Click() { RefundSaleLine(); }
    // The current item and the boxes from a stored line's texts, as a re-posted line
    // would enter them; the quantity is the caller's.
    static Form55& enterRepostTexts(App& app, const SaleLine::RepostTexts& texts);
    // Change Price [F5] (Command4): the administrator password when price changing is
    // restricted, then the price form in price-change mode.
    void ChangeLinePrice();
    // << Back [F11] (Command2): leaves the line without accepting it; the transaction
    // number stays taken.
    void PriceComputerBack();

    // The accepted line on the sales-schedule journal, in the euro or dual-tax layout.
    void EUROPrintForm55Values();
    void DUALTAXESPrintForm55Values();
    // The line the boxes hold, with `quantity` read from the quantity box; nullopt when a
    // unit price cannot be read.
    std::optional<SaleLine::Entry> lineEntry(double quantity) const;
    // The line as the journal prints it, from the boxes.
    ScheduleJournal::Line journalLine() const;

    // On-screen quantity keys: digits "0" to "9", the decimal key, Clear Quantity.
    void DigitKey(int digit);
    void Command18_Click(); // "."
    void Command19_Click(); // Clear &Quantity

    // Low-stock sound switches: Image4 turns the sound off, Image5 on again.
    void Image4_Click();
    void Image5_Click();

    // ---- Entry mode and placement ---------------------------------------------------
    // The Auto/Man entry mode the lines are sold in (kept for the sale, LineDefaults); the
    // box follows it. Setting it stores it.
    bool autoEntryMode() const;
    void setAutoEntryMode(bool on);
    // Places the window for the entry mode, as the sale screens' Auto/Man switches do:
    // by the screen factor, or parked (working unseen) in Auto mode without display time.
    void PlacePriceComputer();
    void PlaceByScreenScale();
    void Park();
    // True while the window works unseen (parked at Top 19000).
    bool isParked() const { return m_parked; }
    bool parked() const override { return m_parked; }
    double Top() const;

    // ---- Window flags -----------------------------------------------------------------
    qint16 FirstTouch = 0;        // 0 until the first on-screen key of a line
    qint16 ClearText1 = 0;        // 1 after the quantity was keyed on screen or cleared
    qint16 Text1DontSetFocus = 0; // 1 once a line's opening focused the quantity

    // ---- Boxes ------------------------------------------------------------------------
    QLineEdit* LineQuantity = nullptr;              // Text1
    QLineEdit* LineItem = nullptr;                  // Text3
    QLineEdit* LineStockNo = nullptr;               // Text20
    QLineEdit* LineUnit = nullptr;                  // Text5
    QLineEdit* Text7 = nullptr;                     // unit cost
    QLineEdit* LineUnitPriceExclTax = nullptr;      // Text4
    QLineEdit* LineUnitPriceInclTax = nullptr;      // Text6
    QLineEdit* LineUnitPriceTax1 = nullptr;         // Text12
    QLineEdit* Text19 = nullptr;                    // line total excluding tax
    QLineEdit* LineTotalInclTax = nullptr;          // Text2
    QLineEdit* Text10 = nullptr;                    // line total including tax 1 only
    QLineEdit* Text8 = nullptr;                     // line profit
    QLineEdit* RunningProfit = nullptr;             // Text9
    QLineEdit* RunningTotalInclTaxDisplay = nullptr; // Text13
    QLineEdit* RunningTotalExclTaxDisplay = nullptr; // Text16
    QLineEdit* Text11 = nullptr;                    // RunningInclTax1 formatted
    QLineEdit* Text21 = nullptr;                    // stock level (before the line; after it once accepted)
    QLineEdit* Text22 = nullptr;                    // low-stock level
    QLineEdit* Text23 = nullptr;                    // stock level after the line
    QLineEdit* Text24 = nullptr;                    // original unit price incl tax ("0" between lines)
    QLineEdit* Text25 = nullptr;                    // price-change discount ("0" between lines)
    QLineEdit* DefaultQuantity = nullptr;           // Text26, `Global.Group01`
    QCheckBox* AutoEntryMode = nullptr;             // Check1, `Global3.AutoBarCode`

    QLabel* Label3 = nullptr;  // stock message
    QLabel* Label4 = nullptr;  // currency symbol
    QLabel* Label5 = nullptr;  // "Running Totals "
    QLabel* Label6 = nullptr;  // "Barcode" or the stock-number caption
    QLabel* Label7 = nullptr;  // "Quantity"
    QLabel* Label8 = nullptr;  // "Stock level:"
    QLabel* Label9 = nullptr;  // "Item"
    QLabel* Label10 = nullptr; // "Excl tax"
    QLabel* Label11 = nullptr; // "Incl tax"
    QLabel* Label12 = nullptr; // "Default Quantity"
    QLabel* Label13 = nullptr; // "Total"
    QLabel* Label15 = nullptr; // "WAIT", and the Auto-mode notice

    QPushButton* Image1 = nullptr;   // accept
    QPushButton* Image2 = nullptr;   // refund
    QPushButton* Command1 = nullptr; // hidden accept (Enter in the quantity box)
    QPushButton* Command2 = nullptr; // << &Back [F11]
    QPushButton* Command3 = nullptr; // hidden automatic accept (focused after a digit key)
    QPushButton* Command4 = nullptr; // &Change Price [F5]
    QPushButton* Command18 = nullptr; // "."
    QPushButton* Command19 = nullptr; // Clear &Quantity
    // Digit keys by digit: Command17 "0", Command5 "1", Command9 "2" ... Command16 "9".
    std::array<QPushButton*, 10> DigitKeys{};
    QToolButton* Image4 = nullptr; // low-stock sound on: click turns it off
    QToolButton* Image5 = nullptr; // low-stock sound off: click turns it on
    QToolButton* Image10 = nullptr; // the calculator
    QToolButton* Command7 = nullptr; // interlock flags printed (testing a station)
    QToolButton* Command8 = nullptr; // "n1..n3": the three flag values read again
    CanvasView* Surface = nullptr;   // the window's own drawing surface, behind the controls
    WizardPanel* Frame1000 = nullptr; // guided-help panel

    Form& priceComputerWindow() override { return *this; }

    // The sound player of the window (type.wav, the low-stock sound).
    Sound& sound();

    // The price form (non-inventory items in price-change mode) is a window of its own;
    // it is opened through this hook with whether its cost and profit box may be enabled.
    std::function<void(bool showCostEnabled)> openPriceForm;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildControls();
    void applyCaptions();
    void quantityChanged(const QString& text);
    void recomputeLineTotals();
    void defaultQuantityChanged(const QString& text);
    void storeDefaultQuantity();
    // Label3 in the palette's colour 14 for a quarter of a second, timed while the window
    // goes on taking keys; a blink begun during another lengthens it.
    void blinkLabel3();
    void setQuantityText(const QString& text);
    // Waits with events running but no user input (the Auto-mode display time).
    void pause(int ms);
    // Whether the window is to work unseen now.
    bool worksUnseen() const;

    // ---- Accepting the line shown (Form55Accept.cpp) ----------------------------------
    // Accepts the line the boxes hold (SaleLine::acceptIntoSale, shown here); `automatic`:
    // in Auto mode, nobody pressed accept.
    bool acceptLine(bool automatic = false);
    // A quantity that is no number or 0: told, and the line stays for the operator to
    // correct it; a line accepted automatically (nobody at its quantity) goes back to
    // the sale screen instead, as one never shown does.
    bool refuseQuantity(bool automatic);
    // What the line being accepted shows here (SaleLine::LineView).
    void showAccepting() override;
    void showAccepted(const SaleLine::Acceptance& accepted) override;
    void showStockAfterLine(const std::optional<SaleLine::StockAfterLine>& stock) override;
    void leaveLine() override;
    void showAcceptingOver() override;
    bool keepsUnstoredLine() const override;
    void leaveUnstoredLine() override;

    Sound* m_sound = nullptr;
    bool m_parked = false;
    bool m_settingQuantity = false;
    QString m_quantityBefore; // the quantity text before the last change
    QTimer m_blink;           // the end of Label3's blink
    QPalette m_label3Palette; // Label3's own colours, given back when the blink ends
};

} // namespace qv
