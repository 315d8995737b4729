#include "core/data/Schema.h"

#include <QSet>
#include <QSqlQuery>

namespace qv {

QString canonicalFileName(DataFile file)
{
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

const FieldDef* TableDef::field(const QString& name) const
{
    for (const FieldDef& f : fields) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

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

const TableDef* Schema::table(const QString& name) const
{
    for (const TableDef& t : m_tables) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

QList<const TableDef*> Schema::tablesOf(DataFile file) const
{
    QList<const TableDef*> out;
    for (const TableDef& t : m_tables) {
        if (t.file == file)
            out << &t;
    }
    return out;
}

namespace {

QString sqlType(const FieldDef& f)
{
    switch (f.type) {
    case FieldType::Text: return f.nocase ? QStringLiteral("TEXT COLLATE NOCASE") : QStringLiteral("TEXT");
    case FieldType::Integer:
    case FieldType::Bool: return QStringLiteral("INTEGER");
    case FieldType::Real: return QStringLiteral("REAL");
    case FieldType::DateTime: return QStringLiteral("TEXT");
    }
    return QStringLiteral("TEXT");
}

// A field's initial value as an SQL constant, so that every new row (also one added
// through a recordset that leaves the field unset) starts with it.
QString sqlConstant(const FieldDef& f)
{
    const QVariant& v = f.initial;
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
    case QMetaType::Float: return QString::number(v.toDouble(), 'g', 17);
    default: break;
    }
    QString s = v.toString();
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString columnDef(const FieldDef& f)
{
    QString def = quoteIdentifier(f.name) + QLatin1Char(' ') + sqlType(f);
    if (f.initial.isValid() && !f.initial.isNull())
        def += QStringLiteral(" DEFAULT ") + sqlConstant(f);
    return def;
}

void insertRow(Database& db, const TableDef& t, const QVariantMap& overrides)
{
    QStringList names;
    QVariantList values;
    for (const FieldDef& f : t.fields) {
        QVariant v = f.initial;
        for (auto it = overrides.constBegin(); it != overrides.constEnd(); ++it) {
            if (it.key().compare(f.name, Qt::CaseInsensitive) == 0)
                v = it.value();
        }
        if (!v.isValid())
            continue;
        names << quoteIdentifier(f.name);
        values << v;
    }
    if (t.singleRow) {
        names.prepend(QStringLiteral("id"));
        values.prepend(1);
    }
    if (names.isEmpty()) {
        db.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(t.name)));
        return;
    }
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(quoteIdentifier(t.name), names.join(QStringLiteral(", ")),
                     QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
            values);
}

} // namespace

void Schema::apply(Database& db, DataFile file) const
{
    Transaction tx(db);
    const QStringList present = db.tables();
    // Every start applies the schema to files that already hold it: what is there is read
    // once and looked up, not asked for again field by field and index by index.
    QSet<QString> indexes;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
        while (q.next())
            indexes.insert(q.value(0).toString().toLower());
    }
    for (const TableDef* t : tablesOf(file)) {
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
                cols << columnDef(f);
            db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(t->name), cols.join(QStringLiteral(", "))));
            db.invalidateSchemaCache();
            if (t->singleRow)
                insertRow(db, *t, {});
            for (const QVariantMap& row : t->defaultRows)
                insertRow(db, *t, row);
        } else {
            QSet<QString> columns;
            for (const QString& c : db.columns(existing))
                columns.insert(c.toLower());
            for (const FieldDef& f : t->fields) {
                if (!columns.contains(f.name.toLower())) {
                    db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteIdentifier(existing), columnDef(f)));
                    db.invalidateSchemaCache();
                    if (f.initial.isValid() && t->singleRow)
                        db.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(quoteIdentifier(existing), quoteIdentifier(f.name)),
                                {f.initial});
                }
            }
            if (t->singleRow && db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(existing))).toInt() == 0)
                insertRow(db, *t, {});
        }
        int n = 0;
        for (const IndexDef& ix : t->indexes) {
            QStringList cols;
            for (const QString& c : ix.fields)
                cols << quoteIdentifier(c);
            QString name = QStringLiteral("ix_%1_%2").arg(t->name).arg(n++);
            if (indexes.contains(name.toLower()))
                continue;
            db.exec(QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                        .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdentifier(name),
                             quoteIdentifier(t->name), cols.join(QStringLiteral(", "))));
        }
    }
    tx.commit();
}

FieldDef text(const QString& name, const QVariant& initial, const QString& setting)
{
    return FieldDef{name, FieldType::Text, initial, false, setting};
}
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
FieldDef yesNo(const QString& name, const QVariant& initial, const QString& setting)
{
    return FieldDef{name, FieldType::Bool, initial, false, setting};
}
FieldDef dateTime(const QString& name, const QVariant& initial)
{
    return FieldDef{name, FieldType::DateTime, initial, false, {}};
}

} // namespace qv
