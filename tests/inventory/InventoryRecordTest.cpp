/*
 * Checks the rules kept in InventoryRecord: the placeholder record, stock movements, lookups by
 * name and code, and the small rules for emptied boxes, typed characters, parent links, stock
 * control and button colours. Tests that need records build a new TestApp, add items, call the
 * function and read the stored rows back, so the file is judged and not only the returned result.
 * The others pass plain values and need no application. Row ids tie the steps together: addItem
 * returns them, moveStock takes them, and the lookups answer with them, or with -1 when nothing
 * matches.
 */
#include "core/data/Schema.h"
#include "inventory/InventoryRecord.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace qv;
using Event = InventoryRecord::StockEvent;
using Outcome = InventoryRecord::StockMove::Outcome;

// Lets the two enums be held in a QVariant, as the test columns need. The macro has to stand
// outside every namespace.
Q_DECLARE_METATYPE(InventoryRecord::StockEvent)
Q_DECLARE_METATYPE(InventoryRecord::StockMove::Outcome)

class InventoryRecordTest : public QObject
{
    Q_OBJECT

    static double stockOf(qvtest::TestApp& t, qint64 rowId)
    {
        // Reads the count from the file at each call. An empty count comes out as 0, so this alone
        // cannot tell it from a stored 0.
        return t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("rowid = ?"), {rowId})
            .value(QStringLiteral("StockCount"))
            .toDouble();
    }

private slots:
    void placeholderIsDummyInTheFirstGroupAndTakesTheTableDefaults_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::newRow("after a deletion") << QStringLiteral("Deleted: new record added");
        QTest::newRow("after emptying") << QStringLiteral("Inventory emptied");
    }
    void placeholderIsDummyInTheFirstGroupAndTakesTheTableDefaults()
    {
        QFETCH(QString, notes);
        qvtest::TestApp t;
        Database& stock = t.db(DataFile::Stock);
        const qint64 id = InventoryRecord::addPlaceholder(stock, QStringLiteral("Drinks"), notes);
        const QVariantMap row = t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("rowid = ?"), {id});
        QCOMPARE(row.value(QStringLiteral("Item")).toString(), QStringLiteral("Dummy"));
        QCOMPARE(row.value(QStringLiteral("Group")).toString(), QStringLiteral("Drinks"));
        QCOMPARE(row.value(QStringLiteral("BarcodeNo")).toString(), QStringLiteral("1"));
        QCOMPARE(row.value(QStringLiteral("Cost")).toDouble(), 1.0);
        QCOMPARE(row.value(QStringLiteral("Notes")).toString(), notes);
        // Everything else as a record added without it: counted stock of 0, category 1,
        // no flags, no prices.
        QCOMPARE(row.value(QStringLiteral("StockCount")).toDouble(), 0.0);
        QCOMPARE(row.value(QStringLiteral("LowStockAlarm")).toDouble(), 0.0);
        QCOMPARE(row.value(QStringLiteral("PriceCat")).toDouble(), 1.0);
        QCOMPARE(row.value(QStringLiteral("PriceInclTax")).toDouble(), 0.0);
        QCOMPARE(row.value(QStringLiteral("CommonBC")).toInt(), 0);
        QCOMPARE(row.value(QStringLiteral("ParentEnable1")).toInt(), 0);
        QVERIFY(row.value(QStringLiteral("StockNo")).isNull());
        // It is an ordinary record: found by name and by its barcode.
        QCOMPARE(InventoryRecord::findByName(stock, QStringLiteral("dummy")), id);
        QCOMPARE(InventoryRecord::findByCode(stock, QStringLiteral("1")), id);
    }

    // One table for the parent rule and the items without stock control: who moves, by
    // how much, for each kind of event.
    void stockMovesByTheParentAndNotCountedRules_data()
    {
        // The alarm columns go into LowStockAlarm, where -999 marks a record whose stock is not
        // counted. The two change columns are what should be added to the starting counts, 50 for
        // the item and 100 for the parent, so 0 means untouched.
        QTest::addColumn<Event>("event");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("itemAlarm");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<double>("parentQty");
        QTest::addColumn<double>("parentAlarm");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<double>("itemChange");
        QTest::addColumn<double>("parentChange");

        const Outcome moved = Outcome::Moved;
        const Outcome none = Outcome::NotCounted;
        // A sale changes the count by minus the quantity: 2 sold gives -2, and the -1 of a refund
        // line gives +1. Cancel and delivery add the quantity as it stands.
        QTest::newRow("sale lowers the item") << Event::SaleAccepted << 2.0 << 5.0 << false << 0.0 << 5.0 << moved << -2.0 << 0.0;
        QTest::newRow("refund line raises the item") << Event::SaleAccepted << -1.0 << 5.0 << false << 0.0 << 5.0 << moved << 1.0 << 0.0;
        QTest::newRow("cancel gives back to the item") << Event::SaleCancelled << 2.0 << 5.0 << false << 0.0 << 5.0 << moved << 2.0 << 0.0;
        QTest::newRow("delivery adds to the item") << Event::GoodsReceived << 12.0 << 5.0 << false << 0.0 << 5.0 << moved << 12.0 << 0.0;
        // With a link the item keeps its own count and the parent moves by quantity times
        // ParentQty1, here 2 x 6 = 12 downwards.
        QTest::newRow("sale of 2 linked by 6 lowers the parent by 12")
            << Event::SaleAccepted << 2.0 << 5.0 << true << 6.0 << 5.0 << moved << 0.0 << -12.0;
        QTest::newRow("cancel of 2 linked by 6 raises the parent by 12")
            << Event::SaleCancelled << 2.0 << 5.0 << true << 6.0 << 5.0 << moved << 0.0 << 12.0;
        QTest::newRow("delivery of 3 linked by 24 adds 72 to the parent")
            << Event::GoodsReceived << 3.0 << 5.0 << true << 24.0 << 5.0 << moved << 0.0 << 72.0;
        QTest::newRow("sale of an item not counted") << Event::SaleAccepted << 2.0 << -999.0 << false << 0.0 << 5.0 << none << 0.0 << 0.0;
        QTest::newRow("cancel of an item not counted") << Event::SaleCancelled << 2.0 << -999.0 << false << 0.0 << 5.0 << none << 0.0 << 0.0;
        // For an unlinked item only sales and cancels heed the -999 mark; goods received are added
        // all the same.
        QTest::newRow("delivery of an item not counted still adds")
            << Event::GoodsReceived << 4.0 << -999.0 << false << 0.0 << 5.0 << moved << 4.0 << 0.0;
        // A sale or cancel of a linked item tests both records: -999 on the parent or on the item
        // itself is enough to stop the movement.
        QTest::newRow("cancel to a parent not counted") << Event::SaleCancelled << 2.0 << 5.0 << true << 6.0 << -999.0 << none << 0.0 << 0.0;
        // A sale and its cancel test the same records, so a cancel never gives back
        // what the sale did not take.
        QTest::newRow("sale to a parent not counted") << Event::SaleAccepted << 2.0 << 5.0 << true << 6.0 << -999.0 << none << 0.0 << 0.0;
        QTest::newRow("cancel of a linked item not counted") << Event::SaleCancelled << 2.0 << -999.0 << true << 6.0 << 5.0 << none << 0.0 << 0.0;
        QTest::newRow("sale of a linked item not counted") << Event::SaleAccepted << 2.0 << -999.0 << true << 6.0 << 5.0 << none << 0.0 << 0.0;
    }
    void stockMovesByTheParentAndNotCountedRules()
    {
        QFETCH(Event, event);
        QFETCH(double, quantity);
        QFETCH(double, itemAlarm);
        QFETCH(bool, linked);
        QFETCH(double, parentQty);
        QFETCH(double, parentAlarm);
        QFETCH(Outcome, outcome);
        QFETCH(double, itemChange);
        QFETCH(double, parentChange);

        qvtest::TestApp t;
        const qint64 parent = t.addItem({{"Item", "Case of 24"}, {"StockCount", 100}, {"LowStockAlarm", parentAlarm}});
        // The link is written in lower case although the parent is stored as "Case of 24", so the
        // linked rows also test that the parent is found whatever the case. Unlinked rows carry
        // the same name, which must be ignored while ParentEnable1 is off.
        const qint64 item = t.addItem({{"Item", "Can"},
                                       {"StockCount", 50},
                                       {"LowStockAlarm", itemAlarm},
                                       {"ParentEnable1", linked},
                                       {"Parent1", "case of 24"},
                                       {"ParentQty1", parentQty}});
        const qint64 bystander = t.addItem({{"Item", "Other"}, {"StockCount", 7}});

        const auto move = InventoryRecord::moveStock(t.db(DataFile::Stock), item, event, quantity);
        QCOMPARE(move.outcome, outcome);
        QCOMPARE(stockOf(t, item), 50 + itemChange);
        QCOMPARE(stockOf(t, parent), 100 + parentChange);
        QCOMPARE(stockOf(t, bystander), 7.0);
        if (move.moved()) {
            // The result points at the record whose count changed, which is the parent for a
            // linked item, and gives the name as that record stores it, not as the link spells it.
            QCOMPARE(move.rowId, linked ? parent : item);
            QCOMPARE(move.item, linked ? QStringLiteral("Case of 24") : QStringLiteral("Can"));
            QCOMPARE(move.delta, linked ? parentChange : itemChange);
            // The record of what moved is enough to undo it.
            InventoryRecord::addToStock(t.db(DataFile::Stock), move.rowId, -move.delta);
            QCOMPARE(stockOf(t, item), 50.0);
            QCOMPARE(stockOf(t, parent), 100.0);
        }
    }

    void linkedItemWithoutItsParentChangesNoRecord_data()
    {
        QTest::addColumn<QString>("parentName");
        QTest::newRow("names no item") << QStringLiteral("Crate");
        QTest::newRow("names nothing") << QString();
    }
    void linkedItemWithoutItsParentChangesNoRecord()
    {
        QFETCH(QString, parentName);
        qvtest::TestApp t;
        const qint64 other = t.addItem({{"Item", "Case of 24"}, {"StockCount", 100}});
        // The link is switched on with a quantity of 24, so the missing parent is the only thing
        // that stops it. The movement must not fall back on the item's own count of 50.
        const qint64 item = t.addItem({{"Item", "Can"}, {"StockCount", 50}, {"ParentEnable1", true}, {"Parent1", parentName}, {"ParentQty1", 24}});
        for (Event e : {Event::SaleAccepted, Event::SaleCancelled, Event::GoodsReceived}) {
            const auto move = InventoryRecord::moveStock(t.db(DataFile::Stock), item, e, 3);
            QCOMPARE(move.outcome, Outcome::ParentMissing);
        }
        // Read after all three events: a wrongly applied sale and cancel would even out, but the
        // delivery of 3 would still show.
        QCOMPARE(stockOf(t, item), 50.0);
        QCOMPARE(stockOf(t, other), 100.0);
        QCOMPARE(InventoryRecord::moveStock(t.db(DataFile::Stock), 999, Event::SaleAccepted, 1).outcome, Outcome::ItemMissing);
    }

    // The parent is the first record of that name in table order, whatever the case;
    // the count moved is the stored one (an empty count is 0), not one read earlier.
    void parentIsTheFirstRecordOfItsNameAndTheStoredCountMoves()
    {
        qvtest::TestApp t;
        Database& stock = t.db(DataFile::Stock);
        const qint64 first = t.addItem({{"Item", "Box"}});
        // The count is emptied with SQL after the item is added. In SQL, NULL plus a number is
        // NULL, so the movement has to take the empty count as 0 or the delivery would be lost.
        stock.exec(QStringLiteral("UPDATE \"Inventory\" SET \"StockCount\" = NULL WHERE rowid = ?"), {first});
        const qint64 second = t.addItem({{"Item", "BOX"}, {"StockCount", 40}});
        // A tick of -1 switches the link on just as true does, and the quantity may be a fraction:
        // 10 received x 0.5 = 5 for the parent.
        const qint64 item = t.addItem({{"Item", "Bottle"}, {"ParentEnable1", -1}, {"Parent1", "box"}, {"ParentQty1", 0.5}});
        InventoryRecord::moveStock(stock, item, Event::GoodsReceived, 10);
        QCOMPARE(stockOf(t, first), 5.0);
        QCOMPARE(stockOf(t, second), 40.0);
        // Another station sells in the meantime; the next movement adds to its result.
        stock.exec(QStringLiteral("UPDATE \"Inventory\" SET \"StockCount\" = 2 WHERE rowid = ?"), {first});
        // 2 x 0.5 = 1 is taken from the stored 2 and leaves 1; working from the 5 seen earlier
        // would give 4.
        InventoryRecord::moveStock(stock, item, Event::SaleAccepted, 2);
        QCOMPARE(stockOf(t, first), 1.0);
    }

    void findsByNameAndScansBarcodeBeforeStockNumber()
    {
        qvtest::TestApp t;
        Database& stock = t.db(DataFile::Stock);
        const qint64 tea = t.addItem({{"Item", "Tea"}, {"BarcodeNo", "ABC1"}, {"StockNo", "S1"}});
        const qint64 teaAgain = t.addItem({{"Item", "tea"}, {"BarcodeNo", "S1"}, {"StockNo", "S2"}});
        // The empty codes on this record give the search for an empty text below its point: it
        // must answer -1 and not find this item.
        const qint64 blank = t.addItem({{"Item", "No codes"}, {"BarcodeNo", ""}, {"StockNo", ""}});
        Q_UNUSED(blank);
        QCOMPARE(InventoryRecord::findByName(stock, QStringLiteral("TEA")), tea);
        QCOMPARE(InventoryRecord::findByName(stock, QStringLiteral("Coffee")), qint64(-1));
        bool byBarcode = false;
        QCOMPARE(InventoryRecord::findByCode(stock, QStringLiteral("abc1"), &byBarcode), tea);
        QVERIFY(byBarcode);
        // "S1" is a stock number of the first item but the barcode of the second: the
        // barcode wins.
        QCOMPARE(InventoryRecord::findByCode(stock, QStringLiteral("S1"), &byBarcode), teaAgain);
        QVERIFY(byBarcode);
        // The flag was left true by the call before, so false here shows that the function also
        // writes it when a stock number matches.
        QCOMPARE(InventoryRecord::findByCode(stock, QStringLiteral("s2"), &byBarcode), teaAgain);
        QVERIFY(!byBarcode);
        QCOMPARE(InventoryRecord::findByCode(stock, QString(), &byBarcode), qint64(-1));
        QCOMPARE(InventoryRecord::findByCode(stock, QStringLiteral("nothing"), &byBarcode), qint64(-1));
    }

    // A value typed with a quote, an apostrophe or a bar is still only a value.
    void lookupsBindTheirValues()
    {
        qvtest::TestApp t;
        const qint64 id = t.addItem({{"Item", "Bob's \"best\" | tea"}, {"BarcodeNo", "x' OR '1'='1"}});
        t.addItem({{"Item", "Other"}, {"BarcodeNo", "2"}});
        Database& stock = t.db(DataFile::Stock);
        QCOMPARE(InventoryRecord::findByName(stock, QStringLiteral("Bob's \"best\" | tea")), id);
        QCOMPARE(InventoryRecord::findByCode(stock, QStringLiteral("x' OR '1'='1")), id);
        // As part of the SQL, OR 1=1 would hold for every record and some row would be found; as a
        // bound value the text equals no code.
        QCOMPARE(InventoryRecord::findByCode(stock, QStringLiteral("' OR 1=1 --")), qint64(-1));
    }

    void emptiedBoxesStandForTheirValues_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("group") << QStringLiteral("Group") << QVariant(QStringLiteral("Drinks"));
        // The field name is in lower case on purpose: it is matched without regard to case.
        QTest::newRow("stock number") << QStringLiteral("stockno") << QVariant(QStringLiteral("0"));
        QTest::newRow("notes") << QStringLiteral("Notes") << QVariant(QStringLiteral("."));
        QTest::newRow("price category") << QStringLiteral("PriceCat") << QVariant(1);
        QTest::newRow("stock") << QStringLiteral("StockCount") << QVariant(0);
        QTest::newRow("min stock") << QStringLiteral("LowStockAlarm") << QVariant(0);
        QTest::newRow("reorder level") << QStringLiteral("Reorder") << QVariant(0);
        QTest::newRow("link quantity") << QStringLiteral("ParentQty1") << QVariant(0);
        QTest::newRow("name has no such rule") << QStringLiteral("Item") << QVariant();
        QTest::newRow("cost has no such rule") << QStringLiteral("Cost") << QVariant();
    }
    void emptiedBoxesStandForTheirValues()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        QCOMPARE(InventoryRecord::emptiedValue(field, QStringLiteral("Drinks")), expected);
    }

    void typedTextsRefuseBarApostropheAndQuote_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("refuses");
        for (const char* f : {"Item", "Category", "LongDescript", "Notes", "UserDef1A", "UserDef5A"})
            QTest::newRow(f) << QString::fromLatin1(f) << true;
        for (const char* f : {"BarcodeNo", "StockNo", "Unit", "Supplier", "Parent1"})
            QTest::newRow(f) << QString::fromLatin1(f) << false;
    }
    void typedTextsRefuseBarApostropheAndQuote()
    {
        QFETCH(QString, field);
        QFETCH(bool, refuses);
        // The codes 124, 39 and 34 are the bar, the apostrophe and the quote.
        for (QChar c : {QChar(124), QChar(39), QChar(34)})
            QCOMPARE(InventoryRecord::refusesCharacter(field, c), refuses);
        QVERIFY(!InventoryRecord::refusesCharacter(field, QLatin1Char('a')));
        // The backtick looks much like an apostrophe but is a different character, and it is
        // accepted in all the listed fields.
        QVERIFY(!InventoryRecord::refusesCharacter(field, QLatin1Char('`')));
    }

    void linkNeedsAParentAndAQuantity_data()
    {
        QTest::addColumn<QVariant>("parent");
        QTest::addColumn<QVariant>("quantity");
        QTest::addColumn<bool>("active");
        QTest::newRow("complete") << QVariant("Case") << QVariant(6) << true;
        // Quantities may arrive as text and may be fractions. Cutting 0.5 down to a whole number
        // would give 0 and wrongly refuse the link.
        QTest::newRow("fraction") << QVariant("Case") << QVariant("0.5") << true;
        QTest::newRow("no parent") << QVariant("") << QVariant(6) << false;
        QTest::newRow("null parent") << QVariant() << QVariant(6) << false;
        QTest::newRow("quantity 0") << QVariant("Case") << QVariant(0) << false;
        QTest::newRow("quantity empty") << QVariant("Case") << QVariant("") << false;
        QTest::newRow("quantity not a number") << QVariant("Case") << QVariant("six") << false;
    }
    void linkNeedsAParentAndAQuantity()
    {
        QFETCH(QVariant, parent);
        QFETCH(QVariant, quantity);
        QFETCH(bool, active);
        QCOMPARE(InventoryRecord::linkCanBeActive(parent, quantity), active);
    }

    void stockControlAndButtonColourValues()
    {
        QVERIFY(!InventoryRecord::isStockCounted(-999));
        QVERIFY(!InventoryRecord::isStockCounted(QStringLiteral("-999")));
        // Only exactly -999 switches stock control off. Its neighbour -998 leaves the stock
        // counted, and so does an empty value.
        QVERIFY(InventoryRecord::isStockCounted(-998));
        QVERIFY(InventoryRecord::isStockCounted(0));
        QVERIFY(InventoryRecord::isStockCounted(QVariant()));

        // The valid range runs from 0 to 15, and values outside it give -1. Empty and null need
        // care, since a plain conversion to int would turn them into 0, which is a valid colour.
        QCOMPARE(InventoryRecord::buttonColour(QStringLiteral("0")), 0);
        QCOMPARE(InventoryRecord::buttonColour(QStringLiteral("15")), 15);
        QCOMPARE(InventoryRecord::buttonColour(QStringLiteral("100")), -1);
        QCOMPARE(InventoryRecord::buttonColour(QStringLiteral("")), -1);
        QCOMPARE(InventoryRecord::buttonColour(QVariant()), -1);
        QCOMPARE(InventoryRecord::buttonColour(QStringLiteral("16")), -1);
    }
};

// The .moc include below has to come after the class, which is declared in this .cpp file.
QV_TEST(InventoryRecordTest)
#include "InventoryRecordTest.moc"
