// Money's rounding as the program, its texts and the till's figures on the store give it:
// one figure for each amount, halves away from zero and negatives alike, on the data
// folder's files and on the shop's server.

#include "checkout/TillTotals.h"
#include "core/data/App.h"
#include "platform/Database.h"
#include "platform/MoneyRounding.h"
#include "platform/NumberText.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QSqlQuery>
#include <QTest>

using namespace qv;

class MoneyRoundingTest : public QObject
{
    Q_OBJECT

private slots:
    void oneFigureInTheProgramTheTextsAndTheTill_data()
    {
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("stored");
        // The doubles of these halves lie just below them: read to 15 digits they are halves.
        QTest::newRow("half") << 0.0 << 1.00005 << 1.0001;
        QTest::newRow("half, negative") << 0.0 << -1.00005 << -1.0001;
        QTest::newRow("smallest half") << 0.0 << 0.00005 << 0.0001;
        QTest::newRow("smallest half, negative") << 0.0 << -0.00005 << -0.0001;
        QTest::newRow("below half, negative, to zero") << 0.0 << -0.000049 << 0.0;
        QTest::newRow("half over nines") << 0.0 << 9.99995 << 10.0;
        QTest::newRow("half of a large amount") << 0.0 << 123456.78905 << 123456.7891;
        QTest::newRow("a sum with binary noise") << 0.1 << 0.2 << 0.3;
        QTest::newRow("a refund to below zero") << 2.5 << -5.00005 << -2.5001;
        QTest::newRow("a half made by the sum") << 1.2345 << 0.00005 << 1.2346;
    }

    // The till's figure added to by the statement the sales and payments use, the same
    // amount rounded by the program, and the text it is written in under either decimal
    // symbol read back: all one figure.
    void oneFigureInTheProgramTheTextsAndTheTill()
    {
        QFETCH(double, before);
        QFETCH(double, amount);
        QFETCH(double, stored);
        QCOMPARE(MoneyRounding::asStored(before + amount), stored);
        for (const QChar symbol : {QLatin1Char('.'), QLatin1Char(',')}) {
            const QString text = NumberText::format(before + amount, QStringLiteral("0.0000"), symbol);
            QCOMPARE(NumberText::read(text, symbol), std::optional<double>(stored));
        }

        qvtest::TestApp t;
        TillTotals till = TillTotals::of(t.app());
        QVERIFY(till.update(QStringLiteral("\"N7\" = ?"), {before}) > 0);
        QVERIFY(till.update(MoneyRounding::addedSql({QStringLiteral("N7")}), {amount}) > 0);
        QSqlQuery q = till.select(QStringLiteral("\"N7\""));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), stored);
    }
};

QV_TEST(MoneyRoundingTest)
#include "MoneyRoundingTest.moc"
