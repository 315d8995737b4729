#pragma once

// The shop's database server of a benchmark: a server named on its command line, or a
// throw-away cluster of its own.

#include "platform/Database.h"
#include "support/ServerStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>

namespace qvbench {

// Runs statements on the server's maintenance database, on a connection of its own.
inline void onMaintenance(const qv::ServerAddress& server, const QStringList& statements)
{
    const QString name = QStringLiteral("bench-maintenance");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(server.host);
        db.setPort(server.port);
        db.setDatabaseName(QStringLiteral("postgres"));
        db.setUserName(server.user);
        if (!db.open())
            throw std::runtime_error(("cannot reach the server: " + db.lastError().text()).toStdString());
        QSqlQuery q(db);
        for (const QString& sql : statements)
            if (!q.exec(sql))
                throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The server the runs use: the one named, or a throw-away cluster of the bench's own,
// started as the tests start theirs, and made as durable as a shop's (fsync on): the
// tests' clusters leave it off.
class BenchServer
{
public:
    explicit BenchServer(const QString& host = {}, int port = 5432, const QString& user = {})
    {
        m_address.port = port;
        m_address.user = user;
        if (!host.isEmpty()) {
            m_address.host = host;
            return;
        }
        if (!m_folder.isValid())
            throw std::runtime_error("no folder for the cluster");
        m_address.host = qvtest::runClusterScript({QStringLiteral("start"), m_folder.path(), QStringLiteral("bench")});
        m_address.port = 5432;
        m_address.user = QStringLiteral("postgres");
        m_own = true;
        onMaintenance(m_address, {QStringLiteral("ALTER SYSTEM SET fsync = on"),
                                  QStringLiteral("ALTER SYSTEM SET synchronous_commit = on"),
                                  QStringLiteral("ALTER SYSTEM SET full_page_writes = on"),
                                  QStringLiteral("SELECT pg_reload_conf()")});
    }
    ~BenchServer()
    {
        if (!m_own)
            return;
        try {
            qvtest::runClusterScript({QStringLiteral("remove"), m_folder.path(), QStringLiteral("bench")});
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
    }
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    // A new, empty database for one run's shop.
    qv::ServerAddress newShop()
    {
        qv::ServerAddress a = m_address;
        a.database = QStringLiteral("qv_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_count);
        onMaintenance(m_address, {QStringLiteral("CREATE DATABASE %1").arg(a.database)});
        return a;
    }
    void drop(const qv::ServerAddress& shop)
    {
        onMaintenance(m_address, {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(shop.database)});
    }
    // The path of the server's socket (a host that is a folder).
    QString socketPath() const
    {
        return QDir(m_address.host).filePath(QStringLiteral(".s.PGSQL.%1").arg(m_address.port));
    }
    bool onSocket() const { return m_address.host.startsWith(QLatin1Char('/')); }
    const qv::ServerAddress& address() const { return m_address; }

private:
    QTemporaryDir m_folder{QStringLiteral("/tmp/qv-bench-pg.XXXXXX")};
    qv::ServerAddress m_address;
    bool m_own = false;
    int m_count = 0;
};

} // namespace qvbench
