#include "InventoryFixture.h"

#include "shell/Form14.h"
#include "core/IPBox.h"
#include "support/TestRegistry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace qv;
using namespace qvtest;
using namespace invtest;

namespace {

Form14& openMenu(TestApp& t)
{
    Form14& menu = t.app().form<Form14>();
    t.app().show(menu);
    return menu;
}

// Types the administrator password into the prompt once it is up.
void answerAdminPrompt(App& app, const QString& password)
{
    auto* timer = new QTimer(&app);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [&app, timer, password] {
        if (IPBox* box = app.loadedForm<IPBox>(); box && box->isVisible()) {
            timer->stop();
            timer->deleteLater();
            box->Text1->setText(password);
            box->Command1_Click();
        }
    });
    timer->start();
}

} // namespace

class InventoryMenuTest : public QObject
{
    Q_OBJECT

private slots:
    // The Main Menu's Inventory Database opens the window on its first item with the
    // keyboard in it; its close box is Close while browsing and cancels an addition.
    void menuOpensTheInventory()
    {
        TestApp t;
        prepareShop(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Apple")}});
        Form14& menu = openMenu(t);
        QTest::mouseClick(menu.Image5, Qt::LeftButton);
        Form60* f = t.app().loadedForm<Form60>();
        QVERIFY(f);
        QVERIFY(f->isVisible());
        QCOMPARE(f->Text1->text(), QStringLiteral("Apple"));
        QVERIFY(f->holdsKeyboard());
        QCoreApplication::processEvents(); // the window system activates the window
        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(f));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f->AddNew));

        QTest::keyClick(f, Qt::Key_F12);
        QCOMPARE(f->state(), Form60::State::Adding);
        closeBox(*f);
        QCOMPARE(f->state(), Form60::State::Browsing);
        QVERIFY(t.app().isLoaded<Form60>());
        closeBox(*f);
        QCoreApplication::processEvents();
        QVERIFY(!t.app().isLoaded<Form60>());
    }

    // Update Inventory Database asks first, then reports its count.
    void menuUpdatesThePrices()
    {
        TestApp t;
        prepareShop(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Apple")}, {QStringLiteral("Cost"), 10.0}, {QStringLiteral("Margin"), 20.0}});
        Form14& menu = openMenu(t);
        QTest::mouseClick(menu.Command24, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers().first(), 1335);
        QVERIFY(t.dialogs().calls.last().message.text.startsWith(QStringLiteral("1 records updated.")));
        QCOMPARE(t.dialogs().messageNumbers().last(), 2538);
        QCOMPARE(t.row(DataFile::Stock, QStringLiteral("Inventory")).value("PriceExclTax").toDouble(), 12.0);
    }

    // Trash Inventory Database: behind the password and two questions the inventory is
    // emptied and the placeholder added; a No at the first question changes nothing.
    void menuEmptiesTheInventory()
    {
        TestApp t;
        prepareShop(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Apple")}});
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Pear")}});
        Form14& menu = openMenu(t);
        answerAdminPrompt(t.app(), QString());
        t.dialogs().answers.enqueue(Answer::No);
        QTest::mouseClick(menu.Image1, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{1247, 1248}));
        QCOMPARE(t.rows(DataFile::Stock, QStringLiteral("Inventory")).size(), 2);

        t.dialogs().clear();
        answerAdminPrompt(t.app(), QString());
        QTest::mouseClick(menu.Image1, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{1247, 1339, 1249}));
        const QList<QVariantMap> rows = t.rows(DataFile::Stock, QStringLiteral("Inventory"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).value("Item").toString(), QStringLiteral("Dummy"));
        QCOMPARE(rows.at(0).value("Notes").toString(), t.app().text(1250));
        Form60* f = t.app().loadedForm<Form60>();
        QVERIFY(f && f->isVisible());
        QCOMPARE(f->Text1->text(), QStringLiteral("Dummy"));
        QVERIFY(!f->CommandDelete->isEnabled());
    }
};

QV_TEST(InventoryMenuTest)
#include "InventoryMenuTest.moc"
