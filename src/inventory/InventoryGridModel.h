#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace qv {

class App;
class Database;

// The inventory list as a table for the inventory window's grid: one row per record of
// the list, the columns in the table's field order. Cells are read a row at a time; an
// edited cell is written at once into its record (the window holds interlock flag 1 while
// the grid is shown). The stock value, the prices and the tax rates (positions 12 and 20
// to 35) are read-only: they are kept by the price panel's rules.
class InventoryGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    InventoryGridModel(App& app, QObject* parent = nullptr);

    void setList(Database& db, const QString& table, const QString& filter, const QVariantList& params,
                 const QString& orderBy);
    qint64 rowIdAt(int row) const { return row >= 0 && row < m_ids.size() ? m_ids.at(row) : -1; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    static bool isReadOnlyColumn(int column);

private:
    const QVariantList& rowValues(int row) const;

    App& m_app;
    Database* m_db = nullptr;
    QString m_table;
    QStringList m_columns;
    QVector<bool> m_numeric; // by the column's declared type, so an empty cell is known too
    QVector<qint64> m_ids;
    // The stock count's column (-1 none) and, by record, the count its editor was given:
    // an edit writes the change from it.
    int m_countColumn = -1;
    mutable QHash<qint64, QVariant> m_shownCounts;
    mutable int m_cachedRow = -1;
    mutable QVariantList m_cached;
};

} // namespace qv
