/*
 * Turns report criteria into a SQL predicate with bound values, then counts, walks or deletes the
 * rows it picks. make() and whole() fill a ReportSelection, whose where text and params travel
 * together: the values sit in the order of the question marks they fill. selectSql() renders it
 * for ReportRows, which is stepped with next() before its column getters are used. The count and
 * the delete build their own statements from the same table, where and params, so they cover the
 * rows the walk shows as long as the table is unchanged in between.
 */
#include "reports/ReportSelection.h"

#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "platform/Database.h"
#include "platform/Statement.h"
#include "printing/ReportDates.h"
#include "core/data/DatabaseFailure.h"

#include <QLocale>
#include <QSqlQuery>

namespace qv {

QString ReportSelection::tableName(ReportKind kind)
{
    switch (kind) {
    case ReportKind::SalesRecords: return QStringLiteral("Transactions");
    case ReportKind::SalesSummary: return QStringLiteral("Summary");
    case ReportKind::InwardsGoods: return QStringLiteral("InwardsGoods");
    }
    return {};
}

QString ReportSelection::dateField(ReportKind kind)
{
    return kind == ReportKind::InwardsGoods ? QStringLiteral("Date") : QStringLiteral("SaleDate");
}

QString ReportSelection::secondSortField(ReportKind kind)
{
    return kind == ReportKind::InwardsGoods ? QStringLiteral("Item") : QStringLiteral("RefNumber");
}

// The connection is looked up from the table name, so callers pass the report kind and need not
// know which database holds its table.
Database& ReportSelection::database(App& app, ReportKind kind)
{
    return databaseFor(app, tableName(kind));
}

// make() puts the operator into the SQL text itself, since an operator cannot be bound. Membership
// in this list is what keeps other text out of the statement.
const QStringList& ReportSelection::operators()
{
    static const QStringList ops{QStringLiteral("="),  QStringLiteral("LIKE"), QStringLiteral(">"), QStringLiteral("<"),
                                 QStringLiteral(">="), QStringLiteral("<="),   QStringLiteral("<>")};
    return ops;
}

// Typing AB*? gives AB%_, that is AB followed by at least one character.
QString ReportSelection::likePattern(const QString& typed)
{
    QString p = typed;
    p.replace(QLatin1Char('*'), QLatin1Char('%'));
    p.replace(QLatin1Char('?'), QLatin1Char('_'));
    return p;
}

QString ReportSelection::selectSql(const QString& columns) const
{
    // The multi-argument arg() fills the four markers in one pass, so a percent sign inside a
    // column name or predicate is not taken for a marker.
    return QStringLiteral("SELECT %1 FROM %2%3%4")
        .arg(columns, table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where,
             orderBy.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + orderBy);
}

ReportSelection ReportSelection::whole(App& app, ReportKind kind)
{
    ReportSelection s;
    s.kind = kind;
    s.table = quoteIdentifier(tableName(kind));
    // With where and params left empty, selectSql() drops the WHERE clause and there is nothing to
    // bind.
    s.orderBy = QStringLiteral("rowid");
    return s;
}

// Builds the predicate from up to two parts, dates first and then the item test. For inwards goods
// with both parts and an equals test on Item, the text reads Date >= ? AND Date < ? AND Item = ?,
// with three params in that order. When both allDates and allItems are set, where stays empty and
// the selection covers the whole table.
std::optional<ReportSelection> ReportSelection::make(App& app, ReportKind kind, const ReportCriteria& c, QString* error)
{
    auto fail = [&](const QString& why) -> std::optional<ReportSelection> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    ReportSelection s;
    s.kind = kind;
    Database& db = database(app, kind);
    const QString table = tableName(kind);
    s.table = quoteIdentifier(table);
    QStringList parts;
    if (!c.allDates) {
        if (!c.start.isValid() || !c.end.isValid())
            return fail(app.text(2388));
        // The range is half-open: a row exactly at the upper bound is left out. The two bounds
        // must be appended before the item value, because binding goes by position.
        parts << QStringLiteral("%1 >= ? AND %1 < ?").arg(quoteIdentifier(dateField(kind)));
        s.params << ReportDates::lowerBound(c.start) << ReportDates::upperBound(c.end);
    }
    if (!c.allItems) {
        // Field and operator come from fixed vocabularies; the value is always bound.
        const QString field = db.columnName(table, c.queryField);
        if (field.isEmpty())
            return fail(app.text(2389).arg(c.queryField));
        // Trimming and upper-casing let " like " pass as LIKE, and the normalised form is what
        // goes into the SQL.
        const QString op = c.op.trimmed().toUpper();
        if (!operators().contains(op))
            return fail(app.text(2389).arg(c.op));
        QVariant value = c.value;
        // LIKE is tested before numeric, so a pattern such as 12* on a numeric field stays text
        // and is never read as a number.
        if (op == QLatin1String("LIKE")) {
            value = likePattern(c.value);
        } else if (c.numeric) {
            const std::optional<double> n = readTypedNumber(app, c.value);
            if (!n)
                return fail(app.text(2390).arg(c.value));
            value = *n;
        }
        if (op == QLatin1String("LIKE")) {
            // Without regard to case on either engine, a number matched as the text it shows.
            parts << db.dialect().likeAnyType(quoteIdentifier(field), QStringLiteral("?"));
        } else {
            parts << QStringLiteral("%1 %2 ?").arg(quoteIdentifier(field), op);
        }
        s.params << value;
    }
    s.where = parts.join(QStringLiteral(" AND "));
    // Unlike an unknown query field, an unknown sort field is no error: it is left out and the
    // fixed keys below decide the order.
    const QString sortField = db.columnName(table, c.sortField);
    const QString direction = c.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    QStringList order;
    if (!sortField.isEmpty())
        order << quoteIdentifier(sortField) + direction;
    // The rowid comes last as a tie-breaker, so rows with equal sort values still have one
    // definite order. The direction applies to all the keys, which makes descending the exact
    // reverse of ascending.
    order << quoteIdentifier(secondSortField(kind)) + direction << QStringLiteral("rowid") + direction;
    s.orderBy = order.join(QStringLiteral(", "));
    return s;
}

ReportRows::ReportRows(App& app, const ReportSelection& selection, const QStringList& fields)
    : m_db(ReportSelection::database(app, selection.kind))
{
    QString sql;
    if (fields.isEmpty()) {
        // Every column of the table as its file has them, each in its place.
        sql = selection.selectSql(m_db.dialect().everyColumn(m_db, ReportSelection::tableName(selection.kind)));
    } else {
        const QString table = ReportSelection::tableName(selection.kind);
        QStringList columns;
        for (const QString& f : fields) {
            const QString stored = m_db.columnName(table, f);
            // A NULL stands in for a missing field so that column i of the result still matches
            // fields[i].
            columns << (stored.isEmpty() ? QStringLiteral("NULL") : quoteIdentifier(stored));
        }
        sql = selection.selectSql(columns.join(QStringLiteral(", ")));
    }
    // A statement of its own rather than the connection's shared ones: the walk may let
    // window events through, and nothing they run may reset or replace it.
    m_statement = std::make_unique<Statement>(m_db, sql);
    // Statement parameters count from 1, the params list from 0.
    for (int i = 0; i < selection.params.size(); ++i)
        m_statement->bind(i + 1, selection.params.at(i));
    m_columns = m_statement->columnCount();
}

// Defined here because the header only forward-declares Statement, and unique_ptr needs the
// complete type to destroy it.
ReportRows::~ReportRows() = default;

bool ReportRows::next()
{
    return m_statement->step();
}

QString ReportRows::columnName(int i) const
{
    return m_statement->columnName(i);
}

bool ReportRows::isNull(int i) const
{
    return m_statement->isNull(i);
}

bool ReportRows::isNumber(int i) const
{
    const Statement::Type type = m_statement->type(i);
    return type == Statement::Type::Integer || type == Statement::Type::Real;
}

// Null gives 0, and so does text that is not wholly a number: "12.5" reads as 12.5 but "12.5 kg"
// as 0. Use isNull() or isNumber() where that difference matters.
double ReportRows::number(int i) const
{
    switch (m_statement->type(i)) {
    case Statement::Type::Integer:
    case Statement::Type::Real:
        return m_statement->real(i);
    case Statement::Type::Null:
        return 0;
    default:
        // Text reads as a number only when the whole of it is one, as Qt reads it.
        return text(i).toDouble();
    }
}

QString ReportRows::text(int i) const
{
    switch (m_statement->type(i)) {
    case Statement::Type::Null:
        return {};
    case Statement::Type::Integer:
        return QString::number(m_statement->int64(i));
    case Statement::Type::Real:
        // The shortest form that reads back to the same double: 2.50 becomes 2.5 and 12.0 becomes
        // 12.
        return QString::number(m_statement->real(i), 'g', QLocale::FloatingPointShortest);
    default:
        return m_statement->text(i);
    }
}

QByteArrayView ReportRows::utf8(int i) const
{
    return m_statement->utf8(i);
}

qint64 ReportRows::count(App& app, const ReportSelection& selection)
{
    return ReportSelection::database(app, selection.kind)
        .scalar(QStringLiteral("SELECT count(*) FROM %1%2")
                    .arg(selection.table,
                         selection.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + selection.where),
                selection.params)
        .toLongLong();
}

bool deleteSelection(App& app, const ReportSelection& selection, int* deleted, QString* error)
{
    // Sales rows go under flag 1, as the open lines do.
    const bool sales = selection.kind != ReportKind::InwardsGoods;
    // Declared outside the try block so that it outlives the transaction inside it. Inwards goods
    // get an empty hold, which is why the check below also tests sales.
    const InterlockHold flag1 = sales ? InterlockHold(app, 1) : InterlockHold();
    if (sales && !flag1) {
        if (error)
            *error = app.text(2381);
        return false;
    }
    bool ok = false;
    try {
        Database& db = ReportSelection::database(app, selection.kind);
        Transaction tx(db);
        const QSqlQuery q = db.exec(QStringLiteral("DELETE FROM %1%2").arg(
                                        selection.table,
                                        selection.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + selection.where),
                                    selection.params);
        // Set before the commit, so the count means something only when the function returns true.
        if (deleted)
            *deleted = q.numRowsAffected();
        tx.commit();
        ok = true;
    } catch (const DbError& e) {
        if (error)
            *error = describeFailure(app, e);
    }
    return ok;
}

} // namespace qv
