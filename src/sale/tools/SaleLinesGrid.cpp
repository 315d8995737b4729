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
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <memory>
#include <optional>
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

// What the grid's model holds as the last read of the lines left it, with the lines this
// till stored since appended: enough to append the next one exactly as a read would give
// it. Kept by the model, made anew by each read. It stands for the sale's lines only while
// nothing but this till's own line writes changed them: another sale or another number on
// the station (a completion, a void, a resume or a hand-over brings one) reads them again,
// and every other change of the lines (a deletion, a refund, a resumed or handed-over sale)
// goes through a read of its own (RefreshSaleLinesGrid) before the grid is shown.
class SaleLinesRead : public QObject
{
public:
    enum class Kind { Text, Integer, Real };

    explicit SaleLinesRead(QObject* model)
        : QObject(model)
    {
        setObjectName(QStringLiteral("qvSaleLinesRead"));
    }

    static SaleLinesRead* of(QStandardItemModel& model)
    {
        return model.findChild<SaleLinesRead*>(QStringLiteral("qvSaleLinesRead"), Qt::FindDirectChildrenOnly);
    }

    QString table;
    bool server = false;
    qint64 stn = 0;
    // The number of the lines held: none while no line is held (any sale's first line
    // follows), and no number at all when the lines read carry several.
    std::optional<qint64> number;
    bool severalNumbers = false;
    QStringList fields;        // declared names, by column
    QList<Kind> kinds;         // the type each column's values come back as
    QVariantList nulls;        // an empty field as the read gives it, by column
    int rows = 0;
};

SaleLinesRead::Kind kindOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return SaleLinesRead::Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float: return SaleLinesRead::Kind::Real;
    default: return SaleLinesRead::Kind::Text;
    }
}

bool isIntegerValue(const QVariant& v)
{
    return kindOf(v.metaType()) == SaleLinesRead::Kind::Integer && v.typeId() != QMetaType::Bool;
}

// A value as stored, as the read of its column gives it back (SQLite's driver gives integers
// as qlonglong, the server's as their own; reals as double, text as QString); nullopt where the store would have turned it
// into something this cannot tell exactly, for the lines to be read instead.
std::optional<QVariant> asRead(const QVariant& value, SaleLinesRead::Kind kind, const QVariant& null, bool server)
{
    if (!value.isValid() || value.isNull())
        return null;
    switch (kind) {
    case SaleLinesRead::Kind::Integer:
        if (!isIntegerValue(value))
            return std::nullopt;
        // The server's driver gives a whole number of its own size unsigned where it is not
        // negative; a negative one is left to the read.
        if (server)
            return value.toLongLong() >= 0 ? std::optional<QVariant>(QVariant(value.toULongLong())) : std::nullopt;
        return QVariant(value.toLongLong());
    case SaleLinesRead::Kind::Real:
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return QVariant(value.toDouble());
        if (isIntegerValue(value))
            return QVariant(double(value.toLongLong()));
        return std::nullopt;
    case SaleLinesRead::Kind::Text:
        if (value.typeId() == QMetaType::QString)
            return value;
        if (isIntegerValue(value))
            return QVariant(QString::number(value.toLongLong()));
        return std::nullopt;
    }
    return std::nullopt;
}

void makeLastLineCurrent(QTableView& grid, QStandardItemModel& model)
{
    if (model.rowCount() > 0) {
        const QModelIndex last = model.index(model.rowCount() - 1, 0);
        grid.setCurrentIndex(last);
        grid.scrollTo(last);
    }
}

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
    const QString table = QStringLiteral("Temporary");
    // The lines of the sale in hand only: the table also holds the sales parked on this
    // till and those of the other tills sharing the file, and a cashier reads the grid out.
    // The columns are the file's, each in its place.
    const QString columns = db.dialect().everyColumn(db, table);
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
    // What the next line stored here needs to be shown without this read (ShowStoredSaleLine).
    auto read = std::make_unique<SaleLinesRead>(nullptr);
    read->table = table;
    read->server = db.onServer();
    read->stn = app.state().CurrentStn;
    read->rows = int(rows.size());
    QStringList headers;
    for (int c = 0; c < record.count(); ++c) {
        // Named as the file declares the column (the server gives every name in lower case).
        const QString declared = db.columnName(table, record.fieldName(c));
        headers << (declared.isEmpty() ? record.fieldName(c) : declared);
        read->kinds << kindOf(record.field(c).metaType());
        // An empty field comes back as the driver's null of the column: the one read where a
        // line had one.
        QVariant null = db.onServer() ? QVariant(record.field(c).metaType()) : QVariant(QMetaType::fromType<QString>());
        for (const auto& row : rows) {
            const QVariant v = row.at(size_t(c))->data(Qt::DisplayRole);
            if (v.isNull()) {
                null = v;
                break;
            }
        }
        read->nulls << null;
    }
    read->fields = headers;
    const qsizetype numberColumn = headers.indexOf(QStringLiteral("RefNumber"), 0);
    for (const auto& row : rows) {
        const qint64 n = numberColumn >= 0 ? row.at(size_t(numberColumn))->data(Qt::DisplayRole).toLongLong() : 0;
        if (numberColumn < 0 || (read->number && *read->number != n))
            read->severalNumbers = true;
        read->number = n;
    }

    model.clear();
    model.setColumnCount(record.count());
    model.setHorizontalHeaderLabels(headers);
    for (auto& row : rows) {
        QList<QStandardItem*> items;
        items.reserve(qsizetype(row.size()));
        for (auto& item : row)
            items << item.release();
        model.appendRow(items);
    }
    delete SaleLinesRead::of(model);
    read.release()->setParent(&model);
    // The last line is the current one.
    makeLastLineCurrent(grid, model);
}

void ShowStoredSaleLine(App& app, QTableView& grid, QStandardItemModel& model, const QVariantMap& storedRow)
{
    SaleLinesRead* read = SaleLinesRead::of(model);
    const auto field = [&](const char* name) { return storedRow.value(QLatin1String(name)); };
    const qint64 stn = field("STN").toLongLong();
    const qint64 number = field("RefNumber").toLongLong();
    Database& db = databaseFor(app, QStringLiteral("Temporary"));
    // The model holds this sale's lines as read and added to since, and nothing else did.
    const bool held = read && read->table == QStringLiteral("Temporary")
        && read->server == db.onServer() && read->stn == stn && stn == app.state().CurrentStn
        && !read->severalNumbers && (!read->number || *read->number == number) && read->rows == model.rowCount()
        && read->fields.size() == model.columnCount() && !storedRow.isEmpty();
    QList<QVariant> values;
    if (held) {
        for (int c = 0; c < read->fields.size(); ++c) {
            const auto stored = std::find_if(storedRow.constKeyValueBegin(), storedRow.constKeyValueEnd(), [&](const auto& kv) {
                return kv.first.compare(read->fields.at(c), Qt::CaseInsensitive) == 0;
            });
            if (stored == storedRow.constKeyValueEnd())
                break;
            const std::optional<QVariant> v = asRead(stored->second, read->kinds.at(c), read->nulls.at(c), read->server);
            if (!v)
                break;
            values << *v;
        }
    }
    if (!held || values.size() != read->fields.size()) {
        RefreshSaleLinesGrid(app, grid, model);
        return;
    }
    const QStandardItem* prototype = model.itemPrototype();
    QList<QStandardItem*> items;
    items.reserve(values.size());
    for (const QVariant& v : values) {
        QStandardItem* item = prototype ? prototype->clone() : new QStandardItem;
        item->setData(v, Qt::DisplayRole);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        items << item;
    }
    model.appendRow(items);
    read->rows = model.rowCount();
    read->number = number;
    makeLastLineCurrent(grid, model);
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
