#include "checkout/CurrConvert.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qv;
using namespace qvtest;

namespace {

// Replaces a box's text by typing over it, as the operator does.
void typeOver(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

QVariant stored(TestApp& t, const char* field)
{
    return t.dbOf(DataFile::Prefs, QStringLiteral("conversion")).scalar(QStringLiteral("SELECT \"%1\" FROM \"conversion\"").arg(QLatin1String(field)));
}

// The built-in English and money in "0.00", as the shop starts, with `symbol` as the
// decimal symbol and the conversion record's fields set by `rates`: the window loaded.
CurrConvert& openWithRates(TestApp& t, const QString& symbol, const QString& rates)
{
    t.installLanguageFiles();
    startAsTheShop(t.app());
    t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("DecimalType"), symbol}});
    t.app().settings().load();
    t.dbOf(DataFile::Prefs, QStringLiteral("conversion")).exec(QStringLiteral("UPDATE \"conversion\" SET ") + rates);
    return t.app().form<CurrConvert>();
}

} // namespace

class CurrConvertTest : public QObject
{
    Q_OBJECT

private slots:
    // Edit opens the names and rates (and closes the tenders, Cancel and Apply); Save
    // writes the ten names and rates into the one record, a rate of only the decimal
    // symbol as 0, makes currency 1 the alternative currency at once and locks the boxes
    // again. In tender mode Cancel, Apply and the tenders open again; from the Main Menu
    // they stay closed.
    void editAndSaveTheRates_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("tenderMode");
        QTest::newRow("tender, point") << QStringLiteral(".") << true;
        QTest::newRow("tender, comma") << QStringLiteral(",") << true;
        QTest::newRow("menu, comma") << QStringLiteral(",") << false;
    }
    void editAndSaveTheRates()
    {
        QFETCH(QString, symbol);
        QFETCH(bool, tenderMode);
        TestApp t;
        App& a = t.app();
        CurrConvert& c = openWithRates(t, symbol, QStringLiteral("\"Curr1\" = 'EUR', \"Conv1\" = 0.5, \"Curr2\" = 'USD', \"Conv2\" = 2, "
                                                                 "\"Curr3\" = 'JPY', \"Conv3\" = 150"));
        if (tenderMode)
            c.openForTender(25);
        else
            c.openForMaintenance();
        QCOMPARE(c.Names[0]->text(), QStringLiteral("EUR"));
        QCOMPARE(c.Prices[1]->text(), tenderMode ? QStringLiteral("50") : QStringLiteral("0"));
        QVERIFY(c.Names[0]->isReadOnly());
        QCOMPARE(c.Command4->isVisible(), !tenderMode);
        QCOMPARE(c.Tendered[0]->isEnabled(), tenderMode);

        QTest::mouseClick(c.Command3, Qt::LeftButton);
        QCOMPARE(c.Command3->text(), QStringLiteral("&Save"));
        QVERIFY(!c.Names[0]->isReadOnly() && !c.Rates[0]->isReadOnly());
        QVERIFY(!c.Tendered[0]->isEnabled());
        QVERIFY(!c.Command1->isEnabled() && !c.Command2->isEnabled());
        typeOver(c.Names[0], QStringLiteral("GBP"));
        typeOver(c.Rates[0], QStringLiteral("0") + symbol + QStringLiteral("8"));
        typeOver(c.Rates[2], symbol);
        QTest::keyClicks(c.Rates[1], QStringLiteral("x-")); // a rate takes digits and the decimal symbol only
        QCOMPARE(c.Rates[1]->text(), QStringLiteral("2"));

        QTest::mouseClick(c.Command3, Qt::LeftButton);
        QCOMPARE(c.Command3->text(), QStringLiteral("&Edit"));
        QVERIFY(c.Names[0]->isReadOnly());
        QCOMPARE(stored(t, "Curr1").toString(), QStringLiteral("GBP"));
        QCOMPARE(stored(t, "Conv1").toDouble(), 0.8);
        QCOMPARE(stored(t, "Conv2").toDouble(), 2.0);
        QCOMPARE(stored(t, "Conv3").toDouble(), 0.0);
        QCOMPARE(stored(t, "Curr10").toString(), c.Names[9]->text());
        QCOMPARE(a.state().ConversionCurrency, QStringLiteral("GBP"));
        QCOMPARE(a.state().ConversionRate, 0.8);
        QCOMPARE(c.Command1->isEnabled(), tenderMode);
        QCOMPARE(c.Command2->isEnabled(), tenderMode);
        QCOMPARE(c.Tendered[0]->isEnabled(), tenderMode);
        if (tenderMode)
            QCOMPARE(c.Prices[0]->text(), QStringLiteral("20"));
        QCOMPARE(t.dbOf(DataFile::Prefs, QStringLiteral("conversion")).scalar(QStringLiteral("SELECT COUNT(*) FROM \"conversion\"")).toInt(), 1);
    }

    // The amount owed in each currency is rounded to the cent as money is everywhere: half
    // away from zero on the decimal figure, not on the nearest binary fraction (1.005 is
    // held as 1.00499999...), refunds alike, under either decimal symbol.
    void pricesRoundToTheCentAsMoneyDoes_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("owed");
        QTest::addColumn<QString>("price");
        for (const QString& symbol : {QStringLiteral("."), QStringLiteral(",")}) {
            const auto row = [&](const char* name, double owed, const QString& price) {
                QTest::addRow("%s, %s", name, qPrintable(symbol)) << symbol << owed << QString(price).replace(QLatin1Char('.'), symbol);
            };
            row("1.005", 1.005, QStringLiteral("1.01"));
            row("2.675", 2.675, QStringLiteral("2.68"));
            row("refund -1.005", -1.005, QStringLiteral("-1.01"));
            row("0.3349 at 3", 0.3349 * 3, QStringLiteral("1"));
        }
    }
    void pricesRoundToTheCentAsMoneyDoes()
    {
        QFETCH(QString, symbol);
        QFETCH(double, owed);
        QFETCH(QString, price);
        TestApp t;
        CurrConvert& c = openWithRates(t, symbol, QStringLiteral("\"Curr1\" = 'EUR', \"Conv1\" = 1"));
        c.openForTender(owed);
        QCOMPARE(c.Prices[0]->text(), price);
    }
};

QV_TEST(CurrConvertTest)
#include "CurrConvertTest.moc"
