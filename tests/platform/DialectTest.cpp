/*
 * Checks how one statement text is made ready for a SQLite file or a Postgres server, and that the
 * store behaves as its Dialect describes it. The first tests need no database: they compare the
 * text returned by serverStatement() and serverPrepared() with what is expected. The last one
 * opens a store with three items, pastes the dialect's clauses into real queries and ends with a
 * write that fails inside a transaction. Its steps build on each other: the items added first are
 * sorted, read by column and then updated.
 */
#include "core/data/DataFiles.h"
#include "platform/Database.h"
#include "platform/Dialect.h"
#include "platform/Statement.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QTest>

using namespace qv;

// A statement written once for both engines, as the server is given it: its identifiers,
// literals and values.
class DialectTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the function of the same name without _data once for each row added here, so a
    // new case needs only a new row.
    void statementsForTheServer_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QString>("expected");

        // Postgres folds bare names to lower case by itself but takes quoted ones literally, so
        // "PriceExclTax" has to be lowered here to meet the same column. Item can stay as it is.
        QTest::newRow("quoted names folded, bare ones left to the server")
            << QStringLiteral("SELECT \"PriceExclTax\", Item FROM \"Inventory\" WHERE \"Group\" = ?")
            << QVariantList{QStringLiteral("Drinks")}
            << QStringLiteral("SELECT \"priceexcltax\", Item FROM \"inventory\" WHERE \"group\" = 'Drinks'");
        QTest::newRow("a quote in a value is doubled, a backslash kept")
            << QStringLiteral("UPDATE t SET a = ?, b = ?") << QVariantList{QStringLiteral("O'Brien"), QStringLiteral("C:\\x")}
            << QStringLiteral("UPDATE t SET a = 'O''Brien', b = 'C:\\x'");
        // Only the last ? takes the value. Were the one in 'a?b' counted too, the single value
        // would land inside the literal and x would have none. The number 1 is written in quotes,
        // as '1'.
        QTest::newRow("a placeholder inside a literal or a name is text")
            << QStringLiteral("SELECT 'a?b', \"c?\" FROM t WHERE x = ?") << QVariantList{1}
            << QStringLiteral("SELECT 'a?b', \"c?\" FROM t WHERE x = '1'");
        // A doubled quote does not end the literal or the name it stands in, so the ? after it''s
        // is still text. Folding keeps the doubling: "A""B" becomes "a""b".
        QTest::newRow("doubled quotes inside a literal and a name")
            << QStringLiteral("SELECT 'it''s ?', \"A\"\"B\" WHERE y = ?") << QVariantList{2}
            << QStringLiteral("SELECT 'it''s ?', \"a\"\"b\" WHERE y = '2'");
        // The comment runs to the line break. Before it nothing is folded or filled in; after it
        // the ? takes the 3.
        QTest::newRow("a comment is left as it stands")
            << QStringLiteral("SELECT 1 -- \"Keep\" ?\nFROM t WHERE z = ?") << QVariantList{3}
            << QStringLiteral("SELECT 1 -- \"Keep\" ?\nFROM t WHERE z = '3'");
        // Null is the one value written without quotes. The sum 0.1 + 0.2 needs 17 digits to read
        // back as the same double, and the two bytes 01 and ff become hexadecimal digits after \x.
        QTest::newRow("null, yes/no, money in full, blob")
            << QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?)")
            << QVariantList{QVariant(QMetaType::fromType<QString>()), true, 0.1 + 0.2, QByteArray("\x01\xff", 2)}
            << QStringLiteral("INSERT INTO t VALUES (NULL, '1', '0.30000000000000004', '\\x01ff')");
        // A QString can hold a NUL in its middle, so the value has five characters, of which only
        // the two before the NUL are written.
        QTest::newRow("a NUL ends a text as it does in SQLite")
            << QStringLiteral("SELECT ?") << QVariantList{QString(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"))}
            << QStringLiteral("SELECT 'ab'");
    }

    void statementsForTheServer()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        QFETCH(QString, expected);
        QCOMPARE(serverStatement(sql, params), expected);
    }

    void tooFewValuesAreRefused()
    {
        // Two placeholders and one value: the call throws and gives back no half-filled statement.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, serverStatement(QStringLiteral("SELECT ? + ?"), {1}));
    }

    void preparedOnTheServer()
    {
        int count = 0;
        // Placeholders are numbered from 1 in the order they stand. The ? inside the literal is
        // skipped, so d gets $2, not $3, and the count is 2.
        QCOMPARE(serverPrepared(QStringLiteral("SELECT \"A\" FROM t WHERE b = ? AND c = '?' AND d = ?"), &count),
                 QStringLiteral("SELECT \"a\" FROM t WHERE b = $1 AND c = '?' AND d = $2"));
        QCOMPARE(count, 2);
    }

    void theEnginesDifferWhereTheDialectSays()
    {
        const Dialect file(Engine::Sqlite);
        const Dialect server(Engine::Postgres);
        // BEGIN IMMEDIATE takes SQLite's write lock at once, not at the first write.
        QCOMPARE(file.beginWrite(), QStringLiteral("BEGIN IMMEDIATE"));
        QCOMPARE(server.beginWrite(), QStringLiteral("BEGIN"));
        // SQLite's LIKE already ignores the case of ASCII letters, while LIKE in Postgres does
        // not, hence ILIKE there.
        QCOMPARE(file.likeCaseBlind(QStringLiteral("x"), QStringLiteral("?")), QStringLiteral("x LIKE ?"));
        QCOMPARE(server.likeCaseBlind(QStringLiteral("x"), QStringLiteral("?")),
                 QStringLiteral("x COLLATE \"default\" ILIKE ?"));
        QCOMPARE(Dialect::rowKey(), QStringLiteral("rowid"));
    }

    // On the store the run uses (a data file, or the shop's server): what the dialect adds to
    // a statement gives the same rows on either engine, and what it says of a failed write
    // is what the engine does.
    void theStoreReadsAsTheDialectSays()
    {
        qvtest::TestApp t;
        Database& db = t.dbOf(DataFile::Stock, QStringLiteral("Inventory"));
        const Dialect dialect = db.dialect();
        // The items are added in the order B, A, C, which is none of the orders expected below, so
        // a sort that did nothing would be noticed. Only A has no supplier.
        t.addItem({{QStringLiteral("Item"), QStringLiteral("B")}, {QStringLiteral("Supplier"), QStringLiteral("Acme")}});
        t.addItem({{QStringLiteral("Item"), QStringLiteral("A")}, {QStringLiteral("Supplier"), QVariant()}});
        t.addItem({{QStringLiteral("Item"), QStringLiteral("C")}, {QStringLiteral("Supplier"), QStringLiteral("Zed")}});
        // Whatever follows ORDER BY is pasted in as text, so a clause from the dialect is tried
        // just as a statement would carry it.
        const auto items = [&](const QString& orderBy) {
            QStringList names;
            QSqlQuery q = db.exec(QStringLiteral("SELECT \"Item\" FROM \"Inventory\" ORDER BY ") + orderBy);
            while (nextRow(q))
                names << q.value(0).toString();
            return names;
        };
        // An item without a supplier first going up, last going down, as a SQLite file sorts.
        QCOMPARE(items(QStringLiteral("\"Supplier\"") + dialect.nullsOrder(false)), (QStringList{"A", "B", "C"}));
        // Zed, Acme, then the item without a supplier. Postgres by itself would put nulls first
        // going down.
        QCOMPARE(items(QStringLiteral("\"Supplier\" DESC") + dialect.nullsOrder(true)), (QStringList{"C", "B", "A"}));
        // Sorted after selecting, the order is the same.
        QCOMPARE(items(dialect.sortedAfterSelecting(QStringLiteral("\"Item\""))), (QStringList{"A", "B", "C"}));

        // Every column of the file in its place, and none besides (the server's key left out).
        Statement every(db, QStringLiteral("SELECT %1 FROM \"Inventory\"").arg(dialect.everyColumn(db, QStringLiteral("Inventory"))));
        QVERIFY(every.step());
        const QStringList declared = db.columns(QStringLiteral("Inventory"));
        QCOMPARE(every.columnCount(), int(declared.size()));
        // Names are compared in lower case because the two engines may report them in different
        // case.
        for (int c = 0; c < every.columnCount(); ++c)
            QCOMPARE(every.columnName(c).toLower(), declared.at(c).toLower());
        // Only one row was taken, so the statement is reset before the transaction begins on the
        // same database.
        every.reset();

        // A counter read to be written in a transaction; then a write that fails, and whether
        // the transaction survives it.
        Transaction tx(db);
        QVERIFY(db.scalar(QStringLiteral("SELECT rowid FROM \"Inventory\" ORDER BY rowid LIMIT 1") + dialect.forUpdate()).isValid());
        // The missing table makes the insert fail while the transaction is open, which sets up the
        // question asked next.
        QVERIFY_THROWS_EXCEPTION(DbError, db.exec(QStringLiteral("INSERT INTO \"NoSuchTable\" (\"Item\") VALUES (?)"), {1}));
        // After an error Postgres refuses further statements until the transaction is rolled back,
        // so the update throws there. SQLite goes on, and both the update and the commit succeed.
        // The flag has to be the opposite of what the dialect says.
        bool survived = true;
        try {
            db.exec(QStringLiteral("UPDATE \"Inventory\" SET \"Supplier\" = 'Kept' WHERE \"Item\" = 'A'"));
            tx.commit();
        } catch (const DbError&) {
            survived = false;
        }
        QCOMPARE(survived, !dialect.failedWriteEndsTransaction());
    }
};

QV_TEST(DialectTest)
#include "DialectTest.moc"
