#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv {

// The two engines a data file can live on: a SQLite file in a folder (every station's own
// files, and the default for shared ones) and a shop's PostgreSQL server, where each data
// file is a schema of one database. The system's statements are written once, in the
// SQL both engines read; the few places where the engines differ ask the dialect.
enum class Engine { Sqlite, Postgres };

class Database;

class Dialect
{
public:
    constexpr explicit Dialect(Engine engine)
        : m_engine(engine)
    {}
    constexpr Engine engine() const { return m_engine; }
    constexpr bool onServer() const { return m_engine == Engine::Postgres; }

    // The column that keys a table's rows. SQLite gives every table its own `rowid`; the
    // server's tables carry an explicit column of the same name, so a statement reads,
    // finds and orders rows by `rowid` on either, and no shop's existing file is rewritten.
    static QString rowKey() { return QStringLiteral("rowid"); }
    // The declaration of that column on the server (a SQLite file needs none).
    static QString serverKeyColumn();

    // Begins a transaction that will write: SQLite takes the file's write lock at once
    // (so that two stations never both read and then wait for each other's lock); the
    // server locks the rows each statement writes, so a plain BEGIN serves.
    QString beginWrite() const;

    // Byte-for-byte comparison of text in a case-blind column (a barcode typed in another
    // case is another barcode when one in this case exists). Case-blind comparison itself
    // reads the same on both engines: `x COLLATE NOCASE`, the server holding a collation
    // of that name.
    QString exactCase(const QString& expr) const;
    // `expr` matched against a LIKE pattern without regard to case, as the shop's old
    // database matched: SQLite's LIKE is case-blind; the server's is not, and its
    // case-blind columns need the database's plain collation for a pattern.
    QString likeCaseBlind(const QString& expr, const QString& pattern) const;
    // The same for a column of any type, a number matched as the text it shows (SQLite's
    // LIKE reads it so; the server matches text only).
    QString likeAnyType(const QString& expr, const QString& pattern) const;

    // Ends a SELECT of a row the transaction then writes from what it read (a counter): the
    // server locks the row against every other till to the transaction's end. On a SQLite
    // file the transaction's write lock (beginWrite) holds the whole file already.
    QString forUpdate() const;
    // Follows an ORDER BY key so that rows without a value sort where a SQLite file puts
    // them: first in ascending order, last in descending. The server needs telling.
    QString nullsOrder(bool descending) const;
    // One ORDER BY key written so that SQLite's planner walks no index for the order: the
    // rows that qualify are selected through their own index and sorted afterwards (a unary
    // plus, which keeps the column's collation). The server's planner makes that choice
    // itself, and its plus takes numbers only: the key stays as it is there.
    QString sortedAfterSelecting(const QString& key) const;
    // The select list of every column of `table` of `db` in its declared order, the row key
    // left out: `*` on a SQLite file, whose rowid is no column of `*`; on the server the key
    // is a column of its own, so the columns are named. Each column then keeps its place.
    QString everyColumn(Database& db, const QString& table) const;
    // Whether a statement that fails inside a transaction ends it: on the server every later
    // statement of it is refused and nothing of it is stored; on a SQLite file only the
    // failed statement is undone, and the transaction goes on.
    bool failedWriteEndsTransaction() const { return onServer(); }

    // The column type of each kind of field in a table's declaration.
    enum class Column { Text, CaseBlindText, Integer, Real };
    QString columnType(Column column) const;

    // The statement that lists the tables (one name a row) and the one that lists a
    // table's columns in their order (bound to the table's name; the row key is left
    // out, as SQLite leaves its rowid out).
    QString listTables() const;
    QString listColumns() const;
    // The statement that finds an index over every row of a table whose first column is a
    // given one (bound to the table's name, then the column's): a row when there is one.
    QString indexLedBy() const;
    // The statement that lists a table's columns with their declared types, in their order
    // (bound to the table's name; the row key left out): the name, then the type.
    QString listColumnTypes() const;

    // What the server needs once in a new database so that the statements both engines
    // read mean the same on it: the case-blind collation the columns are declared with,
    // money's rounding to places (MoneyRounding: ROUND(x, n) on a double, which the server
    // rounds only as numeric) and SQLite's total(), a sum that is 0.0 over no values.
    static QStringList serverPreamble();

private:
    Engine m_engine;
};

// A statement written for both engines made ready for the server: identifiers written in
// double quotes are folded to lower case, as the server folds unquoted ones (tables and
// columns are created in lower case there), and every `?` outside a literal is replaced by
// the next of `params` as a quoted literal, escaped, so that the server infers its type
// from where it stands as SQLite takes a bound value. Throws std::invalid_argument when
// the statement has more placeholders than values.
QString serverStatement(const QString& sql, const QVariantList& params);
// The same made ready to be prepared on the server: each `?` becomes $1, $2 ... in order;
// `placeholders` receives their number.
QString serverPrepared(const QString& sql, int* placeholders = nullptr);
// One value as the server reads it as text (a number in full, a blob as \x and its hex
// digits, a moment in ISO form); a null QString for NULL.
QString serverValueText(const QVariant& value);
// One value as the server's literal: NULL, or text in single quotes with its quotes
// doubled (the server's standard strings take backslashes as they are).
QString serverLiteral(const QVariant& value);

} // namespace qv
