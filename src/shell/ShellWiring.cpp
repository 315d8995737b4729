#include "shell/ShellWiring.h"
#include "shell/Form14.h"
#include "shell/Form3.h"
#include "shell/Form7.h"
#include "core/Form10.h"
#include "core/data/App.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"
#include "inventory/Form60.h"
#include "inventory/InventoryMaintenance.h"
#include "printing/PrintPreview.h"
#include "registers/Form11.h"
#include "registers/Form99.h"
#include "reports/Form16.h"
#include "checkout/CurrConvert.h"
#include "checkout/Form17.h"
#include "checkout/Form18.h"
#include "groups/GroupsEditor.h"
#include "sale/items/Form55.h"
#include "sale/items/Form56.h"
#include "sale/plain/Touch1.h"
#include "sale/plain/Touch1LB.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/Touch2LB.h"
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
    if (colour)
        return largeButtons ? static_cast<TouchScreen&>(app.form<Touch2LB>()) : app.form<Touch2>();
    return largeButtons ? static_cast<TouchScreen&>(app.form<Touch1LB>()) : app.form<Touch1>();
}

namespace {

template<class Port, class Window>
void serve()
{
    providePort<Port>([](App& a) -> Port& { return a.form<Window>(); },
                           [](const App& a) -> Port* { return a.loadedForm<Window>(); });
}

} // namespace

void showStartUpWindow(App& app)
{
    app.show(app.form<Form3>());
}

void showStartUpWindowBeforeChecks(App& app, std::function<bool()> checks)
{
    Form3::showBeforeChecks(app, std::move(checks));
}

void provideShellPorts()
{
    serve<MainMenu, Form14>();
    serve<TransactionManager, Form7>();
    serve<TransactionDetails, Form17>();
    serve<TillWindow, Form18>();
    serve<CustomerRegister, Form11>();
    serve<SupplierRegister, Form99>();
    serve<Reports, Form16>();
    serve<PriceComputerWindow, Form55>();
    serve<SalesJournal, Form56>();
    serve<PrintPreviewWindow, PrintPreview>();
    serve<InventoryWindow, Form60>();
    providePort<GroupEditorWindow>(
        [](App& a) -> GroupEditorWindow& {
            return static_cast<GroupsEditor&>(groupEditorFor(a, a.state().ColourTouchScreen == 1));
        },
        [](const App& a) -> GroupEditorWindow* {
            if (GroupsEditor* colour = a.loadedForm<GroupsColor>())
                return colour;
            return a.loadedForm<GroupsNoColor>();
        });
    setPreferencePagesRegistration(&registerPreferencePages);
    providePort<Preferences>([](App& a) -> Preferences& { return preferencePages(a); },
                             [](const App& a) -> Preferences* {
                                 return a.findChild<PreferencePages*>(QStringLiteral("PreferencePages"),
                                                                      Qt::FindDirectChildrenOnly);
                             });
}

Form& groupEditorFor(App& app, bool colour)
{
    return colour ? static_cast<Form&>(app.form<GroupsColor>()) : static_cast<Form&>(app.form<GroupsNoColor>());
}

// The back-office windows the Main Menu opens. A window that becomes part of the system
// is connected here with one line, e.g.
//     areas.reports = [](App& app) { app.show(app.form<Form10>()); app.show(app.form<Form16>()); };
// Until then its area tells the operator that it is not available.
void connectMainMenuAreas(MainMenuAreas& areas)
{
    areas.inventory = [](App& app) { OpenInventoryWindow(app); };
    areas.trashInventory = [](App& app) { TrashInventoryDatabase(app, app.loadedForm<Form14>()); };
    areas.updateInventory = [](App& app) { UpdateInventoryDatabase(app); };
    areas.reports = [](App& app) {
        app.show(app.form<Form10>());
        app.show(app.form<Form16>());
    };
    // The editor that suits the sale screen in use: colours only where the buttons show them.
    // Its OK gives the touch screen the new titles and the keyboard.
    areas.groupEditor = [](App& app) {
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
        QObject::connect(&convertor, &QObject::destroyed, &app, [&app] {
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
        return &saleScreenFor(a, a.state().ColourTouchScreen == 1, a.state().LargeButtons == 1);
    };
    pages.MenuCaptionsModule1 = [](Form& screen) {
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
        manager.repaint();
    };
}

} // namespace qv
