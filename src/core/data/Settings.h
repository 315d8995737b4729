#pragma once

#include "platform/Database.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

namespace qv {

// The settings record: the one-row tables Global3, Local, PrintSettings, PrintSettings2
// and PrintSettings3 of the local Prefs.db, held in memory. Every window reads a setting
// here by its name (`CurrencyPrefix`) or by table and field (`Global3`, `Currency`);
// the preference pages are views that change values and store the row when left.
class Settings
{
public:
    static const QStringList& tableNames();

    explicit Settings(Database& prefs);

    // Reads every settings table again (a page unloaded at the lowest speed level
    // reloads its values from the file).
    void load();
    void load(const QString& table);

    QVariant value(const QString& settingName) const;
    QVariant field(const QString& table, const QString& field) const;
    // Typed reads: text as stored; flag true for a non-zero number or "True"; number
    // 0 for an empty or non-numeric field.
    QString text(const QString& settingName) const { return value(settingName).toString(); }
    bool flag(const QString& settingName) const;
    double number(const QString& settingName) const;

    // Changes are held until store(): there is no cancel, a page that is left stores.
    void setValue(const QString& settingName, const QVariant& value);
    void setField(const QString& table, const QString& field, const QVariant& value);
    bool hasPending(const QString& table) const;
    // Writes the pending changes of one table in one statement. Throws DbError and keeps
    // them pending when the write fails.
    void store(const QString& table);
    void storeAll();

    // Which table and field a setting name stands for; empty when unknown.
    std::pair<QString, QString> location(const QString& settingName) const;

private:
    QString tableKey(const QString& table) const;

    Database& m_db;
    QHash<QString, QHash<QString, QVariant>> m_values;  // table -> lower-case field -> value
    QHash<QString, QHash<QString, QString>> m_names;    // table -> lower-case field -> stored name
    QHash<QString, QHash<QString, QVariant>> m_pending; // table -> stored name -> value
    QHash<QString, std::pair<QString, QString>> m_settingNames; // lower-case setting -> table, field
};

bool variantFlag(const QVariant& v);
double variantNumber(const QVariant& v);

} // namespace qv
