// The Auto/Man entry mode as a till sells in it: a line nobody sees is sold without the
// Price Computer ever being built, and the window's Auto box and the mode the lines are
// sold in say the same whichever side changed it.

#include "DayPlan.h"

#include "core/data/DataPaths.h"
#include "platform/Database.h"
#include "platform/Sound.h"
#include "sale/items/SaleLine.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QCheckBox>

using namespace qv;
using namespace day;

namespace {

// The open sale's lines as stored, wherever the settings keep them.
int openLines(App& a)
{
    return databaseFor(a, QStringLiteral("Temporary"))
        .scalar(QStringLiteral("SELECT COUNT(*) FROM \"Temporary\" WHERE \"STN\" = ?"), {a.state().CurrentStn})
        .toInt();
}

void storeEntryMode(qvtest::TestApp& t, bool autoMode)
{
    Settings& set = t.app().settings();
    set.setValue(QStringLiteral("AutoEntryMode"), autoMode);
    set.setValue(QStringLiteral("PriceComputerDelayMs"), 0);
    set.storeAll();
}

} // namespace

class EntryModeTest : public QObject
{
    Q_OBJECT

private slots:
    void aLineNobodySeesBuildsNoPriceComputer_data() { bothDecimalSymbols(); }

    // Auto mode without a display time, Espresso and Croissant below their minimum: two
    // sales scanned at the touch screen, the second after the first is paid. No line
    // builds the Price Computer, the keyboard stays in the entry box, the low-stock sound
    // is heard once per item and sale all the same, and the receipts, the till and the
    // stock agree with the lines.
    void aLineNobodySeesBuildsNoPriceComputer()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        prepareShop(t, symbol);
        App& a = t.app();
        t.db(DataFile::Stock).exec(
            QStringLiteral("UPDATE \"Inventory\" SET \"StockCount\" = 4 WHERE \"Item\" IN ('Espresso', 'Croissant')"));
        storeEntryMode(t, true);
        const std::map<QString, double> stockBefore = stockCounts(a);
        Till till(a, t.dialogs(), symbol);
        QVERIFY2(beginDay(till), qPrintable(till.error));
        QCOMPARE(till.touch()->Command84->text(), a.text(27));
        int lowSounds = 0;
        connect(&SaleLine::unseenLineSound(a), &Sound::asked, this,
                [&](const QString& name) { lowSounds += name == QStringLiteral("utopia default.wav") ? 1 : 0; });

        const auto scan = [&](Sale& sale, const QString& code, const QString& item) {
            QTest::keyClicks(keyboard(), code);
            QTest::keyClick(keyboard(), Qt::Key_Return);
            if (a.loadedForm<Form55>())
                return till.fail(QStringLiteral("the unseen line of %1 built the Price Computer").arg(item));
            if (keyboard() != till.touch()->Text18)
                return till.fail(QStringLiteral("the keyboard left the entry box after %1").arg(item));
            sale.lines << Sold{item, 1};
            if (sale.lines.size() == 1) {
                sale.firstNumber = till.openNumber();
                sale.begun = ++till.salesBegun;
            }
            return true;
        };
        Till::Payment cash;
        cash.cash = -1;

        Sale first;
        first.what = QStringLiteral("unseen lines");
        const std::pair<const char*, int> lines[] = {
            {"Espresso", 1}, {"Espresso", 1}, {"Croissant", 2}, {"Earl Grey", 2}};
        for (const auto& [item, heard] : lines) {
            const QString name = QLatin1String(item);
            const auto product = std::find_if(std::begin(products), std::end(products),
                                              [&](const Product& p) { return name == QLatin1String(p.item); });
            QVERIFY2(scan(first, QLatin1String(product->code), name), qPrintable(till.error));
            QVERIFY2(lowSounds == heard, qPrintable(QStringLiteral("%1: heard %2").arg(name).arg(lowSounds)));
        }
        QCOMPARE(openLines(a), 4);
        QVERIFY2(till.doneAndPay(first, cash), qPrintable(till.error));

        // The next sale hears it again, and still builds no window.
        Sale next;
        next.what = QStringLiteral("the next sale");
        QVERIFY2(scan(next, QStringLiteral("4000000000013"), QStringLiteral("Espresso")), qPrintable(till.error));
        QCOMPARE(lowSounds, 3);
        QVERIFY2(till.doneAndPay(next, cash), qPrintable(till.error));
        QVERIFY(!a.loadedForm<Form55>());

        const Findings f = checkDay(a, till.sales, {}, receipts(a, itemNames()), till.payments, symbol,
                                    till.tillWindow(), stockBefore);
        verify(f, {}, till.roadFaults, {});
    }

    // Man mode: the first line is shown with the box clear; the operator ticks Auto on the
    // window and accepts with the accept picture, and the next scan is sold unseen. The
    // touch screen's Auto/Man back to Man: the next line is shown, the box clear again,
    // and the sale after the paid one is still sold in Man mode.
    void theAutoBoxAndTheModeSoldInAgree()
    {
        const QString symbol = QStringLiteral(",");
        qvtest::TestApp t;
        prepareShop(t, symbol);
        App& a = t.app();
        storeEntryMode(t, false);
        const std::map<QString, double> stockBefore = stockCounts(a);
        Till till(a, t.dialogs(), symbol);
        QVERIFY2(beginDay(till), qPrintable(till.error));
        QCOMPARE(till.touch()->Command84->text(), a.text(68));

        Sale first;
        first.what = QStringLiteral("Auto ticked on the window");
        QTest::keyClicks(keyboard(), QStringLiteral("4000000000129"));
        QTest::keyClick(keyboard(), Qt::Key_Return);
        Form55* pc = till.shown<Form55>();
        QVERIFY(pc);
        QVERIFY(!pc->AutoEntryMode->isChecked());
        QTest::mouseClick(pc->AutoEntryMode, Qt::LeftButton);
        QVERIFY(pc->AutoEntryMode->isChecked());
        QTest::mouseClick(pc->Image1, Qt::LeftButton);
        QVERIFY(!till.shown<Form55>());
        first.lines << Sold{QStringLiteral("Earl Grey"), 1};
        first.firstNumber = till.openNumber();
        first.begun = ++till.salesBegun;
        QTRY_COMPARE(keyboard(), till.touch()->Text18);
        QVERIFY(a.settings().flag(QStringLiteral("AutoEntryMode")));

        // Sold unseen in the mode the box set.
        QTest::keyClicks(keyboard(), QStringLiteral("4000000000211"));
        QTest::keyClick(keyboard(), Qt::Key_Return);
        QVERIFY(!till.shown<Form55>());
        QCOMPARE(keyboard(), till.touch()->Text18);
        first.lines << Sold{QStringLiteral("Croissant"), 1};
        QCOMPARE(openLines(a), 2);

        // Back to Man on the touch screen: the window shows it at the next line.
        QTest::mouseClick(till.touch()->Command84, Qt::LeftButton);
        QCOMPARE(till.touch()->Command84->text(), a.text(68));
        QVERIFY(!a.settings().flag(QStringLiteral("AutoEntryMode")));
        QVERIFY2(till.sellByScan(first, QStringLiteral("4000000000013"), QStringLiteral("Espresso")),
                 qPrintable(till.error));
        QVERIFY(!a.form<Form55>().AutoEntryMode->isChecked());
        Till::Payment cash;
        cash.cash = -1;
        QVERIFY2(till.doneAndPay(first, cash), qPrintable(till.error));

        Sale next;
        next.what = QStringLiteral("the next sale, in Man mode");
        QTest::keyClicks(keyboard(), QStringLiteral("4000000000129"));
        QTest::keyClick(keyboard(), Qt::Key_Return);
        pc = till.shown<Form55>();
        QVERIFY(pc);
        QVERIFY(!pc->AutoEntryMode->isChecked());
        QVERIFY2(till.acceptLine(next, QStringLiteral("Earl Grey"), 1), qPrintable(till.error));
        QVERIFY2(till.doneAndPay(next, cash), qPrintable(till.error));

        const Findings f = checkDay(a, till.sales, {}, receipts(a, itemNames()), till.payments, symbol,
                                    till.tillWindow(), stockBefore);
        verify(f, {}, till.roadFaults, {});
    }
};

QV_TEST(EntryModeTest)
#include "EntryModeTest.moc"
