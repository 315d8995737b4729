#pragma once

#include "printing/TransactionPrint.h"

class QWidget;

namespace qv {

class App;

// The window of the print title and footers over `caller`, which waits disabled until it
// goes: filled with the defaults of `type` the first time, shown with the keyboard in its
// title box.
void openTitlesAndFooters(App& app, TransactionType type, QWidget& caller);

} // namespace qv
