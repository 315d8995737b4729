// The first road through the till, driven through the real windows offscreen: the
// start-up window, Local, the log-in on the transaction manager, the colour touch screen
// on the demo shop, the Price Computer,
// and what a sale line leaves behind: the open-sale row, the stock, the transaction
// number and the journal line.

#include "core/Form3.h"
#include "core/Form7.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "inventory/DemoShop.h"
#include "platform/Database.h"
#include "platform/PrintCanvas.h"
#include "sale/items/Form55.h"
#include "sale/items/Form56.h"
#include "sale/touch/ColourTouchScreen.h"
#include "sale/touch/Touch2.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace qv;

namespace {

// Starts Quorva's road on a demo shop: the start-up window, its OK, Local, then the
// transaction manager's OK.
ColourTouchScreen& startOnDemoShop(qvtest::TestApp& t)
{
    t.installLanguageFiles();
    if (!fillDemoShop(t.app()))
        qFatal("the demo shop was not filled");
    Form3& startUp = t.app().form<Form3>();
    startUp.setAutoOkDelay(-1);
    t.app().show(startUp);
    startUp.Command1_Click();
    QTest::mouseClick(startUp.Command4, Qt::LeftButton);
    auto* screen = qobject_cast<ColourTouchScreen*>(t.app().state().ActiveTouchScreen.data());
    if (!screen)
        qFatal("Local did not open the colour touch screen");
    // The transaction manager comes up in front of it; with free access its OK logs in
    // and opens a sale.
    Form7* manager = t.app().loadedForm<Form7>();
    if (!manager || !manager->isVisible() || screen->isEnabled())
        qFatal("the transaction manager did not come up in front of the touch screen");
    QTest::mouseClick(manager->Command1, Qt::LeftButton);
    return *screen;
}

int slotOf(const ColourTouchScreen& screen, const QString& item)
{
    for (int slot = 0; slot < screen.itemButtonCount(); ++slot)
        if (screen.itemCaption(slot) == item)
            return slot;
    return -1;
}

int groupButtonOf(const ColourTouchScreen& screen, const QString& title)
{
    for (int k = 0; k < screen.groupButtonCount(); ++k)
        if (screen.groupButton(k) && screen.groupButton(k)->caption() == title)
            return k;
    return -1;
}

double stockOf(qvtest::TestApp& t, const QString& item)
{
    return t.db(DataFile::Stock)
        .scalar(QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\" = ?"), {item})
        .toDouble();
}

QList<QVariantMap> openLines(qvtest::TestApp& t)
{
    return t.rows(DataFile::LocalTmp, QStringLiteral("Temporary"));
}

int transactionCounter(qvtest::TestApp& t)
{
    return t.row(DataFile::Prefs, QStringLiteral("Global")).value(QStringLiteral("RefNumber")).toInt();
}

bool onJournal(qvtest::TestApp& t, const QString& item)
{
    return t.app().form<Form56>().ScheduleCanvas->canvas().texts().contains(item);
}

void scan(ColourTouchScreen& screen, const QString& code)
{
    screen.Text18->setFocus();
    QTest::keyClicks(screen.Text18, code);
    QTest::keyClick(screen.Text18, Qt::Key_Return);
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
        QCOMPARE(line.value(QStringLiteral("StockNo")).toString(), QStringLiteral("4000000000127"));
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
        scan(screen, QStringLiteral("4000000000011"));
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
        ColourTouchScreen& screen = startOnDemoShop(t);
        App& a = t.app();
        RuntimeState& s = a.state();
        s.PriceComputerDelay = 0;
        QTest::mouseClick(screen.Command84, Qt::LeftButton);
        QCOMPARE(screen.Command84->text(), a.text(27));

        QString offered;
        QTimer::singleShot(0, this, [&] {
            offered = screen.SelectName->text();
            screen.SelectNext->click();
            screen.SelectOK->click();
        });
        scan(screen, QStringLiteral("4000000000500"));

        QCOMPARE(offered, QStringLiteral("Cola Can"));
        const QList<QVariantMap> lines = openLines(t);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].value(QStringLiteral("Description")).toString(), QStringLiteral("Cola Zero Can"));
        QVERIFY(lines[0].value(QStringLiteral("RefNumber")).toInt() > 0);
        QCOMPARE(stockOf(t, QStringLiteral("Cola Zero Can")), 95.0);
        QCOMPARE(stockOf(t, QStringLiteral("Cola Can")), 96.0);
        QVERIFY(onJournal(t, QStringLiteral("Cola Zero Can")));
        QVERIFY(!a.loadedForm<Form55>()->isVisible());
        QVERIFY(screen.isEnabled());
        QVERIFY(screen.Frame7->isHidden());
        QVERIFY(t.dialogs().calls.isEmpty());
    }
};

QV_TEST(SaleRoadTest)
#include "SaleRoadTest.moc"
