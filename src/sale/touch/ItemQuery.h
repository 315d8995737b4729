#pragma once


#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qv {

class App;
class Database;
class Statement;

// The price level in force, named by the language texts 869 (Price A), 870 (Price B),
// 871 (Price C) and 740 (Special); Other for any other text.
enum class PriceLevel { A, B, C, Special, Other };
PriceLevel priceLevelOf(App& app, const QString& currentPriceGroup);

// The item query `Data1` of a colour touch screen: the Inventory records in the view
// order `Group`, the sort field of the settings in its direction, `Item` (then the row
// id, so that equal keys keep one order), with a cursor that walks it like the data
// control's recordset, and the hidden boxes bound to its current record.
//
// Only the group on show is read: open() runs the query with the group as a bound WHERE
// value and keeps its row ids, read a part at a time as the cursor reaches them, and the
// current record is read by row id when a box is read. The cursor still moves like one over the whole table: one step past the group's
// end stands on the record after the group (or at the end of the table), one step back
// from it stands on the group's last record again, and a record of another group that a
// find moved to lies at its own place before or after the group. Those outside places
// are counted only when the cursor moves there.
class ItemQuery
{
public:
    explicit ItemQuery(App& app);
    ~ItemQuery();
    ItemQuery(const ItemQuery&) = delete;
    ItemQuery& operator=(const ItemQuery&) = delete;

    // ---- Order ------------------------------------------------------------------------
    // The sort fields the POS settings page offers, in the spelling of the schema:
    // Item, BarcodeNo, StockNo, LongDescript, Supplier, Category.
    static const QStringList& sortFields();
    // The sort field a setting names (without regard to case); "Item" for anything else.
    static QString sortFieldFor(const QString& setting);
    // "DESC" when the setting says so (without regard to case or blanks), else "ASC".
    static QString sortDirectionFor(const QString& setting);
    const QString& sortField() const { return m_sortField; }
    const QString& sortDirection() const { return m_sortDirection; }
    // The ORDER BY list of the view (quoted identifiers).
    QString orderBy() const;

    // ---- Hidden boxes --------------------------------------------------------------------
    // Text96: `StockNo` when `useStockNumbers`, else `BarcodeNo`.
    void bindItemNumber(bool useStockNumbers);
    // Text95, Text93, Text81 and Text810 by the price level; Other leaves them bound as they are.
    void bindPriceBoxes(PriceLevel level);
    // Check1 by the price level; Special and Other leave it bound to the flag of the
    // level used before.
    void bindUseSpecial(PriceLevel level);
    // The field a hidden box is bound to (empty for a name that is no such box).
    QString boundField(const QString& box) const;
    // The value of a box: its field of the current record; invalid with no current record.
    QVariant value(const QString& box) const;
    // A box by its place, for a reader that reads the same boxes record after record (a
    // page of item buttons): its name and its column are looked up once, not at each read.
    // -1 for a name that is no such box, whose value is invalid.
    int boxIndex(const QString& box) const;
    QVariant value(int boxIndex) const;
    // A field of the current record by name; invalid with no current record.
    QVariant field(const QString& name) const;

    // ---- The view ------------------------------------------------------------------------
    // Reads the sort settings, requeries the records of `group` and puts the cursor on the
    // group's first record. For a group without records the cursor stays where a fresh
    // query leaves it: on the first record of the table.
    //
    // `wholeRows` above 0 reads the group's first that many records whole with the list, in
    // the one statement: a page of buttons then costs one read. They serve the cursor's
    // reads until dropWholeRows() (the page is filled) or the next open; anything read after
    // that reads the record as it is then.
    void open(const QString& group, int wholeRows = 0);
    // Puts the cursor back where open() leaves it, on the list read for `group` when it was
    // opened, without reading the list again: false (nothing changed) when the query was
    // opened on another group, table or order, or not at all. A list kept so is as old as
    // the page it shows: an item another station adds to the group since is listed at the
    // next open, which the group load after each sale makes.
    bool rewind(const QString& group);
    void dropWholeRows();
    const QString& group() const { return m_group; }
    int groupSize() const;

    bool hasRecord() const;   // the cursor stands on a record (neither before the first nor past the last)
    bool inGroup() const;     // ... and that record belongs to the group on show
    qint64 currentRowId() const; // -1 without a current record

    // One record on or back. False when the cursor cannot move (already past the end or
    // before the start), as the data control refuses such a move; the cursor then stays.
    bool moveNext();
    bool movePrevious();

    // Moves to the first record in view order whose `Item` equals `name` as the database
    // compares text; the name is a bound value. False, cursor kept, when there is none.
    bool findFirstItem(const QString& name);
    // Moves to the first record in view order whose `field` equals `code` character for
    // character (letter case included; the field's own case-blind index finds it). A
    // field without a value never matches. False, cursor kept, when there is none.
    bool findExact(const QString& field, const QString& code);
    // Moves to a record by its row id. False, cursor kept, when it does not exist.
    //
    // Each of these reads the record found whole in the statement that finds it, so that
    // its fields are read with no further round trip: a scan or a press is one read.
    bool moveToRecord(qint64 rowId);

    // Where the Inventory table lives (by the data-path rule) and its name there.
    Database& database() const;
    const QString& tableName() const { return m_table; }

private:
    void readOrderSettings();
    void locateTable();
    int countBefore() const;  // records of the view before the group
    int countAfter() const;   // records of the view after the group
    void resolveAnchor() const;
    // Makes the record `rowId` current: by its place in the shown group when it is in it,
    // else as an anchor resolved against the whole view when first needed.
    void placeAt(qint64 rowId, bool inShownGroup);
    void invalidate() const { m_currentValid = false; }
    // Reads the current record (once per cursor move); false without one.
    bool readCurrent() const;
    // Keeps the row a statement stands on as the current record: its columns from `first`
    // on are the record's, as `m_rowSql` reads it.
    void takeRow(const Statement& statement, int first = 0) const;
    // After a find's statement stepped onto its row (`qv_in_group`, then the record): makes
    // that record current, read.
    void placeOnFound(const Statement& statement);
    // The columns a find reads: whether the record is of the group on show, then the record.
    QString foundColumns() const;
    // `x` gives X's value of a column by name (`qv_rowid` for the row id).
    QString keyCondition(bool after, const std::function<QVariant(const QString&)>& x, QVariantList& params) const;
    // Reads the next part of the group's list; nothing once it is complete.
    void readMoreIds() const;
    // Whether place `pos` of the group is a record of it, reading on as far as needed.
    bool listed(int pos) const;

    App& m_app;
    Database* m_db = nullptr;
    QString m_table = QStringLiteral("Inventory");
    QString m_sortField = QStringLiteral("Item");
    QString m_sortDirection = QStringLiteral("ASC");
    QString m_group;
    bool m_opened = false;

    mutable std::vector<qint64> m_ids;       // the group's records in view order, as far as read
    mutable bool m_idsComplete = true;
    mutable QVariantList m_lastKeys;         // the sort field and name of the last record read
    mutable QHash<qint64, int> m_indexOfId;  // built on demand
    // The cursor on the whole view: 0 .. n-1 the group's records, -1 .. -B the records
    // before it (nearest first), n .. n+A-1 those after it; -B-1 before the first record,
    // n+A past the last. A record placed by a find outside the group is kept as an
    // anchor until its place is needed.
    mutable int m_pos = 0;
    mutable std::optional<qint64> m_anchor;
    mutable std::optional<int> m_before;
    mutable std::optional<int> m_after;

    // The statements are prepared once on the connection and kept there (keptStatement)
    // while the table and the order stay.
    QString m_rowSql;
    // How the view's order places an empty key: first when ascending, as SQLite orders.
    QString nullOrder(bool descending) const;

    // Binds a box to a field (its column is found again at the next read).
    void bind(const QString& box, const QString& field);
    // The column of a field in the current record's columns; -1 when it has none.
    int columnOf(const QString& name) const;
    // Column `i` of the current record as `columnValue` gives it.
    QVariant cellValue(int i) const;

    struct BoundBox
    {
        QString field;
        mutable int column = -2; // -2 not looked up since the columns were learnt
    };
    std::vector<BoundBox> m_boxes;
    QHash<QString, int> m_boxIndex; // box name -> place in m_boxes
    // The current record as the statement gave it, each column kept as the engine's type and
    // value (text and blobs as bytes in one buffer): a page of buttons reads a third of
    // the columns, so each becomes a QVariant only when it is read.
    struct Cell
    {
        int type = 0;
        qint64 integer = 0;
        double real = 0;
        qsizetype offset = 0;
        qsizetype size = 0;
    };
    mutable std::vector<Cell> m_cells;
    mutable QByteArray m_bytes;
    // The positions by field name (as spelled and in lower case), learnt once from the
    // statement that reads the record.
    mutable QHash<QString, int> m_columnOf;
    mutable QHash<QString, int> m_columnOfLower;
    mutable QString m_learntFrom;
    mutable quint64 m_learntGeneration = 0;
    mutable bool m_currentValid = false;

    // The records open() read whole, by row id, until the page they fill is filled.
    struct WholeRow
    {
        std::vector<Cell> cells;
        QByteArray bytes;
    };
    int m_wholeRowsWanted = 0;
    mutable QHash<qint64, WholeRow> m_wholeRows;
    // The order the list was read in (open() reads it again for another).
    QString m_listOrder;
};

} // namespace qv
