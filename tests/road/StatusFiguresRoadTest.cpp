// The figures the operator reads beside the sale, driven through the real windows: the
// status bar's panels (clicked to show the other set, as the operator does) and the Price
// Computer's running totals, before and after lines and sales.

#include "checkout/Form18.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "sale/items/Form55.h"
#include "sale/selector/Form4.h"
#include "sale/touch/ColourTouchScreen.h"
#include "sale/touch/StatusBar.h"
#include "shell/Form3.h"
#include "shell/Form7.h"
#include "support/DecimalSymbols.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"
#include "RoadFixture.h"

#include <QLineEdit>
#include <QTest>

using namespace qv;
using namespace road;

namespace {

QWidget* keyboard()
{
    QCoreApplication::processEvents();
    return QApplication::focusWidget();
}

// The panels of the set whose first panel begins as `first` begins, reached by clicks on
// the bar; empty when no click shows it.
QStringList panelsOfSet(StatusBar& bar, const QString& first)
{
    for (int click = 0; click < 3; ++click) {
        if (bar.panelText(1).left(3) == first.left(3))
            return {bar.panelText(1), bar.panelText(2), bar.panelText(3), bar.panelText(4), bar.panelText(5)};
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(4, bar.height() / 2));
    }
    return {};
}

// A code typed at whatever holds the keyboard, Enter, then `quantity` typed over the
// Price Computer's and Enter.
void sell(qvtest::TestApp& t, const QString& code, const QString& quantity)
{
    QTest::keyClicks(keyboard(), code);
    QTest::keyClick(keyboard(), Qt::Key_Return);
    Form55* pc = priceComputer(t);
    QVERIFY(pc);
    QCOMPARE(keyboard(), static_cast<QWidget*>(pc->LineQuantity));
    pc->LineQuantity->selectAll();
    QTest::keyClicks(keyboard(), quantity);
    QTest::keyClick(keyboard(), Qt::Key_Return);
    QVERIFY(!priceComputer(t));
}

} // namespace

class StatusFiguresRoadTest : public QObject
{
    Q_OBJECT

private slots:
    // "Default Quantity" on the station set reads the quantity each line starts with, not
    // the one the last line was given.
    void theDefaultQuantityIsTheDefault()
    {
        qvtest::TestApp t;
        ColourTouchScreen& screen = startOnDemoShop(t);
        QVERIFY(confirmFloat(t));
        App& a = t.app();
        const QString station = QStringLiteral("STN");
        const QString defaultQuantity = a.text(987) + QStringLiteral(": 1");
        QCOMPARE(panelsOfSet(*screen.StatusBar1, station).value(4), defaultQuantity);

        sell(t, QStringLiteral("4000000000013"), QStringLiteral("2"));
        QCOMPARE(openLines(t).size(), 1);
        QCOMPARE(keyboard(), static_cast<QWidget*>(screen.Text18));
        QCOMPARE(panelsOfSet(*screen.StatusBar1, station).value(4), defaultQuantity);
        // Done leaves the Price Computer's quantity at 0 behind it; the default stays.
        QTest::keyClick(keyboard(), Qt::Key_F12);
        QCOMPARE(a.form<Form55>().LineQuantity->text(), QStringLiteral("0"));
        QCOMPARE(panelsOfSet(*screen.StatusBar1, station).value(4), defaultQuantity);
    }

    // The Price Computer shows its running totals in the money format from the first line
    // on, under either decimal symbol: "0.00" (or "0,00") before anything is sold.
    void runningTotalsAreMoneyFromTheStart_data()
    {
        qvtest::bothDecimalSymbols();
    }

    void runningTotalsAreMoneyFromTheStart()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        fillShop(t);
        setDecimalSymbol(t, symbol);
        ColourTouchScreen& screen = startUp(t);
        QTest::mouseClick(manager(t)->Command1, Qt::LeftButton);
        QVERIFY(confirmFloat(t));
        const QString zero = inForm(QStringLiteral("0.00"), symbol);

        QTest::keyClicks(keyboard(), QStringLiteral("4000000000013"));
        QTest::keyClick(keyboard(), Qt::Key_Return);
        Form55* pc = priceComputer(t);
        QVERIFY(pc);
        QCOMPARE(pc->RunningTotalExclTaxDisplay->text(), zero);
        QCOMPARE(pc->RunningTotalInclTaxDisplay->text(), zero);
        QCOMPARE(pc->Text11->text(), zero);
        QTest::keyClick(keyboard(), Qt::Key_Return);
        QCOMPARE(openLines(t).size(), 1);
        QVERIFY(pc->RunningTotalInclTaxDisplay->text() != zero);

        // The sale parked by F5, New and OK: the next transaction starts from nothing, and
        // its first line finds the totals at zero in the money format again.
        QTest::keyClick(keyboard(), Qt::Key_F5);
        Form7* m = manager(t);
        QVERIFY(m);
        m->noticePauses = false;
        QTest::mouseClick(m->Command4, Qt::LeftButton);
        QTest::mouseClick(m->Command1, Qt::LeftButton);
        QVERIFY(!manager(t));
        QCOMPARE(keyboard(), static_cast<QWidget*>(screen.Text18));
        QTest::keyClicks(keyboard(), QStringLiteral("4000000000129"));
        QTest::keyClick(keyboard(), Qt::Key_Return);
        pc = priceComputer(t);
        QVERIFY(pc);
        QCOMPARE(pc->RunningTotalExclTaxDisplay->text(), zero);
        QCOMPARE(pc->RunningTotalInclTaxDisplay->text(), zero);
        QCOMPARE(pc->Text11->text(), zero);
    }

    // A run started on the Stock Selector shows its entry mode on the status bar, before
    // and after a sale, as the touch screen's does.
    void theStockSelectorShowsItsEntryMode()
    {
        qvtest::TestApp t;
        fillShop(t);
        App& a = t.app();
        a.settings().setValue(QStringLiteral("StartupMode"), a.text(1069));
        a.settings().store(QStringLiteral("Global3"));
        Form3& startUp = qvtest::showStartUp(a);
        startUp.Command1_Click();
        qvtest::chooseTheShopsData(startUp);
        QVERIFY(manager(t));
        QTest::mouseClick(manager(t)->Command1, Qt::LeftButton);
        Form4* selector = a.loadedForm<Form4>();
        QVERIFY(selector && selector->isVisible());
        Form18* till = a.loadedForm<Form18>();
        QVERIFY(till && till->isVisible());
        QTest::mouseClick(till->Command2, Qt::LeftButton);
        QCOMPARE(keyboard(), static_cast<QWidget*>(selector->Text18));

        const QString mode = a.text(2005) + QStringLiteral(": ")
            + (a.settings().flag(QStringLiteral("AutoEntryMode")) ? QStringLiteral("AUTO") : QStringLiteral("MAN"));
        QCOMPARE(panelsOfSet(*selector->StatusBar1, a.text(1001)).value(1), mode);
        sell(t, QStringLiteral("4000000000129"), QStringLiteral("1"));
        QCOMPARE(openLines(t).size(), 1);
        a.show(*selector);
        QCOMPARE(panelsOfSet(*selector->StatusBar1, a.text(1001)).value(1), mode);
    }
};

QV_TEST(StatusFiguresRoadTest)
#include "StatusFiguresRoadTest.moc"
