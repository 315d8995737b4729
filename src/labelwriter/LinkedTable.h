#pragma once

#include "core/data/Schema.h"
#include "platform/Database.h"

#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qv {

class SharedTablesCopy;

// The label writer's linked data: any SQLite database file the user names, opened on a
// connection of its own that can only read (the file is opened read-only and the
// connection refuses writes), and a cursor over a table, a view or a filter's query.
//
// The cursor holds the rows in memory and moves like a record set: before the first row
// (BOF) and past the last (EOF) are positions of their own, where no field can be read.
//
// A shop that keeps the tables its tills share on its database server keeps only stale
// copies of them in the data folder's files: a link to one of those files reads a copy of
// the server's shared tables instead, made in memory each time the link is read, its fields
// named and compared as the folder's file declares them.
class LinkedTable
{
public:
    LinkedTable();
    ~LinkedTable();
    LinkedTable(const LinkedTable&) = delete;
    LinkedTable& operator=(const LinkedTable&) = delete;

    // The shop's server holds the shared tables of the files of `dataFolder`.
    void setShopServer(const QString& dataFolder, const ServerAddress& server);

    // Opens the database file (absolute, or relative to `folder`; a name written with the
    // old ".mdb" extension also finds the ".db" file of the same name). False, keeping
    // the database that was open, when it is missing or not a database.
    bool openDatabase(const QString& path, const QString& folder);
    bool isDatabaseOpen() const { return m_db != nullptr; }
    QString databasePath() const { return m_path; }
    QStringList tablesAndViews() const;

    // A cursor on the whole table or view; false (cursor unchanged) when there is none.
    bool openTable(const QString& name);
    // How much a query the user wrote may take: a query that never ends (a recursive WITH
    // without its end) would otherwise keep every row it makes until memory runs out.
    struct QueryLimits
    {
        int rows = 100000;
        int milliseconds = 20000;
    };
    void setQueryLimits(const QueryLimits& limits) { m_limits = limits; }
    const QueryLimits& queryLimits() const { return m_limits; }
    // Why the last query ended before its last row.
    enum class Stopped { No, RowLimit, TimeLimit, Asked };
    Stopped stopped() const { return m_stopped; }

    // A cursor on a query the user wrote: one SELECT statement only. False, with error(),
    // for anything else or a query the database refuses; the cursor is unchanged then.
    // The query stops at the limits, or when `stopAsked` says so: the window's events are
    // handled while it runs, so that the operator can stop it. A stopped query is false
    // too, with stopped() saying why, and leaves the cursor unchanged.
    bool openQuery(const QString& sql, const std::function<bool()>& stopAsked = {});
    bool isOpen() const { return m_cursorOpen; }
    void close();
    QString error() const { return m_error; }

    QStringList fieldNames() const { return m_fields; }
    int rowCount() const { return int(m_rows.size()); }

    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    bool bof() const { return m_pos < 0; }
    bool eof() const { return m_pos >= int(m_rows.size()); }
    int position() const { return m_pos; }
    // The field of the current row; `found` is false when there is no current row or no
    // such field.
    QVariant value(const QString& field, bool* found = nullptr) const;
    // Field `column` of row `row` (both counted from 0) whatever the position; null out of range.
    QVariant valueAt(int row, int column) const;

    // Whether `sql` is one read-only SELECT statement.
    static bool isSingleSelect(const QString& sql, QString* why = nullptr);

private:
    bool load(const QString& sql, bool limited = false, const std::function<bool()>& stopAsked = {});
    // The copy of the shared tables made afresh before the link is read; false (with
    // error()) when the server does not give it.
    bool refreshSharedCopy();

    std::unique_ptr<Database> m_db;
    QString m_path;
    QStringList m_fields;
    std::vector<QSqlRecord> m_rows;
    int m_pos = -1;
    bool m_cursorOpen = false;
    QString m_error;
    QueryLimits m_limits;
    Stopped m_stopped = Stopped::No;
    QString m_dataFolder;
    std::optional<ServerAddress> m_shopServer;
    std::unique_ptr<SharedTablesCopy> m_sharedCopy; // where the file the link names is shared
    bool m_copyFresh = false;
};

} // namespace qv
