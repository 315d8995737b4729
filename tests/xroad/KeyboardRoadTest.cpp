// The day's keyboard road under a real X server: every key and click goes through the
// server, which hands it to the window it gives the keyboard, as the operator's keyboard,
// scanner and touch screen do. After each step the widget that holds the keyboard must be
// visible and in the window the server makes active, with nothing of the program's over
// it: offscreen, Qt's word on the active window is the only one, and a window the server
// activates behind the one in front goes unseen there.
//
// The log-in and the float, a sale by scans and Enter to its completion and back, the
// Main Menu by F4 and left by Escape, a sale parked and a second one begun, the parked
// one resumed by a pick from the transaction list after New, paid, and a sale after it.

#include "checkout/Form17.h"
#include "checkout/Form18.h"
#include "checkout/TransComplete.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "inventory/DemoShop.h"
#include "platform/Database.h"
#include "reports/Form16.h"
#include "reports/ReportExport.h"
#include "sale/items/Form55.h"
#include "sale/items/Form56.h"
#include "sale/selector/Form4.h"
#include "sale/tools/Form15.h"
#include "sale/touch/ColourTouchScreen.h"
#include "sale/touch/TouchScreenWindow.h"
#include "shell/Form14.h"
#include "shell/Form3.h"
#include "shell/Form7.h"
#include "road/RoadFixture.h"
#include "settings/Form5.h"
#include "settings/PageFixture.h"
#include "settings/PreferencePage.h"
#include "settings/Prefs2.h"
#include "support/OtherStation.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"
#include "XDisplay.h"

#include <QAbstractItemView>
#include <functional>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QTabBar>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace qv;

namespace {

using xroad::waitFor;

// The kinds of touch screen a shop chooses.
enum TouchScreenKind { Colour, Plain, LargeButtons };

class Road
{
public:
    explicit Road(qvtest::TestApp& t)
        : t(t)
        , a(t.app())
    {}

    qvtest::TestApp& t;
    App& a;

    template<class W>
    W* shown()
    {
        W* w = a.loadedForm<W>();
        return w && w->isVisible() ? w : nullptr;
    }

    TouchScreenWindow* touch() { return qobject_cast<TouchScreenWindow*>(a.state().ActiveTouchScreen.data()); }

    static QWidget* keyboard() { return QApplication::focusWidget(); }

    int openLines()
    {
        return t.db(DataFile::LocalTmp).scalar(QStringLiteral("SELECT COUNT(*) FROM \"Temporary\"")).toInt();
    }
    int storedSales()
    {
        return t.db(DataFile::Sales).scalar(QStringLiteral("SELECT COUNT(*) FROM \"Summary\"")).toInt();
    }

    // The sale screen in hand (`SaleScreenMode`: the touch screen, the Stock Selector or the
    // Sales Schedule) and its entry box.
    Form* saleScreen()
    {
        switch (a.state().SaleScreenMode) {
        case 4: return a.loadedForm<Form4>();
        case 56: return a.loadedForm<Form56>();
        default: return touch();
        }
    }
    QLineEdit* entryBox()
    {
        switch (a.state().SaleScreenMode) {
        case 4: return a.loadedForm<Form4>() ? a.loadedForm<Form4>()->Text18 : nullptr;
        case 56: return a.loadedForm<Form56>() ? a.loadedForm<Form56>()->ScheduleScanBox : nullptr;
        default: return touch() ? touch()->Text18 : nullptr;
        }
    }

    // The sale screen's entry box holds the keyboard with nothing over the screen.
    bool atEntryBox()
    {
        return saleScreen() && entryBox() && keyboard() == entryBox() && saleScreen()->isEnabled();
    }

    // A code scanned into whatever holds the keyboard, then the Price Computer's line
    // taken by Enter; the Price Computer shows `item` when one is named.
    void scan(const QString& code, const QString& item = {})
    {
        const int before = openLines();
        QVERIFY(xroad::type(code));
        QVERIFY(xroad::key(QStringLiteral("Return")));
        QVERIFY2(waitFor([&] { return shown<Form55>() != nullptr; }),
                 qPrintable(QStringLiteral("no Price Computer for ") + code));
        if (!item.isEmpty())
            QCOMPARE(shown<Form55>()->LineItem->text(), item);
        QCOMPARE(keyboard(), static_cast<QWidget*>(shown<Form55>()->LineQuantity));
        xroad::keyboardChecked(QStringLiteral("the Price Computer up for ") + code);
        QVERIFY(xroad::key(QStringLiteral("Return")));
        QVERIFY2(waitFor([&] { return !shown<Form55>() && openLines() == before + 1; }),
                 qPrintable(QStringLiteral("the line of ") + code + QStringLiteral(" was not taken")));
    }

    // A code scanned in Auto mode: the line is taken with no window shown, and it is the
    // line of `item`.
    void scanAuto(const QString& code, const QString& item)
    {
        const int before = openLines();
        QVERIFY(xroad::type(code));
        QVERIFY(xroad::key(QStringLiteral("Return")));
        QVERIFY2(waitFor([&] { return openLines() == before + 1 && !shown<Form55>(); }),
                 qPrintable(QStringLiteral("the line of ") + code + QStringLiteral(" was not taken")));
        QCOMPARE(t.db(DataFile::LocalTmp)
                     .scalar(QStringLiteral("SELECT \"Description\" FROM \"Temporary\" ORDER BY rowid DESC LIMIT 1"))
                     .toString(),
                 item);
        xroad::keyboardChecked(QStringLiteral("the sale screen after ") + item);
    }

    // Done [F12], a click in the cash box (which fills the amount owing) and Enter, then
    // Enter on Transaction Complete: the transaction manager is up.
    void payInCash()
    {
        const int stored = storedSales();
        QVERIFY(xroad::key(QStringLiteral("F12")));
        QVERIFY2(waitFor([&] { return shown<Form17>() != nullptr; }), "F12 did not open Transaction Details");
        xroad::keyboardChecked(QStringLiteral("Transaction Details"));
        Form17* details = shown<Form17>();
        QVERIFY(xroad::click(details->CashTendered));
        QVERIFY(xroad::key(QStringLiteral("Return")));
        QVERIFY2(waitFor([&] { return shown<TransComplete>() != nullptr; }), "Enter did not complete the sale");
        QCOMPARE(storedSales(), stored + 1);
        xroad::keyboardChecked(QStringLiteral("Transaction Complete"));
        QVERIFY(xroad::key(QStringLiteral("Return")));
        QVERIFY2(waitFor([&] { return shown<Form7>() != nullptr; }),
                 "Enter on Transaction Complete did not bring up the transaction manager");
        shown<Form7>()->noticePauses = false;
        xroad::keyboardChecked(QStringLiteral("the transaction manager after the sale"));
    }

    // Enter on the transaction manager: OK, or New where another transaction is left open
    // (New has the keyboard then), and OK clicked after it. The touch screen's entry box
    // has the keyboard.
    void managerOk(const QString& after)
    {
        QVERIFY(xroad::key(QStringLiteral("Return")));
        if (Form7* m = shown<Form7>()) {
            xroad::keyboardChecked(QStringLiteral("the transaction manager after New ") + after);
            QVERIFY(xroad::click(m->Command1));
        }
        QVERIFY2(waitFor([&] { return !shown<Form7>() && atEntryBox(); }),
                 qPrintable(QStringLiteral("the entry box does not hold the keyboard %1 (%2 does)")
                                .arg(after, keyboard() ? keyboard()->objectName() + QStringLiteral(" in ")
                                                             + xroad::nameOf(keyboard()->window())
                                                       : QStringLiteral("nothing"))));
        xroad::keyboardChecked(QStringLiteral("the touch screen ") + after);
    }

    // The start-up window and its OK (pressed by itself after a pause), Local by Escape:
    // the transaction manager holds the keyboard for the log-in.
    void upToTheManager()
    {
        Form3& startUp = qvtest::showStartUp(a);
        xroad::settle();
        startUp.Command1_Click();
        QVERIFY(waitFor([&] { return startUp.Command4->isEnabled() && startUp.Command4->isVisible(); }));
        xroad::keyboardChecked(QStringLiteral("the start-up window's choice of Local or Remote"));
        QVERIFY(xroad::key(QStringLiteral("Escape")));
        QVERIFY2(waitFor([&] { return shown<Form7>() != nullptr; }), "Local did not bring up the transaction manager");
        QVERIFY(touch());
        shown<Form7>()->noticePauses = false;
        xroad::keyboardChecked(QStringLiteral("the transaction manager at the log-in"));
    }

    // The till window up after the log-in: the float typed and its OK; then `ready` (the
    // sale screen's box holding the keyboard) must come true.
    void typeTheFloat(const std::function<bool()>& ready, const QString& where)
    {
        QVERIFY2(waitFor([&] { return shown<Form18>() != nullptr; }), "the till window did not come up for the float");
        Form18* till = shown<Form18>();
        xroad::keyboardChecked(QStringLiteral("the till window"));
        QVERIFY(xroad::click(till->Command4));
        QCOMPARE(keyboard(), static_cast<QWidget*>(till->StartBalance));
        xroad::keyboardChecked(QStringLiteral("the float box"));
        QVERIFY(xroad::key(QStringLiteral("ctrl+a")));
        QVERIFY(xroad::type(QStringLiteral("150.00")));
        QVERIFY(xroad::click(till->Command2));
        QVERIFY2(waitFor(ready), qPrintable(QStringLiteral("the float's OK did not give %1 the keyboard: ").arg(where)
                                            + xroad::whereTheKeyboardIs()));
        xroad::keyboardChecked(QStringLiteral("%1 after the float").arg(where));
    }

    // Up to the manager, the log-in by Enter on it, then the float typed on the till
    // window and its OK: the touch screen's entry box holds the keyboard.
    void startTheDay()
    {
        upToTheManager();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(xroad::key(QStringLiteral("Return")));
        typeTheFloat([this] { return atEntryBox(); }, QStringLiteral("the sale screen"));
    }
};

} // namespace

// A step of the road that checks as it goes (QVERIFY inside a helper): the road stops at the
// first step that failed.
#define ROAD_STEP(step)                                                                            \
    do {                                                                                           \
        step;                                                                                      \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

class KeyboardRoadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (const char* why = xroad::whyNotOnX())
            QSKIP(why);
    }

    void aSaleLeftByADeadTillIsOfferedWithNewInHand_data()
    {
        QTest::addColumn<bool>("takenUp");
        QTest::newRow("Enter on New, then OK") << false;
        QTest::newRow("OK takes it up") << true;
    }

    // A till that died left a sale open: its line stored, no running station holding it.
    // A till started afterwards is offered it as the transaction in hand, the keyboard on
    // New. Enter there, then OK, begins the till's own sale on the touch screen, which
    // holds the keyboard after the float; OK at once takes the sale up on the Sales
    // Schedule, which holds it.
    void aSaleLeftByADeadTillIsOfferedWithNewInHand()
    {
        QFETCH(bool, takenUp);
        qvtest::TestApp t;
        t.installLanguageFiles();
        QVERIFY(fillDemoShop(t.app()));
        road::parkedLine(t, 2, QStringLiteral("left by a till that died"), QStringLiteral("Espresso"),
                         QStringLiteral("4000000000013"), 1.8, 7);
        Road r(t);
        ROAD_STEP(r.upToTheManager());
        Form7* m = r.shown<Form7>();
        QCOMPARE(m->Combo1->currentText(), QStringLiteral("2"));
        QCOMPARE(Road::keyboard(), static_cast<QWidget*>(m->Command4));
        if (takenUp) {
            QVERIFY(xroad::click(m->Command1));
            ROAD_STEP(r.typeTheFloat([&] {
                Form56* schedule = r.shown<Form56>();
                return schedule && Road::keyboard() == schedule->ScheduleScanBox;
            }, QStringLiteral("the Sales Schedule")));
            QCOMPARE(t.app().state().CurrentStn, qint16(2));
        } else {
            QVERIFY(xroad::key(QStringLiteral("Return")));
            QVERIFY(waitFor([&] { return r.shown<Form7>() && m->Combo1->currentText() != QStringLiteral("2"); }));
            xroad::keyboardChecked(QStringLiteral("the transaction manager after New"));
            QVERIFY(xroad::click(m->Command1));
            ROAD_STEP(r.typeTheFloat([&] { return r.atEntryBox(); }, QStringLiteral("the touch screen")));
            QVERIFY(t.app().state().CurrentStn != 2);
        }
        QCOMPARE(r.openLines(), 1);
    }

    void aCompletionWaitingForAnotherTillSaysSoAndKeepsTheCash_data()
    {
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("givesUp");
        QTest::newRow("the other till lets go of the flag") << false << false;
        QTest::newRow("the operator gives up, then OK again") << false << true;
        QTest::newRow("the other till ends its write of the sales file") << true << false;
    }

    // Another till of the shop, a process of its own on the folder, holds the stock flag
    // (or, with the interlock off, is in the middle of writing the sales file) while this
    // one's operator types the cash on Transaction Details and presses Enter: while it
    // waits, the window in front goes on painting and says what it waits for, and nothing
    // else comes up; once the other lets go the sale is stored with the cash typed. An
    // operator who gives up at the long wait's question finds the cash typed still there,
    // the keyboard in its box, and Enter stores the sale once the other has let go.
    void aCompletionWaitingForAnotherTillSaysSoAndKeepsTheCash()
    {
        QFETCH(bool, file);
        QFETCH(bool, givesUp);
        qvtest::TestApp t;
        t.installLanguageFiles();
        QVERIFY(fillDemoShop(t.app()));
        if (!file)
            qvtest::switchInterlockOn(t.app());
        Road r(t);
        ROAD_STEP(r.startTheDay());
        QCOMPARE(t.app().state().InterlockSwitch, qint16(file ? 0 : 1));
        Interlock& lock = Interlock::of(t.app());
        Interlock::Timing timing = lock.timing();
        timing.showWaitAfterMs = 100;
        timing.noticeAfterMs = givesUp ? 1500 : 600000;
        lock.setTiming(timing);
        lock.setBeep({});
        ROAD_STEP(r.scan(QStringLiteral("4000000000013")));
        QVERIFY(xroad::key(QStringLiteral("F12")));
        QVERIFY2(waitFor([&] { return r.shown<Form17>() != nullptr; }), "F12 did not open Transaction Details");
        Form17* details = r.shown<Form17>();
        QVERIFY(xroad::click(details->CashTendered));
        QVERIFY(xroad::key(QStringLiteral("ctrl+a")));
        QVERIFY(xroad::type(QStringLiteral("20.00")));
        xroad::keyboardChecked(QStringLiteral("the cash typed"));

        std::unique_ptr<QProcess> other = file ? qvtest::startFileWriter(t.folder(), QStringLiteral("Sales.db"))
                                               : qvtest::startInterlockStation(QStringLiteral("hold"), t.folder(), 1);
        QVERIFY(qvtest::waitForLine(*other, file ? "writing" : "held"));
        if (givesUp)
            t.dialogs().answers.enqueue(Answer::No);
        t.dialogs().clear();
        const QStringList before = xroad::shownWindows();
        QString noticed;
        QString frontFault = QStringLiteral("not looked at");
        QStringList during;
        QList<int> told{-1};
        // The notice painted: the window painted while it waited.
        qvtest::NoticePaints painted;
        // Transaction Details goes with the completion.
        const QPointer<Form17> held(details);
        QTimer waiting;
        QObject::connect(&waiting, &QTimer::timeout, [&] {
            if (told != QList<int>{-1} || !held)
                return;
            auto* notice = details->findChild<QLabel*>(QStringLiteral("InterlockWaitNotice"));
            if (!notice || !notice->isVisible() || painted.paints == 0)
                return;
            noticed = notice->text();
            frontFault = details->childAt(notice->geometry().center()) == notice ? xroad::frontFault(details)
                                                                                    : QStringLiteral("covered");
            during = xroad::shownWindows();
            told = t.dialogs().messageNumbers();
            if (!givesUp) {
                other->write("go\n");
                other->waitForBytesWritten(5000);
            }
        });
        waiting.start(50);
        QVERIFY(xroad::key(QStringLiteral("Return")));
        QVERIFY2(waitFor([&] { return told != QList<int>{-1}; }), "the completion did not wait for the other till");
        waiting.stop();
        QCOMPARE(noticed, file ? t.app().text(2903).arg(QDir::toNativeSeparators(t.path(QStringLiteral("Sales.db"))))
                               : t.app().text(2236).arg(1));
        QCOMPARE(frontFault, QString());
        QCOMPARE(during, before);
        QCOMPARE(told, QList<int>{});
        if (givesUp) {
            QVERIFY(waitFor([&] { return t.dialogs().messageNumbers() == QList<int>{2530}; }));
            QVERIFY(r.shown<Form17>() == details);
            QVERIFY(!details->findChild<QLabel*>(QStringLiteral("InterlockWaitNotice")));
            QCOMPARE(details->CashTendered->text(), QStringLiteral("20.00"));
            QCOMPARE(r.storedSales(), 0);
            QCOMPARE(r.openLines(), 1);
            xroad::keyboardChecked(QStringLiteral("Transaction Details after giving up"));
            QCOMPARE(Road::keyboard(), static_cast<QWidget*>(details->CashTendered));
            other->write("go\n");
            QVERIFY(qvtest::waitForLine(*other, "released"));
            QVERIFY(xroad::key(QStringLiteral("Return")));
        }
        QVERIFY2(waitFor([&] { return r.shown<TransComplete>() != nullptr; }), "the sale was not completed");
        QCOMPARE(r.storedSales(), 1);
        QCOMPARE(t.db(DataFile::Sales).scalar(QStringLiteral("SELECT \"Recd\" FROM \"Summary\"")).toDouble(), 20.0);
        QVERIFY(waitFor([&] { return !held || !held->findChild<QLabel*>(QStringLiteral("InterlockWaitNotice")); }));
        // Its end may have been taken in already while this program handled its events.
        QVERIFY(other->state() == QProcess::NotRunning || other->waitForFinished(10000));
        QCOMPARE(other->exitCode(), 0);
    }

    void theKeyboardStaysInTheWindowInFront()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        QVERIFY(fillDemoShop(t.app()));
        Road r(t);
        App& a = t.app();
        RuntimeState& s = a.state();

        ROAD_STEP(r.startTheDay());

        // A sale of two scans, paid in cash, and back to the touch screen.
        ROAD_STEP(r.scan(QStringLiteral("4000000000013")));
        ROAD_STEP(r.scan(QStringLiteral("4000000000129")));
        ROAD_STEP(r.payInCash());
        ROAD_STEP(r.managerOk(QStringLiteral("after the first sale")));

        // F4: the Main Menu holds the keyboard; Escape leaves it for the touch screen.
        QVERIFY(xroad::key(QStringLiteral("F4")));
        QVERIFY2(waitFor([&] { return r.shown<Form14>() != nullptr; }), "F4 did not open the Main Menu");
        xroad::keyboardChecked(QStringLiteral("the Main Menu"));
        QVERIFY(xroad::key(QStringLiteral("Escape")));
        QVERIFY2(waitFor([&] { return !r.shown<Form14>() && r.atEntryBox(); }), "Escape did not leave the Main Menu");
        xroad::keyboardChecked(QStringLiteral("the touch screen after the Main Menu"));

        // Transaction 1 parked by F5, New and OK; transaction 2 begun.
        ROAD_STEP(r.scan(QStringLiteral("4000000000211")));
        const int parked = s.CurrentStn;
        QVERIFY(xroad::key(QStringLiteral("F5")));
        QVERIFY2(waitFor([&] { return r.shown<Form7>() != nullptr; }), "F5 did not bring up the transaction manager");
        Form7* m = r.shown<Form7>();
        m->noticePauses = false;
        xroad::keyboardChecked(QStringLiteral("the transaction manager over the sale"));
        QVERIFY(xroad::click(m->Command4));
        QVERIFY(xroad::click(m->Command1));
        QVERIFY2(waitFor([&] { return !r.shown<Form7>() && r.atEntryBox(); }), "the parked sale's OK did not lead back");
        QVERIFY(s.CurrentStn != parked);
        xroad::keyboardChecked(QStringLiteral("the touch screen of the next transaction"));
        ROAD_STEP(r.scan(QStringLiteral("4000000000068")));

        // The manager again: New has the keyboard and Enter presses it; the parked
        // transaction is picked from the number list and OK resumes it.
        QVERIFY(xroad::key(QStringLiteral("F5")));
        QVERIFY(waitFor([&] { return r.shown<Form7>() != nullptr; }));
        m = r.shown<Form7>();
        m->noticePauses = false;
        xroad::keyboardChecked(QStringLiteral("the transaction manager over the second sale"));
        QCOMPARE(r.keyboard(), static_cast<QWidget*>(m->Command4));
        QVERIFY(xroad::key(QStringLiteral("Return")));
        xroad::keyboardChecked(QStringLiteral("the transaction manager after New"));
        QVERIFY(xroad::click(m->Combo1, QPoint(m->Combo1->width() - 6, m->Combo1->height() / 2)));
        QAbstractItemView* list = m->Combo1->view();
        QVERIFY2(waitFor([&] { return list->isVisible(); }), "the number list did not open");
        const int row = m->Combo1->findText(QString::number(parked));
        QVERIFY(row >= 0);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QVERIFY(xroad::click(list->viewport(), list->visualRect(list->model()->index(row, 0)).center()));
        QVERIFY(waitFor([&] { return !list->isVisible(); }));
        QCOMPARE(m->Combo1->currentText(), QString::number(parked));
        xroad::keyboardChecked(QStringLiteral("the transaction manager with the parked sale picked"));
        QVERIFY(xroad::click(m->Command1));
        QVERIFY2(waitFor([&] { return !r.shown<Form7>() && r.shown<Form56>(); }), "OK did not resume the parked sale");
        QCOMPARE(int(s.CurrentStn), parked);
        QCOMPARE(r.keyboard(), static_cast<QWidget*>(r.shown<Form56>()->ScheduleScanBox));
        xroad::keyboardChecked(QStringLiteral("the resumed sale"));

        // The resumed sale paid from its schedule, then a sale after it on the touch screen.
        ROAD_STEP(r.scan(QStringLiteral("4000000000129")));
        ROAD_STEP(r.payInCash());
        ROAD_STEP(r.managerOk(QStringLiteral("after the resumed sale")));
        QCOMPARE(s.SaleScreenMode, qint16(1));
        ROAD_STEP(r.scan(QStringLiteral("4000000000013")));
        QVERIFY2(r.atEntryBox(), "the sale after the resumed one is not on the touch screen");
        ROAD_STEP(r.payInCash());
        r.managerOk(QStringLiteral("after the sale that followed the resumed one"));
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{});
    }

    // A shop that starts on the Stock Selector in Man mode: a sale of a croissant is
    // cancelled in Transaction Details (F12, F5 and Yes), OK on the transaction manager,
    // then a croissant and an espresso are scanned: each scan shows its own item in the
    // Price Computer in front, holding the keyboard, and Enter stores it.
    void afterACancelOnTheStockSelectorEachScanSellsItsItem()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        QVERIFY(fillDemoShop(t.app()));
        App& a = t.app();
        Settings& set = a.settings();
        set.setValue(QStringLiteral("StartupMode"), QStringLiteral("Stock Selector"));
        set.setValue(QStringLiteral("InventoryLevelsOn"), true);
        set.setValue(QStringLiteral("AutoEntryMode"), false);
        set.storeAll();
        Road r(t);
        RuntimeState& s = a.state();

        ROAD_STEP(r.startTheDay());
        QCOMPARE(s.SaleScreenMode, qint16(4));
        ROAD_STEP(r.scan(QStringLiteral("4000000000211"), QStringLiteral("Croissant")));
        QVERIFY(xroad::key(QStringLiteral("F12")));
        QVERIFY2(waitFor([&] { return r.shown<Form17>() != nullptr; }), "F12 did not open Transaction Details");
        xroad::keyboardChecked(QStringLiteral("Transaction Details"));
        QVERIFY(xroad::key(QStringLiteral("F5")));
        QVERIFY2(waitFor([&] { return r.shown<Form7>() != nullptr; }), "the cancel did not bring up the transaction manager");
        QVERIFY(t.dialogs().messageNumbers().contains(1291));
        r.shown<Form7>()->noticePauses = false;
        xroad::keyboardChecked(QStringLiteral("the transaction manager after the cancel"));
        ROAD_STEP(r.managerOk(QStringLiteral("after the cancelled sale")));
        QCOMPARE(s.SaleScreenMode, qint16(4));

        ROAD_STEP(r.scan(QStringLiteral("4000000000211"), QStringLiteral("Croissant")));
        ROAD_STEP(r.scan(QStringLiteral("4000000000013"), QStringLiteral("Espresso")));
        xroad::keyboardChecked(QStringLiteral("the Stock Selector after the espresso"));
        QStringList items;
        for (const QVariantMap& row : t.rows(DataFile::LocalTmp, QStringLiteral("Temporary")))
            items << row.value(QStringLiteral("Description")).toString();
        QCOMPARE(items, (QStringList{QStringLiteral("Croissant"), QStringLiteral("Espresso")}));
        const auto stock = [&](const char* item) {
            return t.db(DataFile::Stock)
                .scalar(QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\" = ?"),
                        {QString::fromLatin1(item)})
                .toDouble();
        };
        QCOMPARE(stock("Croissant"), 39.0);
        QCOMPARE(stock("Espresso"), 199.0);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1291});
    }

    void autoModeShowsTheItemInFront_data()
    {
        QTest::addColumn<QString>("defaultQuantity");
        QTest::newRow("the line accepted") << QStringLiteral("1");
        QTest::newRow("the line refused, quantity 0") << QStringLiteral("0");
    }

    // Auto mode with a display time: each scanned item shows in the Price Computer in
    // front of the touch screen for the display time, with the Auto notice, then the line
    // is taken and the entry box has the keyboard again. With a default quantity of 0 the
    // line is refused (message 1276) and the entry box has the keyboard all the same: the
    // next code typed lands there.
    void autoModeShowsTheItemInFront()
    {
        QFETCH(QString, defaultQuantity);
        const bool refused = defaultQuantity == QLatin1String("0");
        qvtest::TestApp t;
        t.installLanguageFiles();
        QVERIFY(fillDemoShop(t.app()));
        App& a = t.app();
        Settings& set = a.settings();
        set.setValue(QStringLiteral("AutoEntryMode"), true);
        set.setValue(QStringLiteral("PriceComputerDelayMs"), 1200);
        set.setValue(QStringLiteral("InventoryLevelsOn"), true);
        set.storeAll();
        t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global\" SET \"Group01\" = ?"), {defaultQuantity});
        Road r(t);
        ROAD_STEP(r.startTheDay());

        for (const QString& code : {QStringLiteral("4000000000211"), QStringLiteral("4000000000013")}) {
            const int before = r.openLines();
            // Looked at while the item shows: the Price Computer in front, seen, with the notice.
            QString fault = QStringLiteral("the item was never shown");
            QElapsedTimer since;
            QTimer watch;
            watch.setInterval(50);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                Form55* pc = a.loadedForm<Form55>();
                if (!pc || !pc->isVisible() || !pc->Label15->isVisible())
                    return;
                if (!since.isValid()) {
                    since.start();
                    return;
                }
                if (since.elapsed() < 400)
                    return;
                watch.stop();
                fault = xroad::frontFault(pc);
                if (fault.isEmpty() && pc->Label15->text() != a.text(1049))
                    fault = QStringLiteral("the notice reads ") + pc->Label15->text();
            });
            watch.start();
            QVERIFY(xroad::type(code));
            QVERIFY(xroad::key(QStringLiteral("Return")));
            QVERIFY2(waitFor([&] { return !r.shown<Form55>() && r.atEntryBox(); }),
                     qPrintable(QStringLiteral("the entry box did not get the keyboard back after ") + code + QStringLiteral(": ")
                                + xroad::whereTheKeyboardIs()));
            watch.stop();
            QVERIFY2(fault.isEmpty(), qPrintable(code + QStringLiteral(": ") + fault));
            xroad::keyboardChecked(QStringLiteral("the touch screen after ") + code);
            QCOMPARE(r.openLines(), refused ? before : before + 1);
            QCOMPARE(t.dialogs().messageNumbers(), refused ? QList<int>{1276} : QList<int>{});
            t.dialogs().clear();
        }
        // The keys reach the entry box.
        QVERIFY(xroad::type(QStringLiteral("123")));
        QCOMPARE(r.touch()->Text18->text(), QStringLiteral("123"));
    }

    // Reports from the Main Menu, the sales records generated, then Sales Text answered No
    // in the question's window: the operator is told that nothing was written, the
    // Reports window holds the keyboard again on the button pressed, and View, Print and
    // the exports are as the Generate left them. Tab then moves through the window.
    void noToAnExportGivesTheKeyboardBackToTheReports()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        QVERIFY(fillDemoShop(t.app()));
        App& a = t.app();
        Road r(t);
        ROAD_STEP(r.startTheDay());
        ROAD_STEP(r.scan(QStringLiteral("4000000000013")));
        ROAD_STEP(r.payInCash());
        ROAD_STEP(r.managerOk(QStringLiteral("after the sale")));

        QVERIFY(xroad::key(QStringLiteral("F4")));
        QVERIFY2(waitFor([&] { return r.shown<Form14>() != nullptr; }), "F4 did not open the Main Menu");
        pagetest::answerAdminPrompt(a, QString());
        QVERIFY(xroad::click(r.shown<Form14>()->Image9));
        QVERIFY2(waitFor([&] { return r.shown<Form16>() != nullptr; }), "the Reports window did not come up");
        Form16* reports = r.shown<Form16>();
        xroad::keyboardChecked(QStringLiteral("the Reports window"));
        Form16::Frame& fr = reports->frame(ReportKind::SalesRecords);
        QVERIFY(xroad::click(reports->Check1, QPoint(6, reports->Check1->height() / 2)));
        QVERIFY(reports->Check1->isChecked());
        QVERIFY(xroad::click(fr.allItems, QPoint(6, fr.allItems->height() / 2)));
        QVERIFY(fr.allItems->isChecked());
        QVERIFY(xroad::click(fr.generate));
        QVERIFY(fr.view->isEnabled() && fr.print->isEnabled() && fr.textExport->isEnabled());
        xroad::keyboardChecked(QStringLiteral("the Reports window after Generate"));

        // Each question and message a modal window of its own while it is up.
        t.dialogs().whileShown = [](const Message&) {
            QDialog box;
            box.setWindowTitle(QStringLiteral("message"));
            box.setModal(true);
            box.resize(240, 80);
            QTimer::singleShot(300, &box, &QDialog::accept);
            box.exec();
        };
        t.dialogs().clear();
        t.dialogs().answers << Answer::No;
        QVERIFY(xroad::click(fr.textExport));
        QVERIFY2(waitFor([&] { return t.dialogs().messageNumbers().size() == 2 && !QApplication::activeModalWidget(); }),
                 "No did not lead back to the Reports window");
        t.dialogs().whileShown = {};
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{1229, 2843}));
        QVERIFY2(waitFor([&] { return r.keyboard() == fr.textExport; }, 3000),
                 qPrintable(QStringLiteral("after No: ") + xroad::whereTheKeyboardIs()));
        xroad::keyboardChecked(QStringLiteral("the Reports window after No"));
        QVERIFY(fr.view->isEnabled() && fr.print->isEnabled() && fr.textExport->isEnabled() && fr.excelExport->isEnabled());
        QVERIFY(!QFile::exists(ReportExport::textFilePath(a, ReportKind::SalesRecords)));
        // The keys reach the window: Tab takes the keyboard on from the button.
        QVERIFY(xroad::key(QStringLiteral("Tab")));
        QVERIFY2(r.keyboard() != fr.textExport && r.keyboard() && r.keyboard()->window() == reports,
                 qPrintable(xroad::whereTheKeyboardIs()));
        xroad::keyboardChecked(QStringLiteral("the Reports window after Tab"));
    }

    // Man mode: a croissant's price changed on the Price Computer (F5) and the price form's
    // OK clicked. The Price Computer is in front of the touch screen with nothing between
    // them (the sales schedule stays behind as the journal) and holds the keyboard; Enter
    // stores the line and the next code typed lands in the entry box.
    void aPriceChangeLeavesThePriceComputerInFront()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        QVERIFY(fillDemoShop(t.app()));
        App& a = t.app();
        a.settings().setValue(QStringLiteral("AutoEntryMode"), false);
        a.settings().storeAll();
        Road r(t);
        ROAD_STEP(r.startTheDay());

        QVERIFY(xroad::type(QStringLiteral("4000000000211")));
        QVERIFY(xroad::key(QStringLiteral("Return")));
        QVERIFY2(waitFor([&] { return r.shown<Form55>() != nullptr; }), "no Price Computer for the croissant");
        Form55* pc = r.shown<Form55>();
        xroad::keyboardChecked(QStringLiteral("the Price Computer"));
        QVERIFY(xroad::key(QStringLiteral("F5")));
        QVERIFY2(waitFor([&] { return r.shown<Form15>() != nullptr; }), "F5 did not open the price form");
        Form15* form = r.shown<Form15>();
        xroad::keyboardChecked(QStringLiteral("the price form"));
        QVERIFY(xroad::key(QStringLiteral("ctrl+a")));
        QVERIFY(xroad::type(QStringLiteral("1.50")));
        QVERIFY(xroad::click(form->Command1));
        QVERIFY2(waitFor([&] { return !r.shown<Form15>() && r.keyboard() == pc->LineQuantity; }),
                 qPrintable(QStringLiteral("the price form's OK did not give the Price Computer the keyboard: ")
                            + xroad::whereTheKeyboardIs()));
        xroad::keyboardChecked(QStringLiteral("the Price Computer after the price change"));
        QCOMPARE(xroad::nameOf(xroad::coveredBy(r.touch())), xroad::nameOf(pc));

        const int before = r.openLines();
        QVERIFY(xroad::key(QStringLiteral("Return")));
        QVERIFY2(waitFor([&] { return !r.shown<Form55>() && r.atEntryBox() && r.openLines() == before + 1; }),
                 qPrintable(QStringLiteral("the line was not taken: ") + xroad::whereTheKeyboardIs()));
        xroad::keyboardChecked(QStringLiteral("the touch screen after the line"));
        QVERIFY(xroad::type(QStringLiteral("123")));
        QCOMPARE(r.touch()->Text18->text(), QStringLiteral("123"));
    }

    void aResumedSaleEndsAsANormalOne_data()
    {
        QTest::addColumn<int>("startText");
        QTest::addColumn<int>("screen");
        QTest::addColumn<bool>("autoMode");
        QTest::addColumn<bool>("paidOnSchedule");
        QTest::newRow("colour touch screen, Man, paid on the schedule") << 1068 << int(Colour) << false << true;
        QTest::newRow("colour touch screen, Auto, paid on the touch screen") << 1068 << int(Colour) << true << false;
        QTest::newRow("plain touch screen, Man, paid on the touch screen") << 1068 << int(Plain) << false << false;
        QTest::newRow("large-button touch screen, Auto, paid on the schedule") << 1068 << int(LargeButtons) << true << true;
        QTest::newRow("Stock Selector, Man, paid on the Stock Selector") << 1069 << int(Colour) << false << false;
        QTest::newRow("Stock Selector, Auto, paid on the schedule") << 1069 << int(Colour) << true << true;
    }

    // A sale completed after it was parked and taken up again leaves the station as a sale
    // completed in one go does: the same windows shown by the X server, in the same order,
    // on the transaction manager and after its OK (the Sales Schedule behind the sale
    // screen as the journal, never in front of it), the sale screen's entry box holding
    // the keyboard, and the next scan sells its own item. On each sale place, in Man and
    // in Auto mode, the resumed sale paid from the schedule it comes back on or from the
    // sale screen after F11.
    void aResumedSaleEndsAsANormalOne()
    {
        QFETCH(int, startText);
        QFETCH(int, screen);
        QFETCH(bool, autoMode);
        QFETCH(bool, paidOnSchedule);
        qvtest::TestApp t;
        t.installLanguageFiles();
        QVERIFY(fillDemoShop(t.app()));
        App& a = t.app();
        RuntimeState& s = a.state();
        Settings& set = a.settings();
        set.setValue(QStringLiteral("StartupMode"), a.text(startText));
        set.setValue(QStringLiteral("InventoryLevelsOn"), true);
        set.setValue(QStringLiteral("AutoEntryMode"), autoMode);
        set.setValue(QStringLiteral("ColourTouchScreenOn"), screen != Plain);
        set.setValue(QStringLiteral("UseLargeButtons"), screen == LargeButtons);
        set.storeAll();
        Road r(t);
        const qint16 mode = startText == 1069 ? 4 : 1;
        const auto sell = [&](const QString& code, const QString& item) {
            if (autoMode)
                r.scanAuto(code, item);
            else
                r.scan(code, item);
        };
        ROAD_STEP(r.startTheDay());
        QCOMPARE(s.SaleScreenMode, mode);

        // A sale completed in one go.
        ROAD_STEP(sell(QStringLiteral("4000000000013"), QStringLiteral("Espresso")));
        ROAD_STEP(r.payInCash());
        const QStringList atManager = xroad::shownWindows();
        ROAD_STEP(r.managerOk(QStringLiteral("after the sale completed in one go")));
        const QStringList afterOk = xroad::shownWindows();
        QVERIFY2(!afterOk.isEmpty() && afterOk.last() == r.saleScreen()->objectName(),
                 qPrintable(afterOk.join(QLatin1Char(' '))));

        // A sale taken up again by the transaction manager's OK, a line more, and paid.
        ROAD_STEP(sell(QStringLiteral("4000000000211"), QStringLiteral("Croissant")));
        QVERIFY(xroad::key(QStringLiteral("F5")));
        QVERIFY2(waitFor([&] { return r.shown<Form7>() != nullptr; }), "F5 did not bring up the transaction manager");
        r.shown<Form7>()->noticePauses = false;
        QVERIFY(xroad::click(r.shown<Form7>()->Command1));
        QVERIFY2(waitFor([&] { return !r.shown<Form7>() && r.atEntryBox(); }), "OK did not take the sale up again");
        QCOMPARE(s.SaleScreenMode, qint16(56));
        xroad::keyboardChecked(QStringLiteral("the sale taken up again"));
        if (!paidOnSchedule) {
            QVERIFY(xroad::key(QStringLiteral("F11")));
            QVERIFY2(waitFor([&] { return s.SaleScreenMode == mode && r.atEntryBox(); }),
                     qPrintable(QStringLiteral("F11 did not lead back to the sale screen: ") + xroad::whereTheKeyboardIs()));
            xroad::keyboardChecked(QStringLiteral("the sale screen after F11"));
        }
        ROAD_STEP(sell(QStringLiteral("4000000000129"), QStringLiteral("Earl Grey")));
        ROAD_STEP(r.payInCash());
        QCOMPARE(xroad::shownWindows(), atManager);
        ROAD_STEP(r.managerOk(QStringLiteral("after the sale taken up again")));
        QCOMPARE(s.SaleScreenMode, mode);
        QCOMPARE(xroad::shownWindows(), afterOk);

        // The next scan sells its own item on the same screen.
        ROAD_STEP(sell(QStringLiteral("4000000000068"), QStringLiteral("Americano")));
        QCOMPARE(s.SaleScreenMode, mode);
        QVERIFY(r.atEntryBox());
        xroad::keyboardChecked(QStringLiteral("the sale screen after the next scan"));
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{});
    }

    // On the POS settings page, a language picked from its list is told at once (the
    // language changes at the next start); a click elsewhere then does what it was aimed
    // at (QuickSell unticked), and one press of OK leaves the preferences. Every message
    // is shown as a modal window while it is up, as the shop's message boxes are, so that
    // a notice coming up in the middle of a click takes that click's release.
    // The next customer's scan while the transaction manager is in front after a sale
    // (Enter on Transaction Complete brought it up, and no log-in is due): its code and
    // its Enter pass through the manager's OK to the next sale's entry box, and the item
    // is sold there, on the touch screen and on the Stock Selector.
    void theFirstScanAfterASaleSellsItsItem_data()
    {
        QTest::addColumn<QString>("startMode");
        QTest::newRow("touch screen") << QString();
        QTest::newRow("Stock Selector") << QStringLiteral("Stock Selector");
    }
    void theFirstScanAfterASaleSellsItsItem()
    {
        QFETCH(QString, startMode);
        qvtest::TestApp t;
        t.installLanguageFiles();
        QVERIFY(fillDemoShop(t.app()));
        if (!startMode.isEmpty()) {
            t.app().settings().setValue(QStringLiteral("StartupMode"), startMode);
            t.app().settings().setValue(QStringLiteral("AutoEntryMode"), false);
            t.app().settings().storeAll();
        }
        Road r(t);
        ROAD_STEP(r.startTheDay());
        ROAD_STEP(r.scan(QStringLiteral("4000000000013"), QStringLiteral("Espresso")));
        ROAD_STEP(r.payInCash());

        // The next customer's scan, typed through the X server into what holds the keyboard.
        QVERIFY(xroad::type(QStringLiteral("4000000000129")));
        QVERIFY(xroad::key(QStringLiteral("Return")));
        QVERIFY2(waitFor([&] { return r.shown<Form55>() != nullptr; }),
                 qPrintable(QStringLiteral("the scan on the transaction manager opened no Price Computer: ")
                            + xroad::whereTheKeyboardIs()));
        QCOMPARE(r.shown<Form55>()->LineItem->text(), QStringLiteral("Earl Grey"));
        QVERIFY(!r.shown<Form7>());
        xroad::keyboardChecked(QStringLiteral("the Price Computer of the scan on the manager"));
        QVERIFY(xroad::key(QStringLiteral("Return")));
        QVERIFY2(waitFor([&] { return !r.shown<Form55>() && r.openLines() == 1 && r.atEntryBox(); }),
                 "the line of the scan on the manager was not taken");
        QCOMPARE(t.rows(DataFile::LocalTmp, QStringLiteral("Temporary")).first().value(QStringLiteral("Description")).toString(),
                 QStringLiteral("Earl Grey"));
        // The sale goes on as any other (a touch on the entry box moves the pointer off the
        // cash box, which the payment clicks again).
        QVERIFY(xroad::click(r.entryBox()));
        ROAD_STEP(r.scan(QStringLiteral("4000000000013"), QStringLiteral("Espresso")));
        ROAD_STEP(r.payInCash());
        QCOMPARE(r.storedSales(), 2);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{});
    }

    void aLanguageNoticeTakesNoClick()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        QVERIFY(fillDemoShop(t.app()));
        App& a = t.app();
        a.settings().setValue(QStringLiteral("QuickSell"), true);
        a.settings().setValue(QStringLiteral("AlwaysShowOwingRounded"), true);
        a.settings().store(QStringLiteral("Global3"));
        t.dialogs().whileShown = [](const Message&) {
            QDialog box;
            box.setWindowTitle(QStringLiteral("message"));
            box.setModal(true);
            box.resize(240, 80);
            QTimer::singleShot(400, &box, &QDialog::accept);
            box.exec();
        };
        Road r(t);
        ROAD_STEP(r.startTheDay());

        QVERIFY(xroad::key(QStringLiteral("F4")));
        QVERIFY2(waitFor([&] { return r.shown<Form14>() != nullptr; }), "F4 did not open the Main Menu");
        // The administrator's password is empty: OK on the empty prompt lets in.
        pagetest::answerAdminPrompt(a, QString());
        QVERIFY(xroad::click(r.shown<Form14>()->Image14));
        QVERIFY2(waitFor([&] { return r.shown<Form5>() != nullptr; }), "Preferences did not open the General page");
        QVERIFY(xroad::click(r.shown<Form5>()->pageButton(PreferencePage::Page::Prefs2)));
        QVERIFY2(waitFor([&] { return r.shown<Prefs2>() != nullptr; }), "the POS settings page did not open");
        Prefs2* pos = r.shown<Prefs2>();
        for (int i = 0; i < pos->TabStrip1->count() && !pos->Combo5->isVisible(); ++i) {
            QVERIFY(xroad::click(pos->TabStrip1, pos->TabStrip1->tabRect(i).center()));
            xroad::settle();
        }
        QVERIFY(pos->Combo5->isVisible());
        QVERIFY(pos->Check8->isChecked());
        xroad::keyboardChecked(QStringLiteral("the POS settings page"));

        // The language list opened by its arrow, English picked in it.
        QComboBox* languages = pos->Combo5;
        QVERIFY(xroad::click(languages, QPoint(languages->width() - 6, languages->height() / 2)));
        QAbstractItemView* list = languages->view();
        QVERIFY2(waitFor([&] { return list->isVisible(); }), "the language list did not open");
        const int row = languages->findText(QStringLiteral("English"));
        QVERIFY(row >= 0 && row != languages->currentIndex());
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QVERIFY(xroad::click(list->viewport(), list->visualRect(list->model()->index(row, 0)).center()));
        QVERIFY(waitFor([&] { return !list->isVisible(); }));
        QCOMPARE(languages->currentText(), QStringLiteral("English"));
        QVERIFY2(waitFor([&] { return t.dialogs().messageNumbers().contains(1338); }, 3000),
                 "the notice did not come when the language was picked");
        t.dialogs().clear();

        // QuickSell unticked by a click: the click takes, and no notice comes again.
        QVERIFY(xroad::click(pos->Check8, QPoint(6, pos->Check8->height() / 2)));
        waitFor([] { return false; }, 800);
        QVERIFY2(!pos->Check8->isChecked(), "the click on QuickSell was lost");
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{});

        // One press of OK leaves the preferences.
        QVERIFY(xroad::click(pos->OkButton));
        QVERIFY2(waitFor([&] { return !r.shown<Prefs2>() && !r.shown<Form5>(); }, 3000),
                 "one press of OK did not leave the preferences");
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{});
        xroad::keyboardChecked(QStringLiteral("the window after the preferences"));
    }
};

QV_TEST(KeyboardRoadTest)
#include "KeyboardRoadTest.moc"
