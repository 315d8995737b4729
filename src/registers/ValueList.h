#pragma once

#include <QStringList>

#include <vector>

namespace qv {

// The values of a register's find list, in the order a sorted list widget keeps them (the
// locale's collation), with the search of its search box. A sorted list widget places each
// item it is given by itself, moving every later one: tens of thousands of customers took
// seconds. Here they are sorted once, from the runs they already come in (values read in
// the order of an index need little more than a comparison each), and the search finds by
// halving.
class ValueList
{
public:
    ValueList() = default;
    explicit ValueList(QStringList values);

    const QStringList& values() const { return m_values; }

    // The first value, in the list's order, that starts with `text` without regard to case;
    // -1 when none does (or `text` is empty).
    int firstStartingWith(const QString& text) const;

private:
    QStringList m_values;
    // The values case-folded and their places sorted by them, made at the first search:
    // values that start alike then stand together.
    mutable QStringList m_folded;
    mutable std::vector<int> m_byFolded;
};

} // namespace qv
