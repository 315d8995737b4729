#include "support/ServerStore.h"
#include "support/StoredSale.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include "checkout/SaleStore.h"
#include "checkout/TillTotals.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/ServerLocks.h"
#include "platform/Statement.h"
#include "road/RoadFixture.h"
#include "sale/items/Form55.h"
#include "sale/touch/ColourTouchScreen.h"

#include <QDeadlineTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTest>
#include <QThread>

using namespace qv;
using namespace qvtest;

namespace {

// A statement run as it stands on the server, past the dialect (a trigger's body).
void onServer(Database& db, const QString& sql)
{
    QSqlQuery q(db.handle());
    if (!q.exec(sql))
        throw DbError(q.lastError().text() + QStringLiteral(" [") + sql + QLatin1Char(']'));
}

double number(App& a, const QString& table, const QString& sql)
{
    return databaseFor(a, table).scalar(sql).toDouble();
}

QString refusalOf(App& app, Database& db, const QString& sql)
{
    try {
        Statement alone(db, sql);
        alone.step();
    } catch (const DbError& e) {
        return describeFailure(app, e);
    }
    return {};
}

} // namespace

// On the shop's server a transaction's writes whose answers nobody reads at once go with
// the next statement whose answer is read, and a lock given back goes without waiting for
// its answer. None of it may change what is stored or what the shop is told: a write the
// server refuses still rolls its transaction back whole with the words the shop sees when
// that write is refused on its own, and a lock given back is free for the other tills
// whether or not anything follows it.
class WritesSentAheadTest : public QObject
{
    Q_OBJECT

private slots:
    // Writes sent ahead are run in their order: a read, a count of changed rows and the
    // commit see every write before them. One the server refuses fails the transaction
    // with its own words and statement, and nothing of the transaction stays; inside a
    // savepoint it takes only the savepoint's writes along.
    void writesKeepTheirOrderAndTheirFailures()
    {
        TestApp t;
        Database& db = databaseFor(t.app(), QStringLiteral("Inventory"));
        QVERIFY(db.onServer());
        onServer(db, QStringLiteral("CREATE TABLE sent_ahead (n integer CHECK (n < 100))"));
        const QString insert = QStringLiteral("INSERT INTO sent_ahead (n) VALUES (?)");
        const auto add = [&](int n) {
            Statement& s = keptStatement(db, insert);
            s.bind(1, n);
            s.step();
            s.reset();
        };
        const auto count = [&] { return db.scalar(QStringLiteral("SELECT count(*) FROM sent_ahead")).toInt(); };

        {
            Transaction tx(db);
            add(1);
            add(2);
            add(3);
            Statement& raise = keptStatement(db, QStringLiteral("UPDATE sent_ahead SET n = n + 10 WHERE n >= ?"));
            raise.bind(1, 2);
            raise.step();
            QCOMPARE(raise.changes(), qint64(2));
            Statement& sum = keptStatement(db, QStringLiteral("SELECT sum(n) FROM sent_ahead"));
            QVERIFY(sum.step());
            QCOMPARE(sum.int64(0), qint64(1 + 12 + 13));
            sum.reset();
            tx.commit();
        }
        QCOMPARE(count(), 3);

        // Refused on its own, outside any transaction: what the shop is told of it.
        Statement refusedAlone(db, insert);
        refusedAlone.bind(1, 500);
        DbError alone(QString{});
        try {
            refusedAlone.step();
            QFAIL("the server took 500");
        } catch (const DbError& e) {
            alone = e;
        }
        for (const bool readAfter : {false, true}) {
            const QByteArray context = readAfter ? "read after" : "commit after";
            bool failed = false;
            try {
                Transaction tx(db);
                add(4);
                add(500);
                add(5);
                if (readAfter)
                    db.scalar(QStringLiteral("SELECT 1"));
                tx.commit();
            } catch (const DbError& e) {
                failed = true;
                QCOMPARE(e.message(), alone.message());
                QCOMPARE(e.code(), alone.code());
                QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("INSERT INTO sent_ahead")), e.what());
                QCOMPARE(describeFailure(t.app(), e), describeFailure(t.app(), alone));
            }
            QVERIFY2(failed, context);
            QVERIFY2(count() == 3, context);
        }

        {
            Transaction outer(db);
            add(6);
            bool refused = false;
            try {
                Transaction inner(db);
                add(7);
                add(600);
                inner.commit();
            } catch (const DbError&) {
                refused = true;
            }
            QVERIFY(refused);
            add(8);
            outer.commit();
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT string_agg(n::text, ' ' ORDER BY n) FROM sent_ahead")).toString(),
                 QStringLiteral("1 6 8 12 13"));
    }

    // A write of the completion that the server refuses (a line, the summary, the till's
    // figures, the deletion of the open lines) leaves the sale unstored and open, with the
    // words the shop sees when that write is refused on its own; once the server takes it,
    // the same sale stores whole.
    void aRefusedWriteLeavesTheSaleOpen_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("alone");
        QTest::addRow("a line") << "transactions" << "INSERT"
                                << "INSERT INTO \"Transactions\" (\"Description\") VALUES ('Item 3')";
        QTest::addRow("the summary") << "summary" << "INSERT" << "INSERT INTO \"Summary\" (\"RefNumber\") VALUES (7)";
        QTest::addRow("the till's figures") << "tilltotals" << "UPDATE"
                                            << "UPDATE \"TillTotals\" SET \"N1\" = \"N1\" WHERE \"Station\" = 'nobody'";
        QTest::addRow("the open lines' deletion") << "temporary" << "DELETE"
                                                  << "DELETE FROM \"Temporary\" WHERE \"STN\" = 3";
    }
    void aRefusedWriteLeavesTheSaleOpen()
    {
        QFETCH(QString, table);
        QFETCH(QString, event);
        QFETCH(QString, alone);
        TestApp t;
        App& a = t.app();
        prepareThreeOpenLines(t);
        Database& db = databaseFor(a, QStringLiteral("Transactions"));
        onServer(db, QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                    "$$ BEGIN RAISE EXCEPTION 'refused by the shop''s own rule'; END $$"));
        // The station's till row, which its first sale would make, is there already.
        if (table == QLatin1String("tilltotals"))
            QCOMPARE(TillTotals::of(a).update(QStringLiteral("\"N1\" = \"N1\""), {}), qint64(1));
        // A line: the third one only, after two were sent; any other write: the statement.
        const QString refusing = table == QLatin1String("transactions")
            ? QStringLiteral("FOR EACH ROW WHEN (NEW.description = 'Item 3')")
            : QStringLiteral("FOR EACH STATEMENT");
        onServer(db, QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 %3 EXECUTE FUNCTION refuse()")
                         .arg(event, table, refusing));
        const QString told = refusalOf(a, db, alone);
        QVERIFY(told.contains(QStringLiteral("refused by the shop's own rule")));

        const SaleStore::Result r = SaleStore::store(a, saleOfThreeLines(SaleStore::Type::Charge));
        QVERIFY(!r.ok);
        QCOMPARE(r.error, told);
        QCOMPARE(number(a, QStringLiteral("Transactions"), QStringLiteral("SELECT count(*) FROM \"Transactions\"")), 0.0);
        QCOMPARE(number(a, QStringLiteral("Summary"), QStringLiteral("SELECT count(*) FROM \"Summary\"")), 0.0);
        QCOMPARE(number(a, QStringLiteral("InvoiceRecord"), QStringLiteral("SELECT count(*) FROM \"InvoiceRecord\"")), 0.0);
        QCOMPARE(number(a, QStringLiteral("Customers"), QStringLiteral("SELECT \"Balance\" FROM \"Customers\"")), 10.0);
        QCOMPARE(number(a, QStringLiteral("Temporary"), QStringLiteral("SELECT count(*) FROM \"Temporary\"")), 4.0);
        {
            QSqlQuery till = TillTotals::of(a).select(QStringLiteral("COALESCE(\"Turnover\", 0)"));
            QVERIFY(!till.next() || till.value(0).toDouble() == 0.0);
        }

        onServer(db, QStringLiteral("DROP TRIGGER refuse ON %1").arg(table));
        const SaleStore::Result again = SaleStore::store(a, saleOfThreeLines(SaleStore::Type::Charge));
        QVERIFY2(again.ok, qPrintable(again.error));
        QCOMPARE(number(a, QStringLiteral("Transactions"), QStringLiteral("SELECT count(*) FROM \"Transactions\"")), 3.0);
        QCOMPARE(number(a, QStringLiteral("Summary"), QStringLiteral("SELECT count(*) FROM \"Summary\"")), 1.0);
        QCOMPARE(number(a, QStringLiteral("Customers"), QStringLiteral("SELECT \"Balance\" FROM \"Customers\"")), 3.4);
        QCOMPARE(number(a, QStringLiteral("Temporary"), QStringLiteral("SELECT count(*) FROM \"Temporary\"")), 1.0);
        QSqlQuery till = TillTotals::of(a).select(QStringLiteral("\"Turnover\""));
        QVERIFY(till.next());
        QCOMPARE(till.value(0).toDouble(), 6.6);
    }

    // A sale line whose stock move or whose row the server refuses stores neither: the till
    // tells the line's failure with the server's words, the item's stock and the sale's
    // lines stay as they were, and the sale grid lists no such line; once the server takes
    // it, the same scan stores the line with what it took.
    void aRefusedSaleLineStoresNeitherItsRowNorItsStock_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("event");
        QTest::addRow("the line's row") << "temporary" << "INSERT";
        QTest::addRow("the stock move") << "inventory" << "UPDATE";
    }
    void aRefusedSaleLineStoresNeitherItsRowNorItsStock()
    {
        QFETCH(QString, table);
        QFETCH(QString, event);
        TestApp t;
        App& a = t.app();
        ColourTouchScreen& screen = road::startOnDemoShop(t);
        QVERIFY(databaseFor(a, QStringLiteral("Temporary")).onServer());
        const QString croissant = QStringLiteral("4000000000211");
        const auto sell = [&](const QString& code) {
            road::scan(screen, code);
            Form55* pc = road::priceComputer(t);
            QVERIFY(pc);
            QTest::mouseClick(pc->Image1, Qt::LeftButton);
        };
        sell(QStringLiteral("4000000000013"));
        QCOMPARE(road::openLines(t).size(), 1);
        const double stock = road::stockOf(t, QStringLiteral("Croissant"));

        Database& db = databaseFor(a, QStringLiteral("Temporary"));
        onServer(db, QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                    "$$ BEGIN RAISE EXCEPTION 'refused by the shop''s own rule'; END $$"));
        onServer(db, QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 FOR EACH STATEMENT EXECUTE FUNCTION refuse()")
                         .arg(event, table));
        t.dialogs().clear();
        sell(croissant);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1298});
        QVERIFY(t.dialogs().calls.at(0).message.text.contains(QStringLiteral("refused by the shop's own rule")));
        QCOMPARE(road::stockOf(t, QStringLiteral("Croissant")), stock);
        QCOMPARE(road::openLines(t).size(), 1);
        QCOMPARE(screen.Data2()->rowCount(), 1);

        onServer(db, QStringLiteral("DROP TRIGGER refuse ON %1").arg(table));
        t.dialogs().clear();
        sell(croissant);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{});
        QCOMPARE(road::stockOf(t, QStringLiteral("Croissant")), stock - 1);
        const QList<QVariantMap> lines = road::openLines(t);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(1).value(QStringLiteral("Description")).toString(), QStringLiteral("Croissant"));
        QCOMPARE(lines.at(1).value(QStringLiteral("StockTaken")).toDouble(), -1.0);
        QCOMPARE(lines.at(1).value(QStringLiteral("StockRowId")).toLongLong(),
                 db.scalar(QStringLiteral("SELECT rowid FROM \"Inventory\" WHERE \"Item\" = 'Croissant'")).toLongLong());
        QCOMPARE(screen.Data2()->rowCount(), 2);
        QCOMPARE(screen.Data2()->index(1, 5).data().toString(), QStringLiteral("Croissant"));
    }

    // A lock given back is free for another till at once, though nothing follows it on the
    // connection that held it; that connection reads the release's answer with its next
    // statement and goes on. Given back inside a transaction, it is free as well.
    void aLockGivenBackIsFreeWithNothingFollowing()
    {
        TestApp t;
        Database& db = databaseFor(t.app(), QStringLiteral("Inventory"));
        Database other(*db.server());
        const auto otherTakes = [&] {
            QDeadlineTimer deadline(10000);
            while (!deadline.hasExpired()) {
                if (other.scalar(QStringLiteral("SELECT pg_try_advisory_lock(7102, 1)")).toBool())
                    return true;
                QThread::msleep(5);
            }
            return false;
        };
        for (const bool inTransaction : {false, true}) {
            const QByteArray context = inTransaction ? "inside a transaction" : "outside";
            QVERIFY2(ServerLocks::tryTake(db, ServerLocks::FlagKey, 1, ServerLocks::Scope::Session), context);
            QVERIFY2(!other.scalar(QStringLiteral("SELECT pg_try_advisory_lock(7102, 1)")).toBool(), context);
            {
                Transaction tx(db);
                if (inTransaction) {
                    db.scalar(QStringLiteral("SELECT 1"));
                    ServerLocks::giveBack(db, ServerLocks::FlagKey, 1, ServerLocks::Scope::Session);
                }
                tx.commit();
            }
            if (!inTransaction)
                ServerLocks::giveBack(db, ServerLocks::FlagKey, 1, ServerLocks::Scope::Session);
            QVERIFY2(otherTakes(), context);
            QCOMPARE(db.scalar(QStringLiteral("SELECT 2")).toInt(), 2);
            QVERIFY2(!ServerLocks::tryTake(db, ServerLocks::FlagKey, 1, ServerLocks::Scope::Session), context);
            other.scalar(QStringLiteral("SELECT pg_advisory_unlock(7102, 1)"));
        }
    }
};

QV_TEST(WritesSentAheadTest)
#include "WritesSentAheadTest.moc"
