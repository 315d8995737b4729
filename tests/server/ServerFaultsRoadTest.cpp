// No fault of the shop's server ends a till. Driven through the real windows, with the
// server stopped (pg_ctl stop -m fast) or frozen (its processes stopped, as a pulled
// cable) just before a press at each place a shop meets it: the till goes on, tells in
// the shop's words that the server does not answer, and keeps the sale in hand; once the
// server is back the sale is stored whole. A fault the program did not expect, escaping a
// window's handler, is told the same way and the till goes on; and the press that stores
// a sale while the server stalls ends within the one bound, with a notice on the screen
// while it looks whether the sale was stored.

#include "day/DayFixture.h"
#include "day/DayPlan.h"
#include "server/ServerShop.h"
#include "support/ExpectedDrops.h"
#include "support/FrozenServer.h"
#include "support/ProxiedDatabase.h"
#include "support/ServerProxy.h"
#include "support/ServerStore.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include "checkout/Form17.h"
#include "checkout/TransComplete.h"
#include "core/Passwords.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/EscapedFaults.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "inventory/Form60.h"
#include "platform/ServerPipeline.h"
#include "registers/Form11.h"
#include "reports/Form16.h"
#include "sale/items/Form55.h"
#include "sale/selector/Form4.h"
#include "sale/touch/Touch2.h"
#include "shell/Form14.h"
#include "shell/Form7.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <optional>
#include <stdexcept>

using namespace qv;
using namespace qvtest;

namespace {

const QString espresso = QStringLiteral("4000000000013");
const QString earlGrey = QStringLiteral("4000000000129");
const QString croissant = QStringLiteral("4000000000211");

// Where the server goes away before the press.
enum class Place { Scan, Done, Cash, Card, Account, New, Resume, MainMenu, Report, InventorySave, Selector, Register };
enum class Gone { Stopped, Frozen };

// A server of the shop's own, which the test stops, freezes and starts again, reached by
// the till through a proxy (which can stall the till's connection at a chosen message).
using Wire = ProxiedCluster;

// The demo shop on it, with the administrator's password and an account customer, and
// the till that sells there.
struct Shop : Wire, ServerShop
{
    explicit Shop(const QString& symbol)
        : ServerShop(throughProxy(), symbol)
        , till(a, t.dialogs(), symbol)
    {
        Settings& set = a.settings();
        const auto [table, field] = set.location(QStringLiteral("AdminPassword"));
        set.storeField(table, field, Passwords::hash(day::AdminPassword));
        t.insertRow(DataFile::Customer, QStringLiteral("Customers"),
                    {{QStringLiteral("CustNo"), QStringLiteral("100")},
                     {QStringLiteral("N10"), 1},
                     {QStringLiteral("Surname"), QStringLiteral("Rivera")},
                     {QStringLiteral("NormalDC"), 0.0},
                     {QStringLiteral("Balance"), 0.0}});
        till.remote = true;
    }

    day::Till till;

    int count(const QString& table, const QString& where)
    {
        return number(table, QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(quoteIdentifier(table), where));
    }
    QList<Message> said()
    {
        QList<Message> out;
        for (const auto& c : t.dialogs().calls)
            if (c.kind == ScriptedDialogs::Call::Show)
                out << c.message;
        return out;
    }
    // Back to the sale screen from whatever the press left up, by each window's own way out.
    void toSaleScreen()
    {
        for (int step = 0; step < 6; ++step) {
            if (Form55* pc = shown<Form55>())
                QTest::keyClick(pc, Qt::Key_F11);
            else if (Form4* selector = shown<Form4>())
                QTest::keyClick(selector->Text14, Qt::Key_F10);
            else if (Form16* reports = shown<Form16>())
                QTest::mouseClick(reports->Command1, Qt::LeftButton);
            else if (Form11* reg = shown<Form11>())
                QTest::mouseClick(reg->Command7, Qt::LeftButton);
            else if (Form60* inventory = shown<Form60>())
                QTest::mouseClick(inventory->CommandQuit, Qt::LeftButton);
            else if (Form14* menu = shown<Form14>())
                QTest::mouseClick(menu->Command1, Qt::LeftButton);
            else if (Form7* m = manager())
                QTest::mouseClick(m->Command1, Qt::LeftButton);
            else
                break;
        }
    }
};

} // namespace

class ServerFaultsRoadTest : public QObject
{
    Q_OBJECT

    int m_limit = 0;

private slots:
    void initTestCase() { m_limit = ServerWait::limitMs(); }
    void cleanup() { ServerWait::setLimitMs(m_limit); }

    // The server goes away just before the press, stopped or frozen at every place (each
    // frozen press waiting for the program's bound, shortened here). The press says, if it says
    // anything, that the server does not answer, never that something unexpected
    // happened; the sale screen shows the sale as before and its lines stay. With the
    // server back the road goes on from where the press left it and the sale in hand is
    // stored whole under its number, paid in cash, under either decimal symbol.
    void eachPlaceTellsAndKeepsTheSale_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<int>("gone");
        QTest::addColumn<QString>("symbol");
        const std::pair<Place, const char*> places[] = {
            {Place::Scan, "a scan"},
            {Place::Done, "F12"},
            {Place::Cash, "OK in cash"},
            {Place::Card, "OK by card"},
            {Place::Account, "OK on account"},
            {Place::New, "New on the transaction manager"},
            {Place::Resume, "a resume"},
            {Place::MainMenu, "the Main Menu"},
            {Place::Report, "a report"},
            {Place::InventorySave, "the inventory's Save"},
            {Place::Selector, "the Stock Selector's search"},
            {Place::Register, "the customer register"},
        };
        // Each place meets the two faults under different decimal symbols, so that it is
        // paid under both.
        int i = 0;
        for (const auto& [place, name] : places) {
            const bool point = i++ % 2 == 0;
            const QString stopped = point ? QStringLiteral(".") : QStringLiteral(",");
            const QString frozen = point ? QStringLiteral(",") : QStringLiteral(".");
            QTest::addRow("%s, stopped, \"%s\"", name, qPrintable(stopped)) << int(place) << int(Gone::Stopped) << stopped;
            QTest::addRow("%s, frozen, \"%s\"", name, qPrintable(frozen)) << int(place) << int(Gone::Frozen) << frozen;
        }
    }
    void eachPlaceTellsAndKeepsTheSale()
    {
        QFETCH(int, place);
        QFETCH(int, gone);
        QFETCH(QString, symbol);
        const Place p = Place(place);
        Shop shop(symbol);
        App& a = shop.a;
        RuntimeState& s = a.state();
        day::Till& till = shop.till;
        QVERIFY2(day::beginDay(till), qPrintable(till.error));
        QCOMPARE(s.ServerInUse, qint16(1));
        shop.sell(espresso);
        if (QTest::currentTestFailed())
            return;
        const int firstSale = s.CurrentStn;
        int stn = firstSale;

        // Up to just before the press.
        Form17* details = nullptr;
        Form7* m = nullptr;
        Form60* inventory = nullptr;
        Form16* reports = nullptr;
        Form11* reg = nullptr;
        switch (p) {
        case Place::Scan:
        case Place::Done:
        case Place::MainMenu:
            break;
        case Place::Cash:
        case Place::Card:
        case Place::Account:
            details = shop.done();
            QVERIFY(details);
            if (p == Place::Card)
                day::typeOver(details->CardTendered, details->AmountDue->text());
            if (p == Place::Account) {
                day::Sale charged;
                QVERIFY2(till.chargeTo(charged, *details, QStringLiteral("Rivera")), qPrintable(till.error));
            }
            if (p == Place::Cash)
                day::typeOver(details->CashTendered, QStringLiteral("100"));
            break;
        case Place::New:
            QTest::keyClick(keyboard(), Qt::Key_F5);
            m = shop.manager();
            QVERIFY(m);
            break;
        case Place::Resume:
            shop.park();
            shop.sell(croissant);
            stn = s.CurrentStn;
            QVERIFY(stn != firstSale);
            QTest::keyClick(keyboard(), Qt::Key_F5);
            m = shop.manager();
            QVERIFY(m);
            QTest::mouseClick(m->Command4, Qt::LeftButton);
            QVERIFY(shop.pick(*m, firstSale));
            stn = firstSale;
            break;
        case Place::Report: {
            Form14* menu = till.mainMenu();
            QVERIFY2(menu, qPrintable(till.error));
            pagetest::answerAdminPrompt(a, day::AdminPassword);
            QTest::mouseClick(menu->Image9, Qt::LeftButton);
            reports = shop.shown<Form16>();
            QVERIFY(reports);
            reports->recordPrintsOnly = true;
            break;
        }
        case Place::InventorySave: {
            Form14* menu = till.mainMenu();
            QVERIFY2(menu, qPrintable(till.error));
            QTest::mouseClick(menu->Image5, Qt::LeftButton);
            inventory = shop.shown<Form60>();
            QVERIFY(inventory);
            QTest::keyClick(inventory, Qt::Key_F12);
            QCOMPARE(inventory->state(), Form60::State::Adding);
            day::typeOver(inventory->Text1, QStringLiteral("Seed Bun"));
            day::typeOver(inventory->Text4, QStringLiteral("2"));
            QTest::keyClick(inventory->Text4, Qt::Key_Tab);
            break;
        }
        case Place::Selector:
            QTest::keyClick(keyboard(), Qt::Key_F10);
            QVERIFY(shop.shown<Form4>());
            break;
        case Place::Register: {
            Form14* menu = till.mainMenu();
            QVERIFY2(menu, qPrintable(till.error));
            QTest::mouseClick(menu->Image4, Qt::LeftButton);
            reg = shop.shown<Form11>();
            QVERIFY(reg);
            break;
        }
        }
        if (QTest::currentTestFailed())
            return;

        const QStringList saleBefore = shop.shownSale();
        const int linesBefore = shop.count(QStringLiteral("Temporary"), QStringLiteral("\"STN\" = %1").arg(stn));
        QVERIFY(linesBefore > 0);
        shop.t.dialogs().clear();
        std::optional<FrozenServer> frozen;
        if (Gone(gone) == Gone::Stopped) {
            shop.cluster.stop(QStringLiteral("fast"));
        } else {
            // The program's own bound on an answer, shorter, so that a frozen press is told
            // sooner than a shop's would be.
            ServerWait::setLimitMs(2000);
            frozen.emplace(shop.cluster);
        }

        // Reads that the windows pass over while the server does not answer, each taken
        // as the window's own default (logged): the Main Menu's switches, the customer on
        // a charge's receipt, the transaction manager's look at the open sales, and the
        // Stock Selector's look-up (whose words are its own).
        const ExpectedDrops drops{"Form14::Form_Load", "customerByNumber", "OpenTransactionLocks::hasLines",
                                  "OpenTransactionLocks::ensureOpen", "OpenTransactionLocks::claim",
                                  "Form7::firstLineNumber", "Form4::buildControls"};

        // The press.
        const auto press = [&] {
            switch (p) {
            case Place::Scan:
                shop.scan(earlGrey);
                break;
            case Place::Done:
                QTest::keyClick(keyboard(), Qt::Key_F12);
                break;
            case Place::Cash:
                QTest::keyClick(details->CashTendered, Qt::Key_Return);
                break;
            case Place::Card:
            case Place::Account:
                QTest::mouseClick(details->Command3, Qt::LeftButton);
                break;
            case Place::New:
                QTest::mouseClick(m->Command4, Qt::LeftButton);
                break;
            case Place::Resume:
                QTest::mouseClick(m->Command1, Qt::LeftButton);
                break;
            case Place::MainMenu:
                QTest::mouseClick(shop.screen()->Image6, Qt::LeftButton);
                break;
            case Place::Report: {
                Form16::Frame& frame = reports->frame(ReportKind::SalesSummary);
                if (!frame.allItems->isChecked())
                    frame.allItems->click();
                QTest::mouseClick(frame.generate, Qt::LeftButton);
                break;
            }
            case Place::InventorySave:
                QTest::keyClick(inventory, Qt::Key_F12);
                break;
            case Place::Selector:
                day::typeOver(shop.shown<Form4>()->Text14, QStringLiteral("Earl"));
                break;
            case Place::Register:
                QTest::mouseClick(reg->DataNext, Qt::LeftButton);
                break;
            }
        };
        press();

        // The till runs, says only that the server does not answer (the Stock Selector's
        // words are its own), and shows the sale as before.
        const QList<Message> told = shop.said();
        for (const Message& message : told) {
            QVERIFY2(message.number != 2975, qPrintable(message.text));
            if (p != Place::Selector)
                QVERIFY2(message.text.contains(a.text(2901)), qPrintable(QStringLiteral("%1: %2").arg(message.number).arg(message.text)));
        }
        QVERIFY(shop.screen());
        QCOMPARE(shop.shownSale(), saleBefore);

        if (Gone(gone) == Gone::Stopped)
            shop.cluster.start();
        else
            frozen.reset();
        ServerWait::setLimitMs(m_limit);
        QCOMPARE(shop.count(QStringLiteral("Temporary"), QStringLiteral("\"STN\" = %1").arg(stn)), linesBefore);
        shop.t.dialogs().clear();

        // The sale in hand as it stands: its lines and its number.
        int lines = 0;
        int ref = 0;
        const auto measure = [&] {
            lines = shop.count(QStringLiteral("Temporary"), QStringLiteral("\"STN\" = %1").arg(stn));
            ref = shop.number(QStringLiteral("Temporary"),
                              QStringLiteral("SELECT \"RefNumber\" FROM \"Temporary\" WHERE \"STN\" = %1 LIMIT 1").arg(stn));
        };
        measure();

        // The press again where it was refused, then on to the sale's payment.
        switch (p) {
        case Place::Cash:
        case Place::Card:
        case Place::Account:
            if (shop.shown<Form17>() == details)
                press();
            break;
        case Place::New:
            if (shop.manager() == m) {
                press();
                QTest::mouseClick(m->Command1, Qt::LeftButton);
                // The sale in hand is a new one; the first stays parked with its lines.
                stn = s.CurrentStn;
                QVERIFY(stn != firstSale);
            }
            break;
        case Place::Resume:
            if (shop.manager() == m) {
                if (m->Combo1->currentText() != QString::number(firstSale))
                    QVERIFY(shop.pick(*m, firstSale));
                press();
            }
            QCOMPARE(int(s.CurrentStn), firstSale);
            break;
        case Place::InventorySave:
            if (shop.shown<Form60>() == inventory && inventory->state() == Form60::State::Adding)
                press();
            QCOMPARE(inventory->state(), Form60::State::Browsing);
            QCOMPARE(shop.count(QStringLiteral("Inventory"), QStringLiteral("\"Item\" = 'Seed Bun'")), 1);
            break;
        default:
            break;
        }
        if (!shop.shown<TransComplete>() && !shop.shown<Form17>()) {
            shop.toSaleScreen();
            QVERIFY2(shop.screen() && shop.screen()->isVisible(), qPrintable(shop.windowsUp().join(QLatin1Char(','))));
            QWidget* entry = keyboard();
            QVERIFY2(qobject_cast<QLineEdit*>(entry), qPrintable(describe(entry) + QLatin1Char(' ') + shop.windowsUp().join(QLatin1Char(','))));
            qobject_cast<QLineEdit*>(entry)->clear();
            shop.sellWhereTheKeyboardIs(croissant);
            if (QTest::currentTestFailed())
                return;
            details = shop.done();
            QVERIFY2(details, qPrintable(shop.windowsUp().join(QLatin1Char(','))));
        }
        if (!shop.shown<TransComplete>())
            measure();
        QVERIFY(lines > 0);
        if (!shop.shown<TransComplete>())
            shop.payInCash(*shop.shown<Form17>());
        QVERIFY2(shop.shown<TransComplete>(), qPrintable(shop.said().value(0).text));
        QCOMPARE(shop.closeComplete(), ref);
        QCOMPARE(shop.count(QStringLiteral("Summary"), QStringLiteral("\"RefNumber\" = %1").arg(ref)), 1);
        QCOMPARE(shop.count(QStringLiteral("Transactions"), QStringLiteral("\"RefNumber\" = %1").arg(ref)), lines);
        QCOMPARE(shop.count(QStringLiteral("Temporary"), QStringLiteral("\"STN\" = %1").arg(stn)), 0);
        if (p == Place::New)
            QCOMPARE(shop.count(QStringLiteral("Temporary"), QStringLiteral("\"STN\" = %1").arg(firstSale)), linesBefore);
        QVERIFY2(shop.said().isEmpty(), qPrintable(shop.said().value(0).text));
    }

    // A fault the program did not expect, thrown out of a window's handler (here a handler
    // of the sale screen's entry box, as the operator types): the operator is told that
    // the step was not done, the till goes on with the sale in hand as it was, and the
    // next scan and the payment store the sale whole.
    void aFaultInAHandlerIsToldAndTheTillGoesOn()
    {
        Shop shop(QStringLiteral(","));
        App& a = shop.a;
        const EscapedFaultTelling telling(a);
        QVERIFY2(day::beginDay(shop.till), qPrintable(shop.till.error));
        shop.sell(espresso);
        if (QTest::currentTestFailed())
            return;
        const int stn = a.state().CurrentStn;
        Touch2* screen = shop.screen();
        QVERIFY(screen);
        const QStringList saleBefore = shop.shownSale();
        const QStringList windowsBefore = shop.windowsUp();
        bool thrown = false;
        const QMetaObject::Connection fault = QObject::connect(screen->Text18, &QLineEdit::textChanged, [&](const QString& text) {
            if (text == QStringLiteral("9") && !thrown) {
                thrown = true;
                throw std::runtime_error("a fault in a handler");
            }
        });
        shop.t.dialogs().clear();
        QTest::keyClick(screen->Text18, Qt::Key_9);
        QObject::disconnect(fault);
        QVERIFY(thrown);
        const QList<Message> told = shop.said();
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().number, 2975);
        QCOMPARE(told.first().text, a.text(2975));
        QCOMPARE(shop.windowsUp(), windowsBefore);
        QCOMPARE(shop.shownSale(), saleBefore);
        QCOMPARE(shop.count(QStringLiteral("Temporary"), QStringLiteral("\"STN\" = %1").arg(stn)), 1);

        // The till goes on: the entry box cleared, the next scan, Done and the cash.
        shop.t.dialogs().clear();
        screen->Text18->setFocus();
        screen->Text18->selectAll();
        QTest::keyClick(screen->Text18, Qt::Key_Backspace);
        shop.sellWhereTheKeyboardIs(earlGrey);
        Form17* details = shop.done();
        QVERIFY(details);
        const int ref = a.state().CurrentRefNumber;
        shop.payInCash(*details);
        QCOMPARE(shop.closeComplete(), ref);
        QCOMPARE(shop.count(QStringLiteral("Transactions"), QStringLiteral("\"RefNumber\" = %1").arg(ref)), 2);
        QVERIFY(shop.said().isEmpty());
    }

    // The server stalls as the sale's COMMIT goes out (nothing passes either way from
    // then on): the press ends within the program's bound, the look-up of the COMMIT's
    // answer included, a notice on the screen while it looks; the operator reads that the
    // sale may not be stored, and once the server answers the same press stores it once.
    void aStalledStoringEndsWithinTheBound()
    {
        Shop shop(QStringLiteral("."));
        App& a = shop.a;
        QVERIFY2(day::beginDay(shop.till), qPrintable(shop.till.error));
        shop.sell(espresso);
        shop.sell(earlGrey);
        if (QTest::currentTestFailed())
            return;
        const int stn = a.state().CurrentStn;
        const int ref = a.state().CurrentRefNumber;
        Form17* details = shop.done();
        QVERIFY(details);

        // The notice, as painted while the press runs.
        struct NoticeWatch : QObject
        {
            QString text;
            int painted = 0;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (e->type() == QEvent::Paint)
                    if (auto* label = qobject_cast<QLabel*>(o); label && label->text() == text)
                        ++painted;
                return false;
            }
        } watch;
        watch.text = a.text(2976);
        qApp->installEventFilter(&watch);
        shop.t.dialogs().clear();
        shop.proxy.cutAt("COMMIT", ServerProxy::Cut::Stalls);
        QElapsedTimer press;
        press.start();
        shop.payInCash(*details);
        const qint64 took = press.elapsed();
        qApp->removeEventFilter(&watch);
        shop.proxy.hold(false);

        QCOMPARE(shop.proxy.cuts(), 1);
        QVERIFY2(took <= 16000, qPrintable(QStringLiteral("the press took %1 ms").arg(took)));
        QVERIFY(watch.painted > 0);
        const QList<Message> told = shop.said();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().text.contains(a.text(2900)), qPrintable(told.first().text));
        QVERIFY(!shop.shown<TransComplete>());
        QVERIFY(shop.shown<Form17>() == details);

        // The server answers again: the same press stores the sale once, whole.
        shop.t.dialogs().clear();
        shop.payInCash(*details);
        QVERIFY2(shop.said().isEmpty(), qPrintable(shop.said().value(0).text));
        QCOMPARE(shop.closeComplete(), ref);
        QCOMPARE(shop.count(QStringLiteral("Summary"), QStringLiteral("\"RefNumber\" = %1").arg(ref)), 1);
        QCOMPARE(shop.count(QStringLiteral("Transactions"), QStringLiteral("\"RefNumber\" = %1").arg(ref)), 2);
        QCOMPARE(shop.count(QStringLiteral("Temporary"), QStringLiteral("\"STN\" = %1").arg(stn)), 0);
    }
};

QV_TEST(ServerFaultsRoadTest)
#include "ServerFaultsRoadTest.moc"
