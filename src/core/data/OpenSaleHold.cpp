#include "core/data/OpenSaleHold.h"

#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/ServerLocks.h"
#include "core/data/ServerTakeBack.h"
#include "core/data/StationKey.h"
#include "platform/Database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace qv {

namespace {

QString marks()
{
    return quoteIdentifier(QStringLiteral("OpenSales"));
}

QString column(const char* name)
{
    return quoteIdentifier(QLatin1String(name));
}

// The folder's half: one byte of `localtmp.lock` beside the lines, at the offset of the
// transaction number, locked by this program's open file description. The OS lets go of it
// when the program ends, however it ends; the lease means nothing here.
class FolderHold final : public OpenSaleHold
{
public:
    FolderHold(App& app, QString path, int fd, const QString& run)
        : OpenSaleHold(app, run)
        , m_path(std::move(path))
        , m_fd(fd)
    {}
    ~FolderHold() override { ::close(m_fd); }

    bool serves(Database& db) const override { return !db.onServer() && lockPathFor(db) == m_path; }
    bool follows(Database&) override { return false; }
    void keep(Keeping) override {}

    bool take(int stn) override
    {
        struct flock lock = byteOf(stn, F_WRLCK);
        if (::fcntl(m_fd, F_OFD_SETLK, &lock) == 0)
            return true;
        // A file system without these locks holds nothing: everything is offered.
        return errno != EAGAIN && errno != EACCES;
    }
    void giveBack(int stn) override
    {
        struct flock unlock = byteOf(stn, F_UNLCK);
        ::fcntl(m_fd, F_OFD_SETLK, &unlock);
    }
    bool lockedElsewhere(int stn) override
    {
        struct flock lock = byteOf(stn, F_WRLCK);
        if (::fcntl(m_fd, F_OFD_GETLK, &lock) != 0)
            return false;
        return lock.l_type != F_UNLCK;
    }
    QString lockedElsewhereCondition(const QString&) const override { return {}; }

    static QString lockPathFor(Database& db)
    {
        return QFileInfo(db.path()).absoluteDir().filePath(QStringLiteral("localtmp.lock"));
    }

protected:
    bool leaseRunsElsewhere(int) override { return false; }
    QString leaseNow() const override { return QString::number(QDateTime::currentSecsSinceEpoch()); }
    // The lock is the owner's liveness on a folder: a mark never runs by itself.
    QString leaseRuns(const QString&) const override { return QStringLiteral("0"); }

private:
    static struct flock byteOf(int stn, short type)
    {
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = off_t(stn < 0 ? 0 : stn);
        lock.l_len = 1;
        return lock;
    }

    QString m_path;
    int m_fd = -1;
};

// The server's half: an advisory lock of the shop's database under (OpenSaleKey, number),
// held by this program's connection. It goes with a lost connection as with a dead
// program; the lease, a time the server sets and the owner renews, tells the two apart.
class ServerHold final : public OpenSaleHold
{
public:
    ServerHold(App& app, Database& db, const QString& run)
        : OpenSaleHold(app, run)
        , m_server(&db)
        , m_path(db.path())
        , m_connection(db.generation())
    {}

    bool serves(Database& db) const override
    {
        return &db == m_server && db.onServer() && db.path() == m_path && db.generation() == m_connection;
    }
    bool follows(Database& db) override
    {
        if (&db != m_server || !db.onServer() || db.path() != m_path)
            return false;
        m_connection = db.generation();
        return true;
    }
    void keep(Keeping keeping) override
    {
        // Both go with the hold: a hold made for the lines' new place keeps for itself.
        m_keeper = std::make_unique<QObject>();
        onServerConnection(m_app.data(), m_keeper.get(), [this, takeBack = std::move(keeping.takeBack)](Database& db) {
            if (follows(db))
                takeBack();
        });
        auto* renewal = new QTimer(m_keeper.get());
        renewal->setInterval(RenewMs);
        QObject::connect(renewal, &QTimer::timeout, m_keeper.get(), std::move(keeping.renew));
        renewal->start();
    }

    bool take(int stn) override
    {
        return ServerLocks::tryTake(db(), ServerLocks::OpenSaleKey, stn, ServerLocks::Scope::Session);
    }
    void giveBack(int stn) override
    {
        // A connection made anew holds nothing to give back.
        Database& server = db();
        if (serves(server))
            ServerLocks::giveBack(server, ServerLocks::OpenSaleKey, stn, ServerLocks::Scope::Session);
    }
    bool lockedElsewhere(int stn) override
    {
        return !ServerLocks::heldElsewhere(db(), ServerLocks::OpenSaleKey, stn).isEmpty();
    }
    QString lockedElsewhereCondition(const QString& stnExpression) const override
    {
        // This program's own are held on the statement's connection, which the condition
        // passes over.
        return ServerLocks::heldElsewhereCondition(ServerLocks::OpenSaleKey, stnExpression);
    }

protected:
    bool leaseRunsElsewhere(int stn) override
    {
        const std::optional<Owner> owner = ownerOf(stn);
        return owner && runsElsewhere(*owner);
    }
    QString leaseNow() const override { return QStringLiteral("EXTRACT(EPOCH FROM now())::bigint"); }
    QString leaseRuns(const QString& leaseExpression) const override
    {
        return QStringLiteral("COALESCE(%1 >= EXTRACT(EPOCH FROM now())::bigint - %2, false)")
            .arg(leaseExpression)
            .arg(LeaseSeconds);
    }

private:
    const Database* m_server = nullptr; // compared, never used: the connection it was
    QString m_path;
    quint64 m_connection = 0;
    std::unique_ptr<QObject> m_keeper; // the take-back's and the renewal's lifetime
};

// The runs of this process that ended (a program's data let go while the process goes on).
QSet<QString>& endedHere()
{
    static QSet<QString> ended;
    return ended;
}

// Whether the program of a run of this computer has ended (its process is gone).
bool runEnded(const QString& run)
{
    bool numbered = false;
    const qint64 pid = run.section(QLatin1Char(' '), 0, 0).toLongLong(&numbered);
    if (!numbered || pid <= 0)
        return false;
    if (pid == QCoreApplication::applicationPid())
        return endedHere().contains(run);
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

OpenSaleHold::OpenSaleHold(App& app, QString run)
    : m_app(app)
    , m_station(stationKey(app))
    , m_run(std::move(run))
{}

QString OpenSaleHold::newRun()
{
    // The process (so that a till started again on this station can tell that the run
    // before it ended) and a run of its own (two programs of one process are two tills).
    return QStringLiteral("%1 %2").arg(QCoreApplication::applicationPid()).arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

void OpenSaleHold::endRun(const QString& run)
{
    endedHere().insert(run);
}

std::unique_ptr<OpenSaleHold> OpenSaleHold::on(App& app, Database& db, const QString& run)
{
    if (db.onServer())
        return std::make_unique<ServerHold>(app, db, run);
    const QString path = FolderHold::lockPathFor(db);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    return std::make_unique<FolderHold>(app, path, fd, run);
}

QString OpenSaleHold::ownerColumns(const QString& alias) const
{
    const QString a = alias + QLatin1Char('.');
    return QStringLiteral("%1%2, %1%3, %4")
        .arg(a, column("Station"), column("Run"), leaseRuns(a + column("Lease")));
}

Database& OpenSaleHold::db() const
{
    return databaseFor(m_app, QStringLiteral("Temporary"));
}

std::optional<OpenSaleHold::Owner> OpenSaleHold::ownerOf(int stn)
{
    QSqlQuery q = db().exec(QStringLiteral("SELECT %1 FROM %2 o WHERE o.%3 = ?").arg(ownerColumns(QStringLiteral("o")), marks(), column("STN")),
                            {stn});
    if (!nextRow(q))
        return std::nullopt;
    return Owner{q.value(0).toString(), q.value(1).toString(), q.value(2).toBool()};
}

void OpenSaleHold::mark(int stn)
{
    db().exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (?, ?, ?, %6) ON CONFLICT (%2) DO UPDATE SET "
                             "%3 = excluded.%3, %4 = excluded.%4, %5 = excluded.%5")
                  .arg(marks(), column("STN"), column("Station"), column("Run"), column("Lease"), leaseNow()),
              {stn, m_station, m_run});
}

void OpenSaleHold::renew()
{
    db().exec(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 = ?").arg(marks(), column("Lease"), leaseNow(), column("Run")),
              {m_run});
}

void OpenSaleHold::unmark(int stn)
{
    db().exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?").arg(marks(), column("STN"), column("Run")),
              {stn, m_run});
}

bool OpenSaleHold::runsElsewhere(const Owner& owner) const
{
    if (isThisRun(owner.run) || !owner.leaseRunning)
        return false;
    // The lease of a run of this station whose program has ended runs no more.
    return owner.station != m_station || !runEnded(owner.run);
}

void OpenSaleHold::adoptLeftHere()
{
    QSqlQuery q = db().exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? AND %2 <> ?")
                                .arg(column("STN"), column("Run"), marks(), column("Station")),
                            {m_station, m_run});
    QList<std::pair<int, QString>> left;
    while (nextRow(q))
        left.append({q.value(0).toInt(), q.value(1).toString()});
    for (const auto& [stn, run] : left) {
        // Of this station, so of this computer: its program is asked after by its process.
        if (!runEnded(run) || lockedElsewhere(stn))
            continue;
        db().exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = %4 WHERE %5 = ? AND %2 = ?")
                      .arg(marks(), column("Run"), column("Lease"), leaseNow(), column("STN")),
                  {m_run, stn, run});
    }
}

} // namespace qv
