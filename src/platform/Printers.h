#pragma once

#include <QPrinterInfo>
#include <QStringList>

#include <optional>

namespace qv {

// The installed printers, addressed as the settings store them: by their position in the
// system's printer list, counted from 0. The list is read afresh on every call, so a
// printer added while the program runs shows up (and shifts the numbers after it).
namespace Printers {

// Device names in system order.
QStringList names();

// The printer at `index`, or nullopt when the index names no printer.
std::optional<QPrinterInfo> at(int index);

// The printer numbered by a settings text ("1", " 2 "); nullopt for a text that is not a
// whole number or lies beyond the list.
std::optional<QPrinterInfo> fromText(const QString& indexText);

// Position of the system's default printer in the list; -1 when there is none.
int defaultIndex();

// Font families offered for printed output: every installed family plus the Windows names
// that the font substitutions stand in for, sorted without regard to case.
QStringList fontFamilies();

} // namespace Printers

} // namespace qv
