// Items below their minimum stock sold as a busy shop sells them: the Price Computer's
// notice blinks while the till goes on taking keys and scans, and the low-stock sound is
// heard once per item and sale.

#include "DayPlan.h"

#include "platform/Sound.h"
#include "sale/items/ScheduleJournal.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QElapsedTimer>
#include <QPointer>

using namespace qv;
using namespace day;

namespace {

const QString LowStockSound = QStringLiteral("utopia default.wav");

bool blinking(const Form55& pc)
{
    return pc.Label3->palette().color(QPalette::Window) == ScheduleJournal::paletteColour(14);
}

} // namespace

class LowStockTest : public QObject
{
    Q_OBJECT

private slots:
    void lowLinesLeaveTheTillLive_data() { bothDecimalSymbols(); }

    // Espresso and Croissant are below the demo shop's minimum of 10, Earl Grey above it.
    // The first sale scans Espresso, Espresso again, Croissant and Earl Grey, each scan
    // typed while the line before still blinks; the next sale scans Espresso once more.
    void lowLinesLeaveTheTillLive()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        prepareShop(t, symbol);
        t.db(DataFile::Stock).exec(
            QStringLiteral("UPDATE \"Inventory\" SET \"StockCount\" = 4 WHERE \"Item\" IN ('Espresso', 'Croissant')"));
        const std::map<QString, double> stockBefore = stockCounts(t.app());
        Till till(t.app(), t.dialogs(), symbol);
        QVERIFY2(beginDay(till), qPrintable(till.error));
        // The Price Computer of the sale (each sale has its own), and the low-stock sounds
        // it asked for.
        int lowSounds = 0;
        QPointer<Form55> watched;
        const auto priceComputer = [&]() -> Form55& {
            Form55& pc = t.app().form<Form55>();
            if (watched != &pc) {
                watched = &pc;
                connect(&pc.sound(), &Sound::asked, &pc, [&](const QString& name) {
                    lowSounds += name == LowStockSound ? 1 : 0;
                });
            }
            return pc;
        };
        priceComputer();

        // A scan typed where the keyboard is; the Price Computer that comes up for it holds
        // the keyboard as soon as the till is back in its event loop.
        // From the Return of a scan, and of the last low line's: its blink began after it.
        QElapsedTimer typed;
        QElapsedTimer sinceBlink;
        const auto scan = [&](const char* code, const QString& item) {
            QWidget* entry = keyboard();
            Form55& pc = priceComputer();
            // Typed while the line before still blinks (a slow machine may have let the
            // quarter second pass, and the scan must be taken all the same; the timer may
            // end a little early).
            if (sinceBlink.isValid() && sinceBlink.elapsed() < 150)
                QVERIFY2(blinking(pc), qPrintable(item));
            QVERIFY(entry);
            QTest::keyClicks(entry, QLatin1String(code));
            typed.start();
            QTest::keyClick(entry, Qt::Key_Return);
            QWidget* k = keyboard();
            QVERIFY2(pc.isVisible() && pc.LineItem->text() == item, qPrintable(item));
            QCOMPARE(k, pc.LineQuantity);
        };
        const auto lowLine = [&](const char* code, const QString& item) {
            scan(code, item);
            const Form55& pc = priceComputer();
            sinceBlink = typed;
            QVERIFY2(pc.Label3->isVisible() && pc.Label3->text() == t.app().text(1050), qPrintable(item));
            QVERIFY2(blinking(pc), qPrintable(item));
        };
        // A step whose check failed ends the test there (QVERIFY in a step ends the step).

        Sale first;
        first.what = QStringLiteral("low lines");
        lowLine("4000000000013", QStringLiteral("Espresso"));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(lowSounds, 1);
        QVERIFY2(till.acceptLine(first, QStringLiteral("Espresso"), 1), qPrintable(till.error));
        lowLine("4000000000013", QStringLiteral("Espresso"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(till.acceptLine(first, QStringLiteral("Espresso"), 1), qPrintable(till.error));
        QCOMPARE(lowSounds, 1);
        lowLine("4000000000211", QStringLiteral("Croissant"));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(lowSounds, 2);
        // The blink ends by itself; the notice stays.
        Form55& pc = priceComputer();
        QTRY_VERIFY(!blinking(pc));
        QVERIFY(pc.Label3->isVisible());
        QCOMPARE(keyboard(), pc.LineQuantity);
        QVERIFY2(till.acceptLine(first, QStringLiteral("Croissant"), 2), qPrintable(till.error));
        scan("4000000000129", QStringLiteral("Earl Grey"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!pc.Label3->isVisible());
        QVERIFY2(till.acceptLine(first, QStringLiteral("Earl Grey"), 1), qPrintable(till.error));
        QCOMPARE(lowSounds, 2);
        Till::Payment cash;
        cash.cash = -1;
        QVERIFY2(till.doneAndPay(first, cash), qPrintable(till.error));

        // The next sale hears it again.
        Sale next;
        next.what = QStringLiteral("the next sale");
        sinceBlink.invalidate();
        lowLine("4000000000013", QStringLiteral("Espresso"));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(lowSounds, 3);
        QVERIFY2(till.acceptLine(next, QStringLiteral("Espresso"), 1), qPrintable(till.error));
        QVERIFY2(till.doneAndPay(next, cash), qPrintable(till.error));

        const Findings f = checkDay(t.app(), till.sales, {}, receipts(t.app(), itemNames()), till.payments, symbol,
                                    till.tillWindow(), stockBefore);
        verify(f, {}, till.roadFaults, {});
    }
};

QV_TEST(LowStockTest)
#include "LowStockTest.moc"
