#include "sale/selector/SelectorValues.h"

#include "platform/Database.h"
#include "sale/touch/ItemButtonRecord.h"

#include <QSqlQuery>

#include <algorithm>

namespace qv {

SelectorValues::SelectorValues(QObject* parent)
    : QAbstractListModel(parent)
{}

void SelectorValues::load(std::function<Database&()> db, const QString& table, const QString& field)
{
    m_db = std::move(db);
    m_table = table;
    m_field = field;
    reset({}, true, true);
    std::vector<Entry> first = read({}, {}, false, Page + 1);
    const bool more = int(first.size()) > Page;
    if (more)
        first.pop_back();
    reset(std::move(first), true, !more);
}

void SelectorValues::clear()
{
    reset({}, true, true);
}

int SelectorValues::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant SelectorValues::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_entries.size()))
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_values.at(index.row());
    return {};
}

bool SelectorValues::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_atEnd && !m_entries.empty() && !m_readFailed;
}

void SelectorValues::readFailed(const DbError& error)
{
    // The view asks for more as it lays itself out: a read that failed is not tried again
    // (and told again) until the list is read anew.
    m_readFailed = true;
    if (m_onReadFailure)
        m_onReadFailure(error);
}

void SelectorValues::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    std::vector<Entry> more;
    try {
        more = after(m_entries.back(), Page + 1);
    } catch (const DbError& e) {
        readFailed(e);
        return;
    }
    const bool end = int(more.size()) <= Page;
    if (!end)
        more.pop_back();
    if (!more.empty()) {
        const int first = int(m_entries.size());
        beginInsertRows({}, first, first + int(more.size()) - 1);
        for (Entry& e : more) {
            m_values << e.value;
            m_entries.push_back(std::move(e));
        }
        endInsertRows();
    }
    m_atEnd = end;
}

int SelectorValues::readBefore()
{
    if (m_atStart || m_entries.empty() || m_readFailed)
        return 0;
    std::vector<Entry> more;
    try {
        more = before(m_entries.front(), Page + 1);
    } catch (const DbError& e) {
        readFailed(e);
        return 0;
    }
    const bool start = int(more.size()) <= Page;
    if (!start)
        more.pop_back();
    std::reverse(more.begin(), more.end());
    if (!more.empty()) {
        beginInsertRows({}, 0, int(more.size()) - 1);
        QStringList values;
        for (const Entry& e : more)
            values << e.value;
        m_values = values + m_values;
        m_entries.insert(m_entries.begin(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        endInsertRows();
    }
    m_atStart = start;
    return int(more.size());
}

int SelectorValues::findPrefix(const QString& typed)
{
    // An empty list is searched too: one whose first read failed finds its values here.
    // The first value at or after the typed text in the list's order; the list's own
    // order decides, so the search agrees with what the list shows.
    const QString lower = QStringLiteral("%1 COLLATE NOCASE >= ?").arg(quoteIdentifier(m_field));
    std::vector<Entry> found = read(lower, {typed}, false, 1);
    if (found.empty() || !found.front().value.startsWith(typed, Qt::CaseInsensitive))
        return -1;
    const Entry& target = found.front();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].rowId == target.rowId && m_entries[i].value == target.value)
            return int(i);
    }
    // Not held: a new run of values around it, so that the list shows its neighbours.
    std::vector<Entry> earlier = before(target, Page / 2 + 1);
    const bool start = int(earlier.size()) <= Page / 2;
    if (!start)
        earlier.pop_back();
    std::reverse(earlier.begin(), earlier.end());
    std::vector<Entry> later = after(target, Page + 1);
    const bool end = int(later.size()) <= Page;
    if (!end)
        later.pop_back();
    const int row = int(earlier.size());
    std::vector<Entry> run = std::move(earlier);
    run.push_back(target);
    run.insert(run.end(), std::make_move_iterator(later.begin()), std::make_move_iterator(later.end()));
    reset(std::move(run), start, end);
    return row;
}

std::vector<SelectorValues::Entry> SelectorValues::read(const QString& where, const QVariantList& params,
                                                        bool descending, int limit) const
{
    std::vector<Entry> out;
    if (!m_db)
        return out;
    const QString f = quoteIdentifier(m_field);
    const QString dir = descending ? QStringLiteral(" DESC") : QString();
    // Read through the field's index (the field compares without regard to case), ties
    // by case then by record: a page costs the same at any size.
    QSqlQuery q = m_db().exec(QStringLiteral("SELECT %1, rowid FROM %2 WHERE %1 <> ''%3 ORDER BY %1 COLLATE NOCASE%4, "
                                             "%5%4, rowid%4 LIMIT %6")
                                  .arg(f, quoteIdentifier(m_table),
                                       where.isEmpty() ? QString() : QStringLiteral(" AND ") + where, dir,
                                       m_db().dialect().exactCase(f))
                                  .arg(limit),
                              params);
    while (nextRow(q))
        out.push_back(Entry{boxText(q.value(0)), q.value(1).toLongLong()});
    return out;
}

QString SelectorValues::exactCase(const QString& expr) const
{
    return m_db ? m_db().dialect().exactCase(expr) : expr + QStringLiteral(" COLLATE BINARY");
}

std::vector<SelectorValues::Entry> SelectorValues::after(const Entry& e, int limit) const
{
    // Past `e` in the order (case-blind value, value by case, record): the case-blind range
    // is what the index serves; the few values equal to it but for case are sorted out here.
    const QString f = quoteIdentifier(m_field);
    return read(QStringLiteral("%1 COLLATE NOCASE >= ? AND NOT (%1 COLLATE NOCASE = ? AND (%2 < ? OR "
                               "(%2 = ? AND rowid <= ?)))")
                    .arg(f, exactCase(f)),
                {e.value, e.value, e.value, e.value, e.rowId}, false, limit);
}

std::vector<SelectorValues::Entry> SelectorValues::before(const Entry& e, int limit) const
{
    const QString f = quoteIdentifier(m_field);
    return read(QStringLiteral("%1 COLLATE NOCASE <= ? AND NOT (%1 COLLATE NOCASE = ? AND (%2 > ? OR "
                               "(%2 = ? AND rowid >= ?)))")
                    .arg(f, exactCase(f)),
                {e.value, e.value, e.value, e.value, e.rowId}, true, limit);
}

void SelectorValues::reset(std::vector<Entry> entries, bool atStart, bool atEnd)
{
    beginResetModel();
    m_entries = std::move(entries);
    m_values.clear();
    for (const Entry& e : m_entries)
        m_values << e.value;
    m_atStart = atStart;
    m_atEnd = atEnd;
    m_readFailed = false;
    endResetModel();
}

} // namespace qv
