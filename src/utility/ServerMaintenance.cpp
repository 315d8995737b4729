#include "utility/ServerMaintenance.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <QCollator>

namespace qv::ServerMaintenance {

namespace {

QAtomicInt maintenanceConnections;

// A connection of its own to the server's maintenance database ("postgres"), for what
// cannot be done on a connection to the shop's database itself: making, renaming and
// dropping databases. Statements run as written (names quoted here, never folded).
class Maintenance
{
public:
    explicit Maintenance(const ServerAddress& server)
        : m_name(QStringLiteral("qv-maintenance-%1").arg(maintenanceConnections.fetchAndAddRelaxed(1)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        if (!server.host.trimmed().isEmpty())
            db.setHostName(server.host.trimmed());
        db.setPort(server.port);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!server.user.trimmed().isEmpty())
            db.setUserName(server.user.trimmed());
        db.setConnectOptions(QStringLiteral("connect_timeout=5"));
        if (!db.open())
            m_error = db.lastError().text();
    }
    ~Maintenance()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    // Runs one statement; false (the server's words in error()) when it failed.
    bool run(const QString& sql, const QVariantList& values = {}, QVariant* first = nullptr)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        // Only queries can be prepared on the server: the others run as they stand.
        bool done = false;
        if (values.isEmpty()) {
            done = q.exec(sql);
        } else {
            q.prepare(sql);
            for (const QVariant& v : values)
                q.addBindValue(v);
            done = q.exec();
        }
        if (!done) {
            m_error = q.lastError().text();
            return false;
        }
        if (first)
            *first = q.next() ? q.value(0) : QVariant();
        return true;
    }

private:
    QString m_name;
    QString m_error;
};

Result failure(const QString& error)
{
    return Result{false, error.trimmed()};
}

QString restoringName(const ServerAddress& server)
{
    return server.database.trimmed() + QStringLiteral("_restoring");
}

} // namespace

QString backupFileName()
{
    return QStringLiteral("Server.dump");
}

QString replacedName(const ServerAddress& server)
{
    return server.database.trimmed() + QStringLiteral("_replaced");
}

QString toolPath(const QString& name)
{
    // The distribution keeps every client program in its version's folder; the common
    // ones are also on the program path.
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), [&](const QString& a, const QString& b) { return numeric.compare(a, b) > 0; });
    for (const QString& v : versions) {
        const QString path = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(v, name);
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return QStandardPaths::findExecutable(name);
}

QStringList serverArguments(const ServerAddress& server)
{
    QStringList args;
    if (!server.host.trimmed().isEmpty())
        args << QStringLiteral("--host=%1").arg(server.host.trimmed());
    args << QStringLiteral("--port=%1").arg(server.port);
    if (!server.user.trimmed().isEmpty())
        args << QStringLiteral("--username=%1").arg(server.user.trimmed());
    // Never waits for a password to be typed: libpq's own means log in, or nothing does.
    args << QStringLiteral("--no-password");
    return args;
}

Result runTool(const QString& name, const QStringList& arguments, QString* output)
{
    const QString path = toolPath(name);
    if (path.isEmpty())
        return failure(QStringLiteral("%1: not installed").arg(name));
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(path, arguments);
    if (!p.waitForStarted(30000))
        return failure(QStringLiteral("%1: %2").arg(name, p.errorString()));
    // A large shop's dump takes minutes: the window stays painted meanwhile.
    while (!p.waitForFinished(100))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    if (output)
        *output = out;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return failure(QStringLiteral("%1: %2").arg(name, !err.trimmed().isEmpty() ? err : out));
    return {};
}

Result backup(const ServerAddress& server, const QString& file)
{
    const QString partial = file + QStringLiteral(".part");
    QFile::remove(partial);
    Result r = runTool(QStringLiteral("pg_dump"), serverArguments(server)
                                                      << QStringLiteral("--format=custom")
                                                      << QStringLiteral("--file=%1").arg(partial)
                                                      << QStringLiteral("--dbname=%1").arg(server.database.trimmed()));
    if (!r) {
        QFile::remove(partial);
        return r;
    }
    QFile::remove(file);
    if (!QFile::rename(partial, file)) {
        QFile::remove(partial);
        return failure(QStringLiteral("%1: cannot be written").arg(QDir::toNativeSeparators(file)));
    }
    return {};
}

Result check(const ServerAddress& server)
{
    QString found;
    Result r = runTool(QStringLiteral("pg_amcheck"),
                       serverArguments(server) << QStringLiteral("--install-missing") << QStringLiteral("--heapallindexed")
                                               << server.database.trimmed(),
                       &found);
    if (!r && !found.trimmed().isEmpty())
        r.error = found.trimmed();
    return r;
}

Result compact(Database& db)
{
    try {
        db.exec(QStringLiteral("VACUUM ANALYZE"));
    } catch (const DbError& e) {
        return failure(e.message());
    }
    return {};
}

Result restore(App& app, const ServerAddress& server, const QString& file)
{
    if (!QFileInfo(file).isFile())
        return failure(QStringLiteral("%1: not found").arg(QDir::toNativeSeparators(file)));
    Maintenance m(server);
    if (!m.ok())
        return failure(m.error());
    const QString shop = quoteIdentifier(server.database.trimmed());
    const QString restoring = quoteIdentifier(restoringName(server));
    const QString replaced = quoteIdentifier(replacedName(server));
    // A restore that stopped half-way left its database behind: it is made afresh.
    if (!m.run(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(restoring))
        || !m.run(QStringLiteral("CREATE DATABASE %1").arg(restoring)))
        return failure(m.error());
    const auto dropRestoring = [&] { m.run(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(restoring)); };
    const Result restored = runTool(QStringLiteral("pg_restore"),
                                    serverArguments(server) << QStringLiteral("--no-owner") << QStringLiteral("--exit-on-error")
                                                            << QStringLiteral("--single-transaction")
                                                            << QStringLiteral("--dbname=%1").arg(restoringName(server))
                                                            << file);
    if (!restored) {
        dropRestoring();
        return restored;
    }

    // The swap: nobody may be connected to the shop's database, this program included.
    if (Database* own = app.data().serverIfOpen())
        own->close();
    if (!m.run(QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS false").arg(shop))) {
        const Result r = failure(m.error());
        dropRestoring();
        return r;
    }
    const auto allowAgain = [&] { m.run(QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS true").arg(shop)); };
    QVariant others;
    if (!m.run(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = ? AND backend_type = 'client backend'"), {server.database.trimmed()},
               &others)) {
        const Result r = failure(m.error());
        allowAgain();
        dropRestoring();
        return r;
    }
    if (others.toInt() > 0) {
        allowAgain();
        dropRestoring();
        return failure(QStringLiteral("%1: %2 other connection(s) are open").arg(server.display()).arg(others.toInt()));
    }
    if (!m.run(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(replaced))
        || !m.run(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(shop, replaced))) {
        const Result r = failure(m.error());
        allowAgain();
        dropRestoring();
        return r;
    }
    if (!m.run(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(restoring, shop))) {
        const Result r = failure(m.error());
        // The shop's data goes back under its name as it was.
        m.run(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(replaced, shop));
        allowAgain();
        dropRestoring();
        return r;
    }
    return {};
}

} // namespace qv::ServerMaintenance
