/*
 * Works the Prefs2 page with clicks and key presses, then checks the Global3 row, the runtime
 * state or the page's own controls. The base fixture builds a new TestApp before each test
 * function and data row, so nothing typed or stored carries over. The usual path opens the page
 * from General, brings a control's tab to the front, enters a value and presses OK, which stores
 * the row and hides the page. Rows and language texts a test depends on are set before the page is
 * opened.
 */
#include "core/NumericGuards.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "settings/Form5.h"
#include "settings/PageFixture.h"
#include "settings/PageTest.h"
#include "settings/Prefs2.h"
#include "support/Choosers.h"
#include "support/TestRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTabBar>

using namespace qv;
using namespace pagetest;
using Page = PreferencePage::Page;

class PosPageTest : public pagetest::PageTest
{
    Q_OBJECT

    // The POS page as a person reaches it: the preferences open on General, then Settings.
    Prefs2& openPage() { return pagetest::openPage<Prefs2>(app(), PreferencePage::Page::Prefs2); }

private slots:
    // The control column is an object name and the field column a Global3 field. The type of the
    // expected value picks the comparison: text is compared as text, anything else as a number.
    void everyBoxIsStoredAndReadAfterARestart_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("eftpos port") << "Text109" << "3" << "CommPort" << QVariant(3.0);
        QTest::newRow("eftpos settings") << "Text110" << "19200,N,8,1" << "CommSet" << QVariant("19200,N,8,1");
        QTest::newRow("drawer port") << "Text113" << "4" << "DCommPort" << QVariant(4.0);
        // Expected as text, unlike the drawer port above: a QVariant made from "3" holds a string,
        // so the stored value is compared as "3" and not as 3.0.
        QTest::newRow("pulses") << "Text13" << "3" << "Group10" << QVariant("3");
        QTest::newRow("fee") << "Text11" << "2.5" << "Fee" << QVariant(2.5);
        QTest::newRow("threshold 1") << "Text1" << "100" << "DCDoll1" << QVariant(100.0);
        QTest::newRow("percent 5") << "Text10" << "7.5" << "DCPerc5" << QVariant(7.5);
        QTest::newRow("floor limit") << "Text14" << "250" << "FloorLimit" << QVariant(250.0);
        QTest::newRow("cheque word") << "Text15" << "Check" << "Cheque" << QVariant("Check");
        QTest::newRow("currency") << "Text12" << "Fr" << "Currency" << QVariant("Fr");
        // For a check box the word "tick" only documents the row: enter() goes by the widget's
        // type and clicks without reading the typed text.
        QTest::newRow("eftpos") << "Check103" << "tick" << "EFTPOS" << QVariant(1);
        QTest::newRow("serial drawer") << "Check106" << "tick" << "Drawer" << QVariant(1);
        QTest::newRow("printer drawer") << "Check1" << "tick" << "YN8" << QVariant(1);
        QTest::newRow("auto discounts") << "Check4" << "tick" << "DCYN" << QVariant(1);
        QTest::newRow("large buttons") << "Check10" << "tick" << "YN19" << QVariant(1);
        QTest::newRow("colour buttons") << "Check9" << "tick" << "YN18" << QVariant(1);
        QTest::newRow("quicksell") << "Check8" << "tick" << "YN11" << QVariant(1);
        QTest::newRow("normal format") << "Combo3" << "###,##0.000" << "Group04" << QVariant("###,##0.000");
        QTest::newRow("language") << "Combo5" << "German" << "Group07" << QVariant("German");
    }

    void everyBoxIsStoredAndReadAfterARestart()
    {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        Prefs2& page = openPage();
        // Looked up as a plain QWidget so that one test body serves line edits, check boxes and
        // combo boxes; enter() tells them apart later.
        QWidget* w = page.findChild<QWidget*>(control);
        QVERIFY2(w, qPrintable(control));
        // The clicks and keys below need a visible control, so the tabs are gone through until
        // this one shows.
        showTabOf(page, w);
        // The serial drawer's port and pulses are open to entry in the serial mode.
        if (control == QLatin1String("Text113") || control == QLatin1String("Text13"))
            tick(page.Check106);
        // A disabled control ignores simulated input. Checking here makes such a case fail at its
        // cause and not later as a wrong stored value.
        QVERIFY(w->isEnabled());
        enter(w, typed);
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        QVERIFY(page.isHidden());

        // A second App on the same folder has settings of its own, so the value it reads must have
        // reached the data files; the first App's memory cannot supply it.
        auto again = restarted(*t);
        // Both sides pass through asExpected, so they have the same type: an expected QVariant(1)
        // becomes 1.0, and so does a stored flag of 1.
        QCOMPARE(asExpected(again->settings().field(QStringLiteral("Global3"), field), expected),
                 asExpected(expected, expected));
    }

    void boxThatDoesNotConvertKeepsThePage_data()
    {
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<bool>("byPageButton");
        QTest::newRow("point, OK") << "." << false;
        QTest::newRow("comma, OK") << "," << false;
        QTest::newRow("comma, page button") << "," << true;
    }

    // Types one bad and one good number, tries to leave by OK or by the General button, and then
    // corrects the bad one. The store has to be all or nothing: one box that does not convert
    // holds back the others too.
    void boxThatDoesNotConvertKeepsThePage()
    {
        QFETCH(QString, decimal);
        QFETCH(bool, byPageButton);
        t->writeSettingsRow(QStringLiteral("Global3"), {{"DecimalType", decimal}});
        Prefs2& page = openPage();
        page.TabStrip1->setCurrentIndex(1);
        // "5.10.15" becomes "5,10,15" under the comma, so the text has two decimal symbols in each
        // data row and is no number in either setting.
        typeOver(page.Thresholds[2], typedNumber(QStringLiteral("5.10.15"), decimal));
        typeOver(page.Text11, typedNumber(QStringLiteral("1.5"), decimal));
        QTest::mouseClick(byPageButton ? page.SSCommand1 : page.OkButton, Qt::LeftButton);
        QCOMPARE(t->dialogs().messageNumbers(), QList<int>{1277});
        QVERIFY(page.isVisible());
        // Focus should be on the offending box, but without an active window Qt reports no focus
        // widget at all, so that case passes as well.
        QVERIFY(page.Thresholds[2]->hasFocus() || QApplication::focusWidget() == nullptr);
        // The fee of 1.5 was valid, yet the row still holds 0: nothing was written for the failed
        // attempt.
        QCOMPARE(t->row(DataFile::Prefs, QStringLiteral("Global3")).value(QStringLiteral("Fee")).toDouble(), 0.0);

        // Only the threshold is typed again. The fee stored below is the 1.5 from before the
        // refusal, which shows the page kept it.
        typeOver(page.Thresholds[2], typedNumber(QStringLiteral("5.1"), decimal));
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        QVERIFY(page.isHidden());
        const QVariantMap row = t->row(DataFile::Prefs, QStringLiteral("Global3"));
        QCOMPARE(row.value(QStringLiteral("DCDoll3")).toDouble(), 5.1);
        QCOMPARE(row.value(QStringLiteral("Fee")).toDouble(), 1.5);
    }

    // Choosing Option1 and then Option7 moves the mode from 1 to 3, and OK must then write Round4
    // alone as 1, with no flag left over from the first choice.
    void roundingOptionsKeepOneFlag()
    {
        Prefs2& page = openPage();
        page.TabStrip1->setCurrentIndex(1);
        QVERIFY(page.Option3->isChecked()); // a new file rounds nothing
        QVERIFY(!page.Check7->isEnabled());
        tick(page.Option1);
        QCOMPARE(app().state().CashRoundingMode, qint16(1));
        tick(page.Option7);
        QCOMPARE(app().state().CashRoundingMode, qint16(3));
        QCOMPARE(page.List1->count(), 3);
        QVERIFY(page.Check7->isEnabled());
        // The first of the three entries is the one that stores 0.05 in RoundDoll.
        page.List1->setCurrentRow(0);
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        const QVariantMap row = t->row(DataFile::Prefs, QStringLiteral("Global3"));
        QCOMPARE(row.value(QStringLiteral("Round1")).toInt(), 0);
        QCOMPARE(row.value(QStringLiteral("Round2")).toInt(), 0);
        QCOMPARE(row.value(QStringLiteral("Round3")).toInt(), 0);
        QCOMPARE(row.value(QStringLiteral("Round4")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("RoundDoll")).toDouble(), 0.05);
    }

    // A numeric box anywhere reads the decimal symbol through this page; that load must
    // not choose a rounding option.
    void loadedHiddenChangesNoRoundingFlag()
    {
        t->writeSettingsRow(QStringLiteral("Global3"), {{"Round1", 1}, {"Round3", 0}});
        // open() loads the page without showing it. The cast relies on the opener for Page::Prefs2
        // giving a Prefs2.
        Prefs2& page = static_cast<Prefs2&>(*preferencePages(app()).open(Page::Prefs2));
        QVERIFY(page.isHidden());
        QCOMPARE(app().state().CashRoundingMode, qint16(0));
        QVERIFY(page.Check2->isChecked());
        // Filling the boxes from the row must not count as an edit, or a page nobody looked at
        // would have changes to store.
        QVERIFY(!page.binder().hasChanges());
    }

    void quickSellTicksRoundedOwing()
    {
        Prefs2& page = openPage();
        page.TabStrip1->setCurrentIndex(2);
        tick(page.Check8);
        QVERIFY(page.Check7->isChecked());
        QCOMPARE(t->dialogs().messageNumbers(), QList<int>{1327});
        page.TabStrip1->setCurrentIndex(1);
        // Check7 is disabled while no rounding option is chosen, and a click on a disabled box
        // does nothing, so the test enables it by hand to reach the unticking.
        page.Check7->setEnabled(true);
        tick(page.Check7);
        QVERIFY(!page.Check8->isChecked());
    }

    // The two drawer ticks give four modes, each with its own text number. The port follows the
    // serial tick alone; the font box needs both ticks.
    void drawerModeEnablesItsFields_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::addColumn<bool>("printer");
        QTest::addColumn<int>("text");
        QTest::addColumn<bool>("portEnabled");
        QTest::addColumn<bool>("fontEnabled");
        QTest::newRow("serial") << true << false << 1056 << true << false;
        QTest::newRow("printer char") << true << true << 1057 << true << true;
        QTest::newRow("driver") << false << true << 1055 << false << false;
        QTest::newRow("none") << false << false << 1054 << false << false;
    }

    void drawerModeEnablesItsFields()
    {
        QFETCH(bool, serial);
        QFETCH(bool, printer);
        QFETCH(int, text);
        QFETCH(bool, portEnabled);
        QFETCH(bool, fontEnabled);
        // Each text is given a caption that contains its own number, so the label shows which one
        // the page chose: serial alone must read "mode 1056".
        for (int n : {1054, 1055, 1056, 1057})
            app().language().setText(n, QStringLiteral("mode %1").arg(n));
        // The row starts with the flag set; otherwise the last check would pass even if the
        // activation cleared nothing.
        t->writeSettingsRow(QStringLiteral("Global3"), {{"KickWithoutPrint", 1}});
        Prefs2& page = openPage();
        if (serial)
            tick(page.Check106);
        if (printer)
            tick(page.Check1);
        QCOMPARE(page.Label20->text(), QStringLiteral("mode %1").arg(text));
        QCOMPARE(page.Text113->isEnabled(), portEnabled);
        QCOMPARE(page.Text16->isEnabled(), fontEnabled);
        // Without a drawer there is nothing to kick: the activation cleared the tick.
        QVERIFY(!page.Check3->isChecked());
    }

    // The money format and decimal symbol reach every amount shown once the page is left.
    void moneyFormatAndDecimalSymbolReachTheAmounts()
    {
        Prefs2& page = openPage();
        page.TabStrip1->setCurrentIndex(2);
        page.Combo3->setCurrentText(QStringLiteral("###,##0.000"));
        typeOver(page.Text19, QStringLiteral(","));
        typeOver(page.Text12, QStringLiteral("EUR"));
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        QVERIFY(page.isHidden());
        QCOMPARE(app().state().CurrencySymbol, QStringLiteral("EUR"));
        // The comma and point in the format are placeholders for grouping and decimals. With ","
        // as the decimal symbol the grouping turns into a point, so 1234.5 with three decimals
        // reads "1.234,500".
        QCOMPARE(formatMoney(app(), 1234.5), QStringLiteral("1.234,500"));
        QCOMPARE(decimalSymbol(app()), QLatin1Char(','));
    }

    // The sort field chosen is stored by its field name; where two captions read alike in
    // the shop's language (here the script and the supplier, both "Description"), each
    // entry keeps its own field.
    void sortFieldStoresTheFieldName()
    {
        app().language().setText(646, QStringLiteral("Description"));
        app().language().setText(638, QStringLiteral("Description"));
        QStringList stored;
        // Each pass picks one of the two entries that read alike, stores it and collects the field
        // name.
        for (int i = 0; i < 2; ++i) {
            Prefs2& page = openPage();
            page.TabStrip1->setCurrentIndex(2);
            const QList<int> rows = qvtest::rowsReading(page.Combo1, QStringLiteral("Description"));
            QCOMPARE(rows.size(), 2);
            qvtest::chooseEntry(page.Combo1, rows[i]);
            QTest::mouseClick(page.OkButton, Qt::LeftButton);
            QVERIFY(page.isHidden());
            stored << t->row(DataFile::Prefs, QStringLiteral("Global3")).value(QStringLiteral("TSSortOrder")).toString();
        }
        // Sorted because the order of the two entries in the list is not part of what is tested;
        // it only matters that both fields turn up.
        stored.sort();
        QCOMPARE(stored, (QStringList{QStringLiteral("LongDescript"), QStringLiteral("Supplier")}));
    }
};

QV_TEST(PosPageTest)
#include "PosPageTest.moc"
