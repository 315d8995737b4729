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

// A database statement failed. `what()` carries the SQLite message; callers show their
// own language text and keep working, or let a transaction roll back.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString())
    {}
    QString message() const { return QString::fromStdString(what()); }
};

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
