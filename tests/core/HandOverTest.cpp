// The keyboard follows the operator. After every hand-over between windows the sale
// screen in front holds the keys, so that a scanner types into its entry box at once;
// every key below is typed at whatever widget holds the keyboard
// (QApplication::focusWidget()), as a scanner or a cashier would. A window's close box is
// its Back or Cancel, and keys or pictures whose window is not built yet say so.

#include "checkout/Form17.h"
#include "shell/Form14.h"
#include "shell/Form3.h"
#include "shell/Form7.h"
#include "core/IPBox.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "inventory/DemoShop.h"
#include "road/RoadFixture.h"
#include "platform/Database.h"
#include "sale/items/Form55.h"
#include "sale/items/Form56.h"
#include "sale/tools/Calculator.h"
#include "sale/tools/Form15.h"
#include "sale/touch/ColourTouchScreen.h"
#include "settings/Form5.h"
#include "settings/Prefs2.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QtTest/qtestspontaneevent.h>

using namespace qv;

namespace {

const QString kEspresso = QStringLiteral("4000000000013");
const QString kEarlGrey = QStringLiteral("4000000000129");

// The event loop runs between a hand-over and the next key, as it does at the till.
QWidget* keyboard()
{
    QCoreApplication::processEvents();
    return QApplication::focusWidget();
}

void typeAtKeyboard(const QString& text)
{
    QWidget* w = keyboard();
    QVERIFY2(w, "nothing holds the keyboard");
    QTest::keyClicks(w, text);
    QTest::keyClick(w, Qt::Key_Return);
}

void keyAtKeyboard(Qt::Key key)
{
    QWidget* w = keyboard();
    QVERIFY2(w, "nothing holds the keyboard");
    QTest::keyClick(w, key);
}

// The operator's close box (or Alt+F4): the close the window system asks for, which
// reaches the window as a spontaneous close event.
void closeBox(QWidget& window)
{
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    // notify() keeps the event spontaneous, as the window system delivers it.
    qApp->notify(&window, &close);
    QCoreApplication::processEvents();
}

// The administrator's prompt answered with OK as soon as it is up (the demo shop sets no
// administrator password).
void answerPromptWithOk(App& a)
{
    QTimer::singleShot(0, &a, [&a] {
        IPBox* prompt = a.loadedForm<IPBox>();
        QVERIFY(prompt);
        QTest::mouseClick(prompt->Command1, Qt::LeftButton);
    });
}

QList<QVariantMap> openLines(qvtest::TestApp& t)
{
    return t.rows(DataFile::LocalTmp, QStringLiteral("Temporary"));
}

// The demo shop started through the real start-up window and the shop's choice of its
// data (Local, or Remote onto its server), up to the transaction manager in front of the
// touch screen.
struct Shop
{
    qvtest::TestApp t;
    ColourTouchScreen* screen = nullptr;

    explicit Shop(bool openSale = false)
    {
        t.installLanguageFiles();
        if (!fillDemoShop(t.app()))
            qFatal("the demo shop was not filled");
        if (openSale)
            road::parkedLine(t, 1, QStringLiteral("Table 7"), QStringLiteral("Earl Grey"), QStringLiteral("4000000000129"), 2.1, 1);
        Form3& startUp = qvtest::showStartUp(t.app());
        startUp.Command1_Click();
        qvtest::chooseTheShopsData(startUp);
        screen = qobject_cast<ColourTouchScreen*>(t.app().state().ActiveTouchScreen.data());
        if (!screen)
            qFatal("the start did not open the colour touch screen");
        if (Form7* manager = t.app().loadedForm<Form7>())
            manager->noticePauses = false;
    }

    App& app() { return t.app(); }
    Form7* manager() { return t.app().loadedForm<Form7>(); }

    // The transaction manager's OK, clicked.
    void logIn()
    {
        Form7* f = manager();
        QVERIFY(f && f->isVisible());
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        // The first log-in of the run: the till is in front for the float; Enter is its OK.
        road::confirmFloat(t);
    }

    // The touch screen is the active window, enabled, and its entry box has the keys.
    void verifyTouchHoldsKeyboard()
    {
        QCOMPARE(keyboard(), static_cast<QWidget*>(screen->Text18));
        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(screen));
        QVERIFY(screen->isVisible());
        QVERIFY(screen->isEnabled());
    }

    // A code scanned at the keyboard opens the Price Computer on its item (Man mode);
    // Enter at the keyboard accepts the line.
    void scanAndAccept(const QString& code, const QString& item)
    {
        const int before = openLines(t).size();
        typeAtKeyboard(code);
        Form55* pc = t.app().loadedForm<Form55>();
        QVERIFY(pc && pc->isVisible());
        QCOMPARE(pc->LineItem->text(), item);
        QCOMPARE(keyboard(), static_cast<QWidget*>(pc->LineQuantity));
        keyAtKeyboard(Qt::Key_Return);
        const QList<QVariantMap> lines = openLines(t);
        QCOMPARE(lines.size(), before + 1);
        QCOMPARE(lines.last().value(QStringLiteral("Description")).toString(), item);
        QVERIFY(!pc->isVisible());
    }
};

} // namespace

class HandOverTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Straight after the log-in, scans sell: the first sale, and a resumed one after the
    // journal's TouchScreen [F11].
    void scansSellStraightAfterTheLogIn_data()
    {
        QTest::addColumn<bool>("openSale");
        QTest::newRow("a new sale") << false;
        QTest::newRow("a resumed sale, then TouchScreen [F11]") << true;
    }

    void scansSellStraightAfterTheLogIn()
    {
        QFETCH(bool, openSale);
        Shop shop(openSale);
        shop.logIn();
        if (openSale) {
            // The stored line is re-posted on the journal, whose scan box has the keys.
            Form56* schedule = shop.app().loadedForm<Form56>();
            QVERIFY(schedule && schedule->isVisible());
            QCOMPARE(keyboard(), static_cast<QWidget*>(schedule->ScheduleScanBox));
            keyAtKeyboard(Qt::Key_F11);
        }
        shop.verifyTouchHoldsKeyboard();
        shop.scanAndAccept(kEspresso, QStringLiteral("Espresso"));
        shop.verifyTouchHoldsKeyboard();
        shop.scanAndAccept(kEarlGrey, QStringLiteral("Earl Grey"));
        shop.verifyTouchHoldsKeyboard();
        QCOMPARE(openLines(shop.t).size(), openSale ? 3 : 2);
        QVERIFY(shop.t.dialogs().messageNumbers().isEmpty());
    }

    // Every window that has the operator in front of the touch screen gives the keyboard
    // back when it goes, through its own button or key or through its close box.
    void theKeyboardComesBackFromEveryWindow_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Price Computer: Back [F11]") << "pc-f11";
        QTest::newRow("Price Computer: close box") << "pc-close";
        QTest::newRow("Main Menu: Close") << "menu-close-button";
        QTest::newRow("Main Menu: close box") << "menu-close-box";
        QTest::newRow("Main Menu: Preferences, General page's OK") << "prefs-general";
        QTest::newRow("Main Menu: Preferences, POS Settings page's OK") << "prefs-pos";
        QTest::newRow("Transaction Details: Back [F11]") << "details-f11";
        QTest::newRow("Transaction Details: close box") << "details-close";
        QTest::newRow("Transaction manager: F5, then OK") << "manager";
    }

    void theKeyboardComesBackFromEveryWindow()
    {
        QFETCH(QString, way);
        Shop shop;
        shop.logIn();
        shop.verifyTouchHoldsKeyboard();
        App& a = shop.app();

        if (way.startsWith(QLatin1String("pc"))) {
            typeAtKeyboard(kEspresso);
            Form55* pc = a.loadedForm<Form55>();
            QVERIFY(pc && pc->isVisible());
            QVERIFY(!shop.screen->isEnabled());
            if (way == QLatin1String("pc-f11"))
                keyAtKeyboard(Qt::Key_F11);
            else
                closeBox(*pc);
            QVERIFY(!pc->isVisible());
            QVERIFY(openLines(shop.t).isEmpty());
        } else if (way.startsWith(QLatin1String("menu"))) {
            keyAtKeyboard(Qt::Key_F4);
            Form14* menu = a.loadedForm<Form14>();
            QVERIFY(menu && menu->isVisible());
            QVERIFY(!shop.screen->isEnabled());
            if (way == QLatin1String("menu-close-button"))
                QTest::mouseClick(menu->Command1, Qt::LeftButton);
            else
                closeBox(*menu);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!a.loadedForm<Form14>());
        } else if (way.startsWith(QLatin1String("prefs"))) {
            keyAtKeyboard(Qt::Key_F4);
            Form14* menu = a.loadedForm<Form14>();
            QVERIFY(menu && menu->isVisible());
            answerPromptWithOk(a);
            QTest::mouseClick(menu->Image14, Qt::LeftButton);
            Form5* general = a.loadedForm<Form5>();
            QVERIFY(general && general->isVisible());
            PreferencePage* page = general;
            if (way == QLatin1String("prefs-pos")) {
                QTest::mouseClick(general->pageButton(PreferencePage::Page::Prefs2), Qt::LeftButton);
                page = a.loadedForm<Prefs2>();
                QVERIFY(page && page->isVisible());
            }
            QTest::mouseClick(page->OkButton, Qt::LeftButton);
            QVERIFY(!page->isVisible());
            QVERIFY(!a.loadedForm<Form14>() || !a.loadedForm<Form14>()->isVisible());
        } else if (way.startsWith(QLatin1String("details"))) {
            shop.scanAndAccept(kEspresso, QStringLiteral("Espresso"));
            keyAtKeyboard(Qt::Key_F12);
            Form17* details = a.loadedForm<Form17>();
            QVERIFY(details && details->isVisible());
            QVERIFY(!shop.screen->isEnabled());
            if (way == QLatin1String("details-f11"))
                keyAtKeyboard(Qt::Key_F11);
            else
                closeBox(*details);
            // Back keeps the sale open.
            QCOMPARE(openLines(shop.t).size(), 1);
        } else {
            keyAtKeyboard(Qt::Key_F5);
            Form7* manager = shop.manager();
            QVERIFY(manager && manager->isVisible());
            manager->noticePauses = false;
            QCOMPARE(keyboard(), static_cast<QWidget*>(manager->Command1));
            keyAtKeyboard(Qt::Key_Return);
        }
        shop.verifyTouchHoldsKeyboard();
        shop.scanAndAccept(kEarlGrey, QStringLiteral("Earl Grey"));
        QVERIFY(shop.t.dialogs().messageNumbers().isEmpty());
    }

    // The windows left only through their own buttons refuse the close box.
    void closeBoxIsRefusedWhereTheWindowIsLeftByItsButtons()
    {
        Shop shop;
        Form7* manager = shop.manager();
        closeBox(*manager);
        QVERIFY(manager->isVisible());
        QVERIFY(shop.app().isLoaded<Form7>());
        shop.logIn();
        closeBox(*shop.screen);
        QVERIFY(shop.screen->isVisible());
        shop.verifyTouchHoldsKeyboard();
    }

    // The touch screen's calculator picture: the calculator waits in front of the
    // disabled screen; Escape closes it and the entry box has the keyboard again.
    void calculatorHandsTheKeyboardBack()
    {
        Shop shop;
        shop.logIn();
        shop.verifyTouchHoldsKeyboard();
        auto* button = shop.screen->findChild<QToolButton*>(QStringLiteral("Image10"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        Calculator* calculator = shop.app().loadedForm<Calculator>();
        QVERIFY(calculator && calculator->isVisible());
        QVERIFY(!shop.screen->isEnabled());
        keyAtKeyboard(Qt::Key_Escape);
        QVERIFY(!shop.app().loadedForm<Calculator>());
        QVERIFY(shop.t.dialogs().calls.isEmpty());
        shop.verifyTouchHoldsKeyboard();
        shop.scanAndAccept(kEspresso, QStringLiteral("Espresso"));
    }

    // The transaction manager's Prefs, past the administrator password, opens the General
    // page, whose OK brings the manager back; the resumed sale's scan in the schedule and
    // the Price Computer's Change Price hand the keyboard on and back.
    void unbuiltFunctionsOfTheOtherWindowsSaySo()
    {
        Shop shop(true);
        App& a = shop.app();
        Form7* manager = shop.manager();
        answerPromptWithOk(a);
        QTest::mouseClick(manager->Command2, Qt::LeftButton);
        Form5* general = a.loadedForm<Form5>();
        QVERIFY(general && general->isVisible());
        QVERIFY(keyboard() && general->isAncestorOf(keyboard()));
        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(general));
        QTest::mouseClick(general->OkButton, Qt::LeftButton);
        QVERIFY(shop.t.dialogs().messageNumbers().isEmpty());
        manager = a.loadedForm<Form7>(); // the page's return loads it afresh
        QVERIFY(manager && manager->isVisible() && manager->isEnabled());
        QVERIFY(keyboard() && manager->isAncestorOf(keyboard()));
        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(manager));

        shop.logIn();
        Form56* schedule = a.loadedForm<Form56>();
        QVERIFY(schedule && schedule->isVisible());
        // The resumed sale goes on in the schedule: a scan there reaches the Price
        // Computer, and the accepted line gives the keyboard back to the scan box.
        QCOMPARE(keyboard(), static_cast<QWidget*>(schedule->ScheduleScanBox));
        typeAtKeyboard(kEspresso);
        Form55* pc = a.loadedForm<Form55>();
        QVERIFY(pc && pc->isVisible());
        QCOMPARE(keyboard(), static_cast<QWidget*>(pc->LineQuantity));
        keyAtKeyboard(Qt::Key_Return);
        QCOMPARE(openLines(shop.t).size(), 2);
        QCOMPARE(keyboard(), static_cast<QWidget*>(schedule->ScheduleScanBox));
        keyAtKeyboard(Qt::Key_F11);
        shop.verifyTouchHoldsKeyboard();

        typeAtKeyboard(kEspresso);
        QVERIFY(pc->isVisible());
        // Change Price opens the price form with the keyboard in its price; its Cancel
        // gives the keyboard back to the quantity.
        keyAtKeyboard(Qt::Key_F5);
        Form15* priceForm = a.loadedForm<Form15>();
        QVERIFY(priceForm && priceForm->isVisible());
        QCOMPARE(keyboard(), static_cast<QWidget*>(priceForm->Text4));
        QTest::mouseClick(priceForm->Command2, Qt::LeftButton);
        QVERIFY(shop.t.dialogs().messageNumbers().isEmpty());
        QCOMPARE(keyboard(), static_cast<QWidget*>(pc->LineQuantity));
        keyAtKeyboard(Qt::Key_Return);
        QCOMPARE(openLines(shop.t).size(), 3);
        shop.verifyTouchHoldsKeyboard();
    }
};

QV_TEST(HandOverTest)
#include "HandOverTest.moc"
