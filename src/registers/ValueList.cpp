#include "registers/ValueList.h"

#include <QCollator>

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace qv {

namespace {

// A stable merge sort that starts from the runs already in order: a list that comes
// nearly sorted (read in the order of an index) takes about one comparison a value, one
// in no order as many as any merge sort.
template<class Less>
void mergeRuns(QStringList& values, Less less)
{
    const qsizetype n = values.size();
    std::vector<qsizetype> runs{0};
    for (qsizetype i = 1; i < n; ++i)
        if (less(values.at(i), values.at(i - 1)))
            runs.push_back(i);
    runs.push_back(n);
    if (runs.size() <= 2)
        return;
    QStringList merged(n);
    while (runs.size() > 2) {
        std::vector<qsizetype> next{0};
        size_t r = 0;
        for (; r + 2 < runs.size(); r += 2) {
            const auto begin = values.begin();
            std::merge(std::make_move_iterator(begin + runs[r]), std::make_move_iterator(begin + runs[r + 1]),
                       std::make_move_iterator(begin + runs[r + 1]), std::make_move_iterator(begin + runs[r + 2]),
                       merged.begin() + runs[r], less);
            next.push_back(runs[r + 2]);
        }
        // A run left over without a partner is taken as it is.
        if (r + 1 < runs.size()) {
            std::move(values.begin() + runs[r], values.end(), merged.begin() + runs[r]);
            next.push_back(n);
        }
        values.swap(merged);
        runs = std::move(next);
    }
}

} // namespace

ValueList::ValueList(QStringList values)
    : m_values(std::move(values))
{
    // The collator a sorted list widget compares with (the locale's); values that compare
    // equal keep the order they came in.
    const QCollator collator;
    mergeRuns(m_values, [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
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
