#include "core/data/Settings.h"

#include "core/data/Schema.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qv {

const QStringList& Settings::tableNames()
{
    static const QStringList names{QStringLiteral("Global3"), QStringLiteral("Local"), QStringLiteral("PrintSettings"),
                                   QStringLiteral("PrintSettings2"), QStringLiteral("PrintSettings3")};
    return names;
}

bool variantFlag(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        bool ok = false;
        const double d = s.toDouble(&ok);
        return ok && d != 0;
    }
    return v.toDouble() != 0;
}

double variantNumber(const QVariant& v)
{
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}

Settings::Settings(Database& prefs)
    : m_db(prefs)
{
    for (const TableDef& t : Schema::instance().tables()) {
        if (!tableNames().contains(t.name))
            continue;
        for (const FieldDef& f : t.fields) {
            if (!f.setting.isEmpty())
                m_settingNames.insert(f.setting.toLower(), {t.name, f.name});
        }
    }
}

QString Settings::tableKey(const QString& table) const
{
    for (const QString& t : tableNames()) {
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return t;
    }
    return table;
}

void Settings::load()
{
    for (const QString& t : tableNames())
        load(t);
}

void Settings::load(const QString& table)
{
    const QString key = tableKey(table);
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(quoteIdentifier(key)));
    QHash<QString, QVariant> values;
    QHash<QString, QString> names;
    const QSqlRecord shape = q.record();
    const bool hasRow = q.next();
    for (int i = 0; i < shape.count(); ++i) {
        names.insert(shape.fieldName(i).toLower(), shape.fieldName(i));
        values.insert(shape.fieldName(i).toLower(), hasRow ? q.value(i) : QVariant());
    }
    m_values.insert(key, values);
    m_names.insert(key, names);
    m_pending.remove(key);
}

std::pair<QString, QString> Settings::location(const QString& settingName) const
{
    return m_settingNames.value(settingName.toLower());
}

QVariant Settings::value(const QString& settingName) const
{
    const auto loc = location(settingName);
    if (loc.first.isEmpty())
        return {};
    return field(loc.first, loc.second);
}

QVariant Settings::field(const QString& table, const QString& field) const
{
    const QString key = tableKey(table);
    const auto& pending = m_pending.value(key);
    const QString stored = m_names.value(key).value(field.toLower());
    auto p = pending.constFind(stored);
    if (p != pending.constEnd())
        return *p;
    return m_values.value(key).value(field.toLower());
}

bool Settings::flag(const QString& settingName) const
{
    return variantFlag(value(settingName));
}

double Settings::number(const QString& settingName) const
{
    return variantNumber(value(settingName));
}

void Settings::setValue(const QString& settingName, const QVariant& value)
{
    const auto loc = location(settingName);
    if (loc.first.isEmpty())
        throw DbError(QStringLiteral("unknown setting %1").arg(settingName));
    setField(loc.first, loc.second, value);
}

void Settings::setField(const QString& table, const QString& field, const QVariant& value)
{
    const QString key = tableKey(table);
    const QString stored = m_names.value(key).value(field.toLower());
    if (stored.isEmpty())
        throw DbError(QStringLiteral("no field %1 in %2").arg(field, table));
    m_pending[key].insert(stored, value);
}

bool Settings::hasPending(const QString& table) const
{
    return !m_pending.value(tableKey(table)).isEmpty();
}

void Settings::store(const QString& table)
{
    const QString key = tableKey(table);
    const auto pending = m_pending.value(key);
    if (pending.isEmpty())
        return;
    QStringList sets;
    QVariantList values;
    for (auto it = pending.constBegin(); it != pending.constEnd(); ++it) {
        sets << quoteIdentifier(it.key()) + QStringLiteral(" = ?");
        values << it.value();
    }
    m_db.exec(QStringLiteral("UPDATE %1 SET %2").arg(quoteIdentifier(key), sets.join(QStringLiteral(", "))), values);
    auto& stored = m_values[key];
    for (auto it = pending.constBegin(); it != pending.constEnd(); ++it)
        stored.insert(it.key().toLower(), it.value());
    m_pending.remove(key);
}

void Settings::storeAll()
{
    for (const QString& t : tableNames())
        store(t);
}

} // namespace qv
