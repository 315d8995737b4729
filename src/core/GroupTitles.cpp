/*
 * Loads the inventory group titles and colours from the first `Groups` row into the runtime state,
 * and turns a stored colour value into a palette colour. LoadGroupTitles fills the titles first
 * and the colours after them, through one copying step that gives up at the first absent field.
 * The colours are kept as text; paletteIndex decides whether such a text names an index, and
 * paletteColourOf maps that index to a QColor.
 */
#include "core/GroupTitles.h"

#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qv {

namespace {

// The text a bound box shows for a field: empty for a null field.
QString shownText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

bool LoadGroupTitles(App& app)
{
    Database& db = databaseFor(app, QStringLiteral("Groups"));
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid LIMIT 1")
                              .arg(quoteIdentifier(QStringLiteral("Groups"))));
    if (!q.next())
        return false;
    const QSqlRecord row = q.record();
    RuntimeState& s = app.state();

    // Reads fields name1..name40 into `target` in order; stops at the first missing field.
    auto copy = [&](auto&& fieldName, auto& target) {
        for (int k = 0; k < 40; ++k) {
            // Found by name, so the column order does not matter; a null field still counts as
            // present.
            const int i = row.indexOf(fieldName(k + 1));
            if (i < 0)
                return false;
            target[k] = shownText(q.value(i));
        }
        return true;
    };

    if (!copy([](int n) { return QStringLiteral("Group%1").arg(n, 2, 10, QLatin1Char('0')); }, s.GroupTitles))
        return false;
    if (s.ColourTouchScreen != 1)
        return true;
    if (!copy([](int n) { return QStringLiteral("TextColor%1").arg(n); }, s.GroupTextColours))
        return false;
    return copy([](int n) { return QStringLiteral("ButtonColor%1").arg(n); }, s.GroupButtonColours);
}

std::optional<int> paletteIndex(const QVariant& stored)
{
    if (!stored.isValid() || stored.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = stored.toString().trimmed().toDouble(&ok);
    // Converting to int and back rejects fractions: 7.5 becomes 7 and differs, while "7" and "7.0"
    // both give 7.
    if (!ok || d != double(int(d)) || d < 0 || d > 15)
        return std::nullopt;
    return int(d);
}

std::optional<QColor> paletteColourOf(const QVariant& stored)
{
    if (const auto i = paletteIndex(stored))
        return paletteColour(*i);
    return std::nullopt;
}

} // namespace qv
