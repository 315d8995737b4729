#include "RegisterFixture.h"
#include "core/Form10.h"
#include "core/Form14.h"
#include "registers/Form11.h"
#include "registers/Form99.h"
#include "reports/Form16.h"
#include "support/TestRegistry.h"

#include <QToolButton>

using namespace qv;
using namespace qvtest;
using namespace regtest;

class SaleCustomerTest : public QObject
{
    Q_OBJECT

private slots:
    // The Main Menu leads to both registers and, past the administrator password, to the
    // Reports window in front of the backdrop; their Close and Cancel leave them.
    void mainMenuOpensRegistersAndReports()
    {
        TestApp t;
        prepare(t);
        setAdminPassword(t.app(), QStringLiteral("boss"));
        App& a = t.app();
        a.show(a.form<Form14>());
        QTest::mouseClick(a.form<Form14>().Image4, Qt::LeftButton);
        QVERIFY(a.loadedForm<Form11>() && a.loadedForm<Form11>()->isVisible());
        QCOMPARE(a.state().CustomerRegisterFromMenu, qint16(1));
        QVERIFY(!a.isLoaded<Form14>());
        QTest::mouseClick(a.loadedForm<Form11>()->Command7, Qt::LeftButton);
        QVERIFY(!a.isLoaded<Form11>());
        QCOMPARE(a.state().CustomerChosenForSale, qint16(0));

        a.show(a.form<Form14>());
        QTest::mouseClick(a.form<Form14>().Image7, Qt::LeftButton);
        QVERIFY(a.loadedForm<Form99>() && a.loadedForm<Form99>()->isVisible());
        QTest::mouseClick(a.loadedForm<Form99>()->Command1, Qt::LeftButton);
        QVERIFY(!a.isLoaded<Form99>());

        a.show(a.form<Form14>());
        answerAdminPrompt(a, QStringLiteral("boss"));
        QTest::mouseClick(a.form<Form14>().Image9, Qt::LeftButton);
        QVERIFY(a.loadedForm<Form16>() && a.loadedForm<Form16>()->isVisible());
        QVERIFY(a.isLoaded<Form10>());
        closeBox(*a.loadedForm<Form16>());
        QVERIFY(a.loadedForm<Form16>()->isVisible()); // the close box is refused
        QTest::mouseClick(a.loadedForm<Form16>()->Command1, Qt::LeftButton);
        QVERIFY(!a.isLoaded<Form16>());
        QVERIFY(!a.isLoaded<Form10>());
    }

    // OK with no customer shown assigns nobody; with one, the sale takes its number and
    // the station its price level.
    void okAssignsOnlyTheCustomerShown()
    {
        TestApp t;
        prepare(t);
        App& a = t.app();
        Form11::OpenFromMenu(a);
        Form11& f = *a.loadedForm<Form11>();
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QCOMPARE(a.state().CustomerChosenForSale, qint16(0));
        QVERIFY(f.isVisible());
        QTest::mouseClick(f.Command7, Qt::LeftButton);

        addCustomer(t, QStringLiteral("12"), QStringLiteral("Brown"), 0, 1, {{QStringLiteral("PriceGroup"), a.text(870)}});
        Form11::OpenFromMenu(a);
        Form11& g = *a.loadedForm<Form11>();
        QTest::mouseClick(g.Command1, Qt::LeftButton);
        QCOMPARE(a.state().CustomerChosenForSale, qint16(1));
        QCOMPARE(a.state().SaleCustomer.toString(), QStringLiteral("12"));
        QCOMPARE(a.state().CurrentPriceGroup, a.text(870));
        QCOMPARE(a.settings().text(QStringLiteral("StationPriceGroup")), a.text(870));
        QVERIFY(!g.isVisible());
    }
};

QV_TEST(SaleCustomerTest)
#include "SaleCustomerTest.moc"
