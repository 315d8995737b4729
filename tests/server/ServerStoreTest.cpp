#include "support/ServerStore.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/RuntimeState.h"
#include "platform/Recordset.h"
#include "platform/Statement.h"

#include <QSqlQuery>
#include <QTest>

using namespace qv;
using namespace qvtest;

// The data layer on the shop's database server: where each table is, what a value stored
// there reads back as, transactions, the statements the hot paths keep, and a server that
// stops answering and comes back.
class ServerStoreTest : public QObject
{
    Q_OBJECT

private slots:
    // The tables every till shares are on the server, each file's in its schema; a station's
    // own settings stay in its own files.
    void sharedTablesAreOnTheServer()
    {
        TestApp t;
        App& app = t.app();
        for (const char* table : {"Inventory", "Summary", "Transactions", "Customers", "Temporary", "Global", "Users"})
            QVERIFY2(databaseFor(app, QLatin1String(table)).onServer(), table);
        for (const char* table : {"Global3", "Local", "PrintSettings", "TicketSettings"})
            QVERIFY2(!databaseFor(app, QLatin1String(table)).onServer(), table);

        Database& server = databaseFor(app, QStringLiteral("Inventory"));
        const QVariant schemaOfInventory = server.scalar(
            QStringLiteral("SELECT table_schema FROM information_schema.tables WHERE table_name = 'inventory'"));
        QCOMPARE(schemaOfInventory.toString(), QStringLiteral("stock"));
        QVERIFY(!server.hasTable(QStringLiteral("Global3")));
        // The single rows are there, as in a new file.
        QCOMPARE(server.scalar(QStringLiteral("SELECT count(*) FROM \"Global\"")).toInt(), 1);
        QVERIFY(server.columns(QStringLiteral("Inventory")).contains(QStringLiteral("priceexcltax"), Qt::CaseInsensitive));
        QVERIFY(!server.columns(QStringLiteral("Inventory")).contains(QStringLiteral("rowid")));
    }

    // What is stored reads back as it was given, names compare without regard to case as
    // the shop's old database compared them, and money rounds as SQLite rounds it.
    void valuesReadBackAsStored()
    {
        TestApp t;
        const qint64 id = t.addItem({{QStringLiteral("Item"), QStringLiteral("O'Brien's \"Best\"")},
                                     {QStringLiteral("PriceExclTax"), 2.675},
                                     {QStringLiteral("StockCount"), 40}});
        QVERIFY(id > 0);
        Database& db = databaseFor(t.app(), QStringLiteral("Inventory"));
        Recordset rs = Recordset::table(db, QStringLiteral("Inventory"));
        QVERIFY(rs.FindFirst(QStringLiteral("\"Item\" = ?"), {QStringLiteral("o'brien's \"BEST\"")}));
        QCOMPARE(rs[QStringLiteral("Item")].toString(), QStringLiteral("O'Brien's \"Best\""));
        QCOMPARE(rs[QStringLiteral("PriceExclTax")].toDouble(), 2.675);
        QCOMPARE(rs.currentRowId(), id);
        QVERIFY(!rs.fieldNames().contains(QStringLiteral("rowid"), Qt::CaseInsensitive));
        QCOMPARE(db.scalar(QStringLiteral("SELECT ROUND(\"PriceExclTax\" * 3, 2) FROM \"Inventory\" WHERE rowid = ?"), {id})
                     .toDouble(),
                 8.03);

        rs.Edit();
        rs.setField(QStringLiteral("StockCount"), 38);
        rs.Update();
        rs.AddNew();
        rs.setField(QStringLiteral("Item"), QStringLiteral("Latte"));
        rs.Update();
        QVERIFY(rs.LastModified() > id);
        QCOMPARE(t.rows(DataFile::Stock, QStringLiteral("Inventory")).size(), 2);
        QCOMPARE(t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("rowid = ?"), {id})
                     .value(QStringLiteral("StockCount"))
                     .toInt(),
                 38);
    }

    void transactionsNestAndRollBack()
    {
        TestApp t;
        Database& db = databaseFor(t.app(), QStringLiteral("Inventory"));
        {
            Transaction outer(db);
            t.addItem({{QStringLiteral("Item"), QStringLiteral("Kept")}});
            {
                Transaction inner(db);
                t.addItem({{QStringLiteral("Item"), QStringLiteral("Dropped")}});
            }
            outer.commit();
        }
        {
            Transaction gone(db);
            t.addItem({{QStringLiteral("Item"), QStringLiteral("Never")}});
        }
        const auto items = t.rows(DataFile::Stock, QStringLiteral("Inventory"));
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().value(QStringLiteral("Item")).toString(), QStringLiteral("Kept"));
        // A refused statement inside a transaction is rolled back with it, and the next
        // transaction starts clean.
        {
            Transaction tx(db);
            QVERIFY_THROWS_EXCEPTION(DbError, db.exec(QStringLiteral("SELECT nosuchcolumn FROM \"Inventory\"")));
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM \"Inventory\"")).toInt(), 1);
    }

    // A walk over rows that reads and writes other rows at each one, as SQLite lets two
    // statements run side by side, reads every row.
    void aReadInsideAnotherReadsWalk()
    {
        TestApp t;
        for (int i = 0; i < 4; ++i)
            t.addItem({{QStringLiteral("Item"), QStringLiteral("Item %1").arg(i)}});
        Database& db = databaseFor(t.app(), QStringLiteral("Inventory"));
        QSqlQuery walk = db.exec(QStringLiteral("SELECT rowid FROM \"Inventory\" ORDER BY rowid"));
        int rows = 0;
        while (nextRow(walk)) {
            db.exec(QStringLiteral("UPDATE \"Inventory\" SET \"StockCount\" = ? WHERE rowid = ?"), {++rows, walk.value(0)});
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM \"Inventory\"")).toInt(), 4);
        }
        QCOMPARE(rows, 4);
        QCOMPARE(db.scalar(QStringLiteral("SELECT sum(\"StockCount\") FROM \"Inventory\"")).toInt(), 10);
    }

    void keptStatementsRunMany()
    {
        TestApp t;
        for (int i = 0; i < 5; ++i)
            t.addItem({{QStringLiteral("Item"), QStringLiteral("Item %1").arg(i)}, {QStringLiteral("StockCount"), i}});
        Database& db = databaseFor(t.app(), QStringLiteral("Inventory"));
        for (int round = 0; round < 3; ++round) {
            Statement& s = keptStatement(db, QStringLiteral("SELECT rowid, \"Item\", \"StockCount\" FROM \"Inventory\" "
                                                            "WHERE \"StockCount\" >= ? ORDER BY rowid"));
            s.bind(1, round);
            int rows = 0;
            while (s.step()) {
                QCOMPARE(s.type(0), Statement::Type::Integer);
            QCOMPARE(s.type(2), Statement::Type::Real);
                QCOMPARE(s.text(1), QStringLiteral("Item %1").arg(s.int64(2)));
                ++rows;
            }
            QCOMPARE(rows, 5 - round);
        }
        Statement& add = keptStatement(db, QStringLiteral("UPDATE \"Inventory\" SET \"StockCount\" = \"StockCount\" - ?"));
        add.bindDouble(1, 1.5);
        QVERIFY(!add.step());
        QCOMPARE(add.changes(), 5);
    }

    // A kept statement reading whole rows follows a column another station adds to the
    // table, as SQLite's do, with the values bound before: outside a transaction the read
    // has it at once; inside one the transaction fails, and the next one reads it.
    void keptWholeRowsFollowAnAddedColumn()
    {
        TestApp t;
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Tea")}});
        Database& db = databaseFor(t.app(), QStringLiteral("Inventory"));
        const QString sql = QStringLiteral("SELECT * FROM \"Inventory\" WHERE \"Item\" = ?");
        const auto read = [&](const QString& column) {
            Statement& s = keptStatement(db, sql);
            s.bind(1, QStringLiteral("Tea"));
            if (!s.step())
                return QStringLiteral("no row");
            for (int i = 0; i < s.columnCount(); ++i) {
                if (s.columnName(i).compare(column, Qt::CaseInsensitive) == 0)
                    return s.text(i);
            }
            return QStringLiteral("no column");
        };
        QCOMPARE(read(QStringLiteral("Item")), QStringLiteral("Tea"));
        const auto addColumn = [&](const QString& column) {
            Database other(*db.server());
            other.exec(QStringLiteral("ALTER TABLE \"Inventory\" ADD COLUMN \"%1\" TEXT").arg(column));
            other.exec(QStringLiteral("UPDATE \"Inventory\" SET \"%1\" = 'x-' || \"Item\"").arg(column));
            other.close();
        };

        addColumn(QStringLiteral("Extra"));
        QCOMPARE(read(QStringLiteral("Extra")), QStringLiteral("x-Tea"));

        addColumn(QStringLiteral("More"));
        {
            Transaction tx(db);
            QVERIFY_THROWS_EXCEPTION(DbError, read(QStringLiteral("More")));
        }
        {
            Transaction tx(db);
            QCOMPARE(read(QStringLiteral("More")), QStringLiteral("x-Tea"));
            QCOMPARE(read(QStringLiteral("Item")), QStringLiteral("Tea"));
            tx.commit();
        }
    }

    // A server that stops answering is told as such, in the shop's words and naming the
    // server; nothing of the transaction stays; once it is back the next statement
    // connects again.
    void aServerThatGoesAwayIsToldAndComesBack()
    {
        PrivateCluster cluster;
        TestApp t;
        useServer(t.app(), cluster.newShopDatabase());
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Before")}});
        Database& db = databaseFor(t.app(), QStringLiteral("Inventory"));
        Statement& kept = keptStatement(db, QStringLiteral("SELECT count(*) FROM \"Inventory\""));
        QVERIFY(kept.step());
        kept.reset();

        db.begin();
        db.exec(QStringLiteral("INSERT INTO \"Inventory\" (\"Item\") VALUES ('Lost')"));
        cluster.stop(QStringLiteral("immediate"));
        try {
            db.commit();
            QFAIL("a commit on a server that stopped passed");
        } catch (const DbError& e) {
            QVERIFY2(e.unreachable(), e.what());
            const QString said = describeFailure(t.app(), e);
            QVERIFY2(said.contains(t.app().text(2901)), qPrintable(said));
            QVERIFY2(said.contains(cluster.socketFolder()), qPrintable(said));
        }
        db.rollback();
        QCOMPARE(db.transactionDepth(), 0);
        QVERIFY_THROWS_EXCEPTION(DbError, db.scalar(QStringLiteral("SELECT 1")));

        cluster.start();
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM \"Inventory\"")).toInt(), 1);
        Statement& again = keptStatement(db, QStringLiteral("SELECT count(*) FROM \"Inventory\""));
        QVERIFY(again.step());
        QCOMPARE(again.int64(0), 1);
    }
};

QV_TEST(ServerStoreTest)
#include "ServerStoreTest.moc"
