#pragma once

class QLineEdit;

namespace qv {

class Form;
class PrintCanvas;

// The Sales Schedule as the other windows see it: the journal of the sale in progress,
// its scan box and the canvas the journal is drawn on. Reached through
// port<SalesSchedule>(app).
class SalesSchedule
{
public:
    virtual ~SalesSchedule() = default;
    virtual Form& scheduleWindow() = 0;
    virtual QLineEdit* scanBox() = 0;
    virtual PrintCanvas& scheduleCanvas() = 0;
};

} // namespace qv
