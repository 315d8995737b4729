#pragma once

#include "platform/Database.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace qv {

class ServerStatement;
class ServerCopyIn;

// A statement prepared once on a connection and run many times: the hot paths' way to the
// store, where Qt's driver would describe every column anew at each query. On a SQLite file
// it is SQLite's own prepared statement, with nothing between; on the shop's server it is
// prepared on the server (through libpq, on the QPSQL driver's own connection), run with
// its values as text in one round trip, and its rows read as the server sends them.
//
// Values are bound from 1, columns counted from 0, as SQLite counts them. A value of the
// server's text is typed by where its placeholder stands, as a value bound to SQLite is
// compared by the column's affinity.
class Statement
{
public:
    enum class Type { Null, Integer, Real, Text, Blob };

    // Prepares `sql` (written for both engines) on `db`, opening it if needed. Throws DbError.
    Statement(Database& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Database& database() const { return *m_db; }
    const QString& sql() const { return m_sql; }

    void bind(int index, const QVariant& value);
    void bindNull(int index) { bind(index, QVariant()); }
    void bindInt64(int index, qint64 value);
    void bindDouble(int index, double value);
    // Binds text given as UTF-8 (copied: the bytes may go once it returns).
    void bindText(int index, QByteArrayView utf8);
    void clearBindings();
    // Runs the statement (at the first step after a reset) and moves to its next row: true
    // on a row, false past the last. Throws DbError; the statement is reset then.
    bool step();
    // On the shop's server inside a transaction: sends the statement without waiting for
    // its answer, which comes with the next statement whose answer is read (the COMMIT at
    // the latest, which throws its failure); step() then reads the rows it returned. Does
    // nothing elsewhere: step() runs it as ever.
    void sendAhead();
    // Lets go of the rows of the last run; the bindings stay.
    void reset();

    int columnCount() const;
    QString columnName(int i) const;
    Type type(int i) const;
    bool isNull(int i) const { return type(i) == Type::Null; }
    qint64 int64(int i) const;
    double real(int i) const;
    QString text(int i) const;
    // The column's text as UTF-8, valid until the next step or reset.
    QByteArrayView utf8(int i) const;
    QByteArray blob(int i) const;
    // As Qt's driver gives a column: integer -> qlonglong, real -> double, text -> QString,
    // blob -> QByteArray, null -> a null QVariant of type QString.
    QVariant value(int i) const;
    // The rows the last run of a write changed.
    qint64 changes() const;
    // The key of the row the last insert on the connection made. On the server it is the
    // first column of the row the statement returned: an insert that needs its key ends in
    // `RETURNING rowid` there and is stepped once.
    qint64 insertedRowId() const;

    // SQLite's own statement; nullptr on the server.
    sqlite3_stmt* sqlite() const { return m_sqlite; }

private:
    friend class Database;
    Database* m_db;
    QString m_sql;
    sqlite3_stmt* m_sqlite = nullptr;
    std::unique_ptr<ServerStatement> m_server;
};

// Rows appended to one table of `db`, in the transaction open on it: on a SQLite file
// through one prepared INSERT, on the server through COPY, which takes thousands of rows a
// round trip where an INSERT takes one. Each column's value is bound from 1 in the order of
// `columns`, as a Statement binds; add() takes the row and clears the bindings. On a SQLite
// file a row the file refuses throws at its add(); on the server the rows go in pieces and
// a refusal throws at the add() that sent it or at finish(), which must be called: rows
// not finished are called off, and the transaction with them. No other statement may run
// on `db` between the first add() and finish(). Throws DbError.
class TableAppend
{
public:
    TableAppend(Database& db, const QString& table, const QStringList& columns);
    ~TableAppend();
    TableAppend(const TableAppend&) = delete;
    TableAppend& operator=(const TableAppend&) = delete;

    void bindNull(int index);
    void bindInt64(int index, qint64 value);
    void bindDouble(int index, double value);
    // Text given as UTF-8 (copied).
    void bindText(int index, QByteArrayView utf8);
    void add();
    void finish();

private:
    void sendRows();

    Database& m_db;
    QString m_copy; // the server's COPY statement; empty on a SQLite file
    std::unique_ptr<Statement> m_insert;
    std::unique_ptr<ServerCopyIn> m_copying;
    std::vector<QByteArray> m_items; // the row's items in COPY's text, by column
    QByteArray m_rows;               // rows not yet sent
};

// The statement for `sql` kept on `db`'s connection until it closes, handed out reset with
// its bindings cleared. Throws DbError when it cannot be prepared. No caller keeps one across
// another caller's use of the same text.
Statement& keptStatement(Database& db, const QString& sql);

// Resets a statement when it goes out of scope, so that no read stays open between calls
// (an open read on a SQLite file holds its shared lock against other stations' writes).
class StatementRowsDropped
{
public:
    explicit StatementRowsDropped(Statement& statement)
        : m_statement(statement)
    {}
    ~StatementRowsDropped() { m_statement.reset(); }
    StatementRowsDropped(const StatementRowsDropped&) = delete;
    StatementRowsDropped& operator=(const StatementRowsDropped&) = delete;

private:
    Statement& m_statement;
};

} // namespace qv
