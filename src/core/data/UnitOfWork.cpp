#include "core/data/UnitOfWork.h"

#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "platform/Database.h"
#include "platform/DroppedFailure.h"

#include <QObject>

#include <exception>

namespace qv {

// A connection kept by the App for the writes whose first table is one table: its file
// opened, the files of the other tables attached once each. Opened again when a file
// moves (remote folders switched) or when a write on it failed.
class KeptWorkConnection : public QObject
{
public:
    KeptWorkConnection(App& app, const QString& name)
        : QObject(&app)
    {
        setObjectName(name);
    }

    static KeptWorkConnection& of(App& app, const QString& firstTable)
    {
        const QString name = QStringLiteral("qvWork:") + firstTable;
        auto* found = app.findChild<KeptWorkConnection*>(name, Qt::FindDirectChildrenOnly);
        return found ? *found : *new KeptWorkConnection(app, name);
    }

    // The connection to the file at `homePath`, with the files at `paths` (each table's)
    // attached; opened afresh when the file or one table's file is another than before.
    Database& reach(const QString& homePath, const QHash<QString, QString>& paths)
    {
        bool moved = !db || db->path() != homePath;
        for (auto it = paths.constBegin(); !moved && it != paths.constEnd(); ++it) {
            const auto was = m_pathOf.constFind(it.key());
            moved = was != m_pathOf.constEnd() && *was != it.value();
        }
        if (moved) {
            drop();
            db = std::make_unique<Database>(homePath);
            db->open();
        }
        for (auto it = paths.constBegin(); it != paths.constEnd(); ++it)
            m_pathOf.insert(it.key(), it.value());
        return *db;
    }

    QHash<QString, QString>& aliases() { return m_aliases; }

    void drop()
    {
        db.reset();
        m_aliases.clear();
        m_pathOf.clear();
    }

    std::unique_ptr<Database> db;

private:
    QHash<QString, QString> m_aliases; // an attached file's path -> its alias
    QHash<QString, QString> m_pathOf;  // a table -> the path of its file when last reached
};

namespace {

// `table`'s file reached on `db` (a connection in a folder): the connection's own file is
// "main"; any other is attached once, under an alias of its own, with the rollback journal
// and full syncs, so that one COMMIT spans it and the connection's own.
QString aliasFor(Database& db, const QString& path, QHash<QString, QString>& aliases)
{
    if (path == db.path())
        return QStringLiteral("main");
    QString alias = aliases.value(path);
    if (alias.isEmpty()) {
        alias = QStringLiteral("f%1").arg(aliases.size());
        db.attach(path, alias);
        db.exec(QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(quoteIdentifier(alias)));
        db.exec(QStringLiteral("PRAGMA %1.synchronous=FULL").arg(quoteIdentifier(alias)));
        aliases.insert(path, alias);
    }
    return alias;
}

} // namespace

UnitOfWork::UnitOfWork(App& app, const QStringList& tables, Connection connection, const std::source_location& where)
    : m_app(app)
    , m_where(where)
    , m_exceptions(std::uncaught_exceptions())
{
    if (tables.isEmpty())
        throw DbError(QStringLiteral("a unit of work names no table"));
    try {
        Database& home = databaseFor(app, tables.first());
        if (const ServerAddress* server = home.server()) {
            for (const QString& t : tables) {
                if (&databaseFor(app, t) != &home)
                    throw DbError(QStringLiteral("%1 is not on the server [%2]").arg(t, home.path()));
                m_tables.insert(t, quoteIdentifier(t));
            }
            if (connection == Connection::Own) {
                m_own = std::make_unique<Database>(*server);
                m_own->open();
                m_db = m_own.get();
            } else {
                m_db = &home;
            }
        } else {
            QHash<QString, QString> paths;
            for (const QString& t : tables) {
                Database& file = databaseFor(app, t);
                if (file.server())
                    throw DbError(QStringLiteral("%1 is on the server, %2 is not [%3]").arg(t, tables.first(), home.path()));
                paths.insert(t, file.path());
            }
            QHash<QString, QString> ownAliases;
            QHash<QString, QString>* aliases = &ownAliases;
            if (connection == Connection::Own) {
                m_own = std::make_unique<Database>(home.path());
                m_own->open();
                m_db = m_own.get();
            } else {
                m_kept = &KeptWorkConnection::of(app, tables.first());
                m_db = &m_kept->reach(home.path(), paths);
                aliases = &m_kept->aliases();
            }
            for (const QString& t : tables)
                m_tables.insert(t, quoteIdentifier(aliasFor(*m_db, paths.value(t), *aliases)) + QLatin1Char('.')
                                       + quoteIdentifier(t));
        }
        m_db->begin();
    } catch (...) {
        if (m_kept)
            m_kept->drop();
        throw;
    }
}

UnitOfWork::~UnitOfWork()
{
    if (m_done)
        return;
    rollback();
    // A failure may have left the connection in a state the next write must not meet (a
    // file replaced under it, a lost lock): that write opens it afresh.
    if (m_kept && std::uncaught_exceptions() > m_exceptions)
        m_kept->drop();
}

void UnitOfWork::rollback()
{
    try {
        m_db->rollback();
    } catch (const std::exception& e) {
        logDroppedFailure(e, m_where);
    } catch (...) {
        logDroppedFailure(QStringLiteral("rollback failed"), m_where);
    }
}

QString UnitOfWork::table(const QString& table) const
{
    const auto found = m_tables.constFind(table);
    if (found == m_tables.constEnd())
        throw DbError(QStringLiteral("%1 was not named for this write [%2]").arg(table, m_db->path()));
    return *found;
}

bool UnitOfWork::onServer() const
{
    return m_db->onServer();
}

void UnitOfWork::commit()
{
    m_db->commit();
    m_done = true;
    const std::vector<std::function<void()>> then = std::move(m_afterCommit);
    m_afterCommit.clear();
    for (const auto& f : then)
        f();
}

void UnitOfWork::afterCommit(std::function<void()> then)
{
    m_afterCommit.push_back(std::move(then));
}

} // namespace qv
