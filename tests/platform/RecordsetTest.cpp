/*
 * Exercises Recordset against an SQLite file: moving, finding, editing, transactions, value types
 * and reopening. Before each test, init opens a new Database on the same file and rebuilds
 * Inventory, so a test may change or delete rows freely. Expected values rest on that seed: Apple
 * 1 Stone, banana 2 Fruit, Cherry 3 Stone, date 4 Fruit, where the number is both the row id and
 * StockCount. Changing the seed or its order therefore means working out the expectations again.
 */
#include "platform/Recordset.h"
#include "support/TestRegistry.h"

#include <QSqlQuery>
#include <QSqlRecord>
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
        // The new object is built while the previous test's one still exists; the assignment then
        // destroys the old one, so it is gone before open() runs.
        db = std::make_unique<Database>(dir.filePath(QStringLiteral("t.db")));
        db->open();
        // The file outlives a single test, so the old table has to go first. Dropping it also
        // removes the trigger that one test attaches to it.
        db->exec(QStringLiteral("DROP TABLE IF EXISTS \"Inventory\""));
        db->exec(QStringLiteral("CREATE TABLE \"Inventory\" (\"Item\" TEXT COLLATE NOCASE, \"Group\" TEXT COLLATE NOCASE, \"StockCount\" REAL)"));
        const QStringList items{QStringLiteral("Apple"), QStringLiteral("banana"), QStringLiteral("Cherry"), QStringLiteral("date")};
        int n = 0;
        // A braced list is evaluated left to right, so n % 2 sees n before ++n: Apple sees 0 and
        // gets Stone and 1, banana sees 1 and gets Fruit and 2.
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
        // Apple is last in descending order. Three steps back reach date, the first row, which is
        // not yet BOF; only the fourth step, past that row, sets it.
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
        // The column is declared NOCASE, so "fruit" matches the stored "Fruit". The varying case
        // in the finds below relies on the same declaration.
        QVERIFY(rs.FindFirst(QStringLiteral("\"Group\" = ?"), {QStringLiteral("fruit")}));
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("banana"));
        QVERIFY(rs.FindNext(QStringLiteral("\"Group\" = ?"), {QStringLiteral("FRUIT")}));
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("date"));
        QVERIFY(!rs.FindNext(QStringLiteral("\"Group\" = ?"), {QStringLiteral("Fruit")}));
        QVERIFY(rs.NoMatch());
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("date")); // position kept
        // The search starts from date, where the failed FindNext left the cursor, and going
        // backwards meets Cherry (row 3) before Apple (row 1).
        QVERIFY(rs.FindPrevious(QStringLiteral("\"Group\" = ?"), {QStringLiteral("Stone")}));
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("Cherry"));
        QVERIFY(rs.FindLast(QStringLiteral("\"Group\" = ?"), {QStringLiteral("stone")}));
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("Cherry"));
    }

    void findOnQuerySourceUsesTheSameExpressions()
    {
        auto rs = Recordset::query(*db, QStringLiteral("SELECT \"Item\", \"StockCount\" * 2 AS Twice FROM \"Inventory\" ORDER BY \"Item\""));
        // Twice is 2, 4, 6 and 8 in item order, so Cherry is the first above 5. The condition can
        // name a column that exists only in the query's result.
        QVERIFY(rs.FindFirst(QStringLiteral("Twice > ?"), {5}));
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("Cherry"));
        // A query source can be searched but not edited, and the refusal comes from Edit() itself,
        // before any field is set.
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
        // Delete leaves the cursor at the place of the removed row, so one MoveNext reaches banana
        // and does not skip on to Cherry.
        rs.MoveNext(); // the row after the deleted one
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("banana"));
        QCOMPARE(rs.RecordCount(), 4);
    }

    void failedUpdateKeepsTheBufferAndRollsBackTheTransaction()
    {
        // RAISE(ABORT) undoes only the failing statement and leaves SQLite's transaction open, so
        // the rollback checked at the end has to come from Transaction.
        db->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON \"Inventory\" WHEN NEW.\"StockCount\" < 0 BEGIN SELECT RAISE(ABORT, 'negative'); END"));
        auto rs = Recordset::table(*db, QStringLiteral("Inventory"));
        {
            Transaction tx(*db);
            db->exec(QStringLiteral("UPDATE \"Inventory\" SET \"StockCount\" = 7 WHERE \"Item\" = 'date'"));
            // The recordset stands on Apple, a different row from the one updated directly above.
            // The value of date can then show whether the earlier, successful statement was undone
            // too.
            rs.Edit();
            rs.setField(QStringLiteral("StockCount"), -1);
            QVERIFY_THROWS_EXCEPTION(DbError, rs.Update());
            QCOMPARE(rs.editMode(), Recordset::EditMode::Edit);
        } // not committed
        QCOMPARE(db->scalar(QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\"='date'")).toInt(), 4);
        QCOMPARE(db->transactionDepth(), 0);
    }

    // The row is read through the C API; callers see the values exactly as Qt's driver
    // gives them, type included.
    void readsValuesAsQtsDriverDoes()
    {
        // Loose has no declared type, so SQLite converts nothing on storing: the first row keeps
        // the text "12", the second the number 3.25.
        db->exec(QStringLiteral("CREATE TABLE \"Mixed\" (\"N\" INTEGER, \"R\" REAL, \"T\" TEXT, \"B\" BLOB, \"Z\" TEXT, "
                                "\"Loose\")"));
        // The integer, 2 to the power 40, does not fit in 32 bits. The blob is given its length of
        // 3 because its first byte is zero and would otherwise end the string.
        db->exec(QStringLiteral("INSERT INTO \"Mixed\" VALUES (?, ?, ?, ?, NULL, ?)"),
                 {qint64(1) << 40, 2.5, QStringLiteral("Pässwörd €"), QByteArray("\x00\x01z", 3), QStringLiteral("12")});
        db->exec(QStringLiteral("INSERT INTO \"Mixed\" VALUES (NULL, NULL, '', NULL, 'x', 3.25)"));
        auto rs = Recordset::table(*db, QStringLiteral("Mixed"));
        QSqlQuery q = db->exec(QStringLiteral("SELECT * FROM \"Mixed\" ORDER BY rowid"));
        int rows = 0;
        for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext()) {
            QVERIFY(q.next());
            ++rows;
            const QSqlRecord expected = q.record();
            for (int i = 0; i < expected.count(); ++i) {
                const QVariant got = rs.field(expected.fieldName(i).toLower());
                const QString where = QStringLiteral("row %1 %2").arg(rows).arg(expected.fieldName(i));
                // Type and nullness are checked apart from the value, since QVariant equality
                // converts between numeric types and takes a null string as equal to an empty one.
                QVERIFY2(got.metaType() == expected.value(i).metaType(), qPrintable(where));
                QVERIFY2(got.isNull() == expected.value(i).isNull(), qPrintable(where));
                QVERIFY2(got == expected.value(i), qPrintable(where));
            }
        }
        // Without this count, a recordset that came up empty would skip the loop and pass.
        QCOMPARE(rows, 2);
        QVERIFY(!rs.field(QStringLiteral("NoSuchField")).isValid());
    }

    // In row-id order the position and count are counted when asked, and follow every
    // move, find, delete and new row.
    void rowIdOrderKeepsPositionsAndCounts()
    {
        // More 0 to More 5 get StockCount 10 to 15, which the find conditions below depend on.
        for (int i = 0; i < 6; ++i)
            db->exec(QStringLiteral("INSERT INTO \"Inventory\" VALUES (?, 'Fruit', ?)"), {QStringLiteral("More %1").arg(i), 10 + i});
        // Fruit: banana(2) date(4) More 0..5 (5..10)
        auto rs = Recordset::table(*db, QStringLiteral("Inventory"), QStringLiteral("\"Group\" = ?"), {QStringLiteral("fruit")});
        QCOMPARE(rs.RecordCount(), 8);
        QCOMPARE(rs.AbsolutePosition(), 0);
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("banana"));
        rs.MoveNext();
        QCOMPARE(rs.AbsolutePosition(), 1);
        // More 3, with 13, is the first above 12. Positions start at 0, and banana, date and More
        // 0 to 2 come before it, hence 5.
        QVERIFY(rs.FindNext(QStringLiteral("\"StockCount\" > ?"), {12}));
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("More 3"));
        QCOMPARE(rs.AbsolutePosition(), 5);
        rs.setAbsolutePosition(7);
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("More 5"));
        // One step past the last row gives EOF, with a position equal to the count, 8. Stepping
        // back from there lands on the last row again.
        rs.MoveNext();
        QVERIFY(rs.isEOF());
        QVERIFY(!rs.isBOF());
        QCOMPARE(rs.AbsolutePosition(), 8);
        rs.MovePrevious();
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("More 5"));

        QVERIFY(rs.FindFirst(QStringLiteral("\"Item\" = ?"), {QStringLiteral("More 1")}));
        rs.Delete();
        QCOMPARE(rs.RecordCount(), 7);
        // With More 1 gone the order is banana, date, More 0, More 2, so the next row has position
        // 3.
        rs.MoveNext();
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("More 2"));
        QCOMPARE(rs.AbsolutePosition(), 3);
        QVERIFY(rs.FindPrevious(QStringLiteral("\"StockCount\" < ?"), {11}));
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("More 0"));

        // A new row is where the cursor goes when it stood on the last row.
        rs.MoveLast();
        rs.AddNew();
        rs.setField(QStringLiteral("Item"), QStringLiteral("Fig"));
        rs.setField(QStringLiteral("Group"), QStringLiteral("Fruit"));
        rs.Update();
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("Fig"));
        QCOMPARE(rs.currentRowId(), rs.LastModified());
        QCOMPARE(rs.RecordCount(), 8);
        QCOMPARE(rs.AbsolutePosition(), 7);
        QVERIFY(!rs.moveToRowId(1)); // Apple is not a fruit here
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("Fig"));
        // Position -1 is the place before the first row, from which MoveNext enters at banana.
        rs.setAbsolutePosition(-1);
        QVERIFY(rs.isBOF());
        rs.MoveNext();
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("banana"));
    }

    // Statements prepared for reading are released with the connection, which closes and
    // opens again cleanly.
    void readsAgainAfterTheFileIsClosedAndOpened()
    {
        {
            // The inner scope destroys this recordset before the connection is closed.
            auto rs = Recordset::table(*db, QStringLiteral("Inventory"));
            QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("Apple"));
        }
        db->close();
        QVERIFY(!db->isOpen());
        db->open();
        auto rs = Recordset::table(*db, QStringLiteral("Inventory"));
        QVERIFY(rs.moveToRowId(3));
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("Cherry"));
        // A row id that is not found returns false and leaves the cursor on the row it had.
        QVERIFY(!rs.moveToRowId(99));
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("Cherry"));
    }

    void emptyRecordsetIsBothEofAndBof()
    {
        auto rs = Recordset::table(*db, QStringLiteral("Inventory"), QStringLiteral("\"Item\" = ?"), {QStringLiteral("none")});
        QVERIFY(rs.isEOF());
        QVERIFY(rs.isBOF());
        QVERIFY(!rs.field(QStringLiteral("Item")).isValid());
        // The condition 1 holds for any row, so only the lack of rows can make this find fail.
        QVERIFY(!rs.FindFirst(QStringLiteral("1")));
    }
};

QV_TEST(RecordsetTest)
#include "RecordsetTest.moc"
