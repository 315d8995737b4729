#include "shell/Form14.h"
#include "core/data/RuntimeState.h"
#include "sale/items/Form55.h"
#include "sale/items/Form56.h"
#include "sale/touch/ItemButtonRecord.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/TouchWindowFixture.h"
#include "support/TestRegistry.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace qv;
using namespace qvtest;
using namespace touchwin;

class Form14Test : public QObject
{
    Q_OBJECT

private slots:
    void menuOpensFromTheTouchScreen_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<int>("transactionOpen");
        QTest::newRow("Menu picture, sale open") << false << 1;
        QTest::newRow("Menu picture, no sale") << false << 0;
        QTest::newRow("F4, sale open") << true << 1;
    }

    // Menu (picture or F4) shows the Main Menu and makes the touch screen wait; the
    // journal of an open sale is only hidden, without a sale it goes. Close returns to
    // the touch screen and the menu goes.
    void menuOpensFromTheTouchScreen()
    {
        QFETCH(bool, byKey);
        QFETCH(int, transactionOpen);
        TestApp t;
        prepare(t);
        App& a = t.app();
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Widget")}, {QStringLiteral("StockNo"), QStringLiteral("W1")}});
        // The Price Computer gives the screen back after each line.
        t.dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"AutoReturn\" = 1"));
        Touch2& screen = touchwin::open<Touch2>(t);
        if (transactionOpen == 1) {
            // A line sold opens the sale: scanned, then accepted on the Price Computer.
            road::scan(screen, QStringLiteral("W1"));
            Form55* pc = road::priceComputer(t);
            QVERIFY(pc);
            road::acceptWithQuantity(*pc, QStringLiteral("1"));
            QCOMPARE(a.state().TransactionOpen, qint16(1));
            t.dialogs().clear();
        }
        Form56& schedule = a.form<Form56>();
        a.show(schedule);

        if (byKey)
            QTest::keyClick(screen.Text18, Qt::Key_F4);
        else
            QTest::mouseClick(screen.Image6, Qt::LeftButton);

        Form14* menu = a.loadedForm<Form14>();
        QVERIFY(menu && menu->isVisible() && menu->isEnabled());
        QCOMPARE(menu->objectName(), QStringLiteral("Form14"));
        QVERIFY(!screen.isEnabled());
        QCOMPARE(a.loadedForm<Form56>() != nullptr, transactionOpen == 1);
        if (transactionOpen == 1)
            QVERIFY(!schedule.isVisible());

        QTest::mouseClick(menu->Command1, Qt::LeftButton);
        QVERIFY(!a.isLoaded<Form14>());
        QVERIFY(screen.isEnabled());
        QVERIFY(screen.isVisible());
        QCOMPARE(a.state().MenuClosedToSaleScreen, qint16(1));
        QVERIFY(t.dialogs().calls.isEmpty());
    }

    // The price group chosen in the menu is in force from Close on: the page shows the
    // group's prices at that level and the station's record keeps the choice.
    void closeAppliesTheChosenPriceGroup()
    {
        TestApp t;
        prepare(t);
        App& a = t.app();
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Tea")},
                   {QStringLiteral("Group"), QStringLiteral("G01")},
                   {QStringLiteral("PriceExclTax"), 1.0},
                   {QStringLiteral("PriceInclTax"), 1.1},
                   {QStringLiteral("PriceExclTaxB"), 2.0},
                   {QStringLiteral("PriceInclTaxB"), 2.2}});
        Touch2& screen = open<Touch2>(t);
        QTest::mouseClick(screen.Image6, Qt::LeftButton);
        Form14* menu = a.loadedForm<Form14>();
        QVERIFY(menu);
        QCOMPARE(menu->Combo1->currentText(), QStringLiteral("Price A"));
        QCOMPARE(menu->Combo1->count(), 4);

        menu->Combo1->setCurrentIndex(menu->Combo1->findText(QStringLiteral("Price B")));
        QTest::mouseClick(menu->Command1, Qt::LeftButton);
        QCOMPARE(a.state().CurrentPriceGroup, QStringLiteral("Price B"));
        QCOMPARE(a.settings().text(QStringLiteral("StationPriceGroup")), QStringLiteral("Price B"));
        QCOMPARE(ItemButtonTable::of(a).slot(0).record.ButtonPriceInclTax, QStringLiteral("2.20"));

        // Opened and closed without a choice, the menu leaves the record alone.
        const auto [table, field] = a.settings().location(QStringLiteral("StationPriceGroup"));
        a.settings().storeField(table, field, QStringLiteral("Price C"));
        QTest::mouseClick(screen.Image6, Qt::LeftButton);
        menu = a.loadedForm<Form14>();
        QVERIFY(menu);
        QCOMPARE(menu->Combo1->currentText(), QStringLiteral("Price C"));
        QTest::mouseClick(menu->Command1, Qt::LeftButton);
        QCOMPARE(a.settings().text(QStringLiteral("StationPriceGroup")), QStringLiteral("Price C"));
    }
};

QV_TEST(Form14Test)
#include "Form14Test.moc"
