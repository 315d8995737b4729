#pragma once

// Reading through the SQLite C API on a Database's own connection, for the paths where
// Qt's driver costs several times what SQLite needs (it rebuilds the description of every
// column at each query): statements prepared once per connection, values converted the
// way Qt's driver converts them.

#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace qv {

class Database;

// The connection's SQLite handle (the database is opened if needed). Throws DbError.
sqlite3* nativeHandle(Database& db);

// A statement meant to be kept and used many times, prepared on `handle` (finalize it
// before the connection closes). Throws DbError.
sqlite3_stmt* prepareStatement(sqlite3* handle, const QString& sql);

// A statement prepared once for this connection and kept until the connection closes,
// handed out reset with its bindings cleared. Throws DbError when it cannot be prepared.
sqlite3_stmt* cachedStatement(Database& db, const QString& sql);

// Every statement that fails comes here and throws its DbError: the data file it failed
// on is found (an attached file by its path, never its alias), and a file SQLite finds
// damaged (SQLITE_CORRUPT, SQLITE_NOTADB) is marked so (isDamaged). `rc` is SQLite's
// result, `cause` its words; `sql` and the driver's text go to what() only. `file` names
// the file when the statement cannot (an ATTACH).
[[noreturn]] void statementFailed(sqlite3* handle, int rc, const QString& cause, const QString& sql,
                                  const QString& driverText = {}, const QString& file = {});

// Binds a value the way Qt's driver binds it (null, integer, real, text, blob).
void bindValue(sqlite3_stmt* statement, int index, const QVariant& value);
// Steps once: true for a row, false when done. Throws DbError on failure (the statement is
// reset first).
bool stepRow(Database& db, sqlite3_stmt* statement);
// Column `i` of the current row as Qt's driver gives it: integer -> qlonglong, real ->
// double, text -> QString, blob -> QByteArray, null -> a null QVariant of type QString.
QVariant columnValue(sqlite3_stmt* statement, int i);

// Resets a statement when it goes out of scope, so no read stays open between calls (an
// open read would hold the file's shared lock against other stations' writes).
class StatementReset
{
public:
    explicit StatementReset(sqlite3_stmt* statement)
        : m_statement(statement)
    {}
    ~StatementReset();
    StatementReset(const StatementReset&) = delete;
    StatementReset& operator=(const StatementReset&) = delete;

private:
    sqlite3_stmt* m_statement;
};

// A statement its user keeps across calls (a query reading row after row), prepared on
// first use and again after its connection was closed; the statement a user keeps needs
// no look-up of the connection or the text at each use. Finalized when the user goes or
// before its connection closes, whichever comes first.
class HeldStatement
{
public:
    HeldStatement() = default;
    ~HeldStatement();
    HeldStatement(const HeldStatement&) = delete;
    HeldStatement& operator=(const HeldStatement&) = delete;

    // The statement for `sql` on `db`, reset with its bindings cleared; prepared when it
    // is not prepared yet, was prepared for another text or database, or its connection
    // has closed since. Throws DbError when it cannot be prepared.
    sqlite3_stmt* get(Database& db, const QString& sql);
    // Counts the preparations, so that a user can tell when the columns may have changed.
    quint64 preparation() const { return m_preparation; }
    void finalize();

private:
    Database* m_db = nullptr;
    sqlite3* m_handle = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    QString m_sql;
    quint64 m_preparation = 0;
};

// One read transaction across a burst of reads (a page of item buttons), so that SQLite
// takes and checks the file's shared lock once rather than at every statement. Inside a
// transaction it does nothing; a write transaction begun on the connection during the
// burst ends it first. Keep bursts short: while one lasts, other stations cannot commit.
class ReadBurst
{
public:
    explicit ReadBurst(Database& db);
    ~ReadBurst();
    ReadBurst(const ReadBurst&) = delete;
    ReadBurst& operator=(const ReadBurst&) = delete;

private:
    sqlite3* m_handle = nullptr;
};

} // namespace qv
