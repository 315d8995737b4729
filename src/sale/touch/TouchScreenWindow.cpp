/*
 * Runs the touch sale screen, turning presses, keys and entered codes into page loads, sale lines
 * and changes of window. A group press chooses a group in the page walk and loads its items; an
 * item press or a code that is found fills the current item and then goes to SaleLine::sell. Item
 * buttons, page walk and code lookup work on the same item query, so while a lookup waits in the
 * chooser, a second lookup, the function keys and unloading are held off. Mode, price level,
 * totals and the set-up flags live in RuntimeState, and activation brings the controls back in
 * line with them.
 */
#include "sale/touch/TouchScreenWindow.h"

#include "printing/CashDrawer.h"
#include "core/ExitProgram.h"
#include "core/GroupTitles.h"
#include "core/NumericGuards.h"
#include "core/ScreenScaling.h"
#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/ports/ProgramWindows.h"
#include "core/ports/TillWindow.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/Sound.h"
#include "printing/TransactionPrinting.h"
#include "sale/items/Form55.h"
#include "sale/items/SaleLine.h"
#include "sale/items/Form56.h"
#include "sale/items/PriceComputer.h"
#include "sale/schedule/ScheduleSaleMode.h"
#include "sale/selector/Form4.h"
#include "sale/tools/Calculator.h"
#include "sale/tools/Form15.h"
#include "sale/tools/SaleLinesGrid.h"
#include "sale/tools/SaleScreenExit.h"
#include "sale/tools/SelectItemChooser.h"
#include "sale/touch/ItemButtonRecord.h"
#include "sale/touch/ItemButtons.h"
#include "sale/touch/ItemQuery.h"
#include "sale/touch/PageWalk.h"
#include "sale/touch/ScannedItem.h"
#include "sale/touch/StatusBar.h"
#include "core/ports/GroupEditorWindow.h"
#include "core/ports/MainMenu.h"
#include "core/data/Ports.h"
#include "core/ports/TransactionManager.h"
#include "sale/items/LineDefaults.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <exception>

namespace qv {

namespace {

// Number of the language texts of the four price levels, in the order F6 steps them.
constexpr int kPriceLevelTexts[] = {869, 870, 871, 740};

} // namespace

// ---- ---------------------------------------------------------------

TouchScreenWindow::TouchScreenWindow(App& app, const Layout& layout, const QString& name)
    : TouchScreen(app)
    , m_layout(layout)
{
    setObjectName(name);
    // The order follows the references handed on: the item buttons need the query, and the page
    // walk needs the query and the item buttons.
    m_query = std::make_unique<ItemQuery>(app);
    m_buttons = std::make_unique<ItemButtons>(app, *m_query, *this);
    m_pages = std::make_unique<PageWalk>(app, *m_query, *this, *m_buttons);
    m_sound = new Sound(app.dataFolder(), this);
    buildControls();
    // The program is left through the exit pictures, never through the close box.
    refuseCloseBox();
    setProperty("fillsScreen", true);
}

// Defined here because deleting through a unique_ptr needs the complete type, and the headers of
// the held classes are included in this file.
TouchScreenWindow::~TouchScreenWindow() = default;

// ---- Controls by number ------------------------------------------------------------------------

ColourButton* TouchScreenWindow::itemButton(int slot) const
{
    // Slots count from 0. One the layout has no button for gives null, which the caption and
    // tooltip members below pass over.
    if (slot < 0 || slot >= int(m_itemButtons.size()))
        return nullptr;
    return m_itemButtons[size_t(slot)];
}

ItemPicture* TouchScreenWindow::itemPicture(int slot) const
{
    if (slot < 0 || slot >= int(m_pictures.size()))
        return nullptr;
    return m_pictures[size_t(slot)];
}

ColourButton* TouchScreenWindow::groupButton(int k) const
{
    if (k < 0 || k >= int(m_groupButtons.size()))
        return nullptr;
    return m_groupButtons[size_t(k)];
}

QPushButton* TouchScreenWindow::commandButton(int number) const
{
    // Item numbers are tried first; slotOfButton gives a negative slot for a number that is none.
    // Then 60 to 79 become group index 0 to 19, so 75 asks for groupButton(15), which is null on a
    // screen with ten group buttons.
    const int slot = slotOfButton(number);
    if (slot >= 0)
        return itemButton(slot);
    if (number >= 60 && number <= 79)
        return groupButton(number - 60);
    switch (number) {
    case 83: return Command83;
    case 84: return Command84;
    case 85: return Command85;
    case 87: return Command87;
    case 88: return Command88;
    case 100: return Command100;
    case 101: return Command101;
    default: return nullptr;
    }
}

void TouchScreenWindow::CommandClick(int number)
{
    const int slot = slotOfButton(number);
    // A number that belongs to an item slot ends here even where this layout lacks the button, so
    // it cannot go on to the group or command numbers. Group numbers are treated the same way
    // below.
    if (slot >= 0) {
        if (itemButton(slot))
            ItemButtonClick(slot);
        return;
    }
    if (number >= 60 && number <= 79) {
        if (groupButton(number - 60))
            GroupButtonClick(number - 60);
        return;
    }
    switch (number) {
    case 83: Command83_Click(); break;
    case 84: ToggleTransManagerMode(); break;
    case 85: ToggleSaleGrid(); break;
    case 87: Command87_Click(); break;
    case 88: Command88_Click(); break;
    case 100: Command100_Click(); break;
    case 101: Command101_Click(); break;
    default: break;
    }
}

Form* TouchScreenWindow::activeScreen()
{
    // Falls back to this window while no touch screen is registered as the active one, so callers
    // need no null test.
    if (Form* f = app().state().ActiveTouchScreen.data())
        return f;
    return this;
}

// ---- ItemButtonPanel -------------------------------------------------------------------------

QString TouchScreenWindow::itemCaption(int slot) const
{
    const ColourButton* b = itemButton(slot);
    return b ? b->caption() : QString();
}

void TouchScreenWindow::setItemCaption(int slot, const QString& caption)
{
    if (ColourButton* b = itemButton(slot))
        b->setCaption(caption);
}

void TouchScreenWindow::setItemTooltip(int slot, const QString& tooltip)
{
    if (ColourButton* b = itemButton(slot))
        b->setToolTip(tooltip);
}

void TouchScreenWindow::setPictureTooltip(int slot, const QString& tooltip)
{
    if (ItemPicture* p = itemPicture(slot))
        p->setToolTip(tooltip);
}

void TouchScreenWindow::setPreviousPageEnabled(bool enabled)
{
    Command87->setEnabled(enabled);
}

void TouchScreenWindow::setNextPageEnabled(bool enabled)
{
    Command88->setEnabled(enabled);
}

void TouchScreenWindow::setScreenCaption(const QString& caption)
{
    setWindowTitle(caption);
    // The caption names the price level the page is loaded at; the status bar's
    // transaction set, when it is up, names the same level, however the level changed.
    if (transactionSetShown(app(), *StatusBar1))
        ShowTransactionSet(app(), *StatusBar1);
}

void TouchScreenWindow::setBusyPointer(bool busy)
{
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void TouchScreenWindow::beep()
{
    Sound::beep();
}

// ---- Window events -----------------------------------------------------------------------------

void TouchScreenWindow::Form_Load()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.MonoTouchScreen = monoTouchScreen();
    step([&] { ScaleFormToScreen(a, *this); });
    if (s.LanguageIsDefault != 1)
        applyLanguageTexts();
    // Marks the first activation as still to come. ActivateTouchScreen then fills the group
    // captions, loads the first page when stock levels are off, and clears the mark.
    Form1Load = 1;
    // The item query and the sale lines find their files by the data-path rule
    // (remote stock or open-sale table when the settings say so) each time they read.
    unloadWindow(a, ProgramWindow::Networking);
    step([&] {
        if (Form55* pc = a.loadedForm<Form55>())
            pc->PlacePriceComputer();
        // Text 27 stands for Auto and 68 for Man. ToggleTransManagerMode reads the mode back from
        // this caption, so it must hold one of these two texts in the current language.
        Command84->setText(a.text(LineDefaults::autoEntryMode(a) ? 27 : 68));
    });
    step([&] {
        const double scale = a.settings().number(QStringLiteral("ScreenLayoutScale"));
        // Compared with a small tolerance, since the stored scale is a floating-point number. A
        // scale of 1.25 gives 500; one that is not listed, such as 1.4, gives 880.
        auto is = [scale](double v) { return std::abs(scale - v) < 1e-6; };
        s.PreviewPageBottom = is(1) ? 380 : is(1.25) ? 500 : is(1.6) ? 630 : is(1.8) ? 750 : 880;
    });
    unloadWindow(a, ProgramWindow::Printing1);
    // Written once here so that the clock panel has a time from the start and does not depend on
    // the timer's first tick.
    StatusBar1->setPanelText(6, clockPanelText(app(), QDateTime::currentDateTime()));
    Timer1->start();
}

void TouchScreenWindow::Form_Activate()
{
    ActivateTouchScreen();
}

void TouchScreenWindow::Form_Unload(bool& cancel)
{
    // A lookup waiting in the chooser still uses this window's item query.
    if (chooserOpen()) {
        cancel = true;
        return;
    }
    // The flag outlives the window. Left at 1, it would make the next window's activation skip the
    // font sizes, and its buttons would keep the sizes they were built with.
    app().state().TouchFontsApplied = 0;
    Timer1->stop();
}

void TouchScreenWindow::Form_Deactivate()
{
    Frame1000->hide();
}

void TouchScreenWindow::hideEvent(QHideEvent* event)
{
    TouchScreen::hideEvent(event);
    Form_Deactivate();
}

void TouchScreenWindow::changeEvent(QEvent* event)
{
    TouchScreen::changeEvent(event);
    // Done, the Main Menu and the transaction manager disable this window without hiding it, so no
    // hide event comes and the help panel is taken away here. The event is also sent on enabling,
    // hence the second test.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        Form_Deactivate();
}

bool TouchScreenWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Only notes the focus for other code to read; returning false lets the box handle the event
    // as usual.
    if (watched == Text18) {
        if (type == QEvent::FocusIn)
            app().state().EntryBoxHasFocus = 1;
        else if (type == QEvent::FocusOut)
            app().state().EntryBoxHasFocus = 0;
        return false;
    }
    if (type == QEvent::Enter || type == QEvent::ToolTip) {
        // Item tooltips follow the pointer whatever the help-tooltips switch says (the
        // help texts of Auto/Man, Grid and the grid are HelpTooltips').
        for (int slot = 0; slot < int(m_itemButtons.size()); ++slot) {
            // The filter runs before the button or picture sees the event and returns false, so
            // the widget still gets it after MouseOverButton or MouseOverPicture has run.
            if (watched == m_itemButtons[size_t(slot)]) {
                m_buttons->MouseOverButton(slot);
                return false;
            }
            if (watched == m_pictures[size_t(slot)]) {
                m_buttons->MouseOverPicture(slot);
                return false;
            }
        }
        return false;
    }
    // A table view receives its mouse events on the viewport, so the release is watched there.
    // Each release moves the grid to its other place, and the event still goes on to the table.
    if (watched == DBGrid1->viewport() && type == QEvent::MouseButtonRelease) {
        ShiftGrid();
        return false;
    }
    return TouchScreen::eventFilter(watched, event);
}

void TouchScreenWindow::keyPressEvent(QKeyEvent* event)
{
    // Function keys are tried first. KeyDown declines all of them while the chooser is open, and
    // they then go on to the base class, whereas Enter is still handled below.
    if (KeyDown(event->key())) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter presses the default button; while the chooser waits it confirms the choice.
        if (chooserOpen())
            SelectOK->click();
        else
            Command101->click();
        event->accept();
        return;
    }
    TouchScreen::keyPressEvent(event);
}

bool TouchScreenWindow::KeyDown(int key)
{
    // The waiting lookup still stands on a record of the shared item query. F6, for one, would
    // load a page through that same query, and other keys would leave the screen.
    if (chooserOpen())
        return false;
    // The keys marked `active` act on the touch screen now in force, which need not be this
    // window; where the active form is no TouchScreen, this one takes them. F6, F11 and F12 are
    // handled by this window itself.
    auto* active = qobject_cast<TouchScreen*>(activeScreen());
    if (!active)
        active = this;
    switch (key) {
    case Qt::Key_F2: PrintOrder(app()); return true;
    case Qt::Key_F4: active->ShowMainMenu(); return true;
    case Qt::Key_F5: active->ShowTransactionManager(); return true;
    case Qt::Key_F6: NextPriceLevel(); return true;
    case Qt::Key_F8: active->OpenCashDrawer(); return true;
    case Qt::Key_F9: active->ShowNonInventoryItems(); return true;
    case Qt::Key_F10: active->SwitchToStockSelector(); return true;
    case Qt::Key_F11: SwitchToSalesSchedule(); return true;
    case Qt::Key_F12: Command83_Click(); return true;
    default: return false;
    }
}

void TouchScreenWindow::pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // Painting and timers go on during the wait, but mouse and key events are held back until the
    // loop has ended, so no press can start another action in the middle of the caller.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// ---- Activation --------------------------------------------------------------------------------

void TouchScreenWindow::ActivateTouchScreen()
{
    App& a = app();
    RuntimeState& s = a.state();

    // This swaps the two sets of panels 1 to 5, so each activation leaves the bar showing the
    // other one.
    RefreshStatusBar();
    ShowWizardPanel();
    // isHidden tells whether the grid itself was hidden. isVisible would also be false while the
    // window around it is not yet on the screen, and the lines would then not be read.
    if (!DBGrid1->isHidden()) {
        step([&] {
            RefreshSaleGrid();
            Form1DBGrid1ColumnsStuff();
        });
    }
    unloadWindow(a, ProgramWindow::TransactionDetails);
    if (s.TransactionCompleted == 1)
        step([&] { RefreshSaleGrid(); });
    if (s.SpeedLevel == a.text(413)) {
        for (ProgramWindow window : salePreferencePages())
            unloadWindow(a, window);
        unloadWindow(a, ProgramWindow::MainMenu);
    }
    {
        QPalette p = Text18->palette();
        p.setColor(QPalette::Base, Qt::white);
        Text18->setPalette(p);
        Text18->repaint();
    }
    Text17->setText(formatMoney(a, s.RunningExclTax));
    Text16->setText(formatMoney(a, s.RunningTotal));
    s.TransCompleteShown = 0;
    s.TransDetailsOpen = 0;

    step([&] {
        // Caption and TransManagerMode are both taken from the stored mode, so a change made in
        // another window shows as soon as this screen is active again.
        const bool autoMode = LineDefaults::autoEntryMode(a);
        Command84->setText(a.text(autoMode ? 27 : 68));
        s.TransManagerMode = autoMode ? QStringLiteral("Auto") : QStringLiteral("Man");
        // Auto mode without display time parks the Price Computer out of sight (one that a
        // line built; an unseen line builds none).
        if (Form55* pc = a.loadedForm<Form55>())
            pc->PlacePriceComputer();
    });
    s.PriceComputerAuto = 0;

    // Font sizes are applied once for each loaded window; Form_Unload clears the flag.
    if (s.TouchFontsApplied == 0) {
        const auto size = [&](const QString& setting) -> std::optional<double> {
            bool ok = false;
            const double v = a.settings().text(setting).trimmed().toDouble(&ok);
            // Text that is no number, zero, a negative size or one above 400 gives no size, and
            // the buttons keep their font. `!(v > 0)` also turns away NaN, which `v <= 0` would
            // let through. "12.5" gives 12.5.
            if (!ok || !(v > 0) || v > 400)
                return std::nullopt;
            return v;
        };
        if (const auto itemSize = size(QStringLiteral("ItemButtonFontSize"))) {
            for (ColourButton* b : m_itemButtons) {
                QFont f = b->font();
                f.setPointSizeF(*itemSize);
                b->setFont(f);
            }
        }
        if (const auto groupSize = size(QStringLiteral("GroupButtonFontSize"))) {
            for (ColourButton* b : m_groupButtons) {
                QFont f = b->font();
                f.setPointSizeF(*groupSize);
                b->setFont(f);
            }
        }
        s.TouchFontsApplied = 1;
    }

    // With stock levels on, the page is loaded again at each activation while SaleScreenMode is 1,
    // which keeps the counts on the buttons current. With them off, it is loaded in the Form1Load
    // branch below, at the first activation.
    const bool levelsOn = a.settings().flag(QStringLiteral("InventoryLevelsOn"));
    if (levelsOn && s.SaleScreenMode == 1)
        LoadSelectedTable();
    // What follows is set-up work. The flag is set at the very end, and later activations stop
    // here as long as it stays 1.
    if (s.TouchScreenSetUpDone == 1)
        return;

    // The first full activation of the run.
    if (Form1Load == 1) {
        // An active group editor fills the captions itself. Otherwise the caption of Command100
        // tells which group page is up, and that page's titles are written.
        if (GroupEditorWindow* groups = asGroupEditor(s.ActiveGroupsForm.data())) {
            groups->MenuCaptions();
        } else if (Command100->text() == QLatin1String("&2")) {
            MenuCaptionsModule2();
        } else {
            MenuCaptionsModule1();
        }
        if (!levelsOn)
            LoadSelectedTable();
        Form1Load = 0;
    }
    // Unloaded after its MenuCaptions call above, which needs the form still there.
    if (Form* groups = s.ActiveGroupsForm.data())
        a.unload(*groups);
    if (Form* screen = s.ActiveTouchScreen.data())
        screen->repaint();
    s.CurrencySymbol = a.settings().text(QStringLiteral("CurrencyPrefix"));
    showTillOnFirstSaleScreen(a, *this, Text18);
    s.SaleScreenReturnedFlag = 0;
    Text18->setFocus();
    s.TouchScreenSetUpDone = 1;
}

void TouchScreenWindow::RefreshStatusBar()
{
    qv::RefreshStatusBar(app(), *StatusBar1);
}

void TouchScreenWindow::ShowWizardPanel()
{
    auto* panel = qobject_cast<WizardPanel*>(Frame1000);
    if (!panel)
        return;
    App& a = app();
    // Topics 1604, 1605 and 1632 end the wizard when the touch screen is reached.
    qv::ShowWizardPanel(
        a, *panel, [&a](const QString& topic) { return wizardTopicEndsAtTouchScreen(a, topic); },
        [&a](const QString& topic, int step) { return wizardPanelText(a, topic, step); });
}

// ---- Group pages -------------------------------------------------------------------------------

void TouchScreenWindow::GroupButtonClick(int k)
{
    App& a = app();
    RuntimeState& s = a.state();
    ColourButton* pressed = groupButton(k);
    if (!pressed)
        return;
    RemovePictures();
    // Bold is taken off every group button before the pressed one gets it, so exactly one button
    // is marked as the current group.
    TurnGroupBoldsOff();
    {
        QFont f = pressed->font();
        f.setBold(true);
        pressed->setFont(f);
    }
    // Stays empty when the number worked out from button and page lies outside the title list.
    // ChooseGroup is called all the same and has to deal with a missing title. Title numbers start
    // at 1 and the list at 0, hence the n - 1.
    std::optional<QString> title;
    step([&] {
        const int n = PageWalk::groupTitleNumber(60 + k, Command100->text(), largeButtons());
        if (n >= 1 && n <= int(s.GroupTitles.size()))
            title = s.GroupTitles[size_t(n - 1)];
    });
    m_pages->ChooseGroup(title);
    if (k == 0) {
        if (Form* groups = s.ActiveGroupsForm.data())
            step([&] { a.unload(*groups); });
    }
    step([&] { LoadSelectedTable(); });
    // The scanner types into whatever has the focus, so each group press gives it back to the
    // entry box.
    Text18->setFocus();
}

void TouchScreenWindow::SelectFirstGroup()
{
    GroupButtonClick(0);
}

void TouchScreenWindow::Command100_Click()
{
    // The caption names the page now shown, so "&2" means that this press returns to page 1. It
    // must be changed before SelectFirstGroup runs, because GroupButtonClick works out the title
    // number from it.
    if (Command100->text() == QLatin1String("&2")) {
        MenuCaptionsModule1();
        Command100->setText(QStringLiteral("&1"));
    } else {
        MenuCaptionsModule2();
        Command100->setText(QStringLiteral("&2"));
    }
    SelectFirstGroup();
    Text18->setFocus();
}

void TouchScreenWindow::applyGroupPage(int firstTitle, bool pageOne)
{
    const RuntimeState& s = app().state();
    if (pageOne)
        TSGroupsFontNames();
    const int count = int(m_groupButtons.size());
    for (int k = 0; k < count; ++k) {
        // With ten group buttons, page 2 starts at title 11, so button k = 3 takes index 11 - 1 +
        // 3 = 13, which is title 14. A button whose title lies past the end of the list keeps its
        // old caption.
        const size_t i = size_t(firstTitle - 1 + k);
        if (i < s.GroupTitles.size())
            m_groupButtons[size_t(k)]->setCaption(s.GroupTitles[i]);
    }
}

void TouchScreenWindow::MenuCaptionsModule1()
{
    applyGroupPage(1, true);
}

void TouchScreenWindow::MenuCaptionsModule2()
{
    applyGroupPage(int(m_groupButtons.size()) + 1, false);
}

void TouchScreenWindow::TSGroupsFontNames()
{
    const QString family = app().state().TouchScreenFont;
    // Without a chosen font the buttons keep their own. Otherwise the family alone is replaced in
    // a copy of each button's font, so size and bold stay as they were; the item buttons below are
    // treated likewise.
    if (family.isEmpty())
        return;
    for (ColourButton* b : m_groupButtons) {
        QFont f = b->font();
        f.setFamily(family);
        b->setFont(f);
    }
}

void TouchScreenWindow::TSItemFontNames()
{
    const QString family = app().state().TouchScreenFont;
    if (family.isEmpty())
        return;
    for (ColourButton* b : m_itemButtons) {
        QFont f = b->font();
        f.setFamily(family);
        b->setFont(f);
    }
}

void TouchScreenWindow::TurnGroupBoldsOff()
{
    for (ColourButton* b : m_groupButtons) {
        QFont f = b->font();
        f.setBold(false);
        b->setFont(f);
    }
}

void TouchScreenWindow::BlankAllButtons()
{
    m_pages->BlankAllButtons();
}

void TouchScreenWindow::ClearFormItems()
{
    m_pages->ClearFormItems();
}

void TouchScreenWindow::LoadSelectedTable()
{
    step([&] { TSItemFontNames(); });
    m_pages->LoadSelectedTable();
}

void TouchScreenWindow::LoadSelectedTableNext()
{
    m_pages->LoadSelectedTableNext();
}

void TouchScreenWindow::LoadSelectedTablePrevious()
{
    m_pages->LoadSelectedTablePrevious();
}

void TouchScreenWindow::Command87_Click()
{
    m_pages->Command87_Click();
    // Comes after the page walk, when the new page is in place.
    UpdateTouchscreenToolTips();
}

void TouchScreenWindow::Command88_Click()
{
    m_pages->Command88_Click();
    UpdateTouchscreenToolTips();
}

// ---- Item buttons and the entry box ------------------------------------------------------------

void TouchScreenWindow::ItemButtonClick(int slot)
{
    if (!itemButton(slot))
        return;
    // ShowPriceComputer is the one answer that leads on to a sale; after any other the press ends
    // here.
    if (m_buttons->Click(slot) == ItemButtons::Next::ShowPriceComputer)
        SaleLine::sell(app());
}

void TouchScreenWindow::ScannerF1()
{
    qv::ScannerF1(app(), *m_query);
}

void TouchScreenWindow::Command101_Click()
{
    // The chooser waits inside the lookup while events are still handled, so a second Enter can
    // arrive before the first call has returned. A nested lookup would move the query away from
    // the record the first one stands on.
    if (m_lookingUp || chooserOpen())
        return;
    // Clears the flag on each way out, an exception included; otherwise one failed lookup would
    // block the entry box for good. The flag also covers the sale started below.
    const QScopedValueRollback<bool> reset(m_lookingUp, true);

    App& a = app();
    EntryCodeHooks hooks;
    hooks.chooseItem = [this](SelectItemChoice& choice) {
        // These are the parts of the screen handed to the chooser to be disabled while it waits.
        // The list is written by hand, so a new control that must not be pressed meanwhile has to
        // be added to it.
        Chooser->run(choice, {Frame1, Frame2, Frame3, Frame4, Frame10, Frame5, Frame6, Command83, Command85, Command84,
                              Image4, DBGrid1});
    };
    // A copy taken before the lookup: when the hook below switches the mode, the button's caption
    // changes but this value does not.
    hooks.autoManCaption = Command84->text();
    hooks.toggleTransManagerMode = [this] { ToggleTransManagerMode(); };

    const LookUpResult result = LookUpEntryCode(a, *m_query, Text18->text(), hooks);
    switch (result) {
    case LookUpResult::Nothing:
        Frame7->hide();
        unsetCursor();
        break;
    case LookUpResult::NotFound:
        Text18->setFocus();
        Text18->selectAll();
        holdFailedCode(Text18);
        unsetCursor();
        break;
    case LookUpResult::ShowPriceComputer: {
        setCursor(Qt::WaitCursor);
        Frame7->hide();
        // The entry box and the totals are written before the line opens, as they were when
        // the Price Computer's opening followed the lookup's event.
        Text17->setText(formatMoney(a, a.state().RunningExclTax));
        Text16->setText(formatMoney(a, a.state().RunningTotal));
        Text18->clear();
        SaleLine::sell(a);
        unsetCursor();
        break;
    }
    }
}

// ---- "Select Item" chooser ---------------------------------------------------------------------

bool TouchScreenWindow::chooserOpen() const
{
    return Chooser->open();
}

// ---- Function keys and mode -------------------------------------------------------------------

void TouchScreenWindow::NextPriceLevel()
{
    App& a = app();
    // The Main Menu keeps the station's price group in its box and stores it when it goes.
    unloadWindow(a, ProgramWindow::MainMenu);
    Settings& settings = a.settings();
    // Read after the Main Menu has gone, so that the value includes what the menu stored on
    // leaving and the menu cannot later write over the level stored below.
    QString level = settings.text(QStringLiteral("StationPriceGroup"));
    const int n = int(std::size(kPriceLevelTexts));
    // The step goes from the level in force, the one the screen shows: the station's
    // record may hold another, chosen in the Main Menu's box and left there without Close.
    const auto isLevel = [&](const QString& text) {
        for (int number : kPriceLevelTexts)
            if (text == a.text(number))
                return true;
        return false;
    };
    // The level in force replaces the stored one only when both are among the four. A stored text
    // outside them finds no match in the loop, so nothing is stepped or stored and the page is
    // loaded with that text.
    if (isLevel(level) && isLevel(a.state().CurrentPriceGroup))
        level = a.state().CurrentPriceGroup;
    for (int i = 0; i < n; ++i) {
        if (level == a.text(kPriceLevelTexts[i])) {
            // The remainder leads from the last level back to the first: i = 3 gives (3 + 1) % 4 =
            // 0. The break below is needed because `level` now equals the next entry, which the
            // loop would match and step again.
            level = a.text(kPriceLevelTexts[(i + 1) % n]);
            Label3->setText(level);
            try {
                const auto [table, field] = settings.location(QStringLiteral("StationPriceGroup"));
                settings.storeField(table, field, level);
            } catch (const std::exception& e) {
                // The level still applies for this run; the station's record keeps the old one.
                logDroppedFailure(e);
            }
            break;
        }
    }
    m_pages->ChoosePriceLevel(level);
    LoadSelectedTable();
    // The operator sees the level now in force, not at the next activation.
    step([&] { ShowTransactionSet(a, *StatusBar1); });
    m_sound->play(QStringLiteral("laser.wav"), Sound::Wait::UntilEnd);
    Frame8->show();
    Frame8->raise();
    // Paints Frame8 at once, before the half-second pause. Input is held back during the pause, so
    // a second F6 is handled after the frame has gone.
    repaint();
    pause(500);
    Frame8->hide();
}

void TouchScreenWindow::ToggleTransManagerMode()
{
    App& a = app();
    RuntimeState& s = a.state();
    step([&] {
        // The mode is read from the caption, not from the setting: anything other than text 27
        // counts as Man and switches to Auto.
        const bool toAuto = Command84->text() != a.text(27);
        Command84->setText(a.text(toAuto ? 27 : 68));
        // The Sales Schedule's own Auto/Man button follows when its sale mode is built.
        LineDefaults::setAutoEntryMode(a, toAuto);
        if (Form55* pc = a.loadedForm<Form55>())
            pc->PlacePriceComputer();
        s.TransManagerMode = toAuto ? QStringLiteral("Auto") : QStringLiteral("Man");
    });
    // The mode belongs to panel 2 of the transaction set alone. While the station set is up, that
    // panel shows the default printer and must be left as it is; the next swap brings the new
    // mode.
    if (transactionSetShown(a, *StatusBar1))
        StatusBar1->setPanelText(2, a.text(2005) + QStringLiteral(": ") + s.TransManagerMode.toUpper());
    Text18->setFocus();
}

// ---- Sale-lines grid ----------------------------------------------------------------------------

void TouchScreenWindow::RefreshSaleGrid()
{
    RefreshSaleLinesGrid(app(), *DBGrid1, *m_saleLines);
}

void TouchScreenWindow::showStoredSaleLine(const QVariantMap& storedRow)
{
    // Takes the place of the base class's full re-read: the stored row itself is handed on,
    // together with the model that RefreshSaleGrid and the column layout also work on.
    ShowStoredSaleLine(app(), *DBGrid1, *m_saleLines, storedRow);
}

void TouchScreenWindow::Form1DBGrid1ColumnsStuff()
{
    LayOutSaleLinesColumns(app(), *DBGrid1, *m_saleLines);
}

void TouchScreenWindow::ToggleSaleGrid()
{
    RuntimeState& s = app().state();
    if (!DBGrid1->isHidden()) {
        DBGrid1->hide();
        // With this at 0, showLineStored brings the grid back after the next stored line if
        // AutoShowGrid is on, even though the operator has just hidden it.
        s.SaleGridVisible = 0;
        return;
    }
    DBGrid1->setWindowTitle(app().text(639));
    DBGrid1->show();
    DBGrid1->raise();
    step([&] { RefreshSaleGrid(); });
    step([&] { Form1DBGrid1ColumnsStuff(); });
    s.SaleGridVisible = 1;
}

double TouchScreenWindow::gridTop() const
{
    // The exact value last asked for is preferred, because a trip through whole pixels can change
    // it and ShiftGrid compares most tops for equality. Until placeGrid has run, the pixel
    // position is all there is.
    return m_gridTop ? *m_gridTop : pixelsToTwips(DBGrid1->y());
}

void TouchScreenWindow::placeGrid(double top, double left, double height, double width)
{
    m_gridTop = top;
    setTwipGeometry(DBGrid1, left, top, width, height);
}

void TouchScreenWindow::ShiftGrid()
{
    struct Place
    {
        double top, left, height, width;
    };
    // The scale picks a pair of places in twips. The first pair is for the unscaled screen and
    // also serves a scale that falls into none of the bands below. At 1.25, for example, the
    // raised top is 3360 × 1.25 = 4200 and the normal top 5760 × 1.25 = 7200.
    const float x = float(app().state().ScreenScaleX);
    const double top = gridTop();
    Place raised{3360, 360, 2175, 8195};
    Place normal{5760, 120, 975, 7455};
    bool isRaised = top == 3360;
    if (x > 1.9f) {
        raised = {7166.88, 767.88, 4639.275, 16390};
        normal = {12286.08, 255.96, 2079.675, 14910};
        // In this band the grid counts as raised unless its top lies near the normal 12286.08; the
        // margin allows for a top read back from pixels. The other bands ask instead whether the
        // top equals the raised value, so an unknown position counts as normal and the grid goes
        // up.
        isRaised = !(top > 12280 && top < 12290);
    } else if (x > 1.7f && x < 1.9f) {
        raised = {6048, 648, 3915, 14751};
        normal = {10368, 216, 1755, 13419};
        isRaised = top == 6048;
    } else if (x > 1.3f && x < 1.7f) {
        raised = {5376, 576, 3480, 13112};
        normal = {9216, 192, 1560, 11928};
        isRaised = top == 5376;
    } else if (x > 1.0f && x < 1.3f) {
        raised = {4200, 450, 2718.75, 10243.75};
        normal = {7200, 150, 1218.75, 9318.75};
        isRaised = top == 4200;
    }
    const Place& to = isRaised ? normal : raised;
    placeGrid(to.top, to.left, to.height, to.width);
    // The columns laid out again for the grid's new width.
    Form1DBGrid1ColumnsStuff();
}

// ---- Picture buttons ---------------------------------------------------------------------------

void TouchScreenWindow::Command83_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    // Without a line there is nothing to tender: the message is shown and no state is changed.
    if (s.TransactionHasLines == 0) {
        a.message(1277, Icon::Exclamation);
        return;
    }
    // These flags are set before Form56 is shown and its PreCommand83 runs, so both find them in
    // place. SuppressAutoReturn is set again further down because the schedule's own Done changes
    // it.
    s.SuppressAutoReturn = 1;
    s.TransDetailsFilled = 0;
    s.OpenTenderKeypad = 1;
    PriceComputer::clearCurrentItem(s);
    step([&] {
        // Asks for a Price Computer that is already loaded and skips the step when there is none,
        // so no window is built just to empty its quantity.
        if (SaleLine::PriceComputerPort* pc = loadedPort<SaleLine::PriceComputerPort>(a))
            pc->clearQuantity();
    });
    step([&] { a.show(a.form<Form56>()); });
    // The schedule's Done hands the sale to Transaction Details with the running totals.
    step([&] { a.form<Form56>().PreCommand83(); });
    // The schedule's own Done lets it return to the sale screen by itself; here it stays
    // the journal behind Transaction Details.
    s.SuppressAutoReturn = 1;
    Form_Deactivate();
    // The window is disabled, not hidden: it stays in view but takes no press until it is enabled
    // again.
    setEnabled(false);
}

void TouchScreenWindow::ShowMainMenu()
{
    App& a = app();
    // The journal of an open sale is kept out of sight; with no sale it goes.
    if (Form56* schedule = a.loadedForm<Form56>()) {
        if (a.state().TransactionOpen == 1)
            schedule->hide();
        else
            a.unload(*schedule);
    }
    Form& menu = port<MainMenu>(a).menuWindow();
    a.show(menu);
    menu.setEnabled(true);
    // Comes after the menu has been shown and enabled, so there is a window ready for input before
    // this one stops taking it.
    setEnabled(false);
}

void TouchScreenWindow::ShowTransactionManager()
{
    App& a = app();
    a.state().WizardActive = 0;
    Form_Deactivate();
    // The transaction manager reads the open-sale lines afresh as it activates.
    Form& manager = port<TransactionManager>(a).managerWindow();
    a.show(manager);
    manager.repaint();
    setEnabled(false);
}

void TouchScreenWindow::notAvailableYet()
{
    app().notAvailableYet();
    // The touch screen stays the sale screen, its entry box ready for the next scan.
    Text18->setFocus();
}

void TouchScreenWindow::ShowNonInventoryItems()
{
    Form15::ShowNonInventoryItems(app(), this);
}

void TouchScreenWindow::SwitchToStockSelector()
{
    Form4::SwitchToStockSelector(app());
}

void TouchScreenWindow::SwitchToSalesSchedule()
{
    ScheduleSaleMode::SwitchToSalesSchedule(app());
}

void TouchScreenWindow::OpenCashDrawer()
{
    OpenCashDrawerFromSaleScreen(app(), this, Text18);
}

void TouchScreenWindow::Image10_Click()
{
    Calculator::Open(app(), *this, Calculator::TouchScreen);
}

void TouchScreenWindow::Image4_Click()
{
    App& a = app();
    const auto leave = [this, &a] {
        // When exitProgram is set, it is called in place of ExitProgram. The test is needed
        // because it may be unset.
        if (exitProgram)
            exitProgram();
        else
            ExitProgram(a);
    };
    // Nothing is ended here directly. Leaving and Done are handed over as two actions, and
    // ConfirmExitFromSaleScreen decides which of them runs, if any.
    ConfirmExitFromSaleScreen(a, leave, [this] { Command83_Click(); }, Text18);
}

} // namespace qv
