#include "utility/ServerMove.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/Schema.h"
#include "utility/UtilityServer.h"

#include <QSqlQuery>

#include <cmath>
#include <stdexcept>

namespace qv::ServerMove {

namespace {

// The figures of both sides differ: nothing is committed.
struct Differs : std::runtime_error
{
    explicit Differs(const QString& what)
        : std::runtime_error(what.toStdString())
        , text(what)
    {}
    QString text;
};

QList<const TableDef*> sharedTables()
{
    QList<const TableDef*> out;
    // The tables a folder holds too: the stations' till figures on the server come from
    // each station's own settings row, and go back there.
    for (const TableDef& t : Schema::instance().tables()) {
        if (sharedByTills(t.name) && Schema::instance().tablesOf(t.file).contains(&t))
            out << &t;
    }
    return out;
}

QString serverName(const TableDef& t)
{
    return serverSchema(t.file) + QLatin1Char('.') + quoteIdentifier(t.name);
}

// The alias a data file is attached under for the move back; the settings file is the
// connection's own.
QString folderAlias(DataFile file)
{
    return file == DataFile::Prefs ? QStringLiteral("main") : QStringLiteral("move_") + serverSchema(file);
}

QString folderName(const TableDef& t)
{
    return folderAlias(t.file) + QLatin1Char('.') + quoteIdentifier(t.name);
}

bool isNumber(const FieldDef& f)
{
    return f.type == FieldType::Real || f.type == FieldType::Integer || f.type == FieldType::Bool;
}

TableFigures figuresOf(Database& db, const QString& qualified, const TableDef& t)
{
    QStringList parts{QStringLiteral("count(*)")};
    for (const FieldDef& f : t.fields) {
        if (f.type == FieldType::Real)
            parts << QStringLiteral("SUM(%1)").arg(quoteIdentifier(f.name));
    }
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM %2").arg(parts.join(QStringLiteral(", ")), qualified));
    TableFigures out;
    out.table = t.name;
    if (!nextRow(q))
        return out;
    out.rows = q.value(0).toLongLong();
    for (int i = 1; i < parts.size(); ++i)
        out.sums << q.value(i).toDouble();
    return out;
}

bool sameSum(double a, double b)
{
    // Money is kept to four places; both sides add the same doubles in their own order.
    return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a));
}

void compare(const TableFigures& from, const TableFigures& to)
{
    bool same = from.rows == to.rows && from.sums.size() == to.sums.size();
    for (int i = 0; same && i < from.sums.size(); ++i)
        same = sameSum(from.sums.at(i), to.sums.at(i));
    if (!same)
        throw Differs(QStringLiteral("%1: %2 rows, sum %3 -> %4 rows, sum %5")
                          .arg(from.table)
                          .arg(from.rows)
                          .arg(from.total(), 0, 'f', 4)
                          .arg(to.rows)
                          .arg(to.total(), 0, 'f', 4));
}

// A number column read from a file may hold an empty text (written so by an older
// program): it stands for no value, as the tills read it.
QVariant forColumn(const FieldDef* f, const QVariant& v)
{
    if (f && isNumber(*f) && v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return QVariant();
    return v;
}

// Copies every row of `t` from `from` into `to` (emptied first), keys kept.
void copyRows(Database& from, const QString& fromName, bool fromServer, Database& to, const QString& toName,
              bool toServer, const TableDef& t)
{
    QStringList fields;
    for (const FieldDef& f : t.fields)
        fields << quoteIdentifier(f.name);
    // The key: a single-row table's `id` in a file (the file's row key), the row key and
    // the `id` beside it on the server.
    const QString fromKey = t.singleRow && fromServer ? QStringLiteral("id") : QStringLiteral("rowid");
    QStringList targets;
    if (t.singleRow)
        targets << QStringLiteral("id");
    if (toServer || !t.singleRow)
        targets << QStringLiteral("rowid");
    const int keys = int(targets.size());
    targets << fields;

    to.exec(QStringLiteral("DELETE FROM %1").arg(toName));
    QSqlQuery rows = from.exec(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1").arg(fromKey, fields.join(QStringLiteral(", ")), fromName));
    const int perBatch = std::max(1, 8000 / int(targets.size()));
    const QString oneRow = QLatin1Char('(') + QStringList(targets.size(), QStringLiteral("?")).join(QStringLiteral(", "))
                           + QLatin1Char(')');
    QVariantList values;
    int inBatch = 0;
    const auto flush = [&] {
        if (inBatch == 0)
            return;
        QStringList all(inBatch, oneRow);
        to.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                    .arg(toName, targets.join(QStringLiteral(", ")), all.join(QStringLiteral(", "))),
                values);
        values.clear();
        inBatch = 0;
    };
    while (nextRow(rows)) {
        for (int k = 0; k < keys; ++k)
            values << rows.value(0);
        for (int i = 0; i < t.fields.size(); ++i)
            values << forColumn(&t.fields.at(i), rows.value(i + 1));
        if (++inBatch == perBatch)
            flush();
    }
    flush();
    if (toServer) {
        // The server numbers the rows added later from past the highest key moved.
        QString table = serverSchema(t.file) + QLatin1Char('.') + t.name.toLower();
        to.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'rowid'), "
                               "COALESCE((SELECT max(rowid) FROM %2), 0) + 1, false)")
                    .arg(table, toName));
    }
}

// The folder's data files, attached to the settings file's connection so that the move
// back is one transaction; detached again when it goes.
class AttachedFolder
{
public:
    explicit AttachedFolder(App& app)
        : m_db(app.data().local(DataFile::Prefs))
    {
        for (DataFile file : {DataFile::Stock, DataFile::Sales, DataFile::Customer, DataFile::LocalTmp, DataFile::QVBarcode}) {
            app.data().local(file); // made complete before it is written
            m_db.attach(app.data().localPath(file), folderAlias(file));
            m_attached << folderAlias(file);
        }
    }
    ~AttachedFolder()
    {
        for (const QString& alias : std::as_const(m_attached)) {
            try {
                m_db.detach(alias);
            } catch (const DbError& e) {
                logDroppedFailure(e);
            }
        }
    }
    Database& db() { return m_db; }

private:
    Database& m_db;
    QStringList m_attached;
};

Outcome failed(App& app, const DbError& e)
{
    return Outcome{false, describeFailure(app, e), {}};
}

} // namespace

double TableFigures::total() const
{
    double sum = 0;
    for (double s : sums)
        sum += s;
    return sum;
}

QList<TableFigures> serverFigures(App& app, const ServerAddress& server)
{
    Database& db = UtilityServer::connect(app, server);
    QList<TableFigures> out;
    for (const TableDef* t : sharedTables())
        out << figuresOf(db, serverName(*t), *t);
    return out;
}

QList<TableFigures> folderFigures(App& app)
{
    QList<TableFigures> out;
    for (const TableDef* t : sharedTables())
        out << figuresOf(app.data().local(t->file), quoteIdentifier(t->name), *t);
    return out;
}

Outcome toServer(App& app, const ServerAddress& server)
{
    Outcome out;
    try {
        Database& to = UtilityServer::connect(app, server);
        Transaction tx(to);
        for (const TableDef* t : sharedTables()) {
            Database& from = app.data().local(t->file);
            copyRows(from, quoteIdentifier(t->name), false, to, serverName(*t), true, *t);
            const TableFigures there = figuresOf(to, serverName(*t), *t);
            compare(figuresOf(from, quoteIdentifier(t->name), *t), there);
            out.figures << there;
        }
        tx.commit();
    } catch (const DbError& e) {
        return failed(app, e);
    } catch (const Differs& d) {
        return Outcome{false, d.text, {}};
    }
    return out;
}

Outcome toFolder(App& app, const ServerAddress& server)
{
    Outcome out;
    try {
        Database& from = UtilityServer::connect(app, server);
        AttachedFolder folder(app);
        Database& to = folder.db();
        {
            Transaction tx(to);
            for (const TableDef* t : sharedTables()) {
                copyRows(from, serverName(*t), true, to, folderName(*t), false, *t);
                const TableFigures here = figuresOf(to, folderName(*t), *t);
                compare(figuresOf(from, serverName(*t), *t), here);
                out.figures << here;
            }
            tx.commit();
        }
    } catch (const DbError& e) {
        return failed(app, e);
    } catch (const Differs& d) {
        return Outcome{false, d.text, {}};
    }
    return out;
}

} // namespace qv::ServerMove
