/*
 * Drives the preference page Form5 as a user would, by ticking, typing and pressing OK, and checks
 * what lands in the settings row Global3, in the running state and on the page when it is opened
 * again. The tests work with a running app, and some start a second one with restarted(), so that
 * a value must come from storage and not from memory. Between two openings the page is unloaded,
 * because OK may only hide it. Other cases cover input that is refused, the access options, the
 * admin password and the prompt that a restriction puts before user setup.
 */
#include "shell/Form14.h"
#include "core/Form6.h"
#include "core/IPBox.h"
#include "core/Passwords.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "settings/Form5.h"
#include "settings/PageFixture.h"
#include "settings/PageTest.h"
#include "support/DecimalSymbols.h"
#include "support/TestRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabBar>

using namespace qv;
using namespace pagetest;

class GeneralPageTest : public pagetest::PageTest
{
    Q_OBJECT

    Form5& openPage() { return pagetest::openPage<Form5>(app(), PreferencePage::Page::Form5); }

private slots:
    // Qt Test pairs this table with the test of the same name, which runs once for each row. A row
    // names the widget by its object name, what to enter, the column of Global3 and the value
    // expected there.
    void everyBoxIsStoredAndReadAfterARestart_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed"); // a box's text, or "tick" for a check box
        QTest::addColumn<QString>("field");
        // The type held in the variant picks the comparison: a string is compared as text,
        // anything else as a double. So "45" in Combo5 is checked as the number 45.0, while "1500"
        // in Combo4 is checked as the text "1500".
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("min stock") << "Text4" << "-5" << "MinStockDef" << QVariant(-5.0);
        QTest::newRow("reorder") << "Text5" << "12" << "ReorderDef" << QVariant(12.0);
        QTest::newRow("profit") << "Text16" << "33.5" << "ProfitDef" << QVariant(33.5);
        QTest::newRow("tax 1 A") << "Text17" << "15" << "TaxDef" << QVariant(15.0);
        QTest::newRow("tax 1 special") << "Text10" << "9" << "TaxDefS" << QVariant(9.0);
        QTest::newRow("tax 2 C") << "Text9" << "2.5" << "Tax2DefC" << QVariant(2.5);
        QTest::newRow("margin B 3") << "Text23" << "17" << "PriceB3" << QVariant(17.0);
        QTest::newRow("margin special 5") << "Text12" << "44" << "PriceS5" << QVariant(44.0);
        QTest::newRow("force log-in") << "Check2" << "tick" << "DelTotals" << QVariant(1);
        QTest::newRow("summary trash") << "Check15" << "tick" << "DelSummary" << QVariant(1);
        QTest::newRow("till") << "Check6" << "tick" << "TillAccess" << QVariant(1);
        QTest::newRow("users") << "Check10" << "tick" << "UserSetup" << QVariant(1);
        QTest::newRow("inventory") << "Check11" << "tick" << "StockDB" << QVariant(1);
        QTest::newRow("sales trash") << "Check12" << "tick" << "DelSales" << QVariant(1);
        QTest::newRow("prices") << "Check16" << "tick" << "YN3" << QVariant(1);
        QTest::newRow("editor") << "Check3" << "tick" << "YN17" << QVariant(1);
        QTest::newRow("access password") << "Check20" << "tick" << "YN16" << QVariant(1);
        QTest::newRow("invoice customer") << "Check19" << "tick" << "YN15" << QVariant(1);
        QTest::newRow("restore till") << "Check104" << "tick" << "RestBal" << QVariant(1);
        QTest::newRow("auto grid") << "Check18" << "tick" << "AutoGrid" << QVariant(1);
        QTest::newRow("autoprice") << "Check14" << "tick" << "DefaultAutoFill" << QVariant(1);
        QTest::newRow("price entry") << "Check4" << "tick" << "StockPriceEntry" << QVariant(1);
        QTest::newRow("incl tax") << "Check5" << "tick" << "InclTaxInPrice" << QVariant(1);
        QTest::newRow("levels") << "Check1" << "tick" << "StockCon1" << QVariant(1);
        QTest::newRow("delay") << "Combo4" << "1500" << "Group03" << QVariant(QStringLiteral("1500"));
        QTest::newRow("backup minutes") << "Combo5" << "45" << "N14" << QVariant(45.0);
        QTest::newRow("group font") << "Combo2" << "14" << "Group02" << QVariant(QStringLiteral("14"));
        QTest::newRow("item font") << "Combo1" << "16" << "Group01" << QVariant(QStringLiteral("16"));
        QTest::newRow("font") << "Combo6" << "Liberation Sans" << "Group18" << QVariant(QStringLiteral("Liberation Sans"));
    }

    // One path serves three kinds of widget: a check box is clicked, a combo box is typed into
    // through its line edit, and anything else must be a line edit. A row naming another kind of
    // widget would hand typeOver a null pointer.
    void everyBoxIsStoredAndReadAfterARestart()
    {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        Form5& page = openPage();
        QWidget* w = page.findChild<QWidget*>(control);
        QVERIFY2(w, qPrintable(control));
        // A box on a tab that is not in front is not visible and cannot be used, so the tabs are
        // turned until the box shows. If none shows it, the loop ends on the last tab and the
        // check below fails.
        for (int i = 0; i < page.TabStrip1->count(); ++i) {
            page.TabStrip1->setCurrentIndex(i);
            if (w->isVisible())
                break;
        }
        QVERIFY(w->isVisible());
        if (auto* c = qobject_cast<QCheckBox*>(w)) {
            // The click toggles, so the box has to start unticked; a box ticked beforehand would
            // be stored as 0 and not as 1.
            QVERIFY(!c->isChecked());
            if (control == QLatin1String("Check2"))
                page.Option4_Click(); // the forced log-in needs a log-in mode
            // The click goes near the left edge at half height, where the tick square is. The
            // middle of a wide check box can lie beyond its label, and Qt ignores a click there.
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, c->height() / 2));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            typeOver(combo->lineEdit(), typed);
        } else {
            typeOver(qobject_cast<QLineEdit*>(w), typed);
        }
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        QVERIFY(t->dialogs().messageNumbers().isEmpty());
        QVERIFY(page.isHidden());

        // Read through a second app, so the value is known to have reached storage.
        auto again = restarted(*t);
        const QVariant stored = again->settings().field(QStringLiteral("Global3"), field);
        if (expected.typeId() == QMetaType::QString)
            QCOMPARE(stored.toString(), expected.toString());
        else
            QCOMPARE(stored.toDouble(), expected.toDouble());
        // And the page shows it when it is opened again.
        app().unload(page);
        // This page belongs to the first app, not to the restarted one. Its text is compared with
        // what was typed, so a row must write a number the way the page shows it, such as 2.5 and
        // not 2.50.
        Form5& reopened = openPage();
        QWidget* shown = reopened.findChild<QWidget*>(control);
        if (auto* c = qobject_cast<QCheckBox*>(shown))
            QVERIFY(c->isChecked());
        else if (auto* combo = qobject_cast<QComboBox*>(shown))
            QCOMPARE(combo->currentText(), typed);
        else
            QCOMPARE(qobject_cast<QLineEdit*>(shown)->text(), typed);
    }

    void boxThatDoesNotConvertKeepsThePageAndStoresNothing_data()
    {
        qvtest::bothDecimalSymbols("decimal");
    }

    void boxThatDoesNotConvertKeepsThePageAndStoresNothing()
    {
        QFETCH(QString, decimal);
        // The decimal symbol is stored before the page opens, so that the page already works with
        // it when the numbers are typed.
        t->writeSettingsRow(QStringLiteral("Global3"), {{"DecimalType", decimal}});
        Form5& page = openPage();
        page.TabStrip1->setCurrentIndex(1);
        // A valid change on another tab, made beside the bad number. It shows further down that
        // one box that fails holds back the whole row, not just its own column.
        QTest::mouseClick(page.Check19, Qt::LeftButton, {}, QPoint(5, page.Check19->height() / 2));
        page.TabStrip1->setCurrentIndex(3);
        typeOver(page.Text16, typedNumber(QStringLiteral("1.2.3"), decimal)); // a second decimal symbol
        typeOver(page.Text17, typedNumber(QStringLiteral("7.5"), decimal));
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        QCOMPARE(t->dialogs().messageNumbers(), QList<int>{1277});
        QVERIFY(page.isVisible());
        const QVariantMap row = t->row(DataFile::Prefs, QStringLiteral("Global3"));
        // 66 is the value from before the typing, so the refused text has not replaced it with
        // zero or with a part such as 1.2.
        QCOMPARE(row.value(QStringLiteral("ProfitDef")).toDouble(), 66.0);
        QCOMPARE(row.value(QStringLiteral("YN15")).toInt(), 0); // nothing of the row went
        // Corrected, the page goes and both values are stored.
        typeOver(page.Text16, typedNumber(QStringLiteral("12.3"), decimal));
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        QVERIFY(page.isHidden());
        const QVariantMap after = t->row(DataFile::Prefs, QStringLiteral("Global3"));
        QCOMPARE(after.value(QStringLiteral("ProfitDef")).toDouble(), 12.3);
        QCOMPARE(after.value(QStringLiteral("TaxDef")).toDouble(), 7.5);
        // Neither the tick nor the 7.5 was entered again, so the page has to keep the other
        // entries while it refuses one.
        QCOMPARE(after.value(QStringLiteral("YN15")).toInt(), 1);
    }

    // The three options exclude each other and are stored as three flags, Sec4 to Sec6, of which
    // one is 1. In the running state the same choice is a number: 2 with Option4, 1 with Option5.
    void accessModeOptionsSetOneFlag()
    {
        Form5& page = openPage();
        QCOMPARE(page.Option6->isChecked(), true); // a new file has free access
        QVERIFY(!page.Check2->isEnabled());
        page.Option4_Click();
        QVERIFY(page.Check2->isEnabled());
        QTest::mouseClick(page.Check2, Qt::LeftButton, {}, QPoint(5, page.Check2->height() / 2));
        // The level is already set here, before OK is pressed.
        QCOMPARE(app().state().SecurityLevel, qint16(2));
        page.Option6_Click(); // free access keeps the tick for later
        QVERIFY(!page.Check2->isEnabled());
        QVERIFY(page.Check2->isChecked());
        page.Option5_Click();
        QCOMPARE(app().state().SecurityLevel, qint16(1));
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        const QVariantMap row = t->row(DataFile::Prefs, QStringLiteral("Global3"));
        QCOMPARE(row.value(QStringLiteral("Sec4")).toInt(), 0);
        QCOMPARE(row.value(QStringLiteral("Sec5")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("Sec6")).toInt(), 0);
        // The tick made under Option4 is still stored after passing through Option6, which only
        // disables the box.
        QCOMPARE(row.value(QStringLiteral("DelTotals")).toInt(), 1);
        // The page opened again chooses the option from the flags.
        app().unload(page);
        QVERIFY(openPage().Option5->isChecked());
    }

    // The restriction ticked on the page is what the Main Menu's guard asks.
    void restrictionChangesWhatTheMenuAsks()
    {
        // The column holds a hash, so the password is hashed here before the prompt's answers can
        // be compared with it.
        app().settings().storeField(QStringLiteral("Global3"), QStringLiteral("AdminPW"), Passwords::hash("Boss"));
        {
            Form14& menu = app().form<Form14>();
            app().show(menu);
            menu.Image6_Click(); // user setup, not restricted: no prompt
            QVERIFY(app().isLoaded<Form6>());
            QVERIFY(t->dialogs().messageNumbers().isEmpty());
            // Form6 is unloaded so that the later isLoaded checks speak of the second visit only.
            app().unload<Form6>();
            app().unload(menu);
        }
        Form5& page = openPage();
        QTest::mouseClick(page.Check10, Qt::LeftButton, {}, QPoint(5, page.Check10->height() / 2));
        QTest::mouseClick(page.OkButton, Qt::LeftButton);

        Form14& menu = app().form<Form14>();
        app().show(menu);
        // The answer is prepared before the click, because the prompt opens and is answered inside
        // Image6_Click.
        answerAdminPrompt(app(), QStringLiteral("wrong"));
        menu.Image6_Click();
        QCOMPARE(t->dialogs().messageNumbers(), QList<int>{1242});
        // A wrong password gives the message and leaves user setup unloaded; the right one, tried
        // next on the same menu, opens it.
        QVERIFY(!app().isLoaded<Form6>());
        answerAdminPrompt(app(), QStringLiteral("Boss"));
        menu.Image6_Click();
        QVERIFY(app().isLoaded<Form6>());
    }

    void setAdminPasswordIsStoredAtOnce()
    {
        Form5& page = openPage();
        // The answers are queued before the click and used in order: an empty one, then the new
        // password twice.
        t->dialogs().inputs << QString() << QStringLiteral("Secret") << QStringLiteral("Secret");
        QTest::mouseClick(page.Command2, Qt::LeftButton);
        QCOMPARE(t->dialogs().messageNumbers(), QList<int>{1321});
        // Stored before the page is left.
        const QString stored = t->row(DataFile::Prefs, QStringLiteral("Global3")).value(QStringLiteral("AdminPW")).toString();
        // The stored text is a hash, so it is checked with matches and not compared with "Secret"
        // directly.
        QVERIFY(Passwords::matches(QStringLiteral("Secret"), stored));
        // Leaving the page does not hash the hash again.
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        QVERIFY(checkStoredPassword(app(), StoredPassword::Admin, QStringLiteral("Secret")));
        auto again = restarted(*t);
        QVERIFY(checkStoredPassword(*again, StoredPassword::Admin, QStringLiteral("Secret")));
    }

    void speedLevelIsCopiedExceptThroughPrinting3()
    {
        // SpeedLevel holds the shown text itself, so the three language texts are set before the
        // page opens and fills its list with them.
        app().language().setText(413, QStringLiteral("Low"));
        app().language().setText(414, QStringLiteral("Medium"));
        app().language().setText(415, QStringLiteral("High"));
        Form5& page = openPage();
        QCOMPARE(page.Combo3->currentText(), QStringLiteral("High"));
        page.Combo3->setCurrentText(QStringLiteral("Medium"));
        // Copies the choice without OK; further down OK is shown to copy it too.
        page.copySpeedLevel();
        QCOMPARE(app().state().SpeedLevel, QStringLiteral("Medium"));
        page.Combo3->setCurrentText(QStringLiteral("Low"));
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        QCOMPARE(app().state().SpeedLevel, QStringLiteral("Low"));
        // At the lowest level the pages go after OK.
        QVERIFY(!app().isLoaded<Form5>());
    }

    void emptiedFontSizeBecomesTen()
    {
        Form5& page = openPage();
        page.TabStrip1->setCurrentIndex(2);
        QCOMPARE(page.Combo2->currentText(), QStringLiteral("8"));
        // Emptying the box gives 10, not the 8 that stood there before, and does so at once,
        // without OK.
        typeOver(page.Combo2->lineEdit(), QString());
        QCOMPARE(page.Combo2->currentText(), QStringLiteral("10"));
    }

    void fitsTheSmallScreen()
    {
        Form5& page = openPage();
        for (QWidget* w : page.findChildren<QWidget*>()) {
            // Only direct children are measured, since geometry() is relative to the parent and a
            // nested widget's numbers would not be positions on the page.
            if (w->isHidden() || w->parentWidget() != &page)
                continue;
            QVERIFY2(w->geometry().right() <= 1024 && w->geometry().bottom() <= 768, qPrintable(w->objectName()));
        }
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included after it.
QV_TEST(GeneralPageTest)
#include "GeneralPageTest.moc"
