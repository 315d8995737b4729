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

QStringList figureNames()
{
    QStringList names;
    for (const char* f : Figures)
        names << quoteIdentifier(QLatin1String(f));
    return names;
}

// The station's settings row given `figures`, as the shared table holds them; a copy that
// cannot be written is logged.
void writeStationCopy(App& app, const QVariantList& figures)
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

} // namespace

class TillTotals::Place
{
public:
    virtual ~Place() = default;
    virtual QString table() const = 0;
    // Runs "UPDATE ... SET `sets`" on the station's figures; the rows it changed. In a
    // unit of work (`work`) the station's own copy follows once the work is committed.
    virtual qint64 update(App& app, Database& db, const QString& table, const QString& sets, const QVariantList& values,
                          UnitOfWork* work) const = 0;
    virtual QSqlQuery select(App& app, Database& db, const QString& table, const QString& columns) const = 0;
    // The station's own settings row given the figures as they are kept.
    virtual void copyToStation(App& app, TillTotals& till) const = 0;
};

namespace {

// A folder shop: the figures are fields of the station's own settings row, its only row.
class SettingsRowPlace final : public TillTotals::Place
{
public:
    QString table() const override { return QStringLiteral("Global3"); }
    qint64 update(App&, Database& db, const QString& table, const QString& sets, const QVariantList& values,
                  UnitOfWork*) const override
    {
        return db.exec(QStringLiteral("UPDATE %1 SET %2").arg(table, sets), values).numRowsAffected();
    }
    QSqlQuery select(App&, Database& db, const QString& table, const QString& columns) const override
    {
        return db.exec(QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(columns, table));
    }
    void copyToStation(App&, TillTotals&) const override {} // they are that row
};

// A shop on its server: each station has a row of its own in the shared table, keyed by
// the station, so that a sale's completion adds to it in the transaction that stores the
// sale; the station's settings row keeps a copy.
class StationRowPlace final : public TillTotals::Place
{
public:
    QString table() const override { return QStringLiteral("TillTotals"); }

    qint64 update(App& app, Database& db, const QString& table, const QString& sets, const QVariantList& values,
                  UnitOfWork* work) const override
    {
        if (!work)
            return apply(app, db, table, sets, values, nullptr);
        QVariantList figures;
        const qint64 changed = apply(app, db, table, sets, values, &figures);
        if (changed > 0)
            work->afterCommit([&app, figures] { writeStationCopy(app, figures); });
        return changed;
    }

    QSqlQuery select(App& app, Database& db, const QString& table, const QString& columns) const override
    {
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE \"Station\" = ?").arg(columns, table);
        QSqlQuery q = db.exec(sql, {TillTotals::stationKey(app)});
        if (q.size() != 0)
            return q;
        // A station that has not written here yet has figures all the same: its own, as it
        // brought them from its folder. They are its row from now on, so that what is shown
        // is what the next update adds to.
        q.finish();
        makeRow(app, db, table);
        return db.exec(sql, {TillTotals::stationKey(app)});
    }

    void copyToStation(App& app, TillTotals& till) const override
    {
        try {
            const QStringList names = figureNames();
            QSqlQuery held = till.select(names.join(QStringLiteral(", ")));
            if (!held.next())
                return;
            QVariantList values;
            for (int i = 0; i < names.size(); ++i)
                values << held.value(i);
            held.finish();
            writeStationCopy(app, values);
        } catch (const DbError& e) {
            logDroppedFailure(e);
        }
    }

private:
    // The update; `figures`, when given, receives the figures it left.
    static qint64 apply(App& app, Database& db, const QString& table, const QString& sets, const QVariantList& values,
                        QVariantList* figures)
    {
        QVariantList params = values;
        params << TillTotals::stationKey(app);
        QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE \"Station\" = ?").arg(table, sets);
        if (figures)
            sql += QStringLiteral(" RETURNING ") + figureNames().join(QStringLiteral(", "));
        // A prepared statement: the writes of the transaction sent ahead of it go in the
        // same round trip as it, its count of rows (or the figures it left) read with them.
        // The figures returned are those committed with the transaction: the row stays
        // locked by this update to its end.
        const auto run = [&] {
            Statement& update = keptStatement(db, sql);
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
            makeRow(app, db, table);
            changed = run();
        }
        return changed;
    }

    static void makeRow(App& app, Database& db, const QString& table)
    {
        // A station that moves onto the server keeps the figures it had.
        const QStringList names = figureNames();
        QVariantList values{TillTotals::stationKey(app)};
        {
            QSqlQuery own = databaseFor(app, QStringLiteral("Global3"))
                                .exec(QStringLiteral("SELECT %1 FROM \"Global3\" LIMIT 1").arg(names.join(QStringLiteral(", "))));
            // A station whose settings row is gone has no till to add to, as in a folder
            // shop: no row is made, and the update that asked for it changes nothing.
            if (!own.next())
                return;
            for (int i = 0; i < names.size(); ++i)
                values << (own.value(i).isNull() ? 0.0 : own.value(i).toDouble());
        }
        // Two windows of one station making the row at once: the second finds it made.
        db.exec(QStringLiteral("INSERT INTO %1 (\"Station\", %2) VALUES (?%3) ON CONFLICT DO NOTHING")
                    .arg(table, names.join(QStringLiteral(", ")), QStringLiteral(", ?").repeated(names.size())),
                values);
    }
};

// Where the figures are kept: on the shop's server while the shared tables are there, with
// the sales; else in the station's own settings row.
const TillTotals::Place& placeOf(App& app)
{
    static const SettingsRowPlace settingsRow;
    static const StationRowPlace stationRow;
    if (locateTable(app.state(), QStringLiteral("TillTotals")).server)
        return stationRow;
    return settingsRow;
}

} // namespace

QString TillTotals::table(App& app)
{
    return placeOf(app).table();
}

TillTotals::TillTotals(App& app, Database& db, const QString& table, UnitOfWork* work)
    : m_app(app)
    , m_db(db)
    , m_table(table)
    , m_work(work)
    , m_place(&placeOf(app))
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
    return m_place->update(m_app, m_db, m_table, sets, values, m_work);
}

QSqlQuery TillTotals::select(const QString& columns)
{
    return m_place->select(m_app, m_db, m_table, columns);
}

void TillTotals::copyToStation()
{
    m_place->copyToStation(m_app, *this);
}

} // namespace qv
