#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <source_location>
#include <vector>

namespace qv {

class App;
class Database;
class KeptWorkConnection;

// A write over several tables, stored whole or not at all: one connection that reaches
// every table the write names, one transaction on it, and each table's name as that
// connection reaches it. In a folder the connection opens the file of the first table
// named and attaches the files of the others, each with the rollback journal and full
// syncs, so that one COMMIT spans them all; on the shop's server one connection reaches
// every shared table by its plain name already. Whoever writes asks nothing of the engine:
// the tables it names, the connection, the transaction.
class UnitOfWork
{
public:
    enum class Connection {
        // Kept open by the program for the next write whose first table is the same:
        // opening a file and attaching the others costs more than a sale line. On the
        // server, the station's connection to it.
        Kept,
        // Opened for this write alone and closed with it, on either store.
        Own,
    };

    // Opens (or finds) the connection, attaches what it lacks and begins the transaction.
    // Throws DbError; a kept connection that failed is dropped, so that the next write
    // starts afresh.
    UnitOfWork(App& app, const QStringList& tables, Connection connection = Connection::Kept,
               const std::source_location& where = std::source_location::current());
    // Rolls back unless committed; a kept connection left by a failure is dropped.
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;

    App& app() const { return m_app; }
    Database& database() const { return *m_db; }
    // `table` (one of those named at the start) quoted as this connection reaches it:
    // "alias"."table" in a folder, "table" on the server. The first table's file is the
    // connection's own, so its tables are reached by their plain names too.
    QString table(const QString& table) const;
    // Whether statements reach the server: a write that can be sent with the COMMIT in
    // one statement saves the server's round trips.
    bool onServer() const;

    // Commits; then runs what was asked to follow the commit (in the order asked). A
    // failed commit throws its DbError and runs none of it.
    void commit();
    // `then` runs once the transaction is committed (a copy of what was stored, kept
    // elsewhere); what it throws is its own to catch.
    void afterCommit(std::function<void()> then);

private:
    void rollback();

    App& m_app;
    std::source_location m_where;
    std::unique_ptr<Database> m_own;
    KeptWorkConnection* m_kept = nullptr;
    Database* m_db = nullptr;
    QHash<QString, QString> m_tables; // a table named at the start -> its quoted name
    std::vector<std::function<void()>> m_afterCommit;
    int m_exceptions = 0;
    bool m_done = false;
};

} // namespace qv
