#include "platform/Recordset.h"

#include <QSqlField>
#include <QSqlError>
#include <QSqlQuery>

namespace qv {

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

Recordset Recordset::query(Database& db, const QString& sql, const QVariantList& params)
{
    Recordset rs;
    rs.m_db = &db;
    rs.m_sql = sql;
    rs.m_params = params;
    rs.load();
    return rs;
}

void Recordset::load()
{
    m_ids.clear();
    m_rows.clear();
    m_positionOfId.clear();
    m_positionsBuilt = false;
    m_currentPos = -2;
    m_rowQuery.reset();
    m_editMode = EditMode::None;
    m_afterDelete = false;
    if (m_isTable) {
        QString sql = QStringLiteral("SELECT rowid FROM %1").arg(quoteIdentifier(m_table));
        if (!m_filter.isEmpty())
            sql += QStringLiteral(" WHERE ") + m_filter;
        sql += QStringLiteral(" ORDER BY ") + (m_orderBy.isEmpty() ? QString() : m_orderBy + QStringLiteral(", "))
            + QStringLiteral("rowid");
        QSqlQuery q = m_db->exec(sql, m_params);
        while (q.next())
            m_ids.push_back(q.value(0).toLongLong());
        m_shape = m_db->handle().record(m_table);
        if (m_shape.isEmpty()) {
            QSqlQuery shape = m_db->exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(quoteIdentifier(m_table)));
            m_shape = shape.record();
        }
    } else {
        QSqlQuery q = m_db->exec(m_sql, m_params);
        m_shape = q.record();
        while (q.next())
            m_rows.push_back(q.record());
    }
    m_pos = RecordCount() > 0 ? 0 : -1;
}

void Recordset::Requery()
{
    load();
}

void Recordset::setAbsolutePosition(int pos)
{
    m_afterDelete = false;
    m_pos = pos;
}

void Recordset::MoveFirst()
{
    m_afterDelete = false;
    m_pos = RecordCount() > 0 ? 0 : -1;
}

void Recordset::MoveLast()
{
    m_afterDelete = false;
    m_pos = RecordCount() - 1;
}

void Recordset::MoveNext()
{
    if (m_afterDelete) {
        m_afterDelete = false;
        return;
    }
    if (m_pos < RecordCount())
        ++m_pos;
}

void Recordset::MovePrevious()
{
    m_afterDelete = false;
    if (m_pos >= 0)
        --m_pos;
}

QVector<qint64> Recordset::matchingIds(const QString& where, const QVariantList& params)
{
    QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE ").arg(quoteIdentifier(m_table));
    if (!m_filter.isEmpty())
        sql += QLatin1Char('(') + m_filter + QStringLiteral(") AND ");
    sql += QLatin1Char('(') + where + QLatin1Char(')');
    QSqlQuery q = m_db->exec(sql, m_params + params);
    QVector<qint64> out;
    while (q.next())
        out.push_back(q.value(0).toLongLong());
    return out;
}

int Recordset::findIn(const QString& where, const QVariantList& params, int from, int step)
{
    if (m_isTable) {
        if (!m_positionsBuilt) {
            m_positionOfId.reserve(m_ids.size());
            for (int i = 0; i < m_ids.size(); ++i)
                m_positionOfId.insert(m_ids[i], i);
            m_positionsBuilt = true;
        }
        int best = -1;
        for (qint64 id : matchingIds(where, params)) {
            auto it = m_positionOfId.constFind(id);
            if (it == m_positionOfId.constEnd())
                continue;
            const int p = *it;
            if (step > 0 ? p >= from && (best < 0 || p < best) : p <= from && (best < 0 || p > best))
                best = p;
        }
        return best;
    }
    // A query source holds its rows: test them in memory through SQLite so the same
    // expression means the same thing in both kinds of recordset.
    const int n = int(m_rows.size());
    for (int p = from; p >= 0 && p < n; p += step) {
        QString sql = QStringLiteral("SELECT 1 WHERE ") + where;
        // Replace field names by bound values: select from a one-row derived table.
        QStringList cols;
        QVariantList vals;
        const QSqlRecord& r = m_rows[p];
        for (int i = 0; i < r.count(); ++i) {
            cols << QStringLiteral("? AS %1").arg(quoteIdentifier(r.fieldName(i)));
            vals << r.value(i);
        }
        sql = QStringLiteral("SELECT 1 FROM (SELECT %1) WHERE %2").arg(cols.join(QStringLiteral(", ")), where);
        if (m_db->exec(sql, vals + params).next())
            return p;
    }
    return -1;
}

bool Recordset::FindFirst(const QString& where, const QVariantList& params)
{
    const int p = findIn(where, params, 0, 1);
    m_noMatch = p < 0;
    if (!m_noMatch)
        setAbsolutePosition(p);
    return !m_noMatch;
}

bool Recordset::FindNext(const QString& where, const QVariantList& params)
{
    const int p = findIn(where, params, m_afterDelete ? m_pos : m_pos + 1, 1);
    m_noMatch = p < 0;
    if (!m_noMatch)
        setAbsolutePosition(p);
    return !m_noMatch;
}

bool Recordset::FindPrevious(const QString& where, const QVariantList& params)
{
    const int p = findIn(where, params, m_pos - 1, -1);
    m_noMatch = p < 0;
    if (!m_noMatch)
        setAbsolutePosition(p);
    return !m_noMatch;
}

bool Recordset::FindLast(const QString& where, const QVariantList& params)
{
    const int p = findIn(where, params, RecordCount() - 1, -1);
    m_noMatch = p < 0;
    if (!m_noMatch)
        setAbsolutePosition(p);
    return !m_noMatch;
}

void Recordset::readCurrent() const
{
    if (m_currentPos == m_pos)
        return;
    m_current = QSqlRecord();
    m_currentPos = m_pos;
    if (m_pos < 0 || m_pos >= RecordCount())
        return;
    if (!m_isTable) {
        m_current = m_rows[m_pos];
        return;
    }
    if (!m_rowQuery) {
        m_rowQuery = std::make_shared<QSqlQuery>(m_db->handle());
        m_rowQuery->setForwardOnly(true);
        if (!m_rowQuery->prepare(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoteIdentifier(m_table)))) {
            const QString error = m_rowQuery->lastError().text();
            m_rowQuery.reset();
            throw DbError(error);
        }
    }
    m_rowQuery->bindValue(0, m_ids[m_pos]);
    if (!m_rowQuery->exec())
        throw DbError(m_rowQuery->lastError().text());
    if (m_rowQuery->next())
        m_current = m_rowQuery->record();
    m_rowQuery->finish();
}

qint64 Recordset::currentRowId() const
{
    if (!m_isTable || m_pos < 0 || m_pos >= RecordCount())
        return -1;
    return m_ids[m_pos];
}

bool Recordset::moveToRowId(qint64 rowId)
{
    const int p = int(m_ids.indexOf(rowId));
    if (p < 0)
        return false;
    setAbsolutePosition(p);
    return true;
}

QVariant Recordset::field(const QString& name) const
{
    if (m_editMode != EditMode::None) {
        const int i = m_buffer.indexOf(name);
        return i < 0 ? QVariant() : m_buffer.value(i);
    }
    readCurrent();
    const int i = m_current.indexOf(name);
    return i < 0 ? QVariant() : m_current.value(i);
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

void Recordset::Edit()
{
    if (!m_isTable)
        throw DbError(QStringLiteral("a query recordset cannot be edited"));
    readCurrent();
    if (m_current.isEmpty())
        throw DbError(QStringLiteral("no current record"));
    m_buffer = m_current;
    m_changed.clear();
    m_editMode = EditMode::Edit;
}

void Recordset::AddNew()
{
    if (!m_isTable)
        throw DbError(QStringLiteral("a query recordset cannot be edited"));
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
        if (!names.isEmpty()) {
            QStringList sets;
            for (const QString& n : names)
                sets << n + QStringLiteral(" = ?");
            m_db->exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                           .arg(quoteIdentifier(m_table), sets.join(QStringLiteral(", "))),
                       values + QVariantList{m_ids[m_pos]});
        }
        m_lastModified = m_ids[m_pos];
    } else {
        QSqlQuery q = names.isEmpty()
            ? m_db->exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(m_table)))
            : m_db->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(quoteIdentifier(m_table), names.join(QStringLiteral(", ")),
                                  QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                         values);
        m_lastModified = q.lastInsertId().toLongLong();
        m_ids.push_back(m_lastModified);
        if (m_positionsBuilt)
            m_positionOfId.insert(m_lastModified, int(m_ids.size()) - 1);
        if (m_pos < 0 || m_pos >= RecordCount() - 1)
            m_pos = int(m_ids.size()) - 1;
    }
    m_editMode = EditMode::None;
    m_changed.clear();
    m_currentPos = -2;
}

void Recordset::CancelUpdate()
{
    m_editMode = EditMode::None;
    m_changed.clear();
}

void Recordset::Delete()
{
    if (!m_isTable)
        throw DbError(QStringLiteral("a query recordset cannot be edited"));
    if (m_pos < 0 || m_pos >= RecordCount())
        throw DbError(QStringLiteral("no current record"));
    m_db->exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdentifier(m_table)), {m_ids[m_pos]});
    m_ids.removeAt(m_pos);
    m_positionOfId.clear();
    m_positionsBuilt = false;
    m_afterDelete = true;
    m_currentPos = -2;
}

} // namespace qv
