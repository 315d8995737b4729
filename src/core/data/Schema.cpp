/*
 * Brings a database, either a SQLite data file or the PostgreSQL server, up to the tables declared
 * in code: it adds missing tables, columns, starting rows and indexes, and drops no table or
 * column. Schema::instance() gathers the declarations once. Schema::apply compares them with a
 * Shape read from the database and returns if they are already met; otherwise it opens a
 * transaction, reads again and makes the changes. On the server applyOnServer does this for the
 * tables sharedByTills lists, one station at a time. declaredColumnName and declaredRow work the
 * other way, turning stored column names back into their declared spelling.
 */
#include "core/data/Schema.h"

#include "platform/Statement.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

namespace qv {

QString canonicalFileName(DataFile file)
{
    // With no default case, a compiler that checks switches over enums can point out a DataFile
    // value added without a name here. A value outside the enum gives an empty string.
    switch (file) {
    case DataFile::Prefs: return QStringLiteral("Prefs.db");
    case DataFile::Stock: return QStringLiteral("Stock.db");
    case DataFile::Sales: return QStringLiteral("Sales.db");
    case DataFile::Customer: return QStringLiteral("Customer.db");
    case DataFile::LocalTmp: return QStringLiteral("localtmp.db");
    case DataFile::QVBarcode: return QStringLiteral("QVBarcode.db");
    }
    return {};
}

// Scans the fields in order and returns the first match, or nullptr when there is none. The
// pointer goes into `fields`, so it holds only as long as this TableDef lives and its list is left
// alone.
const FieldDef* TableDef::field(const QString& name) const
{
    for (const FieldDef& f : fields) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

// Built on first use, which C++ makes safe between threads, and const from then on. That is why
// the pointers handed out by table() and tablesOf() stay good for the rest of the run.
const Schema& Schema::instance()
{
    static const Schema schema = [] {
        Schema s;
        declareCoreTables(s);
        declareSettingsTables(s);
        declareSaleItemsTables(s);
        declareCheckoutTables(s);
        declareInventoryTables(s);
        declareRegistersTables(s);
        declareGroupsTables(s);
        declareLabelWriterTables(s);
        declareUtilityTables(s);
        return s;
    }();
    return schema;
}

// A name in any case finds its table, so the lower-case names the server gives back work as well
// as the declared ones. An unknown name gives nullptr, which callers must check.
const TableDef* Schema::table(const QString& name) const
{
    for (const TableDef& t : m_tables) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

namespace {

// The tables only the shop's server keeps (the stations' till figures, a row a station):
// a data file in a folder has none of them.
bool onlyOnServer(const QString& table)
{
    return table.compare(QLatin1String("TillTotals"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Keeps the order of declaration, which is then the order in which apply() makes the tables.
// Leaving the server's own tables out here keeps them out of both the check in holdsAll and the
// creation that follows.
QList<const TableDef*> Schema::tablesOf(DataFile file) const
{
    QList<const TableDef*> out;
    for (const TableDef& t : m_tables) {
        if (t.file == file && !onlyOnServer(t.name))
            out << &t;
    }
    return out;
}

namespace {

// Picks the column type through the dialect, so the same declaration serves the file and the
// server. Yes/no fields share the integer type and dates are kept as text; `nocase` matters for
// text fields only.
QString sqlType(const FieldDef& f, const Dialect& dialect)
{
    using Column = Dialect::Column;
    switch (f.type) {
    case FieldType::Text: return dialect.columnType(f.nocase ? Column::CaseBlindText : Column::Text);
    case FieldType::Integer:
    case FieldType::Bool: return dialect.columnType(Column::Integer);
    case FieldType::Real: return dialect.columnType(Column::Real);
    case FieldType::DateTime: return dialect.columnType(Column::Text);
    }
    return dialect.columnType(Column::Text);
}

// A field's initial value as an SQL constant, so that every new row (also one added
// through a recordset that leaves the field unset) starts with it.
QString sqlConstant(const FieldDef& f)
{
    const QVariant& v = f.initial;
    // The field's type is looked at before the value's, so a yes/no field whose initial value was
    // given as the number 1 or the text "true" still gets the constant 1, to suit its integer
    // column.
    if (f.type == FieldType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short: return QString::number(v.toLongLong());
    case QMetaType::Double:
    // Seventeen significant digits are enough to read the same double back: 0.1 is written as
    // 0.10000000000000001.
    case QMetaType::Float: return QString::number(v.toDouble(), 'g', 17);
    default: break;
    }
    // Any other value becomes quoted text. Each quote inside it is doubled, or it would end the
    // constant early: O'Brien becomes 'O''Brien'.
    QString s = v.toString();
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString columnDef(const FieldDef& f, const Dialect& dialect)
{
    QString def = quoteIdentifier(f.name) + QLatin1Char(' ') + sqlType(f, dialect);
    // Without an initial value there is no DEFAULT clause, and the column of a new row is NULL
    // unless it is set. The clause also fills existing rows when the definition is used in ADD
    // COLUMN.
    if (f.initial.isValid() && !f.initial.isNull())
        def += QStringLiteral(" DEFAULT ") + sqlConstant(f);
    return def;
}

// Inserts one row made of the fields' initial values, with `overrides` taking their place where a
// key matches a field in any case. A key that matches no field is ignored. `qualified` goes into
// the SQL as it stands, so the caller must have quoted it already.
void insertRow(Database& db, const TableDef& t, const QVariantMap& overrides, const QString& qualified)
{
    QStringList names;
    QVariantList values;
    for (const FieldDef& f : t.fields) {
        QVariant v = f.initial;
        for (auto it = overrides.constBegin(); it != overrides.constEnd(); ++it) {
            if (it.key().compare(f.name, Qt::CaseInsensitive) == 0)
                v = it.value();
        }
        // A field with no value is left out of the statement rather than bound as NULL, so the
        // column's own default applies.
        if (!v.isValid())
            continue;
        names << quoteIdentifier(f.name);
        values << v;
    }
    // The row of a single-row table has id 1. The `id` column is not among the declared fields, so
    // it is put at the front of both lists, which must stay in step for the placeholders to match.
    if (t.singleRow) {
        names.prepend(QStringLiteral("id"));
        values.prepend(1);
    }
    // An empty column list is not valid SQL, so a row with nothing to set needs this other form.
    if (names.isEmpty()) {
        db.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(qualified));
        return;
    }
    // One placeholder is made for each name: three names give "?, ?, ?". The values are bound, not
    // written into the text.
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(qualified, names.join(QStringLiteral(", ")),
                     QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
            values);
}

// Builds the name from the table and the index's place in its declaration: the first index of
// Users is ix_Users_0. Putting a new index in front of others shifts their numbers, so those whose
// fields no longer match are dropped and built again; adding at the end leaves the built ones
// alone.
QString indexName(const TableDef& t, int n)
{
    return QStringLiteral("ix_%1_%2").arg(t.name).arg(n);
}

// An index's fields in order, in lower case.
QStringList lowerFields(const IndexDef& ix)
{
    QStringList fields;
    for (const QString& f : ix.fields)
        fields << f.toLower();
    return fields;
}

// What a file holds, by names in lower case: each table's columns, and each index's
// columns in their order.
struct Shape
{
    QHash<QString, QSet<QString>> columns;
    QHash<QString, QStringList> indexes;
    // On the server: the functions of the dialect's preamble are there (the last one made).
    bool preamble = false;
};

// Read in one statement. Throws DbError.
Shape shapeOf(Database& db)
{
    Shape shape;
    // The first column tells the two halves apart: 0 for a table's column, 1 for an index's.
    // Sorting by kind, name and position makes the appends below follow each index's own column
    // order, which the later comparison relies on.
    Statement s(
        db, QStringLiteral("SELECT 0, m.name, p.name, p.cid FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
                           "WHERE m.type = 'table' "
                           "UNION ALL SELECT 1, m.name, i.name, i.seqno FROM sqlite_master AS m, pragma_index_info(m.name) AS i "
                           "WHERE m.type = 'index' ORDER BY 1, 2, 4"));
    while (s.step()) {
        if (s.int64(0) == 0)
            shape.columns[s.text(1).toLower()].insert(s.text(2).toLower());
        else
            shape.indexes[s.text(1).toLower()].append(s.text(2).toLower());
    }
    return shape;
}

// Whether `db` already holds every table, column, index (on the fields declared) and
// single row of `tables`, read in two statements and without a transaction: every start
// applies the schema to files that hold it, and a read needs no write lock. Throws DbError.
bool holdsAll(Database& db, const QList<const TableDef*>& tables)
{
    const Shape shape = shapeOf(db);
    QStringList singleRows;
    for (const TableDef* t : tables) {
        const auto present = shape.columns.constFind(t->name.toLower());
        if (present == shape.columns.constEnd())
            return false;
        for (const FieldDef& f : t->fields) {
            if (!present->contains(f.name.toLower()))
                return false;
        }
        for (int n = 0; n < t->indexes.size(); ++n) {
            const auto ix = shape.indexes.constFind(indexName(*t, n).toLower());
            // Lists are compared with their order, so an index on (a, b) does not pass for one on
            // (b, a).
            if (ix == shape.indexes.constEnd() || *ix != lowerFields(t->indexes.at(n)))
                return false;
        }
        if (t->singleRow)
            singleRows << QStringLiteral("EXISTS (SELECT 1 FROM %1)").arg(quoteIdentifier(t->name));
    }
    if (singleRows.isEmpty())
        return true;
    // Runs only after every table has been found, since a query that names a missing table would
    // fail. Two single-row tables give SELECT EXISTS (...) AND EXISTS (...), which yields 1 only
    // if both have a row.
    Statement s(db, QStringLiteral("SELECT ") + singleRows.join(QStringLiteral(" AND ")));
    return s.step() && s.int64(0) != 0;
}

} // namespace

void Schema::apply(Database& db, DataFile file) const
{
    // On the server `file` plays no part: one call covers the shared tables of every schema.
    if (db.onServer()) {
        applyOnServer(db);
        return;
    }
    if (holdsAll(db, tablesOf(file)))
        return;
    Transaction tx(db);
    const QStringList present = db.tables();
    // Every start applies the schema to files that already hold it: what is there is read
    // once and looked up, not asked for again field by field and index by index.
    const QHash<QString, QStringList> indexes = shapeOf(db).indexes;
    for (const TableDef* t : tablesOf(file)) {
        // Finds the table under the spelling the file uses, which the statements for an existing
        // table then take over. An empty string means that the table has to be created.
        const QString existing = [&] {
            for (const QString& name : present) {
                if (name.compare(t->name, Qt::CaseInsensitive) == 0)
                    return name;
            }
            return QString();
        }();
        if (existing.isEmpty()) {
            QStringList cols;
            if (t->singleRow)
                cols << QStringLiteral("id INTEGER PRIMARY KEY");
            for (const FieldDef& f : t->fields)
                cols << columnDef(f, db.dialect());
            db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(t->name), cols.join(QStringLiteral(", "))));
            db.invalidateSchemaCache();
            if (t->singleRow)
                insertRow(db, *t, {}, quoteIdentifier(t->name));
            // Default rows go in only when the table is created. A later start does not put back
            // one that has since been deleted.
            for (const QVariantMap& row : t->defaultRows)
                insertRow(db, *t, row, quoteIdentifier(t->name));
        } else {
            QSet<QString> columns;
            for (const QString& c : db.columns(existing))
                columns.insert(c.toLower());
            for (const FieldDef& f : t->fields) {
                if (!columns.contains(f.name.toLower())) {
                    db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteIdentifier(existing), columnDef(f, db.dialect())));
                    db.invalidateSchemaCache();
                    // Only a single-row table has the value written into its row here; in other
                    // tables the rows already there get it from the column's DEFAULT.
                    if (f.initial.isValid() && t->singleRow)
                        db.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(quoteIdentifier(existing), quoteIdentifier(f.name)),
                                {f.initial});
                }
            }
            // A single-row table that has lost its row gets it back with the initial values,
            // because holdsAll demands one and code may count on reading it.
            if (t->singleRow && db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(existing))).toInt() == 0)
                insertRow(db, *t, {}, quoteIdentifier(existing));
        }
        int n = 0;
        for (const IndexDef& ix : t->indexes) {
            QStringList cols;
            for (const QString& c : ix.fields)
                cols << quoteIdentifier(c);
            // The counter moves on before the `continue` below, so an index that is skipped still
            // uses up its number and the names agree with those holdsAll looks for.
            const QString name = indexName(*t, n++);
            // An index is known by its place in the declaration; one that a file made
            // before holds on other fields is built again on the fields declared now.
            const auto present = indexes.constFind(name.toLower());
            if (present != indexes.constEnd()) {
                if (*present == lowerFields(ix))
                    continue;
                db.exec(QStringLiteral("DROP INDEX %1").arg(quoteIdentifier(name)));
            }
            db.exec(QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                        .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdentifier(name),
                             quoteIdentifier(t->name), cols.join(QStringLiteral(", "))));
        }
    }
    // Reached only when all tables of the file have been dealt with, so the changes take effect
    // together.
    tx.commit();
}

// Decides which declared tables exist on the server: applyOnServer passes over a table not named
// here, so a new shared table needs an entry as well as its declaration.
bool sharedByTills(const QString& table)
{
    static const QStringList shared{
        QStringLiteral("Global"),       QStringLiteral("Users"),     QStringLiteral("conversion"),
        QStringLiteral("Inventory"),    QStringLiteral("InwardsGoods"), QStringLiteral("Groups"),
        QStringLiteral("Transactions"), QStringLiteral("Summary"),   QStringLiteral("Customers"),
        QStringLiteral("InvoiceRecord"), QStringLiteral("Suppliers"), QStringLiteral("OrdersRecord"),
        QStringLiteral("Temporary"),    QStringLiteral("OpenSales"), QStringLiteral("TillTotals")};
    return shared.contains(table, Qt::CaseInsensitive);
}

// A name that belongs to no declared table or field, such as the alias of a computed column, comes
// back unchanged.
QString declaredColumnName(const QString& table, const QString& stored)
{
    if (const TableDef* t = Schema::instance().table(table)) {
        if (const FieldDef* f = t->field(stored))
            return f->name;
    }
    return stored;
}

// Turns the query's current row into a map by declared names, so `q` must already stand on a row.
// If two columns come out under the same name, the later one replaces the earlier. On the server a
// column named rowid is left out; from a file it is kept.
QVariantMap declaredRow(const Database& db, const QString& table, const QSqlQuery& q)
{
    const QSqlRecord r = q.record();
    QVariantMap row;
    for (int c = 0; c < r.count(); ++c) {
        if (db.onServer() && r.fieldName(c) == QLatin1String("rowid"))
            continue;
        row.insert(declaredColumnName(table, r.fieldName(c)), q.value(c));
    }
    return row;
}

// These names are put unquoted into SQL and in front of the keys of Shape, so they must be in
// lower case as the catalogue holds them. The schema of each shared table must also be in
// serverSchemas(), which limits what is created and read.
QString serverSchema(DataFile file)
{
    switch (file) {
    case DataFile::Prefs: return QStringLiteral("prefs");
    case DataFile::Stock: return QStringLiteral("stock");
    case DataFile::Sales: return QStringLiteral("sales");
    case DataFile::Customer: return QStringLiteral("customer");
    case DataFile::LocalTmp: return QStringLiteral("localtmp");
    case DataFile::QVBarcode: return QStringLiteral("qvbarcode");
    }
    return {};
}

namespace {

// The server keeps every name in lower case; each column whose declared name is not keeps
// that name as its comment, where the dialect's column lists read it, so that the database
// editor, the grids and the exports name a field as a folder shop's file does.
void nameColumns(Database& db, const QString& qualified, const QList<FieldDef>& fields)
{
    QStringList comments;
    for (const FieldDef& f : fields) {
        if (f.name != f.name.toLower())
            comments << QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3")
                            .arg(qualified, quoteIdentifier(f.name), serverLiteral(f.name));
    }
    // In one round trip.
    if (!comments.isEmpty())
        db.exec(QStringLiteral("DO $$ BEGIN %1; END $$").arg(comments.join(QStringLiteral("; "))));
}

} // namespace

void Schema::applyOnServer(Database& db) const
{
    // The server's catalogue read once: each shared table's columns and each index's
    // columns in order, by schema-qualified names in lower case.
    const auto readShape = [&db] {
        Shape shape;
        // A row of NULLs says that the preamble's last function and table are there: a
        // database made before they were added gains them with the tables' next change.
        QSqlQuery c = db.exec(QStringLiteral("SELECT table_schema || '.' || table_name, column_name "
                                             "FROM information_schema.columns WHERE table_schema = ANY (?::text[]) "
                                             "UNION ALL SELECT NULL, NULL "
                                             "WHERE to_regprocedure('public.total(double precision)') IS NOT NULL "
                                             "AND to_regclass('qv_meta.write_marks') IS NOT NULL"),
                              {QStringLiteral("{%1}").arg(serverSchemas().join(QLatin1Char(',')))});
        while (nextRow(c)) {
            if (c.value(0).isNull())
                shape.preamble = true;
            else
                shape.columns[c.value(0).toString()].insert(c.value(1).toString());
        }
        // indkey holds the column numbers of an index in order. WITH ORDINALITY keeps each one's
        // position for the sort, without which the appended names could come in another order and
        // a good index would look changed.
        QSqlQuery i = db.exec(QStringLiteral(
            "SELECT n.nspname || '.' || ic.relname, a.attname FROM pg_index x "
            "JOIN pg_class ic ON ic.oid = x.indexrelid JOIN pg_class tc ON tc.oid = x.indrelid "
            "JOIN pg_namespace n ON n.oid = tc.relnamespace "
            "JOIN LATERAL unnest(x.indkey) WITH ORDINALITY AS k(attnum, ord) ON true "
            "JOIN pg_attribute a ON a.attrelid = tc.oid AND a.attnum = k.attnum "
            "WHERE n.nspname = ANY (?::text[]) ORDER BY 1, k.ord"),
                              {QStringLiteral("{%1}").arg(serverSchemas().join(QLatin1Char(',')))});
        while (nextRow(i))
            shape.indexes[i.value(0).toString()].append(i.value(1).toString());
        return shape;
    };
    // Tells from one reading of the catalogue whether the preamble, tables, row keys, columns and
    // indexes are all there, so that a start with nothing to add takes no lock.
    const auto complete = [this](const Shape& shape) {
        if (!shape.preamble)
            return false;
        for (const TableDef& t : m_tables) {
            if (!sharedByTills(t.name))
                continue;
            const QString name = serverSchema(t.file) + QLatin1Char('.') + t.name.toLower();
            const auto present = shape.columns.constFind(name);
            if (present == shape.columns.constEnd() || !present->contains(Dialect::rowKey()))
                return false;
            for (const FieldDef& f : t.fields) {
                if (!present->contains(f.name.toLower()))
                    return false;
            }
            for (int n = 0; n < t.indexes.size(); ++n) {
                const auto ix = shape.indexes.constFind(serverSchema(t.file) + QLatin1Char('.') + indexName(t, n).toLower());
                if (ix == shape.indexes.constEnd() || *ix != lowerFields(t.indexes.at(n)))
                    return false;
            }
        }
        return true;
    };
    if (complete(readShape()))
        return;

    Transaction tx(db);
    // One writer of the server's tables at a time: a second station waits here and then
    // finds them made.
    db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7101, 1)"));
    // These run again whenever anything at all is missing, even a single column, so each statement
    // has to work on a database that already has what it makes.
    for (const QString& sql : Dialect::serverPreamble())
        db.exec(sql);
    for (const QString& schema : serverSchemas())
        db.exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(schema));
    // Read again rather than kept from the check above: while this station waited for the lock,
    // another may have made the tables, and creating them twice would fail.
    const Shape shape = readShape();
    const Dialect dialect = db.dialect();
    for (const TableDef& t : m_tables) {
        if (!sharedByTills(t.name))
            continue;
        const QString schema = serverSchema(t.file);
        const QString qualified = schema + QLatin1Char('.') + quoteIdentifier(t.name);
        const auto present = shape.columns.constFind(schema + QLatin1Char('.') + t.name.toLower());
        if (present == shape.columns.constEnd()) {
            QStringList cols;
            // Here `id` is an ordinary column, unlike in a data file, where it is the primary key.
            // The key of a server row is the separate column added after the declared fields.
            if (t.singleRow)
                cols << QStringLiteral("id BIGINT");
            for (const FieldDef& f : t.fields)
                cols << columnDef(f, dialect);
            cols << Dialect::serverKeyColumn();
            db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(qualified, cols.join(QStringLiteral(", "))));
            nameColumns(db, qualified, t.fields);
            if (t.singleRow)
                insertRow(db, t, {}, qualified);
            for (const QVariantMap& row : t.defaultRows)
                insertRow(db, t, row, qualified);
        } else {
            // A table made without its row key (by hand, or by a tool of the shop's) gains
            // it, each row given a key of its own.
            if (!present->contains(Dialect::rowKey()))
                db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(qualified, Dialect::serverKeyColumn()));
            for (const FieldDef& f : t.fields) {
                if (present->contains(f.name.toLower()))
                    continue;
                db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(qualified, columnDef(f, dialect)));
                nameColumns(db, qualified, {f});
                if (f.initial.isValid() && t.singleRow)
                    db.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(qualified, quoteIdentifier(f.name)), {f.initial});
            }
            if (t.singleRow && db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(qualified)).toInt() == 0)
                insertRow(db, t, {}, qualified);
        }
        for (int n = 0; n < t.indexes.size(); ++n) {
            const IndexDef& ix = t.indexes.at(n);
            QStringList cols;
            for (const QString& c : ix.fields)
                cols << quoteIdentifier(c);
            // The name is put in lower case before it is used, so the index is found again under
            // the key that readShape gives it.
            const QString name = indexName(t, n).toLower();
            const auto built = shape.indexes.constFind(schema + QLatin1Char('.') + name);
            if (built != shape.indexes.constEnd()) {
                if (*built == lowerFields(ix))
                    continue;
                // PostgreSQL keeps an index in the schema of its table. DROP INDEX therefore needs
                // the schema in front, while CREATE INDEX below takes the bare name and gets the
                // schema from the table.
                db.exec(QStringLiteral("DROP INDEX %1.%2").arg(schema, quoteIdentifier(name)));
            }
            db.exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                        .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdentifier(name), qualified,
                             cols.join(QStringLiteral(", "))));
        }
    }
    // Once at the end is enough, because the work above goes by the catalogue reading in `shape`
    // and not by the table and column lists of `db`.
    db.invalidateSchemaCache();
    tx.commit();
}

FieldDef text(const QString& name, const QVariant& initial, const QString& setting)
{
    return FieldDef{name, FieldType::Text, initial, false, setting};
}
// Text that is matched without regard to case: the `true` sets `nocase`, which makes sqlType
// choose the case-blind column type. Unlike text(), it takes no setting.
FieldDef keyText(const QString& name, const QVariant& initial)
{
    return FieldDef{name, FieldType::Text, initial, true, {}};
}
FieldDef integer(const QString& name, const QVariant& initial, const QString& setting)
{
    return FieldDef{name, FieldType::Integer, initial, false, setting};
}
FieldDef real(const QString& name, const QVariant& initial, const QString& setting)
{
    return FieldDef{name, FieldType::Real, initial, false, setting};
}
// The initial value may be anything QVariant can turn into a bool for the column's DEFAULT;
// insertRow binds it just as it was given.
FieldDef yesNo(const QString& name, const QVariant& initial, const QString& setting)
{
    return FieldDef{name, FieldType::Bool, initial, false, setting};
}
// Stored in a text column, so an initial value is written into the DEFAULT clause as a quoted
// string unless it is a number or a bool.
FieldDef dateTime(const QString& name, const QVariant& initial)
{
    return FieldDef{name, FieldType::DateTime, initial, false, {}};
}

} // namespace qv
