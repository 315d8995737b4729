#include "platform/Recordset.h"
#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace qv;

class RecordsetTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Database> db;

private slots:
    void init()
    {
        db = std::make_unique<Database>(dir.filePath(QStringLiteral("t.db")));
        db->open();
        db->exec(QStringLiteral("DROP TABLE IF EXISTS \"Inventory\""));
        db->exec(QStringLiteral("CREATE TABLE \"Inventory\" (\"Item\" TEXT COLLATE NOCASE, \"Group\" TEXT COLLATE NOCASE, \"StockCount\" REAL)"));
        const QStringList items{QStringLiteral("Apple"), QStringLiteral("banana"), QStringLiteral("Cherry"), QStringLiteral("date")};
        int n = 0;
        for (const QString& i : items)
            db->exec(QStringLiteral("INSERT INTO \"Inventory\" VALUES (?, ?, ?)"),
                     {i, n % 2 ? QStringLiteral("Fruit") : QStringLiteral("Stone"), ++n});
    }

    void walksForwardAndBackWithEofAndBof()
    {
        auto rs = Recordset::table(*db, QStringLiteral("Inventory"), {}, {}, QStringLiteral("\"Item\" DESC"));
        QCOMPARE(rs.RecordCount(), 4);
        QStringList seen;
        for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext())
            seen << rs.field(QStringLiteral("item")).toString();
        QCOMPARE(seen, (QStringList{"date", "Cherry", "banana", "Apple"}));
        rs.MoveLast();
        rs.MovePrevious();
        rs.MovePrevious();
        rs.MovePrevious();
        QVERIFY(!rs.isBOF());
        rs.MovePrevious();
        QVERIFY(rs.isBOF());
    }

    void findsInRecordsetOrderWithoutRegardToCase()
    {
        auto rs = Recordset::table(*db, QStringLiteral("Inventory"));
        QVERIFY(rs.FindFirst(QStringLiteral("\"Group\" = ?"), {QStringLiteral("fruit")}));
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("banana"));
        QVERIFY(rs.FindNext(QStringLiteral("\"Group\" = ?"), {QStringLiteral("FRUIT")}));
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("date"));
        QVERIFY(!rs.FindNext(QStringLiteral("\"Group\" = ?"), {QStringLiteral("Fruit")}));
        QVERIFY(rs.NoMatch());
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("date")); // position kept
        QVERIFY(rs.FindPrevious(QStringLiteral("\"Group\" = ?"), {QStringLiteral("Stone")}));
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("Cherry"));
        QVERIFY(rs.FindLast(QStringLiteral("\"Group\" = ?"), {QStringLiteral("stone")}));
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("Cherry"));
    }

    void findOnQuerySourceUsesTheSameExpressions()
    {
        auto rs = Recordset::query(*db, QStringLiteral("SELECT \"Item\", \"StockCount\" * 2 AS Twice FROM \"Inventory\" ORDER BY \"Item\""));
        QVERIFY(rs.FindFirst(QStringLiteral("Twice > ?"), {5}));
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("Cherry"));
        QVERIFY_THROWS_EXCEPTION(DbError, rs.Edit());
    }

    void editAddNewAndDeleteKeepTheCursorMeaningful()
    {
        auto rs = Recordset::table(*db, QStringLiteral("Inventory"));
        rs.MoveFirst();
        rs.Edit();
        rs.setField(QStringLiteral("StockCount"), 42);
        QCOMPARE(rs.field(QStringLiteral("StockCount")).toInt(), 42); // buffer is read while editing
        rs.Update();
        QCOMPARE(db->scalar(QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\"='Apple'")).toInt(), 42);

        rs.AddNew();
        rs.setField(QStringLiteral("Item"), QStringLiteral("Elder"));
        rs.Update();
        QCOMPARE(rs.RecordCount(), 5);
        QVERIFY(rs.moveToRowId(rs.LastModified()));
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("Elder"));

        rs.MoveFirst();
        rs.Delete();
        rs.MoveNext(); // the row after the deleted one
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("banana"));
        QCOMPARE(rs.RecordCount(), 4);
    }

    void failedUpdateKeepsTheBufferAndRollsBackTheTransaction()
    {
        db->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON \"Inventory\" WHEN NEW.\"StockCount\" < 0 BEGIN SELECT RAISE(ABORT, 'negative'); END"));
        auto rs = Recordset::table(*db, QStringLiteral("Inventory"));
        {
            Transaction tx(*db);
            db->exec(QStringLiteral("UPDATE \"Inventory\" SET \"StockCount\" = 7 WHERE \"Item\" = 'date'"));
            rs.Edit();
            rs.setField(QStringLiteral("StockCount"), -1);
            QVERIFY_THROWS_EXCEPTION(DbError, rs.Update());
            QCOMPARE(rs.editMode(), Recordset::EditMode::Edit);
        } // not committed
        QCOMPARE(db->scalar(QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\"='date'")).toInt(), 4);
        QCOMPARE(db->transactionDepth(), 0);
    }

    void emptyRecordsetIsBothEofAndBof()
    {
        auto rs = Recordset::table(*db, QStringLiteral("Inventory"), QStringLiteral("\"Item\" = ?"), {QStringLiteral("none")});
        QVERIFY(rs.isEOF());
        QVERIFY(rs.isBOF());
        QVERIFY(!rs.field(QStringLiteral("Item")).isValid());
        QVERIFY(!rs.FindFirst(QStringLiteral("1")));
    }
};

QV_TEST(RecordsetTest)
#include "RecordsetTest.moc"
