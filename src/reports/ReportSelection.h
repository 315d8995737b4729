#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace qv {

class App;
class Database;

// The three reports of the Reports window and the selection each works on.
enum class ReportKind { SalesRecords, SalesSummary, InwardsGoods };

// What a Generate turns into a selection.
struct ReportCriteria
{
    bool allDates = false;
    QDate start;
    QDate end;
    bool allItems = false;
    QString queryField; // a field of the report's vocabulary
    QString op = QStringLiteral("=");
    QString value;
    bool numeric = false; // the value compares as a number
    QString sortField;
    bool descending = false;
};

// A selection: the rows of the report's table that one predicate picks, in one order.
// View, Print, the exports and the delete all use exactly this predicate.
struct ReportSelection
{
    ReportKind kind = ReportKind::SalesRecords;
    QString table;     // quoted
    QString where;     // empty: every row
    QVariantList params;
    QString orderBy;   // quoted fields with direction

    QString selectSql() const;
    // Makes the selection from the criteria; nullopt (with `error`) when the criteria
    // cannot select: a field or operator outside the vocabulary, a number that does not
    // read, a date that is not one.
    static std::optional<ReportSelection> make(App& app, ReportKind kind, const ReportCriteria& criteria,
                                               QString* error = nullptr);
    // The whole table in its own order.
    static ReportSelection whole(App& app, ReportKind kind);

    static QString tableName(ReportKind kind);
    static QString dateField(ReportKind kind);
    static QString secondSortField(ReportKind kind);
    static Database& database(App& app, ReportKind kind);
    // The operators offered, in their order.
    static const QStringList& operators();
    // A LIKE pattern as the user types it (* and ?) in SQLite's syntax (% and _).
    static QString likePattern(const QString& typed);
};

// Deletes exactly the rows of `selection` in one transaction, under interlock flag 1 for
// the sales tables. False (nothing deleted) with `error` on failure.
bool deleteSelection(App& app, const ReportSelection& selection, int* deleted, QString* error);

} // namespace qv
