#include "support/ServerStore.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/ServerLocks.h"
#include "platform/Statement.h"

#include <QDeadlineTimer>
#include <QSqlError>
#include <QSqlQuery>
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
