/*
 * Checks what accepting a sale line does to the stored lines, the stock and the sale's running
 * totals, both when it succeeds and when it cannot. Each test puts a Widget into the stock file,
 * brings a station up with prepare, builds an entry with widget and passes it to SaleLine::accept.
 * The returned Acceptance is then compared with the Temporary table, the stock count and the
 * RuntimeState. Baselines such as the running total have to be read after prepare and before
 * accept.
 */
#include "SaleFixture.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "inventory/InventoryRecord.h"
#include "sale/items/SaleLine.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <cmath>

using namespace qv;
using namespace salefixture;

namespace {

// The decimal symbol as the POS page stores it.
void storeDecimalSymbol(qvtest::TestApp& t, const QString& symbol)
{
    Settings& settings = t.app().settings();
    const auto [table, field] = settings.location(QStringLiteral("DecimalSymbol"));
    settings.storeField(table, field, symbol);
}

QString money(QString dotted, const QString& symbol)
{
    return dotted.replace(QLatin1Char('.'), symbol);
}

// A line of Widget (stock 10, sold "each" under the number "N-Widget").
SaleLine::Entry widget(double quantity, double exclTax, double inclTax, double cost)
{
    SaleLine::Entry e;
    e.stockNo = QStringLiteral("N-Widget");
    e.item = QStringLiteral("Widget");
    e.unit = QStringLiteral("each");
    e.amounts.quantity = quantity;
    e.amounts.unitExclTax = exclTax;
    e.amounts.unitInclTax = inclTax;
    // Both tax-inclusive prices are the same, so the line carries tax 1 only and no second tax
    // enters the expected figures.
    e.amounts.unitInclTax1 = inclTax;
    e.amounts.unitCost = cost;
    // The factor follows from the two prices, 11 / 10 = 1.1 for instance; a price of 0 gets the
    // neutral factor 1 instead of a division by zero.
    e.amounts.tax1Factor = exclTax != 0 ? inclTax / exclTax : 1;
    return e;
}

// No prices are stored with the item, because the entry brings its own. The default of 10 in hand
// is what the stockAfter column counts from.
void addWidget(qvtest::TestApp& t, double stock = 10)
{
    t.addItem({ { QStringLiteral("Item"), QStringLiteral("Widget") },
                { QStringLiteral("StockNo"), QStringLiteral("N-Widget") },
                { QStringLiteral("StockCount"), stock } });
}

} // namespace

// Accepting a line as a plain entry, without the Price Computer: what is stored, what stock
// moves and what the sale's totals become.
class SaleLineRuleTest : public QObject
{
    Q_OBJECT

private slots:
    void entryBecomesTheLine_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("exclTax");
        QTest::addColumn<double>("inclTax");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("original"); // a price change's original price, 0 none
        QTest::addColumn<double>("discount"); // a price change's discount
        QTest::addColumn<double>("lowStock"); // NaN: none readable
        QTest::addColumn<QString>("totalExcl"); // the line totals as the boxes show them
        QTest::addColumn<QString>("totalIncl");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("profit");
        // In these rows the expected figure is the tax-inclusive unit price, negative for the
        // refund (-11), and the original price of 11 rather than the 10 charged after a price
        // change.
        QTest::addColumn<double>("n4");
        QTest::addColumn<double>("stockAfter");

        // NaN can stand for a missing level because 0 is itself a level the rows use.
        const double none = std::nan("");
        for (const QString symbol : { QStringLiteral("."), QStringLiteral(",") }) {
            // The symbol goes into the row name so that the two passes of the loop give distinct
            // names.
            const QByteArray s = " " + symbol.toLatin1();
            QTest::newRow(QByteArray("two at 10.00" + s).constData())
                << symbol << 2.0 << 10.0 << 11.0 << 6.0 << 0.0 << 0.0 << none << "20.00"
                << "22.00" << 2.0 << 8.0 << 11.0 << 8.0;
            // A negative quantity turns the signs round: profit is -10 + 6 = -4, and the returned
            // piece raises the stock from 10 to 11.
            QTest::newRow(QByteArray("a refund of one" + s).constData())
                << symbol << -1.0 << 10.0 << 11.0 << 6.0 << 0.0 << 0.0 << 0.0 << "-10.00"
                << "-11.00" << -1.0 << -4.0 << -11.0 << 11.0;
            QTest::newRow(QByteArray("one and a half" + s).constData())
                << symbol << 1.5 << 10.0 << 11.0 << 6.0 << 0.0 << 0.0 << 0.0 << "15.00"
                << "16.50" << 1.5 << 6.0 << 11.0 << 8.5;
            // The totals are rounded as the boxes show them: 3 x 3.333 is 10.00, 3 x 3.6663 is 11.00.
            QTest::newRow(QByteArray("totals rounded to the money format" + s).constData())
                << symbol << 3.0 << 3.333 << 3.6663 << 3.0 << 0.0 << 0.0 << 0.0 << "10.00"
                << "11.00" << 1.0 << 0.999 << 3.6663 << 7.0;
            // Cost still counts per piece after the price change: 27.27 - 3 x 6 = 9.27 profit, and
            // the tax is 30.00 - 27.27 = 2.73.
            QTest::newRow(QByteArray("after a price change" + s).constData())
                << symbol << 3.0 << 9.09 << 10.0 << 6.0 << 11.0 << 1.0 << 0.0 << "27.27"
                << "30.00" << 2.73 << 9.27 << 11.0 << 7.0;
            // With this marker as the low-stock level the sale is stored as usual but the count
            // stays at 10.
            QTest::newRow(QByteArray("stock not counted" + s).constData())
                << symbol << 2.0 << 10.0 << 11.0 << 6.0 << 0.0 << 0.0 << double(InventoryRecord::NotCounted) << "20.00"
                << "22.00" << 2.0 << 8.0 << 11.0 << 10.0;
        }
    }

    void entryBecomesTheLine()
    {
        QFETCH(QString, symbol);
        QFETCH(double, quantity);
        QFETCH(double, exclTax);
        QFETCH(double, inclTax);
        QFETCH(double, cost);
        QFETCH(double, original);
        QFETCH(double, discount);
        QFETCH(double, lowStock);
        QFETCH(QString, totalExcl);
        QFETCH(QString, totalIncl);
        QFETCH(double, tax);
        QFETCH(double, profit);
        QFETCH(double, n4);
        QFETCH(double, stockAfter);

        qvtest::TestApp t;
        addWidget(t);
        prepare(t);
        // Stored only after prepare has started the run, so the line's texts must follow the new
        // symbol without another start.
        storeDecimalSymbol(t, symbol);
        // Held by reference so that the checks further down see what accept changed; the total
        // beside it is a copy and keeps the old value.
        const RuntimeState& s = t.app().state();
        const double totalBefore = s.RunningTotal;

        SaleLine::Entry e = widget(quantity, exclTax, inclTax, cost);
        e.originalPrice = original;
        e.priceChangeDiscount = discount;
        // For a NaN row the entry's level is left as it was constructed, which is how an
        // unreadable level reaches accept.
        if (!std::isnan(lowStock))
            e.lowStockLevel = lowStock;
        const SaleLine::Acceptance done = SaleLine::accept(t.app(), e);
        QVERIFY(done.ok);
        QVERIFY(done.rowWritten);
        QVERIFY(done.stockKept);
        QCOMPARE(done.values.totalExclTaxText, money(totalExcl, symbol));
        QCOMPARE(done.values.totalInclTaxText, money(totalIncl, symbol));

        const QVariantMap row = t.row(DataFile::LocalTmp, QStringLiteral("Temporary"));
        QCOMPARE(row.value(QStringLiteral("Description")).toString(), QStringLiteral("Widget"));
        QCOMPARE(row.value(QStringLiteral("StockNo")).toString(), QStringLiteral("N-Widget"));
        QCOMPARE(row.value(QStringLiteral("Unit")).toString(), QStringLiteral("each"));
        QCOMPARE(row.value(QStringLiteral("Quantity")).toDouble(), quantity);
        QCOMPARE(row.value(QStringLiteral("Price")).toDouble(), exclTax);
        QCOMPARE(row.value(QStringLiteral("PriceTaxed")).toDouble(), inclTax);
        QCOMPARE(row.value(QStringLiteral("TotalPrice")).toDouble(), totalExcl.toDouble());
        QCOMPARE(row.value(QStringLiteral("TotalPriceTaxed")).toDouble(), totalIncl.toDouble());
        QCOMPARE(row.value(QStringLiteral("Tax")).toDouble(), tax);
        QCOMPARE(row.value(QStringLiteral("Profit")).toDouble(), profit);
        QCOMPARE(row.value(QStringLiteral("N4")).toDouble(), n4);
        QCOMPARE(row.value(QStringLiteral("N3")).toDouble(), discount);
        QCOMPARE(row.value(QStringLiteral("STN")).toInt(), s.CurrentStn);
        QCOMPARE(row.value(QStringLiteral("SimulDetail")).toString(), QStringLiteral("Table 4"));
        QCOMPARE(row.value(QStringLiteral("UserName")).toString(), QStringLiteral("Ann"));

        QCOMPARE(stockOf(t, QStringLiteral("Widget")), stockAfter);
        QCOMPARE(s.RunningTotal, totalBefore + totalIncl.toDouble());
        QCOMPARE(s.TransactionHasLines, qint16(1));
        QCOMPARE(s.TransactionOpen, qint16(1));
    }

    // A stored line posted again keeps its own profit and tax differences, which go back
    // into the sale's totals, and writes nothing.
    void storedLineWritesNothing()
    {
        qvtest::TestApp t;
        addWidget(t);
        prepare(t);
        const RuntimeState& s = t.app().state();
        const double diffBefore = s.Tax1DiffTotal;

        SaleLine::StoredLine stored;
        // The stored profit of 5 differs on purpose from the 20 - 12 = 8 the entry would give, so
        // the check on profit shows which of the two was kept.
        stored.quantity = 2;
        stored.profit = 5;
        stored.tax1Diff = 0.01;
        stored.tax2Diff = 0.02;
        const SaleLine::Acceptance done = SaleLine::accept(t.app(), widget(2, 10, 11, 6), SaleLine::Writes{false, false}, &stored);
        QVERIFY(done.ok);
        QVERIFY(!done.rowWritten);
        QCOMPARE(done.values.profit, 5.0);
        QCOMPARE(done.values.totalInclTax, 22.0);
        QCOMPARE(openLines(t), 0);
        QCOMPARE(stockOf(t, QStringLiteral("Widget")), 10.0);
        QCOMPARE(s.RunningTotal, 22.0);
        QCOMPARE(s.Tax1DiffTotal, diffBefore + 0.01);
    }

    // A line whose stock cannot be moved (its parent item is gone) stores nothing and
    // changes no total; why is said in the shop's language.
    void failedLineLeavesTheSaleAsItWas_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QString();
        QTest::newRow("Italian") << QStringLiteral("Italian");
    }
    void failedLineLeavesTheSaleAsItWas()
    {
        QFETCH(QString, language);
        qvtest::TestApp t;
        // Widget draws 2 of the parent "Gone" for each piece, and no item of that name is added,
        // so the stock movement has to fail.
        t.addItem({ { QStringLiteral("Item"), QStringLiteral("Widget") },
                    { QStringLiteral("StockCount"), 10.0 },
                    { QStringLiteral("ParentEnable1"), 1 },
                    { QStringLiteral("Parent1"), QStringLiteral("Gone") },
                    { QStringLiteral("ParentQty1"), 2.0 } });
        prepare(t);
        if (!language.isEmpty())
            t.chooseLanguage(language);
        // Makes sure the chosen language really changes text 2600; otherwise the Italian row would
        // pass with the built-in wording.
        QCOMPARE(t.app().text(2600) == LanguageTexts::builtInText(2600), language.isEmpty());
        const RuntimeState& s = t.app().state();
        // Compared with its earlier value instead of a fixed one, as the failed line only has to
        // leave the flag alone.
        const qint16 hadLines = s.TransactionHasLines;

        const SaleLine::Acceptance done = SaleLine::accept(t.app(), widget(1, 10, 11, 6));
        QVERIFY(!done.ok);
        QCOMPARE(done.error, t.app().text(2600).arg(QStringLiteral("Widget")));
        QCOMPARE(openLines(t), 0);
        QCOMPARE(stockOf(t, QStringLiteral("Widget")), 10.0);
        QCOMPARE(s.RunningTotal, 0.0);
        QCOMPARE(s.TransactionHasLines, hadLines);
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after it
// for the meta-object code to be built.
QV_TEST(SaleLineRuleTest)
#include "SaleLineRuleTest.moc"
