// What the touch screen says about levels, driven as a shop drives it: the price level
// after F6 following a sale, and whether stock levels are kept.

#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "sale/items/Form55.h"
#include "settings/Form5.h"
#include "settings/PageFixture.h"
#include "settings/PreferencePage.h"
#include "settings/Prefs2.h"
#include "shell/Form14.h"
#include "sale/touch/ColourTouchScreen.h"
#include "sale/touch/StatusBar.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"
#include "RoadFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QTest>

using namespace qv;
using namespace road;

class LevelsRoadTest : public QObject
{
    Q_OBJECT

private slots:
    // A level chosen in the Main Menu's box and left there by another way than Close (here
    // the preferences) is stored for the station but not in force: the screen still sells
    // and shows price A. F6 steps from the level shown, A to B, C and Special, not from
    // the stored one.
    void f6StepsFromTheLevelShown()
    {
        qvtest::TestApp t;
        ColourTouchScreen& screen = startOnDemoShop(t);
        QVERIFY(confirmFloat(t));
        App& a = t.app();
        QCOMPARE(a.state().CurrentPriceGroup, a.text(869));
        QTest::keyClick(screen.Text18, Qt::Key_F4);
        Form14* menu = a.loadedForm<Form14>();
        QVERIFY(menu && menu->isVisible());
        menu->Combo1->setFocus();
        while (menu->Combo1->currentText() != a.text(871))
            QTest::keyClick(menu->Combo1, Qt::Key_Down);
        pagetest::answerAdminPrompt(a, QString());
        QTest::mouseClick(menu->Image14, Qt::LeftButton);
        QTRY_VERIFY(a.loadedForm<Form5>() && a.loadedForm<Form5>()->isVisible());
        QTest::mouseClick(a.loadedForm<Form5>()->OkButton, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(screen.Text18));
        QCOMPARE(a.settings().text(QStringLiteral("StationPriceGroup")), a.text(871));
        QCOMPARE(a.state().CurrentPriceGroup, a.text(869));

        for (int level : {870, 871, 740}) {
            QTest::keyClick(screen.Text18, Qt::Key_F6);
            QCOMPARE(a.state().CurrentPriceGroup, a.text(level));
            QCOMPARE(screen.Label3->text(), a.text(level));
            QCOMPARE(a.settings().text(QStringLiteral("StationPriceGroup")), a.text(level));
        }
    }

    // After a sale, F6 fills every button at the new level, the sold item's and the
    // later ones too, and the status bar names the new level at once. On the demo shop
    // level B is 95 % of level A: Earl Grey 2.10 becomes 2.00 (2.20 with tax), English
    // Breakfast 2.00 becomes 1.90 (2.09).
    void nextLevelAfterASaleFillsEveryButton()
    {
        qvtest::TestApp t;
        ColourTouchScreen& screen = startOnDemoShop(t);
        App& a = t.app();
        QVERIFY(pressGroup(screen, QStringLiteral("Tea")));
        QVERIFY(pressItem(screen, QStringLiteral("Earl Grey")));
        Form55* pc = priceComputer(t);
        QVERIFY(pc);
        QCOMPARE(pc->LineUnitPriceExclTax->text(), QStringLiteral("2.10"));
        acceptWithQuantity(*pc, QStringLiteral("1"));
        QVERIFY(screen.isEnabled());

        QTest::keyClick(screen.Text18, Qt::Key_F6);
        QCOMPARE(a.state().CurrentPriceGroup, a.text(870));
        QVERIFY2(ShowsLevel(a, screen), qPrintable(screen.StatusBar1->panelText(1)));

        const struct
        {
            const char* item;
            const char* excl;
            const char* incl;
        } atLevelB[] = {{"Earl Grey", "2.00", "2.20"}, {"English Breakfast", "1.90", "2.09"}, {"Peppermint", "1.90", "2.09"}};
        for (const auto& expected : atLevelB) {
            QVERIFY2(pressItem(screen, QLatin1String(expected.item)), expected.item);
            pc = priceComputer(t);
            QVERIFY2(pc, expected.item);
            QCOMPARE(pc->LineItem->text(), QLatin1String(expected.item));
            QCOMPARE(pc->LineUnitPriceExclTax->text(), QLatin1String(expected.excl));
            QCOMPARE(pc->LineUnitPriceInclTax->text(), QLatin1String(expected.incl));
            acceptWithQuantity(*pc, QStringLiteral("1"));
        }
        const QList<QVariantMap> lines = openLines(t);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(1).value(QStringLiteral("Price")).toDouble(), 2.00);
        QCOMPARE(lines.at(2).value(QStringLiteral("Price")).toDouble(), 1.90);
        QVERIFY(t.dialogs().messageNumbers().isEmpty());
    }

    void stockStateShownIsTheStateKept_data()
    {
        QTest::addColumn<bool>("levelsOn");
        QTest::newRow("stock kept") << true;
        QTest::newRow("stock not kept") << false;
    }

    // The caption and the status bar say whether stock is kept as the sales do it: on
    // the demo shop a sale lowers the count, and the screen says so.
    void stockStateShownIsTheStateKept()
    {
        QFETCH(bool, levelsOn);
        qvtest::TestApp t;
        fillShop(t);
        App& a = t.app();
        if (!levelsOn) {
            Settings& set = a.settings();
            const auto [table, field] = set.location(QStringLiteral("InventoryLevelsOn"));
            set.storeField(table, field, 0);
        }
        ColourTouchScreen& screen = startUp(t);
        QTest::mouseClick(manager(t)->Command1, Qt::LeftButton);

        scan(screen, QStringLiteral("4000000000013"));
        Form55* pc = priceComputer(t);
        QVERIFY(pc);
        acceptWithQuantity(*pc, QStringLiteral("1"));
        QCOMPARE(stockOf(t, QStringLiteral("Espresso")), levelsOn ? 199.0 : 200.0);

        QCOMPARE(screen.windowTitle().contains(a.text(1207)), !levelsOn);
        // The status bar's sets take turns at each click; the station set tells the stock.
        QString stockPanel;
        for (int click = 0; click < 2 && stockPanel.isEmpty(); ++click) {
            if (screen.StatusBar1->panelText(3).startsWith(a.text(649)))
                stockPanel = screen.StatusBar1->panelText(3);
            else
                QTest::mouseClick(screen.StatusBar1, Qt::LeftButton);
        }
        QCOMPARE(stockPanel, a.text(649) + QStringLiteral(": ") + a.text(levelsOn ? 2001 : 2002));
    }

    // QuickSell ticked on the POS Settings page (Main Menu, preferences, the page's OK):
    // the status bar's transaction set says it is on at once, without a restart; unticked
    // again, off.
    void quickSellShownAsThePosPageStoresIt()
    {
        qvtest::TestApp t;
        ColourTouchScreen& screen = startOnDemoShop(t);
        App& a = t.app();
        for (const bool on : {true, false}) {
            QTest::mouseClick(screen.Image6, Qt::LeftButton);
            Form14* menu = a.loadedForm<Form14>();
            QVERIFY(menu && menu->isVisible());
            pagetest::answerAdminPrompt(a, QString());
            QTest::mouseClick(menu->Image14, Qt::LeftButton);
            Form5* general = a.loadedForm<Form5>();
            QVERIFY(general && general->isVisible());
            QTest::mouseClick(general->pageButton(PreferencePage::Page::Prefs2), Qt::LeftButton);
            Prefs2* page = a.loadedForm<Prefs2>();
            QVERIFY(page && page->isVisible());
            for (int tab = 0; tab < page->TabStrip1->count() && !page->Check8->isVisible(); ++tab)
                page->TabStrip1->setCurrentIndex(tab);
            if (page->Check8->isChecked() != on)
                QTest::mouseClick(page->Check8, Qt::LeftButton, {}, QPoint(5, page->Check8->height() / 2));
            QCOMPARE(page->Check8->isChecked(), on);
            QTest::mouseClick(page->OkButton, Qt::LeftButton);
            if (Form14* back = a.loadedForm<Form14>(); back && back->isVisible())
                QTest::mouseClick(back->Command1, Qt::LeftButton);
            QVERIFY(screen.isVisible() && screen.isEnabled());

            QString quickSell;
            for (int click = 0; click < 2 && quickSell.isEmpty(); ++click) {
                if (screen.StatusBar1->panelText(1).startsWith(a.text(1001).left(3)))
                    quickSell = screen.StatusBar1->panelText(5);
                else
                    QTest::mouseClick(screen.StatusBar1, Qt::LeftButton);
            }
            QCOMPARE(quickSell, a.text(330) + QStringLiteral(": ") + a.text(on ? 2001 : 2002));
        }
    }

private:
    static bool ShowsLevel(App& a, const ColourTouchScreen& screen)
    {
        return screen.StatusBar1->panelText(1).endsWith(QStringLiteral(" - ") + a.text(870));
    }
};

QV_TEST(LevelsRoadTest)
#include "LevelsRoadTest.moc"
