#include "shell/Form14.h"
#include "core/Form10.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "inventory/InventoryMaintenance.h"
#include "registers/Form11.h"
#include "registers/Form99.h"
#include "reports/Form16.h"
#include "checkout/CurrConvert.h"
#include "checkout/Form18.h"
#include "groups/GroupsEditor.h"

#include <QPushButton>

namespace qv {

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
        Form& editor = app.state().ColourTouchScreen == 1 ? static_cast<Form&>(app.form<GroupsColor>())
                                                          : static_cast<Form&>(app.form<GroupsNoColor>());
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

} // namespace qv
