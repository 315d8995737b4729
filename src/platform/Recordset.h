#pragma once

#include "platform/Database.h"

#include <QHash>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVector>

class QSqlQuery;

namespace qv {

// A DAO-style cursor over one table (or one SELECT), the way the windows walk their data:
// MoveFirst/Next/Previous/Last with EOF/BOF, FindFirst/Next/Previous/Last on a WHERE
// expression with bound values, Edit/AddNew/Update/CancelUpdate/Delete on the current row.
//
// A table recordset in row-id order (no ORDER BY) keeps only the id of its current row:
// moves and finds are indexed queries from there, and the position and count are counted
// only when asked, so opening or finding in a million rows costs what one look-up costs.
// Rows other stations add meanwhile are met as the cursor moves. A table recordset with
// an ORDER BY keeps the row ids in its order. Either reads the current row on demand
// through one statement prepared once. A query recordset (any SELECT) holds its rows and
// is read-only.
class Recordset
{
public:
    // Table source: `filter` is an optional WHERE expression with `?` placeholders
    // bound from `params`; `orderBy` an optional ORDER BY list (identifiers already quoted).
    static Recordset table(Database& db, const QString& table, const QString& filter = {},
                           const QVariantList& params = {}, const QString& orderBy = {});
    // Query source: a read-only SELECT with bound values.
    static Recordset query(Database& db, const QString& sql, const QVariantList& params = {});

    Recordset(Recordset&&) noexcept = default;
    Recordset& operator=(Recordset&&) noexcept = default;

    Database& database() const { return *m_db; }
    const QString& tableName() const { return m_table; }

    // Reads the rows again (new rows of other windows appear; the current position is
    // moved to the first row).
    void Requery();

    int RecordCount() const;
    bool isEOF() const;
    bool isBOF() const;
    int AbsolutePosition() const;
    void setAbsolutePosition(int pos);

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();

    // Finds the first / next / previous / last row in recordset order that matches
    // `where` (an SQL expression with `?` placeholders). On no match the position is kept
    // and NoMatch() is true.
    bool FindFirst(const QString& where, const QVariantList& params = {});
    bool FindNext(const QString& where, const QVariantList& params = {});
    bool FindPrevious(const QString& where, const QVariantList& params = {});
    bool FindLast(const QString& where, const QVariantList& params = {});
    bool NoMatch() const { return m_noMatch; }

    // Value of a field of the current row (or of the edit buffer while editing); an
    // invalid QVariant for no current row or no such field. Names ignore case.
    QVariant field(const QString& name) const;
    QVariant operator[](const QString& name) const { return field(name); }
    bool hasField(const QString& name) const;
    QStringList fieldNames() const;

    // Editing. Edit() starts from the current row, AddNew() from an empty row; setField
    // changes the buffer; Update() stores it (throws DbError on failure and keeps the
    // buffer, so a caller can report and retry or cancel).
    enum class EditMode { None, Edit, AddNew };
    EditMode editMode() const { return m_editMode; }
    void Edit();
    void AddNew();
    void setField(const QString& name, const QVariant& value);
    void Update();
    void CancelUpdate();
    // Deletes the current row; MoveNext then goes to the row after it.
    void Delete();
    // Row id of the row stored last by Update(), for a table source.
    qint64 LastModified() const { return m_lastModified; }
    // Moves to the row with this id; false when it is not in the recordset.
    bool moveToRowId(qint64 rowId);
    qint64 currentRowId() const;

private:
    Recordset() = default;
    void load();
    void readCurrent() const;
    QVector<qint64> matchingIds(const QString& where, const QVariantList& params);
    int findIn(const QString& where, const QVariantList& params, int from, int step);

    // Row-id order: where the cursor stands, and the queries that move it.
    enum class At { Bof, Row, Eof };
    bool keyed() const { return m_isTable && m_orderBy.isEmpty(); }
    QString keyedSql(const QString& select, const QString& where, const QString& tail) const;
    qint64 keyedId(const QString& select, const QString& where, const QVariantList& params) const;
    void keyedMove(qint64 id, At otherwise);
    bool keyedFind(const QString& select, const QString& where, const QVariantList& params);
    void forgetCounts() const;

    Database* m_db = nullptr;
    bool m_isTable = false;
    QString m_table;
    QString m_filter;
    QString m_orderBy;
    QString m_sql;
    QVariantList m_params;

    QVector<qint64> m_ids;               // ordered table source: row ids in order
    QHash<qint64, int> m_positionOfId;    // built on demand for finds
    bool m_positionsBuilt = false;
    QVector<QSqlRecord> m_rows;          // query source: the rows
    QSqlRecord m_shape;                  // field names of the source
    int m_pos = -1;
    bool m_noMatch = false;
    bool m_afterDelete = false;

    At m_at = At::Bof;                   // row-id order: the cursor
    qint64 m_id = -1;                    // ... its row when At::Row
    mutable int m_count = -1;            // ... counted when asked; -1 unknown
    mutable int m_keyedPos = -1;         // ... likewise the position of m_id

    // The current row's values, read on demand, and the column of each name.
    mutable QVector<QVariant> m_current;
    mutable QHash<QString, int> m_columnOf; // lower-case name -> column
    mutable qint64 m_currentId = -2;      // the row m_current holds (-2: none read)
    mutable bool m_currentValid = false;

    EditMode m_editMode = EditMode::None;
    QSqlRecord m_buffer;
    QSet<QString> m_changed;
    qint64 m_lastModified = -1;
};

} // namespace qv
