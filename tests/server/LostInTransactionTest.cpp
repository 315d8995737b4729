// A connection to the shop's server lost in the middle of a transaction takes the whole
// transaction with it. Nothing the transaction's owner does afterwards, until it rolls back
// its outermost level, may reach the server on a connection made anew: such a statement
// would run on its own, outside any transaction, and a sale's rows would be stored in part
// (its lines gone, its summary kept). So every statement of the lost transaction, a nested
// step's and a savepoint's included, is refused as the server not answering, its COMMIT is
// refused in the same words, the connection still counts as inside a transaction (so that a
// timer's or a watch's statement waits for its end), and once it is rolled back the next
// transaction connects anew and stores whole.

#include "support/ServerStore.h"
#include "support/TestRegistry.h"

#include "platform/Database.h"

#include <QSqlQuery>
#include <QTest>

#include <functional>

using namespace qv;
using namespace qvtest;

namespace {

// The server ends the session of `db`'s connection, as a restart or a cut cable would.
void cutConnectionOf(Database& db, Database& other)
{
    const QVariant pid = db.scalar(QStringLiteral("SELECT pg_backend_pid()"));
    other.scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
    // Until the session is gone from the server's list, the cut has not happened yet.
    for (int i = 0; i < 200; ++i) {
        if (other.scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ?"), {pid}).toInt() == 0)
            return;
        QTest::qWait(10);
    }
    QFAIL("the server did not end the session");
}

// True when `step` is refused as the server not answering (not run, not another failure).
bool refusedAsLost(const std::function<void()>& step)
{
    try {
        step();
    } catch (const DbError& e) {
        return e.unreachable();
    }
    return false;
}

QList<int> storedNumbers(Database& db)
{
    QList<int> numbers;
    QSqlQuery q = db.exec(QStringLiteral("SELECT n FROM lostcheck ORDER BY n"));
    while (nextRow(q))
        numbers << q.value(0).toInt();
    return numbers;
}

} // namespace

class LostInTransactionTest : public QObject
{
    Q_OBJECT

private slots:
    void nothingOfALostTransactionIsStored_data()
    {
        QTest::addColumn<int>("cutAtDepth");
        QTest::addColumn<bool>("nestedStepCaught");
        // Cut while the outer transaction runs, the loss found by its next statement.
        QTest::newRow("cut in the transaction") << 1 << false;
        // Cut inside a nested step (a savepoint) whose failure its caller catches and
        // passes over: the outer transaction goes on as if only the step had failed.
        QTest::newRow("cut in a nested step, passed over") << 2 << true;
        // Cut inside a nested step whose failure goes up to the transaction's owner.
        QTest::newRow("cut in a nested step, thrown on") << 2 << false;
    }
    void nothingOfALostTransactionIsStored()
    {
        QFETCH(int, cutAtDepth);
        QFETCH(bool, nestedStepCaught);
        const ServerAddress address = newShopDatabase();
        Database db(address);
        Database other(address);
        db.exec(QStringLiteral("CREATE TABLE lostcheck (n integer)"));

        bool commitRefused = false;
        bool laterStepsRefused = true;
        try {
            Transaction outer(db);
            db.exec(QStringLiteral("INSERT INTO lostcheck VALUES (1)"));
            const auto nested = [&] {
                Transaction step(db);
                db.exec(QStringLiteral("INSERT INTO lostcheck VALUES (2)"));
                cutConnectionOf(db, other);
                db.exec(QStringLiteral("INSERT INTO lostcheck VALUES (3)"));
                step.commit();
            };
            if (cutAtDepth == 1) {
                cutConnectionOf(db, other);
                QVERIFY(refusedAsLost([&] { db.exec(QStringLiteral("INSERT INTO lostcheck VALUES (2)")); }));
            } else if (nestedStepCaught) {
                QVERIFY(refusedAsLost(nested));
            } else {
                nested();
            }
            // Until the owner rolls back, the connection is inside its (lost) transaction.
            QCOMPARE(db.transactionDepth(), 1);
            // Whatever the owner still does is refused, never stored on its own.
            laterStepsRefused = refusedAsLost([&] { db.exec(QStringLiteral("INSERT INTO lostcheck VALUES (4)")); })
                && refusedAsLost([&] { db.scalar(QStringLiteral("SELECT count(*) FROM lostcheck")); })
                && refusedAsLost([&] {
                       Transaction again(db);
                       db.exec(QStringLiteral("INSERT INTO lostcheck VALUES (5)"));
                       again.commit();
                   });
            commitRefused = refusedAsLost([&] { outer.commit(); });
        } catch (const DbError& e) {
            // Thrown on from the nested step: the server not answering, nothing else.
            QVERIFY2(e.unreachable(), e.what());
            QVERIFY(cutAtDepth == 2 && !nestedStepCaught);
            commitRefused = true;
        }
        QVERIFY(commitRefused);
        QVERIFY(laterStepsRefused);
        QCOMPARE(db.transactionDepth(), 0);
        QCOMPARE(storedNumbers(other), QList<int>());

        // The next transaction connects anew and stores whole.
        {
            Transaction next(db);
            db.exec(QStringLiteral("INSERT INTO lostcheck VALUES (6)"));
            db.exec(QStringLiteral("INSERT INTO lostcheck VALUES (7)"));
            next.commit();
        }
        QCOMPARE(storedNumbers(other), (QList<int>{6, 7}));
    }
};

QV_TEST(LostInTransactionTest)
#include "LostInTransactionTest.moc"
