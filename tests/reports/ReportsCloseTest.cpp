// Leaving the Reports window for the till, as a shop does between two sales: the touch
// screen comes back with its page of item buttons read afresh and the keyboard in its entry
// box.

#include "shell/Form14.h"
#include "core/IPBox.h"
#include "core/Passwords.h"
#include "core/data/App.h"
#include "platform/Database.h"
#include "reports/Form16.h"
#include "road/RoadFixture.h"
#include "sale/touch/ColourTouchScreen.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace qv;

class ReportsCloseTest : public QObject
{
    Q_OBJECT

private slots:
    // An item renamed by the back office while the reports are open shows under its new
    // name on the touch screen once Reports is closed.
    void closeReadsTheSaleScreenAgain()
    {
        qvtest::TestApp t;
        App& a = t.app();
        road::fillShop(t);
        storePassword(a, StoredPassword::Admin, QStringLiteral("boss"));
        ColourTouchScreen& screen = road::startUp(t);
        QTest::mouseClick(road::manager(t)->Command1, Qt::LeftButton);
        road::confirmFloat(t);
        QVERIFY(road::slotOf(screen, QStringLiteral("Espresso")) >= 0);

        QTest::keyClick(screen.Text18, Qt::Key_F4);
        Form14* menu = a.loadedForm<Form14>();
        QVERIFY(menu && menu->isVisible());
        QTimer::singleShot(0, [&a] {
            if (IPBox* box = a.loadedForm<IPBox>()) {
                box->Text1->setText(QStringLiteral("boss"));
                box->Command1_Click();
            }
        });
        QTest::mouseClick(menu->Image9, Qt::LeftButton);
        Form16* reports = a.loadedForm<Form16>();
        QVERIFY(reports && reports->isVisible());

        t.db(DataFile::Stock).exec(QStringLiteral("UPDATE \"Inventory\" SET \"Item\" = 'Ristretto' WHERE \"Item\" = 'Espresso'"));
        QTest::mouseClick(reports->Command1, Qt::LeftButton);
        QVERIFY(!a.isLoaded<Form16>());
        QVERIFY(screen.isVisible() && screen.isEnabled());
        QVERIFY(road::slotOf(screen, QStringLiteral("Ristretto")) >= 0);
        QCOMPARE(road::slotOf(screen, QStringLiteral("Espresso")), -1);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(screen.Text18));
    }
};

QV_TEST(ReportsCloseTest)
#include "ReportsCloseTest.moc"
