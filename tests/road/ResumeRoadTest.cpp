// Resuming an open sale through the transaction manager, as a shop does it: lines sold on
// the touch screen, F5, the manager's OK on the existing transaction; the running totals
// rebuilt from the stored lines, each with its own profit and tax differences.

#include "shell/Form7.h"
#include "sale/tools/Form15.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/RuntimeState.h"
#include "platform/Database.h"
#include "sale/items/Form55.h"
#include "sale/items/Form56.h"
#include "sale/touch/ColourTouchScreen.h"
#include "support/DecimalSymbols.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"
#include "RoadFixture.h"
#include "support/ServerStore.h"
#include "day/DayPlan.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace qv;
using namespace road;

namespace {

struct Sums
{
    double total = 0;     // incl both taxes
    double exclTax = 0;
    double profit = 0;
    double tax1Diff = 0;
};

Sums sumsOf(const QList<QVariantMap>& lines)
{
    Sums s;
    for (const QVariantMap& l : lines) {
        const double excl = l.value(QStringLiteral("TotalPrice")).toDouble();
        s.exclTax += excl;
        s.total += excl + l.value(QStringLiteral("Tax")).toDouble();
        s.profit += l.value(QStringLiteral("Profit")).toDouble();
        s.tax1Diff += l.value(QStringLiteral("Tax1Diff")).toDouble();
    }
    return s;
}

bool near(double a, double b)
{
    return qAbs(a - b) < 1e-9;
}

// A sale of three lines whose costs differ and whose rounding leaves a tax-1
// difference: Earl Grey x 2 by its button, "Odd Biscuit" x 3 by a scan, Espresso by a scan.
ColourTouchScreen& sellThreeLines(qvtest::TestApp& t)
{
    fillShop(t);
    t.addItem({{QStringLiteral("Item"), QStringLiteral("Odd Biscuit")},
               {QStringLiteral("Group"), QStringLiteral("Bakery")},
               {QStringLiteral("BarcodeNo"), QStringLiteral("7700000000031")},
               {QStringLiteral("PriceExclTax"), 1.03},
               {QStringLiteral("PriceInclTax"), 1.13},
               {QStringLiteral("TaxRate"), 10.0},
               {QStringLiteral("Cost"), 0.5},
               {QStringLiteral("StockCount"), 30.0}});
    ColourTouchScreen& screen = startUp(t);
    QTest::mouseClick(manager(t)->Command1, Qt::LeftButton);
    pressGroup(screen, QStringLiteral("Tea"));
    pressItem(screen, QStringLiteral("Earl Grey"));
    if (Form55* pc = priceComputer(t))
        acceptWithQuantity(*pc, QStringLiteral("2"));
    scan(screen, QStringLiteral("7700000000031"));
    if (Form55* pc = priceComputer(t))
        acceptWithQuantity(*pc, QStringLiteral("3"));
    scan(screen, QStringLiteral("4000000000013"));
    if (Form55* pc = priceComputer(t))
        acceptWithQuantity(*pc, QStringLiteral("1"));
    return screen;
}

// F5 on the touch screen, then the transaction manager's OK on the open sale.
void resumeThroughTheManager(qvtest::TestApp& t, ColourTouchScreen& screen)
{
    QTest::keyClick(screen.Text18, Qt::Key_F5);
    Form7* m = manager(t);
    QVERIFY(m);
    m->noticePauses = false;
    QTest::mouseClick(m->Command1, Qt::LeftButton);
}

// The sum of the open lines of transaction `stn`, both taxes included.
double openTotal(day::Till& till, int stn)
{
    return till.db(DataFile::LocalTmp)
        .scalar(QStringLiteral("SELECT COALESCE(SUM(\"TotalPrice\" + \"Tax\"), 0) FROM \"Temporary\" WHERE \"STN\" = ?"), {stn})
        .toDouble();
}

// Transaction 1, "Table 4": two croissants and a granola bar scanned, then the manager
// opened by F5 with the name typed and Update Details pressed. The manager, or null where
// a scan failed (till.error says why) or it did not come up; `total` is the lines' sum.
Form7* tableFourNamed(day::Till& till, day::Sale& sale, double& total)
{
    if (!till.sellByScan(sale, QStringLiteral("4000000000211"), QStringLiteral("Croissant"), 2)
        || !till.sellByScan(sale, QStringLiteral("4000000000341"), QStringLiteral("Granola Bar")))
        return nullptr;
    total = openTotal(till, 1);
    QTest::keyClick(day::keyboard(), Qt::Key_F5);
    Form7* m = till.shown<Form7>();
    if (!m)
        return nullptr;
    m->noticePauses = false;
    day::typeOver(m->Text3, QStringLiteral("Table 4"));
    QTest::mouseClick(m->Command5, Qt::LeftButton);
    return m;
}

// How the operator picks a parked transaction on the manager after New.
enum class Pick { NumberListAndOk, NumberListAndEnter, DetailsListAndOk, DetailsListEnter, DetailsListDoubleClick };

// The pick of transaction `stn` on the manager as the operator makes it, ending with the
// manager's OK by a click or by Enter.
bool pickAndResume(Form7& m, Pick pick, int stn)
{
    if (pick == Pick::NumberListAndOk || pick == Pick::NumberListAndEnter) {
        // The number box's list opened by a click on its arrow, the number clicked in it.
        QTest::mouseClick(m.Combo1, Qt::LeftButton, {}, QPoint(m.Combo1->width() - 6, m.Combo1->height() / 2));
        QAbstractItemView* view = m.Combo1->view();
        const int row = m.Combo1->findText(QString::number(stn));
        if (!view->isVisible() || row < 0)
            return false;
        // The hand moves from the arrow down to the number before it clicks. The list takes
        // no release in the moment after it opened unless the pointer has moved off the
        // arrow since (a release there would be the opening click's own): once it has, the
        // list takes the click whenever it comes, however slowly the program runs. The
        // pointer passes a point beside the number on its way, since a move to where the
        // pointer stands already (as an earlier pick may have left it) is no move.
        const QPoint number = view->visualRect(view->model()->index(row, 0)).center();
        QTest::mouseMove(view->viewport(), number + QPoint(1, 0));
        QTest::mouseMove(view->viewport(), number);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, number);
        if (view->isVisible())
            return false;
        if (pick == Pick::NumberListAndOk)
            QTest::mouseClick(m.Command1, Qt::LeftButton);
        else
            QTest::keyClick(day::keyboard(), Qt::Key_Return);
        return true;
    }
    // Show All Details, then the transaction's entry in the list below.
    if (!m.Check3->isChecked())
        QTest::mouseClick(m.Check3, Qt::LeftButton);
    QListWidgetItem* entry = nullptr;
    for (int i = 0; i < m.List2->count() && !entry; ++i)
        if (m.List2->item(i)->text().startsWith(QString::number(stn) + QStringLiteral(" - ")))
            entry = m.List2->item(i);
    if (!m.List2->isVisible() || !entry)
        return false;
    const QPoint at = m.List2->visualItemRect(entry).center();
    switch (pick) {
    case Pick::DetailsListAndOk:
        QTest::mouseClick(m.List2->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseClick(m.Command1, Qt::LeftButton);
        break;
    case Pick::DetailsListEnter:
        QTest::mouseClick(m.List2->viewport(), Qt::LeftButton, {}, at);
        // The click gives OK the keyboard; the list takes it back for its Enter.
        m.List2->setFocus();
        QTest::keyClick(day::keyboard(), Qt::Key_Return);
        break;
    default:
        // A double click: the first click, then the second press seen as the double one.
        QTest::mouseClick(m.List2->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(m.List2->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(m.List2->viewport(), Qt::LeftButton, {}, at);
        break;
    }
    return true;
}

} // namespace

class ResumeRoadTest : public QObject
{
    Q_OBJECT

private slots:
    void aSaleLeftByADeadTillIsOfferedWithNewInHand_data()
    {
        QTest::addColumn<bool>("takenUp");
        QTest::newRow("Enter on New, then OK") << false;
        QTest::newRow("OK takes it up") << true;
    }

    // A till that died left a sale open: its line stored, no running station holding it
    // (on the shop's server its lock went with its connection). A till started afterwards
    // is offered it as the transaction in hand, the keyboard on New. Enter there, then OK,
    // begins the till's own sale on the touch screen; OK at once takes the sale up on the
    // Sales Schedule, which holds the keyboard.
    void aSaleLeftByADeadTillIsOfferedWithNewInHand()
    {
        QFETCH(bool, takenUp);
        qvtest::TestApp t;
        fillShop(t);
        parkedLine(t, 2, QStringLiteral("left by a till that died"), QStringLiteral("Espresso"), QStringLiteral("4000000000013"),
                   1.8, 7);
        ColourTouchScreen& screen = startUp(t);
        Form7* m = manager(t);
        QVERIFY(m);
        m->noticePauses = false;
        QCOMPARE(m->Combo1->currentText(), QStringLiteral("2"));
        QCOMPARE(day::keyboard(), static_cast<QWidget*>(m->Command4));
        if (!takenUp) {
            QTest::keyClick(day::keyboard(), Qt::Key_Return);
            QVERIFY(manager(t));
            QVERIFY(m->Combo1->currentText() != QStringLiteral("2"));
        }
        QTest::mouseClick(m->Command1, Qt::LeftButton);
        QVERIFY(confirmFloat(t));
        if (takenUp) {
            Form56* schedule = t.app().loadedForm<Form56>();
            QVERIFY(schedule && schedule->isVisible());
            QCOMPARE(day::keyboard(), static_cast<QWidget*>(schedule->ScheduleScanBox));
            QCOMPARE(t.app().state().CurrentStn, qint16(2));
        } else {
            QCOMPARE(day::keyboard(), static_cast<QWidget*>(screen.Text18));
            QVERIFY(t.app().state().CurrentStn != 2);
        }
        QCOMPARE(openLines(t).size(), 1);
    }

    // Each re-posted line brings its own profit and tax differences back, and the
    // running totals are those of the stored lines.
    void resumedSaleHasTheTotalsOfItsStoredLines()
    {
        qvtest::TestApp t;
        ColourTouchScreen& screen = sellThreeLines(t);
        App& a = t.app();
        RuntimeState& s = a.state();
        const QList<QVariantMap> lines = openLines(t);
        QCOMPARE(lines.size(), 3);
        const Sums stored = sumsOf(lines);
        QVERIFY2(!near(stored.tax1Diff, 0), "the sale has a tax-1 difference to rebuild");
        QVERIFY(near(s.RunningTotal, stored.total));
        const QString profitBefore = a.form<Form55>().RunningProfit->text();

        resumeThroughTheManager(t, screen);
        QVERIFY(!manager(t));
        QCOMPARE(openLines(t).size(), 3); // nothing written again
        QVERIFY2(near(s.RunningTotal, stored.total), qPrintable(QString::number(s.RunningTotal)));
        QVERIFY(near(s.RunningExclTax, stored.exclTax));
        QVERIFY2(near(s.Tax1DiffTotal, stored.tax1Diff), qPrintable(QString::number(s.Tax1DiffTotal)));
        const Form55& pc = a.form<Form55>();
        QCOMPARE(pc.RunningProfit->text(), profitBefore);
        QVERIFY(near(pc.RunningProfit->text().toDouble(), stored.profit));
        QCOMPARE(stockOf(t, QStringLiteral("Earl Grey")), 88.0);
        QVERIFY(t.dialogs().messageNumbers().isEmpty());
    }

    // A stored line that cannot be read back is named in a message, and the sale goes
    // back to the touch screen with the running totals of every line that can be read.
    void aLineThatCannotBeRepostedIsNamed()
    {
        if (qvtest::onServerStore())
            QSKIP("the server's typed columns keep no text in a number column");
        qvtest::TestApp t;
        ColourTouchScreen& screen = sellThreeLines(t);
        App& a = t.app();
        RuntimeState& s = a.state();
        t.db(DataFile::LocalTmp)
            .exec(QStringLiteral("UPDATE \"Temporary\" SET \"Quantity\" = 'two' WHERE \"Description\" = 'Earl Grey'"));
        const Sums readable = sumsOf(t.rows(DataFile::LocalTmp, QStringLiteral("Temporary"),
                                            QStringLiteral("\"Description\" <> 'Earl Grey'")));

        resumeThroughTheManager(t, screen);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2130});
        QVERIFY(t.dialogs().calls.last().message.text.contains(QStringLiteral("Earl Grey")));
        QVERIFY(!manager(t));
        QCOMPARE(s.SaleScreenMode, qint16(1));
        QVERIFY(screen.isVisible() && screen.isEnabled());
        QVERIFY(near(s.RunningTotal, readable.total));
        QCOMPARE(screen.Text16->text(), QString::number(readable.total, 'f', 2));
        QCOMPARE(openLines(t).size(), 3);
    }

    void theManagerGoesByTheLinesAsStoredAfterItsOwnWrites_data() { day::bothDecimalSymbols(); }

    // The manager's own writes between its showing and its OK. Update Details names the
    // sale in hand, and OK takes it up with its lines and that name. Clear Data then empties
    // the table, Trans Manager lists what is left (nothing) and OK goes back to the touch
    // screen with nothing in hand, not to the schedule with the lines the showing had read;
    // the next scan begins a sale that is paid and stored alone.
    void theManagerGoesByTheLinesAsStoredAfterItsOwnWrites()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        day::prepareShop(t, symbol);
        day::Till till(t.app(), t.dialogs(), symbol);
        RuntimeState& s = t.app().state();
        QVERIFY2(till.startDay(day::OpeningFloat), qPrintable(till.error));
        const std::map<QString, double> stockBefore = day::stockCounts(t.app());

        day::Sale cleared;
        cleared.what = QStringLiteral("table 4, cleared");
        double table4Total = 0;
        Form7* m = tableFourNamed(till, cleared, table4Total);
        QVERIFY2(m, qPrintable(till.error));
        QTest::mouseClick(m->Command1, Qt::LeftButton);
        QVERIFY(!till.shown<Form7>());
        QVERIFY(till.shown<Form56>());
        QCOMPARE(s.CurrentStn, qint16(1));
        QVERIFY(day::same(s.RunningTotal, table4Total));
        // The sale's name is its first line's.
        QCOMPARE(till.db(DataFile::LocalTmp)
                     .scalar(QStringLiteral("SELECT \"SimulDetail\" FROM \"Temporary\" WHERE \"STN\" = 1 ORDER BY rowid LIMIT 1"))
                     .toString(),
                 QStringLiteral("Table 4"));

        QVERIFY2(till.toTouchScreen(), qPrintable(till.error));
        QTest::keyClick(day::keyboard(), Qt::Key_F5);
        m = till.shown<Form7>();
        QVERIFY(m);
        m->noticePauses = false;
        QTest::mouseClick(m->Command6, Qt::LeftButton);
        QCOMPARE(till.db(DataFile::LocalTmp).scalar(QStringLiteral("SELECT COUNT(*) FROM \"Temporary\"")).toInt(), 0);
        QCOMPARE(day::stockCounts(t.app()), stockBefore);
        QTest::mouseClick(m->Command7, Qt::LeftButton);
        QTest::mouseClick(m->Command1, Qt::LeftButton);
        QVERIFY(!till.shown<Form7>());
        QVERIFY2(!till.shown<Form56>(), "the schedule came up for lines that were cleared");
        QVERIFY2(till.atTouchScreen(), qPrintable(till.error));
        QCOMPARE(s.RunningTotal, 0.0);

        day::Sale next;
        next.what = QStringLiteral("the sale after the clearing");
        QVERIFY2(till.sellByScan(next, QStringLiteral("4000000000068"), QStringLiteral("Americano")), qPrintable(till.error));
        QVERIFY2(till.doneAndPay(next, {-1}), qPrintable(till.error));
        const QList<QVariantMap> stored = day::rowsOf(
            till.db(DataFile::Sales), QStringLiteral("SELECT \"Description\", \"Quantity\" FROM \"Transactions\" ORDER BY \"RefNumber\""));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.at(0).value(QStringLiteral("Description")).toString(), QStringLiteral("Americano"));
        QCOMPARE(till.db(DataFile::Sales).scalar(QStringLiteral("SELECT COUNT(*) FROM \"Summary\"")).toInt(), 1);
    }

    // A parked transaction picked on the manager after New (which the manager offers
    // first, so Enter gives it) is the one OK resumes: its lines and totals in hand, the
    // number New had found given up. Then it is paid and the other parked sale stays.
    void aParkedSalePickedAfterNewIsResumed_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("pick");
        QTest::newRow("number list, OK") << QStringLiteral(".") << int(Pick::NumberListAndOk);
        QTest::newRow("number list, Enter (,)") << QStringLiteral(",") << int(Pick::NumberListAndEnter);
        QTest::newRow("details list, OK (,)") << QStringLiteral(",") << int(Pick::DetailsListAndOk);
        QTest::newRow("details list, Enter") << QStringLiteral(".") << int(Pick::DetailsListEnter);
        QTest::newRow("details list, double click") << QStringLiteral(".") << int(Pick::DetailsListDoubleClick);
    }

    void aParkedSalePickedAfterNewIsResumed()
    {
        QFETCH(QString, symbol);
        QFETCH(int, pick);
        qvtest::TestApp t;
        day::prepareShop(t, symbol);
        day::Till till(t.app(), t.dialogs(), symbol);
        RuntimeState& s = t.app().state();
        QVERIFY2(till.startDay(day::OpeningFloat), qPrintable(till.error));

        // Transaction 1, "Table 4", parked by New and OK.
        day::Sale table4;
        table4.what = QStringLiteral("table 4");
        double table4Total = 0;
        Form7* m = tableFourNamed(till, table4, table4Total);
        QVERIFY2(m, qPrintable(till.error));
        QCOMPARE(s.CurrentStn, qint16(1));
        QTest::mouseClick(m->Command4, Qt::LeftButton);
        QTest::mouseClick(m->Command1, Qt::LeftButton);
        QVERIFY2(till.atTouchScreen(), qPrintable(till.error));
        QCOMPARE(s.CurrentStn, qint16(2));

        // Transaction 2: an americano, then the manager again.
        day::Sale other;
        other.what = QStringLiteral("the americano");
        QVERIFY2(till.sellByScan(other, QStringLiteral("4000000000068"), QStringLiteral("Americano")),
                 qPrintable(till.error));
        const double otherTotal = openTotal(till, 2);
        QTest::keyClick(day::keyboard(), Qt::Key_F5);
        m = till.shown<Form7>();
        QVERIFY(m);
        m->noticePauses = false;
        QCOMPARE(day::keyboard(), m->Command4);
        QTest::keyClick(day::keyboard(), Qt::Key_Return);
        QCOMPARE(m->Combo1->currentText(), QStringLiteral("3"));

        QVERIFY(pickAndResume(*m, Pick(pick), 1));
        QVERIFY2(!till.shown<Form7>(), qPrintable(QStringLiteral("the manager stayed up, ") + till.lastMessage()));
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{});
        QCOMPARE(s.CurrentStn, qint16(1));
        QVERIFY2(day::same(s.RunningTotal, table4Total),
                 qPrintable(QStringLiteral("running total %1, the lines %2").arg(s.RunningTotal).arg(table4Total)));
        Form56* schedule = till.shown<Form56>();
        QVERIFY(schedule);
        QCOMPARE(day::keyboard(), schedule->ScheduleScanBox);

        // Paid in cash: the sale stored is table 4 whole, the americano stays parked.
        QVERIFY2(till.toTouchScreen(), qPrintable(till.error));
        QVERIFY2(till.doneAndPay(table4, {-1}), qPrintable(till.error));
        const QVariantMap stored = day::rowsOf(till.db(DataFile::Sales),
                                               QStringLiteral("SELECT \"TotalPriceTaxed\", (SELECT COALESCE(SUM(\"TotalPriceTaxed\"), 0) "
                                                              "FROM \"Transactions\" t WHERE t.\"RefNumber\" = s.\"RefNumber\") "
                                                              "AS \"Lines\" FROM \"Summary\" s WHERE \"RefNumber\" = ?"),
                                               {table4.number})
                                       .value(0);
        QVERIFY(day::same(stored.value(QStringLiteral("TotalPriceTaxed")).toDouble(), table4Total));
        QVERIFY(day::same(stored.value(QStringLiteral("Lines")).toDouble(), table4Total));
        QCOMPARE(openTotal(till, 1), 0.0);
        QVERIFY(day::same(openTotal(till, 2), otherTotal));
    }

    // The notice of a resumed transaction names it over the schedule for its second while
    // the schedule already has the keyboard: a scan at once is sold into the resumed sale,
    // whose running total is its lines', and the notice goes by itself.
    void theResumeNoticeLeavesTheScheduleTakingKeys()
    {
        qvtest::TestApp t;
        day::prepareShop(t, QStringLiteral(","));
        day::Till till(t.app(), t.dialogs(), QStringLiteral(","));
        QVERIFY2(till.startDay(day::OpeningFloat), qPrintable(till.error));
        day::Sale sale;
        sale.what = QStringLiteral("the resumed sale");
        QVERIFY2(till.sellByScan(sale, QStringLiteral("4000000000211"), QStringLiteral("Croissant"), 2)
                     && till.sellByScan(sale, QStringLiteral("4000000000341"), QStringLiteral("Granola Bar")),
                 qPrintable(till.error));
        QTest::keyClick(day::keyboard(), Qt::Key_F5);
        Form7* m = till.shown<Form7>();
        QVERIFY(m);
        QVERIFY(m->noticePauses);
        QCOMPARE(m->Combo1->currentText(), QStringLiteral("1"));
        QTest::mouseClick(m->Command1, Qt::LeftButton);

        Form56* schedule = till.shown<Form56>();
        QVERIFY(schedule);
        QPointer<QFrame> notice = schedule->findChild<QFrame*>(QStringLiteral("TransactionNotice"));
        QVERIFY2(notice && notice->isVisible(), "no notice over the schedule once OK returned");
        const QLabel* named = notice->findChild<QLabel*>(QStringLiteral("Label8"));
        QVERIFY(named);
        QCOMPARE(named->text(), t.app().text(675) + QStringLiteral(" 1"));
        QCOMPARE(day::keyboard(), schedule->ScheduleScanBox);
        QVERIFY2(till.sellByScan(sale, QStringLiteral("4000000000068"), QStringLiteral("Americano")),
                 qPrintable(till.error));
        QVERIFY(day::same(t.app().state().RunningTotal, openTotal(till, 1)));
        QTRY_VERIFY_WITH_TIMEOUT(!notice, 5000);
        QCOMPARE(day::keyboard(), schedule->ScheduleScanBox);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{});
    }

    void anItemAfterAResumeShowsForTheDisplayTime_data()
    {
        qvtest::bothDecimalSymbols();
    }

    // Auto mode with a display time: a sale parked and taken up again by the manager's OK
    // shows the next item scanned on the schedule it comes back on for the display time,
    // with the Auto notice, as every line of the mode is shown, before the line is taken;
    // the line after it too. Each is stored at its own price, and the schedule's scan box
    // has the keyboard again.
    void anItemAfterAResumeShowsForTheDisplayTime()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        day::prepareShop(t, symbol);
        App& a = t.app();
        a.settings().setValue(QStringLiteral("AutoEntryMode"), true);
        a.settings().setValue(QStringLiteral("PriceComputerDelayMs"), 300);
        a.settings().storeAll();
        day::Till till(a, t.dialogs(), symbol);
        QVERIFY2(till.startDay(day::OpeningFloat), qPrintable(till.error));

        // Whether the Price Computer is seen with the notice while a code is taken.
        bool seen = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const Form55* pc = a.loadedForm<Form55>();
            if (pc && pc->isVisible() && pc->Label15->isVisible() && pc->Label15->text() == a.text(1049))
                seen = true;
        });
        const auto scanShown = [&](const QString& code, const QString& item) {
            seen = false;
            watch.start();
            QTest::keyClicks(day::keyboard(), code);
            QTest::keyClick(day::keyboard(), Qt::Key_Return);
            watch.stop();
            const QList<QVariantMap> lines = openLines(t);
            QVERIFY(!lines.isEmpty());
            QCOMPARE(lines.last().value(QStringLiteral("Description")).toString(), item);
            QVERIFY2(seen, qPrintable(item + QStringLiteral(" was taken without being shown")));
        };

        scanShown(QStringLiteral("4000000000211"), QStringLiteral("Croissant"));
        QTest::keyClick(day::keyboard(), Qt::Key_F5);
        Form7* m = till.shown<Form7>();
        QVERIFY(m);
        m->noticePauses = false;
        QTest::mouseClick(m->Command1, Qt::LeftButton);
        Form56* schedule = till.shown<Form56>();
        QVERIFY(schedule);
        QCOMPARE(day::keyboard(), schedule->ScheduleScanBox);

        scanShown(QStringLiteral("4000000000013"), QStringLiteral("Espresso"));
        QCOMPARE(day::keyboard(), schedule->ScheduleScanBox);
        scanShown(QStringLiteral("4000000000068"), QStringLiteral("Americano"));
        QCOMPARE(day::keyboard(), schedule->ScheduleScanBox);
        const QList<QVariantMap> lines = openLines(t);
        QCOMPARE(lines.size(), 3);
        for (const QVariantMap& line : lines)
            QCOMPARE(day::written(line.value(QStringLiteral("PriceTaxed")).toDouble(), symbol),
                     day::written(till.db(DataFile::Stock)
                                      .scalar(QStringLiteral("SELECT \"PriceInclTax\" FROM \"Inventory\" WHERE \"Item\" = ?"),
                                              {line.value(QStringLiteral("Description"))})
                                      .toDouble(),
                                  symbol));
        QVERIFY(day::same(t.app().state().RunningTotal, openTotal(till, 1)));
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{});
    }

    void aPriceChangeGivesTheKeyboardStraightBack_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("symbol");
        for (const QString& symbol : {QStringLiteral("."), QStringLiteral(",")}) {
            QTest::addRow("OK, \"%s\"", qPrintable(symbol)) << true << symbol;
            QTest::addRow("Cancel, \"%s\"", qPrintable(symbol)) << false << symbol;
        }
    }

    // Man mode: a croissant's price changed on the Price Computer (F5 on it). The price
    // form's OK, and its Cancel, give the Price Computer the keyboard straight back: no
    // window comes forward on the way (the sales schedule waits behind the touch screen
    // as the journal). Enter stores the line at the price shown, and the next scan sells
    // its own item at its own price.
    void aPriceChangeGivesTheKeyboardStraightBack()
    {
        QFETCH(bool, confirmed);
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        day::prepareShop(t, symbol);
        t.app().settings().setValue(QStringLiteral("AutoEntryMode"), false);
        t.app().settings().storeAll();
        day::Till till(t.app(), t.dialogs(), symbol);
        QVERIFY2(till.startDay(day::OpeningFloat), qPrintable(till.error));

        QTest::keyClicks(day::keyboard(), QStringLiteral("4000000000211"));
        QTest::keyClick(day::keyboard(), Qt::Key_Return);
        Form55* pc = till.shown<Form55>();
        QVERIFY(pc);
        QCOMPARE(pc->LineItem->text(), QStringLiteral("Croissant"));
        const QString price = pc->LineUnitPriceInclTax->text();
        QTest::keyClick(day::keyboard(), Qt::Key_F5);
        Form15* form = till.shown<Form15>();
        QVERIFY(form);
        if (!form->Check1->isChecked())
            QTest::mouseClick(form->Check1, Qt::LeftButton);
        day::typeOver(form->Text4, day::written(1.5, symbol));

        // The windows brought forward from the press on, by name.
        struct Forward : QObject
        {
            QStringList windows;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if ((e->type() == QEvent::ZOrderChange || e->type() == QEvent::WindowActivate) && o->isWidgetType()
                    && static_cast<QWidget*>(o)->isWindow() && !windows.contains(o->objectName()))
                    windows << o->objectName();
                return false;
            }
        } forward;
        qApp->installEventFilter(&forward);
        QTest::mouseClick(confirmed ? form->Command1 : form->Command2, Qt::LeftButton);
        QWidget* k = day::keyboard();
        qApp->removeEventFilter(&forward);
        forward.windows.removeAll(QStringLiteral("Form15"));
        QCOMPARE(forward.windows, QStringList{QStringLiteral("Form55")});
        QVERIFY(!till.shown<Form15>());
        QCOMPARE(k, pc->LineQuantity);

        const QString shown = confirmed ? day::written(1.5, symbol) : price;
        QCOMPARE(pc->LineUnitPriceInclTax->text(), shown);
        QTest::keyClick(k, Qt::Key_Return);
        QVERIFY2(till.atTouchScreen(), qPrintable(till.error));
        day::Sale sale;
        QVERIFY2(till.sellByScan(sale, QStringLiteral("4000000000013"), QStringLiteral("Espresso")), qPrintable(till.error));
        const QList<QVariantMap> lines = day::rowsOf(
            till.db(DataFile::LocalTmp), QStringLiteral("SELECT \"Description\", \"PriceTaxed\" FROM \"Temporary\" ORDER BY rowid"));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).value(QStringLiteral("Description")).toString(), QStringLiteral("Croissant"));
        QCOMPARE(day::written(lines.at(0).value(QStringLiteral("PriceTaxed")).toDouble(), symbol), shown);
        QCOMPARE(lines.at(1).value(QStringLiteral("Description")).toString(), QStringLiteral("Espresso"));
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{});
    }
};

QV_TEST(ResumeRoadTest)
#include "ResumeRoadTest.moc"
