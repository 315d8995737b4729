// A sale line starts by a decision, not by the Price Computer coming forward: a scan on the
// touch screen in Auto mode without display time stores the line and moves its stock with
// the Price Computer never shown; with a display time the window shows the item for it and
// the line is accepted; in Man mode the window shows the line for the operator to edit, and
// a changed price comes back there to be accepted. Both decimal symbols, and the next line
// after each.

#include "core/NumericGuards.h"
#include "core/data/RuntimeState.h"
#include "sale/items/SaleLine.h"
#include "sale/tools/Form15.h"
#include "support/DecimalSymbols.h"
#include "support/TestRegistry.h"
#include "ScreensFixture.h"

#include <QCheckBox>
#include <QPushButton>

using namespace qv;
using namespace qvtest;
using namespace screens;

namespace {

// Counts the times a window is shown.
class ShowCount : public QObject
{
public:
    int shown = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shown;
        return false;
    }
};

double stockOf(TestApp& t, const QString& item)
{
    return t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("Item = ?"), {item})
        .value(QStringLiteral("StockCount"))
        .toDouble();
}

} // namespace

class SellTest : public QObject
{
    Q_OBJECT

private slots:
    void lineStartsByTheEntryMode_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("mode"); // "Auto", "Auto, display time", "Man", "Man, price changed"
        for (const char* symbol : {".", ","}) {
            for (const char* mode : {"Auto", "Auto, display time", "Man", "Man, price changed"})
                QTest::addRow("%s %s", mode, symbol) << QString::fromLatin1(symbol) << QString::fromLatin1(mode);
        }
    }

    void lineStartsByTheEntryMode()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, mode);
        const bool autoMode = mode.startsWith(QLatin1String("Auto"));
        TestApp t;
        prepare(t, symbol);
        App& a = t.app();
        if (mode == QLatin1String("Auto, display time")) {
            const auto [table, field] = a.settings().location(QStringLiteral("PriceComputerDelayMs"));
            a.settings().storeField(table, field, QStringLiteral("30"));
        }
        addPricedItem(t, QStringLiteral("Cheese"), QStringLiteral("9200"), 8, 10, 25);
        Touch2& touch = touchwin::open<Touch2>(t);
        Form55& pc = a.form<Form55>();
        if (autoMode != pc.autoEntryMode())
            QTest::mouseClick(touch.Command84, Qt::LeftButton); // the screen's Auto / Man
        QCOMPARE(pc.autoEntryMode(), autoMode);
        ShowCount count;
        pc.installEventFilter(&count);
        const RuntimeState& s = a.state();

        for (int line = 1; line <= 2; ++line) {
            count.shown = 0;
            typeAtKeyboard(QStringLiteral("9200"));
            QString quantity = QStringLiteral("1");
            QString price = QStringLiteral("10");
            if (!autoMode) {
                // The line waits in the Price Computer, nothing of it stored.
                QVERIFY(pc.isVisible() && pc.isEnabled());
                QCOMPARE(keyboard(), static_cast<QWidget*>(pc.LineQuantity));
                QCOMPARE(pc.LineItem->text(), QStringLiteral("Cheese"));
                QCOMPARE(pc.LineUnitPriceInclTax->text(), money(QStringLiteral("10.00"), symbol));
                QCOMPARE(openLines(t).size(), line - 1);
                quantity = QStringLiteral("3");
                retype(pc.LineQuantity, quantity);
                if (mode == QLatin1String("Man, price changed")) {
                    keyAtKeyboard(Qt::Key_F5);
                    Form15* f = a.loadedForm<Form15>();
                    QVERIFY(f && f->isVisible());
                    if (!f->Check1->isChecked())
                        QTest::mouseClick(f->Check1, Qt::LeftButton);
                    retype(f->Text4, money(QStringLiteral("9.00"), symbol));
                    QTest::mouseClick(f->Command1, Qt::LeftButton);
                    // Back in the Price Computer with the changed price, still unstored.
                    QVERIFY(pc.isVisible() && pc.isEnabled());
                    QCOMPARE(keyboard(), static_cast<QWidget*>(pc.LineQuantity));
                    QCOMPARE(pc.LineQuantity->text(), quantity);
                    QCOMPARE(pc.LineUnitPriceInclTax->text(), money(QStringLiteral("9.00"), symbol));
                    QCOMPARE(openLines(t).size(), line - 1);
                    price = QStringLiteral("9");
                }
                keyAtKeyboard(Qt::Key_Return);
            }
            // Unseen in Auto mode without display time; shown for the time with one.
            if (mode == QLatin1String("Auto"))
                QCOMPARE(count.shown, 0);
            else
                QVERIFY(count.shown > 0);
            QVERIFY(!pc.isVisible());
            const QList<QVariantMap> lines = openLines(t);
            QCOMPARE(lines.size(), line);
            QCOMPARE(lines.last().value(QStringLiteral("Description")).toString(), QStringLiteral("Cheese"));
            QCOMPARE(lines.last().value(QStringLiteral("Quantity")).toString(), quantity);
            QCOMPARE(lines.last().value(QStringLiteral("PriceTaxed")).toString(), price);
            QCOMPARE(stockOf(t, QStringLiteral("Cheese")), 50 - line * quantity.toDouble());
            QCOMPARE(s.RunningTotal, line * quantity.toDouble() * price.toDouble());
            QVERIFY(touch.isVisible() && touch.isEnabled());
            QCOMPARE(keyboard(), static_cast<QWidget*>(touch.Text18));
        }
        QVERIFY(t.dialogs().messageNumbers().isEmpty());
    }

    // Lines accepted unseen come from the item, not from the Price Computer's boxes: the
    // running totals and the running profit the window shows are the sums of the rows
    // stored, line after line, under either decimal symbol, the window never shown.
    void unseenLinesAddUpAsStored_data()
    {
        qvtest::bothDecimalSymbols();
    }

    void unseenLinesAddUpAsStored()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepare(t, symbol);
        App& a = t.app();
        addPricedItem(t, QStringLiteral("Cheese"), QStringLiteral("9200"), 8, 10, 25, 0,
                      {{QStringLiteral("Cost"), 7.3333}});
        addPricedItem(t, QStringLiteral("Olives"), QStringLiteral("9300"), 3.35, 3.685, 10, 0,
                      {{QStringLiteral("Cost"), 2.1}});
        Touch2& touch = touchwin::open<Touch2>(t);
        Form55& pc = a.form<Form55>();
        if (!pc.autoEntryMode())
            QTest::mouseClick(touch.Command84, Qt::LeftButton);
        ShowCount count;
        pc.installEventFilter(&count);
        const RuntimeState& s = a.state();

        const QStringList scans{QStringLiteral("9200"), QStringLiteral("9300"), QStringLiteral("9300"),
                                QStringLiteral("9200")};
        for (qsizetype line = 1; line <= scans.size(); ++line) {
            typeAtKeyboard(scans.at(line - 1));
            QCOMPARE(keyboard(), static_cast<QWidget*>(touch.Text18));
            double excl = 0, inclTax1 = 0, total = 0, profit = 0;
            const QList<QVariantMap> lines = openLines(t);
            for (const QVariantMap& row : lines) {
                excl += row.value(QStringLiteral("TotalPrice")).toDouble();
                inclTax1 += row.value(QStringLiteral("TotalPriceTaxed")).toDouble();
                total += row.value(QStringLiteral("TotalPrice")).toDouble() + row.value(QStringLiteral("Tax")).toDouble();
                profit += row.value(QStringLiteral("Profit")).toDouble();
            }
            QCOMPARE(lines.size(), line);
            QVERIFY(qAbs(s.RunningExclTax - excl) < 1e-9);
            QVERIFY(qAbs(s.RunningInclTax1 - inclTax1) < 1e-9);
            QVERIFY(qAbs(s.RunningTotal - total) < 1e-9);
            // Each line's profit is stored to 4 decimals; the sum the window shows is the
            // sum of the stored profits to within those.
            const double shownProfit = pc.RunningProfit->text().replace(symbol, QStringLiteral(".")).toDouble();
            QVERIFY2(qAbs(shownProfit - profit) < 1e-4 * lines.size(), qPrintable(pc.RunningProfit->text()));
            QCOMPARE(shownProfit, s.RunningProfit);
            QCOMPARE(pc.RunningTotalInclTaxDisplay->text(), formatMoney(a, total));
        }
        QCOMPARE(count.shown, 0);
        QVERIFY(t.dialogs().messageNumbers().isEmpty());
    }

    // The Price Computer coming forward by itself (another window closing, the operator
    // clicking it) opens no line and accepts none.
    void comingForwardOpensNoLine()
    {
        TestApp t;
        prepare(t);
        App& a = t.app();
        addPricedItem(t, QStringLiteral("Cheese"), QStringLiteral("9200"), 8, 10, 25);
        Touch2& touch = touchwin::open<Touch2>(t);
        Form55& pc = a.form<Form55>();
        if (!pc.autoEntryMode())
            QTest::mouseClick(touch.Command84, Qt::LeftButton);
        typeAtKeyboard(QStringLiteral("9200"));
        QCOMPARE(openLines(t).size(), 1);
        // The current item is still the one just sold.
        a.show(pc);
        QCOMPARE(openLines(t).size(), 1);
        QCOMPARE(stockOf(t, QStringLiteral("Cheese")), 49.0);
        QCOMPARE(a.state().RunningTotal, 10.0);
    }
};

QV_TEST(SellTest)
#include "SellTest.moc"
