#include "sale/items/SaleLine.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace qv;

Q_DECLARE_METATYPE(qv::SaleLine::Ending)

// The road of a line as it opens, decided from the entry mode, the display time, a price
// change and a non-inventory item, with no window made: whether the Price Computer comes
// forward, shows the item for the display time, and how the line ends.
class LineRoadTest : public QObject
{
    Q_OBJECT

private slots:
    void roadOfALine_data()
    {
        using E = SaleLine::Ending;
        QTest::addColumn<bool>("autoMode");
        QTest::addColumn<double>("displayTime");
        QTest::addColumn<bool>("priceChanged");
        QTest::addColumn<bool>("nonInventory");
        QTest::addColumn<bool>("parked");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("showsDisplayTime");
        QTest::addColumn<E>("ending");

        // mode x display time x price change x non-inventory, the window placed for the mode.
        for (const bool nis : {false, true}) {
            const char* item = nis ? "non-inventory" : "stock item";
            const auto row = [&](const char* what) {
                return &QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(what), QLatin1String(item))));
            };
            *row("Auto, no display time") << true << 0.0 << false << nis << true << false << false << E::AcceptUnseen;
            // Only a line on show has its price changed; it comes back with the price in the
            // boxes, which is what is accepted.
            *row("Auto, no display time, price changed")
                << true << 0.0 << true << nis << true << false << false << E::AcceptShown;
            *row("Auto, display time") << true << 2000.0 << false << nis << false << true << true << E::AcceptShown;
            *row("Auto, display time, price changed")
                << true << 2000.0 << true << nis << false << true << true << E::AcceptShown;
            *row("Man, no display time") << false << 0.0 << false << nis << false << true << false << E::Operator;
            *row("Man, no display time, price changed")
                << false << 0.0 << true << nis << false << true << false << E::Operator;
            *row("Man, display time") << false << 2000.0 << false << nis << false << true << false << E::Operator;
            *row("Man, display time, price changed")
                << false << 2000.0 << true << nis << false << true << false << E::Operator;
        }
        // The window parked for a resumed sale: Auto stays unseen whatever the display time,
        // and a Man line still comes forward for the operator.
        QTest::newRow("parked, Auto, display time")
            << true << 2000.0 << false << false << true << false << false << E::AcceptUnseen;
        QTest::newRow("parked, Man") << false << 0.0 << false << false << true << true << false << E::Operator;
        // A display time that is no time is none.
        QTest::newRow("Auto, negative display time")
            << true << -5.0 << false << false << true << false << false << E::AcceptUnseen;
    }

    void roadOfALine()
    {
        QFETCH(bool, autoMode);
        QFETCH(double, displayTime);
        QFETCH(bool, priceChanged);
        QFETCH(bool, nonInventory);
        QFETCH(bool, parked);
        QFETCH(bool, shown);
        QFETCH(bool, showsDisplayTime);
        QFETCH(SaleLine::Ending, ending);

        // A line of a sale under way (a line was opened on the screen before) and one that
        // starts a sale on a touch screen, which clears `PriceComputerAuto` after each line:
        // the road is the same.
        for (const bool opened : {false, true}) {
            SaleLine::Opening o;
            o.autoMode = autoMode;
            o.displayTime = displayTime;
            o.priceChanged = priceChanged;
            o.nonInventory = nonInventory;
            o.parked = parked;
            o.priceComputerAuto = opened;
            const SaleLine::Road r = SaleLine::road(o);
            QCOMPARE(r.shown, shown);
            QCOMPARE(r.displayTime, showsDisplayTime);
            QCOMPARE(r.ending, ending);
            // A non-inventory item is priced on its own form and has no stock to move.
            QCOMPARE(r.priceChangeOffered, !nonInventory);
            QCOMPARE(r.stockMoves, !nonInventory);
        }
    }

    // A log-in's pass over the Sales Schedule leaves the line open whatever the mode; the
    // item still shows for the display time where the window is placed on screen.
    void logInPassLeavesTheLineOpen_data()
    {
        QTest::addColumn<bool>("autoMode");
        QTest::addColumn<double>("displayTime");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("showsDisplayTime");
        QTest::newRow("Auto, no display time") << true << 0.0 << false << false;
        QTest::newRow("Auto, display time") << true << 2000.0 << true << true;
    }

    void logInPassLeavesTheLineOpen()
    {
        QFETCH(bool, autoMode);
        QFETCH(double, displayTime);
        QFETCH(bool, shown);
        QFETCH(bool, showsDisplayTime);
        SaleLine::Opening o;
        o.autoMode = autoMode;
        o.displayTime = displayTime;
        o.parked = autoMode && displayTime <= 0;
        o.logInPass = true;
        const SaleLine::Road r = SaleLine::road(o);
        QCOMPARE(r.ending, SaleLine::Ending::Left);
        QCOMPARE(r.shown, shown);
        QCOMPARE(r.displayTime, showsDisplayTime);

        // In Man mode the pass leaves the first line of a screen open; a line whose quantity
        // has not had the keyboard yet goes to the operator.
        o.autoMode = false;
        o.parked = false;
        QCOMPARE(SaleLine::road(o).ending, SaleLine::Ending::Left);
        o.priceComputerAuto = true;
        QCOMPARE(SaleLine::road(o).ending, SaleLine::Ending::Operator);
        o.quantityTaken = true;
        QCOMPARE(SaleLine::road(o).ending, SaleLine::Ending::Left);
    }
};

QV_TEST(LineRoadTest)
#include "LineRoadTest.moc"
