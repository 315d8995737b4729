#include "core/data/RuntimeState.h"
#include "settings/PreferencePage.h"

#include "core/Form7.h"
#include "core/data/App.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/Touch2LB.h"
#include "settings/Form5.h"
#include "settings/MorePrefs.h"
#include "settings/Prefs2.h"
#include "settings/Prefs3.h"
#include "settings/Prefs4.h"
#include "settings/Prefs5.h"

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

    // The plain touch screens are not part of the system yet: a station with the colour
    // box unticked gets the colour screen of the same size, as at start-up.
    pages.chooseTouchScreen = [](App& a) -> Form* {
        if (a.state().LargeButtons == 1)
            return &a.form<Touch2LB>();
        return &a.form<Touch2>();
    };
    pages.MenuCaptionsModule1 = [](Form& screen) {
        if (auto* touch = qobject_cast<TouchScreen*>(&screen))
            touch->MenuCaptionsModule1();
    };
    pages.SelectFirstGroup = [](Form& screen) {
        if (auto* touch = qobject_cast<TouchScreen*>(&screen))
            touch->SelectFirstGroup();
    };
    pages.focusDoneButton = [](Form& screen) {
        if (auto* touch = qobject_cast<TouchScreen*>(&screen); touch && touch->Command83)
            touch->Command83->setFocus();
    };
    pages.showForm7 = [](App& a) {
        Form7& manager = a.form<Form7>();
        a.show(manager);
        manager.repaint();
    };
}

} // namespace qv
