#include "reports/ReportSelection.h"

#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "platform/Database.h"
#include "reports/ReportDates.h"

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

Database& ReportSelection::database(App& app, ReportKind kind)
{
    return databaseFor(app, tableName(kind));
}

const QStringList& ReportSelection::operators()
{
    static const QStringList ops{QStringLiteral("="),  QStringLiteral("LIKE"), QStringLiteral(">"), QStringLiteral("<"),
                                 QStringLiteral(">="), QStringLiteral("<="),   QStringLiteral("<>")};
    return ops;
}

QString ReportSelection::likePattern(const QString& typed)
{
    QString p = typed;
    p.replace(QLatin1Char('*'), QLatin1Char('%'));
    p.replace(QLatin1Char('?'), QLatin1Char('_'));
    return p;
}

QString ReportSelection::selectSql() const
{
    return QStringLiteral("SELECT * FROM %1%2%3")
        .arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where,
             orderBy.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + orderBy);
}

ReportSelection ReportSelection::whole(App& app, ReportKind kind)
{
    ReportSelection s;
    s.kind = kind;
    s.table = quoteIdentifier(tableNameFor(app, tableName(kind)));
    s.orderBy = QStringLiteral("rowid");
    return s;
}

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
    const QString table = tableNameFor(app, tableName(kind));
    s.table = quoteIdentifier(table);
    QStringList parts;
    if (!c.allDates) {
        if (!c.start.isValid() || !c.end.isValid())
            return fail(app.text(2388));
        parts << QStringLiteral("%1 >= ? AND %1 < ?").arg(quoteIdentifier(dateField(kind)));
        s.params << ReportDates::lowerBound(c.start) << ReportDates::upperBound(c.end);
    }
    if (!c.allItems) {
        // Field and operator come from fixed vocabularies; the value is always bound.
        const QString field = db.columnName(table, c.queryField);
        if (field.isEmpty())
            return fail(app.text(2389).arg(c.queryField));
        const QString op = c.op.trimmed().toUpper();
        if (!operators().contains(op))
            return fail(app.text(2389).arg(c.op));
        QVariant value = c.value;
        if (op == QLatin1String("LIKE")) {
            value = likePattern(c.value);
        } else if (c.numeric) {
            const std::optional<double> n = readTypedNumber(app, c.value);
            if (!n)
                return fail(app.text(2390).arg(c.value));
            value = *n;
        }
        parts << QStringLiteral("%1 %2 ?").arg(quoteIdentifier(field), op);
        s.params << value;
    }
    s.where = parts.join(QStringLiteral(" AND "));
    const QString sortField = db.columnName(table, c.sortField);
    const QString direction = c.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    QStringList order;
    if (!sortField.isEmpty())
        order << quoteIdentifier(sortField) + direction;
    order << quoteIdentifier(secondSortField(kind)) + direction << QStringLiteral("rowid") + direction;
    s.orderBy = order.join(QStringLiteral(", "));
    return s;
}

bool deleteSelection(App& app, const ReportSelection& selection, int* deleted, QString* error)
{
    const bool sales = selection.kind != ReportKind::InwardsGoods;
    if (sales && !AcquireInterlockFlag1(app)) {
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
        if (deleted)
            *deleted = q.numRowsAffected();
        tx.commit();
        ok = true;
    } catch (const DbError& e) {
        if (error)
            *error = e.message();
    }
    if (sales)
        ReleaseInterlockFlag1(app);
    return ok;
}

} // namespace qv
