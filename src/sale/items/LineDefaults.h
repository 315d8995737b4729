#pragma once

#include <QString>

#include <optional>

namespace qv {

class App;

// What every line of a sale starts from: the Auto/Man entry mode and the default quantity.
// Both are read once a sale and kept by the application (App::kept) for the sale in hand,
// this till's own change of them at once, another till's or a settings page's from the next
// sale. The Price Computer shows them and changes them, but is not where they live: a line
// nobody sees is sold from these alone and never builds that window.
namespace LineDefaults {

// `AutoEntryMode` (`Global3.AutoBarCode`): lines accepted by themselves.
bool autoEntryMode(App& app);
// Sets the mode and stores it; a write that fails is logged and the mode still holds for the
// sale in hand, the file keeping the old one.
void setAutoEntryMode(App& app, bool on);
// Whether a line's window works unseen in the mode kept: Auto without a display time.
bool linesUnseen(App& app);

// The stored default quantity (`Global.Group01`), or nothing when it cannot be read (the
// next look tries again).
std::optional<QString> storedDefaultQuantity(App& app);
// Stores `quantity` as the default and keeps it; a write that fails is logged and the
// default still holds for the sale in hand.
void storeDefaultQuantity(App& app, const QString& quantity);
// The quantity each line starts with: the default kept, "1" where none is set (stored) or
// it cannot be read (not stored).
QString defaultQuantity(App& app);

} // namespace LineDefaults

} // namespace qv
