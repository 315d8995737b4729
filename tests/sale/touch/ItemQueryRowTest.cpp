#include "core/data/Schema.h"
#include "platform/Database.h"
#include "sale/touch/ItemQuery.h"
#include "support/TestRegistry.h"
#include "TouchLogicFixture.h"

#include <QTest>

using namespace qv;
using namespace qvtest;

// The current record of the item query as the buttons read it: every field by name in any
// spelling, typed as stored, and the table's columns as they are now.
class ItemQueryRowTest : public QObject
{
    Q_OBJECT

private slots:
    void fieldsReadByNameInAnySpelling_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("number") << "StockCount" << QVariant(7.5);
        QTest::newRow("number, lower case") << "stockcount" << QVariant(7.5);
        QTest::newRow("text, upper case") << "ITEM" << QVariant(QStringLiteral("Tea"));
        QTest::newRow("empty field") << "Category" << QVariant(QMetaType::fromType<QString>());
        QTest::newRow("row id") << "qv_rowid" << QVariant(qlonglong(2));
        QTest::newRow("no such field") << "Nonsense" << QVariant();
    }
    void fieldsReadByNameInAnySpelling()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, expected);
        TestApp t;
        prepareSaleScreen(t);
        t.addItem({{QStringLiteral("Group"), QStringLiteral("Other")}, {QStringLiteral("Item"), QStringLiteral("Coffee")}});
        t.addItem({{QStringLiteral("Group"), QStringLiteral("Drinks")},
                   {QStringLiteral("Item"), QStringLiteral("Tea")},
                   {QStringLiteral("StockCount"), 7.5}});
        ItemQuery query(t.app());
        query.open(QStringLiteral("Drinks"));
        QVERIFY(query.inGroup());
        // Twice: the second read comes from the positions learnt at the first.
        for (int i = 0; i < 2; ++i) {
            const QVariant v = query.field(name);
            QCOMPARE(v.isValid(), expected.isValid());
            QCOMPARE(v.isNull(), expected.isNull());
            QCOMPARE(v.typeId(), expected.typeId());
            QCOMPARE(v, expected);
        }
    }

    // Another station's upgrade adds a column while a sale screen has the query open: the
    // next record read has it, and the other fields still read their own values.
    void aColumnAddedWhileOpenIsRead()
    {
        TestApp t;
        prepareSaleScreen(t);
        t.addItem({{QStringLiteral("Group"), QStringLiteral("G")}, {QStringLiteral("Item"), QStringLiteral("a")}});
        t.addItem({{QStringLiteral("Group"), QStringLiteral("G")}, {QStringLiteral("Item"), QStringLiteral("b")}});
        ItemQuery query(t.app());
        query.open(QStringLiteral("G"));
        QCOMPARE(query.field(QStringLiteral("Item")).toString(), QStringLiteral("a"));
        QVERIFY(!query.field(QStringLiteral("Extra")).isValid());

        // The other station's own connection to where the stock is kept.
        const Database& stock = t.db(DataFile::Stock);
        Database other = stock.server() ? Database(*stock.server()) : Database(stock.path());
        other.exec(QStringLiteral("ALTER TABLE Inventory ADD COLUMN Extra TEXT"));
        other.exec(QStringLiteral("UPDATE Inventory SET Extra = 'x-' || Item"));
        other.close();

        QVERIFY(query.moveNext());
        QCOMPARE(query.field(QStringLiteral("Extra")).toString(), QStringLiteral("x-b"));
        QCOMPARE(query.field(QStringLiteral("Item")).toString(), QStringLiteral("b"));
        QCOMPARE(query.value(QStringLiteral("Text94")).toString(), QStringLiteral("G"));
    }
};

QV_TEST(ItemQueryRowTest)
#include "ItemQueryRowTest.moc"
