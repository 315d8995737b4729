#pragma once

#include "core/data/Schema.h"
#include "platform/Database.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace qv {
class App;
}

namespace qvtest {

class TestApp;

// Whether this run keeps the tills' shared tables on a PostgreSQL server: the test
// programs that touch the store run once on the data folder's SQLite files and once with
// QV_TEST_STORE=server, the run's throw-away cluster's socket folder in QV_TEST_PGHOST.
bool onServerStore();

// The data file `file` of `t`'s folder replaced by one an older version wrote, holding only
// what `statements` make; with the shared tables on the shop's server, the file's tables
// there are replaced the same way. Every connection is closed first: the next use of each
// makes its tables complete.
void replaceWithOlderFile(TestApp& t, qv::DataFile file, const QStringList& statements);

// A new, empty database on the run's cluster: one shop's server.
qv::ServerAddress newShopDatabase();
// A new database on the run's cluster holding the shop's tables as a till's first use of
// an empty one makes them (copied from a template the run makes once): the shop of a test
// station on the server store.
qv::ServerAddress newShopDatabaseWithTables();
// A new, empty database on the cluster listening in `socketFolder`.
qv::ServerAddress newShopDatabase(const QString& socketFolder);
// Drops the databases this process made on the run's shared cluster (at its end).
void dropMadeDatabases();
// libpq's connection string for `server`: a connection of a test's own, beside the tills'.
QByteArray connectionString(const qv::ServerAddress& server);

// The station's Networking settings name `server` as the place of the shared tables,
// stored only (the connection settles at the next Remote).
void nameServer(qv::App& app, const qv::ServerAddress& server);
// The station's Networking settings name `server` as the place of the shared tables, and
// the connection is settled as Remote settles it, so that every shared table is read and
// written there from now on.
void useServer(qv::App& app, const qv::ServerAddress& server);
// Settles the connection again as Remote does on a station whose settings name a server
// (a second program on the same folder, or after the settings were copied afresh).
void settleOnServer(qv::App& app);
// The Networking settings taken into the run as a start takes them, then the choice the
// shop's tills make at the start-up window: Remote where the run keeps the shared tables
// on the shop's server (a second program on the folder meets the first there), else Local.
void startWithTheShopsChoice(qv::App& app);

// A cluster of one test's own, copied from the run's template and started: a test may stop
// it (as a crash, or in order), start it again and remove it without touching the
// others' cluster. Removed when it goes.
class PrivateCluster
{
public:
    PrivateCluster();
    ~PrivateCluster();
    PrivateCluster(const PrivateCluster&) = delete;
    PrivateCluster& operator=(const PrivateCluster&) = delete;

    // The folder of its socket.
    QString socketFolder() const { return m_socket; }
    qv::ServerAddress newShopDatabase() const;
    // pg_ctl's stop: "immediate" is a crash (nothing flushed, no client told), "fast" an
    // orderly stop that ends every session.
    void stop(const QString& mode = QStringLiteral("immediate"));
    void start();
    // Writes `files` (name, content) into its data folder, owned as the folder is and
    // readable by that owner only, adds `settings` to its postgresql.conf and puts
    // `access` before the lines of its pg_hba.conf, then starts it again so that they
    // hold. A `port` setting there also names its socket anew (the socket folder stays).
    void configure(const QStringList& settings, const QStringList& access,
                   const QList<std::pair<QString, QByteArray>>& files = {});

private:
    QString m_name;
    QString m_socket;
};

// The folder holding the run's template cluster (QV_TEST_PGDIR).
QString clusterFolder();
// The socket folder of the run's shared cluster.
QString sharedSocketFolder();
// Runs tests/support/pg-cluster.sh; fails the test (QFAIL-style, by throwing) when it fails.
QString runClusterScript(const QStringList& arguments);

} // namespace qvtest
