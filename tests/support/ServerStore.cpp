#include "support/ServerStore.h"

#include "support/TestApp.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/ServerStart.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"

#include "platform/Dialect.h"

#include <QAtomicInt>
#include <QList>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>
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

// Opens `db` on the maintenance database of the cluster listening in `socketFolder`, as its
// superuser.
void openMaintenance(QSqlDatabase& db, const QString& socketFolder)
{
    db.setHostName(socketFolder);
    db.setDatabaseName(QStringLiteral("postgres"));
    db.setUserName(QStringLiteral("postgres"));
    if (!db.open())
        throw std::runtime_error(("cannot reach the test cluster: " + db.lastError().text()).toStdString());
}

// `work` run with a query on the cluster's maintenance database, on a connection of its own.
void withMaintenanceDatabase(const QString& socketFolder, const std::function<void(QSqlQuery&)>& work)
{
    const QString name = QStringLiteral("qvtest-maintenance-%1").arg(databaseCounter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        openMaintenance(db, socketFolder);
        QSqlQuery q(db);
        work(q);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Runs one statement of `sql` on `q`, its parameters bound in order.
void runOn(QSqlQuery& q, const QString& sql, const QVariantList& params = {})
{
    bool ran = false;
    if (params.isEmpty()) {
        ran = q.exec(sql);
    } else {
        q.prepare(sql);
        for (const QVariant& p : params)
            q.addBindValue(p);
        ran = q.exec();
    }
    if (!ran)
        throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
}

// Runs one statement on the cluster's maintenance database. On the run's shared cluster the
// connection is kept, one a thread, for the process's life: every test shop's database is
// made and dropped through it, hundreds in some processes, and a connection of its own for
// each cost the server a session's start and end, about as much as the copy itself. On a
// cluster of a test's own, which the test stops and starts, each gets a connection of its own.
void onMaintenanceDatabase(const QString& socketFolder, const QString& sql)
{
    QString shared;
    try {
        shared = sharedSocketFolder();
    } catch (const std::exception&) {
    }
    if (socketFolder != shared) {
        withMaintenanceDatabase(socketFolder, [&sql](QSqlQuery& q) { runOn(q, sql); });
        return;
    }
    thread_local const QString name = QStringLiteral("qvtest-maintenance-kept-%1").arg(databaseCounter.fetchAndAddRelaxed(1));
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    for (int attempt = 0;; ++attempt) {
        if (!db.isOpen())
            openMaintenance(db, socketFolder);
        QSqlQuery q(db);
        if (q.exec(sql))
            return;
        // A connection the server ended is opened again once; a statement's own failure fails.
        if (attempt > 0 || q.lastError().type() != QSqlError::ConnectionError)
            throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
        db.close();
    }
}

// The database `database` on the cluster listening in `socketFolder`, as its superuser.
qv::ServerAddress onCluster(const QString& socketFolder, const QString& database)
{
    qv::ServerAddress a;
    a.host = socketFolder;
    a.port = 5432;
    a.user = QStringLiteral("postgres");
    a.database = database;
    return a;
}

// A database name no other test program of the run takes.
QString newDatabaseName()
{
    return QStringLiteral("qvt_%1_%2").arg(QCoreApplication::applicationPid()).arg(databaseCounter.fetchAndAddRelaxed(1));
}

// What the program makes of an empty shop's database: the server's preamble and every
// shared table with its columns, indexes and first rows. A template made by an older build
// of the tests (a cluster kept between runs by hand) is not taken for this one's.
QString shopTablesFingerprint()
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    for (const QString& sql : qv::Dialect::serverPreamble())
        s << sql;
    for (const qv::TableDef& t : qv::Schema::instance().tables()) {
        if (!qv::sharedByTills(t.name))
            continue;
        s << int(t.file) << t.name << t.singleRow;
        for (const qv::FieldDef& f : t.fields)
            s << f.name << int(f.type) << f.initial << f.nocase;
        for (const qv::IndexDef& ix : t.indexes)
            s << ix.fields << ix.unique;
        for (const QVariantMap& row : t.defaultRows)
            s << row;
    }
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16));
}

// The database every new test shop on the cluster in `socketFolder` is copied from: made
// once for the cluster by the program's own making of a shop's tables on an empty database,
// so that each test's shop costs one copy instead of the tables made again statement by
// statement (hundreds of shops a run). Made under a different name and renamed when whole:
// a process killed while it filled one leaves nothing another would copy.
QString shopTemplate(const QString& socketFolder)
{
    static QMutex lock;
    static QHash<QString, QString> made;
    const QMutexLocker locker(&lock);
    if (const auto it = made.constFind(socketFolder); it != made.constEnd())
        return *it;
    const QString name = QStringLiteral("qvt_shop_%1").arg(shopTablesFingerprint());
    withMaintenanceDatabase(socketFolder, [&](QSqlQuery& q) {
        // The test programs of one run start side by side: one makes it, the others wait
        // and find it made.
        runOn(q, QStringLiteral("SELECT pg_advisory_lock(7199, 1)"));
        runOn(q, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name});
        if (!q.next()) {
            const QString filling = QStringLiteral("%1_%2").arg(name).arg(QCoreApplication::applicationPid());
            runOn(q, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(filling));
            runOn(q, QStringLiteral("CREATE DATABASE %1 STRATEGY FILE_COPY").arg(filling));
            {
                qv::Database shop(onCluster(socketFolder, filling));
                shop.open();
                qv::Schema::instance().applyOnServer(shop);
                shop.close();
            }
            // Waits for the filling session's end (the server lets it go a moment after
            // the close) before it renames.
            runOn(q, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(filling, name));
        }
        runOn(q, QStringLiteral("SELECT pg_advisory_unlock(7199, 1)"));
    });
    made.insert(socketFolder, name);
    return name;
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
    const qv::ServerAddress a = onCluster(socketFolder, newDatabaseName());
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

qv::ServerAddress newShopDatabaseWithTables()
{
    const QString socketFolder = sharedSocketFolder();
    const QString from = shopTemplate(socketFolder);
    const qv::ServerAddress a = onCluster(socketFolder, newDatabaseName());
    onMaintenanceDatabase(socketFolder, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(a.database, from));
    madeDatabases().append({socketFolder, a.database});
    return a;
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
        qv::connectServer(t.app().data(), server);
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

QByteArray connectionString(const qv::ServerAddress& server)
{
    return QStringLiteral("host='%1' port=%2 dbname='%3'%4")
        .arg(server.host)
        .arg(server.port)
        .arg(server.database, server.user.isEmpty() ? QString() : QStringLiteral(" user='%1'").arg(server.user))
        .toUtf8();
}

} // namespace qvtest
