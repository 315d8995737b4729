#include "day/DayPlan.h"

#include "support/FolderRecord.h"
#include "support/ServerStore.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include "checkout/Form17.h"
#include "checkout/Form18.h"
#include "checkout/TillTotals.h"
#include "core/NumericGuards.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "printing/TransactionPrinting.h"
#include "shell/Form3.h"
#include "shell/Form7.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace qv;
using namespace qvtest;

// A station arriving on its shop's server: from its first moment there it shows and adds
// to its own till figures, and works with the shop's settings kept on the server, not with
// what its data folder held.
namespace {

// The station's till figures as the server holds them, by name.
QVariantMap figuresOnServer(App& a)
{
    return rowsOf(databaseFor(a, QStringLiteral("TillTotals")),
                  QStringLiteral("SELECT \"StartBalance\", \"AddWith\", \"Turnover\", \"TillBalance\" FROM \"TillTotals\" "
                                 "WHERE \"Station\" = ?"),
                  {TillTotals::stationKey(a)})
        .value(0);
}

double figure(const QVariantMap& row, const char* name)
{
    return row.value(QLatin1String(name)).toDouble();
}

// The start-up window's OK and Remote, as a till of the shop starts.
void startByRemote(App& a)
{
    Form3& startUp = showStartUp(a);
    QTest::mouseClick(startUp.Command1, Qt::LeftButton);
    QTest::mouseClick(startUp.Command5, Qt::LeftButton);
}

} // namespace

class StationJoinsServerTest : public QObject
{
    Q_OBJECT

private slots:
    // A station whose days on its folder left it a float, additions, turnover and balance
    // starts on the server, where it has no row yet: the till window that comes up for the
    // float shows its own figures, its OK keeps them, and the next sale adds to them.
    void theTillWindowShowsTheStationsOwnFiguresFromItsFirstMoment_data() { day::bothDecimalSymbols(); }
    void theTillWindowShowsTheStationsOwnFiguresFromItsFirstMoment()
    {
        QFETCH(QString, symbol);
        TestApp t;
        App& a = t.app();
        day::prepareShop(t, symbol);
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("StartBalance"), 100.0},
                                                       {QStringLiteral("AddWith"), 20.0},
                                                       {QStringLiteral("Turnover"), 50.0},
                                                       {QStringLiteral("TillBalance"), 170.0},
                                                       {QStringLiteral("N1"), 50.0}});
        QVERIFY(figuresOnServer(a).isEmpty());

        day::Till till(a, t.dialogs(), symbol);
        printingSession(a).recordOnly = true;
        startByRemote(a);
        QVERIFY2(till.managerOk(), qPrintable(till.error));
        Form18* window = till.shown<Form18>();
        QVERIFY(window);
        const std::pair<QLineEdit*, double> shown[] = {
            {window->StartBalance, 100}, {window->Text1, 20}, {window->Turnover, 50}, {window->TillBalance, 170}};
        for (const auto& [box, amount] : shown)
            QCOMPARE(box->text(), day::written(amount, symbol));

        // The float stands: OK with nothing modified.
        QTest::mouseClick(window->Command2, Qt::LeftButton);
        QVERIFY(!window->isVisible());
        QVERIFY2(till.atTouchScreen(), qPrintable(till.error));
        const QVariantMap opened = figuresOnServer(a);
        QCOMPARE(figure(opened, "StartBalance"), 100.0);
        QCOMPARE(figure(opened, "AddWith"), 20.0);
        QCOMPARE(figure(opened, "Turnover"), 50.0);
        QCOMPARE(figure(opened, "TillBalance"), 170.0);

        day::Sale sale;
        sale.what = QStringLiteral("the first sale on the server");
        QVERIFY2(till.sellByScan(sale, QLatin1String(day::products[0].code), QLatin1String(day::products[0].item)),
                 qPrintable(till.error));
        day::Till::Payment cash;
        cash.cash = -1;
        QVERIFY2(till.doneAndPay(sale, cash), qPrintable(till.error));
        const QVariantMap after = figuresOnServer(a);
        const double taken = figure(after, "Turnover") - 50.0;
        QVERIFY(taken > 0);
        QCOMPARE(figure(after, "StartBalance"), 100.0);
        QVERIFY(qFuzzyCompare(figure(after, "TillBalance"), 170.0 + taken));
    }

    // The folder and the server hold different settings of the shop: after Remote the
    // till works with the server's, the second currency on Transaction Details and the
    // simultaneous transactions the manager offers.
    void theShopsSettingsComeFromWhereTheSharedTablesAre()
    {
        TestApp t;
        App& a = t.app();
        day::prepareShop(t, QStringLiteral("."));
        {
            // The folder's own record, as it stood before the shop went to its server; the
            // till neither reads nor writes it there.
            writesTheFolderRecordOnPurpose(t);
            Database& folder = a.data().local(DataFile::Prefs);
            folder.exec(QStringLiteral("UPDATE \"conversion\" SET \"Curr1\" = 'EUR', \"Conv1\" = 2"));
            folder.exec(QStringLiteral("UPDATE \"Global\" SET \"YN8\" = 0"));
            failsOnAReadOfTheFolderRecord(t);
        }
        databaseFor(a, QStringLiteral("conversion"))
            .exec(QStringLiteral("UPDATE \"conversion\" SET \"Curr1\" = 'NZD', \"Conv1\" = 0.5"));
        databaseFor(a, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"YN8\" = 1"));

        day::Till till(a, t.dialogs(), QStringLiteral("."));
        printingSession(a).recordOnly = true;
        startByRemote(a);
        Form7* manager = till.shown<Form7>();
        QVERIFY(manager);
        // The transaction manager of simultaneous transactions is there to be called.
        QVERIFY(manager->Command7->isEnabled());
        QVERIFY2(till.managerOk(), qPrintable(till.error));
        Form18* window = till.shown<Form18>();
        QVERIFY(window);
        QTest::mouseClick(window->Command2, Qt::LeftButton);

        day::Sale sale;
        sale.what = QStringLiteral("a sale");
        QVERIFY2(till.sellByScan(sale, QLatin1String(day::products[0].code), QLatin1String(day::products[0].item)),
                 qPrintable(till.error));
        Form17* details = till.done();
        QVERIFY(details);
        QCOMPARE(details->Label26->text(), QStringLiteral("NZD"));
        QCOMPARE(details->Label27->text(), formatAlternativeMoney(a, till.due(*details) * 0.5));
    }
};

QV_TEST(StationJoinsServerTest)
#include "StationJoinsServerTest.moc"
