#pragma once

class QWidget;

namespace qv {

class App;

// The administrator-password guard of every restricted function: disables `caller`
// (may be null), shows the prompt with the focus in its entry, waits with events running,
// checks the entry against the stored administrator password and shows message 1242 on
// a wrong one; then unloads the prompt, enables `caller` and sets `AdminPasswordEntered`
// back to 0. True when the password is right and the guarded action may run. A prompt
// closed without OK refuses without a message. While one guard waits, another call
// refuses at once (and brings the open prompt forward).
bool AdminGuard(App& app, QWidget* caller);

} // namespace qv
