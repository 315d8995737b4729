#include "checkout/Form17.h"
#include "sale/items/Form56.h"
#include "sale/schedule/ScheduleSaleMode.h"
#include "sale/selector/Form4.h"
#include "sale/tools/SelectItemChooser.h"
#include "support/DecimalSymbols.h"
#include "support/TestRegistry.h"
#include "ScreensFixture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace qv;
using namespace qvtest;
using namespace screens;

class ScheduleSaleTest : public QObject
{
    Q_OBJECT

private slots:
    void saleOnTheSchedulesOwnEntry_data()
    {
        qvtest::bothDecimalSymbols();
    }

    // The touch screen's Schedule key makes the schedule the sale screen: scans typed
    // into its box sell through the Price Computer and come back to the box; an empty
    // Enter does nothing, an unknown code says 1297; Done hands the sale to Transaction
    // Details with the entry part gone.
    void saleOnTheSchedulesOwnEntry()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepare(t, symbol);
        addAppleAndBanana(t);
        App& a = t.app();
        RuntimeState& s = a.state();
        Touch2& touch = touchwin::open<Touch2>(t);
        keyAtKeyboard(Qt::Key_F11);
        Form56* schedule = a.loadedForm<Form56>();
        QVERIFY(schedule && schedule->isVisible());
        QVERIFY(!touch.isVisible());
        QCOMPARE(s.SaleScreenMode, qint16(56));
        QCOMPARE(schedule->Command1->text(), a.text(25));
        QVERIFY(schedule->saleMode().Command83->isVisible());
        QCOMPARE(keyboard(), static_cast<QWidget*>(schedule->ScheduleScanBox));

        keyAtKeyboard(Qt::Key_Return);
        QVERIFY(t.dialogs().calls.isEmpty());
        QVERIFY(!a.loadedForm<Form55>() || !a.loadedForm<Form55>()->isVisible());

        // Back from the Price Computer sells nothing; the schedule's box has the keyboard.
        typeAtKeyboard(QStringLiteral("1001"));
        QVERIFY(a.form<Form55>().isVisible());
        QTest::mouseClick(a.form<Form55>().Command2, Qt::LeftButton);
        QVERIFY(!a.form<Form55>().isVisible());
        QVERIFY(schedule->isVisible());
        QCOMPARE(keyboard(), static_cast<QWidget*>(schedule->ScheduleScanBox));
        QVERIFY(openLines(t).isEmpty());
        schedule->ScheduleScanBox->clear();

        for (const QString& code : {QStringLiteral("1001"), QStringLiteral("2002")}) {
            typeAtKeyboard(code);
            Form55& pc = a.form<Form55>();
            QVERIFY(pc.isVisible());
            QCOMPARE(keyboard(), static_cast<QWidget*>(pc.LineQuantity));
            keyAtKeyboard(Qt::Key_Return);
            QCOMPARE(keyboard(), static_cast<QWidget*>(schedule->ScheduleScanBox));
        }
        const QList<QVariantMap> lines = openLines(t);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(1).value(QStringLiteral("PriceTaxed")).toDouble(), 2.2);
        QCOMPARE(schedule->Label5->text(), QStringLiteral("2"));
        QCOMPARE(schedule->saleMode().Text16->text(), money(QStringLiteral("3.30"), symbol));
        QCOMPARE(s.SaleScreenMode, qint16(56));

        typeAtKeyboard(QStringLiteral("nope"));
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1297});
        QCOMPARE(schedule->ScheduleScanBox->selectedText(), QStringLiteral("nope"));
        schedule->ScheduleScanBox->clear();

        keyAtKeyboard(Qt::Key_F12);
        Form17* details = a.loadedForm<Form17>();
        QVERIFY(details && details->isVisible());
        QCOMPARE(details->SaleTotalInclTax->text(), money(QStringLiteral("3.30"), symbol));
        QVERIFY(schedule->ScheduleScanBox->isHidden());
        QVERIFY(schedule->saleMode().Command83->isHidden());
    }

    // The schedule's Auto-return box counts from the next line of the sale in hand:
    // unticked after a line that went back to the touch screen, the next line scanned there
    // brings up the journal with the keyboard in its scan box; ticked again, the line after
    // goes back to the touch screen.
    void autoReturnChangedOnTheScheduleCountsAtTheNextLine()
    {
        TestApp t;
        prepare(t, QStringLiteral("."));
        addPricedItem(t, QStringLiteral("Apple"), QStringLiteral("1001"), 1, 1.1, 10);
        App& a = t.app();
        Touch2& touch = touchwin::open<Touch2>(t);
        const auto sellAtTheKeyboard = [&] {
            typeAtKeyboard(QStringLiteral("1001"));
            Form55& pc = a.form<Form55>();
            QVERIFY(pc.isVisible());
            QCOMPARE(keyboard(), static_cast<QWidget*>(pc.LineQuantity));
            keyAtKeyboard(Qt::Key_Return);
        };
        sellAtTheKeyboard();
        QCOMPARE(keyboard(), static_cast<QWidget*>(touch.Text18));

        keyAtKeyboard(Qt::Key_F11);
        Form56* schedule = a.loadedForm<Form56>();
        QVERIFY(schedule && schedule->isVisible());
        QVERIFY(schedule->saleMode().Check1->isChecked());
        QTest::mouseClick(schedule->saleMode().Check1, Qt::LeftButton);
        QVERIFY(!schedule->saleMode().Check1->isChecked());
        QCOMPARE(keyboard(), static_cast<QWidget*>(schedule->ScheduleScanBox));
        keyAtKeyboard(Qt::Key_F11);
        QVERIFY(touch.isVisible());
        QCOMPARE(keyboard(), static_cast<QWidget*>(touch.Text18));

        sellAtTheKeyboard();
        QVERIFY(schedule->isVisible());
        QCOMPARE(keyboard(), static_cast<QWidget*>(schedule->ScheduleScanBox));
        QCOMPARE(openLines(t).size(), 2);

        QTest::mouseClick(schedule->saleMode().Check1, Qt::LeftButton);
        QVERIFY(schedule->saleMode().Check1->isChecked());
        keyAtKeyboard(Qt::Key_F11);
        QCOMPARE(keyboard(), static_cast<QWidget*>(touch.Text18));
        sellAtTheKeyboard();
        QCOMPARE(keyboard(), static_cast<QWidget*>(touch.Text18));
        QCOMPARE(openLines(t).size(), 3);
        QVERIFY(t.dialogs().calls.isEmpty());
    }

    // An item that asks for Man entry switches the schedule from Auto for its own line;
    // once the line is accepted the schedule is back in Auto.
    void itemForcedToManReturnsToAuto()
    {
        TestApp t;
        prepare(t);
        addPricedItem(t, QStringLiteral("Nails"), QStringLiteral("3003"), 1, 1.1, 10, 0,
                      {{QStringLiteral("ParentEnable10"), 1}});
        App& a = t.app();
        touchwin::open<Touch2>(t);
        keyAtKeyboard(Qt::Key_F11);
        Form56* schedule = a.loadedForm<Form56>();
        QPushButton* autoMan = schedule->saleMode().Command4;
        if (autoMan->text() != a.text(27))
            QTest::mouseClick(autoMan, Qt::LeftButton);
        QCOMPARE(autoMan->text(), a.text(27));
        QCOMPARE(keyboard(), static_cast<QWidget*>(schedule->ScheduleScanBox));

        typeAtKeyboard(QStringLiteral("3003"));
        Form55& pc = a.form<Form55>();
        QVERIFY(pc.isVisible());
        QCOMPARE(autoMan->text(), a.text(68));
        QCOMPARE(keyboard(), static_cast<QWidget*>(pc.LineQuantity));
        keyAtKeyboard(Qt::Key_Return);
        QCOMPARE(openLines(t).size(), 1);
        QCOMPARE(autoMan->text(), a.text(27));
        QCOMPARE(a.state().AutoModeForced + a.state().ManModeForced, 0);
        QCOMPARE(keyboard(), static_cast<QWidget*>(schedule->ScheduleScanBox));
    }

    // Done with no line refuses with 1277 and the schedule stays the sale screen.
    void doneWithoutLineRefuses()
    {
        TestApp t;
        prepare(t);
        touchwin::open<Touch2>(t);
        keyAtKeyboard(Qt::Key_F11);
        Form56* schedule = t.app().loadedForm<Form56>();
        QTest::mouseClick(schedule->saleMode().Command83, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1277});
        QVERIFY(schedule->ScheduleScanBox->isVisible());
    }

    // The switches between the three sale screens: schedule -> touch screen (mode 1),
    // Stock Selector -> schedule (mode stays 4, its TouchScreen button leads back to the
    // selector) and back, and the schedule's Enter away from the scan box leaving it.
    void switchesBetweenTheSaleScreens()
    {
        TestApp t;
        prepare(t);
        addPricedItem(t, QStringLiteral("Apple"), QStringLiteral("1001"), 1, 1.1, 10);
        App& a = t.app();
        RuntimeState& s = a.state();
        Touch2& touch = touchwin::open<Touch2>(t);

        keyAtKeyboard(Qt::Key_F11);
        Form56* schedule = a.loadedForm<Form56>();
        QTest::mouseClick(schedule->Command1, Qt::LeftButton);
        QCOMPARE(s.SaleScreenMode, qint16(1));
        QVERIFY(touch.isVisible());
        QCOMPARE(keyboard(), static_cast<QWidget*>(touch.Text18));
        QCOMPARE(s.SuppressAutoReturn, qint16(0));

        keyAtKeyboard(Qt::Key_F10);
        Form4* selector = a.loadedForm<Form4>();
        QVERIFY(selector && selector->isVisible());
        QCOMPARE(s.SaleScreenMode, qint16(4));
        keyAtKeyboard(Qt::Key_F11);
        QVERIFY(schedule->isVisible() && selector->isHidden());
        QCOMPARE(schedule->Command1->text(), a.text(131));
        QCOMPARE(s.SaleScreenMode, qint16(4));
        // A scan on the schedule sells in its own mode.
        typeAtKeyboard(QStringLiteral("1001"));
        keyAtKeyboard(Qt::Key_Return);
        QCOMPARE(openLines(t).size(), 1);
        QCOMPARE(s.SaleScreenMode, qint16(56));
        QCOMPARE(keyboard(), static_cast<QWidget*>(schedule->ScheduleScanBox));
        // Back where it came from: the schedule's mode is the schedule now, so its
        // TouchScreen goes to the touch screen.
        keyAtKeyboard(Qt::Key_F11);
        QCOMPARE(s.SaleScreenMode, qint16(1));
        QCOMPARE(keyboard(), static_cast<QWidget*>(touch.Text18));

        // From the selector without a sale on the schedule: back to the selector.
        keyAtKeyboard(Qt::Key_F10);
        keyAtKeyboard(Qt::Key_F11);
        QCOMPARE(schedule->Command1->text(), a.text(131));
        QTest::mouseClick(schedule->Command1, Qt::LeftButton);
        QVERIFY(selector->isVisible());
        QCOMPARE(s.SaleScreenMode, qint16(4));
        QCOMPARE(keyboard(), static_cast<QWidget*>(selector->Text18));

        // The transaction manager resumes the open sale on the schedule and notes the
        // screen it came from; the schedule's Auto/Man consumes that.
        keyAtKeyboard(Qt::Key_F10);
        QCOMPARE(keyboard(), static_cast<QWidget*>(touch.Text18));
        touchwin::resumeFromManager(t, touch);
        QVERIFY(!road::manager(t));
        schedule = a.loadedForm<Form56>();
        QVERIFY(schedule && schedule->isVisible());
        QCOMPARE(keyboard(), static_cast<QWidget*>(schedule->ScheduleScanBox));
        QCOMPARE(s.SaleScreenMode, qint16(56));
        QCOMPARE(s.ScheduleReturnMode, qint16(1));
        const QString before = schedule->saleMode().Command4->text();
        QTest::mouseClick(schedule->saleMode().Command4, Qt::LeftButton);
        QVERIFY(schedule->saleMode().Command4->text() != before);
        QCOMPARE(s.SaleScreenMode, qint16(1));
        QCOMPARE(s.ScheduleReturnMode, qint16(0));
        QCOMPARE(keyboard(), static_cast<QWidget*>(schedule->ScheduleScanBox));
    }

    // A barcode several items share opens the chooser on the schedule; OK sells the item
    // shown.
    void sharedBarcodeChooser()
    {
        TestApp t;
        prepare(t);
        for (const char* name : {"Apple green", "Apple red"})
            addPricedItem(t, QString::fromLatin1(name), QStringLiteral("777"), 1, 1.1, 10, 0,
                          {{QStringLiteral("CommonBC"), 1}});
        App& a = t.app();
        touchwin::open<Touch2>(t);
        keyAtKeyboard(Qt::Key_F11);
        Form56* schedule = a.loadedForm<Form56>();
        ScheduleSaleMode& mode = schedule->saleMode();
        typeAtKeyboard(QStringLiteral("777"), false);
        QString first;
        bool locked = false;
        QTimer::singleShot(0, this, [&] {
            first = mode.Chooser->SelectName->text();
            locked = !schedule->ScheduleScanBox->isEnabled() && !mode.Command83->isEnabled();
            QTest::keyClick(mode.Chooser->SelectOK, Qt::Key_F12); // ignored while choosing
            mode.Chooser->SelectNext->click();
            mode.Chooser->SelectOK->click();
        });
        QTest::keyClick(schedule->ScheduleScanBox, Qt::Key_Return);
        QCOMPARE(first, QStringLiteral("Apple green"));
        QVERIFY(locked);
        QVERIFY(mode.Frame7->isHidden());
        QCOMPARE(a.form<Form55>().LineItem->text(), QStringLiteral("Apple red"));
        QVERIFY(t.dialogs().calls.isEmpty());
    }
};

QV_TEST(ScheduleSaleTest)
#include "ScheduleSaleTest.moc"
