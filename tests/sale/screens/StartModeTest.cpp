#include "checkout/Form18.h"
#include "shell/Form3.h"
#include "shell/Form7.h"
#include "core/Language.h"
#include "core/data/RuntimeState.h"
#include "inventory/DemoShop.h"
#include "sale/items/Form56.h"
#include "sale/selector/Form4.h"
#include "sale/touch/ColourTouchScreen.h"
#include "support/ShopSteps.h"
#include "support/TestRegistry.h"
#include "ScreensFixture.h"

#include <QPushButton>

using namespace qv;
using namespace qvtest;
using namespace screens;

class StartModeTest : public QObject
{
    Q_OBJECT

private slots:
    void startScreenSells_data()
    {
        QTest::addColumn<int>("modeText");
        QTest::addColumn<int>("mode");
        QTest::newRow("touch screen") << 1068 << 1;
        QTest::newRow("Stock Selector") << 1069 << 4;
        QTest::newRow("Sales Schedule") << 1070 << 56;
    }

    // The start mode stored on the POS page chooses the screen the shop sells on: it
    // waits disabled behind the log-in; after the log-in the till, shown for the float at
    // the first sale screen of the run, is in front with the keyboard, and its OK hands
    // the screen the keyboard; a scan there sells
    // through the Price Computer and comes back to it.
    void startScreenSells()
    {
        QFETCH(int, modeText);
        QFETCH(int, mode);
        TestApp t;
        t.installLanguageFiles();
        QVERIFY(fillDemoShop(t.app()));
        App& a = t.app();
        SelectLanguage(a);
        a.settings().setValue(QStringLiteral("StartupMode"), a.text(modeText));
        a.settings().store(QStringLiteral("Global3"));

        Form3& startUp = a.form<Form3>();
        startUp.setAutoOkDelay(-1);
        a.show(startUp);
        startUp.Command1_Click();
        chooseTheShopsData(startUp);
        Form7* manager = a.loadedForm<Form7>();
        QVERIFY(manager && manager->isVisible());
        manager->noticePauses = false;

        RuntimeState& s = a.state();
        auto* touch = qobject_cast<ColourTouchScreen*>(s.ActiveTouchScreen.data());
        QVERIFY(touch);
        Form* screen = touch;
        QLineEdit* entry = touch->Text18;
        if (mode == 4) {
            Form4* selector = a.loadedForm<Form4>();
            QVERIFY(selector && selector->isVisible());
            screen = selector;
            entry = selector->Text18;
        } else if (mode == 56) {
            Form56* schedule = a.loadedForm<Form56>();
            QVERIFY(schedule && schedule->isVisible());
            screen = schedule;
            entry = schedule->ScheduleScanBox;
        }
        QVERIFY(!screen->isEnabled()); // until the log-in
        QVERIFY(screen == touch || !touch->isVisible());

        QTest::mouseClick(manager->Command1, Qt::LeftButton);
        QCOMPARE(s.SaleScreenMode, qint16(mode));
        QVERIFY(screen->isVisible() && screen->isEnabled());
        Form18* till = a.loadedForm<Form18>();
        QVERIFY(till && till->isVisible());
        QTRY_COMPARE(keyboard(), static_cast<QWidget*>(till->Command2));
        QTest::mouseClick(till->Command2, Qt::LeftButton);
        QVERIFY(!till->isVisible());
        QTRY_COMPARE(keyboard(), static_cast<QWidget*>(entry));
        QVERIFY(screen == touch || !touch->isVisible());

        typeAtKeyboard(QStringLiteral("4000000000129"));
        Form55* pc = a.loadedForm<Form55>();
        QVERIFY(pc && pc->isVisible());
        keyAtKeyboard(Qt::Key_Return);
        QCOMPARE(openLines(t).size(), 1);
        QCOMPARE(s.SaleScreenMode, qint16(mode));
        QCOMPARE(keyboard(), static_cast<QWidget*>(entry));
    }
};

QV_TEST(StartModeTest)
#include "StartModeTest.moc"
