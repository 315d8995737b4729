#include "platform/Database.h"
#include "platform/SqliteStatements.h"
#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <memory>

using namespace qv;

// Statements a reader keeps and read bursts, seen from the file: what another station
// can do while and after one reads, and what a write begun in the middle stores.
class SqliteStatementsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<Database> other; // another station's connection to the same file

    QString path() const { return dir.filePath(QStringLiteral("t.db")); }

    // Whether the other station can take the write lock at once (no reader holds the file).
    bool otherCanWrite()
    {
        sqlite3* h = nativeHandle(*other);
        sqlite3_busy_handler(h, nullptr, nullptr);
        const int rc = sqlite3_exec(h, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc == SQLITE_OK;
    }

    int countRows(Database& d) { return d.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(); }

private slots:
    void init()
    {
        other.reset();
        db.reset();
        QFile::remove(path());
        db = std::make_unique<Database>(path());
        db->exec(QStringLiteral("CREATE TABLE t (a INTEGER, b TEXT)"));
        db->exec(QStringLiteral("INSERT INTO t VALUES (1, 'one'), (2, 'two')"));
        other = std::make_unique<Database>(path());
        other->open();
    }

    // A burst holds the file's read lock while it lasts and nothing after it, also when it
    // ends by an error thrown out of it.
    void aBurstLocksOnlyWhileItLasts()
    {
        HeldStatement read;
        {
            const ReadBurst burst(*db);
            sqlite3_stmt* s = read.get(*db, QStringLiteral("SELECT b FROM t WHERE a = ?"));
            sqlite3_bind_int(s, 1, 2);
            const StatementReset reset(s);
            QVERIFY(stepRow(*db, s));
            QCOMPARE(columnValue(s, 0), QVariant(QStringLiteral("two")));
            QVERIFY(!otherCanWrite());
        }
        QVERIFY(otherCanWrite());

        try {
            const ReadBurst burst(*db);
            db->scalar(QStringLiteral("SELECT count(*) FROM t"));
            db->exec(QStringLiteral("SELECT nonsense FROM t"));
        } catch (const DbError&) {
        }
        QVERIFY(otherCanWrite());
    }

    // A sale stored in the middle of a burst is its own transaction and on disk when it
    // commits, as without the burst; a rolled-back one leaves nothing.
    void aWriteBegunInABurstIsStoredWholeOrNotAtAll_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::addColumn<int>("rows");
        QTest::newRow("committed") << true << 4;
        QTest::newRow("rolled back") << false << 2;
    }
    void aWriteBegunInABurstIsStoredWholeOrNotAtAll()
    {
        QFETCH(bool, commit);
        QFETCH(int, rows);
        const ReadBurst burst(*db);
        QCOMPARE(countRows(*db), 2);
        {
            Transaction tx(*db);
            db->exec(QStringLiteral("INSERT INTO t VALUES (3, 'three')"));
            db->exec(QStringLiteral("INSERT INTO t VALUES (4, 'four')"));
            if (commit)
                tx.commit();
        }
        QCOMPARE(countRows(*other), rows);
        QVERIFY(otherCanWrite());
        QCOMPARE(countRows(*db), rows);
    }

    // Inside a transaction a burst changes nothing: the transaction's own rows are read,
    // and its commit still stores them.
    void aBurstInsideATransactionLeavesIt()
    {
        db->begin();
        db->exec(QStringLiteral("INSERT INTO t VALUES (3, 'three')"));
        {
            const ReadBurst burst(*db);
            QCOMPARE(countRows(*db), 3);
        }
        QCOMPARE(db->transactionDepth(), 1);
        db->commit();
        QCOMPARE(countRows(*other), 3);
    }

    // A transaction takes the write lock when it begins and keeps the others' writes out
    // until it commits; inner ones are stored or dropped with the outer one. The same after
    // the connection was closed and opened again.
    void transactionsLockAndNestAcrossReopening()
    {
        for (int round = 0; round < 2; ++round) {
            db->begin();
            QVERIFY(!otherCanWrite());
            db->exec(QStringLiteral("INSERT INTO t VALUES (10, 'kept')"));
            db->begin();
            db->exec(QStringLiteral("INSERT INTO t VALUES (11, 'dropped')"));
            db->rollback();
            db->begin();
            db->exec(QStringLiteral("INSERT INTO t VALUES (12, 'kept')"));
            db->commit();
            QCOMPARE(db->transactionDepth(), 1);
            QCOMPARE(countRows(*other), 2 + 2 * round);
            db->commit();
            QCOMPARE(db->transactionDepth(), 0);
            QVERIFY(otherCanWrite());
            QCOMPARE(countRows(*other), 4 + 2 * round);
            QCOMPARE(other->scalar(QStringLiteral("SELECT count(*) FROM t WHERE b = 'dropped'")).toInt(), 0);
            db->close();
        }
    }

    // A kept statement goes before its connection closes (the file closes, nothing stays
    // open) and is prepared again at its next use; a new text prepares the new one.
    void aHeldStatementOutlivesItsConnection()
    {
        HeldStatement read;
        sqlite3_stmt* s = read.get(*db, QStringLiteral("SELECT b FROM t WHERE a = ?"));
        QCOMPARE(read.preparation(), quint64(1));
        QCOMPARE(read.get(*db, QStringLiteral("SELECT b FROM t WHERE a = ?")), s);
        QCOMPARE(read.preparation(), quint64(1));

        const ReadBurst burst(*db);
        db->close();
        QVERIFY(!db->isOpen());
        QVERIFY(otherCanWrite());

        s = read.get(*db, QStringLiteral("SELECT b FROM t WHERE a = ?"));
        QCOMPARE(read.preparation(), quint64(2));
        sqlite3_bind_int(s, 1, 1);
        {
            const StatementReset reset(s);
            QVERIFY(stepRow(*db, s));
            QCOMPARE(columnValue(s, 0), QVariant(QStringLiteral("one")));
        }
        s = read.get(*db, QStringLiteral("SELECT a FROM t WHERE b = ?"));
        QCOMPARE(read.preparation(), quint64(3));
        bindValue(s, 1, QStringLiteral("two"));
        const StatementReset reset(s);
        QVERIFY(stepRow(*db, s));
        QCOMPARE(columnValue(s, 0), QVariant(qlonglong(2)));
    }
};

QV_TEST(SqliteStatementsTest)
#include "SqliteStatementsTest.moc"
