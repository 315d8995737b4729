// A till on the shop's database server whose server stops (as a crash) and starts again
// while the shop works, driven through the real windows: each press made while the
// server is away says so in the shop's words, keeps the sale in hand open with its lines,
// never works on the folder's own files instead, and works once the server is back: the
// sale stored whole under one number, the sale after it numbered on from it.

#include "day/DayFixture.h"
#include "server/ServerShop.h"
#include "support/DecimalSymbols.h"
#include "support/ExpectedDrops.h"
#include "support/ServerStore.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include "checkout/Form17.h"
#include "checkout/Form18.h"
#include "checkout/TransComplete.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "printing/TransactionPrinting.h"
#include "sale/selector/Form4.h"
#include "road/RoadFixture.h"
#include "sale/items/Form55.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/TouchWindowFixture.h"
#include "shell/Form7.h"
#include "utility/ServerMove.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>

using namespace qv;
using namespace qvtest;

namespace {

// The presses of the day the server is stopped under.
enum class Press { LogIn, Scan, PriceComputerEnter, Done, Park, Resume };

// A demo shop on a server of its own, which the test stops and starts.
struct Cluster
{
    PrivateCluster cluster;
};

struct Shop : Cluster, ServerShop
{
    explicit Shop(const QString& symbol)
        : ServerShop(cluster.newShopDatabase(), symbol)
    {}
};

} // namespace

class ServerGoneRoadTest : public QObject
{
    Q_OBJECT

private slots:
    // The server stops as a crash just before a press of the day and starts again after
    // it: the press says in the shop's words that the server does not answer (the
    // window's own sentence first where it has one), the window in front stays with the
    // keyboard, the sale in hand keeps its lines (the grid and the total as before) and
    // nothing is stored in the folder's own files instead. The same press then works, the
    // sale is stored whole under the number its lines carry and printed so, and the sale
    // after it takes the next number. A parked or resumed sale goes on to its payment, the
    // sale after it and both receipts under either decimal symbol.
    void eachPressWaitsForTheServer_data()
    {
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("told");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("log-in") << int(Press::LogIn) << 0 << QStringLiteral(".");
        QTest::newRow("scan") << int(Press::Scan) << 2490 << QStringLiteral(".");
        QTest::newRow("price computer's Enter") << int(Press::PriceComputerEnter) << 1298 << QStringLiteral(".");
        QTest::newRow("cash and Enter on Transaction Details") << int(Press::Done) << 2190 << QStringLiteral(".");
        for (const QString& symbol : {QStringLiteral("."), QStringLiteral(",")}) {
            QTest::addRow("park, \"%s\"", qPrintable(symbol)) << int(Press::Park) << 0 << symbol;
            QTest::addRow("resume, \"%s\"", qPrintable(symbol)) << int(Press::Resume) << 2791 << symbol;
        }
    }
    void eachPressWaitsForTheServer()
    {
        QFETCH(int, press);
        QFETCH(int, told);
        QFETCH(QString, symbol);
        const Press p = Press(press);
        Shop shop(symbol);
        App& a = shop.a;
        RuntimeState& s = a.state();
        shop.startUp();
        QCOMPARE(s.ServerInUse, qint16(1));
        const QString espresso = QStringLiteral("4000000000013");
        const QString earlGrey = QStringLiteral("4000000000129");
        const QString croissant = QStringLiteral("4000000000211");

        // What the till shows and holds just before the press, and the check that the
        // press while the server was away changed none of it.
        QStringList saleBefore;
        QStringList windowsBefore;
        int linesBefore = 0;
        const auto before = [&] {
            saleBefore = shop.shownSale();
            windowsBefore = shop.windowsUp();
            linesBefore = shop.openLines();
            shop.t.dialogs().clear();
            shop.cluster.stop();
        };
        const auto whileAway = [&](QWidget* keyboardAt, const char* where) {
            const QList<Message> said = [&] {
                QList<Message> m;
                for (const auto& c : shop.t.dialogs().calls)
                    m << c.message;
                return m;
            }();
            QVERIFY2(!said.isEmpty(), "nothing was said");
            for (const Message& m : said) {
                QCOMPARE(m.number, told);
                QVERIFY2(m.text.contains(a.text(2900)) && m.text.contains(a.text(2901)), qPrintable(m.text));
                // The window's own sentence first (up to its first blank to fill).
                if (told != 0)
                    QVERIFY2(m.text.startsWith(a.text(told).section(QLatin1Char('%'), 0, 0)), qPrintable(m.text));
            }
            QCOMPARE(said.size(), 1);
            QCOMPARE(shop.windowsUp(), windowsBefore);
            QVERIFY2(keyboard() == keyboardAt, qPrintable(QStringLiteral("%1: the keyboard is at %2").arg(where, describe(keyboard()))));
            QCOMPARE(shop.shownSale(), saleBefore);
            QCOMPARE(s.ServerInUse, qint16(1));
            shop.cluster.start();
            QCOMPARE(shop.openLines(), linesBefore);
            // Nothing went into the folder's own files instead.
            for (const auto& [file, table] : {std::pair{DataFile::LocalTmp, QStringLiteral("Temporary")},
                                              std::pair{DataFile::Sales, QStringLiteral("Summary")},
                                              std::pair{DataFile::Sales, QStringLiteral("Transactions")}})
                QCOMPARE(a.data().local(file).scalar(QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(table))).toInt(), 0);
            shop.t.dialogs().clear();
        };

        if (p == Press::LogIn) {
            // The manager's look at the open lines passes over what it cannot read, and
            // the sale's slot is taken as free while the server cannot be asked (logged);
            // the log-in itself tells the operator.
            const ExpectedDrops drops{"Form7::firstLineNumber", "OpenTransactionLocks::claim",
                                      "OpenTransactionLocks::ensureOpen"};
            before();
            Form7* m = shop.manager();
            QVERIFY(m);
            QTest::mouseClick(m->Command1, Qt::LeftButton);
            whileAway(m->Command1, "the log-in");
            if (QTest::currentTestFailed())
                return;
            shop.logIn();
            shop.confirmFloat();
        } else {
            shop.logIn();
            shop.confirmFloat();
        }
        QVERIFY2(shop.screen() && keyboard() == shop.screen()->Text18, qPrintable(describe(keyboard())));
        shop.sell(espresso);
        if (QTest::currentTestFailed())
            return;
        const int firstSale = s.CurrentStn;
        const int ref = s.CurrentRefNumber;
        QVERIFY(ref > 0);
        int lines = 1;

        switch (p) {
        case Press::LogIn:
            break;
        case Press::Scan: {
            before();
            shop.scan(earlGrey);
            QCOMPARE(shop.screen()->Text18->text(), earlGrey);
            whileAway(shop.screen()->Text18, "the scan");
            if (QTest::currentTestFailed())
                return;
            QTest::keyClick(shop.screen()->Text18, Qt::Key_Return);
            Form55* pc = shop.shown<Form55>();
            QVERIFY(pc);
            QCOMPARE(pc->LineItem->text(), QStringLiteral("Earl Grey"));
            shop.enterOnPriceComputer();
            ++lines;
            break;
        }
        case Press::PriceComputerEnter: {
            shop.scan(earlGrey);
            Form55* pc = shop.shown<Form55>();
            QVERIFY(pc);
            before();
            shop.enterOnPriceComputer();
            whileAway(pc->LineQuantity, "the Price Computer");
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(pc->LineItem->text(), QStringLiteral("Earl Grey"));
            shop.enterOnPriceComputer();
            QVERIFY(!shop.shown<Form55>());
            ++lines;
            break;
        }
        case Press::Done:
            break;
        case Press::Park: {
            QTest::keyClick(keyboard(), Qt::Key_F5);
            Form7* m = shop.manager();
            QVERIFY(m);
            before();
            QTest::mouseClick(m->Command4, Qt::LeftButton);
            whileAway(m->Command4, "New on the transaction manager");
            if (QTest::currentTestFailed())
                return;
            QTest::mouseClick(m->Command4, Qt::LeftButton);
            QTest::mouseClick(m->Command1, Qt::LeftButton);
            QVERIFY(!shop.shown<Form7>());
            QVERIFY(s.CurrentStn != firstSale);
            QCOMPARE(shop.shownSale(), QStringList{QStringLiteral("0") + symbol + QStringLiteral("00")});
            QVERIFY2(keyboard() == shop.screen()->Text18, qPrintable(describe(keyboard())));
            [[fallthrough]];
        }
        case Press::Resume: {
            // The parked sale taken up again from the manager's number list.
            if (p == Press::Resume) {
                shop.park();
                shop.sell(croissant);
            }
            QTest::keyClick(keyboard(), Qt::Key_F5);
            Form7* m = shop.manager();
            QVERIFY(m);
            QTest::mouseClick(m->Command4, Qt::LeftButton);
            QVERIFY(shop.pick(*m, firstSale));
            if (p == Press::Resume) {
                // Whether the parked sale has lines or is held cannot be asked of the server
                // that is away: the sale is kept as holding lines, nothing held (logged).
                const ExpectedDrops drops{"OpenTransactionLocks::hasLines", "OpenTransactionLocks::ensureOpen"};
                before();
                QTest::mouseClick(m->Command1, Qt::LeftButton);
                whileAway(m->Command1, "OK on the transaction manager");
                if (QTest::currentTestFailed())
                    return;
                QVERIFY(shop.pick(*m, firstSale));
            }
            QTest::mouseClick(m->Command1, Qt::LeftButton);
            QVERIFY(!shop.shown<Form7>());
            QCOMPARE(int(s.CurrentStn), firstSale);
            // A line more on the resumed sale, scanned where the keyboard is.
            QWidget* entry = keyboard();
            QVERIFY(entry);
            QTest::keyClicks(entry, earlGrey);
            QTest::keyClick(entry, Qt::Key_Return);
            shop.enterOnPriceComputer();
            ++lines;
            QCOMPARE(shop.number(QStringLiteral("Temporary"), QStringLiteral("SELECT count(*) FROM \"Temporary\" WHERE \"STN\" = %1").arg(firstSale)), lines);
            break;
        }
        }

        // Done and the cash paid: stored whole under the number its lines carry.
        Form17* details = shop.done();
        QVERIFY2(details, qPrintable(describe(keyboard()) + QLatin1Char(' ') + shop.windowsUp().join(QLatin1Char(','))));
        if (p == Press::Done) {
            before();
            shop.payInCash(*details);
            whileAway(details->CashTendered, "Transaction Details");
            if (QTest::currentTestFailed())
                return;
        }
        shop.payInCash(*details);
        QVERIFY(shop.shown<TransComplete>());
        QCOMPARE(shop.closeComplete(), ref);
        const auto stored = [&](int number) {
            return shop.number(QStringLiteral("Transactions"),
                               QStringLiteral("SELECT count(*) FROM \"Transactions\" WHERE \"RefNumber\" = %1").arg(number));
        };
        QCOMPARE(shop.number(QStringLiteral("Summary"), QStringLiteral("SELECT count(*) FROM \"Summary\" WHERE \"RefNumber\" = %1").arg(ref)), 1);
        QCOMPARE(stored(ref), lines);
        QCOMPARE(shop.number(QStringLiteral("Temporary"), QStringLiteral("SELECT count(*) FROM \"Temporary\" WHERE \"STN\" = %1").arg(firstSale)), 0);

        // The sale after it, on the sale in hand the manager's OK gives (the one parked
        // beside it, or a new one), takes the next number.
        Form7* m = shop.manager();
        QVERIFY(m);
        QTest::mouseClick(m->Command1, Qt::LeftButton);
        QVERIFY(!shop.shown<Form7>());
        // Scanned where the keyboard is: a sale taken up again goes on on the schedule.
        shop.sellWhereTheKeyboardIs(espresso);
        details = shop.done();
        QVERIFY(details);
        shop.payInCash(*details);
        QCOMPARE(shop.closeComplete(), ref + 1);
        QCOMPARE(shop.number(QStringLiteral("Summary"), QStringLiteral("SELECT count(DISTINCT \"RefNumber\") FROM \"Summary\"")), 2);
        QCOMPARE(shop.number(QStringLiteral("Summary"), QStringLiteral("SELECT count(*) FROM \"Summary\"")), 2);
        QCOMPARE(shop.number(QStringLiteral("Global"), QStringLiteral("SELECT \"RefNumber\" FROM \"Global\"")), ref + 1);
        QVERIFY(shop.t.dialogs().calls.isEmpty());

        // The two receipts as printed: each under its number, the first with the lines the
        // sale held, each total and cash received as its summary stores them, written
        // with the shop's decimal symbol.
        const QList<day::Receipt> printed =
            day::receipts(a, {QStringLiteral("Espresso"), QStringLiteral("Earl Grey"), QStringLiteral("Croissant")});
        QCOMPARE(printed.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const day::Receipt& r = printed.at(i);
            QCOMPARE(r.number, ref + i);
            const QList<QVariantMap> summary = rowsOf(databaseFor(a, QStringLiteral("Summary")),
                                                      QStringLiteral("SELECT \"TotalTaxed\", \"Recd\" FROM \"Summary\" WHERE \"RefNumber\" = ?"),
                                                      {ref + i});
            QCOMPARE(summary.size(), 1);
            const double total = summary.first().value(QStringLiteral("TotalTaxed")).toDouble();
            QVERIFY(total > 0);
            QCOMPARE(r.total, day::written(total, symbol));
            QCOMPARE(r.received, day::written(100, symbol));
            QCOMPARE(r.change, day::written(100 - total, symbol));
        }
        QCOMPARE(printed.first().lines.size(), lines);
    }

    void searchWhileTheServerIsAwayOffersNothing_data() { bothDecimalSymbols(); }

    // A sale begun on the touch screen goes on in the Stock Selector. The server stops as
    // the operator types into the search box: one message says that the server does not
    // answer (not that the entries are wrong), the item shown before is offered no more,
    // and Enter sells nothing. The server back, the text typed again finds its item,
    // Enter sells it, and Done stores the sale whole with both lines.
    void searchWhileTheServerIsAwayOffersNothing()
    {
        QFETCH(QString, symbol);
        Shop shop(symbol);
        App& a = shop.a;
        shop.startUp();
        shop.logIn();
        shop.confirmFloat();
        shop.sell(QStringLiteral("4000000000013")); // Espresso
        if (QTest::currentTestFailed())
            return;
        QTest::keyClick(shop.screen()->Text18, Qt::Key_F10);
        Form4* f = shop.shown<Form4>();
        QVERIFY(f);
        QVERIFY(!f->Label16->text().isEmpty());
        f->Text14->setFocus();

        shop.t.dialogs().clear();
        shop.cluster.stop();
        QTest::keyClicks(f->Text14, QStringLiteral("E"));
        QList<Message> said;
        for (const auto& c : shop.t.dialogs().calls)
            said << c.message;
        QCOMPARE(said.size(), 1);
        const QString text = said.first().text;
        QVERIFY2(text.contains(a.text(2900)) && text.contains(a.text(2901)), qPrintable(text));
        QVERIFY2(said.first().number != 1277 && !text.contains(a.text(1277)), qPrintable(text));
        QCOMPARE(f->selectedValue(), -1);
        QVERIFY(f->Label16->text().isEmpty());
        shop.t.dialogs().clear();
        QTest::keyClick(f->Text14, Qt::Key_Return);
        QCOMPARE(shop.t.dialogs().messageNumbers(), QList<int>{1265});
        QVERIFY(!shop.shown<Form55>());

        shop.cluster.start();
        QCOMPARE(shop.openLines(), 1);
        // The operator clicks into the search box again (its text is selected) and types.
        shop.t.dialogs().clear();
        QTest::mouseClick(f->Text14, Qt::LeftButton);
        QCOMPARE(keyboard(), static_cast<QWidget*>(f->Text14));
        QTest::keyClicks(f->Text14, QStringLiteral("Earl"));
        QCOMPARE(f->Text14->text(), QStringLiteral("Earl"));
        QVERIFY(shop.t.dialogs().calls.isEmpty());
        QCOMPARE(f->Label16->text(), QStringLiteral("Earl Grey"));
        QTest::keyClick(f->Text14, Qt::Key_Return);
        Form55* pc = shop.shown<Form55>();
        QVERIFY(pc);
        QCOMPARE(pc->LineItem->text(), QStringLiteral("Earl Grey"));
        shop.enterOnPriceComputer();
        QCOMPARE(shop.openLines(), 2);

        Form17* details = shop.done();
        QVERIFY(details);
        shop.payInCash(*details);
        const int ref = shop.closeComplete();
        QVERIFY(ref > 0);
        QCOMPARE(shop.number(QStringLiteral("Transactions"),
                             QStringLiteral("SELECT count(*) FROM \"Transactions\" WHERE \"RefNumber\" = %1").arg(ref)),
                 2);
        QCOMPARE(shop.openLines(), 0);
    }
};

QV_TEST(ServerGoneRoadTest)
#include "ServerGoneRoadTest.moc"
