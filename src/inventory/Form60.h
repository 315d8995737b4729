#pragma once

#include "core/data/Interlock.h"
#include "core/ports/InventoryWindow.h"
#include "inventory/PriceFormulas.h"
#include "platform/Form.h"
#include "platform/Recordset.h"

#include <QStringList>
#include <QVariantMap>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;
class QTreeView;
class QFileSystemModel;

namespace qv {

class HelpTooltips;
class InventoryGridModel;
class SupplierOrder;
class WizardPanel;

// The inventory (stock) window: one record of the inventory at a time, taken from the list
// the window shows (the whole inventory in a chosen order, a preset list, a query or a
// find). Browsing, adding, editing and deleting items, the four-level price panel, the
// parent link, the touch-screen button of the item, the lists and the grid.
//
// The window is in one of three states. Browsing: the entry boxes are locked and the
// browse controls work. Adding and editing: the entry boxes are open, the browse controls
// are disabled and the station holds interlock flag 1 until the store or the cancel, so
// that no other station changes stock meanwhile.
class Form60 : public Form, public InventoryWindow
{
    Q_OBJECT
public:
    explicit Form60(App& app);
    ~Form60() override;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;

    enum class State { Browsing, Adding, Editing };
    State state() const { return m_state; }

    Form& inventoryWindow() override { return *this; }
    void takeBackFromGroupEditor() override;

    // ---- Record side ----------------------------------------------------------------
    void AddNew_Click();        // Add / store the addition / cancel the edit
    void CancelAdd_Click();     // Edit / store the edit / cancel the addition
    void CommandDelete_Click(); // Delete
    void Command16_Click();     // Update [F5]
    void Command7_Click();      // First
    void Command6_Click();      // Last
    void Command8_Click();      // Prev
    void Command9_Click();      // Next
    void Command29_Click();     // Repeat Previous
    void Command23_Click();     // Inwards Goods
    void CommandQuit_Click();   // Close
    void OnErrMoveLast();
    void Image12_Click();       // the group editor
    void Check17_Click();       // Reorder ticked: the order item cost frame
    void Command30_Click();     // its Apply
    void ShowGuidePanel();

    // ---- Price panel ------------------------------------------------------------------
    void UpdatePricingPanel();
    void DuplicateText6Change();

    // ---- Lists ----------------------------------------------------------------------
    enum class Sort {
        Group, Item, Supplier, StockNo, BarcodeNo, LongDescript, Category, Cost, PriceCat, StockCount, LowStock,
        ReorderLevel, StockValue
    };
    void applySort(Sort sort);
    void SortByGroup();
    void ApplyChosenSort();
    void ShowLowStockList();
    void ShowNewStockList();
    void ShowSpecialsList();
    void ShowReorderList();
    void ResetInventoryList(); // "Command20_Click"
    void RunInventoryQuery();
    void MapQueryField();
    void FillFindFields();
    void chooseFindField(int row);
    void PopulateFindValues();
    void FindInventoryValue();
    void typeAhead();
    void ToggleInventoryGrid();
    void Form60DBGrid1ColumnsStuff();

    // ---- Supplier orders ---------------------------------------------------------------
    void StartSupplierOrder();
    void showSupplierChooser();
    void Command32_Click(); // the supplier chooser's Apply
    void DisableWhenOrdering();
    void EnableAfterOrdering();
    SupplierOrder* supplierOrder() const { return m_order; }

    // ---- Links, pictures, colours ----------------------------------------------------
    void FillLinksList(); // "Command18_Click"
    void showPictureChooser(); // Browse
    void choosePictureFolder(const QString& folder);
    void previewPicture(const QString& file);
    void takePicture(const QString& file);

    // The list the window walks (also for the grid, the printed list and order forms).
    Recordset* list() { return m_list ? &*m_list : nullptr; }
    QString listTable() const { return m_table; }
    QString sortField() const { return m_sortField; }
    // Set when the reorder list came out empty; the supplier order reads and clears it.
    bool reorderListEmpty = false;
    QString queryField() const { return m_queryField; }
    // The language text that names the list shown (the caption after "by:"), by number.
    int listCaption() const { return m_listCaption; }
    int recordCountShown() const;

    // The window's controls, under their names.
    QGroupBox* Frame4 = nullptr; // Data Entry and Editing
    QComboBox* Combo1 = nullptr; // Group
    QLineEdit* Text4 = nullptr;  // Cost
    QLineEdit* Text1 = nullptr;  // Item
    QLineEdit* Text28 = nullptr; // Category
    QLineEdit* Text3 = nullptr;  // Script
    QLineEdit* Text8 = nullptr;  // Barcode
    QLineEdit* Text2 = nullptr;  // Stock No
    QComboBox* Combo9 = nullptr; // Supplier
    QLineEdit* Text12 = nullptr; // Stock
    QLineEdit* Text13 = nullptr; // Min Stock
    QLineEdit* Text37 = nullptr; // Reorder Level
    QLineEdit* Text16 = nullptr; // Reorder Qty (BC3)
    QLineEdit* Text38 = nullptr; // Stock Value
    QComboBox* Combo2 = nullptr; // Price Category
    QLineEdit* Text5 = nullptr;  // Unit
    QLineEdit* Text20 = nullptr; // Notes
    QLineEdit* Text9 = nullptr;  // T1 (new-stock mark)
    std::array<QLineEdit*, 5> UserText{};   // Text30, Text42..Text45
    std::array<QLineEdit*, 5> UserTitle{};  // Text31..Text35
    QCheckBox* Check1 = nullptr;  // Auto Stock No
    QCheckBox* Check17 = nullptr; // Reorder (YN3)
    QCheckBox* Check19 = nullptr; // Force Auto
    QCheckBox* Check20 = nullptr; // Force Man
    QCheckBox* Check7 = nullptr;  // Cycle Add Item
    QCheckBox* Check12 = nullptr; // Count Records?
    QCheckBox* Check16 = nullptr; // Total values
    QToolButton* Image12 = nullptr; // opens the group editor
    // Pictures that explain the entry frame, the price panel and the lists; shown while
    // help tooltips are on.
    std::array<QToolButton*, 3> HelpPicture{};
    QGroupBox* Frame1 = nullptr; // Navigation

    // Order Item Cost: what the supplier order form prints for the item.
    QGroupBox* Frame8 = nullptr;
    QLineEdit* Text41 = nullptr; // BC1 unit cost
    QLineEdit* Text46 = nullptr; // BC2 tax %
    QLabel* Label53 = nullptr;   // tax per unit
    QLabel* Label56 = nullptr;   // cost including tax
    QLabel* Label55 = nullptr;   // the quantity to order (Reorder Qty)
    QPushButton* Command30 = nullptr; // Apply

    WizardPanel* Frame1000 = nullptr; // guided help

    // Price panel, per level A, B, C, Special.
    QGroupBox* Frame6 = nullptr;
    std::array<QLineEdit*, 4> Input{};   // Text21, Text121, Text221, Text23
    std::array<QLineEdit*, 4> Profit{};  // Text6, Text106, Text206, Text22
    std::array<QLineEdit*, 4> Excl{};    // Text24, Text124, Text224, Text25
    std::array<QLineEdit*, 4> Incl{};    // Text27, Text127, Text227, Text26
    std::array<QLineEdit*, 4> Tax1{};    // Text7, Text107, Text207, Text307
    std::array<QLineEdit*, 4> Tax2{};    // Text29, Text129, Text229, Text329
    std::array<QCheckBox*, 4> TaxInPrice{}; // Check3, Check103, Check203, Check6
    std::array<QCheckBox*, 3> UseSpecial{}; // Check5, Check105, Check205
    std::array<QCheckBox*, 4> Exempt{};     // Check8, Check108, Check208, Check9
    std::array<bool, 4> AutoFill{};         // Check10, Check11, Check13 (index 1..3)
    QCheckBox* Check4 = nullptr;   // Special (hidden)
    QCheckBox* Check14 = nullptr;  // AutoPrice B, C, Special
    QGroupBox* Frame7 = nullptr;   // Set price by
    QRadioButton* Option1 = nullptr; // Profit?
    QRadioButton* Option2 = nullptr; // Price?
    QLabel* Label11 = nullptr; // tax 1 name
    QLabel* Label30 = nullptr; // tax 2 name
    QLabel* Label27 = nullptr; // Input Price heading
    bool sellPriceInstead() const;
    bool& sellPriceInsteadOn();

    // Links frame and button frame.
    QGroupBox* Frame5 = nullptr;
    QLineEdit* Parent1 = nullptr;
    QLineEdit* ParentQty1 = nullptr;
    QCheckBox* ActivateLink = nullptr;
    QCheckBox* CommonBC = nullptr;
    QComboBox* Combo7 = nullptr;
    QLabel* Label45 = nullptr;
    QLabel* Label46 = nullptr;
    QPushButton* Command27 = nullptr; // Links
    QPushButton* Command28 = nullptr; // close the links frame
    QPushButton* Command18 = nullptr; // Fill Links listbox
    QGroupBox* Frame10 = nullptr;
    QLineEdit* Text47 = nullptr; // T4 picture file
    QLineEdit* Text48 = nullptr; // T3 picture folder
    QCheckBox* Check18 = nullptr; // Image On
    QPushButton* Command33 = nullptr; // Browse
    QComboBox* Combo10 = nullptr; // button colour T2
    QComboBox* Combo11 = nullptr; // text colour T5
    QGroupBox* Frame11 = nullptr; // Choose Path
    QTreeView* Dir1 = nullptr;
    QListWidget* File1 = nullptr;
    QLabel* Image3 = nullptr;

    // Record buttons.
    QPushButton* AddNew = nullptr;
    QPushButton* CancelAdd = nullptr;
    QPushButton* CommandDelete = nullptr;
    QPushButton* Command16 = nullptr;
    QPushButton* Command7 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command8 = nullptr;
    QPushButton* Command9 = nullptr;
    QPushButton* Command29 = nullptr;
    QPushButton* Command23 = nullptr;
    QPushButton* CommandQuit = nullptr;
    QPushButton* Command17 = nullptr;

    // Lists.
    QGroupBox* Frame3 = nullptr; // Sorts and Queries
    QLabel* Label23 = nullptr; // list caption
    QLabel* Label34 = nullptr; // record count
    QComboBox* Combo3 = nullptr; // sort by
    QComboBox* Combo4 = nullptr; // query field
    QComboBox* Combo5 = nullptr; // operator
    QLineEdit* Text36 = nullptr; // query value
    QComboBox* Combo6 = nullptr; // price level of lists
    QPushButton* Command19 = nullptr; // Run Query
    QPushButton* Command20 = nullptr; // Reset
    QPushButton* Command4 = nullptr;  // Low Stock
    QPushButton* Command22 = nullptr; // New Stock
    QPushButton* Command5 = nullptr;  // Specials
    QPushButton* Command21 = nullptr; // Reorder
    QPushButton* Command1 = nullptr;  // Group Sort
    QPushButton* Command12 = nullptr; // Item Sort
    QPushButton* Command3 = nullptr;  // Supplier Sort
    QPushButton* Command11 = nullptr; // Stock No Sort
    QPushButton* Command10 = nullptr; // Print
    QPushButton* Command15 = nullptr; // View
    QPushButton* Command31 = nullptr; // Order Form
    QPushButton* Command24 = nullptr; // Grid
    QGroupBox* Frame2 = nullptr; // Find
    QListWidget* List1 = nullptr;
    QListWidget* List2 = nullptr;
    QLineEdit* Text14 = nullptr;
    QPushButton* Command25 = nullptr; // Fill
    QPushButton* Command13 = nullptr; // Populate
    QPushButton* Command2 = nullptr;  // Find!
    QTableView* DBGrid1 = nullptr;
    QGroupBox* Frame9 = nullptr;          // Choose Supplier
    QComboBox* Combo8 = nullptr;
    QPushButton* Command32 = nullptr;  // its Apply

    // Hooks for the printed and viewed list and the order form (built on the list).
    std::function<void(Form60&)> printList;
    std::function<void(Form60&)> viewList;
    std::function<void(Form60&)> orderForm;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The window's frames, built in the order the keyboard moves through them.
    void buildControls();
    void buildEntryFrame();
    void buildButtonFrame();
    void buildLinksFrame();
    void buildRecordButtons();
    // The entry boxes' key filters and what a change of one brings about.
    void connectEntryBoxes();
    // The boxes a new item needs, in the order Enter and Tab go through them while an item
    // is added or edited: the cost (where an addition starts), what the item is, its stock,
    // then each level's price, profit and taxes. Enter goes on from the last one to the
    // button that stores (Add, or Edit's store while editing); Tab to Add.
    QList<QWidget*> entryOrder() const;
    void setEntryTabOrder();
    // Enter while an item is added or edited: the next box of the entry order that takes
    // keys, or the button that stores.
    void enterToNextBox();
    void buildPictureChooser();
    void buildPricePanel();
    void buildLists();
    // Room a frame's caption takes above its first row, in twips.
    static constexpr double kTitleRoom = 280;
    // The window's parts, in twips: the entry frame on the left with the record buttons below
    // it; the price frame on the right with the frames laid in turn below it (touch-screen
    // buttons, links, order item cost, supplier chooser) and the list printing; the sorts and
    // lists across the foot. Each part is as wide as its longest translation needs on the
    // smallest screen, where buttons and ticks keep their font size.
    static constexpr double kEntryWidth = 4960;
    static constexpr double kSideLeft = 5050;
    static constexpr double kSideWidth = 4490;
    static constexpr double kPriceHeight = 3960;
    static constexpr double kLowerFramesTop = 60 + kPriceHeight + 30;
    static constexpr double kListsTop = 5540;
    // The links and the order item cost, laid over the touch-screen buttons and the list
    // printing while shown, cover both down to the lists.
    static constexpr double kLaidOverHeight = kListsTop - 20 - kLowerFramesTop;
    static QGroupBox* frame(QWidget* parent, const char* name, const QString& title, double l, double t, double w,
                            double h);
    QToolButton* helpPicture(QWidget* parent, const char* name, double l, double t);
    void applyCaptions();
    App& a() const { return app(); }

    // Record side.
    // The three steps of Add: an edit cancelled, an addition started with the defaults,
    // the addition stored.
    void cancelEdit();
    void startAdding();
    void storeAddition();
    void openList(const QString& filter, const QVariantList& params, const QString& orderBy);
    void showRecord();
    void navigate(const std::function<void()>& move);
    void writeBoxesInto(Recordset& rs, bool adding);
    void writePriceFields(Recordset& rs);
    void writeBrowseChanges();
    void setEntryLocked(bool locked);
    void setBrowseControlsEnabled(bool enabled);
    void markEditing(bool editing);
    void colourStock();
    void colourBelowCost();
    void holdForRepeat();
    void finishStore();
    bool storeCurrent(bool adding);
    void refillSuppliers();
    void refillGroups();
    void setDefaultButton(QPushButton* button);
    void playType();
    void countRecords(bool force);
    void linkRule();
    void paintColourCombo(QComboBox* combo, bool textColour);
    void buildOrderCostFrame();
    void orderCostChanged();
    void addHelpTooltips();
    bool listIsEmpty();

    // Price panel rules.
    double cost() const;
    std::optional<double> num(const QLineEdit* box) const;
    QString plain(double v) const;
    QString money(double v) const;
    void write(QLineEdit* box, const QString& text);
    void writeNumber(QLineEdit* box, double v);
    void costChanged();
    void costLeft();
    void profitAChanged();
    void profitChanged(int level);
    void inputAChanged();
    void inputChanged(int level);
    void inputLeft(int level);
    void inputEntered(int level);
    void profitEntered(int level);
    void exclChanged(int level);
    void inclChanged(int level);
    void taxChanged(int level, QLineEdit* box);
    void autoPriceChanged();
    void setSellPriceInstead(bool on);
    void specialRule();
    bool focusIn(const QLineEdit* box) const;
    double rate(const QLineEdit* box) const;
    std::optional<double> markUp(int level) const;
    void clearAutomaticTicks(bool autoPriceToo);
    void inclFromOwnExcl(int level);
    void pricesFromProfit(int level);
    void pricesFromInput(int level, double typed, bool inclToo);
    void autoFillProfits();

    // Lists.
    void listOperation(int caption, int mode, const QString& selection, const QVariantList& params);
    QString orderBy() const;
    void afterListChange();
    void showListCaption(int text);

    State m_state = State::Browsing;
    std::optional<Recordset> m_list;
    QString m_table;
    QString m_filter;
    QVariantList m_params;
    QString m_orderBy;
    qint64 m_rowBeforeAdd = -1;
    // The stock count of the record shown, as read and as its box showed it: an edit
    // writes the change the operator made to it, and only when the box was changed.
    QVariant m_shownCount;
    QString m_shownCountText;
    bool m_sellPriceInstead = false;
    int m_updating = 0;
    bool m_text21LF = false;
    std::array<bool, 4> m_owns{};
    bool m_gridShown = false;
    InterlockHold m_gridFlag; // flag 1 while the grid is shown
    InterlockHold m_editFlag; // flag 1 while a record is added or edited
    bool m_findMode = false;
    bool m_browseDirty = false;
    bool m_linksFilled = false;
    bool m_selectionFollows = false;

    QString m_combo1Status; // group of the last item stored
    QString m_combo2Temp;   // price category of the last item added
    QString m_tempSupplier; // supplier of the last item added
    QVariantMap m_held;     // entries held for Repeat Previous
    bool m_previousItemHeld = false;

    QString m_sortField = QStringLiteral("Group");
    QString m_queryField = QStringLiteral("Item");
    QString m_findField = QStringLiteral("Item");
    int m_listCaption = 641;
    QString m_lastCount;
    QFileSystemModel* m_dirs = nullptr;
    InventoryGridModel* m_gridModel = nullptr;
    SupplierOrder* m_order = nullptr;
    HelpTooltips* m_tooltips = nullptr;
};

} // namespace qv
