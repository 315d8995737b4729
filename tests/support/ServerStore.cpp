#include "support/ServerStore.h"

#include "support/TestApp.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"

#include <QAtomicInt>
#include <QList>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace qvtest {

namespace {

QAtomicInt databaseCounter;
QAtomicInt clusterCounter;

// The databases this process made on the run's shared cluster: a whole run makes about a
// thousand of them, several gigabytes, so each process drops its own when it ends.
struct MadeDatabase
{
    QString socketFolder;
    QString database;
};
QList<MadeDatabase>& madeDatabases()
{
    static QList<MadeDatabase> made;
    return made;
}

// Runs one statement on the cluster's maintenance database, on a connection of its own.
void onMaintenanceDatabase(const QString& socketFolder, const QString& sql)
{
    const QString name = QStringLiteral("qvtest-maintenance-%1").arg(databaseCounter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(socketFolder);
        db.setDatabaseName(QStringLiteral("postgres"));
        db.setUserName(QStringLiteral("postgres"));
        if (!db.open())
            throw std::runtime_error(("cannot reach the test cluster: " + db.lastError().text()).toStdString());
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

bool onServerStore()
{
    return qEnvironmentVariable("QV_TEST_STORE") == QLatin1String("server");
}

QString clusterFolder()
{
    return qEnvironmentVariable("QV_TEST_PGDIR");
}

qv::ServerAddress newShopDatabase(const QString& socketFolder)
{
    qv::ServerAddress a;
    a.host = socketFolder;
    a.port = 5432;
    a.user = QStringLiteral("postgres");
    a.database = QStringLiteral("qvt_%1_%2").arg(QCoreApplication::applicationPid()).arg(databaseCounter.fetchAndAddRelaxed(1));
    // Copied file by file: the template is empty, and the copy costs one checkpoint,
    // which with fsync off is quick.
    onMaintenanceDatabase(socketFolder, QStringLiteral("CREATE DATABASE %1 STRATEGY FILE_COPY").arg(a.database));
    madeDatabases().append({socketFolder, a.database});
    return a;
}

void dropMadeDatabases()
{
    QString shared;
    try {
        shared = sharedSocketFolder();
    } catch (const std::exception&) {
        return;
    }
    // A test's own cluster goes with its folder; only the shared one keeps what is left in it.
    for (const MadeDatabase& made : std::as_const(madeDatabases())) {
        if (made.socketFolder != shared)
            continue;
        try {
            onMaintenanceDatabase(shared, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(made.database));
        } catch (const std::exception& e) {
            qInfo("test database %s left on the cluster: %s", qPrintable(made.database), e.what());
        }
    }
    madeDatabases().clear();
}

QString sharedSocketFolder()
{
    QString host = qEnvironmentVariable("QV_TEST_PGHOST");
    if (!host.isEmpty())
        return host;
    // The run's cluster: its folder, or the one under /tmp its `where` names.
    QString folder = clusterFolder();
    QFile where(folder + QStringLiteral("/where"));
    if (where.open(QIODevice::ReadOnly))
        folder = QString::fromLocal8Bit(where.readAll()).trimmed();
    if (folder.isEmpty())
        throw std::runtime_error("QV_TEST_PGDIR names no test cluster");
    return folder + QStringLiteral("/data");
}

qv::ServerAddress newShopDatabase()
{
    return newShopDatabase(sharedSocketFolder());
}

void nameServer(qv::App& app, const qv::ServerAddress& server)
{
    qv::Settings& set = app.settings();
    const auto store = [&set](const char* setting, const QVariant& value) {
        const auto [table, field] = set.location(QLatin1String(setting));
        set.storeField(table, field, value);
    };
    store("RemoteServerOn", 1);
    store("DatabaseServerHost", server.host);
    store("DatabaseServerPort", server.port);
    store("DatabaseServerName", server.database);
    store("DatabaseServerUser", server.user);
}

void useServer(qv::App& app, const qv::ServerAddress& server)
{
    nameServer(app, server);
    settleOnServer(app);
}

void replaceWithOlderFile(TestApp& t, qv::DataFile file, const QStringList& statements)
{
    const bool onServer = t.app().state().ServerInUse == 1;
    const qv::ServerAddress server = qv::serverAddress(t.app().state());
    // The server's tables made first, as the shop's first use makes them.
    if (onServer)
        t.app().data().server(server);
    t.app().data().closeAll();
    const QString local = t.app().data().localPath(file);
    QFile::remove(local);
    {
        qv::Database old(local);
        old.open();
        for (const QString& sql : statements)
            old.exec(sql);
        old.close();
    }
    t.noteFolderCopies();
    if (!onServer)
        return;
    qv::Database old(server);
    old.open();
    const QString schema = qv::serverSchema(file);
    for (const qv::TableDef* def : qv::Schema::instance().tablesOf(file)) {
        if (qv::sharedByTills(def->name))
            old.exec(QStringLiteral("DROP TABLE IF EXISTS %1.%2").arg(schema, qv::quoteIdentifier(def->name)));
    }
    old.exec(QStringLiteral("SET search_path TO %1").arg(schema));
    for (const QString& sql : statements)
        old.exec(sql);
    old.close();
}

void settleOnServer(qv::App& app)
{
    qv::CopyNetworkSettingsToState(app);
    qv::UseRemotePaths(app, true);
}

void startWithTheShopsChoice(qv::App& app)
{
    qv::CopyNetworkSettingsToState(app);
    qv::UseRemotePaths(app, onServerStore());
}

QString runClusterScript(const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QStringLiteral("bash"),
            QStringList{sourceDir() + QStringLiteral("/tests/support/pg-cluster.sh")} + arguments);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(QStringLiteral("pg-cluster.sh %1 failed: %2")
                                     .arg(arguments.join(QLatin1Char(' ')),
                                          QString::fromLocal8Bit(p.readAllStandardError()))
                                     .toStdString());
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

PrivateCluster::PrivateCluster()
    : m_name(QStringLiteral("p%1_%2").arg(QCoreApplication::applicationPid()).arg(clusterCounter.fetchAndAddRelaxed(1)))
{
    if (clusterFolder().isEmpty())
        throw std::runtime_error("QV_TEST_PGDIR names no template cluster");
    m_socket = runClusterScript({QStringLiteral("start"), clusterFolder(), m_name});
}

PrivateCluster::~PrivateCluster()
{
    try {
        runClusterScript({QStringLiteral("remove"), clusterFolder(), m_name});
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    }
}

qv::ServerAddress PrivateCluster::newShopDatabase() const
{
    return qvtest::newShopDatabase(m_socket);
}

void PrivateCluster::stop(const QString& mode)
{
    runClusterScript({QStringLiteral("stop"), clusterFolder(), m_name, mode});
}

void PrivateCluster::start()
{
    runClusterScript({QStringLiteral("resume"), clusterFolder(), m_name});
}

void PrivateCluster::configure(const QStringList& settings, const QStringList& access,
                               const QList<std::pair<QString, QByteArray>>& files)
{
    stop(QStringLiteral("fast"));
    // The cluster's files belong to the user the server runs as (postgres, when the tests
    // run as root): what is written here is given to it.
    struct stat folder {};
    if (::stat(QFile::encodeName(m_socket).constData(), &folder) != 0)
        throw std::runtime_error("the cluster's folder cannot be read");
    const auto write = [&](const QString& name, const QByteArray& bytes, bool append, QFileDevice::Permissions mode) {
        QFile f(QDir(m_socket).filePath(name));
        if (!f.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            throw std::runtime_error(("the cluster's " + name + " cannot be written").toStdString());
        f.close();
        if (::chown(QFile::encodeName(f.fileName()).constData(), folder.st_uid, folder.st_gid) != 0)
            throw std::runtime_error(("the cluster's " + name + " cannot be given to its owner").toStdString());
        if (!append)
            f.setPermissions(mode);
    };
    for (const auto& [name, bytes] : files)
        write(name, bytes, false, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    write(QStringLiteral("postgresql.conf"), (QLatin1Char('\n') + settings.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(),
          true, {});
    QFile hba(QDir(m_socket).filePath(QStringLiteral("pg_hba.conf")));
    if (!hba.open(QIODevice::ReadOnly))
        throw std::runtime_error("the cluster's pg_hba.conf cannot be read");
    const QByteArray before = hba.readAll();
    hba.close();
    write(QStringLiteral("pg_hba.conf"), (access.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8() + before, false,
          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    start();
}

} // namespace qvtest
