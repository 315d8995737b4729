/*
 * Drives the inventory window with Qt Test and checks what the operator would see and what gets
 * stored. The window tests prepare a shop, add items and only then open the window. They press its
 * choosers, buttons or grid cells and compare the list, the caption, the shared state, the dialogs
 * raised and the stored rows. The list opens in group order, and many expected orders rest on
 * that. The price update is called directly, without the window.
 */
#include "InventoryFixture.h"

#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "inventory/InventoryGridModel.h"
#include "support/DecimalSymbols.h"
#include "support/TestRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

using namespace qv;
using namespace qvtest;
using namespace invtest;

namespace {

// The names of the list the window walks, in its order.
QStringList listNames(Form60& f)
{
    // The walk moves the recordset that the window hands out, so the cursor is put back on the
    // first record before returning. A caller can read the names and still find the list at its
    // start.
    QStringList names;
    Recordset& rs = *f.list();
    for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext())
        names << rs.field(QStringLiteral("Item")).toString();
    rs.MoveFirst();
    return names;
}

// A cell of the grid edited from the keyboard: clicked, opened, its text replaced, Enter.
void editCell(Form60& f, int row, int column, const QString& text)
{
    // Row and column are positions in the grid's model. A row follows the list's current order:
    // with the stock below in group order, row 1 is O'Brien.
    QAbstractItemModel* m = f.DBGrid1->model();
    const QModelIndex cell = m->index(row, column);
    // The cell has to be scrolled into view first, because visualRect gives viewport coordinates
    // and a click on a cell outside the visible part would miss it.
    f.DBGrid1->scrollTo(cell);
    const QPoint at = f.DBGrid1->visualRect(cell).center();
    QTest::mouseClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, at);
    // The single click before this makes the cell current; the double click opens its editor.
    QTest::mouseDClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, at);
    QWidget* editor = QApplication::focusWidget();
    // The focused widget must be a child of the grid's viewport. Otherwise no editor opened and
    // the keys below would go to some other widget.
    QVERIFY(editor && f.DBGrid1->viewport()->isAncestorOf(editor));
    // Ctrl+A selects what the editor opened with, so the typed text replaces it. Without this,
    // 7.25 typed over 2.5 could end up joined to the old digits.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

// Adds the four items behind most of the expected lists here. They are added in no sorted order,
// and one name starts in lower case, so a case-sensitive sort would put abbey last and show up.
// Changing a value here shifts expected orders in several tests.
void stock(TestApp& t)
{
    struct Item
    {
        // The apostrophe in O'Brien also proves that names reach the database as values and not as
        // pieces of SQL text.
        const char* name;
        const char* group;
        const char* supplier;
        // Chosen around the limits of the preset lists: Bolt's count of 5 equals its low stock
        // level of 5, and abbey's count of 10 equals its reorder level of 10.
        double cost, count, low, reorder;
        // Set for abbey alone. The reorder list reads it when its question is answered Yes.
        bool yn3;
        const char* t1;
        // Set for Bolt alone, which makes Bolt the one item in the price B list.
        bool specialB;
        // The codes and texts sort in an order of their own, unlike the names'.
        const char* barcode;
        const char* stockNo;
        const char* script;
        const char* category;
        // The values 1, 2, 3 and 5 fall in the same order as the names, so a list sorted by this
        // field looks like one sorted by name.
        int priceCat;
    };
    const Item items[] = {{"Bolt", "Group 2", "Zeta", 12, 5, 5, 1, false, "", true, "300", "B2", "Zinc", "Hardware", 3},
                          {"abbey", "Group 1", "Acme", 2, 10, 3, 10, true, "new", false, "100", "C3", "Oak", "Books", 2},
                          {"Abacus", "Group 2", "Acme", 30, 1, 0, 0, false, "", false, "400", "A1", "Beads", "Toys", 1},
                          {"O'Brien", "Group 1", "Zeta", 8, 20, 2, 4, false, "", false, "200", "D4", "Irish", "Books", 5}};
    // StockValue is worked out here as cost times count: Bolt 60, abbey 20, Abacus 30, O'Brien
    // 160. The other columns are copied from the table, with the two flags stored as 1 or 0.
    for (const Item& i : items)
        t.addItem({{QStringLiteral("Item"), QLatin1String(i.name)}, {QStringLiteral("Group"), QLatin1String(i.group)},
                   {QStringLiteral("Supplier"), QLatin1String(i.supplier)}, {QStringLiteral("Cost"), i.cost},
                   {QStringLiteral("StockCount"), i.count}, {QStringLiteral("LowStockAlarm"), i.low},
                   {QStringLiteral("Reorder"), i.reorder}, {QStringLiteral("YN3"), i.yn3 ? 1 : 0},
                   {QStringLiteral("T1"), QLatin1String(i.t1)}, {QStringLiteral("UseSpecialB"), i.specialB ? 1 : 0},
                   {QStringLiteral("StockValue"), i.cost * i.count}, {QStringLiteral("BarcodeNo"), QLatin1String(i.barcode)},
                   {QStringLiteral("StockNo"), QLatin1String(i.stockNo)}, {QStringLiteral("LongDescript"), QLatin1String(i.script)},
                   {QStringLiteral("Category"), QLatin1String(i.category)}, {QStringLiteral("PriceCat"), i.priceCat}});
}

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name, which then runs
// once per row. Each run builds its own TestApp, so no sort, query or edit carries over from one
// row to the next.
class InventoryListsTest : public QObject
{
    Q_OBJECT

private slots:
    // Each order of the sort chooser: the list, the caption, the list kind and the sort
    // field the preset lists then order by.
    void sortOrders_data()
    {
        // The number of the text that names the entry. The chooser is searched by that text, and
        // the caption is expected to read the same.
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("field");
        // Supplier, low stock and reorder give list kinds of their own (4, 5 and 13); the other
        // orders share 1.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("names");
        // Costs 2, 8, 12 and 30.
        const QStringList byCost{QStringLiteral("abbey"), QStringLiteral("O'Brien"), QStringLiteral("Bolt"), QStringLiteral("Abacus")};
        QTest::newRow("group") << 641 << "Group" << 1
                               << QStringList{QStringLiteral("abbey"), QStringLiteral("O'Brien"), QStringLiteral("Abacus"), QStringLiteral("Bolt")};
        QTest::newRow("item") << 645 << "Item" << 1
                              << QStringList{QStringLiteral("Abacus"), QStringLiteral("abbey"), QStringLiteral("Bolt"), QStringLiteral("O'Brien")};
        // Acme supplies Abacus and abbey, Zeta supplies Bolt and O'Brien, so with ties broken by
        // name this equals the name order. The list kind and the sort field tell the two rows
        // apart.
        QTest::newRow("supplier") << 638 << "Supplier" << 4
                                  << QStringList{QStringLiteral("Abacus"), QStringLiteral("abbey"), QStringLiteral("Bolt"), QStringLiteral("O'Brien")};
        QTest::newRow("cost") << 624 << "Cost" << 1 << byCost;
        // Stock values 20, 30, 60 and 160.
        QTest::newRow("stock value") << 858 << "StockValue" << 1
                                     << QStringList{QStringLiteral("abbey"), QStringLiteral("Abacus"), QStringLiteral("Bolt"), QStringLiteral("O'Brien")};
        // Levels 0, 2, 3 and 5.
        QTest::newRow("low stock") << 1084 << "LowStockAlarm" << 5
                                   << QStringList{QStringLiteral("Abacus"), QStringLiteral("O'Brien"), QStringLiteral("abbey"), QStringLiteral("Bolt")};
        // Levels 0, 1, 4 and 10. Compared as text, 10 would come before 4 and put abbey ahead of
        // O'Brien.
        QTest::newRow("reorder") << 856 << "Reorder" << 13
                                 << QStringList{QStringLiteral("Abacus"), QStringLiteral("Bolt"), QStringLiteral("O'Brien"), QStringLiteral("abbey")};
        QTest::newRow("barcode") << 644 << "BarcodeNo" << 1
                                 << QStringList{QStringLiteral("abbey"), QStringLiteral("O'Brien"), QStringLiteral("Bolt"), QStringLiteral("Abacus")};
        QTest::newRow("stock number") << 643 << "StockNo" << 1
                                      << QStringList{QStringLiteral("Abacus"), QStringLiteral("Bolt"), QStringLiteral("abbey"), QStringLiteral("O'Brien")};
        // The script texts run Beads, Irish, Oak, Zinc.
        QTest::newRow("script") << 646 << "LongDescript" << 1
                                << QStringList{QStringLiteral("Abacus"), QStringLiteral("O'Brien"), QStringLiteral("abbey"), QStringLiteral("Bolt")};
        // abbey and O'Brien are both in Books, so the name decides between them; Hardware and Toys
        // follow.
        QTest::newRow("category, then name") << 850 << "Category" << 1
                                             << QStringList{QStringLiteral("abbey"), QStringLiteral("O'Brien"), QStringLiteral("Bolt"), QStringLiteral("Abacus")};
        QTest::newRow("price category") << 905 << "PriceCat" << 1
                                        << QStringList{QStringLiteral("Abacus"), QStringLiteral("abbey"), QStringLiteral("Bolt"), QStringLiteral("O'Brien")};
        // Counts 1, 5, 10 and 20. Sorted as text, Bolt's 5 would come last.
        QTest::newRow("stock level") << 689 << "StockCount" << 1
                                     << QStringList{QStringLiteral("Abacus"), QStringLiteral("Bolt"), QStringLiteral("abbey"), QStringLiteral("O'Brien")};
    }
    void sortOrders()
    {
        QFETCH(int, entry);
        QFETCH(QString, field);
        QFETCH(int, mode);
        QFETCH(QStringList, names);
        TestApp t;
        prepareShop(t);
        stock(t);
        Form60& f = openInventory(t);
        const int i = f.Combo3->findText(t.app().text(entry));
        QVERIFY(i >= 0);
        f.Combo3->setCurrentIndex(i);
        // Qt emits activated only when a user picks an entry, so after setCurrentIndex the test
        // emits it itself to stand for the pick.
        emit f.Combo3->activated(i);
        QCOMPARE(listNames(f), names);
        QCOMPARE(f.sortField(), field);
        QCOMPARE(int(t.app().state().InventoryListMode), mode);
        QCOMPARE(f.Label23->text(), t.app().text(entry));
        // The window must show the first item of the new order, not the one it showed before the
        // sort.
        QCOMPARE(f.Text1->text(), names.first());
    }

    // The category and the price category read alike in some languages (Spanish, Italian
    // and Portuguese "Categoría"/"Categoria"): each entry of the sort and query choosers,
    // picked from its list, still orders and selects by its own field, in every language.
    void categoryAndPriceCategoryInEveryLanguage_data()
    {
        QTest::addColumn<QString>("language");
        // English Default and English are separate rows because the shared state marks only the
        // former as the default language.
        for (const char* language : {"English Default", "English", "French", "German", "Italian", "Portuguese", "Spanish"})
            QTest::newRow(language) << QString::fromLatin1(language);
    }
    void categoryAndPriceCategoryInEveryLanguage()
    {
        QFETCH(QString, language);
        TestApp t;
        prepareShop(t, QStringLiteral("."), QStringLiteral("###,##0.00"), language);
        QCOMPARE(t.app().state().LanguageIsDefault, qint16(language == QStringLiteral("English Default") ? 1 : 0));
        stock(t);
        Form60& f = openInventory(t);
        struct Field
        {
            const char* field;
            // The number of the field's text, looked up in the running language; 850 also marks
            // the category in entryOf below.
            int text;
            QStringList sorted;
            const char* value; // queried with "="
            QStringList selected; // in the order of this field, then the name
        };
        const Field fields[] = {
            {"Category", 850, {QStringLiteral("abbey"), QStringLiteral("O'Brien"), QStringLiteral("Bolt"), QStringLiteral("Abacus")},
             "Books", {QStringLiteral("abbey"), QStringLiteral("O'Brien")}},
            {"PriceCat", 905, {QStringLiteral("Abacus"), QStringLiteral("abbey"), QStringLiteral("Bolt"), QStringLiteral("O'Brien")},
             "2", {QStringLiteral("abbey")}},
        };
        // Where the two read alike the operator sees both entries, the category first.
        const auto entryOf = [&t](QComboBox* chooser, const Field& field) {
            // rowsReading gives the chooser rows that carry this text. Two rows come back where
            // both fields read alike, and then the category takes the first and the price category
            // the last. With a single match, first and last are the same row, so the rule holds in
            // the other languages too.
            const QList<int> rows = rowsReading(chooser, t.app().text(field.text));
            return rows.isEmpty() ? -1 : field.text == 850 ? rows.first() : rows.last();
        };
        // The second pass starts with the first pass's query still in force. Its sorted list
        // expects all four names again, so picking a sort order must also lift the narrowing to
        // the two Books items.
        for (const Field& field : fields) {
            const QString name = QLatin1String(field.field);
            chooseEntry(f.Combo3, entryOf(f.Combo3, field));
            QCOMPARE(f.sortField(), name);
            QCOMPARE(listNames(f), field.sorted);
            QCOMPARE(f.Label23->text(), t.app().text(field.text));

            chooseEntry(f.Combo4, entryOf(f.Combo4, field));
            chooseEntry(f.Combo5, f.Combo5->findText(QStringLiteral("=")));
            typeInto(f.Text36, QLatin1String(field.value));
            QTest::mouseClick(f.Command19, Qt::LeftButton);
            QCOMPARE(f.queryField(), name);
            QCOMPARE(listNames(f), field.selected);
            QCOMPARE(f.Text1->text(), field.selected.first());
            QCOMPARE(int(t.app().state().InventoryQueryActive), 1);
        }
        // Checked after both passes: neither the sorts nor the queries may have raised a dialog.
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{});
    }

    // The query's pattern match reads in the shop's language, the entry the list starts on,
    // and still matches by pattern when run.
    void patternQueryInEveryLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("word");
        QTest::newRow("English Default") << QStringLiteral("English Default") << QStringLiteral("Like");
        QTest::newRow("English") << QStringLiteral("English") << QStringLiteral("Like");
        QTest::newRow("French") << QStringLiteral("French") << QStringLiteral("Comme");
        QTest::newRow("German") << QStringLiteral("German") << QStringLiteral("Wie");
        QTest::newRow("Italian") << QStringLiteral("Italian") << QStringLiteral("Come");
        QTest::newRow("Portuguese") << QStringLiteral("Portuguese") << QStringLiteral("Como");
        QTest::newRow("Spanish") << QStringLiteral("Spanish") << QStringLiteral("Como");
    }
    void patternQueryInEveryLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, word);
        TestApp t;
        prepareShop(t, QStringLiteral("."), QStringLiteral("###,##0.00"), language);
        stock(t);
        Form60& f = openInventory(t);
        QCOMPARE(f.Combo5->currentText(), word);
        // The pattern match is the last entry of the operator list, and the window opens with it
        // already chosen.
        QCOMPARE(f.Combo5->currentIndex(), f.Combo5->count() - 1);
        // Found by the field name held as the entry's data, which works whatever language the
        // visible text is in.
        chooseEntry(f.Combo4, f.Combo4->findData(QStringLiteral("Item")));
        typeInto(f.Text36, QStringLiteral("ab*"));
        QTest::mouseClick(f.Command19, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{});
        // The pattern ab* matches without regard to case. No sort was chosen, so the opening group
        // order holds: abbey from Group 1 comes before Abacus from Group 2.
        QCOMPARE(listNames(f), (QStringList{QStringLiteral("abbey"), QStringLiteral("Abacus")}));
        QCOMPARE(int(t.app().state().InventoryQueryActive), 1);
    }

    // The four sort buttons give their orders in one press; the preset lists still order
    // by the field chosen in the sort chooser.
    void sortButtons_data()
    {
        // Object name of the button, looked up with findChild in the test.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("caption");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("Item Sort") << "Command12" << 645
                                   << QStringList{QStringLiteral("Abacus"), QStringLiteral("abbey"), QStringLiteral("Bolt"), QStringLiteral("O'Brien")};
        QTest::newRow("Supplier Sort") << "Command3" << 638
                                       << QStringList{QStringLiteral("Abacus"), QStringLiteral("abbey"), QStringLiteral("Bolt"), QStringLiteral("O'Brien")};
        QTest::newRow("Stock No Sort") << "Command11" << 643
                                       << QStringList{QStringLiteral("Abacus"), QStringLiteral("Bolt"), QStringLiteral("abbey"), QStringLiteral("O'Brien")};
        QTest::newRow("Group Sort") << "Command1" << 641
                                    << QStringList{QStringLiteral("abbey"), QStringLiteral("O'Brien"), QStringLiteral("Abacus"), QStringLiteral("Bolt")};
    }
    void sortButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, caption);
        QFETCH(QStringList, names);
        TestApp t;
        prepareShop(t);
        stock(t);
        Form60& f = openInventory(t);
        // The cost order (abbey, O'Brien, Bolt, Abacus) differs from all four expected orders, so
        // a press that did nothing would fail.
        f.applySort(Form60::Sort::Cost); // another order first, so that the press shows
        auto* b = f.findChild<QPushButton*>(button);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(listNames(f), names);
        QCOMPARE(f.Label23->text(), t.app().text(caption));
        QCOMPARE(f.Text1->text(), names.first());
        // Neither applySort nor the button touches the field behind the preset lists, so it is
        // still the Group the window opened with.
        QCOMPARE(f.sortField(), QStringLiteral("Group"));
    }

    // The preset lists, ordered by the chosen sort field, then the name.
    void presetLists()
    {
        TestApp t;
        prepareShop(t);
        stock(t);
        Form60& f = openInventory(t);
        // Sets the preset lists' sort field to the name before the lists are pressed.
        const int i = f.Combo3->findText(t.app().text(645));
        f.Combo3->setCurrentIndex(i);
        emit f.Combo3->activated(i);

        QTest::mouseClick(f.Command4, Qt::LeftButton);
        // Bolt has 5 in stock against a level of 5. The others hold more than their levels: 10
        // against 3, 1 against 0 and 20 against 2.
        QCOMPARE(listNames(f), (QStringList{QStringLiteral("Bolt")})); // stock equal to its minimum counts
        QCOMPARE(int(t.app().state().InventoryListMode), 5);
        QTest::mouseClick(f.Command22, Qt::LeftButton);
        QCOMPARE(listNames(f), (QStringList{QStringLiteral("abbey")}));
        // Bolt is the only item stored with UseSpecialB set.
        f.Combo6->setCurrentIndex(1); // price B
        QTest::mouseClick(f.Command5, Qt::LeftButton);
        QCOMPARE(listNames(f), (QStringList{QStringLiteral("Bolt")}));
        f.Combo6->setCurrentIndex(3); // the special level has no list
        QTest::mouseClick(f.Command5, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers().last(), 1285);
        // The refused request leaves the whole stock listed, not Bolt alone from the press before.
        QCOMPARE(listNames(f).size(), 4);

        // The answer must be queued before the click, because the question is asked while the
        // click is handled. Yes lists the items flagged in YN3, which is abbey alone.
        t.dialogs().answers.enqueue(Answer::Yes);
        QTest::mouseClick(f.Command21, Qt::LeftButton);
        QCOMPARE(listNames(f), (QStringList{QStringLiteral("abbey")}));
        // No compares levels with counts instead. Only abbey's reorder level of 10 reaches its
        // count of 10; Bolt has 1 against 5, Abacus 0 against 1 and O'Brien 4 against 20.
        t.dialogs().answers.enqueue(Answer::No);
        QTest::mouseClick(f.Command21, Qt::LeftButton);
        QCOMPARE(listNames(f), (QStringList{QStringLiteral("abbey")})); // reorder level >= stock
        // An empty reorder list says so and resets the list.
        t.db(DataFile::Stock).exec(QStringLiteral("UPDATE \"Inventory\" SET \"YN3\" = 0"));
        // Yes is needed again here: with the flags cleared it finds nothing, while No would still
        // find abbey by its levels.
        t.dialogs().answers.enqueue(Answer::Yes);
        QTest::mouseClick(f.Command21, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers().last(), 1353);
        QVERIFY(f.reorderListEmpty);
        QCOMPARE(listNames(f).size(), 4);
        // The reset goes back to the group caption, although the name order was picked in the
        // chooser earlier.
        QCOMPARE(f.Label23->text(), t.app().text(641));
    }

    // Run Query: the typed value is always a bound value; a number field takes only a
    // number under the decimal symbol, and a refused value leaves no query active.
    void queries_data()
    {
        QTest::addColumn<QString>("symbol");
        // Text numbers: order picks the entry in the sort chooser, field the one in the query's
        // field chooser.
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("names");
        // The number of the dialog expected when the query is refused, or 0 when it must run. For
        // a refused row the names column is left empty and not compared.
        QTest::addColumn<int>("message");
        QTest::newRow("cost above") << "." << 624 << 624 << ">" << "10" << QStringList{QStringLiteral("Bolt"), QStringLiteral("Abacus")} << 0;
        // The limit of 8.5 leaves out O'Brien at 8 and keeps Bolt at 12 and Abacus at 30.
        QTest::newRow("cost above, comma") << "," << 624 << 624 << ">" << "8,5" << QStringList{QStringLiteral("Bolt"), QStringLiteral("Abacus")} << 0;
        QTest::newRow("point under comma") << "," << 624 << 624 << ">" << "8.5" << QStringList{} << 2340;
        QTest::newRow("cost not a number") << "." << 624 << 624 << ">" << "abc" << QStringList{} << 2340;
        QTest::newRow("apostrophe") << "." << 624 << 645 << "=" << "O'Brien" << QStringList{QStringLiteral("O'Brien")} << 0;
        // In cost order abbey at 2 comes before Abacus at 30, the reverse of their name order.
        QTest::newRow("like") << "." << 624 << 645 << "Like" << "ab*" << QStringList{QStringLiteral("abbey"), QStringLiteral("Abacus")} << 0;
        QTest::newRow("empty value") << "." << 624 << 645 << "=" << "" << QStringList{} << 1277;
        // A narrowed list keeps the chosen order, names compared without regard to case.
        const QStringList all{QStringLiteral("Abacus"), QStringLiteral("abbey"), QStringLiteral("Bolt"), QStringLiteral("O'Brien")};
        // Every name holds a b in one case or the other, so the pattern passes all four items and
        // the row tests the order alone.
        QTest::newRow("like, name order") << "." << 645 << 645 << "Like" << "*b*" << all << 0;
        // The same four matches, now Group 1 before Group 2 and by name within each group.
        QTest::newRow("like, group order") << "." << 641 << 645 << "Like" << "*b*"
                                           << QStringList{QStringLiteral("abbey"), QStringLiteral("O'Brien"), QStringLiteral("Abacus"), QStringLiteral("Bolt")} << 0;
    }
    void queries()
    {
        QFETCH(QString, symbol);
        QFETCH(int, order);
        QFETCH(int, field);
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QStringList, names);
        QFETCH(int, message);
        TestApp t;
        prepareShop(t, symbol);
        stock(t);
        Form60& f = openInventory(t);
        const int c = f.Combo3->findText(t.app().text(order));
        // No activated signal is sent here, unlike in sortOrders: the entry is only set, and the
        // query's list must still come out in that order.
        f.Combo3->setCurrentIndex(c);
        f.Combo4->setCurrentIndex(f.Combo4->findText(t.app().text(field)));
        f.Combo5->setCurrentIndex(f.Combo5->findText(op));
        // For the empty value nothing is typed, so the button is clicked directly. The other
        // branch depends on typing to make the button the default before Enter is pressed.
        if (value.isEmpty()) {
            QTest::mouseClick(f.Command19, Qt::LeftButton);
        } else {
            typeInto(f.Text36, value);
            QVERIFY(f.Command19->isDefault()); // typing a value makes Enter run the query
            QTest::keyClick(f.Text36, Qt::Key_Return);
        }
        if (message) {
            QCOMPARE(t.dialogs().messageNumbers(), QList<int>{message});
            QCOMPARE(int(t.app().state().InventoryQueryActive), 0);
            // A refused query must leave the window on its group caption with the whole stock
            // listed.
            QCOMPARE(f.Label23->text(), t.app().text(641));
            QCOMPARE(listNames(f).size(), 4);
            return;
        }
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{});
        QCOMPARE(listNames(f), names);
        QCOMPARE(int(t.app().state().InventoryQueryActive), 1);
        QCOMPARE(f.Label23->text(), t.app().text(787));
        // Pressing a preset list ends the query, so the active mark must drop back to 0.
        QTest::mouseClick(f.Command4, Qt::LeftButton);
        QCOMPARE(int(t.app().state().InventoryQueryActive), 0);
    }

    // Every order of the sort chooser sorts by its field without regard to case (numbers
    // as numbers), then by the name without regard to case, then in the order the items
    // were added; the whole stock and a query's list alike, however SQLite reads them.
    void everyOrderBreaksTiesAlike_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("rows");
        // The four birch or 9 rows come first: r3 for its name apple, then r1, r2 and r4, whose
        // names tie but for case and so keep the order of adding. Then come the cedar or 10 rows,
        // with banana (r6) before Zebra (r5).
        const QStringList byField{QStringLiteral("r3"), QStringLiteral("r1"), QStringLiteral("r2"),
                                  QStringLiteral("r4"), QStringLiteral("r6"), QStringLiteral("r5")};
        for (const char* field : {"BarcodeNo", "Category", "LongDescript", "StockNo", "Supplier", "Group", "Cost", "PriceCat",
                                  "Reorder", "StockCount", "LowStockAlarm", "StockValue"})
            QTest::newRow(field) << QString::fromLatin1(field) << byField;
        // By name alone apple is followed by banana, so r6 moves up to second place; the three
        // widgets still follow the order in which they were added.
        QTest::newRow("Item") << QStringLiteral("Item")
                              << QStringList{QStringLiteral("r3"), QStringLiteral("r6"), QStringLiteral("r1"),
                                             QStringLiteral("r2"), QStringLiteral("r4"), QStringLiteral("r5")};
    }
    void everyOrderBreaksTiesAlike()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, rows);
        TestApp t;
        prepareShop(t);
        // Each text field holds the first value or the second in another case, each number
        // field 9 or 10; the names tie among the first four but for case.
        struct Row
        {
            const char* name;
            const char* text;
            double number;
        };
        // The numbers 9 and 10 catch a sort by text, which would put 10 first. The text BIRCH
        // catches a case-sensitive sort, which would move r2 to the front.
        const Row added[] = {{"widget", "Birch", 9},  {"Widget", "BIRCH", 9}, {"apple", "birch", 9},
                             {"Widget", "Birch", 9},  {"Zebra", "cedar", 10}, {"banana", "Cedar", 10}};
        // The names repeat, so the running number goes into Notes as r1 to r6 and serves to tell
        // the rows apart.
        int n = 0;
        for (const Row& r : added) {
            QVariantMap item{{QStringLiteral("Item"), QLatin1String(r.name)},
                             {QStringLiteral("Notes"), QStringLiteral("r%1").arg(++n)}};
            for (const char* text : {"Group", "BarcodeNo", "StockNo", "LongDescript", "Category", "Supplier"})
                item.insert(QLatin1String(text), QLatin1String(r.text));
            for (const char* number : {"Cost", "PriceCat", "Reorder", "StockCount", "LowStockAlarm", "StockValue"})
                item.insert(QLatin1String(number), r.number);
            t.addItem(item);
        }
        Form60& f = openInventory(t);
        // Reads Notes instead of the name and leaves the recordset past its last row. Each call
        // starts with MoveFirst, so it can be used again after the query.
        const auto listed = [&f] {
            QStringList notes;
            Recordset& rs = *f.list();
            for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext())
                notes << rs.field(QStringLiteral("Notes")).toString();
            return notes;
        };
        chooseEntry(f.Combo3, f.Combo3->findData(field));
        QCOMPARE(f.sortField(), field);
        QCOMPARE(listed(), rows);

        // A query that every item passes, listed in the chosen order.
        chooseEntry(f.Combo4, f.Combo4->findText(t.app().text(624)));
        // Every cost is 9 or 10, so the condition of at least 0 keeps all six rows. The result
        // must match the unfiltered list exactly.
        chooseEntry(f.Combo5, f.Combo5->findText(QStringLiteral(">=")));
        typeInto(f.Text36, QStringLiteral("0"));
        QTest::keyClick(f.Text36, Qt::Key_Return);
        QCOMPARE(int(t.app().state().InventoryQueryActive), 1);
        QCOMPARE(listed(), rows);
    }

    // Find: the field list, the values of the chosen field, and the type-ahead box.
    void findByTypeAhead()
    {
        TestApp t;
        prepareShop(t);
        stock(t);
        Form60& f = openInventory(t);
        QTest::mouseClick(f.Command25, Qt::LeftButton);
        QCOMPARE(f.List2->count(), 4);
        QCOMPARE(f.List2->item(0)->text(), QStringLiteral("Abacus"));
        typeInto(f.Text14, QStringLiteral("ab"));
        // Both Abacus and abbey begin with ab. The first in the list is selected, and the window
        // moves to that item at once.
        QCOMPARE(f.List2->currentItem()->text(), QStringLiteral("Abacus"));
        QCOMPARE(f.Text1->text(), QStringLiteral("Abacus"));
        QCOMPARE(f.Label23->text(), t.app().text(1087));
        // No name begins with x, so the window must stay on the item it last found.
        typeInto(f.Text14, QStringLiteral("x"));
        QCOMPARE(f.Text1->text(), QStringLiteral("Abacus"));
    }

    // The grid holds flag 1 while shown; an edit is written into its record; the stock
    // value and prices cannot be edited; hiding it shows the grid's row.
    void gridEditsUnderFlag1()
    {
        TestApp t;
        prepareShop(t);
        // Switched on before the window opens, so that showing the grid can be seen to take flag 1
        // and hiding it to give it back.
        qvtest::switchInterlockOn(t.app());
        stock(t);
        Form60& f = openInventory(t);
        // The same button shows the grid and, on the second press below, hides it.
        QTest::mouseClick(f.Command24, Qt::LeftButton);
        QVERIFY(holdsFlag1(t));
        QVERIFY(f.DBGrid1->isVisible());
        QVERIFY(!f.AddNew->isEnabled());
        QAbstractItemModel* m = f.DBGrid1->model();
        QVERIFY(f.DBGrid1->isColumnHidden(40));
        QVERIFY(!(m->flags(m->index(0, 12)) & Qt::ItemIsEditable));
        // The operator edits two cells of the second row from the keyboard.
        editCell(f, 1, 7, QStringLiteral("Tools"));
        // Both edits are in row 1, which is O'Brien in group order. Column 7 ends up in Category
        // and column 9 in StockCount, as the stored row shows below.
        editCell(f, 1, 9, QStringLiteral("7"));
        // Puts the grid on O'Brien's row, so that the window has a row other than the first to
        // show once the grid is hidden.
        f.DBGrid1->setCurrentIndex(m->index(1, 3));
        QTest::mouseClick(f.Command24, Qt::LeftButton);
        QVERIFY(!holdsFlag1(t));
        QCOMPARE(f.Text1->text(), QStringLiteral("O'Brien"));
        const QVariantMap r = t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("\"Item\" = ?"), {QStringLiteral("O'Brien")});
        QCOMPARE(r.value("Category").toString(), QStringLiteral("Tools"));
        QCOMPARE(r.value("StockCount").toDouble(), 7.0);
        QVERIFY(f.AddNew->isEnabled());
    }


    // A number cell that holds a number opens with it written as the shop writes it, and a
    // number typed over it is read under the decimal symbol: "7,25" under "," is 7.25.
    void gridEditsANumberUnderTheDecimalSymbol_data()
    {
        qvtest::bothDecimalSymbols();
    }
    void gridEditsANumberUnderTheDecimalSymbol()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepareShop(t, symbol);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("First")}, {QStringLiteral("Group"), QStringLiteral("Group 1")}});
        // The row id is kept so that the stored record can be fetched without going through the
        // list. Both items share a group, so their names decide and Second is row 1.
        const qint64 id = t.addItem({{QStringLiteral("Item"), QStringLiteral("Second")}, {QStringLiteral("Group"), QStringLiteral("Group 1")},
                                     {QStringLiteral("Reorder"), 2.5}});
        Form60& f = openInventory(t);
        QTest::mouseClick(f.Command24, Qt::LeftButton);
        QAbstractItemModel* m = f.DBGrid1->model();
        QCOMPARE(m->index(1, 3).data().toString(), QStringLiteral("Second"));
        // The stored 2.5 must open as 2,5 under the comma, since that is the form the typed number
        // is read in.
        QCOMPARE(m->index(1, 11).data(Qt::EditRole).toString(), QStringLiteral("2") + symbol + QStringLiteral("5"));
        editCell(f, 1, 11, QStringLiteral("7") + symbol + QStringLiteral("25"));
        QTest::mouseClick(f.Command24, Qt::LeftButton);
        QCOMPARE(t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("rowid = ?"), {id}).value("Reorder").toDouble(), 7.25);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{});
    }

    // The grid stores what the window's boxes would: the name, category, script, notes and
    // user texts lose the characters those boxes refuse, and a number typed into a number
    // cell that held nothing is stored as a number, read under the decimal symbol.
    void gridStoresWhatTheBoxesWould_data()
    {
        qvtest::bothDecimalSymbols();
    }
    void gridStoresWhatTheBoxesWould()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepareShop(t, symbol);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("First")}, {QStringLiteral("Group"), QStringLiteral("Group 1")}});
        // Reorder and Unit are stored as nulls on purpose, so the cells have no earlier value
        // whose type could be carried over.
        const qint64 id = t.addItem({{QStringLiteral("Item"), QStringLiteral("Second")}, {QStringLiteral("Group"), QStringLiteral("Group 1")},
                                     {QStringLiteral("Reorder"), QVariant()}, {QStringLiteral("Unit"), QVariant()}});
        Form60& f = openInventory(t);
        QTest::mouseClick(f.Command24, Qt::LeftButton);
        // The apostrophe, the quotes and the bar are dropped, but the spaces on both sides of the
        // bar stay, which explains the two spaces in the expected name. The new name still sorts
        // after First, so the item remains in row 1 for the next edits.
        editCell(f, 1, 3, QStringLiteral("Tom's \"Best\" | Bolt"));
        editCell(f, 1, 7, QStringLiteral("A|B'C"));
        editCell(f, 1, 5, QStringLiteral("6'|")); // the unit box refuses nothing
        editCell(f, 1, 11, QStringLiteral("12") + symbol + QStringLiteral("5"));
        QTest::mouseClick(f.Command24, Qt::LeftButton);
        const QVariantMap r = t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("rowid = ?"), {id});
        QCOMPARE(r.value("Item").toString(), QStringLiteral("Toms Best  Bolt"));
        QCOMPARE(r.value("Category").toString(), QStringLiteral("ABC"));
        QCOMPARE(r.value("Unit").toString(), QStringLiteral("6'|"));
        // Stored as a number, in SQLite's words for a stored value's kind.
        Database& stock = t.db(DataFile::Stock);
        // Both databases are made to answer with the same word. On PostgreSQL the three fractional
        // types are folded into real, and null is tested first because pg_typeof reports the
        // column's type even for a null.
        const QString kindOfValue = stock.onServer()
            ? QStringLiteral("SELECT CASE WHEN \"Reorder\" IS NULL THEN 'null' WHEN pg_typeof(\"Reorder\") IN "
                             "('double precision'::regtype, 'real'::regtype, 'numeric'::regtype) THEN 'real' "
                             "ELSE pg_typeof(\"Reorder\")::text END FROM \"Inventory\" WHERE rowid = ?")
            : QStringLiteral("SELECT typeof(\"Reorder\") FROM \"Inventory\" WHERE rowid = ?");
        QCOMPARE(stock.scalar(kindOfValue, {id}).toString(), QStringLiteral("real"));
        QCOMPARE(r.value("Reorder").toDouble(), 12.5);
    }

    // The whole-inventory price update: every item with a cost is priced from its profits
    // and rates in double precision; an item without a cost is passed over and reported.
    void priceUpdate()
    {
        TestApp t;
        prepareShop(t);
        // Cost 10 with a margin of 50 percent gives 15. The two tax rates are added, 12 + 3 = 15
        // percent, giving 17.25; applied one after the other they would give about 17.30. The null
        // second margin counts as zero, so that price stays at 10, and the special margin of 10
        // percent gives 11.
        const qint64 a = t.addItem({{QStringLiteral("Item"), QStringLiteral("A")}, {QStringLiteral("Cost"), 10.0},
                                    {QStringLiteral("Margin"), 50.0}, {QStringLiteral("TaxRate"), 12.0},
                                    {QStringLiteral("Tax2Rate"), 3.0}, {QStringLiteral("MarginB"), QVariant()},
                                    {QStringLiteral("SpecMargin"), 10.0}});
        // Has no cost, so its price of 4 must survive the update untouched.
        const qint64 b = t.addItem({{QStringLiteral("Item"), QStringLiteral("B")}, {QStringLiteral("Cost"), QVariant()},
                                    {QStringLiteral("PriceExclTax"), 4.0}});
        // Has no margin, so its price equals its cost. A cost of 0.1 shows the precision: passed
        // through single precision it would come back slightly off and fail the comparison.
        const qint64 c = t.addItem({{QStringLiteral("Item"), QStringLiteral("C")}, {QStringLiteral("Cost"), 0.1}});
        t.dialogs().answers.enqueue(Answer::No);
        UpdateInventoryDatabase(t.app());
        // After a No the question is the only dialog, and no price has been written.
        QCOMPARE(t.dialogs().calls.size(), 1);
        QCOMPARE(t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("rowid = ?"), {a}).value("PriceExclTax").toDouble(), 0.0);

        // No answer is queued this time, and the update goes ahead.
        UpdateInventoryDatabase(t.app());
        const QVariantMap ra = t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("rowid = ?"), {a});
        QCOMPARE(ra.value("PriceExclTax").toDouble(), 15.0);
        QCOMPARE(ra.value("PriceInclTax").toDouble(), 17.25);
        QCOMPARE(ra.value("PriceExclTaxB").toDouble(), 10.0);
        QCOMPARE(ra.value("SpecExcl").toDouble(), 11.0);
        QCOMPARE(t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("rowid = ?"), {b}).value("PriceExclTax").toDouble(), 4.0);
        QCOMPARE(t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("rowid = ?"), {c}).value("PriceExclTax").toDouble(), 0.1);
        const QString said = t.dialogs().calls.last().message.text;
        // A and C are the two updated records, and the 1 in the second text counts B, which was
        // passed over.
        QVERIFY2(said.startsWith(QStringLiteral("2 records updated.")), qPrintable(said));
        QVERIFY(said.contains(t.app().text(2344).arg(1)));
    }
};

// The moc include that follows is needed because the class with Q_OBJECT is declared in a source
// file; without it the class's meta-object code would not be built in.
QV_TEST(InventoryListsTest)
#include "InventoryListsTest.moc"
