#include "core/Form20.h"

#include "core/data/Ports.h"
#include "core/ports/MainMenu.h"
#include "core/NumericGuards.h"
#include "core/ScreenScaling.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/data/StockCount.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "core/data/DatabaseFailure.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>

namespace qv {

namespace {

// "This value cannot be stored in this field; the field keeps its value."
constexpr int kRefusedValueText = 2262;

struct ChoiceRow
{
    int text;          // entry of Combo1
    const char* table; // the table as the schema names it; empty: external
    int flag;          // interlock flag held while it is shown
    int caption;       // text of the grid caption
    const char* key;   // the field that names a row to the operator; empty: the first field
};

constexpr ChoiceRow kChoices[] = {
    {1073, "Temporary", 0, 215, "Description"},  {1074, "conversion", 0, 219, ""},
    {703, "Customers", 2, 217, "CustNo"},         {1075, "", 0, 0, ""},
    {917, "Inventory", 1, 213, "BarcodeNo"},      {702, "Groups", 1, 702, ""},
    {205, "InwardsGoods", 1, 205, "BarcodeNo"},   {705, "InvoiceRecord", 2, 218, "CustomerNo"},
    {1076, "Transactions", 0, 222, "RefNumber"},  {1077, "Summary", 0, 221, "RefNumber"},
    {704, "Suppliers", 2, 216, "SupplierNo"},
};

bool isNumberKind(const QString& kind)
{
    const QString k = kind.toUpper();
    return k.contains(QLatin1String("INT")) || k.contains(QLatin1String("REAL")) || k.contains(QLatin1String("NUM")) ||
           k.contains(QLatin1String("FLOA")) || k.contains(QLatin1String("DOUB")) || k.contains(QLatin1String("BOOL"));
}

QString cellText(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double)
        return NumberText::general(v.toDouble());
    return v.toString();
}

} // namespace

const QList<int>& Form20::choiceTexts()
{
    static const QList<int> texts = [] {
        QList<int> t;
        for (const ChoiceRow& c : kChoices)
            t << c.text;
        return t;
    }();
    return texts;
}

Form20::Form20(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Form20"));
    // The close box is OK.
    setCloseBoxAction([this] { Command1_Click(); });
    setProperty("fillsScreen", true);
    setWindowTitle(QStringLiteral("Database Editor"));
    setTwipGeometry(0, 0, 9600, 7200);

    makeLabel(this, "Label3", QStringLiteral("Select Database"), 120, 120, 2400, 300);
    Combo1 = named<QComboBox>(this, "Combo1", 120, 420, 3000, 360);
    makeLabel(this, "Label1", QStringLiteral("Database Name"), 3240, 120, 2400, 300);
    // Room for a data file's whole path; the table name and View External beside it.
    Text1 = named<QLineEdit>(this, "Text1", 3240, 420, 3720, 360);
    Text1->setText(QStringLiteral("stock.db"));
    makeLabel(this, "Label2", QStringLiteral("Table Name"), 7080, 120, 1500, 300);
    Text2 = named<QLineEdit>(this, "Text2", 7080, 420, 1200, 360);
    Text2->setText(QStringLiteral("Table1"));
    Command2 = makeButton(this, "Command2", QStringLiteral("&View External"), 8340, 420, 1140, 360);
    Command2->hide();
    makeLabel(this, "Label4", QStringLiteral("Sort by"), 120, 900, 1000, 300);
    Combo2 = named<QComboBox>(this, "Combo2", 1140, 900, 2400, 360);
    Combo2->setEditable(true);
    Combo2->setInsertPolicy(QComboBox::NoInsert);
    Combo3 = named<QComboBox>(this, "Combo3", 3660, 900, 1200, 360);
    Combo3->addItems({QStringLiteral("ASC"), QStringLiteral("DESC")});
    GridCaption = makeLabel(this, "Label5", {}, 5000, 900, 4480, 360);
    DBGrid1 = named<QTableWidget>(this, "DBGrid1", 120, 1380, 9360, 4680);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_editTriggers = DBGrid1->editTriggers();
    Text3 = named<QLineEdit>(this, "Text3", 120, 6180, 3480, 360);
    AddRow = makeButton(this, "AddRow", QStringLiteral("Add &Row"), 3720, 6180, 1200, 420);
    // Delete Row has the room of its longest caption ("Supprimer la ligne"), 200 % less.
    DeleteRow = makeButton(this, "DeleteRow", QStringLiteral("De&lete Row"), 5000, 6180, 1400, 420);
    Command3 = makeButton(this, "Command3", QStringLiteral("&200 %"), 6520, 6180, 1160, 420);
    Command1 = makeButton(this, "Command1", QStringLiteral("&OK"), 7800, 6180, 1680, 420);

    connect(Combo1, &QComboBox::activated, this, &Form20::Combo1_Click);
    connect(Combo2, &QComboBox::activated, this, &Form20::Combo2_Click);
    connect(Combo3, &QComboBox::activated, this, &Form20::Combo3_Click);
    connect(Command2, &QPushButton::clicked, this, &Form20::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form20::Command3_Click);
    connect(Command1, &QPushButton::clicked, this, &Form20::Command1_Click);
    connect(AddRow, &QPushButton::clicked, this, &Form20::AddRow_Click);
    connect(DeleteRow, &QPushButton::clicked, this, &Form20::DeleteRow_Click);
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this] { showCurrentCell(); });
    // The grid selects single cells, under which a click on a row's header selects
    // nothing: the header marks its row here, so that Delete Row takes that row.
    connect(DBGrid1->verticalHeader(), &QHeaderView::sectionClicked, this, &Form20::markRow);
    // Only the operator's own edits are written: a cell shown by the program is not.
    connect(Text3, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!text.isEmpty())
            writeCurrentCell(text);
    });
    connect(DBGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_loading > 0 || item != DBGrid1->currentItem())
            return;
        writeCurrentCell(item->text());
        showCurrentCell(); // the cell box too shows what the file now holds
    });
    Combo2->installEventFilter(this);
}

Form20::~Form20()
{
    // A cell still open in the grid is closed as the window goes: nothing is written then.
    DBGrid1->disconnect(this);
}

void Form20::Form_Load()
{
    App& a = app();
    ScaleFormToScreen(a, *this);
    if (!a.state().LanguageIsDefault) {
        setWindowTitle(a.text(210));
        const std::pair<const char*, int> texts[] = {
            {"Label3", 668}, {"Label1", 669}, {"Label2", 670}, {"Label4", 766}};
        for (const auto& [name, n] : texts)
            findChild<QLabel*>(QLatin1String(name))->setText(a.text(n));
        Command2->setText(a.text(14));
        AddRow->setText(a.text(2562));
        DeleteRow->setText(a.text(2563));
        Command1->setText(a.text(1));
    }
    m_origFontSize = DBGrid1->font().pointSizeF();
    for (const ChoiceRow& c : kChoices)
        Combo1->addItem(a.text(c.text));
    Combo1->setCurrentIndex(0);
}

void Form20::Form_Activate()
{
    m_sortHasFocus = false;
    bindSelectedTable();
}

void Form20::Combo1_Click()
{
    m_sortHasFocus = false;
    bindSelectedTable();
}

void Form20::Combo2_Click()
{
    bindSelectedTable();
    DBGrid1->setFocus();
}

void Form20::Combo3_Click()
{
    bindSelectedTable();
}

void Form20::bindSelectedTable()
{
    App& a = app();
    m_flag.release();
    const int index = Combo1->currentIndex();
    if (index < 0 || index >= int(std::size(kChoices)))
        return; // a text that matches no choice binds nothing new
    const ChoiceRow& choice = kChoices[index];
    // The inventory's stock count moves with every sale of every till while it is shown.
    m_countField = QLatin1String(choice.table) == QLatin1String("Inventory") ? QStringLiteral("StockCount") : QString();
    if (choice.table[0] == '\0') {
        // The external choice: the path and table are typed, View External opens them.
        Text1->setReadOnly(false);
        Text2->setReadOnly(false);
        for (QLineEdit* e : {Text1, Text2})
            e->setStyleSheet(QStringLiteral("background-color: #ffffe1;"));
        Command2->show();
        setEditing(true, true);
        showCurrentCell();
        DBGrid1->setFocus();
        return;
    }
    for (QLineEdit* e : {Text1, Text2})
        e->setStyleSheet(QStringLiteral("background-color: #c0c0c0;"));
    Command2->hide();
    setEditing(false, false); // until the table is open
    step([&] {
        Database& db = databaseFor(a, QLatin1String(choice.table));
        const QString table = QLatin1String(choice.table);
        if (choice.flag == 1 || choice.flag == 2)
            m_flag = InterlockHold(a, choice.flag);
        // Without its flag a shared table may change under another station's update:
        // it is shown, not edited.
        setEditing(m_flag.flag() == choice.flag, QLatin1String(choice.table) != QLatin1String("conversion"));
        GridCaption->setText(a.text(choice.caption));
        const QStringList columns = db.columns(table);
        QString sortField = Combo2->currentText();
        if (!m_sortHasFocus || !columns.contains(sortField, Qt::CaseInsensitive))
            sortField = columns.value(0);
        {
            const QSignalBlocker block(Combo2);
            Combo2->clear();
            Combo2->addItems(columns);
            Combo2->setCurrentIndex(std::max<qsizetype>(0, columns.indexOf(sortField)));
        }
        m_external.reset();
        m_keyField = QLatin1String(choice.key);
        showTable(db, table, Combo2->currentText(), true);
        Text1->setText(QDir::toNativeSeparators(db.path()));
        Text2->setText(table);
        Text1->setReadOnly(true);
        Text2->setReadOnly(true);
    });
    showCurrentCell();
    DBGrid1->setFocus();
}

bool Form20::showTable(Database& db, const QString& table, const QString& sortField, bool sorted)
{
    const QStringList columns = db.columns(table);
    if (columns.isEmpty())
        return false;
    // The columns named: on the server the row key is a column of the table too.
    QStringList named;
    for (const QString& c : columns)
        named << quoteIdentifier(c);
    QString sql = QStringLiteral("SELECT rowid, %1 FROM %2").arg(named.join(QStringLiteral(", ")), quoteIdentifier(table));
    if (sorted && columns.contains(sortField)) {
        // Field and order come from the table's own schema and a fixed list, never from
        // typed text.
        const QString order = Combo3->currentText() == QLatin1String("DESC") ? QStringLiteral("DESC")
                                                                               : QStringLiteral("ASC");
        sql += QStringLiteral(" ORDER BY %1 %2").arg(quoteIdentifier(sortField), order);
        m_holdSortBy = sortField;
    }
    m_sorted = sorted;
    QSqlQuery q = db.exec(sql);
    QStringList kinds;
    QSqlQuery info = db.exec(db.dialect().listColumnTypes(), {table});
    while (nextRow(info))
        kinds << info.value(1).toString();

    // Every row is read before the grid changes: a read that fails leaves it as it was,
    // never showing part of the table as the whole.
    QList<qint64> ids;
    QList<QStringList> cells;
    QHash<qint64, QVariant> shownCounts;
    const qsizetype countColumn = m_countField.isEmpty() ? -1 : columns.indexOf(m_countField, Qt::CaseInsensitive);
    while (nextRow(q)) {
        ids << q.value(0).toLongLong();
        QStringList texts;
        for (int c = 0; c < columns.size(); ++c)
            texts << cellText(q.value(c + 1));
        cells << texts;
        if (countColumn >= 0)
            shownCounts.insert(ids.last(), q.value(int(countColumn) + 1));
    }

    ++m_loading;
    DBGrid1->clear();
    DBGrid1->setColumnCount(int(columns.size()));
    DBGrid1->setHorizontalHeaderLabels(columns);
    DBGrid1->setRowCount(0);
    m_rowIds = ids;
    m_shownCounts = shownCounts;
    int row = 0;
    for (const QStringList& texts : std::as_const(cells)) {
        DBGrid1->insertRow(row);
        for (int c = 0; c < texts.size(); ++c)
            DBGrid1->setItem(row, c, new QTableWidgetItem(texts.at(c)));
        ++row;
    }
    --m_loading;
    m_db = &db;
    m_path = db.path();
    m_table = table;
    m_columns = columns;
    m_kinds = kinds;
    if (row > 0)
        DBGrid1->setCurrentCell(0, 0);
    return true;
}

void Form20::showCurrentCell()
{
    // Shown, not written: setText does not count as an edit.
    Text3->clear();
    if (QTableWidgetItem* item = DBGrid1->currentItem())
        Text3->setText(item->text());
}

QString Form20::columnKind(const QString& column) const
{
    const qsizetype i = m_columns.indexOf(column);
    return i >= 0 ? m_kinds.value(i) : QString();
}

bool Form20::writeCurrentCell(const QString& text)
{
    App& a = app();
    const int row = DBGrid1->currentRow();
    const int column = DBGrid1->currentColumn();
    if (!m_db || !m_editable || row < 0 || column < 0 || row >= m_rowIds.size() || column >= m_columns.size())
        return false;
    const QString field = m_columns[column];
    QVariant value = text;
    bool ok = true;
    if (isNumberKind(columnKind(field))) {
        const std::optional<double> n = readTypedNumber(a, text);
        ok = n.has_value();
        if (ok)
            value = columnKind(field).toUpper().contains(QLatin1String("INT")) && *n == std::floor(*n)
                ? QVariant(qint64(*n))
                : QVariant(*n);
    }
    const qint64 rowId = m_rowIds[row];
    // A stock count is written as the change from the count the cell showed: the sales
    // other tills made since it was shown stay taken off.
    const bool movingCount = !m_countField.isEmpty() && field.compare(m_countField, Qt::CaseInsensitive) == 0;
    if (ok) {
        try {
            if (!movingCount) {
                m_db->exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                               .arg(quoteIdentifier(m_table), quoteIdentifier(field)),
                           {value, rowId});
            } else if (const double change = value.toDouble() - variantNumber(m_shownCounts.value(rowId)); change != 0) {
                StockCount::add(*m_db, rowId, change, m_table);
            }
        } catch (const DbError&) {
            ok = false;
        }
    }
    // The cell shows what the file holds now.
    QVariant stored;
    bool read = false;
    step([&] {
        stored = m_db->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                  .arg(quoteIdentifier(field), quoteIdentifier(m_table)),
                              {rowId});
        read = true;
    });
    if (movingCount && read)
        m_shownCounts.insert(rowId, stored);
    const bool countMoved = ok && movingCount && read;
    ++m_loading;
    if (QTableWidgetItem* item = DBGrid1->item(row, column))
        item->setText(cellText(stored));
    --m_loading;
    if (!ok && Text3->text() != cellText(stored))
        Text3->setText(cellText(stored)); // the box too shows the value the field kept
    if (!ok)
        a.messageText(a.text(kRefusedValueText) + QStringLiteral("\n") + field + QStringLiteral(": ") + text,
                      Icon::Exclamation, Buttons::Ok, {}, kRefusedValueText);
    if (countMoved)
        StockCount::tellStored(a, value.toDouble(), variantNumber(stored));
    return ok;
}

void Form20::setEditing(bool editable, bool rowsChange)
{
    m_editable = editable;
    DBGrid1->setEditTriggers(editable ? m_editTriggers : QAbstractItemView::NoEditTriggers);
    Text3->setReadOnly(!editable);
    AddRow->setEnabled(editable && rowsChange);
    DeleteRow->setEnabled(editable && rowsChange);
}

// Shows the table again in its order, on the row `currentRowId` when it is still there.
void Form20::reloadTable(qint64 currentRowId)
{
    if (!m_db)
        return;
    const int column = std::max(0, DBGrid1->currentColumn());
    showTable(*m_db, m_table, m_holdSortBy, m_sorted);
    const qsizetype row = m_rowIds.indexOf(currentRowId);
    if (row >= 0)
        DBGrid1->setCurrentCell(int(row), column);
    showCurrentCell();
    DBGrid1->setFocus();
}

void Form20::markRow(int row)
{
    if (row < 0 || row >= DBGrid1->rowCount())
        return;
    DBGrid1->setCurrentCell(row, std::max(0, DBGrid1->currentColumn()));
    // The whole row shows marked, as the header click meant it.
    const QModelIndex first = DBGrid1->model()->index(row, 0);
    DBGrid1->selectionModel()->select(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    DBGrid1->setFocus();
}

void Form20::AddRow_Click()
{
    App& a = app();
    if (!m_db || !m_editable || !AddRow->isEnabled())
        return;
    qint64 added = -1;
    try {
        // The new row's key as the insert returns it: the server's driver knows no last insert.
        QSqlQuery q = m_db->exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING rowid").arg(quoteIdentifier(m_table)));
        added = nextRow(q) ? q.value(0).toLongLong() : -1;
    } catch (const DbError& e) {
        // A field that must be given a value has no default: nothing is added.
        a.messageText(describeFailure(a, e), Icon::Exclamation);
        return;
    }
    reloadTable(added);
}

void Form20::DeleteRow_Click()
{
    App& a = app();
    const int row = DBGrid1->currentRow();
    if (!m_db || !m_editable || !DeleteRow->isEnabled() || row < 0 || row >= m_rowIds.size())
        return;
    // The question names the row by its key field, as the grid shows it.
    const QString key = m_columns.contains(m_keyField) ? m_keyField : m_columns.value(0);
    const QTableWidgetItem* keyCell = DBGrid1->item(row, int(m_columns.indexOf(key)));
    const QString question = a.text(1247) + QStringLiteral("\n\n") + key + QStringLiteral(": ")
        + (keyCell ? keyCell->text() : QString());
    if (a.messageText(question, Icon::Question, Buttons::YesNo, {}, 1247) != Answer::Yes)
        return;
    const qint64 next = row + 1 < m_rowIds.size() ? m_rowIds[row + 1] : (row > 0 ? m_rowIds[row - 1] : -1);
    try {
        m_db->exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdentifier(m_table)), {m_rowIds[row]});
    } catch (const DbError& e) {
        a.messageText(describeFailure(a, e), Icon::Exclamation);
    }
    reloadTable(next);
}

void Form20::Command2_Click()
{
    App& a = app();
    QString path = Text1->text().trimmed();
    if (QFileInfo(path).isRelative())
        path = QDir(a.dataFolder()).filePath(path);
    const QString table = Text2->text().trimmed();
    try {
        if (!QFileInfo(path).isFile())
            throw DbError(QStringLiteral("no file %1").arg(path));
        auto db = std::make_unique<Database>(path);
        db->open();
        // The typed name must be a table of that file; it is used as the file spells it.
        QString found;
        for (const QString& t : db->tables()) {
            if (t.compare(table, Qt::CaseInsensitive) == 0)
                found = t;
        }
        if (found.isEmpty())
            throw DbError(QStringLiteral("no table %1").arg(table));
        m_keyField.clear();
        if (!showTable(*db, found, {}, false))
            throw DbError(QStringLiteral("table %1 cannot be read").arg(table));
        m_flag.release();
        setEditing(true, true);
        m_external = std::move(db);
        GridCaption->setText(QDir::toNativeSeparators(path) + QLatin1Char(' ') + found);
        showCurrentCell();
    } catch (const DbError&) {
        a.message(1201, Icon::Exclamation);
    }
}

void Form20::Command3_Click()
{
    QFont f = DBGrid1->font();
    if (qFuzzyCompare(f.pointSizeF(), m_origFontSize))
        f.setPointSizeF(m_origFontSize * 2);
    else if (qFuzzyCompare(f.pointSizeF(), m_origFontSize * 2))
        f.setPointSizeF(m_origFontSize);
    DBGrid1->setFont(f);
    DBGrid1->resizeRowsToContents();
}

void Form20::Command1_Click()
{
    App& a = app();
    a.state().WizardActive = 0;
    m_flag.release();
    if (MainMenu* menu = loadedPort<MainMenu>(a)) {
        a.show(menu->menuWindow());
        menu->menuWindow().setEnabled(true);
        menu->firstArea()->setFocus();
    }
    a.unload(*this);
}

bool Form20::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Combo2) {
        if (event->type() == QEvent::FocusIn) {
            m_sortHasFocus = true;
        } else if (event->type() == QEvent::FocusOut) {
            // A typed field never sorts: the last applied one comes back.
            const QSignalBlocker block(Combo2);
            Combo2->setEditText(m_holdSortBy);
            m_sortHasFocus = false;
        }
    }
    return Form::eventFilter(watched, event);
}

} // namespace qv
