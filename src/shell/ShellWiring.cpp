/*
 * Ties the interfaces and callbacks through which other modules reach windows to the concrete
 * window classes. Ports are registered on the App object, Main Menu areas are filled with
 * functions, and the preference pages get their openers and callbacks. These entries run later,
 * with the App they are handed, so registering them here loads no window; the choice between
 * colour and plain screens is made at each call, from the settings as they then stand. Throughout,
 * app.form loads a window on demand, while app.loadedForm only looks for one already there and can
 * give null.
 */
#include "shell/ShellWiring.h"
#include "shell/Form14.h"
#include "shell/Form3.h"
#include "shell/Form7.h"
#include "core/Form10.h"
#include "core/Form20.h"
#include "core/Form6.h"
#include "core/IPBox.h"
#include "core/frmAbout.h"
#include "core/ports/ProgramWindows.h"
#include "core/data/App.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"
#include "inventory/EnterStock.h"
#include "inventory/Form60.h"
#include "inventory/InventoryMaintenance.h"
#include "printing/Form21.h"
#include "printing/Form61.h"
#include "printing/PrintPreview.h"
#include "registers/Form11.h"
#include "registers/Form99.h"
#include "reports/Form16.h"
#include "checkout/CurrConvert.h"
#include "checkout/Form17.h"
#include "checkout/Form18.h"
#include "checkout/Form58.h"
#include "checkout/TransComplete.h"
#include "groups/GroupsEditor.h"
#include "sale/items/Form55.h"
#include "sale/items/Form56.h"
#include "sale/plain/Touch1.h"
#include "sale/selector/Form4.h"
#include "sale/tools/Calculator.h"
#include "sale/tools/Form15.h"
#include "sale/tools/Keypad.h"
#include "sale/plain/Touch1LB.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/Touch2LB.h"
#include "settings/Form12.h"
#include "settings/Form5.h"
#include "settings/MorePrefs.h"
#include "settings/PreferencePage.h"
#include "settings/Prefs2.h"
#include "settings/Prefs3.h"
#include "settings/Prefs4.h"
#include "settings/Prefs5.h"

#include <QLineEdit>
#include <QPushButton>

namespace qv {

TouchScreen& saleScreenFor(App& app, bool colour, bool largeButtons)
{
    // Only the branch taken is evaluated, so a call loads one of the four screens and leaves the
    // others alone: colour without large buttons loads Touch2. The cast makes TouchScreen the type
    // of the whole conditional, and the other branch then binds to it as its base class.
    if (colour)
        return largeButtons ? static_cast<TouchScreen&>(app.form<Touch2LB>()) : app.form<Touch2>();
    return largeButtons ? static_cast<TouchScreen&>(app.form<Touch1LB>()) : app.form<Touch1>();
}

namespace {

// Registers Window as the class behind Port. Window has to derive from Port, since both functions
// rely on the implicit conversion to the base; a wrong pairing does not compile.
template<class Port, class Window>
void serve(App& app)
{
    // The first function may load the window, the second must not: it is for callers that only
    // want to know whether the window is there, and it passes on null when it is not.
    providePort<Port>(app, [](App& a) -> Port& { return a.form<Window>(); },
                      [](const App& a) -> Port* { return a.loadedForm<Window>(); });
}

// Each window the routines below the shell name, by its class.
class ShellWindows final : public ProgramWindows
{
public:
    // Looks a window up without loading it, so null means that it is not loaded now and callers
    // have to test for it.
    Form* loadedWindow(const App& a, ProgramWindow window) const override
    {
        using W = ProgramWindow;
        // There is no default case, so that a compiler with switch warnings on can point out a
        // ProgramWindow value added without a line here.
        switch (window) {
        case W::Calculator: return a.loadedForm<Calculator>();
        case W::CurrencyConvertor: return a.loadedForm<CurrConvert>();
        case W::InwardsGoods: return a.loadedForm<EnterStock>();
        case W::Backdrop: return a.loadedForm<Form10>();
        case W::CustomerRegister: return a.loadedForm<Form11>();
        case W::PrinterTypes: return a.loadedForm<Form12>();
        case W::MainMenu: return a.loadedForm<Form14>();
        case W::NonInventoryItems: return a.loadedForm<Form15>();
        case W::Reports: return a.loadedForm<Form16>();
        case W::TransactionDetails: return a.loadedForm<Form17>();
        case W::Till: return a.loadedForm<Form18>();
        case W::DatabaseEditor: return a.loadedForm<Form20>();
        case W::TitleAndFooters: return a.loadedForm<Form21>();
        case W::StartUp: return a.loadedForm<Form3>();
        case W::StockSelector: return a.loadedForm<Form4>();
        case W::GeneralPreferences: return a.loadedForm<Form5>();
        case W::PosSettings: return a.loadedForm<Prefs2>();
        case W::Printing1: return a.loadedForm<Prefs3>();
        case W::Printing2: return a.loadedForm<Prefs4>();
        case W::Printing3: return a.loadedForm<Prefs5>();
        case W::Networking: return a.loadedForm<MorePrefs>();
        case W::PriceComputer: return a.loadedForm<Form55>();
        case W::SalesSchedule: return a.loadedForm<Form56>();
        case W::DiscountCalculator: return a.loadedForm<Form58>();
        case W::Users: return a.loadedForm<Form6>();
        case W::Inventory: return a.loadedForm<Form60>();
        case W::ReportCanvas: return a.loadedForm<Form61>();
        case W::TransactionManager: return a.loadedForm<Form7>();
        case W::SupplierRegister: return a.loadedForm<Form99>();
        case W::About: return a.loadedForm<frmAbout>();
        case W::AdminPassword: return a.loadedForm<IPBox>();
        case W::Keypad: return a.loadedForm<Keypad>();
        case W::DoneConfirmation: return a.loadedForm<TransComplete>();
        }
        // A value without a case ends here and looks to the caller just like a window that is not
        // loaded.
        return nullptr;
    }
};

} // namespace

void showStartUpWindow(App& app)
{
    app.show(app.form<Form3>());
}

void showStartUpWindowBeforeChecks(App& app, std::function<bool()> checks)
{
    Form3::showBeforeChecks(app, std::move(checks));
}

void provideShellPorts(App& app)
{
    serve<MainMenu, Form14>(app);
    serve<TransactionManager, Form7>(app);
    serve<TransactionDetails, Form17>(app);
    serve<TillWindow, Form18>(app);
    serve<CustomerRegister, Form11>(app);
    serve<SupplierRegister, Form99>(app);
    serve<Reports, Form16>(app);
    serve<PriceComputerWindow, Form55>(app);
    // Form55 stands behind two ports, this one and PriceComputerWindow, so a change to the class
    // has to keep both interfaces.
    serve<SaleLine::PriceComputerPort, Form55>(app);
    serve<SalesSchedule, Form56>(app);
    serve<PrintPreviewWindow, PrintPreview>(app);
    serve<InventoryWindow, Form60>(app);
    serve<StockSelector, Form4>(app);
    // Static, because the port hands out a reference and a pointer to it that must stay valid
    // after this function returns. It holds no data of its own, so several App objects can share
    // it.
    static ShellWindows windows;
    providePort<ProgramWindows>(app, [](App&) -> ProgramWindows& { return windows; },
                                [](const App&) -> ProgramWindows* { return &windows; });
    providePort<GroupEditorWindow>(
        app,
        [](App& a) -> GroupEditorWindow& {
            // The downcast holds because groupEditorFor returns either GroupsColor or
            // GroupsNoColor, and both are GroupsEditor classes. An editor class added there must
            // derive from GroupsEditor too.
            return static_cast<GroupsEditor&>(groupEditorFor(a, a.state().ColourTouchScreen == 1));
        },
        [](const App& a) -> GroupEditorWindow* {
            // Asks which editor is loaded, not what the setting says, so an editor opened before
            // the colour setting changed is still found. Should both be loaded, the colour one is
            // returned.
            if (GroupsEditor* colour = a.loadedForm<GroupsColor>())
                return colour;
            return a.loadedForm<GroupsNoColor>();
        });
    providePreferencePages(app, &registerPreferencePages);
    providePort<Preferences>(app, [](App& a) -> Preferences& { return preferencePages(a); },
                             [](const App& a) -> Preferences* { return loadedPreferencePages(a); });
}

Form& groupEditorFor(App& app, bool colour)
{
    // The callers here pass ColourTouchScreen == 1, so 1 gives GroupsColor and any other value
    // GroupsNoColor.
    return colour ? static_cast<Form&>(app.form<GroupsColor>()) : static_cast<Form&>(app.form<GroupsNoColor>());
}

// The back-office windows the Main Menu opens. A window that becomes part of the system
// is connected here with one line, e.g.
//     areas.reports = [](App& app) { app.show(app.form<Form10>()); app.show(app.form<Form16>()); };
// Until then its area tells the operator that it is not available.
void connectMainMenuAreas(MainMenuAreas& areas)
{
    areas.inventory = [](App& app) { OpenInventoryWindow(app); };
    // The menu is passed only if it is already loaded, otherwise as null; asking for it here does
    // not bring it up.
    areas.trashInventory = [](App& app) { TrashInventoryDatabase(app, app.loadedForm<Form14>()); };
    areas.updateInventory = [](App& app) { UpdateInventoryDatabase(app); };
    areas.reports = [](App& app) {
        app.show(app.form<Form10>());
        app.show(app.form<Form16>());
    };
    // The editor that suits the sale screen in use: colours only where the buttons show them.
    // Its OK gives the touch screen the new titles and the keyboard.
    areas.groupEditor = [](App& app) {
        // Cleared before the editor is fetched, so that code running while it loads already sees 0
        // and not a value left by an earlier opening.
        app.state().GroupsEditorFromInventory = 0;
        Form& editor = groupEditorFor(app, app.state().ColourTouchScreen == 1);
        app.show(editor);
        app.handOver(editor);
    };
    areas.customerRegister = [](App& app) { Form11::OpenFromMenu(app); };
    areas.supplierRegister = [](App& app) { Form99::OpenFromMenu(app); };
    areas.till = [](App& app) {
        Form18& till = app.form<Form18>();
        app.show(till);
        app.handOver(till);
    };
    // The rates only; the menu waits behind the convertor and takes the keyboard back
    // when the convertor goes.
    areas.currencyConvertor = [](App& app) {
        CurrConvert& convertor = app.form<CurrConvert>();
        // By the time destroyed is emitted the CurrConvert part of the object is gone, so the
        // handler captures app alone and does not touch the convertor. With app as the context
        // object, the connection also ends if app goes first.
        QObject::connect(&convertor, &QObject::destroyed, &app, [&app] {
            // Looked up again at that moment, as the menu may have been closed meanwhile; then the
            // keyboard is left where it is.
            if (Form14* menu = app.loadedForm<Form14>()) {
                app.handOver(*menu, menu->Command1);
            }
        });
        convertor.openForMaintenance();
        app.handOver(convertor);
    };
}

void registerPreferencePages(PreferencePages& pages)
{
    using Page = PreferencePage::Page;
    pages.setOpener(Page::Form5, [](App& a) -> PreferencePage& { return a.form<Form5>(); });
    pages.setOpener(Page::Prefs2, [](App& a) -> PreferencePage& { return a.form<Prefs2>(); });
    pages.setOpener(Page::Prefs3, [](App& a) -> PreferencePage& { return a.form<Prefs3>(); });
    pages.setOpener(Page::Prefs4, [](App& a) -> PreferencePage& { return a.form<Prefs4>(); });
    pages.setOpener(Page::Prefs5, [](App& a) -> PreferencePage& { return a.form<Prefs5>(); });
    pages.setOpener(Page::MorePrefs, [](App& a) -> PreferencePage& { return a.form<MorePrefs>(); });

    // As at start-up: the colour box chooses the colour screens, the large-button setting
    // the size.
    pages.chooseTouchScreen = [](App& a) -> Form* {
        // Both settings count as on only at exactly 1. ColourTouchScreen 0 with LargeButtons 1,
        // for example, gives Touch1LB.
        return &saleScreenFor(a, a.state().ColourTouchScreen == 1, a.state().LargeButtons == 1);
    };
    pages.MenuCaptionsModule1 = [](Form& screen) {
        // The pages know the screen only as a Form. For one that is not a TouchScreen the cast
        // gives null and the call does nothing.
        if (auto* touch = qobject_cast<TouchScreen*>(&screen))
            touch->MenuCaptionsModule1();
    };
    pages.SelectFirstGroup = [](Form& screen) {
        if (auto* touch = qobject_cast<TouchScreen*>(&screen))
            touch->SelectFirstGroup();
    };
    // Back at the sale the entry box holds the keyboard, so that the next scan sells and
    // an Enter does not press Done on an empty sale.
    pages.focusEntryBox = [](Form& screen) {
        if (auto* touch = qobject_cast<TouchScreen*>(&screen); touch && touch->Text18)
            touch->takeKeyboard(touch->Text18);
    };
    pages.showForm7 = [](App& a) {
        Form7& manager = a.form<Form7>();
        a.show(manager);
        // repaint draws at once instead of waiting for the event loop, so the window has its
        // contents even if the caller carries on with long work.
        manager.repaint();
    };
}

} // namespace qv
