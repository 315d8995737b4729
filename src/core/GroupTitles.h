#pragma once

#include "core/data/Palette.h"

#include <QColor>
#include <QVariant>

#include <optional>

namespace qv {

class App;

// Copies the titles of the 40 inventory groups (table `Groups`, fields `Group01` to
// `Group40`) into `GroupTitles`, and, when the colour touch screen is in use
// (`ColourTouchScreen` 1), their text and button colours (`TextColor1..40`,
// `ButtonColor1..40`, as text) into `GroupTextColours` and `GroupButtonColours`; on a
// plain touch screen the colours keep their values. The table is found by the data
// path rule (shared with the other stations when the global preferences are remote).
// Run at start-up and whenever the group editor is closed with OK.
//
// An empty field gives an empty title. Returns false, keeping what was read so far,
// when the row or one of its fields is missing; throws DbError when the file cannot be
// read (callers at start-up skip it and go on).
bool LoadGroupTitles(App& app);


// The palette index a stored colour value names: a whole number 0 to 15 (as a number
// or as text). Empty, 100 (no colour of its own) and anything else give nullopt.
std::optional<int> paletteIndex(const QVariant& stored);

// The colour a stored value names, or nullopt when it names none.
std::optional<QColor> paletteColourOf(const QVariant& stored);

} // namespace qv
