#include "sale/touch/ItemQuery.h"

#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "platform/Statement.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace qv {

PriceLevel priceLevelOf(App& app, const QString& currentPriceGroup)
{
    const auto is = [&](int n) {
        const QString t = app.text(n);
        return !t.isEmpty() && currentPriceGroup == t;
    };
    if (is(869))
        return PriceLevel::A;
    if (is(870))
        return PriceLevel::B;
    if (is(871))
        return PriceLevel::C;
    if (is(740))
        return PriceLevel::Special;
    return PriceLevel::Other;
}

namespace {

QString q(const QString& identifier)
{
    return quoteIdentifier(identifier);
}

const QString kGroup = QStringLiteral("Group");

} // namespace

ItemQuery::ItemQuery(App& app)
    : m_app(app)
{
    // The boxes as the window is designed: item number by barcode, prices of level A.
    const std::pair<const char*, const char*> boxes[] = {
        {"Text91", "Item"},      {"Text92", "Unit"},          {"Text3", "Cost"},          {"Text94", "Group"},
        {"Text4", "Category"},   {"Text97", "StockCount"},    {"Text98", "LowStockAlarm"}, {"Text5", "T2"},
        {"Text7", "T5"},         {"Text6", "T4"},             {"Check2", "YN1"},          {"Text1", "SpecExcl"},
        {"Text2", "SpecIncl"},   {"Text82", "TaxRateS"},      {"Text96", "BarcodeNo"},    {"Check1", "UseSpecial"},
        {"Text95", "PriceExclTax"}, {"Text93", "PriceInclTax"}, {"Text81", "TaxRate"},     {"Text810", "Tax2Rate"},
    };
    for (const auto& [box, field] : boxes) {
        m_boxIndex.insert(QLatin1String(box), int(m_boxes.size()));
        m_boxes.push_back({QLatin1String(field)});
    }
}

ItemQuery::~ItemQuery() = default;

// ---- Order ----------------------------------------------------------------------------

const QStringList& ItemQuery::sortFields()
{
    static const QStringList fields{QStringLiteral("Item"),         QStringLiteral("BarcodeNo"),
                                    QStringLiteral("StockNo"),      QStringLiteral("LongDescript"),
                                    QStringLiteral("Supplier"),     QStringLiteral("Category")};
    return fields;
}

QString ItemQuery::sortFieldFor(const QString& setting)
{
    const QString s = setting.trimmed();
    for (const QString& f : sortFields())
        if (f.compare(s, Qt::CaseInsensitive) == 0)
            return f;
    return QStringLiteral("Item");
}

QString ItemQuery::sortDirectionFor(const QString& setting)
{
    return setting.trimmed().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0 ? QStringLiteral("DESC")
                                                                                      : QStringLiteral("ASC");
}

QString ItemQuery::orderBy() const
{
    // Sorted by name, the name is not named twice: the group-and-name index then gives
    // the whole order, where a second key would make SQLite sort every group it reads.
    const bool descending = m_sortDirection == QLatin1String("DESC");
    if (m_sortField == QLatin1String("Item") && !descending)
        return QStringLiteral("%1%3, %2%3, rowid").arg(q(kGroup), q(QStringLiteral("Item")), nullOrder(false));
    return QStringLiteral("%1%5, %2 %3%6, %4%5, rowid")
        .arg(q(kGroup), q(m_sortField), m_sortDirection, q(QStringLiteral("Item")), nullOrder(false), nullOrder(descending));
}

QString ItemQuery::nullOrder(bool descending) const
{
    if (!m_db)
        return {};
    return m_db->dialect().nullsOrder(descending);
}

void ItemQuery::readOrderSettings()
{
    QString field = sortFieldFor(m_app.settings().text(QStringLiteral("TouchItemSortField")));
    // A field the table lacks (an old or trimmed inventory file) sorts by name.
    if (database().columnName(m_table, field).isEmpty())
        field = QStringLiteral("Item");
    m_sortField = field;
    m_sortDirection = sortDirectionFor(m_app.settings().text(QStringLiteral("TouchItemSortDirection")));
}

// ---- Hidden boxes -----------------------------------------------------------------------

void ItemQuery::bindItemNumber(bool useStockNumbers)
{
    bind(QStringLiteral("Text96"), useStockNumbers ? QStringLiteral("StockNo") : QStringLiteral("BarcodeNo"));
}

void ItemQuery::bindPriceBoxes(PriceLevel level)
{
    QString suffix;
    switch (level) {
    case PriceLevel::A:
        break;
    case PriceLevel::B:
        suffix = QStringLiteral("B");
        break;
    case PriceLevel::C:
        suffix = QStringLiteral("C");
        break;
    case PriceLevel::Special:
        bind(QStringLiteral("Text95"), QStringLiteral("SpecExcl"));
        bind(QStringLiteral("Text93"), QStringLiteral("SpecIncl"));
        bind(QStringLiteral("Text81"), QStringLiteral("TaxRateS"));
        bind(QStringLiteral("Text810"), QStringLiteral("Tax2RateS"));
        return;
    case PriceLevel::Other:
        return;
    }
    bind(QStringLiteral("Text95"), QStringLiteral("PriceExclTax") + suffix);
    bind(QStringLiteral("Text93"), QStringLiteral("PriceInclTax") + suffix);
    bind(QStringLiteral("Text81"), QStringLiteral("TaxRate") + suffix);
    bind(QStringLiteral("Text810"), QStringLiteral("Tax2Rate") + suffix);
}

void ItemQuery::bindUseSpecial(PriceLevel level)
{
    switch (level) {
    case PriceLevel::A:
        bind(QStringLiteral("Check1"), QStringLiteral("UseSpecial"));
        break;
    case PriceLevel::B:
        bind(QStringLiteral("Check1"), QStringLiteral("UseSpecialB"));
        break;
    case PriceLevel::C:
        bind(QStringLiteral("Check1"), QStringLiteral("UseSpecialC"));
        break;
    case PriceLevel::Special:
    case PriceLevel::Other:
        break;
    }
}

void ItemQuery::bind(const QString& box, const QString& field)
{
    BoundBox& b = m_boxes[size_t(m_boxIndex.value(box))];
    b.field = field;
    b.column = -2;
}

QString ItemQuery::boundField(const QString& box) const
{
    const int i = boxIndex(box);
    return i < 0 ? QString() : m_boxes[size_t(i)].field;
}

int ItemQuery::boxIndex(const QString& box) const
{
    return m_boxIndex.value(box, -1);
}

QVariant ItemQuery::value(const QString& box) const
{
    return value(boxIndex(box));
}

QVariant ItemQuery::value(int boxIndex) const
{
    if (boxIndex < 0 || boxIndex >= int(m_boxes.size()) || !readCurrent())
        return QVariant();
    const BoundBox& b = m_boxes[size_t(boxIndex)];
    if (b.column == -2)
        b.column = columnOf(b.field);
    return cellValue(b.column);
}

QVariant ItemQuery::field(const QString& name) const
{
    if (!readCurrent())
        return QVariant();
    return cellValue(columnOf(name));
}

int ItemQuery::columnOf(const QString& name) const
{
    auto it = m_columnOf.constFind(name);
    if (it == m_columnOf.constEnd()) {
        // Field names compare without regard to case; the spelling asked is kept.
        const int i = m_columnOfLower.value(name.toLower(), -1);
        if (i < 0)
            return -1;
        it = m_columnOf.insert(name, i);
    }
    return *it;
}

QVariant ItemQuery::cellValue(int i) const
{
    if (i < 0 || i >= int(m_cells.size()))
        return QVariant();
    const Cell& c = m_cells[size_t(i)];
    switch (Statement::Type(c.type)) {
    case Statement::Type::Integer:
        return QVariant(qlonglong(c.integer));
    case Statement::Type::Real:
        return QVariant(c.real);
    case Statement::Type::Blob:
        return m_bytes.mid(c.offset, c.size);
    case Statement::Type::Null:
        return QVariant(QMetaType::fromType<QString>());
    case Statement::Type::Text:
        break;
    }
    return QString::fromUtf8(m_bytes.constData() + c.offset, c.size);
}

// ---- The view ------------------------------------------------------------------------------

Database& ItemQuery::database() const
{
    if (!m_db)
        const_cast<ItemQuery*>(this)->locateTable();
    return *m_db;
}

void ItemQuery::locateTable()
{
    Database& db = databaseFor(m_app, QStringLiteral("Inventory"));
    const QString table = QStringLiteral("Inventory");
    if (&db != m_db || table != m_table) {
        invalidate();
        m_learntFrom.clear();
        m_rowSql = QStringLiteral("SELECT rowid AS qv_rowid, * FROM %1 WHERE rowid = ?").arg(q(table));
    }
    m_db = &db;
    m_table = table;
}

void ItemQuery::open(const QString& group, int wholeRows)
{
    locateTable();
    readOrderSettings();
    m_group = group;
    // A list whose read failed is not one to go back to.
    m_opened = false;
    m_listOrder = m_table + QLatin1Char(' ') + orderBy();
    m_wholeRows.clear();
    m_ids.clear();
    m_idsComplete = false;
    m_lastKeys.clear();
    m_indexOfId.clear();
    m_anchor.reset();
    m_before.reset();
    m_after.reset();
    invalidate();
    // In a folder the whole records come with the list only where the group-and-name
    // index gives the order as it stands: another order would sort the group's whole
    // records where the list sorts only their keys, and a record read by its row id costs
    // little there. On the server each read is a round trip.
    const bool indexOrder = m_sortField == QLatin1String("Item") && m_sortDirection == QLatin1String("ASC");
    m_wholeRowsWanted = indexOrder || m_db->onServer() ? wholeRows : 0;
    try {
        readMoreIds();
    } catch (...) {
        m_wholeRowsWanted = 0;
        throw;
    }
    m_wholeRowsWanted = 0;
    m_opened = true;
    if (!m_ids.empty()) {
        m_pos = 0;
    } else {
        // No record of the group: the cursor stays on the first record of the table.
        const int before = countBefore();
        m_pos = before > 0 ? -before : 0;
    }
}

bool ItemQuery::rewind(const QString& group)
{
    if (!m_opened || group != m_group)
        return false;
    Database* const db = m_db;
    const QString table = m_table;
    locateTable();
    readOrderSettings();
    if (m_db != db || m_table != table || m_table + QLatin1Char(' ') + orderBy() != m_listOrder)
        return false;
    m_anchor.reset();
    m_wholeRows.clear();
    invalidate();
    if (!m_ids.empty()) {
        m_pos = 0;
    } else {
        const int before = countBefore();
        m_pos = before > 0 ? -before : 0;
    }
    return true;
}

void ItemQuery::dropWholeRows()
{
    m_wholeRows.clear();
}

// The group's list is read a part at a time, a page's worth first, each part going on
// after the last record read by its keys: a group load reads what its page shows, not the
// whole group, and a record another station adds or removes meanwhile is neither listed
// twice nor makes the list skip one.
void ItemQuery::readMoreIds() const
{
    if (m_idsComplete)
        return;
    Database& db = database();
    if (m_ids.empty() && m_wholeRowsWanted > 0) {
        // The page's records whole with their place in the list.
        const int limit = m_wholeRowsWanted;
        Statement& s = keptStatement(db, QStringLiteral("SELECT rowid AS qv_rowid, * FROM %1 WHERE %2 = ? ORDER BY %3 LIMIT ?")
                                             .arg(q(m_table), q(kGroup), orderBy()));
        const StatementRowsDropped reset(s);
        s.bind(1, m_group);
        s.bindInt64(2, limit);
        invalidate();
        int rows = 0;
        while (s.step()) {
            takeRow(s);
            const qint64 id = s.int64(0);
            m_ids.push_back(id);
            m_wholeRows.insert(id, WholeRow{m_cells, m_bytes});
            ++rows;
            if (rows == limit)
                m_lastKeys = {cellValue(columnOf(m_sortField)), cellValue(columnOf(QStringLiteral("Item")))};
        }
        m_cells.clear();
        if (rows < limit)
            m_idsComplete = true;
        return;
    }
    const int limit = std::max(128, int(m_ids.size()));
    const QString columns = QStringLiteral("rowid, %1, %2").arg(q(m_sortField), q(QStringLiteral("Item")));
    Statement* s = nullptr;
    if (m_ids.empty()) {
        s = &keptStatement(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4 LIMIT ?")
                                   .arg(columns, q(m_table), q(kGroup), orderBy()));
        s->bind(1, m_group);
        s->bindInt64(2, limit);
    } else {
        QVariantList params{m_group};
        const QString after = keyCondition(true, [&](const QString& column) {
            if (column == QLatin1String("qv_rowid"))
                return QVariant(m_ids.back());
            if (column == kGroup)
                return QVariant(m_group);
            return column == QLatin1String("Item") ? m_lastKeys.value(1) : m_lastKeys.value(0);
        }, params);
        s = &keptStatement(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 ORDER BY %5 LIMIT ?")
                                   .arg(columns, q(m_table), q(kGroup), after, orderBy()));
        for (int i = 0; i < params.size(); ++i)
            s->bind(i + 1, params.at(i));
        s->bindInt64(int(params.size()) + 1, limit);
    }
    const StatementRowsDropped reset(*s);
    int rows = 0;
    while (s->step()) {
        m_ids.push_back(s->int64(0));
        ++rows;
        if (rows == limit)
            m_lastKeys = {s->value(1), s->value(2)};
    }
    if (rows < limit)
        m_idsComplete = true;
}

bool ItemQuery::listed(int pos) const
{
    while (pos >= int(m_ids.size()) && !m_idsComplete)
        readMoreIds();
    return pos >= 0 && pos < int(m_ids.size());
}

int ItemQuery::groupSize() const
{
    while (!m_idsComplete)
        readMoreIds();
    return int(m_ids.size());
}

int ItemQuery::countBefore() const
{
    if (!m_before)
        m_before = database()
                       .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 < ? OR %2 IS NULL").arg(q(m_table), q(kGroup)),
                               {m_group})
                       .toInt();
    return *m_before;
}

int ItemQuery::countAfter() const
{
    if (!m_after)
        m_after = database()
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 > ?").arg(q(m_table), q(kGroup)), {m_group})
                      .toInt();
    return *m_after;
}

bool ItemQuery::hasRecord() const
{
    if (m_anchor)
        return true;
    if (m_pos >= 0 && listed(m_pos))
        return true;
    const int n = groupSize();
    if (m_pos < 0)
        return m_pos >= -countBefore();
    return m_pos < n + countAfter();
}

bool ItemQuery::inGroup() const
{
    return !m_anchor && m_pos >= 0 && listed(m_pos);
}

qint64 ItemQuery::currentRowId() const
{
    if (m_anchor)
        return *m_anchor;
    if (inGroup())
        return m_ids[size_t(m_pos)];
    const QVariant id = field(QStringLiteral("qv_rowid"));
    return id.isValid() ? id.toLongLong() : -1;
}

bool ItemQuery::moveNext()
{
    resolveAnchor();
    // From a record of the group the next one is always there (at worst past the end).
    if (!(m_pos >= 0 && listed(m_pos))) {
        const int n = groupSize();
        if (m_pos >= n && m_pos >= n + countAfter())
            return false; // past the last record already
    }
    ++m_pos;
    invalidate();
    return true;
}

bool ItemQuery::movePrevious()
{
    resolveAnchor();
    if (m_pos < 0 && m_pos <= -countBefore() - 1)
        return false; // before the first record already
    --m_pos;
    invalidate();
    return true;
}

QString ItemQuery::foundColumns() const
{
    return QStringLiteral("%1 = ? AS qv_in_group, rowid AS qv_rowid, *").arg(q(kGroup));
}

void ItemQuery::placeOnFound(const Statement& statement)
{
    const bool inShownGroup = statement.int64(0) == 1;
    const qint64 rowId = statement.int64(1);
    takeRow(statement, 1);
    placeAt(rowId, inShownGroup);
    m_currentValid = true;
}

bool ItemQuery::findFirstItem(const QString& name)
{
    Database& db = database();
    Statement& s = keptStatement(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4 LIMIT 1")
                                         .arg(foundColumns(), q(m_table), q(QStringLiteral("Item")), orderBy()));
    const StatementRowsDropped reset(s);
    s.bind(1, m_group);
    s.bind(2, name);
    if (!s.step())
        return false;
    placeOnFound(s);
    return true;
}

bool ItemQuery::findExact(const QString& field, const QString& code)
{
    // The first comparison goes by the field's own (case-blind) index, the second keeps
    // only the exact matches.
    Database& db = database();
    const QString f = q(field);
    Statement& s = keptStatement(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %3 = %4 ORDER BY %5 LIMIT 1")
                                         .arg(foundColumns(), q(m_table), f, db.dialect().exactCase(QStringLiteral("?")),
                                              orderBy()));
    const StatementRowsDropped reset(s);
    s.bind(1, m_group);
    s.bind(2, code);
    s.bind(3, code);
    if (!s.step())
        return false;
    placeOnFound(s);
    return true;
}

bool ItemQuery::moveToRecord(qint64 rowId)
{
    Database& db = database();
    Statement& s = keptStatement(db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(foundColumns(), q(m_table)));
    const StatementRowsDropped reset(s);
    s.bind(1, m_group);
    s.bindInt64(2, rowId);
    if (!s.step())
        return false;
    placeOnFound(s);
    return true;
}

void ItemQuery::placeAt(qint64 rowId, bool inShownGroup)
{
    int index = -1;
    if (inShownGroup) {
        // Usually on the page on show, so within the part of the list read already.
        for (;;) {
            for (int i = int(m_indexOfId.size()); i < int(m_ids.size()); ++i)
                m_indexOfId.insert(m_ids[size_t(i)], i);
            index = m_indexOfId.value(rowId, -1);
            if (index >= 0 || m_idsComplete)
                break;
            readMoreIds();
        }
    }
    if (index >= 0) {
        m_anchor.reset();
        m_pos = index;
    } else {
        m_anchor = rowId;
    }
    invalidate();
}

// The condition "record R comes after (or before) record X in view order", X's keys bound
// as values. NULL sorts first, as SQLite orders it; each column compares by its own
// collation, as the ORDER BY does. Which of X's keys are empty is known here, so the
// condition names them as such rather than comparing with a bound NULL: both engines read
// it the same, and the server can type every value by its column.
QString ItemQuery::keyCondition(bool after, const std::function<QVariant(const QString&)>& x, QVariantList& params) const
{
    struct Key
    {
        QString column;
        bool ascending;
    };
    const std::vector<Key> keys{{kGroup, true},
                                {m_sortField, m_sortDirection == QLatin1String("ASC")},
                                {QStringLiteral("Item"), true}};
    QString tail = QStringLiteral("rowid %1 ?").arg(after ? QStringLiteral(">") : QStringLiteral("<"));
    QVariantList tailParams{x(QStringLiteral("qv_rowid"))};
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        const QString c = q(it->column);
        const QVariant v = x(it->column);
        const bool greater = after == it->ascending; // R's key must be greater than X's
        QVariantList p;
        if (!v.isValid() || v.isNull()) {
            // Nothing sorts before an empty key; every key but an empty one sorts after it.
            if (greater)
                tail = QStringLiteral("(%1 IS NOT NULL OR (%1 IS NULL AND (%2)))").arg(c, tail);
            else
                tail = QStringLiteral("(%1 IS NULL AND (%2))").arg(c, tail);
        } else {
            const QString strict = greater ? QStringLiteral("%1 > ?").arg(c) : QStringLiteral("%1 IS NULL OR %1 < ?").arg(c);
            tail = QStringLiteral("(%1 OR (%2 = ? AND (%3)))").arg(strict, c, tail);
            p = {v, v};
        }
        p += tailParams;
        tailParams = p;
    }
    params += tailParams;
    return tail;
}

void ItemQuery::resolveAnchor() const
{
    if (!m_anchor)
        return;
    const qint64 rowId = *m_anchor;
    m_anchor.reset();
    invalidate();
    const int n = groupSize();
    QSqlQuery query = database().exec(QStringLiteral("SELECT rowid AS qv_rowid, *, (%2 < ? OR %2 IS NULL) AS qv_before "
                                                     "FROM %1 WHERE rowid = ?")
                                          .arg(q(m_table), q(kGroup)),
                                      {m_group, rowId});
    if (!query.next()) {
        m_pos = n; // the record is gone: continue after the group
        return;
    }
    const QSqlRecord x = query.record();
    if (query.value(QStringLiteral("qv_before")).toInt() == 1) {
        QVariantList params{m_group};
        const QString cond = keyCondition(true, [&](const QString& column) { return x.value(column); }, params);
        const int between =
            database()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE (%2 < ? OR %2 IS NULL) AND %3").arg(q(m_table), q(kGroup), cond),
                        params)
                .toInt();
        m_pos = -(between + 1);
    } else {
        QVariantList params{m_group};
        const QString cond = keyCondition(false, [&](const QString& column) { return x.value(column); }, params);
        const int between =
            database()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 > ? AND %3").arg(q(m_table), q(kGroup), cond), params)
                .toInt();
        // A record of the group itself that the group's list lacks (added since the
        // query ran) counts as the first record after the group.
        m_pos = n + between;
    }
}

void ItemQuery::takeRow(const Statement& statement, int first) const
{
    const int n = statement.columnCount() - first;
    // Every statement that reads a current record selects the same columns as `m_rowSql`
    // (a find puts one of its own before them); their positions are learnt again only for
    // another table or another connection.
    const quint64 generation = statement.database().generation();
    if (m_rowSql != m_learntFrom || generation != m_learntGeneration || m_columnOfLower.size() != n) {
        m_learntFrom = m_rowSql;
        m_learntGeneration = generation;
        m_columnOf.clear();
        m_columnOfLower.clear();
        for (int i = 0; i < n; ++i) {
            const QString name = statement.columnName(first + i);
            m_columnOf.insert(name, i);
            m_columnOfLower.insert(name.toLower(), i);
        }
        for (const BoundBox& b : m_boxes)
            b.column = -2;
    }
    m_cells.resize(size_t(n));
    m_bytes.resize(0);
    for (int i = 0; i < n; ++i) {
        Cell& c = m_cells[size_t(i)];
        const Statement::Type type = statement.type(first + i);
        c.type = int(type);
        switch (type) {
        case Statement::Type::Integer:
            c.integer = statement.int64(first + i);
            break;
        case Statement::Type::Real:
            c.real = statement.real(first + i);
            break;
        case Statement::Type::Null:
            break;
        case Statement::Type::Blob: {
            const QByteArray data = statement.blob(first + i);
            c.offset = m_bytes.size();
            c.size = data.size();
            m_bytes.append(data);
            break;
        }
        case Statement::Type::Text: {
            const QByteArrayView data = statement.utf8(first + i);
            c.offset = m_bytes.size();
            c.size = data.size();
            m_bytes.append(data);
            break;
        }
        }
    }
}

bool ItemQuery::readCurrent() const
{
    if (m_currentValid)
        return !m_cells.empty();
    m_cells.clear();
    m_currentValid = true;
    qint64 rowId = -1;
    if (m_anchor)
        rowId = *m_anchor;
    else if (inGroup())
        rowId = m_ids[size_t(m_pos)];
    Database& db = database();
    Statement* s = nullptr;
    if (rowId >= 0) {
        if (const auto whole = m_wholeRows.constFind(rowId); whole != m_wholeRows.cend()) {
            m_cells = whole->cells;
            m_bytes = whole->bytes;
            return !m_cells.empty();
        }
        s = &keptStatement(db, m_rowSql);
        s->bindInt64(1, rowId);
    } else {
        // A record outside the group, reached by stepping: read it by its place.
        const int n = groupSize();
        if (m_pos < 0 && m_pos >= -countBefore()) {
            const bool ascending = m_sortDirection == QLatin1String("ASC");
            const QString reversed = QStringLiteral("%1 DESC%5, %2 %3%6, %4 DESC%5, rowid DESC")
                                         .arg(q(kGroup), q(m_sortField), ascending ? QStringLiteral("DESC") : QStringLiteral("ASC"),
                                              q(QStringLiteral("Item")), nullOrder(true), nullOrder(ascending));
            s = &keptStatement(db, QStringLiteral("SELECT rowid AS qv_rowid, * FROM %1 WHERE %2 < ? OR %2 IS NULL "
                                                  "ORDER BY %3 LIMIT 1 OFFSET ?")
                                       .arg(q(m_table), q(kGroup), reversed));
            s->bind(1, m_group);
            s->bindInt64(2, -m_pos - 1);
        } else if (m_pos >= n && m_pos < n + countAfter()) {
            s = &keptStatement(db, QStringLiteral("SELECT rowid AS qv_rowid, * FROM %1 WHERE %2 > ? ORDER BY %3 LIMIT 1 OFFSET ?")
                                       .arg(q(m_table), q(kGroup), orderBy()));
            s->bind(1, m_group);
            s->bindInt64(2, m_pos - n);
        } else {
            return false; // before the first or past the last record
        }
    }
    const StatementRowsDropped reset(*s);
    if (s->step())
        takeRow(*s);
    return !m_cells.empty();
}

} // namespace qv
