#include "core/data/Schema.h"

namespace qv {

namespace {

// The eight tables of the import/export window, in the order of their map rows: the
// window finds a table's map by its position alone.
QStringList mappedTables()
{
    return {QStringLiteral("Inventory"),    QStringLiteral("Customers"),    QStringLiteral("Suppliers"),
            QStringLiteral("InwardsGoods"), QStringLiteral("Summary"),      QStringLiteral("Transactions"),
            QStringLiteral("InvoiceRecord"), QStringLiteral("OrdersRecord")};
}

} // namespace

void declareUtilityTables(Schema& schema)
{
    // Interface: the field maps of the import/export window, one row per table in the
    // order above, F1..F20 naming the field at each position of the text file. A new
    // installation gets the map that the window's Reset would build: the table's first
    // twenty fields in its own order. The tables are declared before this one, so their
    // fields are known here; a table not declared leaves its row empty.
    QList<FieldDef> mapFields;
    for (int k = 1; k <= 20; ++k)
        mapFields << text(QStringLiteral("F%1").arg(k));
    QList<QVariantMap> maps;
    for (const QString& name : mappedTables()) {
        QVariantMap row;
        if (const TableDef* t = schema.table(name)) {
            for (int k = 0; k < 20 && k < t->fields.size(); ++k)
                row.insert(QStringLiteral("F%1").arg(k + 1), t->fields[k].name);
        }
        maps << row;
    }
    schema.add(TableDef{DataFile::Prefs, QStringLiteral("Interface"), mapFields, {}, false, maps});

    // Global4: the last saved state of the import/export window. A new row holds the
    // values the window shows when the table is missing.
    schema.add(TableDef{DataFile::Prefs,
                        QStringLiteral("Global4"),
                        {
                            integer(QStringLiteral("N1"), 20),
                            text(QStringLiteral("T1"), QStringLiteral("Inventory")),
                            text(QStringLiteral("T2")),
                            text(QStringLiteral("T3"), QStringLiteral("Inventory")),
                            yesNo(QStringLiteral("YN1"), false),
                            yesNo(QStringLiteral("YN2"), false),
                            yesNo(QStringLiteral("YN3"), false),
                            yesNo(QStringLiteral("YN4"), false),
                            yesNo(QStringLiteral("YN5"), false),
                        },
                        {},
                        true,
                        {}});

    // WebUpdate: where the web update fetches the updater, and the Ed25519 public key
    // (hex or Base64) its signature must match. Without a key no update is installed.
    schema.add(TableDef{DataFile::Prefs,
                        QStringLiteral("WebUpdate"),
                        {text(QStringLiteral("UpdateServer")), text(QStringLiteral("UpdateKey"))},
                        {},
                        true,
                        {}});
}

} // namespace qv
