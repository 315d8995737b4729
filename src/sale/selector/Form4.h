#pragma once

#include "core/ports/StockSelector.h"
#include "platform/Form.h"
#include "sale/items/SaleLine.h"

#include <QStringList>

#include <memory>
#include <vector>

class QCheckBox;
class QEventLoop;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTimer;
class QToolButton;

namespace qv {

class CanvasView;
class DbError;
class HelpTooltips;
class ItemQuery;
class StatusBar;
class SelectItemChooser;
class SelectorValues;
class Sound;

// The Stock Selector: the sale screen of shops that sell from a list of their stock. The
// operator picks a search field (item, barcode, stock number, script, supplier), finds a
// value in the alphabetical value list or by typing its beginning into the search box,
// steps through the records that carry it and sells the one shown with Select [Enter];
// or types or scans a code into the entry box, whose details follow each keystroke, and
// Enter sells it. Selling goes through the Price Computer as on every sale screen.
// While it is the sale screen `SaleScreenMode` is 4.
class Form4 : public Form, public StockSelector, public SaleLine::Screen
{
    Q_OBJECT
public:
    explicit Form4(App& app);
    ~Form4() override;

    // The touch screens' Stocklist picture and key: the selector becomes the sale screen.
    static void SwitchToStockSelector(App& app);

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;

    // ---- Search field, value list, records ----------------------------------------------
    // The field names of the five search captions, in List1's order.
    static const QStringList& searchFields();
    QString searchField() const { return m_field; }
    void ChooseSearchField(int row);   // click on List1
    void PopulateValueList();
    // The values the list holds now (a large list is read as it is scrolled or searched),
    // in its (alphabetical, case-blind) order.
    const QStringList& values() const;
    int selectedValue() const;         // -1 when none is selected
    void selectValue(int row);         // a click on a value: its records, the first shown
    void QueryByListValue();
    // The search box's text changed: the first value that begins with it is chosen.
    void SearchTypedValue(const QString& typed);
    void UpdateDetails();
    void UpdateDetailsFromScan();
    void DuplicateC9Click();           // next record
    void DuplicateC10Click();          // previous record
    void Command3_Click();             // Refresh Quantity
    // The sale-lines grid read again at its last line, its columns laid out as on the
    // touch screens.
    void Form4DBGrid1ColumnsStuff();
    void ShowWizardPanel();

    // ---- Selling, modes, leaving ----------------------------------------------------------
    void SelectStockItem();            // Select [Enter], double click on a value
    Q_INVOKABLE void Command4_Click(); // Auto / Man
    Q_INVOKABLE void ToggleTransManagerMode() override { Command4_Click(); }
    Form& selectorWindow() override { return *this; }
    QLineEdit* entryBox() override { return Text18; }
    void showLineBeingAccepted(const QString& lineTotal) override;
    // A line opened on the selector (SaleLine::Screen).
    void waitForLine() override;
    void showAfterStockedLine() override;
    void backAfterLine(bool forcedMode) override;
    void CyclePriceGroup();            // F6
    // The station's price group one step on (A, B, C, Special, A ...), stored, and made
    // the current one; a group that is none of the four stays. Returns the group now in
    // force; `stepped` tells whether it moved.
    static QString StepStationPriceGroup(App& app, bool* stepped = nullptr);
    void FinishFromStockSelector();    // Done [F12]
    void LeaveStockSelector();         // TouchScreen [F10], Esc
    void OpenScheduleFromSelector();   // Schedule [F11]
    void ShowTransactionManager();     // log-in picture, F5
    void ConfirmExitFromSaleScreen();  // exit picture
    bool chooserOpen() const;

    // ---- Controls -------------------------------------------------------------------------
    QListWidget* List1 = nullptr;      // search fields
    QListView* List2 = nullptr;        // value list
    QLineEdit* Text14 = nullptr;       // search box
    QLineEdit* Text18 = nullptr;       // entry box (`SelectorScanBox`)
    QLineEdit* Text16 = nullptr;       // running total incl tax
    QLineEdit* Text17 = nullptr;       // running total excl tax
    QCheckBox* Check1 = nullptr;       // "Special Price?" (display only)
    QLabel* Label1 = nullptr;          // price group flashed
    QLabel* Label13 = nullptr;         // Group
    QLabel* Label14 = nullptr;         // StockNo
    QLabel* Label15 = nullptr;         // BarcodeNo
    QLabel* Label16 = nullptr;         // Item
    QLabel* Label17 = nullptr;         // LongDescript
    QLabel* Label18 = nullptr;         // Unit
    QLabel* Label19 = nullptr;         // Supplier
    QLabel* Label20 = nullptr;         // StockCount
    QLabel* Label21 = nullptr;         // price excl tax
    QLabel* Label22 = nullptr;         // price incl tax
    QLabel* Label26 = nullptr;         // Notes
    QLabel* Label27 = nullptr;         // "Processing ..."
    QLabel* Label28 = nullptr;         // total
    QLabel* Label31 = nullptr;         // last line's price
    QPushButton* Command1 = nullptr;   // Select [Enter]
    QPushButton* Command2 = nullptr;   // Done [F12]
    QPushButton* Command3 = nullptr;   // Refresh Quantity
    QPushButton* Command4 = nullptr;   // Auto / Man
    QPushButton* Command5 = nullptr;   // TouchScreen [F10]
    QPushButton* Command7 = nullptr;   // Schedule [F11]
    QPushButton* Command9 = nullptr;   // ">"
    QPushButton* Command10 = nullptr;  // "<"
    // Hidden in the corner, for testing a station: the sale flags printed on the window.
    QPushButton* Command8 = nullptr;
    CanvasView* Surface = nullptr;     // the window's own drawing surface, behind the controls
    QTableView* DBGrid1 = nullptr;     // the sale-lines grid
    StatusBar* StatusBar1 = nullptr;
    QFrame* Frame1000 = nullptr;       // guided-help panel
    QTimer* Timer1 = nullptr;          // the status bar's clock
    QToolButton* Image2 = nullptr;     // cash drawer
    QToolButton* Image4 = nullptr;     // exit
    QToolButton* Image15 = nullptr;    // log in
    QGroupBox* Frame6 = nullptr;       // "Select Item"
    // The "Select Item" chooser on that frame, for a barcode several items share.
    SelectItemChooser* Chooser = nullptr;
    QFrame* Frame8 = nullptr;          // price-group flash

    qint16 Form4FirstActivate = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Leaving the window (hidden, or disabled behind a pop-up) hides its help panel;
    // the next activation shows it again while the guided help runs.
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    void applyLanguageTexts();
    void refreshCaption();
    void showTotals();
    bool KeyDown(int key);
    // The records of the cursor: row ids and the place on them (-1 before, size past).
    void setCursor(const QString& sql, const QVariantList& params);
    bool cursorOnRecord() const { return m_pos >= 0 && m_pos < int(m_rows.size()); }
    qint64 currentRowId() const { return cursorOnRecord() ? m_rows[size_t(m_pos)] : -1; }
    // Sells the record the query stands on: the current item filled, the Price Computer shown.
    void sellFromQuery();
    void pause(int ms);
    // Nothing is offered: no value chosen, no record at the cursor, no details shown.
    void forgetShownItem();
    void clearDetails();
    // A read the window could not make, told to the operator in the shop's words.
    void tellReadFailure(const DbError& error);

    std::unique_ptr<ItemQuery> m_query;
    SelectorValues* m_valueModel = nullptr;
    QStandardItemModel* m_saleLines = nullptr;
    HelpTooltips* m_tips = nullptr;
    QString m_field = QStringLiteral("Item");
    std::vector<qint64> m_rows;
    int m_pos = -1;
    Sound* m_sound = nullptr;
    bool m_selecting = false;
};

} // namespace qv
