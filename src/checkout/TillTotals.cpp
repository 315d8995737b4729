#include "checkout/TillTotals.h"

#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "platform/Database.h"
#include "platform/Statement.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

namespace qv {

namespace {

const char* const Figures[] = {"StartBalance", "AddWith", "Turnover", "TillBalance", "N1", "N2",
                               "N3",           "N4",      "N5",       "N6",          "N7"};

} // namespace

TillTotals::TillTotals(App& app, Database& db, const QString& global3)
    : m_app(app)
    , m_db(db)
    , m_table(db.onServer() ? QStringLiteral("\"TillTotals\"") : global3)
    , m_server(db.onServer())
{}

TillTotals TillTotals::of(App& app)
{
    // On the server while the shared tables are there, with the sales.
    if (locateTable(app.state(), QStringLiteral("TillTotals")).server)
        return TillTotals(app, databaseFor(app, QStringLiteral("TillTotals")));
    return TillTotals(app, databaseFor(app, QStringLiteral("Global3")));
}

QString TillTotals::stationKey(App& app)
{
    const QFileInfo folder(app.dataFolder());
    const QString path = folder.canonicalFilePath().isEmpty() ? folder.absoluteFilePath() : folder.canonicalFilePath();
    return QSysInfo::machineHostName() + QLatin1Char(':') + QDir::fromNativeSeparators(path);
}

qint64 TillTotals::update(const QString& sets, const QVariantList& values)
{
    if (!m_server)
        return m_db.exec(QStringLiteral("UPDATE %1 SET %2").arg(m_table, sets), values).numRowsAffected();
    QVariantList params = values;
    params << stationKey(m_app);
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE \"Station\" = ?").arg(m_table, sets);
    // A prepared statement: the writes of the transaction sent ahead of it go in the same
    // round trip as it, its count of rows read with them.
    const auto run = [&] {
        Statement& update = keptStatement(m_db, sql);
        const StatementRowsDropped done(update);
        for (int i = 0; i < params.size(); ++i)
            update.bind(i + 1, params.at(i));
        update.step();
        return update.changes();
    };
    qint64 changed = run();
    if (changed == 0) {
        makeRow();
        changed = run();
    }
    return changed;
}

QSqlQuery TillTotals::select(const QString& columns)
{
    if (!m_server)
        return m_db.exec(QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(columns, m_table));
    return m_db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE \"Station\" = ?").arg(columns, m_table), {stationKey(m_app)});
}

void TillTotals::copyToStation()
{
    if (!m_server)
        return;
    try {
        QStringList names;
        for (const char* f : Figures)
            names << quoteIdentifier(QLatin1String(f));
        QSqlQuery held = select(names.join(QStringLiteral(", ")));
        if (!held.next())
            return;
        QStringList sets;
        QVariantList values;
        for (int i = 0; i < names.size(); ++i) {
            sets << names.at(i) + QStringLiteral(" = ?");
            values << held.value(i);
        }
        held.finish();
        databaseFor(m_app, QStringLiteral("Global3"))
            .exec(QStringLiteral("UPDATE \"Global3\" SET %1").arg(sets.join(QStringLiteral(", "))), values);
    } catch (const DbError& e) {
        logDroppedFailure(e);
    }
}

void TillTotals::makeRow()
{
    // A station that moves onto the server keeps the figures it had.
    QStringList names;
    for (const char* f : Figures)
        names << quoteIdentifier(QLatin1String(f));
    QVariantList values{stationKey(m_app)};
    {
        QSqlQuery own = databaseFor(m_app, QStringLiteral("Global3"))
                            .exec(QStringLiteral("SELECT %1 FROM \"Global3\" LIMIT 1").arg(names.join(QStringLiteral(", "))));
        // A station whose settings row is gone has no till to add to, as in a folder shop:
        // no row is made, and the update that asked for it changes nothing.
        if (!own.next())
            return;
        for (int i = 0; i < names.size(); ++i)
            values << (own.value(i).isNull() ? 0.0 : own.value(i).toDouble());
    }
    // Two windows of one station making the row at once: the second finds it made.
    m_db.exec(QStringLiteral("INSERT INTO %1 (\"Station\", %2) VALUES (?%3) ON CONFLICT DO NOTHING")
                  .arg(m_table, names.join(QStringLiteral(", ")), QStringLiteral(", ?").repeated(names.size())),
              values);
}

} // namespace qv
