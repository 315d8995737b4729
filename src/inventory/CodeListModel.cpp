/*
 * Feeds a combo box with codes from the Inventory table a part at a time instead of loading them
 * all. A reset reads the first part; after that the view asks canFetchMore and calls fetchMore as
 * it needs more rows. Both go through one query that continues after m_lastId, and a short part or
 * a failed read marks the list as complete.
 */
#include "inventory/CodeListModel.h"

#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "platform/Database.h"
#include "platform/DroppedFailure.h"
#include "platform/Statement.h"

namespace qv {

namespace {

// Also the end test: a part of fewer than 256 rows is the last. A table of exactly 512 rows takes
// a third, empty read before the list counts as complete.
constexpr int kPart = 256;

} // namespace

CodeListModel::CodeListModel(App& app, QObject* parent)
    : QAbstractListModel(parent)
    , m_app(app)
{
}

// Leaves m_lastId as it is; the callers move it on from the last id they get back.
bool CodeListModel::readPart(int count, QStringList& codes, std::vector<qint64>& ids) const
{
    try {
        Database& db = databaseFor(m_app, QStringLiteral("Inventory"));
        // The table's order is the row ids' order; each part goes on after the last row
        // read, so that a record added or removed meanwhile neither repeats nor skips one.
        Statement& s = keptStatement(db, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid > ? ORDER BY rowid LIMIT ?")
                                                  .arg(m_stockNumbers ? QStringLiteral("\"StockNo\"") : QStringLiteral("\"BarcodeNo\""),
                                                       quoteIdentifier(QStringLiteral("Inventory"))));
        const StatementRowsDropped reset(s);
        s.bindInt64(1, m_lastId);
        s.bindInt64(2, count);
        while (s.step()) {
            ids.push_back(s.int64(0));
            codes << s.value(1).toString();
        }
        return true;
    } catch (const DbError& e) {
        logDroppedFailure(e);
        return false;
    }
}

void CodeListModel::reset(bool stockNumbers)
{
    beginResetModel();
    m_stockNumbers = stockNumbers;
    m_codes.clear();
    // Row ids that SQLite assigns start at 1, so 0 stands before the first row.
    m_lastId = 0;
    m_complete = false;
    std::vector<qint64> ids;
    const bool read = readPart(kPart, m_codes, ids);
    if (!ids.empty())
        m_lastId = ids.back();
    m_complete = !read || int(ids.size()) < kPart;
    endResetModel();
}

QString CodeListModel::firstCode() const
{
    return m_codes.isEmpty() ? QString() : m_codes.first();
}

int CodeListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_codes.size());
}

QVariant CodeListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_codes.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_codes.at(index.row());
}

bool CodeListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_complete;
}

void CodeListModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || m_complete)
        return;
    QStringList codes;
    std::vector<qint64> ids;
    const bool read = readPart(kPart, codes, ids);
    m_complete = !read || int(ids.size()) < kPart;
    // An empty part must not reach beginInsertRows, whose last row would then lie before its
    // first.
    if (ids.empty())
        return;
    // With 256 codes held and 10 read, the new rows are 256 to 265.
    beginInsertRows({}, int(m_codes.size()), int(m_codes.size() + codes.size()) - 1);
    m_codes += codes;
    m_lastId = ids.back();
    endInsertRows();
}

} // namespace qv
