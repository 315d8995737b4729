// A till on the shop's server whose connection is spoiled on the way, driven through the
// real windows: the answer to the sale's COMMIT lost after the server made it, the COMMIT
// never arriving, and a server that takes every packet and never answers. The operator is
// told what is so: a sale the server stored is finished as stored (figures, receipt,
// "Transaction Complete"), one it did not is said to be unstored and stays in hand, and a
// server that does not answer is told within the bound, the window painting meanwhile.

#include "day/DayFixture.h"
#include "server/ServerShop.h"
#include "support/DecimalSymbols.h"
#include "support/ProxiedDatabase.h"
#include "support/ServerProxy.h"
#include "support/ServerStore.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include "checkout/Form17.h"
#include "checkout/TillTotals.h"
#include "checkout/TransComplete.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/ServerLocks.h"
#include "platform/ServerPipeline.h"
#include "sale/items/Form55.h"
#include "sale/touch/Touch2.h"

#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

using namespace qv;
using namespace qvtest;

namespace {

const QString espresso = QStringLiteral("4000000000013");
const QString earlGrey = QStringLiteral("4000000000129");
const QString croissant = QStringLiteral("4000000000211");

// The shop's database on the run's cluster, reached by the tills only through a proxy.
struct Wire : ProxiedDatabase
{
    Wire()
        : ProxiedDatabase(newShopDatabase())
    {}
};

struct Shop : Wire, ServerShop
{
    explicit Shop(const QString& symbol)
        : ServerShop(throughProxy(), symbol)
    {}

    // Remote, the log-in, the float and a first line: a sale in hand on the server.
    void openTheDay(bool firstLine = true)
    {
        startUp();
        QCOMPARE(a.state().ServerInUse, qint16(1));
        logIn();
        confirmFloat();
        if (firstLine)
            sell(espresso);
    }
    // The number the shop's counter gave out last.
    int counter() { return number(QStringLiteral("Global"), QStringLiteral("SELECT \"RefNumber\" FROM \"Global\"")); }
    double figure(const QString& sql, const QVariantList& params = {})
    {
        return databaseFor(a, QStringLiteral("Summary")).scalar(sql, params).toDouble();
    }
    // The till's turnover as the server keeps it, as the station's own copy keeps it, and
    // the sum of the sales stored: all three must agree.
    void figuresAgree()
    {
        const double stored = figure(QStringLiteral("SELECT COALESCE(SUM(\"TotalTaxed\"), 0) FROM \"Summary\""));
        const double onServer = figure(QStringLiteral("SELECT \"Turnover\" FROM \"TillTotals\" WHERE \"Station\" = ?"),
                                       {TillTotals::stationKey(a)});
        const double ownCopy = a.data().local(DataFile::Prefs).scalar(QStringLiteral("SELECT \"Turnover\" FROM \"Global3\"")).toDouble();
        QVERIFY(stored > 0);
        QCOMPARE(onServer, stored);
        QCOMPARE(ownCopy, stored);
    }
    // A scan of `code` and Enter on the Price Computer, the connection cut at the line's
    // COMMIT as `how` says, and with `stall` no answer after it within a bound shortened to
    // 3 s: the Price Computer that showed the line, null when none did.
    // `lineReadLost`: the answer to the read of the line the COMMIT stored lost as well.
    Form55* enterWithCommitCut(const QString& code, ServerProxy::Cut how, bool stall, bool lineReadLost = false)
    {
        scan(code);
        Form55* pc = shown<Form55>();
        if (!pc)
            return nullptr;
        t.dialogs().clear();
        proxy.cutAt("COMMIT", how, {}, stall);
        if (lineReadLost)
            loseLineReads(true);
        if (stall)
            ServerWait::setLimitMs(3000);
        enterOnPriceComputer();
        return pc;
    }
    // While `on`, the answer to every read of the line a COMMIT stored is lost.
    void loseLineReads(bool on)
    {
        if (on)
            proxy.loseAnswers(1.0, "\"stocktaken\" FROM \"temporary\"", "stocktaken");
        else
            proxy.loseAnswers(0);
    }
    // The stock of `item` as the server keeps it.
    double stockOf(const QString& item)
    {
        return figure(QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\" = ?"), {item});
    }
    int count(const QString& table, const QString& where)
    {
        return number(table, QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(quoteIdentifier(table), where));
    }
    // The sale after the one in question, on the sale the manager's OK gives: the next
    // number, stored and printed.
    void nextSaleTakesTheNextNumber(int ref)
    {
        Form7* m = manager();
        QVERIFY(m);
        QTest::mouseClick(m->Command1, Qt::LeftButton);
        sellWhereTheKeyboardIs(espresso);
        Form17* details = done();
        QVERIFY(details);
        payInCash(*details);
        QCOMPARE(closeComplete(), ref + 1);
        QCOMPARE(number(QStringLiteral("Summary"), QStringLiteral("SELECT count(*) FROM \"Summary\"")), 2);
        QCOMPARE(number(QStringLiteral("Summary"), QStringLiteral("SELECT count(DISTINCT \"RefNumber\") FROM \"Summary\"")), 2);
        figuresAgree();
    }
};

// The cuts at a COMMIT: after the server made it (its answer lost) and before it reached
// the server, each under either decimal symbol; and each again with the server answering
// nothing more right after the cut, so that whether the COMMIT was made cannot be looked up
// before the press ends.
void cutRows()
{
    QTest::addColumn<bool>("made");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("stall");
    for (const bool stall : {false, true}) {
        const char* after = stall ? ", then no answer" : "";
        for (const QString& symbol : {QStringLiteral("."), QStringLiteral(",")}) {
            QTest::addRow("answer lost%s, \"%s\"", after, qPrintable(symbol)) << true << symbol << stall;
            QTest::addRow("commit never arrives%s, \"%s\"", after, qPrintable(symbol)) << false << symbol << stall;
        }
    }
}

// What the operator was told, by message number.
QList<Message> said(ServerShop& shop)
{
    QList<Message> out;
    for (const auto& c : shop.t.dialogs().calls)
        out << c.message;
    return out;
}

// After a cut that left the COMMIT's outcome unknown: the operator was told (message
// `number`) that it may be stored and to look before doing it again. The server then
// answers again.
void toldMayBeStored(ServerShop& shop, ServerProxy& proxy, int number, int limitMs)
{
    const QList<Message> told = said(shop);
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().number, number);
    QVERIFY2(told.first().text.contains(shop.a.text(2951)), qPrintable(told.first().text));
    proxy.hold(false);
    ServerWait::setLimitMs(limitMs);
    shop.t.dialogs().clear();
}

} // namespace

class LostAnswerRoadTest : public QObject
{
    Q_OBJECT

    int m_limit = 0;

private slots:
    void initTestCase() { m_limit = ServerWait::limitMs(); }
    void cleanup() { ServerWait::setLimitMs(m_limit); }

    // Cash and Enter on Transaction Details, the connection cut at the sale's COMMIT:
    // after the server made it (its answer lost) the sale is finished as stored, told by
    // nothing but "Transaction Complete" under its number, its receipt printed with its
    // lines and the till's figures (on the server and the station's own copy) holding it;
    // before it reached the server the operator reads that nothing was stored, the sale
    // stays in hand with its lines and the same press then stores it. Either way the next
    // sale takes the next number, under either decimal symbol.
    void theSaleIsToldAsTheServerKeptIt_data() { cutRows(); }
    void theSaleIsToldAsTheServerKeptIt()
    {
        QFETCH(bool, made);
        QFETCH(QString, symbol);
        QFETCH(bool, stall);
        Shop shop(symbol);
        App& a = shop.a;
        RuntimeState& s = a.state();
        shop.openTheDay();
        shop.sell(earlGrey);
        if (QTest::currentTestFailed())
            return;
        const int stn = s.CurrentStn;
        const int ref = s.CurrentRefNumber;
        QVERIFY(ref > 0);
        Form17* details = shop.done();
        QVERIFY(details);
        shop.t.dialogs().clear();
        shop.proxy.cutAt("COMMIT", made ? ServerProxy::Cut::AnswerLost : ServerProxy::Cut::NeverArrives, {}, stall);
        if (stall)
            ServerWait::setLimitMs(3000);
        shop.payInCash(*details);
        QCOMPARE(shop.proxy.cuts(), 1);

        if (stall) {
            // Pressed again once the server answers: looked up first, stored once.
            toldMayBeStored(shop, shop.proxy, 2190, m_limit);
            QVERIFY(!shop.shown<TransComplete>());
            QVERIFY(shop.shown<Form17>() == details);
            shop.payInCash(*details);
        } else if (!made) {
            const QList<Message> told = said(shop);
            QCOMPARE(told.size(), 1);
            QCOMPARE(told.first().number, 2190);
            QVERIFY2(told.first().text.contains(a.text(2901)), qPrintable(told.first().text));
            QVERIFY(!shop.shown<TransComplete>());
            QVERIFY(shop.shown<Form17>() == details);
            QCOMPARE(shop.count(QStringLiteral("Summary"), QStringLiteral("\"RefNumber\" = %1").arg(ref)), 0);
            QCOMPARE(shop.count(QStringLiteral("Temporary"), QStringLiteral("\"STN\" = %1").arg(stn)), 2);
            shop.t.dialogs().clear();
            shop.payInCash(*details);
        }
        QVERIFY2(said(shop).isEmpty(), qPrintable(said(shop).value(0).text));
        QVERIFY(shop.shown<TransComplete>());
        QCOMPARE(shop.closeComplete(), ref);
        QCOMPARE(shop.count(QStringLiteral("Summary"), QStringLiteral("\"RefNumber\" = %1").arg(ref)), 1);
        QCOMPARE(shop.count(QStringLiteral("Transactions"), QStringLiteral("\"RefNumber\" = %1").arg(ref)), 2);
        QCOMPARE(shop.count(QStringLiteral("Temporary"), QStringLiteral("\"STN\" = %1").arg(stn)), 0);
        shop.figuresAgree();
        const QList<day::Receipt> printed = day::receipts(a, {QStringLiteral("Espresso"), QStringLiteral("Earl Grey")});
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed.first().number, ref);
        QCOMPARE(printed.first().lines.size(), 2);
        const double total = shop.figure(QStringLiteral("SELECT \"TotalTaxed\" FROM \"Summary\" WHERE \"RefNumber\" = ?"), {ref});
        QCOMPARE(printed.first().total, day::written(total, symbol));

        shop.nextSaleTakesTheNextNumber(ref);
    }

    // Enter on the Price Computer, the connection cut at the line's COMMIT: a line the
    // server stored is shown in the sale as any other, its stock moved once; one it did not
    // is said to be unstored, the Price Computer staying with the item, and the same Enter
    // then stores it, its stock moved once all the same. The sale's first line takes the
    // sale's number with it: stored, the sale holds the number the server gave; unstored,
    // no number is given out until the line is. The sale then stores whole under the
    // number that follows the last one given out.
    void theLineIsToldAsTheServerKeptIt_data()
    {
        QTest::addColumn<bool>("made");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("stall");
        QTest::addColumn<bool>("readLost");
        const int rows = 8;
        for (int i = 0; i < rows; ++i) {
            const bool made = i % 2 == 0;
            const char* symbol = i % 4 < 2 ? "." : ",";
            const bool stall = i >= 4;
            const QString cut = QLatin1String(made ? "answer lost" : "commit never arrives")
                + QLatin1String(stall ? ", then no answer" : "");
            QTest::addRow("%s, \"%s\", a later line", qPrintable(cut), symbol)
                << made << QString::fromLatin1(symbol) << false << stall << false;
            QTest::addRow("%s, \"%s\", the sale's first line", qPrintable(cut), symbol)
                << made << QString::fromLatin1(symbol) << true << stall << false;
        }
        // The COMMIT made, and the answer to the read of what it stored lost as well: found
        // made at once, or looked up at the next press.
        for (const bool stall : {false, true}) {
            const char* after = stall ? ", then no answer" : "";
            QTest::addRow("answer lost%s, its line's read lost too, \".\", a later line", after)
                << true << QStringLiteral(".") << false << stall << true;
            QTest::addRow("answer lost%s, its line's read lost too, \",\", the sale's first line", after)
                << true << QStringLiteral(",") << true << stall << true;
        }
    }
    void theLineIsToldAsTheServerKeptIt()
    {
        QFETCH(bool, made);
        QFETCH(QString, symbol);
        QFETCH(bool, first);
        QFETCH(bool, stall);
        QFETCH(bool, readLost);
        Shop shop(symbol);
        App& a = shop.a;
        shop.openTheDay(!first);
        if (QTest::currentTestFailed())
            return;
        const QString item = first ? QStringLiteral("Espresso") : QStringLiteral("Earl Grey");
        const auto stock = [&] { return shop.stockOf(item); };
        const double before = stock();
        const int lines = shop.openLines();
        const int counted = shop.counter();
        Form55* pc = shop.enterWithCommitCut(first ? espresso : earlGrey,
                                             made ? ServerProxy::Cut::AnswerLost : ServerProxy::Cut::NeverArrives, stall,
                                             readLost && !stall);
        QVERIFY(pc);
        QCOMPARE(shop.proxy.cuts(), readLost && !stall ? 2 : 1);
        if (stall) {
            // Entered again once the server answers: looked up first, stored once.
            toldMayBeStored(shop, shop.proxy, 1298, m_limit);
            QVERIFY(shop.shown<Form55>() == pc);
            if (readLost)
                shop.loseLineReads(true);
            shop.enterOnPriceComputer();
        }
        if (readLost) {
            // Stored, its line not read: told as maybe stored, and entered again once the
            // line can be read it is taken as stored, never stored a second time.
            toldMayBeStored(shop, shop.proxy, 1298, m_limit);
            shop.loseLineReads(false);
            QVERIFY(shop.shown<Form55>() == pc);
            shop.enterOnPriceComputer();
        } else if (!stall && !made) {
            const QList<Message> told = said(shop);
            QCOMPARE(told.size(), 1);
            QCOMPARE(told.first().number, 1298);
            QVERIFY2(told.first().text.contains(a.text(2901)), qPrintable(told.first().text));
            QVERIFY(shop.shown<Form55>() == pc);
            QCOMPARE(shop.openLines(), lines);
            QCOMPARE(stock(), before);
            QCOMPARE(shop.counter(), counted);
            shop.t.dialogs().clear();
            shop.enterOnPriceComputer();
        }
        QVERIFY2(said(shop).isEmpty(), qPrintable(said(shop).value(0).text));
        QVERIFY(!shop.shown<Form55>());
        QCOMPARE(shop.openLines(), lines + 1);
        QCOMPARE(shop.shownSale().size(), lines + 2); // the lines and the total
        QCOMPARE(stock(), before - 1);
        const int ref = a.state().CurrentRefNumber;
        QCOMPARE(shop.counter(), first ? counted + 1 : counted);
        QCOMPARE(ref, shop.counter());
        QCOMPARE(shop.count(QStringLiteral("Temporary"), QStringLiteral("\"RefNumber\" = %1").arg(ref)), lines + 1);

        Form17* details = shop.done();
        QVERIFY(details);
        shop.payInCash(*details);
        QCOMPARE(shop.closeComplete(), ref);
        QCOMPARE(shop.count(QStringLiteral("Transactions"), QStringLiteral("\"RefNumber\" = %1").arg(ref)), lines + 1);
        shop.figuresAgree();
    }

    // Enter on the Price Computer, the line's COMMIT made and its answer lost, then no
    // answer: the operator, told that the line may be stored, leaves it and sells another
    // item instead once the server answers. That line's storing finds the earlier one
    // stored after all: the operator reads so, the sale screen's lines and total show both
    // at once, each item's stock moved once, and the sale stores whole and exact (receipt,
    // stored lines, till figures) under the number its first line took. The earlier line
    // the sale's first or a later one, under either decimal symbol.
    void anEarlierLineFoundStoredIsShownOnTheSale_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("first");
        for (const QString& symbol : {QStringLiteral("."), QStringLiteral(",")})
            for (const bool first : {false, true})
                QTest::addRow("%s, \"%s\"", first ? "the sale's first line" : "a later line", qPrintable(symbol))
                    << symbol << first;
    }
    void anEarlierLineFoundStoredIsShownOnTheSale()
    {
        QFETCH(QString, symbol);
        QFETCH(bool, first);
        Shop shop(symbol);
        App& a = shop.a;
        shop.openTheDay(!first);
        if (QTest::currentTestFailed())
            return;
        const QString earlier = first ? QStringLiteral("Espresso") : QStringLiteral("Earl Grey");
        const auto stock = [&](const QString& item) { return shop.stockOf(item); };
        const double earlierBefore = stock(earlier);
        const double croissantBefore = stock(QStringLiteral("Croissant"));
        const int lines = shop.openLines();
        const int counted = shop.counter();
        Form55* pc = shop.enterWithCommitCut(first ? espresso : earlGrey, ServerProxy::Cut::AnswerLost, true);
        QVERIFY(pc);
        QCOMPARE(shop.proxy.cuts(), 1);
        toldMayBeStored(shop, shop.proxy, 1298, m_limit);
        QVERIFY(shop.shown<Form55>() == pc);

        // Another item instead.
        QTest::keyClick(pc, Qt::Key_F11);
        QVERIFY(!shop.shown<Form55>());
        shop.sell(croissant);
        if (QTest::currentTestFailed())
            return;
        const QList<Message> told = said(shop);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().number, 2611);
        QCOMPARE(told.first().text, a.text(2611).arg(earlier));
        const QStringList shown = shop.shownSale();
        QCOMPARE(shown.size(), lines + 3); // the lines, the earlier line, the croissant and the total
        QCOMPARE(shown.filter(earlier).size(), 1);
        QCOMPARE(shown.filter(QStringLiteral("Croissant")).size(), 1);
        QCOMPARE(stock(earlier), earlierBefore - 1);
        QCOMPARE(stock(QStringLiteral("Croissant")), croissantBefore - 1);
        const int ref = a.state().CurrentRefNumber;
        QCOMPARE(shop.counter(), first ? counted + 1 : counted);
        QCOMPARE(ref, shop.counter());
        QCOMPARE(shop.count(QStringLiteral("Temporary"), QStringLiteral("\"RefNumber\" = %1").arg(ref)), lines + 2);

        shop.t.dialogs().clear();
        Form17* details = shop.done();
        QVERIFY(details);
        shop.payInCash(*details);
        QVERIFY2(said(shop).isEmpty(), qPrintable(said(shop).value(0).text));
        QCOMPARE(shop.closeComplete(), ref);
        QCOMPARE(shop.count(QStringLiteral("Summary"), QStringLiteral("\"RefNumber\" = %1").arg(ref)), 1);
        QCOMPARE(shop.count(QStringLiteral("Transactions"), QStringLiteral("\"RefNumber\" = %1").arg(ref)), lines + 2);
        // The sale's total is its lines' sum, as the sale screen showed it.
        const double total = shop.figure(QStringLiteral("SELECT \"TotalTaxed\" FROM \"Summary\" WHERE \"RefNumber\" = ?"), {ref});
        const double saleTotal =
            shop.figure(QStringLiteral("SELECT \"TotalPriceTaxed\" FROM \"Summary\" WHERE \"RefNumber\" = ?"), {ref});
        const double linesTotal = shop.figure(
            QStringLiteral("SELECT SUM(\"TotalPriceTaxed\") FROM \"Transactions\" WHERE \"RefNumber\" = ?"), {ref});
        QCOMPARE(day::written(linesTotal, symbol), day::written(saleTotal, symbol));
        QVERIFY2(shown.last().endsWith(day::written(saleTotal, symbol)), qPrintable(shown.last()));
        const QList<day::Receipt> printed =
            day::receipts(a, {QStringLiteral("Espresso"), QStringLiteral("Earl Grey"), QStringLiteral("Croissant")});
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed.first().number, ref);
        QCOMPARE(printed.first().lines.size(), lines + 2);
        QCOMPARE(printed.first().total, day::written(total, symbol));
        shop.figuresAgree();
    }

    // A server that takes every packet and never answers (the proxy holds them): the scan
    // in progress is told as not answered within the bound, while the server still holds
    // it, the sale screen painting what it was asked to meanwhile; the sale in hand keeps
    // its line, and once the server answers the same scan sells and the sale is stored.
    void aServerThatNeverAnswersIsToldWithinTheBound()
    {
        Shop shop(QStringLiteral("."));
        App& a = shop.a;
        RuntimeState& s = a.state();
        shop.openTheDay();
        if (QTest::currentTestFailed())
            return;
        const int ref = s.CurrentRefNumber;
        Touch2* screen = shop.screen();
        QVERIFY(screen);
        const QStringList before = shop.shownSale();
        ServerWait::setLimitMs(2000);

        // Paints of the sale screen while the server holds what the till sent and nothing
        // has been told yet.
        struct PaintWatch : QObject
        {
            Shop* shop = nullptr;
            QWidget* window = nullptr;
            int whileHeld = 0;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (e->type() == QEvent::Paint && o->isWidgetType() && static_cast<QWidget*>(o)->window() == window
                    && shop->proxy.holding() && shop->t.dialogs().calls.isEmpty())
                    ++whileHeld;
                return false;
            }
        } watch;
        watch.shop = &shop;
        watch.window = screen->window();
        qApp->installEventFilter(&watch);

        // Released by itself long after the bound: a till without one would wait until then.
        std::atomic<bool> released{false};
        shop.t.dialogs().clear();
        shop.proxy.hold(true);
        std::thread release([&] {
            for (int i = 0; i < 600 && !released; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!released.exchange(true))
                shop.proxy.hold(false);
        });
        QTest::keyClicks(screen->Text18, earlGrey);
        screen->update();
        QTest::keyClick(screen->Text18, Qt::Key_Return);
        const bool answeredWhileHeld = !released.exchange(true);
        shop.proxy.hold(false);
        release.join();
        qApp->removeEventFilter(&watch);

        QVERIFY2(answeredWhileHeld, "the press waited until the server answered");
        const QList<Message> told = said(shop);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().text.contains(a.text(2900)) && told.first().text.contains(a.text(2901)),
                 qPrintable(told.first().text));
        QVERIFY(watch.whileHeld > 0);
        QCOMPARE(shop.shownSale(), before);
        QCOMPARE(screen->Text18->text(), earlGrey);
        QVERIFY(keyboard() == screen->Text18);

        shop.t.dialogs().clear();
        QTest::keyClick(screen->Text18, Qt::Key_Return);
        shop.enterOnPriceComputer();
        QVERIFY(!shop.shown<Form55>());
        Form17* details = shop.done();
        QVERIFY(details);
        shop.payInCash(*details);
        QCOMPARE(shop.closeComplete(), ref);
        QCOMPARE(shop.count(QStringLiteral("Transactions"), QStringLiteral("\"RefNumber\" = %1").arg(ref)), 2);
        QVERIFY(said(shop).isEmpty());
        shop.figuresAgree();
    }

    // The till's connection lost with a sale in hand lets go of the sale until it connects
    // again; in that moment another till takes it up (to that till, the sale of one that
    // stopped). Connected again, this till finds the sale held there and writes nothing
    // more into it: the next line is refused in the shop's words, no line stored and no
    // stock moved, nor is the sale stored by Done; Cancel voids it here only and says so,
    // the transaction manager comes up, and its New gives the till a sale of its own, which
    // takes its line and stores whole. Either decimal symbol.
    void aSaleTakenUpElsewhereTakesNoMoreLinesHere_data() { bothDecimalSymbols(); }
    void aSaleTakenUpElsewhereTakesNoMoreLinesHere()
    {
        QFETCH(QString, symbol);
        Shop shop(symbol);
        App& a = shop.a;
        shop.openTheDay();
        if (QTest::currentTestFailed())
            return;
        const int stn = a.state().CurrentStn;
        const auto stock = [&] {
            return shop.figure(QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\" = 'Earl Grey'"));
        };
        const double before = stock();

        // The other till, on a connection of its own. This till's session ends as a lost
        // connection ends it, and the other takes the sale up the moment it is free.
        Database other(shop.direct);
        other.open();
        // (Of this shop's database only: other tests' shops share the cluster.)
        QVERIFY(other.scalar(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_locks WHERE locktype = 'advisory' "
                                            "AND database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                                            "AND classid = %1 AND objid = %2 AND granted")
                                 .arg(ServerLocks::OpenSaleKey)
                                 .arg(stn))
                    .toBool());
        QVERIFY(ServerLocks::take(other, ServerLocks::OpenSaleKey, stn, ServerLocks::Scope::Session, 10000));

        // A line more: the scan finds the connection gone and makes it anew; if the look-up
        // itself is told as not answered, the operator scans again.
        shop.t.dialogs().clear();
        shop.scan(earlGrey);
        if (!shop.shown<Form55>()) {
            shop.t.dialogs().clear();
            shop.scan(earlGrey);
        }
        QVERIFY(shop.shown<Form55>());
        shop.t.dialogs().clear();
        shop.enterOnPriceComputer();
        const QList<Message> told = said(shop);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().text.contains(a.text(2904).arg(stn)), qPrintable(told.first().text));
        // That alone: not that the line may be tried again here.
        QCOMPARE(told.first().number, 2904);
        QCOMPARE(told.first().text, a.text(2904).arg(stn));
        QCOMPARE(shop.count(QStringLiteral("Temporary"), QStringLiteral("\"STN\" = %1").arg(stn)), 1);
        QCOMPARE(stock(), before);

        // Done does not store it either, and its Cancel voids it here only: the other till
        // keeps the line and what it took.
        if (Form55* pc = shop.shown<Form55>())
            QTest::keyClick(pc, Qt::Key_F11);
        shop.t.dialogs().clear();
        Form17* lost = shop.done();
        QVERIFY(lost);
        shop.payInCash(*lost);
        QVERIFY(!shop.shown<TransComplete>());
        QVERIFY(!said(shop).isEmpty());
        QVERIFY2(said(shop).last().text.contains(a.text(2904).arg(stn)), qPrintable(said(shop).last().text));
        // That alone: nothing says that the sale is still open here to be tried again.
        QCOMPARE(said(shop).last().number, 2904);
        QCOMPARE(said(shop).last().text, a.text(2904).arg(stn));
        for (const Message& m : said(shop))
            QVERIFY2(m.number != 2190 && !m.text.contains(a.text(2190)), qPrintable(m.text));
        QCOMPARE(shop.number(QStringLiteral("Summary"), QStringLiteral("SELECT count(*) FROM \"Summary\"")), 0);
        const double withTheOtherTill = shop.figure(QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\" = 'Espresso'"));
        shop.t.dialogs().clear();
        QTest::mouseClick(lost->Command6, Qt::LeftButton);
        // The question, then where the sale went.
        QCOMPARE(said(shop).size(), 2);
        QCOMPARE(said(shop).last().number, 2904);
        QVERIFY(!shop.shown<Form17>());
        QCOMPARE(shop.count(QStringLiteral("Temporary"), QStringLiteral("\"STN\" = %1").arg(stn)), 1);
        QCOMPARE(shop.figure(QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\" = 'Espresso'")), withTheOtherTill);

        // New on the transaction manager: a sale of this till's own takes the line and
        // stores whole.
        shop.t.dialogs().clear();
        Form7* m = shop.manager();
        QVERIFY(m);
        QTest::mouseClick(m->Command4, Qt::LeftButton);
        QTest::mouseClick(m->Command1, Qt::LeftButton);
        QVERIFY(a.state().CurrentStn != stn);
        shop.sellWhereTheKeyboardIs(earlGrey);
        QCOMPARE(stock(), before - 1);
        Form17* details = shop.done();
        QVERIFY(details);
        shop.payInCash(*details);
        const int ref = shop.closeComplete();
        QVERIFY(ref > 0);
        QCOMPARE(shop.count(QStringLiteral("Transactions"), QStringLiteral("\"RefNumber\" = %1").arg(ref)), 1);
        // The one receipt printed is of that sale, with its own line only, and the till's
        // figures hold just it.
        const QList<day::Receipt> printed = day::receipts(a, {QStringLiteral("Espresso"), QStringLiteral("Earl Grey")});
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed.first().number, ref);
        QCOMPARE(printed.first().lines.size(), 1);
        QCOMPARE(printed.first().lines.first().first, QStringLiteral("Earl Grey"));
        const double total = shop.figure(QStringLiteral("SELECT \"TotalTaxed\" FROM \"Summary\" WHERE \"RefNumber\" = ?"), {ref});
        QCOMPARE(printed.first().total, day::written(total, symbol));
        shop.figuresAgree();
        // The other till's sale keeps the line this till sold before it lost the sale.
        QCOMPARE(shop.count(QStringLiteral("Temporary"), QStringLiteral("\"STN\" = %1").arg(stn)), 1);
    }
};

QV_TEST(LostAnswerRoadTest)
#include "LostAnswerRoadTest.moc"
