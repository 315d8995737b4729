#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace qv {

class App;
class Database;
class Statement;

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

    // The SELECT of `columns` (a list already quoted) over the selection.
    QString selectSql(const QString& columns = QStringLiteral("*")) const;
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

// Told how many rows a long walk over a selection has done; false asks it to stop. Told the
// same count again while a last step with no rows of its own (a workbook being packed)
// goes on, so that the window stays alive and Stop is still heard.
using ReportProgress = std::function<bool(qint64 done)>;

// The rows of a selection read straight from the store: one statement prepared for the
// whole walk, each value read where it lies, no record built per row. Values read as Qt's
// driver would give them.
class ReportRows
{
public:
    // Every field in its stored order, or only `fields` in their order (a field the table
    // does not have reads as null). Throws DbError.
    ReportRows(App& app, const ReportSelection& selection, const QStringList& fields = {});
    ~ReportRows();
    ReportRows(const ReportRows&) = delete;
    ReportRows& operator=(const ReportRows&) = delete;

    // Steps to the next row; false at the end. Throws DbError.
    bool next();
    int columnCount() const { return m_columns; }
    QString columnName(int i) const;

    bool isNull(int i) const;
    bool isNumber(int i) const; // stored as an integer or a real
    double number(int i) const;
    // The value as text: numbers in their shortest form, null as empty.
    QString text(int i) const;
    // The stored bytes of a text value (UTF-8), valid until the next step.
    QByteArrayView utf8(int i) const;
    const Statement& statement() const { return *m_statement; }

    // How many rows the selection holds.
    static qint64 count(App& app, const ReportSelection& selection);

private:
    Database& m_db;
    std::unique_ptr<Statement> m_statement;
    int m_columns = 0;
};

// Deletes exactly the rows of `selection` in one transaction, under interlock flag 1 for
// the sales tables. False (nothing deleted) with `error` on failure.
bool deleteSelection(App& app, const ReportSelection& selection, int* deleted, QString* error);

} // namespace qv
