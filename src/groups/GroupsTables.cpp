#include "core/data/Schema.h"

namespace qv {

void declareGroupsTables(Schema& schema)
{
    // The one record of the 40 touch-screen groups: title i is the text that ties inventory
    // items (their `Group`) to group button i; an empty title is an unused group. The
    // colours hold what the editor's boxes hold: a palette index "0".."15" as text, "100"
    // for a button without a colour of its own, or nothing. A new installation starts with
    // every group unused, which the Main Menu answers by opening the group editor.
    QList<FieldDef> fields;
    for (int i = 1; i <= 40; ++i)
        fields << keyText(QStringLiteral("Group%1").arg(i, 2, 10, QLatin1Char('0')));
    for (int i = 1; i <= 40; ++i)
        fields << text(QStringLiteral("TextColor%1").arg(i));
    for (int i = 1; i <= 40; ++i)
        fields << text(QStringLiteral("ButtonColor%1").arg(i));
    schema.add(TableDef{DataFile::Stock, QStringLiteral("Groups"), fields, {}, true, {}});
}

} // namespace qv
