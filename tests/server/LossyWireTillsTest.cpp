// Two tills selling at once on the shop's server through a wire that loses answers: the
// answers to a tenth of the COMMITs, or one answer in a hundred of every kind. A till whose
// answer was lost connects again and takes its open sale back before anything else; for
// that moment its sale stays its own, and the other till, between two sales of its own,
// neither stands on it nor takes it up. Each till writes down what it sold; every sale
// holds exactly that under its number, and each till finishes its own sales.

#include "server/ServerShop.h"
#include "support/KeepingTill.h"
#include "support/ServerProxy.h"
#include "support/ServerStore.h"
#include "support/StoredSale.h"
#include "support/TestRegistry.h"

#include "core/data/DataPaths.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qvtest;

namespace {

struct Wire
{
    ServerAddress direct = newShopDatabase();
    QTemporaryDir folder;
    ServerProxy proxy{folder.path(), direct.port,
                      QDir(direct.host).filePath(QStringLiteral(".s.PGSQL.%1").arg(direct.port))};
    ServerAddress throughProxy() const
    {
        ServerAddress a = direct;
        a.host = folder.path();
        return a;
    }
};

struct Shop : Wire, ServerShop
{
    explicit Shop(const QString& symbol)
        : ServerShop(throughProxy(), symbol)
    {}
};

} // namespace

class LossyWireTillsTest : public QObject
{
    Q_OBJECT

private slots:
    void eachTillKeepsItsOwnSales_data()
    {
        QTest::addColumn<double>("share");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("symbol");
        QTest::addRow("a tenth of the COMMIT answers lost, \".\"") << 0.10 << QByteArray("COMMIT") << QStringLiteral(".");
        QTest::addRow("one answer in a hundred lost, \",\"") << 0.01 << QByteArray() << QStringLiteral(",");
    }
    void eachTillKeepsItsOwnSales()
    {
        QFETCH(double, share);
        QFETCH(QByteArray, message);
        QFETCH(QString, symbol);
        constexpr int Tills = 2;
        constexpr int Sales = 150;
        Shop shop(symbol);
        // Each till a station of its own: its own data folder, naming the shop's server.
        QTemporaryDir stations;
        QList<std::shared_ptr<QProcess>> tills;
        QStringList records;
        for (int i = 0; i < Tills; ++i) {
            const QString folder = stations.filePath(QStringLiteral("till%1").arg(i + 1));
            copyFolder(shop.t.folder(), folder);
            records << stations.filePath(QStringLiteral("record%1.json").arg(i + 1));
            tills << startKeepingTill(folder, Sales, 17 + i, records.last(), symbol);
        }
        for (const auto& till : tills)
            QVERIFY2(waitForSaid(*till, "ready", 120000), "a till did not begin its day");
        shop.proxy.loseAnswers(share, message, message, 78);
        for (const auto& till : tills) {
            QVERIFY(till->waitForFinished(480000));
            QCOMPARE(till->exitStatus(), QProcess::NormalExit);
            QCOMPARE(till->exitCode(), 0);
        }
        shop.proxy.loseAnswers(0);
        qInfo("%d connections cut", shop.proxy.cuts());
        QVERIFY(shop.proxy.cuts() > 0);

        QList<RecordedSale> recorded;
        for (const QString& record : records) {
            const QList<RecordedSale> own = readRecord(record);
            QCOMPARE(own.size(), Sales);
            recorded << own;
        }
        const QStringList wrong = differences(databaseFor(shop.a, QStringLiteral("Transactions")), recorded);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        // Every sale stored whole under one number, none of them left open.
        QCOMPARE(shop.number(QStringLiteral("Summary"), QStringLiteral("SELECT count(*) FROM \"Summary\"")), Tills * Sales);
        QCOMPARE(shop.number(QStringLiteral("Temporary"), QStringLiteral("SELECT count(*) FROM \"Temporary\"")), 0);
    }
};

QV_TEST(LossyWireTillsTest)
#include "LossyWireTillsTest.moc"
