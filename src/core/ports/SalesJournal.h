#pragma once

class QLineEdit;

namespace qv {

class Form;
class PrintCanvas;

// The Sales Schedule as the other windows see it: the journal of the sale in progress,
// its scan box and the canvas the journal is drawn on. Reached through
// port<SalesJournal>(app).
class SalesJournal
{
public:
    virtual ~SalesJournal() = default;
    virtual Form& journalWindow() = 0;
    virtual QLineEdit* scanBox() = 0;
    virtual PrintCanvas& journalCanvas() = 0;
};

} // namespace qv
