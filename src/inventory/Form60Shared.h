#pragma once

// Shared by the files of the inventory window alone.

#include <QComboBox>
#include <QString>

namespace qv::form60 {

// The inventory fields of the five user texts, in the order of their boxes.
inline const char* const kUserFields[5] = {"UserDef1A", "UserDef2A", "UserDef3A", "UserDef4A", "UserDef5A"};

// The combo box shows `text`: the item with that text (in any case) chosen, and an
// editable box's text set to it even where no item has it.
void setComboText(QComboBox* c, const QString& text);

} // namespace qv::form60
