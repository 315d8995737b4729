/*
 * Walks a cursor over rows in one of three ways, chosen in load() by m_isTable and keyed(). In
 * row-id order the cursor is one id, and a move asks the database for its neighbour with
 * min(rowid) or max(rowid); with an ORDER BY it is an index into a list of ids; for a query it is
 * an index into stored rows. Reads go through readCurrent(), which caches one row under
 * m_currentId until a write sets that to -2. Edits gather in m_buffer between Edit() or AddNew()
 * and Update(). Only the database's address is kept, so the database must outlive the recordset.
 */
#include "platform/Recordset.h"

#include "platform/Statement.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

namespace qv {

// The members must be set before load(), which reads them: an empty `orderBy` selects row-id order
// through keyed(), any other text the list of ids.
Recordset Recordset::table(Database& db, const QString& table, const QString& filter,
                           const QVariantList& params, const QString& orderBy)
{
    Recordset rs;
    rs.m_db = &db;
    rs.m_isTable = true;
    rs.m_table = table;
    rs.m_filter = filter;
    rs.m_params = params;
    rs.m_orderBy = orderBy;
    rs.load();
    return rs;
}

// Leaves m_isTable false, which makes load() copy the rows of the SELECT and makes Edit(),
// AddNew() and Delete() throw.
Recordset Recordset::query(Database& db, const QString& sql, const QVariantList& params)
{
    Recordset rs;
    rs.m_db = &db;
    rs.m_sql = sql;
    rs.m_params = params;
    rs.load();
    return rs;
}

// Starts over from the stored source and parameters. An edit in progress is dropped without being
// stored.
void Recordset::load()
{
    m_ids.clear();
    m_rows.clear();
    m_positionOfId.clear();
    m_positionsBuilt = false;
    // -2 rather than -1, because -1 already stands for "no current row" in currentRowId().
    m_currentId = -2;
    m_currentValid = false;
    m_editMode = EditMode::None;
    m_afterDelete = false;
    forgetCounts();
    if (m_isTable) {
        // On a server the shape starts empty, so the LIMIT 0 query below supplies the column names
        // without fetching a row.
        m_shape = m_db->onServer() ? QSqlRecord() : m_db->handle().record(m_table);
        if (m_shape.isEmpty()) {
            QSqlQuery shape = m_db->exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(quoteIdentifier(m_table)));
            m_shape = shape.record();
        }
        // The server's tables carry their row key as a column: a row's fields are the
        // table's own, as on a SQLite file.
        if (const int key = m_shape.indexOf(Dialect::rowKey()); key >= 0 && m_db->onServer())
            m_shape.remove(key);
        // Row-id order is done here, without reading a list of ids. An empty recordset gives -1,
        // which leaves the cursor at Bof; isEOF() is then true as well.
        if (keyed()) {
            keyedMove(keyedId(QStringLiteral("min(rowid)"), {}, {}), At::Bof);
            return;
        }
        QString sql = QStringLiteral("SELECT rowid FROM %1").arg(quoteIdentifier(m_table));
        if (!m_filter.isEmpty())
            sql += QStringLiteral(" WHERE ") + m_filter;
        // The closing rowid settles ties, so rows with equal sort values come in the same order at
        // each load.
        sql += QStringLiteral(" ORDER BY ") + m_orderBy + QStringLiteral(", rowid");
        // Straight through the store: a list of a hundred thousand ids is read in a few
        // milliseconds, where a QVariant per row through Qt's driver costs several times more.
        Statement& s = keptStatement(*m_db, sql);
        const StatementRowsDropped reset(s);
        for (int i = 0; i < m_params.size(); ++i)
            s.bind(i + 1, m_params.at(i));
        while (s.step())
            m_ids.push_back(s.int64(0));
    } else {
        QSqlQuery q = m_db->exec(m_sql, m_params);
        m_shape = q.record();
        // The rows are copied out, so the cursor can go back and jump without running the SELECT
        // again.
        while (nextRow(q))
            m_rows.push_back(q.record());
    }
    m_pos = RecordCount() > 0 ? 0 : -1;
}

void Recordset::Requery()
{
    load();
}

// ---- row-id order ---------------------------------------------------------------------------

QString Recordset::keyedSql(const QString& select, const QString& where, const QString& tail) const
{
    // The filter is written before `where`, and `where` before `tail`. Callers must bind in that
    // order: m_params first, then their own values.
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(select, quoteIdentifier(m_table));
    QStringList conditions;
    // The brackets keep an OR inside its own condition. Without them "a = 1 OR b = 2" joined to
    // "rowid > ?" would match every row with a = 1, even those before the cursor.
    if (!m_filter.isEmpty())
        conditions << QLatin1Char('(') + m_filter + QLatin1Char(')');
    if (!where.isEmpty())
        conditions << QLatin1Char('(') + where + QLatin1Char(')');
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return sql + tail;
}

// The first column of a one-row query over the recordset's rows (its filter, then
// `where`), as a row id; -1 for none or NULL.
qint64 Recordset::keyedId(const QString& select, const QString& where, const QVariantList& params) const
{
    Statement& s = keptStatement(*m_db, keyedSql(select, where, {}));
    const StatementRowsDropped reset(s);
    int n = 1;
    for (const QVariant& v : m_params)
        s.bind(n++, v);
    for (const QVariant& v : params)
        s.bind(n++, v);
    // Both tests are needed: min() and max() over no rows still return one row, holding NULL,
    // while a plain rowid query returns no row.
    if (!s.step() || s.isNull(0))
        return -1;
    return s.int64(0);
}

// A negative id means nothing was found and puts the cursor at `otherwise`. The position is
// forgotten on each move, so a caller that knows the new one must set it after this call.
void Recordset::keyedMove(qint64 id, At otherwise)
{
    if (id >= 0) {
        m_at = At::Row;
        m_id = id;
    } else {
        m_at = otherwise;
        m_id = -1;
    }
    m_keyedPos = -1;
}

// A miss changes nothing but m_noMatch; the cursor and m_afterDelete stay as they were.
bool Recordset::keyedFind(const QString& select, const QString& where, const QVariantList& params)
{
    const qint64 id = keyedId(select, where, params);
    m_noMatch = id < 0;
    if (!m_noMatch) {
        m_afterDelete = false;
        keyedMove(id, At::Row);
    }
    return !m_noMatch;
}

void Recordset::forgetCounts() const
{
    m_count = -1;
    m_keyedPos = -1;
}

int Recordset::RecordCount() const
{
    if (!keyed())
        return m_isTable ? int(m_ids.size()) : int(m_rows.size());
    // Counted once and then kept. Rows added elsewhere do not show in the count until load(), an
    // insert through Update() or Delete() forgets it.
    if (m_count < 0) {
        Statement& s = keptStatement(*m_db, keyedSql(QStringLiteral("count(*)"), {}, {}));
        const StatementRowsDropped reset(s);
        int n = 1;
        for (const QVariant& v : m_params)
            s.bind(n++, v);
        m_count = s.step() ? int(s.int64(0)) : 0;
    }
    return m_count;
}

bool Recordset::isEOF() const
{
    if (!keyed())
        return m_pos >= RecordCount() || RecordCount() == 0;
    // An empty recordset is at both ends. The count is looked at only when the cursor stands at
    // Bof, so on a row this costs no query.
    return m_at == At::Eof || (m_at == At::Bof && RecordCount() == 0);
}

bool Recordset::isBOF() const
{
    if (!keyed())
        return m_pos < 0 || RecordCount() == 0;
    return m_at == At::Bof || (m_at == At::Eof && RecordCount() == 0);
}

int Recordset::AbsolutePosition() const
{
    if (!keyed())
        return m_pos;
    if (m_at == At::Bof)
        return -1;
    if (m_at == At::Eof)
        return RecordCount();
    // The position is the number of rows with a smaller id: with ids 3, 7 and 9, the cursor on 9
    // gives 2. It also holds after a delete: with 7 gone and the cursor still on it, the result is
    // 1, the place 9 now has.
    if (m_keyedPos < 0) {
        Statement& s = keptStatement(*m_db, keyedSql(QStringLiteral("count(*)"), QStringLiteral("rowid < ?"), {}));
        const StatementRowsDropped reset(s);
        int n = 1;
        for (const QVariant& v : m_params)
            s.bind(n++, v);
        s.bindInt64(n, m_id);
        m_keyedPos = s.step() ? int(s.int64(0)) : 0;
    }
    return m_keyedPos;
}

void Recordset::setAbsolutePosition(int pos)
{
    m_afterDelete = false;
    if (!keyed()) {
        // Stored without a range check. A position outside the rows makes isBOF() or isEOF() true,
        // and no row is current.
        m_pos = pos;
        return;
    }
    if (pos < 0) {
        keyedMove(-1, At::Bof);
        return;
    }
    // OFFSET skips `pos` rows: with ids 3, 7 and 9, position 2 gives 9, and position 3 gives no
    // row and so Eof.
    Statement& s = keptStatement(*m_db, keyedSql(QStringLiteral("rowid"), {}, QStringLiteral(" ORDER BY rowid LIMIT 1 OFFSET ?")));
    const StatementRowsDropped reset(s);
    int n = 1;
    for (const QVariant& v : m_params)
        s.bind(n++, v);
    s.bindInt64(n, pos);
    const qint64 id = s.step() ? s.int64(0) : -1;
    keyedMove(id, At::Eof);
    // keyedMove() has just forgotten the position; putting it back saves a count later.
    if (id >= 0)
        m_keyedPos = pos;
}

void Recordset::MoveFirst()
{
    m_afterDelete = false;
    if (keyed()) {
        keyedMove(keyedId(QStringLiteral("min(rowid)"), {}, {}), At::Bof);
        return;
    }
    m_pos = RecordCount() > 0 ? 0 : -1;
}

void Recordset::MoveLast()
{
    m_afterDelete = false;
    if (keyed()) {
        // With no rows this ends at Bof, as MoveFirst() does.
        keyedMove(keyedId(QStringLiteral("max(rowid)"), {}, {}), At::Bof);
        return;
    }
    m_pos = RecordCount() - 1;
}

void Recordset::MoveNext()
{
    if (keyed()) {
        const bool afterDelete = m_afterDelete;
        m_afterDelete = false;
        if (m_at == At::Eof)
            return;
        // Saved before keyedMove() clears it, so that a known position can be carried on without a
        // new count. With ids 3, 7 and 9 and the cursor on 7 at position 1, moving gives 9 at
        // position 2; had 7 been deleted first, 9 would be at position 1.
        const int pos = m_keyedPos;
        if (m_at == At::Bof)
            keyedMove(keyedId(QStringLiteral("min(rowid)"), {}, {}), At::Eof);
        else
            keyedMove(keyedId(QStringLiteral("min(rowid)"), QStringLiteral("rowid > ?"), {m_id}), At::Eof);
        // The row after a deleted one takes its position.
        if (m_at == At::Row && pos >= 0)
            m_keyedPos = afterDelete ? pos : pos + 1;
        return;
    }
    // Delete() took the id out of the list, so the next row has already slid into m_pos. From the
    // ids 5, 2, 8 at position 1, deleting 2 leaves 8 at position 1, and a step would skip it.
    if (m_afterDelete) {
        m_afterDelete = false;
        return;
    }
    // Stops at RecordCount(), one past the last row, which is the EOF position.
    if (m_pos < RecordCount())
        ++m_pos;
}

void Recordset::MovePrevious()
{
    m_afterDelete = false;
    if (keyed()) {
        if (m_at == At::Bof)
            return;
        const int pos = m_keyedPos;
        if (m_at == At::Eof)
            keyedMove(keyedId(QStringLiteral("max(rowid)"), {}, {}), At::Bof);
        else
            keyedMove(keyedId(QStringLiteral("max(rowid)"), QStringLiteral("rowid < ?"), {m_id}), At::Bof);
        // From Eof the position is unknown (-1), so it is left to be counted when asked.
        if (m_at == At::Row && pos > 0)
            m_keyedPos = pos - 1;
        return;
    }
    if (m_pos >= 0)
        --m_pos;
}

QVector<qint64> Recordset::matchingIds(const QString& where, const QVariantList& params)
{
    // No ORDER BY is needed, as findIn() ranks the ids by their place in m_ids. The filter's
    // values come before those of `where`, as in the text.
    QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE ").arg(quoteIdentifier(m_table));
    if (!m_filter.isEmpty())
        sql += QLatin1Char('(') + m_filter + QStringLiteral(") AND ");
    sql += QLatin1Char('(') + where + QLatin1Char(')');
    QSqlQuery q = m_db->exec(sql, m_params + params);
    QVector<qint64> out;
    while (nextRow(q))
        out.push_back(q.value(0).toLongLong());
    return out;
}

// Returns the nearest matching position from `from` on, that one included, or -1. For a table only
// the sign of `step` counts; for a query it is the stride.
int Recordset::findIn(const QString& where, const QVariantList& params, int from, int step)
{
    if (m_isTable) {
        // Built at the first find and kept for later ones. An insert adds its entry to it, while
        // Delete() drops it because later positions shift.
        if (!m_positionsBuilt) {
            m_positionOfId.reserve(m_ids.size());
            for (int i = 0; i < m_ids.size(); ++i)
                m_positionOfId.insert(m_ids[i], i);
            m_positionsBuilt = true;
        }
        int best = -1;
        for (qint64 id : matchingIds(where, params)) {
            auto it = m_positionOfId.constFind(id);
            // A row added since the list was read can match in the database but has no position
            // here.
            if (it == m_positionOfId.constEnd())
                continue;
            const int p = *it;
            // With matches at positions 4, 1 and 6 and `from` 2, a forward search keeps 4 and a
            // backward one keeps 1.
            if (step > 0 ? p >= from && (best < 0 || p < best) : p <= from && (best < 0 || p > best))
                best = p;
        }
        return best;
    }
    // A query source holds its rows: test them in memory through SQLite so the same
    // expression means the same thing in both kinds of recordset.
    const int n = int(m_rows.size());
    // The bounds also cover a start outside the rows: FindNext() on the last row passes n, and
    // FindLast() with no rows passes -1; both end in no match.
    for (int p = from; p >= 0 && p < n; p += step) {
        // Replace field names by bound values: select from a one-row derived table.
        QStringList cols;
        QVariantList vals;
        const QSqlRecord& r = m_rows[p];
        for (int i = 0; i < r.count(); ++i) {
            cols << QStringLiteral("? AS %1").arg(quoteIdentifier(r.fieldName(i)));
            vals << r.value(i);
        }
        // For a row with the fields Code and Price this reads SELECT 1 FROM (SELECT ? AS Code, ?
        // AS Price) WHERE ..., so `where` can use the field names. The row's values are bound
        // first because their placeholders stand first. Each row tested costs one query.
        const QString sql = QStringLiteral("SELECT 1 FROM (SELECT %1) WHERE %2").arg(cols.join(QStringLiteral(", ")), where);
        if (m_db->exec(sql, vals + params).next())
            return p;
    }
    return -1;
}

bool Recordset::FindFirst(const QString& where, const QVariantList& params)
{
    // The smallest matching id is the first match in row-id order, so no rows are walked.
    if (keyed())
        return keyedFind(QStringLiteral("min(rowid)"), where, params);
    const int p = findIn(where, params, 0, 1);
    m_noMatch = p < 0;
    if (!m_noMatch)
        setAbsolutePosition(p);
    return !m_noMatch;
}

bool Recordset::FindNext(const QString& where, const QVariantList& params)
{
    if (keyed()) {
        if (m_at == At::Eof) {
            m_noMatch = true;
            return false;
        }
        if (m_at == At::Bof)
            return keyedFind(QStringLiteral("min(rowid)"), where, params);
        // After a delete the current id is gone, so "after it" is the row that took its place.
        return keyedFind(QStringLiteral("min(rowid)"), QStringLiteral("rowid > ? AND (%1)").arg(where),
                         QVariantList{m_id} + params);
    }
    // After a delete m_pos already holds the following row, which must be tested too; otherwise
    // the search starts one further on.
    const int p = findIn(where, params, m_afterDelete ? m_pos : m_pos + 1, 1);
    m_noMatch = p < 0;
    if (!m_noMatch)
        setAbsolutePosition(p);
    return !m_noMatch;
}

bool Recordset::FindPrevious(const QString& where, const QVariantList& params)
{
    if (keyed()) {
        if (m_at == At::Bof) {
            m_noMatch = true;
            return false;
        }
        if (m_at == At::Eof)
            return keyedFind(QStringLiteral("max(rowid)"), where, params);
        return keyedFind(QStringLiteral("max(rowid)"), QStringLiteral("rowid < ? AND (%1)").arg(where),
                         QVariantList{m_id} + params);
    }
    // Needs no case for a delete: the rows before m_pos have not shifted.
    const int p = findIn(where, params, m_pos - 1, -1);
    m_noMatch = p < 0;
    if (!m_noMatch)
        setAbsolutePosition(p);
    return !m_noMatch;
}

bool Recordset::FindLast(const QString& where, const QVariantList& params)
{
    if (keyed())
        return keyedFind(QStringLiteral("max(rowid)"), where, params);
    const int p = findIn(where, params, RecordCount() - 1, -1);
    m_noMatch = p < 0;
    if (!m_noMatch)
        setAbsolutePosition(p);
    return !m_noMatch;
}

// ---- reading ----------------------------------------------------------------------------------

void Recordset::readCurrent() const
{
    if (!m_isTable) {
        // For a query m_currentId holds a position, not a row id.
        if (m_currentId == m_pos)
            return;
        m_currentId = m_pos;
        m_current.clear();
        m_currentValid = m_pos >= 0 && m_pos < RecordCount();
        if (m_currentValid) {
            const QSqlRecord& r = m_rows[m_pos];
            m_current.reserve(r.count());
            for (int i = 0; i < r.count(); ++i)
                m_current << r.value(i);
            // Built from the first row read, as the rows of one SELECT share their columns. Of two
            // columns with the same name the later one is found, since insert() replaces.
            if (m_columnOf.isEmpty()) {
                for (int i = 0; i < r.count(); ++i)
                    m_columnOf.insert(r.fieldName(i).toLower(), i);
            }
        }
        return;
    }
    const qint64 id = currentRowId();
    if (id == m_currentId && id != -1)
        return;
    m_currentId = id;
    m_currentValid = false;
    if (id < 0)
        return;
    // Until the row is read nothing counts as read: a read that fails (the file cannot be
    // read just now) throws, and the next use reads again instead of taking the row for
    // one with no values.
    m_currentId = -2;
    Statement& s = keptStatement(*m_db, QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoteIdentifier(m_table)));
    const StatementRowsDropped reset(s);
    s.bindInt64(1, id);
    const bool found = s.step();
    // Set whether or not the row was found, so a row that is gone is remembered as having no
    // values and is not queried for at each field.
    m_currentId = id;
    if (!found)
        return;
    const int n = s.columnCount();
    // True at the first read, when the map is empty, and again if the number of columns changes.
    if (m_columnOf.size() != n) {
        m_columnOf.clear();
        for (int i = 0; i < n; ++i)
            m_columnOf.insert(s.columnName(i).toLower(), i);
    }
    m_current.resize(n);
    for (int i = 0; i < n; ++i)
        m_current[i] = s.value(i);
    m_currentValid = true;
}

// In row-id order this still gives the deleted id after Delete(), until the cursor moves.
qint64 Recordset::currentRowId() const
{
    if (keyed())
        return m_at == At::Row ? m_id : -1;
    if (!m_isTable || m_pos < 0 || m_pos >= RecordCount())
        return -1;
    return m_ids[m_pos];
}

bool Recordset::moveToRowId(qint64 rowId)
{
    if (keyed()) {
        // The row may exist and still fall outside the filter, so the filter has to be asked.
        if (!m_filter.isEmpty()) {
            if (keyedId(QStringLiteral("rowid"), QStringLiteral("rowid = ?"), {rowId}) < 0)
                return false;
        } else {
            // Without a filter, reading the row is the test that it is there.
            const At at = m_at;
            const qint64 id = m_id;
            const int pos = m_keyedPos;
            m_at = At::Row;
            m_id = rowId;
            // Reads whichever row the cursor names, hence the change of m_at and m_id before it.
            // On a hit the values are already cached for the next field().
            readCurrent();
            if (!m_currentValid) {
                m_at = at;
                m_id = id;
                m_keyedPos = pos;
                m_currentId = -2;
                return false;
            }
        }
        m_afterDelete = false;
        // After the unfiltered read m_id is already `rowId`, and only the position has to be
        // forgotten.
        if (m_id != rowId)
            keyedMove(rowId, At::Row);
        else
            m_keyedPos = -1;
        return true;
    }
    // A query source has no ids, so the search fails and the result is false.
    const int p = int(m_ids.indexOf(rowId));
    if (p < 0)
        return false;
    setAbsolutePosition(p);
    return true;
}

QVariant Recordset::field(const QString& name) const
{
    // While editing, the buffer answers, so values given to setField() can be read back before
    // they are stored.
    if (m_editMode != EditMode::None) {
        const int i = m_buffer.indexOf(name);
        return i < 0 ? QVariant() : m_buffer.value(i);
    }
    readCurrent();
    if (!m_currentValid)
        return {};
    const auto it = m_columnOf.constFind(name.toLower());
    return it == m_columnOf.constEnd() || *it >= m_current.size() ? QVariant() : m_current.at(*it);
}

bool Recordset::hasField(const QString& name) const
{
    return m_shape.indexOf(name) >= 0;
}

QStringList Recordset::fieldNames() const
{
    QStringList out;
    for (int i = 0; i < m_shape.count(); ++i)
        out << m_shape.fieldName(i);
    return out;
}

// ---- editing ----------------------------------------------------------------------------------

void Recordset::Edit()
{
    if (!m_isTable)
        throw DbError(QStringLiteral("a query recordset cannot be edited"));
    readCurrent();
    if (!m_currentValid)
        throw DbError(QStringLiteral("no current record"));
    m_buffer = m_shape;
    // Copied by name, not by index: the row read may hold a row-key column that load() took out of
    // m_shape, which would shift the indexes.
    for (auto it = m_columnOf.constBegin(); it != m_columnOf.constEnd(); ++it) {
        const int i = m_buffer.indexOf(it.key());
        if (i >= 0 && *it < m_current.size())
            m_buffer.setValue(i, m_current.at(*it));
    }
    m_changed.clear();
    m_editMode = EditMode::Edit;
}

void Recordset::AddNew()
{
    if (!m_isTable)
        throw DbError(QStringLiteral("a query recordset cannot be edited"));
    // The cursor does not move here. Fields never set stay out of the INSERT, so the table's own
    // defaults apply to them.
    m_buffer = m_shape;
    m_buffer.clearValues();
    m_changed.clear();
    m_editMode = EditMode::AddNew;
}

void Recordset::setField(const QString& name, const QVariant& value)
{
    if (m_editMode == EditMode::None)
        throw DbError(QStringLiteral("setField outside Edit or AddNew: %1").arg(name));
    const int i = m_buffer.indexOf(name);
    if (i < 0)
        throw DbError(QStringLiteral("no field %1 in %2").arg(name, m_table));
    m_buffer.setValue(i, value);
    // Keeps the record's spelling, not the caller's, because Update() compares names exactly:
    // setting "price" on a field Price records Price.
    m_changed.insert(m_buffer.fieldName(i));
}

void Recordset::Update()
{
    if (m_editMode == EditMode::None)
        throw DbError(QStringLiteral("Update without Edit or AddNew"));
    QStringList names;
    QVariantList values;
    for (int i = 0; i < m_buffer.count(); ++i) {
        if (m_changed.contains(m_buffer.fieldName(i))) {
            names << quoteIdentifier(m_buffer.fieldName(i));
            values << m_buffer.value(i);
        }
    }
    if (m_editMode == EditMode::Edit) {
        // The id is taken now, not in Edit(), so the cursor must not move between the two calls.
        const qint64 id = currentRowId();
        if (!names.isEmpty()) {
            QStringList sets;
            for (const QString& n : names)
                sets << n + QStringLiteral(" = ?");
            m_db->exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                           .arg(quoteIdentifier(m_table), sets.join(QStringLiteral(", "))),
                       values + QVariantList{id});
        }
        m_lastModified = id;
    } else {
        // An INSERT cannot have an empty column list, so a row with no field set takes the DEFAULT
        // VALUES form. RETURNING hands back the new id in the same statement.
        QSqlQuery q = names.isEmpty()
            ? m_db->exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING rowid").arg(quoteIdentifier(m_table)))
            : m_db->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING rowid")
                             .arg(quoteIdentifier(m_table), names.join(QStringLiteral(", ")),
                                  QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                         values);
        m_lastModified = nextRow(q) ? q.value(0).toLongLong() : -1;
        if (keyed()) {
            // The cursor moves onto the new row when it stood before the first row, after
            // the last, or on the last.
            const bool wasLast = m_at != At::Row
                || keyedId(QStringLiteral("min(rowid)"), QStringLiteral("rowid > ?"), {m_id}) == m_lastModified;
            // With ids 3 and 7 and the cursor on 7, a new row 8 is the next id and the cursor
            // moves to it. From 3 the next id is 7, so it stays, as it does when the filter leaves
            // the new row out.
            forgetCounts();
            if (wasLast)
                keyedMove(m_lastModified, At::Row);
        } else {
            // The new row goes to the end of the list whatever its sort values; Requery() puts it
            // in its place.
            m_ids.push_back(m_lastModified);
            if (m_positionsBuilt)
                m_positionOfId.insert(m_lastModified, int(m_ids.size()) - 1);
            if (m_pos < 0 || m_pos >= RecordCount() - 1)
                m_pos = int(m_ids.size()) - 1;
        }
    }
    m_editMode = EditMode::None;
    m_changed.clear();
    // Makes the next read fetch the row again, since the cached values may be the ones from before
    // the update.
    m_currentId = -2;
}

// setField() never touches the cached row, so field() shows the stored values again.
void Recordset::CancelUpdate()
{
    m_editMode = EditMode::None;
    m_changed.clear();
}

void Recordset::Delete()
{
    if (!m_isTable)
        throw DbError(QStringLiteral("a query recordset cannot be edited"));
    const qint64 id = currentRowId();
    if (id < 0)
        throw DbError(QStringLiteral("no current record"));
    m_db->exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdentifier(m_table)), {id});
    if (keyed()) {
        // The cursor stays on the deleted id, so MoveNext and FindNext go on after it.
        const int pos = m_keyedPos;
        // The position stays valid, as no row with a smaller id has gone; MoveNext() hands it to
        // the row that follows.
        m_count = -1;
        m_keyedPos = pos;
    } else {
        // Each later row moves down by one, which makes the position map wrong, so it is dropped
        // and built again at the next find.
        m_ids.removeAt(m_pos);
        m_positionOfId.clear();
        m_positionsBuilt = false;
    }
    m_afterDelete = true;
    m_currentId = -2;
}

} // namespace qv
