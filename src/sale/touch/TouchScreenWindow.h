#pragma once

#include "sale/touch/ItemButtonPanel.h"
#include "sale/touch/TouchScreen.h"

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QGroupBox;
class QStandardItemModel;
class QTimer;
class QToolButton;

namespace qv {

class ItemButtons;
class ItemQuery;
class PageWalk;
class SelectItemChooser;
class Sound;
class StatusBar;

// A command button with a back colour and a text colour of its own, and a caption kept
// exactly as given: an "&" in an item name or a group title is shown, not taken for a
// keyboard mnemonic.
class ColourButton : public QPushButton
{
    Q_OBJECT
public:
    ColourButton(const QString& name, QWidget* parent);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

    // An invalid colour means the window's own default colour.
    QColor backColour() const { return m_back; }
    QColor textColour() const { return m_text; }
    void setBackColour(const QColor& colour);
    void setTextColour(const QColor& colour);

private:
    void restyle();
    QString m_caption;
    QColor m_back;
    QColor m_text;
};

// The picture of an item position: laid over its button on the colour screens, lying
// beneath it on the plain ones. A click on it is a click on its button.
class ItemPicture : public QLabel
{
    Q_OBJECT
public:
    ItemPicture(const QString& name, QWidget* parent);
    bool hasPicture() const;
    // Shows the picture in the file; a file that cannot be read keeps what was shown.
    void loadPicture(const QString& path);
    // True while the picture lies in front of its button.
    bool inFront() const { return m_inFront; }
    void bringToFront();
    void sendBehind();

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_inFront = false;
};

// What the four touch screens share: everything but the dress of their item and group
// buttons and the geometry of the two layouts. The colour screens (ColourTouchScreen:
// `Touch2`, `Touch2LB`) colour their buttons and lay pictures over them; the plain ones
// (PlainTouchScreen: `Touch1`, `Touch1LB`) show captions only and show a picture by hiding
// its button. The standard layout has 62 item and 20 group buttons, the large-button
// layout 24 and 10.
//
// The window is thin: the item query, the item buttons' fill and sale, the page walks and
// the barcode lookup are the plain classes beside it (ItemQuery, ItemButtons, PageWalk,
// LookUpEntryCode); the window implements ItemButtonPanel so that they can dress its
// buttons, and forwards its members of the same names to them.
class TouchScreenWindow : public TouchScreen, public ItemButtonPanel
{
    Q_OBJECT
public:
    // Geometry in twips of the 9600 x 7200 design. Item buttons fill the cells of the item
    // area row by row from its first cell (120, 240), slot 0 first; the cell after the
    // last item button holds Done (`Command83`). Group button k (`Command60` + k) stands in
    // column k / 2 of the group band, at Top 120 for even k and 480 for odd k.
    struct Layout
    {
        int itemButtons = 62;
        int itemColumns = 7;
        // Buttons fill their pitch and meet edge to edge: none lies over its neighbour.
        QSizeF itemSize{1200, 600};
        QSizeF itemPitch{1200, 600};
        int groupButtons = 20;
        QSizeF groupSize{600, 360};
        double groupPitch = 600;
    };
    // The standard layout (62 item buttons, 20 group buttons) and the large-button one
    // (24 and 10).
    static Layout standardLayout();
    static Layout largeButtonLayout();

    TouchScreenWindow(App& app, const Layout& layout, const QString& name);
    ~TouchScreenWindow() override;

    // ---- Window events ------------------------------------------------------------------
    void Form_Load() override;
    // ActivateTouchScreen.
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;
    // Another window took the operator: the help panel goes.
    void Form_Deactivate();

    // ---- The common member interface ------------------------------------------------------
    void SelectFirstGroup() override;
    void LoadSelectedTable() override;
    void MenuCaptionsModule1() override;
    void MenuCaptionsModule2() override;
    void Command100_Click() override;
    void Command83_Click() override;
    void ToggleTransManagerMode() override;
    void ToggleSaleGrid() override;
    void ShowMainMenu() override;
    void ShowTransactionManager() override;
    void ShowNonInventoryItems() override;
    void SwitchToStockSelector() override;
    void SwitchToSalesSchedule() override;
    void OpenCashDrawer() override;
    void ShiftGrid() override;
    void Form1DBGrid1ColumnsStuff() override;
    void ScannerF1() override;
    void LoadSelectedTableNext() override;
    void LoadSelectedTablePrevious() override;
    // Every picture emptied or put away, every item button shown: the dress of the screen.
    void RemovePictures() override = 0;
    void TSItemFontNames() override;
    void TSGroupsFontNames() override;
    void TurnGroupBoldsOff() override;
    void BlankAllButtons() override;
    void ClearFormItems() override;
    void RefreshSaleGrid() override;
    void showStoredSaleLine(const QVariantMap& storedRow) override;

    // ---- Activation, status bar, help panel ------------------------------------------------
    void ActivateTouchScreen();
    void RefreshStatusBar();
    void ShowWizardPanel();
    // The page arrows of the paged item buttons call it after a page; it does nothing.
    void UpdateTouchscreenToolTips() {}

    // ---- Buttons by their control number ---------------------------------------------------
    // The Click of `Command<number>`: an item button, a group button, Done, Auto/Man, Grid,
    // the arrows, the page button or the hidden default button. A number this layout has
    // no button for does nothing.
    void CommandClick(int number);
    // The Click of the item button in a slot (and of the picture over it).
    virtual void ItemButtonClick(int slot);
    // The Click of group button `Command60` + k.
    void GroupButtonClick(int k);
    void Command87_Click(); // previous page of the group
    void Command88_Click(); // next page of the group
    // The hidden default button: the barcode and stock-number lookup of `Text18`.
    void Command101_Click();

    // Function keys (the window sees them before its controls). True when handled.
    bool KeyDown(int key);
    // F6: the next price level, the page reloaded at it, the level flashed.
    void NextPriceLevel();

    // ---- Picture buttons ------------------------------------------------------------------
    void Image4_Click(); // exit
    void Image10_Click(); // calculator

    // ---- "Select Item" chooser -------------------------------------------------------------
    bool chooserOpen() const;

    // ---- What the window is made of -----------------------------------------------------
    bool largeButtons() const { return m_layout.groupButtons <= 10; }
    const Layout& layout() const { return m_layout; }
    int groupButtonCount() const { return m_layout.groupButtons; }
    ColourButton* itemButton(int slot) const;
    ItemPicture* itemPicture(int slot) const;
    // `Command60` + k; null for a k this layout has no button for.
    ColourButton* groupButton(int k) const;
    // Any command button of the window by its control number; null when it has none.
    QPushButton* commandButton(int number) const;
    ItemQuery& Data1() const { return *m_query; }
    QStandardItemModel* Data2() const { return m_saleLines; }
    StatusBar* StatusBar1 = nullptr;
    qint16 Form1Load = 0;

    QFrame* Frame1 = nullptr;    // group band
    QFrame* Frame2 = nullptr;    // calculator, drawer, non-inventory
    QFrame* Frame3 = nullptr;    // item area
    QGroupBox* Frame4 = nullptr; // "Mode"
    QFrame* Frame5 = nullptr;    // entry and totals
    QFrame* Frame6 = nullptr;    // page arrows
    SelectItemChooser* Chooser = nullptr;
    QGroupBox* Frame7 = nullptr; // "Select Item", the chooser's frame
    QFrame* Frame8 = nullptr;    // price-level flash
    QGroupBox* Frame9 = nullptr; // "Login"
    QGroupBox* Frame10 = nullptr; // "Menu"
    QLabel* Label1 = nullptr;    // "Excl tax"
    QLabel* Label2 = nullptr;    // "Incl tax"
    QLabel* Label3 = nullptr;    // the price level flashed
    QLineEdit* SelectName = nullptr;
    QPushButton* SelectFirst = nullptr;
    QPushButton* SelectPrevious = nullptr;
    QPushButton* SelectNext = nullptr;
    QPushButton* SelectLast = nullptr;
    QPushButton* SelectOK = nullptr;
    QPushButton* Command85 = nullptr;  // Grid
    QPushButton* Command87 = nullptr;  // previous page
    QPushButton* Command88 = nullptr;  // next page
    QPushButton* Command101 = nullptr; // hidden default button
    QToolButton* Image2 = nullptr;  // open drawer
    QToolButton* Image4 = nullptr;  // exit
    QToolButton* Image5 = nullptr;  // non-inventory items
    QToolButton* Image6 = nullptr;  // Main Menu
    QToolButton* Image10 = nullptr; // calculator
    QToolButton* Image12 = nullptr; // Sales Schedule
    QToolButton* Image13 = nullptr; // Stock Selector
    QToolButton* Image15 = nullptr; // log in (transaction manager)
    QTimer* Timer1 = nullptr;

    // The orderly exit of the program, run by the exit picture's Yes; unset, ExitProgram.
    std::function<void()> exitProgram;

    // ---- ItemButtonPanel ---------------------------------------------------------------
    int itemButtonCount() const override { return m_layout.itemButtons; }
    QString itemCaption(int slot) const override;
    void setItemCaption(int slot, const QString& caption) override;
    void setItemTooltip(int slot, const QString& tooltip) override;
    void setPictureTooltip(int slot, const QString& tooltip) override;
    // How a button shows its item (colours, picture) is the screen's own.
    void setItemLook(int slot, const ItemButtonLook& look) override = 0;
    void setPreviousPageEnabled(bool enabled) override;
    void setNextPageEnabled(bool enabled) override;
    void setScreenCaption(const QString& caption) override;
    void setBusyPointer(bool busy) override;
    void beep() override;

public slots:
    // The members under the names other windows call them by.
    void Command60_Click() { SelectFirstGroup(); }
    void Command84_Click() { ToggleTransManagerMode(); }
    void Command85_Click() { ToggleSaleGrid(); }
    void Image6_Click() { ShowMainMenu(); }
    void Image15_Click() { ShowTransactionManager(); }
    void Image5_Click() { ShowNonInventoryItems(); }
    void Image13_Click() { SwitchToStockSelector(); }
    void Image12_Click() { SwitchToSalesSchedule(); }
    void Image2_Click() { OpenCashDrawer(); }

protected:
    // 1 for the plain screens, 0 for the colour ones: `MonoTouchScreen` at load.
    virtual qint16 monoTouchScreen() const = 0;
    // The captions of a group page (titles from `firstTitle` on); page 1 also sets the
    // group buttons' font name. The colour screens colour the buttons after.
    virtual void applyGroupPage(int firstTitle, bool pageOne);
    ItemButtons& itemButtons() const { return *m_buttons; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Another window taking the operator disables or hides this one: that is its
    // deactivation.
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    // The frames of buildControls, in the order it builds them.
    void buildItemArea();
    void buildGroupBand();
    void buildPageArrows();
    void buildEntryFrame();
    void buildPictureColumn();
    void buildGridAndHelp();
    void buildStatusBar();
    void applyLanguageTexts();
    // A key or picture whose window is not built yet: message 1284, the entry box keeps
    // the keyboard.
    void notAvailableYet();
    void pause(int ms);
    void placeGrid(double top, double left, double height, double width);
    double gridTop() const;
    Form* activeScreen();

    Layout m_layout;
    std::vector<ColourButton*> m_itemButtons;
    std::vector<ItemPicture*> m_pictures;
    std::vector<ColourButton*> m_groupButtons;
    std::unique_ptr<ItemQuery> m_query;
    std::unique_ptr<ItemButtons> m_buttons;
    std::unique_ptr<PageWalk> m_pages;
    QStandardItemModel* m_saleLines = nullptr;
    Sound* m_sound = nullptr;
    std::optional<double> m_gridTop; // twips, as the grid was last placed
    bool m_lookingUp = false;
};

} // namespace qv
