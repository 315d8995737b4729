#pragma once

#include "core/data/Interlock.h"
#include "platform/Form.h"

#include <QAbstractItemView>
#include <QHash>
#include <QStringList>

#include <memory>

class QComboBox;
class QFont;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qv {

class Database;

// "Database Editor": one table of the system's databases in a grid, edited cell by cell,
// sorted by any of its fields, with its font doubled on demand; any table of another
// SQLite file can be opened by path and name. While a shared table of the stock or the
// customer file is shown the editor holds interlock flag 1 or 2.
//
// A value reaches the file only when the operator edits a cell (in the grid or in the
// cell box `Text3`), converted by the field's declared kind; a refused value is told and
// the cell and the box show what the file holds. Rows are added and deleted in every
// table but the exchange rates (one row the convertor keeps). A shared table whose flag
// the operator gave up waiting for is shown read-only. Table and field names come only
// from the files' own schema and are always quoted.
class Form20 : public Form
{
    Q_OBJECT
public:
    explicit Form20(App& app);
    ~Form20() override;

    void Form_Load() override;
    void Form_Activate() override;

    // The table choices in the order of Combo1, by language text number.
    static const QList<int>& choiceTexts();

    void Combo1_Click();   // bind the chosen table
    void Combo2_Click();   // sort by the chosen field
    void Combo3_Click();   // sort order
    void Command2_Click(); // View External
    void Command3_Click(); // 200 %
    void Command1_Click(); // OK
    void AddRow_Click();    // a new row of the field defaults, made current
    void DeleteRow_Click(); // the current row (the one marked by its header), after a question naming it

    // Writes `text` into the current cell's field; false after telling the operator when
    // the file refuses it or it does not convert to the field's kind.
    bool writeCurrentCell(const QString& text);

    QComboBox* Combo1 = nullptr;  // table choice
    QLineEdit* Text1 = nullptr;   // database path
    QLineEdit* Text2 = nullptr;   // table name
    QPushButton* Command2 = nullptr; // View External
    QComboBox* Combo2 = nullptr;  // sort field
    QComboBox* Combo3 = nullptr;  // ASC / DESC
    QTableWidget* DBGrid1 = nullptr;
    QLabel* GridCaption = nullptr;
    QLineEdit* Text3 = nullptr;   // the current cell
    QPushButton* Command3 = nullptr; // 200 %
    QPushButton* Command1 = nullptr; // OK
    QPushButton* AddRow = nullptr;
    QPushButton* DeleteRow = nullptr;

    // The table shown: its file and name, and the interlock flag held for it (0 none).
    QString currentPath() const { return m_path; }
    QString currentTable() const { return m_table; }
    int heldFlag() const { return m_flag.flag(); }
    // False while a shared table is shown without its flag: it is only looked at.
    bool editable() const { return m_editable; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Choice;
    void bindSelectedTable();
    bool showTable(Database& db, const QString& table, const QString& sortField, bool sorted);
    void showCurrentCell();
    void setEditing(bool editable, bool rowsChange);
    void reloadTable(qint64 currentRowId);
    void markRow(int row);
    QString columnKind(const QString& column) const;

    QString m_path;
    QString m_table;
    QString m_keyField; // the field that names a row in the delete question
    QStringList m_columns;
    QStringList m_kinds; // declared kinds of m_columns
    QList<qint64> m_rowIds;
    // The inventory's stock count field (empty for other tables) and, by row, the count
    // its cell shows: an edit writes the change from it.
    QString m_countField;
    QHash<qint64, QVariant> m_shownCounts;
    Database* m_db = nullptr;
    std::unique_ptr<Database> m_external;
    InterlockHold m_flag;
    bool m_editable = true;
    bool m_sorted = false;
    QAbstractItemView::EditTriggers m_editTriggers;
    int m_loading = 0;
    bool m_sortHasFocus = false;
    QString m_holdSortBy;
    double m_origFontSize = 0;
};

} // namespace qv
