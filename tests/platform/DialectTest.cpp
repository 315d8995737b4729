#include "platform/Dialect.h"
#include "support/TestRegistry.h"

#include <QDateTime>
#include <QTest>

using namespace qv;

// A statement written once for both engines, as the server is given it: its identifiers,
// literals and values.
class DialectTest : public QObject
{
    Q_OBJECT

private slots:
    void statementsForTheServer_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QString>("expected");

        QTest::newRow("quoted names folded, bare ones left to the server")
            << QStringLiteral("SELECT \"PriceExclTax\", Item FROM \"Inventory\" WHERE \"Group\" = ?")
            << QVariantList{QStringLiteral("Drinks")}
            << QStringLiteral("SELECT \"priceexcltax\", Item FROM \"inventory\" WHERE \"group\" = 'Drinks'");
        QTest::newRow("a quote in a value is doubled, a backslash kept")
            << QStringLiteral("UPDATE t SET a = ?, b = ?") << QVariantList{QStringLiteral("O'Brien"), QStringLiteral("C:\\x")}
            << QStringLiteral("UPDATE t SET a = 'O''Brien', b = 'C:\\x'");
        QTest::newRow("a placeholder inside a literal or a name is text")
            << QStringLiteral("SELECT 'a?b', \"c?\" FROM t WHERE x = ?") << QVariantList{1}
            << QStringLiteral("SELECT 'a?b', \"c?\" FROM t WHERE x = '1'");
        QTest::newRow("doubled quotes inside a literal and a name")
            << QStringLiteral("SELECT 'it''s ?', \"A\"\"B\" WHERE y = ?") << QVariantList{2}
            << QStringLiteral("SELECT 'it''s ?', \"a\"\"b\" WHERE y = '2'");
        QTest::newRow("a comment is left as it stands")
            << QStringLiteral("SELECT 1 -- \"Keep\" ?\nFROM t WHERE z = ?") << QVariantList{3}
            << QStringLiteral("SELECT 1 -- \"Keep\" ?\nFROM t WHERE z = '3'");
        QTest::newRow("null, yes/no, money in full, blob")
            << QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?)")
            << QVariantList{QVariant(QMetaType::fromType<QString>()), true, 0.1 + 0.2, QByteArray("\x01\xff", 2)}
            << QStringLiteral("INSERT INTO t VALUES (NULL, '1', '0.30000000000000004', '\\x01ff')");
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
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, serverStatement(QStringLiteral("SELECT ? + ?"), {1}));
    }

    void preparedOnTheServer()
    {
        int count = 0;
        QCOMPARE(serverPrepared(QStringLiteral("SELECT \"A\" FROM t WHERE b = ? AND c = '?' AND d = ?"), &count),
                 QStringLiteral("SELECT \"a\" FROM t WHERE b = $1 AND c = '?' AND d = $2"));
        QCOMPARE(count, 2);
    }

    void theEnginesDifferWhereTheDialectSays()
    {
        const Dialect file(Engine::Sqlite);
        const Dialect server(Engine::Postgres);
        QCOMPARE(file.beginWrite(), QStringLiteral("BEGIN IMMEDIATE"));
        QCOMPARE(server.beginWrite(), QStringLiteral("BEGIN"));
        QCOMPARE(file.likeCaseBlind(QStringLiteral("x"), QStringLiteral("?")), QStringLiteral("x LIKE ?"));
        QCOMPARE(server.likeCaseBlind(QStringLiteral("x"), QStringLiteral("?")),
                 QStringLiteral("x COLLATE \"default\" ILIKE ?"));
        QCOMPARE(Dialect::rowKey(), QStringLiteral("rowid"));
    }
};

QV_TEST(DialectTest)
#include "DialectTest.moc"
