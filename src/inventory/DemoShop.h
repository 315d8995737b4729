#pragma once

namespace qv {

class App;

// Fills the data files of an App with a small demo shop: five coloured groups, 26 items
// with prices at levels A, B, C and special, taxes, barcodes (one shared by two items, so
// that scanning it offers the "Select Item" chooser) and stock counts; the colour touch
// screen chosen at start and the journal returning to it after each line. An inventory
// that already holds items is left alone: returns false then.
bool fillDemoShop(App& app);

} // namespace qv
