#pragma once

#include <QStringList>

namespace qv {

class App;
class PrintCanvas;

// Checking the sale screens' state machine at a test station: hidden buttons of the Sales
// Schedule and the Stock Selector and two buttons of the Price Computer print the sale
// flags and the interlock values as plain numbers on the window's surface. Nothing but
// the surface changes (and, for the interlock values, the values last read).

// The flag lines, one text per line, the values of a line separated by blanks.
// Schedule: four lines; Stock Selector: the schedule's first three, then its own three.
QStringList StateFlagLinesSchedule(App& app);
QStringList StateFlagLinesSelector(App& app);
// `FlagValue1` .. `FlagValue3` read again from the three flag files, one line each; a
// file that cannot be read is left out, without a message.
QStringList InterlockValueLines(App& app);

// The prints: the schedule's below what its surface shows, the others on a cleared one.
void ShowStateFlagsSchedule(App& app, PrintCanvas& surface);
void ShowStateFlagsSelector(App& app, PrintCanvas& surface);
void ShowInterlockValues(App& app, PrintCanvas& surface);

} // namespace qv
