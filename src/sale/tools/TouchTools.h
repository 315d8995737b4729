#pragma once

namespace qv {

class App;
class Form;

// The on-screen keypad and the calculator, opened from a window's TouchPad button or
// calculator picture. `callerId` is the opener's form number (15 Non-Inventory Items,
// 17 Transaction Details, ...); the caller waits disabled while the tool is up.
void openKeypad(App& app, Form& caller, int callerId);
void openCalculator(App& app, Form& caller, int callerId);

} // namespace qv
