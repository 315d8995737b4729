#pragma once

#include "platform/DroppedFailure.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <source_location>
#include <stdexcept>

struct sqlite3;

namespace qv {

// A database statement failed. `what()` carries everything known of it, for the log: the
// file, SQLite's words, the driver's text and the statement. `message()` is what an
// operator may read: for a statement SQLite refused, the data file's path and SQLite's
// words only; for any other failure the text it was made with. Callers show their own
// language text and keep working, or let a transaction roll back.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}
    // A statement SQLite refused with result `code` on the data file `file` (its path);
    // `detail` is the driver's text and the statement.
    DbError(const QString& file, int code, const QString& cause, const QString& detail, bool damaged);
    // A data file at `file` (its path) that cannot be used before any statement runs on
    // it: `fault` is the number of the language text that says what is wrong with it
    // ("is missing.", "is empty."), `message` the same in English, for the log.
    DbError(const QString& file, int fault, const QString& message);

    QString message() const { return m_message; }
    // The data file the statement failed on; empty when the failure is not SQLite's.
    const QString& file() const { return m_file; }
    // SQLite's primary result code (SQLITE_FULL, SQLITE_CORRUPT...); 0 for other failures.
    int code() const { return m_code; }
    // SQLite's own words for the failure (for a damaged file, those it said when it first
    // found the damage).
    const QString& cause() const { return m_cause; }
    // The file is damaged: SQLite found it so in this run, now or before.
    bool damaged() const { return m_damaged; }
    // The language text that says what is wrong with file() when no statement was run on
    // it; 0 otherwise.
    int fault() const { return m_fault; }

private:
    QString m_message;
    QString m_file;
    QString m_cause;
    int m_code = 0;
    int m_fault = 0;
    bool m_damaged = false;
};

// Whether SQLite found the data file at `path` damaged in this run (a statement on it
// failed with SQLITE_CORRUPT or SQLITE_NOTADB). Nothing is written to such a file again in
// the run: every statement that would write to it fails with a damaged() DbError, so that
// what it would have stored stays where it is (an open sale stays open). The mark follows
// the file itself: a file put in its place whole (a restore) is not marked.
bool isDamaged(const QString& path);
// Marks the data file at `path` damaged, as a statement meeting its damage does, for damage
// found by reading it another way (the check of a copy made page for page); `cause` is
// what the check found.
void markDamaged(const QString& path, const QString& cause);

// Moves `query` (run through Database::exec or on Database::handle()) to its next row:
// true on a row, false past the last. A row that cannot be read (an I/O error, a damaged
// page, a lock) throws its DbError as any failed statement does: a walk that stops short
// must never pass for all the rows there are.
bool nextRow(QSqlQuery& query);

// Quotes an SQL identifier ("Group", "Temporary" and friends are keywords in SQLite).
QString quoteIdentifier(const QString& name);

// One SQLite file, one connection. Rollback journal (not WAL): WAL neither commits
// across attached files atomically nor works on network shares.
class Database
{
public:
    explicit Database(const QString& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& path() const { return m_path; }
    bool isOpen() const;
    // Opens (creating the file if needed). Throws DbError on failure.
    void open();
    // Opens as open() does, but lets `firstLook` see the new connection before anything
    // else is asked of the file. When it refuses the file (returns false) the connection
    // is closed again and false returned.
    bool openAfter(const std::function<bool(sqlite3*)>& firstLook);
    void close();
    QSqlDatabase handle() const;

    // Runs one statement with bound values. Throws DbError on failure.
    QSqlQuery exec(const QString& sql, const QVariantList& params = {});
    // Throws the DbError of a statement run on handle() directly that failed (`sql`: its
    // text, when not the query's last).
    [[noreturn]] void failed(const QSqlQuery& query, const QString& sql = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    // Nested transactions: the outermost is BEGIN IMMEDIATE, inner ones are savepoints.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }

    // Attaches another file under an alias so that one transaction spans both.
    void attach(const QString& path, const QString& alias);
    void detach(const QString& alias);

    bool hasTable(const QString& table);
    QStringList tables();
    QStringList columns(const QString& table);
    // The stored spelling of a column, found without regard to case; empty when absent.
    QString columnName(const QString& table, const QString& column);
    void invalidateSchemaCache() { m_columnCache.clear(); }

private:
    QString m_path;
    QString m_connection;
    int m_depth = 0;
    QHash<QString, QStringList> m_columnCache;
};

// Rolls back unless committed: a unit of work is stored whole or not at all.
class Transaction
{
public:
    explicit Transaction(Database& db, const std::source_location& where = std::source_location::current())
        : m_db(db)
        , m_where(where)
    {
        m_db.begin();
    }
    // A rollback that fails is logged for the routine that began the transaction.
    ~Transaction()
    {
        if (!m_done) {
            try {
                m_db.rollback();
            } catch (const std::exception& e) {
                logDroppedFailure(e, m_where);
            } catch (...) {
                logDroppedFailure(QStringLiteral("rollback failed"), m_where);
            }
        }
    }
    void commit()
    {
        m_db.commit();
        m_done = true;
    }

private:
    Database& m_db;
    std::source_location m_where;
    bool m_done = false;
};

} // namespace qv
