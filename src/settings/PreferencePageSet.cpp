#include "core/data/RuntimeState.h"
#include "settings/PreferencePage.h"

#include "shell/Form7.h"
#include "core/data/App.h"
#include "sale/plain/Touch1.h"
#include "sale/plain/Touch1LB.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/Touch2LB.h"
#include "settings/Form5.h"
#include "settings/MorePrefs.h"
#include "settings/Prefs2.h"
#include "settings/Prefs3.h"
#include "settings/Prefs4.h"
#include "settings/Prefs5.h"

#include <QLineEdit>
#include <QPushButton>

namespace qv {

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
        const bool large = a.state().LargeButtons == 1;
        if (a.state().ColourTouchScreen == 1)
            return large ? static_cast<Form*>(&a.form<Touch2LB>()) : &a.form<Touch2>();
        return large ? static_cast<Form*>(&a.form<Touch1LB>()) : &a.form<Touch1>();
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
