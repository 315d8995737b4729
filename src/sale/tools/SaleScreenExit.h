#pragma once

#include <functional>

class QWidget;

namespace qv {

class App;

// The exit picture of a sale screen. With a sale open on the station (a line in
// `Temporary`) the critical question 1302 with 1301, No by default: Yes leaves through
// `leave`, No finishes the sale through `finishSale` (the screen's Done). Without one the
// plain question 1302: Yes leaves, No gives the keyboard back to `entryBox`. Lines that
// cannot be read count as no sale, so the plain question still lets the operator out.
void ConfirmExitFromSaleScreen(App& app, const std::function<void()>& leave, const std::function<void()>& finishSale,
                               QWidget* entryBox);

} // namespace qv
