#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "support/TestRegistry.h"
#include "TouchLogicFixture.h"

#include <QSqlQuery>
#include <QTest>

using namespace qv;
using namespace qvtest;

class ItemQueryLogicTest : public QObject
{
    Q_OBJECT

    // A small inventory with the awkward values an order meets: names that differ in
    // case, equal and missing sort values, an empty group title and a record with none.
    static void addMixedInventory(TestApp& t)
    {
        const auto add = [&](const QVariant& group, const QString& item, const QVariant& stockNo, const QVariant& category) {
            t.addItem({{QStringLiteral("Group"), group},
                       {QStringLiteral("Item"), item},
                       {QStringLiteral("StockNo"), stockNo},
                       {QStringLiteral("Category"), category}});
        };
        const QVariant none;
        add(none, QStringLiteral("orphan"), QStringLiteral("9"), none);
        add(QString(), QStringLiteral("untitled"), none, QStringLiteral("x"));
        add(QStringLiteral("Bakery"), QStringLiteral("bun"), QStringLiteral("3"), QStringLiteral("b"));
        add(QStringLiteral("bakery"), QStringLiteral("Bagel"), QStringLiteral("3"), none);
        add(QStringLiteral("Bakery"), QStringLiteral("loaf"), none, QString());
        add(QStringLiteral("Dairy"), QStringLiteral("milk"), QStringLiteral("1"), QStringLiteral("a"));
        add(QStringLiteral("Dairy"), QStringLiteral("Cheese"), QStringLiteral("2"), QStringLiteral("a"));
        add(QStringLiteral("Dairy"), QStringLiteral("butter"), QStringLiteral("2"), none);
        add(QStringLiteral("Dairy"), QStringLiteral("cream"), none, QStringLiteral("c"));
        add(QStringLiteral("Fruit"), QStringLiteral("apple"), QStringLiteral("5"), QStringLiteral("f"));
        add(QStringLiteral("Fruit"), QStringLiteral("Apple"), QStringLiteral("5"), QStringLiteral("F"));
        add(QStringLiteral("Fruit"), QStringLiteral("pear"), QStringLiteral("4"), none);
    }

    static QList<qint64> wholeTableOrder(TestApp& t, const ItemQuery& query)
    {
        QList<qint64> ids;
        QSqlQuery q = t.db(DataFile::Stock).exec(QStringLiteral("SELECT rowid FROM Inventory ORDER BY ") + query.orderBy());
        while (q.next())
            ids << q.value(0).toLongLong();
        return ids;
    }

private slots:
    void sortSettings_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("orderBy");

        QTest::newRow("defaults") << "Item" << "ASC" << R"("Group", "Item", rowid)";
        QTest::newRow("stored spelling") << "Barcodeno" << "desc" << R"("Group", "BarcodeNo" DESC, "Item", rowid)";
        QTest::newRow("long description") << "LONGDESCRIPT" << " DESC " << R"("Group", "LongDescript" DESC, "Item", rowid)";
        QTest::newRow("not offered") << "Cost" << "ASC" << R"("Group", "Item", rowid)";
        QTest::newRow("injected field") << "StockNo; DROP TABLE Inventory" << "ASC" << R"("Group", "Item", rowid)";
        QTest::newRow("injected direction") << "Supplier" << "DESC, (SELECT 1)" << R"("Group", "Supplier" ASC, "Item", rowid)";
        QTest::newRow("empty") << "" << "" << R"("Group", "Item", rowid)";
    }

    // The sort field and direction come from the settings but only as one of the offered
    // fields and ASC/DESC, quoted; anything else sorts by name, ascending.
    void sortSettings()
    {
        QFETCH(QString, field);
        QFETCH(QString, direction);
        QFETCH(QString, orderBy);
        TestApp t;
        prepareSaleScreen(t);
        addItems(t, QStringLiteral("G"), 3, QStringLiteral("g"));
        t.app().settings().setValue(QStringLiteral("TouchItemSortField"), field);
        t.app().settings().setValue(QStringLiteral("TouchItemSortDirection"), direction);
        ItemQuery query(t.app());
        query.open(QStringLiteral("G"));
        QCOMPARE(query.orderBy(), orderBy);
        QCOMPARE(query.groupSize(), 3);
        QCOMPARE(t.db(DataFile::Stock).scalar(QStringLiteral("SELECT COUNT(*) FROM Inventory")).toInt(), 3);
    }

    // In the order by name a group's list comes from the group-and-name index as it
    // stands, without a sort of the group (which a page load would pay for every record).
    void nameOrderReadsTheIndexWithoutASort()
    {
        TestApp t;
        prepareSaleScreen(t);
        addItems(t, QStringLiteral("G"), 3, QStringLiteral("g"));
        ItemQuery query(t.app());
        query.open(QStringLiteral("G"));
        QSqlQuery plan = t.db(DataFile::Stock).exec(
            QStringLiteral("EXPLAIN QUERY PLAN SELECT rowid FROM Inventory WHERE \"Group\" = ? ORDER BY %1").arg(query.orderBy()),
            {QStringLiteral("G")});
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        QVERIFY2(!steps.join(QLatin1Char('\n')).contains(QLatin1String("TEMP B-TREE")), qPrintable(steps.join(QLatin1Char('\n'))));
    }

    // A long group is listed a part at a time as the cursor walks it. Records another
    // station adds or removes beyond the part read meanwhile are listed as they are then:
    // the walk meets every record of the group once, in the order of the full query.
    void aLongGroupWalksWholeWhileChanged_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("after"); // the first record of the next group
        QTest::newRow("by name") << "Item" << "ASC" << "o001";
        QTest::newRow("stock number down") << "StockNo" << "DESC" << "o005";
    }
    void aLongGroupWalksWholeWhileChanged()
    {
        QFETCH(QString, field);
        QFETCH(QString, direction);
        QFETCH(QString, after);
        TestApp t;
        prepareSaleScreen(t);
        addItems(t, QStringLiteral("Other"), 5, QStringLiteral("o"));
        addItems(t, QStringLiteral("Long"), 300, QStringLiteral("i"));
        addItems(t, QStringLiteral("Z"), 5, QStringLiteral("z"));
        t.app().settings().setValue(QStringLiteral("TouchItemSortField"), field);
        t.app().settings().setValue(QStringLiteral("TouchItemSortDirection"), direction);
        ItemQuery query(t.app());
        query.open(QStringLiteral("Long"));
        Database& db = t.db(DataFile::Stock);
        const auto groupOrder = [&] {
            QList<qint64> ids;
            QSqlQuery q = db.exec(QStringLiteral("SELECT rowid FROM Inventory WHERE \"Group\" = 'Long' ORDER BY ") + query.orderBy());
            while (q.next())
                ids << q.value(0).toLongLong();
            return ids;
        };
        const QList<qint64> before = groupOrder();

        QList<qint64> walked;
        while (walked.size() < 150) {
            QVERIFY(query.inGroup());
            walked << query.currentRowId();
            QVERIFY(query.moveNext());
        }
        db.exec(QStringLiteral("DELETE FROM Inventory WHERE rowid = ?"), {before.at(270)});
        const QVariantMap twin = t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("rowid = ?"), {before.at(290)});
        t.addItem({{QStringLiteral("Group"), QStringLiteral("Long")},
                   {QStringLiteral("Item"), twin.value(QStringLiteral("Item"))},
                   {QStringLiteral("StockNo"), twin.value(QStringLiteral("StockNo"))}});
        while (query.inGroup()) {
            walked << query.currentRowId();
            QVERIFY(query.moveNext());
        }
        QCOMPARE(walked, groupOrder());
        QCOMPARE(query.groupSize(), 300);
        // Past the group's end the cursor stands on the next group's first record.
        QCOMPARE(query.field(QStringLiteral("Item")).toString(), after);
    }

    // Stock number descending: equal stock numbers keep item-name order.
    void stockNumbersDescending()
    {
        TestApp t;
        prepareSaleScreen(t);
        t.app().settings().setValue(QStringLiteral("TouchItemSortField"), QStringLiteral("StockNo"));
        t.app().settings().setValue(QStringLiteral("TouchItemSortDirection"), QStringLiteral("DESC"));
        for (const auto& [item, stockNo] : {std::pair{"delta", "20"}, {"alpha", "10"}, {"charlie", "30"}, {"bravo", "20"}})
            t.addItem({{QStringLiteral("Item"), QString::fromUtf8(item)},
                       {QStringLiteral("StockNo"), QString::fromUtf8(stockNo)},
                       {QStringLiteral("Group"), QStringLiteral("G")}});
        TouchLogic screen(t.app(), 24);
        pressGroup(t.app(), screen, QStringLiteral("G"));
        QCOMPARE(screen.panel.shown(), (QStringList{"charlie", "bravo", "delta", "alpha"}));
    }

    // The hidden boxes follow the price level; the Special level keeps the use-special
    // flag of the level used before, an unknown level changes nothing.
    void priceLevelBinding()
    {
        TestApp t;
        prepareSaleScreen(t);
        ItemQuery q(t.app());
        const auto boxes = [&] {
            return QStringList{q.boundField(QStringLiteral("Text95")), q.boundField(QStringLiteral("Text93")),
                               q.boundField(QStringLiteral("Text81")), q.boundField(QStringLiteral("Text810")),
                               q.boundField(QStringLiteral("Check1"))};
        };
        for (PriceLevel level : {PriceLevel::A, PriceLevel::B, PriceLevel::C}) {
            q.bindPriceBoxes(level);
            q.bindUseSpecial(level);
        }
        QCOMPARE(boxes(), (QStringList{"PriceExclTaxC", "PriceInclTaxC", "TaxRateC", "Tax2RateC", "UseSpecialC"}));
        q.bindPriceBoxes(PriceLevel::Special);
        q.bindUseSpecial(PriceLevel::Special);
        QCOMPARE(boxes(), (QStringList{"SpecExcl", "SpecIncl", "TaxRateS", "Tax2RateS", "UseSpecialC"}));
        q.bindPriceBoxes(PriceLevel::Other);
        q.bindUseSpecial(PriceLevel::Other);
        QCOMPARE(boxes(), (QStringList{"SpecExcl", "SpecIncl", "TaxRateS", "Tax2RateS", "UseSpecialC"}));
        q.bindPriceBoxes(PriceLevel::A);
        q.bindUseSpecial(PriceLevel::A);
        QCOMPARE(boxes(), (QStringList{"PriceExclTax", "PriceInclTax", "TaxRate", "Tax2Rate", "UseSpecial"}));

        q.bindItemNumber(true);
        QCOMPARE(q.boundField(QStringLiteral("Text96")), QStringLiteral("StockNo"));
        q.bindItemNumber(false);
        QCOMPARE(q.boundField(QStringLiteral("Text96")), QStringLiteral("BarcodeNo"));

        QCOMPARE(priceLevelOf(t.app(), QStringLiteral("Price B")), PriceLevel::B);
        QCOMPARE(priceLevelOf(t.app(), QStringLiteral("Special")), PriceLevel::Special);
        QCOMPARE(priceLevelOf(t.app(), QStringLiteral("price b")), PriceLevel::Other);
        QCOMPARE(priceLevelOf(t.app(), QString()), PriceLevel::Other);
    }

    void cursorLikeTheWholeTable_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("group");

        QTest::newRow("by name") << "Item" << "ASC" << "Dairy";
        QTest::newRow("stock number down") << "StockNo" << "DESC" << "Dairy";
        QTest::newRow("category up") << "Category" << "ASC" << "bakery";
        QTest::newRow("category down, last group") << "Category" << "DESC" << "Fruit";
        QTest::newRow("empty title") << "StockNo" << "ASC" << "";
        QTest::newRow("no such group") << "Item" << "ASC" << "Cellar";
    }

    // Only the group's records are read, yet from any record (placed by a find) the cursor
    // steps through the whole table in the order the full query gives, meets its ends and
    // refuses to move beyond them.
    void cursorLikeTheWholeTable()
    {
        QFETCH(QString, field);
        QFETCH(QString, direction);
        QFETCH(QString, group);
        TestApp t;
        prepareSaleScreen(t);
        addMixedInventory(t);
        t.app().settings().setValue(QStringLiteral("TouchItemSortField"), field);
        t.app().settings().setValue(QStringLiteral("TouchItemSortDirection"), direction);
        ItemQuery query(t.app());
        query.open(group);
        const QList<qint64> order = wholeTableOrder(t, query);
        const int n = int(order.size());

        if (query.groupSize() == 0) {
            QCOMPARE(query.currentRowId(), order.first()); // where a fresh query stands
        } else {
            QVERIFY(query.inGroup());
            QCOMPARE(query.field(QStringLiteral("Group")).toString().toLower(), group.toLower());
        }

        for (int start = 0; start < n; ++start) {
            QVERIFY(query.moveToRecord(order[start]));
            QList<qint64> forward;
            while (query.moveNext() && query.hasRecord())
                forward << query.currentRowId();
            QCOMPARE(forward, order.mid(start + 1));
            QVERIFY(!query.hasRecord());
            QVERIFY(!query.moveNext()); // past the end: refused
            QVERIFY(query.movePrevious());
            QCOMPARE(query.currentRowId(), order.last());

            QVERIFY(query.moveToRecord(order[start]));
            QList<qint64> backward;
            while (query.movePrevious() && query.hasRecord())
                backward.prepend(query.currentRowId());
            QCOMPARE(backward, order.mid(0, start));
            QVERIFY(!query.movePrevious());
            QVERIFY(query.moveNext());
            QCOMPARE(query.currentRowId(), order.first());
        }
    }

    // Finding an item by name takes the first in view order, without regard to case, with
    // the name as a value; a miss keeps the cursor.
    void findFirstItem()
    {
        TestApp t;
        prepareSaleScreen(t);
        addMixedInventory(t);
        t.addItem({{QStringLiteral("Group"), QStringLiteral("Fruit")}, {QStringLiteral("Item"), QStringLiteral("O'Neill's jam")}});
        ItemQuery query(t.app());
        query.open(QStringLiteral("Fruit"));

        QVERIFY(query.findFirstItem(QStringLiteral("APPLE")));
        QVERIFY(query.inGroup());
        QCOMPARE(query.field(QStringLiteral("Category")).toString(), QStringLiteral("f")); // "apple" before "Apple" by row id
        QVERIFY(query.findFirstItem(QStringLiteral("o'neill's JAM")));
        QCOMPARE(query.field(QStringLiteral("Item")).toString(), QStringLiteral("O'Neill's jam"));
        QVERIFY(query.findFirstItem(QStringLiteral("cheese")));
        QVERIFY(!query.inGroup());
        QVERIFY(query.hasRecord());
        QCOMPARE(query.value(QStringLiteral("Text94")).toString(), QStringLiteral("Dairy"));
        QVERIFY(!query.findFirstItem(QStringLiteral("' OR 1=1 --")));
        QCOMPARE(query.field(QStringLiteral("Item")).toString(), QStringLiteral("Cheese"));
    }

    // A box reads the current record as it is now, not as it was when the cursor came.
    void boxesReadTheRecordAsItIsNow()
    {
        TestApp t;
        prepareSaleScreen(t);
        addItems(t, QStringLiteral("G"), 2, QStringLiteral("g"), {{QStringLiteral("StockCount"), 5}});
        ItemQuery query(t.app());
        query.open(QStringLiteral("G"));
        QCOMPARE(query.value(QStringLiteral("Text97")).toDouble(), 5.0);
        t.db(DataFile::Stock).exec(QStringLiteral("UPDATE Inventory SET StockCount = 4 WHERE Item = 'g001'"));
        QVERIFY(query.findFirstItem(QStringLiteral("g001")));
        QCOMPARE(query.value(QStringLiteral("Text97")).toDouble(), 4.0);
    }
};

QV_TEST(ItemQueryLogicTest)
#include "ItemQueryLogicTest.moc"
