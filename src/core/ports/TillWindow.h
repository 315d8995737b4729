#pragma once

#include "core/data/App.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"

class QWidget;

namespace qv {

class Form;

// The till balance window as the sale screens see it. Reached through port<TillWindow>(app).
class TillWindow
{
public:
    virtual ~TillWindow() = default;
    // Comes up in front of `screen` with the keyboard; its OK (or close box) hands the
    // keyboard back to the screen's `entry` box.
    virtual void showBeforeSaleScreen(Form& screen, QWidget* entry) = 0;
};

// Once per run, the first sale screen activated brings the till up in front of `screen`,
// so that the float is confirmed before the first sale. Every sale screen calls this at its
// activation; the till loads only then. Returns whether the till came up.
inline bool showTillOnFirstSaleScreen(App& app, Form& screen, QWidget* entry)
{
    RuntimeState& s = app.state();
    if (s.SaleScreenStarted != 0)
        return false;
    s.SaleScreenStarted = 1;
    s.TillRestorePending = 1;
    s.TillShownThisSession = 1;
    port<TillWindow>(app).showBeforeSaleScreen(screen, entry);
    return true;
}

} // namespace qv
