#include "sale/tools/SaleLinesGrid.h"

#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Schema.h"
#include "core/data/RuntimeState.h"
#include "platform/Database.h"
#include "platform/Form.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <memory>
#include <vector>

namespace qv {

namespace {

// The "currency" number format of the grid: the currency symbol and the money format of
// the station.
class CurrencyDelegate : public QStyledItemDelegate
{
public:
    CurrencyDelegate(App& app, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_app(app)
    {
    }
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok || value.isNull())
            return QStyledItemDelegate::displayText(value, locale);
        return m_app.state().CurrencySymbol + formatMoney(m_app, d);
    }

private:
    App& m_app;
};

} // namespace

QTableView* CreateSaleLinesGrid(QWidget* parent, QStandardItemModel*& model)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->setDefaultSectionSize(18);
    model = new QStandardItemModel(parent);
    model->setObjectName(QStringLiteral("Data2"));
    grid->setModel(model);
    return grid;
}

void RefreshSaleLinesGrid(App& app, QTableView& grid, QStandardItemModel& model)
{
    Database& db = databaseFor(app, QStringLiteral("Temporary"));
    const QString table = tableNameFor(app, QStringLiteral("Temporary"));
    // The lines of the sale in hand only: the table also holds the sales parked on this
    // till and those of the other tills sharing the file, and a cashier reads the grid out.
    // The columns are the file's: on the server its row key, a column of its own there, is
    // left out, so that each column keeps its place.
    QString columns = QStringLiteral("*");
    if (db.onServer()) {
        QStringList names;
        for (const QString& c : db.columns(table))
            names << quoteIdentifier(c);
        columns = names.join(QStringLiteral(", "));
    }
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY rowid")
                              .arg(columns, quoteIdentifier(table), quoteIdentifier(QStringLiteral("STN"))),
                          {int(app.state().CurrentStn)});
    const QSqlRecord record = q.record();
    // The items are the model's only once every line is read: a read that fails part-way
    // frees those made so far and leaves the grid as it was. They are made as the model
    // makes its own, from its prototype when it has one.
    const QStandardItem* prototype = model.itemPrototype();
    std::vector<std::vector<std::unique_ptr<QStandardItem>>> rows;
    while (nextRow(q)) {
        std::vector<std::unique_ptr<QStandardItem>>& row = rows.emplace_back();
        row.reserve(size_t(record.count()));
        for (int c = 0; c < record.count(); ++c) {
            auto& item = row.emplace_back(prototype ? prototype->clone() : new QStandardItem);
            item->setData(q.value(c), Qt::DisplayRole);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
    }
    model.clear();
    model.setColumnCount(record.count());
    QStringList headers;
    for (int c = 0; c < record.count(); ++c)
        headers << (db.onServer() ? declaredColumnName(QStringLiteral("Temporary"), record.fieldName(c)) : record.fieldName(c));
    model.setHorizontalHeaderLabels(headers);
    for (auto& row : rows) {
        QList<QStandardItem*> items;
        items.reserve(qsizetype(row.size()));
        for (auto& item : row)
            items << item.release();
        model.appendRow(items);
    }
    // The last line is the current one.
    if (model.rowCount() > 0) {
        const QModelIndex last = model.index(model.rowCount() - 1, 0);
        grid.setCurrentIndex(last);
        grid.scrollTo(last);
    }
}

void FitSaleLinesColumns(QTableView& grid)
{
    constexpr int item = 5; // the item's name: the column that gives up most
    const QAbstractItemModel* model = grid.model();
    if (!model || model->columnCount() <= item || grid.isColumnHidden(item))
        return;
    // The room inside the frame, beside the row header and a vertical scroll bar (the
    // grid is a few rows high: a sale of more lines scrolls).
    const int header = grid.verticalHeader()->isHidden() ? 0 : grid.verticalHeader()->sizeHint().width();
    const int room = grid.width() - 2 * grid.frameWidth() - header
        - grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
    std::vector<int> shown;
    int used = 0;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (!grid.isColumnHidden(c)) {
            shown.push_back(c);
            used += grid.columnWidth(c);
        }
    }
    if (used <= room)
        return;
    // On a small screen the item's column gives up what the grid lacks first, down to a
    // third of its width, so that the last column (the reference number) shows whole.
    const int width = grid.columnWidth(item);
    const int itemWidth = std::max(width / 3, width - (used - room));
    grid.setColumnWidth(item, itemWidth);
    used -= width - itemWidth;
    if (used <= room)
        return;
    // Where that is not enough (800 pixels across) the other columns give up the rest
    // together, each in proportion to its width beyond its caption's, which stays whole:
    // their amounts and numbers are far narrower than the widths laid down for them.
    QHeaderView& captions = *grid.horizontalHeader();
    const QFontMetrics metrics(captions.font());
    // The room a caption needs: the header's own hint, and its text with a margin clear
    // of the section's edges whatever the style.
    const auto captionRoom = [&](int c) {
        const QString caption = model->headerData(c, Qt::Horizontal).toString();
        return std::max(captions.sectionSizeHint(c), metrics.horizontalAdvance(caption) + 10);
    };
    int spare = 0;
    for (int c : shown)
        if (c != item)
            spare += std::max(0, grid.columnWidth(c) - captionRoom(c));
    if (spare <= 0)
        return;
    const int over = std::min(spare, used - room);
    int given = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const int c = shown[i];
        if (c == item)
            continue;
        const int own = std::max(0, grid.columnWidth(c) - captionRoom(c));
        // Rounded up, so that the columns together give at least what is lacking.
        const int give = std::min(own, int((qint64(own) * over + spare - 1) / spare));
        grid.setColumnWidth(c, grid.columnWidth(c) - give);
        given += give;
        if (given >= over)
            break;
    }
}

void LayOutSaleLinesColumns(App& app, QTableView& grid, QStandardItemModel& model)
{
    const int columns = model.columnCount();
    auto width = [&](int position, double twips) {
        if (position < columns) {
            grid.setColumnHidden(position, false);
            grid.setColumnWidth(position, Form::twipsToPixels(twips));
        }
    };
    auto hide = [&](int from, int to) {
        for (int position = from; position <= to && position < columns; ++position)
            grid.setColumnHidden(position, true);
    };
    width(0, 400);
    hide(1, 3);
    width(4, 2500);
    width(5, 3500);
    width(6, 500);
    width(7, 1300);
    width(8, 1300);
    hide(9, 12);
    width(13, 1300);
    hide(14, 17);
    width(18, 1300);
    hide(19, 26);
    width(27, 1000);
    hide(28, 50);
    // The shown columns carry short captions of their own rather than the field names,
    // so that each fits its column.
    const std::pair<int, int> captions[] = {{0, 2140}, {4, 2141}, {5, 2142}, {6, 2143}, {7, 2144},
                                            {8, 2145}, {13, 2146}, {18, 2147}, {27, 2148}};
    for (const auto& [position, text] : captions) {
        if (position < columns)
            model.setHeaderData(position, Qt::Horizontal, app.text(text));
    }
    for (int position : {7, 8, 13, 18}) {
        if (position < columns && !grid.itemDelegateForColumn(position))
            grid.setItemDelegateForColumn(position, new CurrencyDelegate(app, &grid));
    }
    FitSaleLinesColumns(grid);
    // Every cell is read-only: the model's items cannot be edited and the view starts no editor.
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
}

} // namespace qv
