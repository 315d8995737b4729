#pragma once

#include "platform/Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace qv {

// The six data files of a data folder.
enum class DataFile { Prefs, Stock, Sales, Customer, LocalTmp, QVBarcode };
QString canonicalFileName(DataFile file); // "Prefs.db" ...

enum class FieldType { Text, Integer, Real, Bool, DateTime };

struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    QVariant initial;          // value of a new row (the settings rows, the default rows)
    bool nocase = false;       // compared without regard to case (searched or keyed text)
    QString setting;           // the setting's name, for fields of the settings record
};

struct IndexDef
{
    QStringList fields;
    bool unique = false;
};

struct TableDef
{
    DataFile file = DataFile::Prefs;
    QString name;
    QList<FieldDef> fields;
    QList<IndexDef> indexes;
    // One-row tables get an `id INTEGER PRIMARY KEY` and their single row at creation,
    // built from the fields' initial values.
    bool singleRow = false;
    // Further rows a new file holds (column -> value; missing columns take their initial).
    QList<QVariantMap> defaultRows;

    const FieldDef* field(const QString& name) const;
};

// Every table of every data file, declared once by the subsystem that owns it.
class Schema
{
public:
    static const Schema& instance();

    const QList<TableDef>& tables() const { return m_tables; }
    const TableDef* table(const QString& name) const;
    QList<const TableDef*> tablesOf(DataFile file) const;

    // Creates missing tables, columns, indexes and default rows in `db`, which holds
    // `file`. Existing rows and columns are left as they are. On the shop's server `db`
    // reaches every file, each in its schema (serverSchema), and only the tables the tills
    // share are made there.
    void apply(Database& db, DataFile file) const;
    // What the server holds of every file: the tables the tills share, in one transaction
    // (stations connecting at once wait for each other, not make tables twice).
    void applyOnServer(Database& server) const;

    void add(TableDef def) { m_tables.push_back(std::move(def)); }

private:
    QList<TableDef> m_tables;
};

// The tables every till of a shop must share, which live on the shop's database server
// when it has one: the counters and users, the inventory and groups, sales, customers and
// suppliers with their records, and the open sales' lines. A station's own settings stay
// in its own files.
bool sharedByTills(const QString& table);
// The schema of the server's database that holds `file`'s tables ("stock" for Stock.db).
QString serverSchema(DataFile file);
// The name `table` declares for a column a statement's result names `stored` (the server
// gives every name in lower case); `stored` itself for a column the table does not declare.
QString declaredColumnName(const QString& table, const QString& stored);
// The stored fields of the row `q` (a statement on `db` reading every column of `table`)
// stands on, by the names `table` declares, as on its file: the server gives them in lower
// case, and its row key as a column of its own, which is left out.
QVariantMap declaredRow(const Database& db, const QString& table, const QSqlQuery& q);

// Field-list helpers for the declarations.
FieldDef text(const QString& name, const QVariant& initial = {}, const QString& setting = {});
FieldDef keyText(const QString& name, const QVariant& initial = {}); // COLLATE NOCASE
FieldDef integer(const QString& name, const QVariant& initial = {}, const QString& setting = {});
FieldDef real(const QString& name, const QVariant& initial = {}, const QString& setting = {});
FieldDef yesNo(const QString& name, const QVariant& initial = {}, const QString& setting = {});
FieldDef dateTime(const QString& name, const QVariant& initial = {});

// Each owning subsystem provides its declarations (files named *Tables.cpp).
void declareCoreTables(Schema& schema);        // Global, Users
void declareSettingsTables(Schema& schema);    // Global3, Local, PrintSettings, PrintSettings2, PrintSettings3
void declareSaleItemsTables(Schema& schema);   // Temporary, OpenSales
void declareCheckoutTables(Schema& schema);    // Transactions, Summary, conversion
void declareInventoryTables(Schema& schema);   // Inventory, InwardsGoods
void declareRegistersTables(Schema& schema);   // Customers, Suppliers, InvoiceRecord, OrdersRecord
void declareGroupsTables(Schema& schema);      // Groups
void declareLabelWriterTables(Schema& schema); // TicketSettings
void declareUtilityTables(Schema& schema);     // Interface, Global4

} // namespace qv
