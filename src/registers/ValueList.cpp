#include "registers/ValueList.h"

#include <QCollator>

#include <algorithm>
#include <numeric>
#include <utility>

namespace qv {

ValueList::ValueList(QStringList values)
    : m_values(std::move(values))
{
    // The collator a sorted list widget compares with (the locale's); a stable sort keeps
    // values that compare equal in the order they came.
    const QCollator collator;
    std::stable_sort(m_values.begin(), m_values.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
}

int ValueList::firstStartingWith(const QString& text) const
{
    if (text.isEmpty() || m_values.isEmpty())
        return -1;
    if (m_byFolded.empty()) {
        m_folded.reserve(m_values.size());
        for (const QString& v : m_values)
            m_folded.append(v.toCaseFolded());
        m_byFolded.resize(size_t(m_values.size()));
        std::iota(m_byFolded.begin(), m_byFolded.end(), 0);
        std::stable_sort(m_byFolded.begin(), m_byFolded.end(), [this](int a, int b) { return m_folded.at(a) < m_folded.at(b); });
    }
    const QString prefix = text.toCaseFolded();
    auto it = std::lower_bound(m_byFolded.begin(), m_byFolded.end(), prefix,
                               [this](int i, const QString& p) { return m_folded.at(i) < p; });
    // Every value starting with the prefix stands from here on; the list shows the one
    // that comes first in its own order.
    int first = -1;
    for (; it != m_byFolded.end() && m_folded.at(*it).startsWith(prefix); ++it)
        if (first < 0 || *it < first)
            first = *it;
    return first;
}

} // namespace qv
