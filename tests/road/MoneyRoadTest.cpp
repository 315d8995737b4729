// Money on the till's road, driven as a shop drives it: prices with two, three and four
// decimals scanned and pressed under either decimal symbol, items without a price at the
// level, and what the open-sale row stores.

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "platform/Database.h"
#include "sale/items/Form55.h"
#include "sale/touch/ColourTouchScreen.h"
#include "support/DecimalSymbols.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"
#include "RoadFixture.h"

#include <QLineEdit>
#include <QTest>

using namespace qv;
using namespace road;

namespace {

// An item of the demo shop's "Tea" group at 10 % tax 1, sold at level A.
void addTea(qvtest::TestApp& t, const QString& name, const QString& barcode, const QVariant& excl,
            const QVariant& incl, const QVariant& cost)
{
    t.addItem({{QStringLiteral("Item"), name},
               {QStringLiteral("Group"), QStringLiteral("Tea")},
               {QStringLiteral("BarcodeNo"), barcode},
               {QStringLiteral("StockNo"), QStringLiteral("X-") + barcode},
               {QStringLiteral("Unit"), QStringLiteral("bag")},
               {QStringLiteral("PriceExclTax"), excl},
               {QStringLiteral("PriceInclTax"), incl},
               {QStringLiteral("TaxRate"), 10.0},
               {QStringLiteral("Tax2Rate"), 0.0},
               {QStringLiteral("Cost"), cost},
               {QStringLiteral("StockCount"), 50.0},
               {QStringLiteral("LowStockAlarm"), 5.0}});
}

QVariantMap lastLine(qvtest::TestApp& t)
{
    const QList<QVariantMap> lines = openLines(t);
    return lines.isEmpty() ? QVariantMap() : lines.last();
}

double field(const QVariantMap& row, const char* name)
{
    return row.value(QLatin1String(name)).toDouble();
}

// True when an amount is stored as its own 4-decimal value, without the binary noise of
// arithmetic (0.38, not 0.37999999999999989).
bool asStored(double v)
{
    return v == QString::number(v, 'f', 4).toDouble();
}

// Doubles compared exactly, shown with every digit when they differ.
QString exact(double v)
{
    return QString::number(v, 'g', 17);
}

} // namespace

class MoneyRoadTest : public QObject
{
    Q_OBJECT

private slots:
    void pricesKeepTheirValueUnderEitherSymbol_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("excl");
        QTest::addColumn<double>("incl");
        QTest::addColumn<double>("cost");
        // What the Price Computer shows (written with "."), then the row it stores for a
        // quantity of 3: unit prices on the money format's decimals, profit from them.
        QTest::addColumn<QString>("shownExcl");
        QTest::addColumn<QString>("shownIncl");
        QTest::addColumn<QString>("shownCost");
        QTest::addColumn<QString>("shownTotal");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("priceTaxed");
        QTest::addColumn<double>("totalPrice");
        QTest::addColumn<double>("profit");

        for (const QString symbol : {QStringLiteral("."), QStringLiteral(",")}) {
            const QByteArray s = symbol == QLatin1String(".") ? "point" : "comma";
            QTest::newRow(s + ", 2 decimals") << symbol << 2.50 << 2.75 << 1.20 << "2.50" << "2.75" << "1.2" << "8.25"
                                              << 2.50 << 2.75 << 7.50 << 3.9;
            QTest::newRow(s + ", 3 decimals") << symbol << 1.659 << 1.826 << 0.875 << "1.66" << "1.83" << "0.875"
                                              << "5.49" << 1.66 << 1.83 << 4.98 << 2.355;
            QTest::newRow(s + ", 4 decimals") << symbol << 1.6594 << 1.8253 << 0.8125 << "1.66" << "1.83" << "0.8125"
                                              << "5.49" << 1.66 << 1.83 << 4.98 << 2.5425;
        }
    }

    // The scanned item and the pressed button hand the Price Computer the record's own
    // numbers: it shows them on the money format's decimals with the installation's
    // symbol, and the stored line holds the same prices, cost and profit either way.
    void pricesKeepTheirValueUnderEitherSymbol()
    {
        QFETCH(QString, symbol);
        QFETCH(double, excl);
        QFETCH(double, incl);
        QFETCH(double, cost);
        QFETCH(QString, shownExcl);
        QFETCH(QString, shownIncl);
        QFETCH(QString, shownCost);
        QFETCH(QString, shownTotal);
        QFETCH(double, price);
        QFETCH(double, priceTaxed);
        QFETCH(double, totalPrice);
        QFETCH(double, profit);

        qvtest::TestApp t;
        fillShop(t);
        setDecimalSymbol(t, symbol);
        addTea(t, QStringLiteral("Rooibos"), QStringLiteral("7700000000017"), excl, incl, cost);
        ColourTouchScreen& screen = startUp(t);
        QTest::mouseClick(manager(t)->Command1, Qt::LeftButton);
        QVERIFY(screen.isEnabled());

        const auto checkLine = [&](const char* path) {
            Form55* pc = priceComputer(t);
            QVERIFY2(pc, path);
            QCOMPARE(pc->LineItem->text(), QStringLiteral("Rooibos"));
            QCOMPARE(pc->LineUnitPriceExclTax->text(), inForm(shownExcl, symbol));
            QCOMPARE(pc->LineUnitPriceInclTax->text(), inForm(shownIncl, symbol));
            QCOMPARE(pc->Text7->text(), inForm(shownCost, symbol));
            acceptWithQuantity(*pc, QStringLiteral("3"));
            QCOMPARE(pc->LineTotalInclTax->text(), inForm(shownTotal, symbol));
            const QVariantMap row = lastLine(t);
            QCOMPARE(row.value(QStringLiteral("Description")).toString(), QStringLiteral("Rooibos"));
            QCOMPARE(field(row, "Quantity"), 3.0);
            QCOMPARE(field(row, "Price"), price);
            QCOMPARE(field(row, "PriceTaxed"), priceTaxed);
            QCOMPARE(field(row, "TotalPrice"), totalPrice);
            QCOMPARE(exact(field(row, "Profit")), exact(profit));
            for (const char* amount : {"Tax", "Tax1", "Tax2", "Tax1Diff", "Tax2Diff", "TotalPriceTaxed", "Profit"})
                QVERIFY2(asStored(field(row, amount)), amount);
        };

        scan(screen, QStringLiteral("7700000000017"));
        checkLine("scan");
        QVERIFY(pressGroup(screen, QStringLiteral("Tea")));
        QVERIFY(pressItem(screen, QStringLiteral("Rooibos")));
        checkLine("button");
        QCOMPARE(openLines(t).size(), 2);
        QCOMPARE(stockOf(t, QStringLiteral("Rooibos")), 44.0);
        QVERIFY(t.dialogs().messageNumbers().isEmpty());
    }

    void anEmptyPriceSellsAtZero_data()
    {
        qvtest::bothDecimalSymbols();
    }

    // An item without a price at the level sells at 0 from its button and from a scan,
    // and the Price Computer shows 0, never the price of the item the button showed
    // before (Americano at 2.40 stood on the first button of the Coffee page).
    void anEmptyPriceSellsAtZero()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        fillShop(t);
        setDecimalSymbol(t, symbol);
        addTea(t, QStringLiteral("Aa Loose Leaf"), QStringLiteral("7700000000024"), QVariant(), QVariant(), QVariant());
        ColourTouchScreen& screen = startUp(t);
        QTest::mouseClick(manager(t)->Command1, Qt::LeftButton);

        QVERIFY(pressGroup(screen, QStringLiteral("Coffee")));
        QCOMPARE(slotOf(screen, QStringLiteral("Americano")), 0);
        QVERIFY(pressGroup(screen, QStringLiteral("Tea")));
        QCOMPARE(slotOf(screen, QStringLiteral("Aa Loose Leaf")), 0);

        const QString zero = inForm(QStringLiteral("0.00"), symbol);
        const auto sellAtZero = [&](const char* path) {
            Form55* pc = priceComputer(t);
            QVERIFY2(pc, path);
            QCOMPARE(pc->LineItem->text(), QStringLiteral("Aa Loose Leaf"));
            QCOMPARE(pc->LineUnitPriceExclTax->text(), zero);
            QCOMPARE(pc->LineUnitPriceInclTax->text(), zero);
            QCOMPARE(pc->Text7->text(), QStringLiteral("0"));
            acceptWithQuantity(*pc, QStringLiteral("2"));
            const QVariantMap row = lastLine(t);
            QCOMPARE(row.value(QStringLiteral("Description")).toString(), QStringLiteral("Aa Loose Leaf"));
            QCOMPARE(field(row, "Price"), 0.0);
            QCOMPARE(field(row, "PriceTaxed"), 0.0);
            QCOMPARE(field(row, "TotalPrice"), 0.0);
            QCOMPARE(field(row, "Profit"), 0.0);
        };
        QVERIFY(pressItem(screen, QStringLiteral("Aa Loose Leaf")));
        sellAtZero("button");
        scan(screen, QStringLiteral("7700000000024"));
        sellAtZero("scan");
        QCOMPARE(openLines(t).size(), 2);
        QVERIFY(t.dialogs().messageNumbers().isEmpty());
    }
};

QV_TEST(MoneyRoadTest)
#include "MoneyRoadTest.moc"
