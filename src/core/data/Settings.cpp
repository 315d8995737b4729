/*
 * Keeps the one-row settings tables in memory: load() reads a table's first row into maps keyed by
 * lower-case column name, and reads are answered from those maps without a statement. setField()
 * puts a change into m_pending, where reads see it at once; store() converts a table's changes,
 * writes them in one transaction and moves them into m_values. A setting's name leads to its table
 * and column through an index built once from the schema. A table must be loaded before its fields
 * are set, because the column's stored spelling comes from m_names.
 */
#include "core/data/Settings.h"

#include "core/data/DataFiles.h"
#include "core/data/Schema.h"
#include "platform/Statement.h"

#include <QSqlQuery>


#include <cmath>
#include <optional>

namespace qv {

// The spelling here is the key of m_values, m_names and m_pending; tableKey() brings other
// spellings to it.
const QStringList& Settings::tableNames()
{
    static const QStringList names{QStringLiteral("Global3"), QStringLiteral("Local"), QStringLiteral("PrintSettings"),
                                   QStringLiteral("PrintSettings2"), QStringLiteral("PrintSettings3")};
    return names;
}

namespace {

bool isNullValue(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// "1.5" or, with the decimal symbol ",", "1,5"; digits, one sign, one separator.
double parseWith(const QString& text, const QString& decimalSymbol, bool* ok)
{
    QString s = text.trimmed();
    if (!decimalSymbol.isEmpty() && decimalSymbol != QLatin1String("."))
        s.replace(decimalSymbol, QLatin1String("."));
    bool good = false;
    double d = 0;
    if (!s.isEmpty()) {
        d = s.toDouble(&good);
        good = good && std::isfinite(d);
    }
    if (ok)
        *ok = good;
    return good ? d : 0.0;
}

} // namespace

// Goes by the stored type, not the content: the text "5" is no number here and has to be parsed by
// the caller. A bool counts, as 1 or 0.
bool isNumberVariant(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

// Tells "no number" from a stored 0, which variantNumber() does not: null, unreadable text and
// infinities give nullopt. With the symbol ",", both "1,5" and "1.5" give 1.5.
std::optional<double> storedNumber(const QVariant& v, const QString& decimalSymbol)
{
    if (isNullValue(v))
        return std::nullopt;
    if (isNumberVariant(v)) {
        const double d = v.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    bool ok = false;
    const double d = parseWith(v.toString(), decimalSymbol, &ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Null is false, "True" and "-1" are true, "0" and other words such as "yes" are false. Text is
// read with the dot only, as no settings are at hand here.
bool variantFlag(const QVariant& v)
{
    if (isNullValue(v))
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

// Without a decimal symbol "1,5" cannot be read and gives 0, the same as null.
double variantNumber(const QVariant& v)
{
    if (isNullValue(v))
        return 0.0;
    if (isNumberVariant(v))
        return v.toDouble();
    return parseWith(v.toString(), QString(), nullptr);
}

// Two ways to one field: asSpelled is tried first, lowerCase serves any other spelling.
struct Settings::Names
{
    QHash<QString, std::pair<QString, QString>> lowerCase; // lower-case setting -> table, field
    // The settings as the schema spells them -> table key, lower-case field: the names the
    // windows ask for, found without folding their case at every read.
    QHash<QString, std::pair<QString, QString>> asSpelled;
};

// Built on the first call and kept for the whole run, so a setting added to the schema afterwards
// is not found.
const Settings::Names& Settings::names()
{
    static const Names names = [] {
        Names n;
        QList<const FieldDef*> fields;
        QList<const TableDef*> owners;
        for (const TableDef& t : Schema::instance().tables()) {
            if (!tableNames().contains(t.name))
                continue;
            for (const FieldDef& f : t.fields) {
                if (!f.setting.isEmpty()) {
                    fields << &f;
                    owners << &t;
                }
            }
        }
        n.lowerCase.reserve(fields.size());
        n.asSpelled.reserve(fields.size());
        QStringList lower;
        lower.reserve(fields.size());
        for (qsizetype i = 0; i < fields.size(); ++i) {
            lower << fields[i]->setting.toLower();
            // When two settings differ only in case, the one declared later replaces the earlier.
            n.lowerCase.insert(lower.last(), {owners[i]->name, fields[i]->name});
        }
        for (qsizetype i = 0; i < fields.size(); ++i) {
            // Only the spelling that the case-blind look-up resolves to the same field.
            const std::pair<QString, QString> here(owners[i]->name, fields[i]->name);
            // With "Abc" in one table and a later "abc" in another, "Abc" is left out here, so
            // value() falls back to lowerCase and both spellings give the later field.
            if (n.lowerCase.value(lower[i]) == here)
                n.asSpelled.insert(fields[i]->setting, {here.first, here.second.toLower()});
        }
        return n;
    }();
    return names;
}

// Nothing is read yet: values are empty until load(). The count of closings is kept so that db()
// can notice when m_db has gone stale.
Settings::Settings(DataFiles& files)
    : m_files(&files)
    , m_db(&files.local(DataFile::Prefs))
    , m_closings(files.closings())
{}

// Only a pointer is kept, so the connection must outlive this object.
Settings::Settings(Database& prefs)
    : m_db(&prefs)
{}

// Statements here go through this call rather than m_db, which may point to a connection closed
// since. Do not keep the reference across a closing of the files.
Database& Settings::db()
{
    // The connection handed out before a closing went with it: never write through it.
    if (m_files && m_closings != m_files->closings()) {
        m_db = &m_files->local(DataFile::Prefs);
        m_closings = m_files->closings();
    }
    return *m_db;
}

// "local" gives "Local"; a name that is none of the settings tables comes back unchanged.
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

// Replaces what is held of the table and drops its unsaved changes. The maps are touched only
// after the read, so a read that throws leaves the former values and changes in place.
void Settings::load(const QString& table)
{
    const QString key = tableKey(table);
    // Read through a prepared statement: the tables are hundreds of columns wide, and Qt's
    // driver would describe each column again before handing over the row.
    Statement& s = keptStatement(db(), QStringLiteral("SELECT * FROM %1 ORDER BY rowid LIMIT 1").arg(quoteIdentifier(key)));
    const StatementRowsDropped reset(s);
    // Without a row the columns are still listed, with null values: fields can then be set, and
    // store() puts the row back.
    const bool hasRow = s.step();
    QHash<QString, QVariant> values;
    QHash<QString, QString> names;
    const int columns = s.columnCount();
    values.reserve(columns);
    names.reserve(columns);
    for (int i = 0; i < columns; ++i) {
        const QString name = s.columnName(i);
        const QString lower = name.toLower();
        names.insert(lower, name);
        values.insert(lower, hasRow ? s.value(i) : QVariant());
    }
    m_values.insert(key, values);
    m_names.insert(key, names);
    m_pending.remove(key);
}

// An unknown setting gives a pair of empty strings, which callers test by its first half.
std::pair<QString, QString> Settings::location(const QString& settingName) const
{
    return names().lowerCase.value(settingName.toLower());
}

// An unknown setting reads as an invalid value, while setValue() throws for it.
QVariant Settings::value(const QString& settingName) const
{
    const Names& n = names();
    const auto spelled = n.asSpelled.constFind(settingName);
    if (spelled != n.asSpelled.constEnd())
        return fieldOf(spelled->first, spelled->second);
    const auto loc = location(settingName);
    if (loc.first.isEmpty())
        return {};
    return field(loc.first, loc.second);
}

QVariant Settings::field(const QString& table, const QString& field) const
{
    return fieldOf(tableKey(table), field.toLower());
}

// Expects the key from tableKey() and a field already in lower case. A pending change comes before
// the loaded value and is returned as it was set: "true" for a Bool field reads as "true" until
// store() makes it 1.
QVariant Settings::fieldOf(const QString& key, const QString& lowerField) const
{
    const auto pending = m_pending.constFind(key);
    if (pending != m_pending.constEnd() && !pending->isEmpty()) {
        const auto names = m_names.constFind(key);
        if (names != m_names.constEnd()) {
            // Changes are keyed by the column's stored spelling, so the lower-case name is
            // translated first.
            const auto p = pending->constFind(names->value(lowerField));
            if (p != pending->constEnd())
                return *p;
        }
    }
    const auto values = m_values.constFind(key);
    return values == m_values.constEnd() ? QVariant() : values->value(lowerField);
}

// The dot is tried first, so "1.234" is 1.234 even where the symbol is ","; "1,5" fails at first
// and is then read as 1.5. The symbol is read through value(), so an unsaved change of it already
// counts.
double Settings::parseNumber(const QString& text, bool* ok) const
{
    bool good = false;
    double d = parseWith(text, QString(), &good);
    if (!good) {
        const QString symbol = value(QStringLiteral("DecimalSymbol")).toString().trimmed();
        if (!symbol.isEmpty())
            d = parseWith(text, symbol, &good);
    }
    if (ok)
        *ok = good;
    return good ? d : 0.0;
}

// Null and unreadable text give 0; use whole() where those must be told from a real 0.
double Settings::numberOf(const QVariant& v) const
{
    if (isNullValue(v))
        return 0.0;
    const double d = isNumberVariant(v) ? v.toDouble() : parseNumber(v.toString());
    // An infinity or NaN stored by another program is no number to work with.
    return std::isfinite(d) ? d : 0.0;
}

// The range is checked before the cast, since converting a double outside int's range is
// undefined. 3.0 gives 3; 3.5 and NaN give nullopt.
std::optional<int> wholeIn(double v, int least, int most)
{
    if (!std::isfinite(v) || v != std::trunc(v) || v < least || v > most)
        return std::nullopt;
    return int(v);
}

// With limits 1 and 10, "7" gives 7, while "7.5", "12", unreadable text and a missing value give
// nullopt, leaving the fallback to the caller.
std::optional<int> Settings::whole(const QString& settingName, int least, int most) const
{
    const QVariant v = value(settingName);
    if (isNullValue(v))
        return std::nullopt;
    bool ok = true;
    const double d = isNumberVariant(v) ? v.toDouble() : parseNumber(v.toString(), &ok);
    if (!ok)
        return std::nullopt;
    return wholeIn(d, least, most);
}

bool Settings::flag(const QString& settingName) const
{
    return variantFlag(value(settingName));
}

double Settings::number(const QString& settingName) const
{
    return numberOf(value(settingName));
}

bool Settings::fieldFlag(const QString& table, const QString& field) const
{
    return variantFlag(this->field(table, field));
}

double Settings::fieldNumber(const QString& table, const QString& field) const
{
    return numberOf(this->field(table, field));
}

void Settings::setValue(const QString& settingName, const QVariant& value)
{
    const auto loc = location(settingName);
    if (loc.first.isEmpty())
        throw DbError(QStringLiteral("unknown setting %1").arg(settingName));
    setField(loc.first, loc.second, value);
}

// Changes memory only; store() writes it. The value is not checked here, so one that does not fit
// the field's type is refused only when stored. Throws when the table has not been loaded or lacks
// the column.
void Settings::setField(const QString& table, const QString& field, const QVariant& value)
{
    const QString key = tableKey(table);
    const QString stored = m_names.value(key).value(field.toLower());
    if (stored.isEmpty())
        throw DbError(QStringLiteral("no field %1 in %2").arg(field, table));
    m_pending[key].insert(stored, value);
}

// Counts any field set since the last load or store, even one set to the value it already had.
bool Settings::hasPending(const QString& table) const
{
    return !m_pending.value(tableKey(table)).isEmpty();
}

// Brings a value to the form its declared type is stored in. Null stays null, and a column the
// schema does not declare passes unchanged. Text that cannot be read as the type throws, where the
// reading side would quietly take it as false or 0.
QVariant Settings::converted(const TableDef* def, const QString& table, const QString& field,
                             const QVariant& value) const
{
    const FieldDef* f = def ? def->field(field) : nullptr;
    if (!f || isNullValue(value))
        return isNullValue(value) ? QVariant() : value;
    auto refuse = [&] {
        throw DbError(QStringLiteral("%1.%2: \"%3\" is not a valid value").arg(table, field, value.toString()));
    };
    switch (f->type) {
    case FieldType::Text:
    case FieldType::DateTime: return value.toString();
    case FieldType::Bool: {
        // Any number but 0 is stored as 1, so -1 becomes 1.
        if (isNumberVariant(value))
            return value.toDouble() != 0 ? 1 : 0;
        const QString s = value.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return 1;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return 0;
        bool ok = false;
        const double d = parseNumber(s, &ok);
        if (!ok)
            refuse();
        return d != 0 ? 1 : 0;
    }
    case FieldType::Integer:
    case FieldType::Real: {
        double d = 0;
        if (isNumberVariant(value)) {
            d = value.toDouble();
        } else {
            bool ok = false;
            d = parseNumber(value.toString(), &ok);
            if (!ok)
                refuse();
        }
        // Below 9.0e15 a double holds whole numbers exactly, so the cast loses nothing. A fraction
        // is not rounded: 2.5 in an Integer field is stored as 2.5.
        if (f->type == FieldType::Integer && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return qlonglong(d);
        return d;
    }
    }
    return value;
}

// All changes are converted before the transaction opens, so a refused value throws with nothing
// written and the changes still pending.
void Settings::store(const QString& table)
{
    const QString key = tableKey(table);
    const auto pending = m_pending.value(key);
    if (pending.isEmpty())
        return;
    const TableDef* def = Schema::instance().table(key);
    QStringList sets;
    QStringList names;
    QVariantList values;
    for (auto it = pending.constBegin(); it != pending.constEnd(); ++it) {
        sets << quoteIdentifier(it.key()) + QStringLiteral(" = ?");
        names << it.key();
        values << converted(def, key, it.key(), it.value());
    }
    {
        Transaction tx(db());
        // No WHERE is needed, as the table holds a single row; no affected row means that row is
        // missing.
        QSqlQuery q = db().exec(
            QStringLiteral("UPDATE %1 SET %2").arg(quoteIdentifier(key), sets.join(QStringLiteral(", "))), values);
        if (q.numRowsAffected() < 1) {
            // The row is gone (a file emptied by hand): put it back with the initial values
            // and the changes, rather than report a store that wrote nothing.
            QStringList cols = names;
            QVariantList vals = values;
            if (def) {
                for (const FieldDef& f : def->fields) {
                    const QString stored = m_names.value(key).value(f.name.toLower());
                    // Skips columns the file lacks, those the changes already fill and those
                    // without an initial value.
                    if (stored.isEmpty() || cols.contains(stored) || !f.initial.isValid())
                        continue;
                    cols << stored;
                    vals << f.initial;
                }
            }
            QStringList quoted;
            for (const QString& c : cols)
                quoted << quoteIdentifier(c);
            db().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(quoteIdentifier(key), quoted.join(QStringLiteral(", ")),
                               QStringList(cols.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                      vals);
            // The changes come first in cols, the initial values after them: with 2 changes and 5
            // columns, entries 2 to 4 are recorded here.
            for (int i = names.size(); i < cols.size(); ++i)
                m_values[key].insert(cols[i].toLower(), vals[i]);
        }
        tx.commit();
    }
    // The converted values are kept, so a read now gives what a fresh load would find in the
    // changed fields, and the changes stop being pending.
    auto& stored = m_values[key];
    for (int i = 0; i < names.size(); ++i)
        stored.insert(names[i].toLower(), values[i]);
    m_pending.remove(key);
}

// One table's failure does not keep the others from being stored, each in its own transaction. The
// first error is thrown at the end; a table that failed keeps its changes pending.
void Settings::storeAll()
{
    std::optional<DbError> first;
    for (const QString& t : tableNames()) {
        try {
            store(t);
        } catch (const DbError& e) {
            if (!first)
                first = e;
        }
    }
    if (first)
        throw *first;
}

// Writes one field at once and leaves the table's other changes pending. Unlike store(), it throws
// when the row is missing instead of putting it back.
void Settings::storeField(const QString& table, const QString& field, const QVariant& value)
{
    const QString key = tableKey(table);
    const QString stored = m_names.value(key).value(field.toLower());
    if (stored.isEmpty())
        throw DbError(QStringLiteral("no field %1 in %2").arg(field, table));
    const QVariant v = converted(Schema::instance().table(key), key, stored, value);
    QSqlQuery q = db().exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(quoteIdentifier(key), quoteIdentifier(stored)),
                            {v});
    if (q.numRowsAffected() < 1)
        throw DbError(QStringLiteral("no row in %1").arg(key));
    m_values[key].insert(stored.toLower(), v);
    // An older pending change of this field would hide the new value from reads and overwrite it
    // at the next store().
    auto p = m_pending.find(key);
    if (p != m_pending.end())
        p->remove(stored);
}

} // namespace qv
