#include "checkout/TillTotals.h"

#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/StationKey.h"
#include "core/data/UnitOfWork.h"
#include "platform/Database.h"
#include "platform/Statement.h"

#include <iterator>

namespace qv {

namespace {

const char* const Figures[] = {"StartBalance", "AddWith", "Turnover", "TillBalance", "N1", "N2",
                               "N3",           "N4",      "N5",       "N6",          "N7"};

// Whether the figures are the station's row on the shop's server: there while the shared
// tables are there, with the sales; else the station's own settings row.
bool keptOnServer(App& app)
{
    return locateTable(app.state(), QStringLiteral("TillTotals")).server;
}

} // namespace

QString TillTotals::table(App& app)
{
    return keptOnServer(app) ? QStringLiteral("TillTotals") : QStringLiteral("Global3");
}

TillTotals::TillTotals(App& app, Database& db, const QString& table, UnitOfWork* work)
    : m_app(app)
    , m_db(db)
    , m_table(table)
    , m_work(work)
    , m_server(keptOnServer(app))
{}

TillTotals::TillTotals(UnitOfWork& work)
    : TillTotals(work.app(), work.database(), work.table(table(work.app())), &work)
{}

TillTotals TillTotals::of(App& app)
{
    const QString t = table(app);
    return TillTotals(app, databaseFor(app, t), quoteIdentifier(t), nullptr);
}

QString TillTotals::stationKey(App& app)
{
    return qv::stationKey(app);
}

qint64 TillTotals::update(const QString& sets, const QVariantList& values)
{
    if (!m_work || !m_server)
        return apply(sets, values, nullptr);
    QVariantList figures;
    const qint64 changed = apply(sets, values, &figures);
    if (changed > 0) {
        App& app = m_app;
        m_work->afterCommit([&app, figures] { writeStationCopy(app, figures); });
    }
    return changed;
}

qint64 TillTotals::apply(const QString& sets, const QVariantList& values, QVariantList* figures)
{
    if (!m_server)
        return m_db.exec(QStringLiteral("UPDATE %1 SET %2").arg(m_table, sets), values).numRowsAffected();
    QVariantList params = values;
    params << stationKey(m_app);
    QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE \"Station\" = ?").arg(m_table, sets);
    if (figures)
        sql += QStringLiteral(" RETURNING ") + figureNames().join(QStringLiteral(", "));
    // A prepared statement: the writes of the transaction sent ahead of it go in the same
    // round trip as it, its count of rows (or the figures it left) read with them. The
    // figures returned are those committed with the transaction: the row stays locked by
    // this update to its end.
    const auto run = [&] {
        Statement& update = keptStatement(m_db, sql);
        const StatementRowsDropped done(update);
        for (int i = 0; i < params.size(); ++i)
            update.bind(i + 1, params.at(i));
        if (!figures) {
            update.step();
            return update.changes();
        }
        if (!update.step())
            return qint64(0);
        figures->clear();
        for (int i = 0; i < update.columnCount(); ++i)
            figures->append(update.value(i));
        return qint64(1);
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
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE \"Station\" = ?").arg(columns, m_table);
    QSqlQuery q = m_db.exec(sql, {stationKey(m_app)});
    if (q.size() != 0)
        return q;
    // A station that has not written here yet has figures all the same: its own, as it
    // brought them from its folder. They are its row from now on, so that what is shown
    // is what the next update adds to.
    q.finish();
    makeRow();
    return m_db.exec(sql, {stationKey(m_app)});
}

void TillTotals::copyToStation()
{
    if (!m_server)
        return;
    try {
        const QStringList names = figureNames();
        QSqlQuery held = select(names.join(QStringLiteral(", ")));
        if (!held.next())
            return;
        QVariantList values;
        for (int i = 0; i < names.size(); ++i)
            values << held.value(i);
        held.finish();
        writeStationCopy(m_app, values);
    } catch (const DbError& e) {
        logDroppedFailure(e);
    }
}

QStringList TillTotals::figureNames()
{
    QStringList names;
    for (const char* f : Figures)
        names << quoteIdentifier(QLatin1String(f));
    return names;
}

void TillTotals::writeStationCopy(App& app, const QVariantList& figures)
{
    if (figures.size() != int(std::size(Figures)))
        return;
    try {
        const QStringList names = figureNames();
        QStringList sets;
        for (const QString& name : names)
            sets << name + QStringLiteral(" = ?");
        databaseFor(app, QStringLiteral("Global3"))
            .exec(QStringLiteral("UPDATE \"Global3\" SET %1").arg(sets.join(QStringLiteral(", "))), figures);
    } catch (const DbError& e) {
        logDroppedFailure(e);
    }
}

void TillTotals::makeRow()
{
    // A station that moves onto the server keeps the figures it had.
    const QStringList names = figureNames();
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
