#include "checkout/SaleStore.h"
#include "checkout/TillTotals.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/ScriptedDialogs.h"
#include "sale/items/PriceComputer.h"
#include "sale/items/SaleLine.h"
#include "support/ServerStore.h"
#include "support/StoredSale.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>


using namespace qv;
using namespace qvtest;

namespace {


// A figure of the till where the completion keeps it: the settings record's, or on the
// server the station's own row there.
double till(TestApp& t, const char* field)
{
    QSqlQuery q = TillTotals::of(t.app()).select(quoteIdentifier(QLatin1String(field)));
    return q.next() ? q.value(0).toDouble() : 0.0;
}

int count(Database& db, const QString& sql)
{
    return db.scalar(sql).toInt();
}

// Child: `sales` sales of one Tea each, numbered, lines taken and stored as a station does
// (arguments: the folder, the station, the number of sales).
int salesChild(const QStringList& arguments)
{
    if (arguments.size() < 3)
        return 2;
    const QString folder = arguments.at(0);
    const int stn = arguments.at(1).toInt();
    const int sales = arguments.at(2).toInt();
    auto a = stationOn(folder);
    RuntimeState& s = a->state();
    // Kept: a child process without windows stores through the storing layer, which reads these.
    s.CurrentStn = qint16(stn);
    s.TransactionKind = 1;
    s.CurrentUserName = QStringLiteral("Station %1").arg(stn);
    a->settings().setValue(QStringLiteral("InventoryLevelsOn"), 1);
    for (int i = 0; i < sales; ++i) {
        if (!PriceComputer::TakeTransactionNumber(*a).ok())
            return 3;
        SaleLine::TemporaryRow row;
        row.STN = stn;
        row.Description = QStringLiteral("Tea");
        row.Quantity = 1;
        row.Price = 1;
        row.TotalPrice = 1;
        row.Tax = 0.15;
        row.Tax1 = 0.15;
        row.TotalPriceTaxed = 1.15;
        row.RefNumber = s.CurrentRefNumber;
        if (!SaleLine::store(*a, &row, SaleLine::StockRequest{QStringLiteral("Tea"), 1}).ok)
            return 4;
        SaleStore::Sale sale;
        sale.stn = stn;
        sale.refNumber = s.CurrentRefNumber;
        sale.typeText = QStringLiteral("Cash Sale");
        sale.totalPriceTaxed = 1.15;
        sale.amountDue = 1.15;
        sale.cash.amount = 1.15;
        sale.received = 1.15;
        sale.netTax = 0.15;
        if (!SaleStore::store(*a, sale).ok)
            return 5;
    }
    return 0;
}

} // namespace

QV_TEST_HELPER(salesChild, salesChild)

class SaleStoreTest : public QObject
{
    Q_OBJECT

private slots:
    // A cash sale: one row per line of its own station, the summary, the till added to in
    // the record, its lines gone; amounts stored to 4 decimals.
    void cashSaleStoredWhole()
    {
        TestApp t;
        prepareThreeOpenLines(t);
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("Turnover"), 100.0},
                                                       {QStringLiteral("TillBalance"), 150.0},
                                                       {QStringLiteral("N1"), 40.0},
                                                       {QStringLiteral("N3"), QVariant()},
                                                       {QStringLiteral("N7"), QVariant()}});
        const SaleStore::Result r = SaleStore::store(t.app(), saleOfThreeLines(SaleStore::Type::CashSale));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.linesStored, 3);
        const QList<QVariantMap> lines = t.rows(DataFile::Sales, QStringLiteral("Transactions"));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[1].value(QStringLiteral("Description")).toString(), QStringLiteral("Item 2"));
        QCOMPARE(lines[1].value(QStringLiteral("TotalPriceTaxed")).toDouble(), 2.2);
        QCOMPARE(lines[1].value(QStringLiteral("Profit")).toDouble(), 0.2469);
        QCOMPARE(lines[1].value(QStringLiteral("CashSale")).toInt(), 1);
        QCOMPARE(lines[1].value(QStringLiteral("Credit")).toInt(), 0);
        QCOMPARE(lines[1].value(QStringLiteral("RefNumber")).toInt(), 7);
        const QVariantMap summary = t.row(DataFile::Sales, QStringLiteral("Summary"));
        QCOMPARE(summary.value(QStringLiteral("TotalTaxed")).toDouble(), 6.6);
        QCOMPARE(summary.value(QStringLiteral("CashPd")).toDouble(), 10.0);
        // 10 tendered less 3.40 change; a field that was empty counts from 0 on its own.
        QCOMPARE(till(t, "Turnover"), 106.6);
        QCOMPARE(till(t, "TillBalance"), 156.6);
        QCOMPARE(till(t, "N1"), 46.6);
        QCOMPARE(till(t, "N3"), 0.0);
        QCOMPARE(till(t, "N7"), 0.6);
        QCOMPARE(count(t.db(DataFile::LocalTmp), QStringLiteral("SELECT COUNT(*) FROM \"Temporary\" WHERE \"STN\" = 1")), 0);
        QCOMPARE(count(t.db(DataFile::LocalTmp), QStringLiteral("SELECT COUNT(*) FROM \"Temporary\" WHERE \"STN\" = 2")), 1);
    }

    // A charge posts to the account: the row and the lower balance; the invoice takings rise.
    void chargePostsToTheAccount()
    {
        TestApp t;
        prepareThreeOpenLines(t);
        const SaleStore::Result r = SaleStore::store(t.app(), saleOfThreeLines(SaleStore::Type::Charge));
        QVERIFY2(r.ok, qPrintable(r.error));
        const QVariantMap posting = t.row(DataFile::Customer, QStringLiteral("InvoiceRecord"));
        QCOMPARE(posting.value(QStringLiteral("CustomerNo")).toString(), QStringLiteral("C1"));
        QCOMPARE(posting.value(QStringLiteral("Invoice")).toDouble(), -6.6);
        QCOMPARE(posting.value(QStringLiteral("Balance")).toDouble(), 3.4);
        QCOMPARE(posting.value(QStringLiteral("N1")).toInt(), 7);
        QCOMPARE(t.row(DataFile::Customer, QStringLiteral("Customers")).value(QStringLiteral("Balance")).toDouble(), 3.4);
        QCOMPARE(till(t, "N6"), 6.6);
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Transactions"), QStringLiteral("\"Invoice\" = 1")).size(), 3);
    }

    // A posting that cannot be made fails the whole completion: nothing is stored, the
    // till is as it was, and the open lines stay. Why is said in the shop's language.
    void failedPostingStoresNothing_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QString();
        QTest::newRow("German") << QStringLiteral("German");
    }
    void failedPostingStoresNothing()
    {
        QFETCH(QString, language);
        TestApp t;
        prepareThreeOpenLines(t);
        if (!language.isEmpty())
            t.chooseLanguage(language);
        QCOMPARE(t.app().text(2599) == LanguageTexts::builtInText(2599), language.isEmpty());
        SaleStore::Sale sale = saleOfThreeLines(SaleStore::Type::Charge);
        sale.posting->customerNo = QStringLiteral("NOBODY");
        const SaleStore::Result r = SaleStore::store(t.app(), sale);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, t.app().text(2599).arg(QStringLiteral("NOBODY")));
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Transactions")).size(), 0);
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary")).size(), 0);
        QCOMPARE(till(t, "Turnover"), 0.0);
        QCOMPARE(till(t, "N6"), 0.0);
        QCOMPARE(count(t.db(DataFile::LocalTmp), QStringLiteral("SELECT COUNT(*) FROM \"Temporary\" WHERE \"STN\" = 1")), 3);
        // The sale can then be stored for the right customer.
        sale.posting->customerNo = QStringLiteral("C1");
        const SaleStore::Result again = SaleStore::store(t.app(), sale);
        QVERIFY2(again.ok, qPrintable(again.error));
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary")).size(), 1);
        QCOMPARE(till(t, "N6"), 6.6);
    }

    // A till record that is gone fails the completion whole, and says so in the shop's
    // language.
    void aMissingTillRecordStoresNothing()
    {
        if (onServerStore())
            QSKIP("on the server the till's figures are a row of the station's own there, made when first used");
        TestApp t;
        prepareThreeOpenLines(t);
        t.chooseLanguage(QStringLiteral("Spanish"));
        t.db(DataFile::Prefs).exec(QStringLiteral("DELETE FROM \"Global3\""));
        const SaleStore::Result r = SaleStore::store(t.app(), saleOfThreeLines(SaleStore::Type::CashSale));
        QVERIFY(!r.ok);
        QCOMPARE(r.error, t.app().text(2598));
        QVERIFY(t.app().text(2598) != LanguageTexts::builtInText(2598));
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary")).size(), 0);
        QCOMPARE(count(t.db(DataFile::LocalTmp), QStringLiteral("SELECT COUNT(*) FROM \"Temporary\" WHERE \"STN\" = 1")), 3);
    }

    // Refunds lower the cash or the invoice takings by what they pay back.
    void refundLowersTakings_data()
    {
        QTest::addColumn<bool>("cashRefund");
        QTest::newRow("cash refund") << true;
        QTest::newRow("invoice refund") << false;
    }
    void refundLowersTakings()
    {
        QFETCH(bool, cashRefund);
        TestApp t;
        prepareThreeOpenLines(t);
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("N1"), 50.0}, {QStringLiteral("N6"), 50.0}});
        SaleStore::Sale sale;
        sale.stn = 1;
        sale.type = SaleStore::Type::Refund;
        sale.cashRefund = cashRefund;
        sale.totalPriceTaxed = 6.6; // the lines' total
        sale.amountDue = -20;
        sale.received = -20;
        QVERIFY(SaleStore::store(t.app(), sale).ok);
        QCOMPARE(till(t, "N1"), cashRefund ? 30.0 : 50.0);
        QCOMPARE(till(t, "N6"), cashRefund ? 50.0 : 30.0);
        QCOMPARE(till(t, "Turnover"), -20.0);
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Transactions"), QStringLiteral("\"Credit\" = 1")).size(), 3);
    }

    // Job costing keeps no record and moves no till figure; its lines go.
    void jobCostingStoresNothing()
    {
        TestApp t;
        prepareThreeOpenLines(t);
        SaleStore::Sale sale = saleOfThreeLines(SaleStore::Type::CashSale);
        sale.type = SaleStore::Type::JobCosting;
        QVERIFY(SaleStore::store(t.app(), sale).ok);
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary")).size(), 0);
        QCOMPARE(till(t, "Turnover"), 0.0);
        QCOMPARE(count(t.db(DataFile::LocalTmp), QStringLiteral("SELECT COUNT(*) FROM \"Temporary\" WHERE \"STN\" = 1")), 0);
    }

    // A child process storing a charged sale is killed at each step of storing in turn:
    // every time the sale is there whole (rows, summary, till, posting, lines gone) or
    // not at all (nothing stored, its open lines as before).
    void killedAtEachStepStoresWholeOrNothing()
    {
        TestApp pristine;
        prepareThreeOpenLines(pristine);
        const int stepsInAll = StepsOfStoringTheCharge;
        QTemporaryDir root;
        for (int killAt = 1; killAt <= stepsInAll; ++killAt) {
            const QString folder = root.filePath(QStringLiteral("k%1").arg(killAt));
            copyFolder(pristine.folder(), folder);
            std::unique_ptr<QProcess> child = startStationDyingAt(folder, killAt);
            QVERIFY(child->waitForFinished(60000));
            QCOMPARE(child->exitStatus(), QProcess::CrashExit);

            auto a = stationOn(folder);
            Database& sales = storeOf(*a, DataFile::Sales);
            Database& customers = storeOf(*a, DataFile::Customer);
            Database& openSales = storeOf(*a, DataFile::LocalTmp);
            const int lines = count(sales, QStringLiteral("SELECT COUNT(*) FROM \"Transactions\""));
            const int summaries = count(sales, QStringLiteral("SELECT COUNT(*) FROM \"Summary\""));
            // The till's figures where the completion keeps them (on the server a row of
            // the station's own there, copied into its settings after the commit).
            QSqlQuery figures = TillTotals::of(*a).select(QStringLiteral("\"Turnover\""));
            const double turnover = figures.next() ? figures.value(0).toDouble() : 0.0;
            figures.finish();
            const int postings = count(customers, QStringLiteral("SELECT COUNT(*) FROM \"InvoiceRecord\""));
            const double balance = customers.scalar(QStringLiteral("SELECT \"Balance\" FROM \"Customers\"")).toDouble();
            const int open = count(openSales, QStringLiteral("SELECT COUNT(*) FROM \"Temporary\" WHERE \"STN\" = 1"));
            const int others = count(openSales, QStringLiteral("SELECT COUNT(*) FROM \"Temporary\" WHERE \"STN\" = 2"));
            const bool whole = killAt == stepsInAll;
            QVERIFY2(lines == (whole ? 3 : 0), qPrintable(QStringLiteral("killed at step %1").arg(killAt)));
            QCOMPARE(summaries, whole ? 1 : 0);
            QCOMPARE(turnover, whole ? 6.6 : 0.0);
            QCOMPARE(postings, whole ? 1 : 0);
            QCOMPARE(balance, whole ? 3.4 : 10.0);
            QCOMPARE(open, whole ? 0 : 3);
            QCOMPARE(others, 1);
        }
    }

    // Two processes on one data folder complete 300 sales each at once: every number is
    // unique, the till turnover is the sum of the stored summaries, the stock exact.
    void twoStationsCompleteAtOnce()
    {
        TestApp t;
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Tea")}, {QStringLiteral("StockCount"), 1000.0}});
        const int sales = 300;
        std::unique_ptr<QProcess> one = startTestHelper(QStringLiteral("salesChild"), {t.folder(), QStringLiteral("1"), QString::number(sales)});
        std::unique_ptr<QProcess> two = startTestHelper(QStringLiteral("salesChild"), {t.folder(), QStringLiteral("2"), QString::number(sales)});
        QVERIFY(one->waitForFinished(300000));
        QVERIFY(two->waitForFinished(300000));
        QCOMPARE(one->exitCode(), 0);
        QCOMPARE(two->exitCode(), 0);
        Database& db = t.db(DataFile::Sales);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM \"Summary\"")), 2 * sales);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(DISTINCT \"RefNumber\") FROM \"Summary\"")), 2 * sales);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM \"Transactions\"")), 2 * sales);
        const double sum = db.scalar(QStringLiteral("SELECT SUM(\"TotalTaxed\") FROM \"Summary\"")).toDouble();
        QCOMPARE(till(t, "Turnover"), sum);
        QCOMPARE(qRound64(sum * 100), qint64(2 * sales * 115));
        QCOMPARE(t.db(DataFile::Stock).scalar(QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\" = 'Tea'")).toDouble(),
                 1000.0 - 2 * sales);
        QCOMPARE(count(t.db(DataFile::LocalTmp), QStringLiteral("SELECT COUNT(*) FROM \"Temporary\"")), 0);
    }
};


QV_TEST(SaleStoreTest)
#include "SaleStoreTest.moc"
