#pragma once

#include "platform/Database.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>

namespace qv {

class DataFiles;

struct TableDef;

// The settings record: the one-row tables Global3, Local, PrintSettings, PrintSettings2
// and PrintSettings3 of the local Prefs.db, held in memory. Every window reads a setting
// here by its name (`CurrencyPrefix`) or by table and field (`Global3`, `Currency`);
// the preference pages are views that change values and store the row when left.
class Settings
{
public:
    static const QStringList& tableNames();

    // On the data folder's settings file. After the data files were all closed (a
    // restore, a backup, a move of the folder) the file's new connection is taken at the
    // next read or write of it; what is held here, stored or not, stays.
    explicit Settings(DataFiles& files);
    // On one database, for as long as it lives.
    explicit Settings(Database& prefs);

    // Reads every settings table again (a page unloaded at the lowest speed level
    // reloads its values from the file). Pending changes of a table reloaded are dropped.
    void load();
    void load(const QString& table);

    // The value of a setting (pending change first, else the stored value); an invalid
    // QVariant for a name that is no setting. An empty (NULL) field is a null QVariant.
    QVariant value(const QString& settingName) const;
    QVariant field(const QString& table, const QString& field) const;
    // Typed reads: text as stored (empty for NULL); flag true for a non-zero number or
    // "True"; number 0 for an empty or non-numeric field (the decimal symbol of the
    // record, or ".", separates the fraction).
    QString text(const QString& settingName) const { return value(settingName).toString(); }
    bool flag(const QString& settingName) const;
    double number(const QString& settingName) const;
    // A setting that counts or indexes something: the whole number it holds when that is
    // within least..most; empty for anything else (text, a fraction, a number out of
    // range), which the caller treats as it treats an unknown value.
    std::optional<int> whole(const QString& settingName, int least, int most) const;
    QString fieldText(const QString& table, const QString& field) const { return this->field(table, field).toString(); }
    bool fieldFlag(const QString& table, const QString& field) const;
    double fieldNumber(const QString& table, const QString& field) const;

    // Changes are held until store(): there is no cancel, a page that is left stores.
    // Throws DbError for a name that is no setting (or no field of the table).
    void setValue(const QString& settingName, const QVariant& value);
    void setField(const QString& table, const QString& field, const QVariant& value);
    bool hasPending(const QString& table) const;
    // Writes the pending changes of one table in one statement, each converted to its
    // field's kind (a yes/no field stores 0 or 1, a number field a number). Throws
    // DbError and keeps them all pending, nothing written, when a value does not convert
    // or the write fails. Fields without a pending change are not written, so figures
    // that other code updates in the same row are left as they are.
    void store(const QString& table);
    // Stores every table; a failing table does not stop the others. Throws the first
    // failure afterwards.
    void storeAll();
    // Writes one field at once in its own statement, leaving the other pending changes
    // of the table pending (a password set on a page must not wait for the page's row).
    // Throws DbError and changes nothing in memory when the write fails.
    void storeField(const QString& table, const QString& field, const QVariant& value);

    // Which table and field a setting name stands for; empty when unknown.
    std::pair<QString, QString> location(const QString& settingName) const;

    // `text` read as a number with the record's decimal symbol (or "."); false in `ok`
    // when it is empty or no number.
    double parseNumber(const QString& text, bool* ok = nullptr) const;

private:
    struct Names;
    static const Names& names();

    QString tableKey(const QString& table) const;
    // The value of a field by its table's key and its lower-case name.
    QVariant fieldOf(const QString& key, const QString& lowerField) const;
    // `value` in the form its field stores; throws DbError when it does not convert.
    QVariant converted(const TableDef* def, const QString& table, const QString& field, const QVariant& value) const;
    double numberOf(const QVariant& v) const;

    Database& db();

    DataFiles* m_files = nullptr;
    Database* m_db;
    quint64 m_closings = 0;
    QHash<QString, QHash<QString, QVariant>> m_values;  // table -> lower-case field -> value
    QHash<QString, QHash<QString, QString>> m_names;    // table -> lower-case field -> stored name
    QHash<QString, QHash<QString, QVariant>> m_pending; // table -> stored name -> value
};

// A value SQLite handed back as a number (or a flag), not as text.
bool isNumberVariant(const QVariant& v);
// A stored number: a number as it is, text read with "." (and `decimalSymbol`, where given,
// as well); empty for NULL, empty or unreadable text, infinity and NaN.
std::optional<double> storedNumber(const QVariant& v, const QString& decimalSymbol = QString());
bool variantFlag(const QVariant& v);
// `v` as a whole number within least..most; empty when it is not one (non-finite, a
// fraction, out of range). No conversion of a stored number to int goes without it.
std::optional<int> wholeIn(double v, int least, int most);
// A number from a field value: numbers as they are, text read with "." as the decimal
// symbol; 0 for NULL, empty or non-numeric text.
double variantNumber(const QVariant& v);

} // namespace qv
