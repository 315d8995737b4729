#pragma once

// Steps a shop takes outside the sale road that tests need to reach a state: the help
// tooltips switched in the Main Menu, the shop's language file.

#include <QString>

namespace qv {
class App;
}

namespace qvtest {

// The help tooltips switched on or off as the operator does, in the Main Menu's
// Information area (the on picture lies over the off one); the menu goes again when it
// was not up before. The area's message is answered as the scripted dialogs answer it.
void switchTooltips(qv::App& app, bool on);

// The language table as it stands (texts a test set included) written as the shop's
// file of language `name` below `folder`, so that a start that loads that language loads
// these texts.
void writeLanguageFile(qv::App& app, const QString& folder, const QString& name);

} // namespace qvtest
