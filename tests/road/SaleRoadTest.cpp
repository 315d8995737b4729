// The first road through the till, driven through the real windows offscreen: the
// start-up window, Local, the log-in on the transaction manager, the colour touch screen
// on the demo shop, the Price Computer,
// and what a sale line leaves behind: the open-sale row, the stock, the transaction
// number and the journal line.

#include "checkout/Form18.h"
#include "core/Passwords.h"
#include "settings/Form5.h"
#include "settings/PageFixture.h"
#include "shell/Form3.h"
#include "shell/Form7.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/RuntimeState.h"
#include "inventory/DemoShop.h"
#include "platform/Database.h"
#include "platform/PrintCanvas.h"
#include "sale/items/Form55.h"
#include "sale/items/Form56.h"
#include "sale/touch/ColourTouchScreen.h"
#include "sale/touch/Touch2.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"
#include "RoadFixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace qv;

using namespace road;

namespace {

int transactionCounter(qvtest::TestApp& t)
{
    return t.row(DataFile::Prefs, QStringLiteral("Global")).value(QStringLiteral("RefNumber")).toInt();
}

bool onJournal(qvtest::TestApp& t, const QString& item)
{
    return t.app().form<Form56>().ScheduleCanvas->canvas().texts().contains(item);
}

} // namespace

class SaleRoadTest : public QObject
{
    Q_OBJECT

private slots:
    // A group button, an item button, the quantity typed on the Price Computer and its
    // accept; then a scanned barcode in the same transaction.
    void itemButtonAndScannedBarcodeSell()
    {
        qvtest::TestApp t;
        ColourTouchScreen& screen = startOnDemoShop(t);
        App& a = t.app();
        RuntimeState& s = a.state();
        QVERIFY(qobject_cast<Touch2*>(&screen));
        QVERIFY(screen.isVisible() && screen.isEnabled());
        QVERIFY(t.dialogs().calls.isEmpty());
        const int counterBefore = transactionCounter(t);

        const int tea = groupButtonOf(screen, QStringLiteral("Tea"));
        QVERIFY(tea >= 0);
        QTest::mouseClick(screen.groupButton(tea), Qt::LeftButton);
        const int earlGrey = slotOf(screen, QStringLiteral("Earl Grey"));
        QVERIFY(earlGrey >= 0);
        QVERIFY(slotOf(screen, QStringLiteral("Espresso")) < 0);

        QTest::mouseClick(screen.itemButton(earlGrey), Qt::LeftButton);
        Form55* pc = a.loadedForm<Form55>();
        QVERIFY(pc && pc->isVisible());
        QCOMPARE(pc->LineItem->text(), QStringLiteral("Earl Grey"));
        QVERIFY(!screen.isEnabled());
        pc->LineQuantity->setFocus();
        pc->LineQuantity->selectAll();
        QTest::keyClicks(pc->LineQuantity, QStringLiteral("2"));
        QTest::mouseClick(pc->Image1, Qt::LeftButton);

        // The line, its stock and its number.
        QList<QVariantMap> lines = openLines(t);
        QCOMPARE(lines.size(), 1);
        const QVariantMap& line = lines[0];
        QCOMPARE(line.value(QStringLiteral("Description")).toString(), QStringLiteral("Earl Grey"));
        QCOMPARE(line.value(QStringLiteral("StockNo")).toString(), QStringLiteral("4000000000129"));
        QCOMPARE(line.value(QStringLiteral("Quantity")).toDouble(), 2.0);
        QCOMPARE(line.value(QStringLiteral("Price")).toDouble(), 2.10);
        QCOMPARE(line.value(QStringLiteral("TotalPriceTaxed")).toDouble(), 4.62);
        QCOMPARE(line.value(QStringLiteral("STN")).toInt(), s.CurrentStn);
        const int ref = line.value(QStringLiteral("RefNumber")).toInt();
        QVERIFY(ref > 0);
        QCOMPARE(transactionCounter(t), counterBefore + 1);
        QCOMPARE(stockOf(t, QStringLiteral("Earl Grey")), 88.0);
        QVERIFY(onJournal(t, QStringLiteral("Earl Grey")));
        QCOMPARE(s.RunningTotal, 4.62);

        // The demo shop returns to the touch screen after each line.
        QVERIFY(!pc->isVisible());
        QVERIFY(screen.isEnabled());
        QCOMPARE(screen.Text16->text(), QStringLiteral("4.62"));

        // A scanned code joins the same transaction; the group shown does not matter.
        scan(screen, QStringLiteral("4000000000013"));
        QVERIFY(pc->isVisible());
        QCOMPARE(pc->LineItem->text(), QStringLiteral("Espresso"));
        QVERIFY(screen.Text18->text().isEmpty());
        QTest::mouseClick(pc->Image1, Qt::LeftButton);
        lines = openLines(t);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[1].value(QStringLiteral("Description")).toString(), QStringLiteral("Espresso"));
        QCOMPARE(lines[1].value(QStringLiteral("Quantity")).toDouble(), 1.0);
        QCOMPARE(lines[1].value(QStringLiteral("RefNumber")).toInt(), ref);
        QCOMPARE(transactionCounter(t), counterBefore + 1);
        QCOMPARE(stockOf(t, QStringLiteral("Espresso")), 199.0);
        QVERIFY(onJournal(t, QStringLiteral("Espresso")));
        QVERIFY(t.dialogs().calls.isEmpty());
    }

    // A barcode two items share opens the "Select Item" chooser; the item shown at OK is
    // the one sold. In Auto mode the Price Computer accepts the line by itself.
    void sharedBarcodeInAutoMode()
    {
        qvtest::TestApp t;
        // No display time for Auto mode, as the preferences page stores it.
        Settings& set = t.app().settings();
        const auto [table, field] = set.location(QStringLiteral("PriceComputerDelayMs"));
        set.storeField(table, field, QStringLiteral("0"));
        ColourTouchScreen& screen = startOnDemoShop(t);
        App& a = t.app();
        QTest::mouseClick(screen.Command84, Qt::LeftButton);
        QCOMPARE(screen.Command84->text(), a.text(27));

        QString offered;
        QTimer::singleShot(0, this, [&] {
            offered = screen.SelectName->text();
            screen.SelectNext->click();
            screen.SelectOK->click();
        });
        scan(screen, QStringLiteral("4000000000501"));

        QCOMPARE(offered, QStringLiteral("Cola Can"));
        const QList<QVariantMap> lines = openLines(t);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].value(QStringLiteral("Description")).toString(), QStringLiteral("Cola Zero Can"));
        QVERIFY(lines[0].value(QStringLiteral("RefNumber")).toInt() > 0);
        QCOMPARE(stockOf(t, QStringLiteral("Cola Zero Can")), 95.0);
        QCOMPARE(stockOf(t, QStringLiteral("Cola Can")), 96.0);
        QVERIFY(onJournal(t, QStringLiteral("Cola Zero Can")));
        // Accepted by itself, the line built no Price Computer, let alone showed one.
        QVERIFY(!a.loadedForm<Form55>());
        QVERIFY(screen.isEnabled());
        QVERIFY(screen.Frame7->isHidden());
        QVERIFY(t.dialogs().calls.isEmpty());
    }

    // Without Auto-return the journal comes up after each line with the keyboard in its
    // scan box, and its TouchScreen [F11] gives it back to the entry box; with it, each
    // line returns to the screen it was scanned on. Every key is typed at whatever holds
    // the keyboard, as a scanner types.
    void theKeyboardFollowsEachAcceptedLine_data()
    {
        QTest::addColumn<bool>("autoReturn");
        QTest::newRow("Auto-return off: the journal") << false;
        QTest::newRow("Auto-return on: the touch screen") << true;
    }

    void theKeyboardFollowsEachAcceptedLine()
    {
        QFETCH(bool, autoReturn);
        qvtest::TestApp t;
        fillShop(t);
        t.dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"AutoReturn\" = ?"), {autoReturn ? 1 : 0});
        ColourTouchScreen& screen = startUp(t);
        QTest::mouseClick(manager(t)->Command1, Qt::LeftButton);
        App& a = t.app();
        const auto keyboard = [] {
            QCoreApplication::processEvents();
            return QApplication::focusWidget();
        };
        QVERIFY(confirmFloat(t));
        QCOMPARE(keyboard(), static_cast<QWidget*>(screen.Text18));

        int lines = 0;
        for (const char* code : {"4000000000013", "4000000000129"}) {
            QWidget* entry = keyboard();
            QVERIFY(entry);
            QTest::keyClicks(entry, QString::fromLatin1(code));
            QTest::keyClick(entry, Qt::Key_Return);
            Form55* pc = priceComputer(t);
            QVERIFY(pc);
            QCOMPARE(keyboard(), static_cast<QWidget*>(pc->LineQuantity));
            QTest::keyClick(keyboard(), Qt::Key_Return);
            QCOMPARE(openLines(t).size(), ++lines);
            QVERIFY(!priceComputer(t));

            QWidget* front = autoReturn ? static_cast<QWidget*>(&screen) : &a.form<Form56>();
            QWidget* box = autoReturn ? static_cast<QWidget*>(screen.Text18) : a.form<Form56>().ScheduleScanBox;
            QCOMPARE(keyboard(), box);
            QCOMPARE(QApplication::activeWindow(), front);
            QVERIFY(front->isEnabled());
            if (!autoReturn) {
                QTest::keyClick(keyboard(), Qt::Key_F11);
                QCOMPARE(keyboard(), static_cast<QWidget*>(screen.Text18));
                QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&screen));
            }
        }
        QVERIFY(t.dialogs().calls.isEmpty());
    }
    // Preferences from the first log-in of the day: the administrator's password, the
    // General page and its OK lead back to the transaction manager; its OK then brings
    // the till window forward for the float, and the keyboard ends in the entry box.
    void preferencesAtTheFirstLogInLeadBackToTheTill()
    {
        qvtest::TestApp t;
        fillShop(t);
        App& a = t.app();
        a.settings().storeField(QStringLiteral("Global3"), QStringLiteral("AdminPW"), Passwords::hash(QStringLiteral("Boss")));
        ColourTouchScreen& screen = startUp(t);
        const auto keyboard = [] {
            QCoreApplication::processEvents();
            return QApplication::focusWidget();
        };
        Form7* m = manager(t);
        QVERIFY(m);
        Form18* till = a.loadedForm<Form18>();
        QVERIFY(!till || !till->isVisible());

        pagetest::answerAdminPrompt(a, QStringLiteral("Boss"));
        QTest::mouseClick(m->Command2, Qt::LeftButton);
        QTRY_VERIFY(a.loadedForm<Form5>() && a.loadedForm<Form5>()->isVisible());
        Form5& general = *a.loadedForm<Form5>();
        QVERIFY(!manager(t));
        QCOMPARE(keyboard()->window(), static_cast<QWidget*>(&general));

        QTest::mouseClick(general.OkButton, Qt::LeftButton);
        QVERIFY(!general.isVisible());
        m = manager(t);
        QVERIFY(m);
        QCOMPARE(keyboard()->window(), static_cast<QWidget*>(m));
        QVERIFY(!screen.isEnabled());
        till = a.loadedForm<Form18>();
        QVERIFY(!till || !till->isVisible());

        QTest::mouseClick(m->Command1, Qt::LeftButton);
        QVERIFY(confirmFloat(t));
        QCOMPARE(keyboard(), static_cast<QWidget*>(screen.Text18));
        QTest::keyClicks(keyboard(), QStringLiteral("4000000000013"));
        QTest::keyClick(keyboard(), Qt::Key_Return);
        Form55* pc = priceComputer(t);
        QVERIFY(pc);
        QTest::keyClick(keyboard(), Qt::Key_Return);
        QCOMPARE(openLines(t).size(), 1);
        QCOMPARE(keyboard(), static_cast<QWidget*>(screen.Text18));
    }
};

QV_TEST(SaleRoadTest)
#include "SaleRoadTest.moc"
