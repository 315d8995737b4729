#include "inventory/InventoryGridModel.h"

#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/Settings.h"
#include "core/data/StockCount.h"
#include "inventory/InventoryRecord.h"
#include "platform/Database.h"
#include "platform/NumberText.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qv {

InventoryGridModel::InventoryGridModel(App& app, QObject* parent)
    : QAbstractTableModel(parent)
    , m_app(app)
{
}

void InventoryGridModel::setList(Database& db, const QString& table, const QString& filter, const QVariantList& params,
                                 const QString& orderBy)
{
    beginResetModel();
    m_db = &db;
    m_table = table;
    m_columns = db.columns(table);
    m_numeric = QVector<bool>(m_columns.size(), false);
    try {
        QSqlQuery info = db.exec(db.dialect().listColumnTypes(), {table});
        while (nextRow(info)) {
            const int c = int(m_columns.indexOf(info.value(0).toString()));
            const QString type = info.value(1).toString().toUpper();
            if (c >= 0)
                m_numeric[c] = type.contains(QLatin1String("INT")) || type.contains(QLatin1String("REAL"))
                    || type.contains(QLatin1String("NUM")) || type.contains(QLatin1String("DOUB"))
                    || type.contains(QLatin1String("FLOA"));
        }
    } catch (const DbError& e) {
        logDroppedFailure(e);
    }
    m_countColumn = int(m_columns.indexOf(QStringLiteral("StockCount")));
    m_shownCounts.clear();
    m_ids.clear();
    m_cachedRow = -1;
    QString sql = QStringLiteral("SELECT rowid FROM %1").arg(quoteIdentifier(table));
    if (!filter.isEmpty())
        sql += QStringLiteral(" WHERE ") + filter;
    sql += QStringLiteral(" ORDER BY ") + (orderBy.isEmpty() ? QStringLiteral("rowid") : orderBy + QStringLiteral(", rowid"));
    try {
        QSqlQuery q = db.exec(sql, params);
        while (nextRow(q))
            m_ids.append(q.value(0).toLongLong());
    } catch (const DbError& e) {
        // A list cut short by a failed read is not shown as the whole.
        m_ids.clear();
        logDroppedFailure(e);
    }
    endResetModel();
}

int InventoryGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

int InventoryGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

bool InventoryGridModel::isReadOnlyColumn(int column)
{
    return column == 12 || (column >= 20 && column <= 35);
}

const QVariantList& InventoryGridModel::rowValues(int row) const
{
    if (row != m_cachedRow) {
        m_cached.clear();
        m_cachedRow = row;
        try {
            QSqlQuery q = m_db->exec(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoteIdentifier(m_table)),
                                     {m_ids.at(row)});
            if (q.next()) {
                for (int c = 0; c < q.record().count(); ++c)
                    m_cached.append(q.value(c));
            }
        } catch (const DbError& e) {
            // Read again at the next look (a read refused while the file is waited for).
            m_cachedRow = -1;
            logDroppedFailure(e);
        }
    }
    return m_cached;
}

QVariant InventoryGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariantList& values = rowValues(index.row());
    if (index.column() >= values.size())
        return {};
    const QVariant v = values.at(index.column());
    if (role == Qt::EditRole) {
        // A cell is edited as text, a number written with the shop's decimal symbol, and
        // read back under that symbol when stored: a number box of the toolkit would read
        // the typed symbol by its own locale (an empty number cell of the server gives
        // one, typed "12,5" stored as 125).
        if (index.column() == m_countColumn)
            m_shownCounts.insert(m_ids.at(index.row()), v);
        if (v.isNull())
            return QString();
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return QString::number(v.toDouble(), 'g', 15).replace(QLatin1Char('.'), decimalSymbol(m_app));
        return v.toString();
    }
    if (v.isNull())
        return v;
    const int c = index.column();
    if (c == 4 || c == 12 || (c >= 20 && c <= 27))
        return formatMoney(m_app, v.toDouble());
    if (c >= 28 && c <= 35)
        return NumberText::format(v.toDouble(), QStringLiteral("###,##0.00"), decimalSymbol(m_app));
    return v;
}

QVariant InventoryGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < m_columns.size() ? QVariant(m_columns.at(section)) : QVariant();
    return section + 1;
}

Qt::ItemFlags InventoryGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && !isReadOnlyColumn(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool InventoryGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || isReadOnlyColumn(index.column()))
        return false;
    const QVariant old = rowValues(index.row()).value(index.column());
    QVariant stored = value;
    // A number typed into a number column is read under the decimal symbol, also into a
    // cell that held nothing yet.
    const bool numeric = m_numeric.value(index.column()) || old.typeId() == QMetaType::Double
        || old.typeId() == QMetaType::LongLong || old.typeId() == QMetaType::Int;
    if (numeric) {
        const std::optional<double> n = readTypedNumber(m_app, value.toString());
        if (!n)
            return false;
        stored = *n;
    } else {
        // The characters the window's boxes refuse never reach the record from here either.
        QString text = value.toString();
        const QString field = m_columns.at(index.column());
        text.removeIf([&field](QChar c) { return InventoryRecord::refusesCharacter(field, c); });
        stored = text;
    }
    const qint64 id = m_ids.at(index.row());
    std::optional<double> countStored;
    try {
        if (index.column() != m_countColumn) {
            m_db->exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                           .arg(quoteIdentifier(m_table), quoteIdentifier(m_columns.at(index.column()))),
                       {stored, id});
        } else {
            // The count is changed by what the operator changed of the count the editor
            // showed: the sales other tills made since then stay taken off.
            const double shown = variantNumber(m_shownCounts.contains(id) ? m_shownCounts.take(id) : old);
            if (const double change = stored.toDouble() - shown; change != 0) {
                InventoryRecord::addToStock(*m_db, id, change, m_table);
                countStored = variantNumber(
                    m_db->scalar(QStringLiteral("SELECT \"StockCount\" FROM %1 WHERE rowid = ?").arg(quoteIdentifier(m_table)), {id}));
            }
        }
    } catch (const DbError&) {
        m_app.message(1277, Icon::Exclamation);
        return false;
    }
    m_cachedRow = -1;
    emit dataChanged(index, index);
    if (countStored)
        StockCount::tellStored(m_app, stored.toDouble(), *countStored);
    return true;
}

} // namespace qv
