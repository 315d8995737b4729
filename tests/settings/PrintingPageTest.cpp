/*
 * Drives the Printing 2 preferences page through its widgets: a test opens the page, brings a
 * control's tab to the front, types or ticks, and clicks OK. What OK leaves behind is then read
 * from a restarted program's settings, from the run state or from the box itself. Settings rows
 * that a test depends on are written before the page is opened, because the page is expected to
 * show them from the start. The last test follows the page into the list of printers and back
 * again.
 */
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Printers.h"
#include "settings/Form12.h"
#include "settings/Form5.h"
#include "settings/MorePrefs.h"
#include "settings/PageFixture.h"
#include "settings/PageTest.h"
#include "settings/Prefs4.h"
#include "support/TestRegistry.h"

#include <QCheckBox>
#include <QTabBar>

using namespace qv;
using namespace pagetest;
using Page = PreferencePage::Page;

// The Printing 2 page: titles, footers, company block, printer numbers and tax names, and
// the list of installed printers it opens.
class PrintingPageTest : public pagetest::PageTest
{
    Q_OBJECT

    // As a person reaches it: the preferences open on General, then Printing 2.
    Prefs4& openPage() { return pagetest::openPage<Prefs4>(app(), PreferencePage::Page::Prefs4); }

private slots:
    void everyBoxIsStoredAndReadAfterARestart_data()
    {
        // Check boxes carry the word "tick" as typed text, because enter takes one string whatever
        // the kind of control; their setting is then expected as 1.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("cash sale title") << "Text121" << "TAX INVOICE" << "CashSaleTitle" << QVariant("TAX INVOICE");
        QTest::newRow("job costing title") << "Text104" << "ESTIMATE" << "JobCostingTitle" << QVariant("ESTIMATE");
        QTest::newRow("charge footer") << "Text105" << "Net 14 days" << "ChargeFooter" << QVariant("Net 14 days");
        QTest::newRow("common 2") << "Text2" << "See you soon" << "CommonFooter2" << QVariant("See you soon");
        QTest::newRow("company") << "Text114" << "Corner Shop" << "CompanyName" << QVariant("Corner Shop");
        QTest::newRow("fax") << "Text119" << "555 0101" << "CompanyFax" << QVariant("555 0101");
        QTest::newRow("print company") << "Check114" << "tick" << "PrintCompanyDetails" << QVariant(1);
        QTest::newRow("A4 index B") << "Text301" << "2" << "A4PrinterIndexB" << QVariant(2.0);
        QTest::newRow("roll index A") << "Text202" << "3" << "RollPrinterIndexA" << QVariant(3.0);
        QTest::newRow("first tax") << "Text18" << "HST" << "Tax1Name" << QVariant("HST");
        QTest::newRow("second tax on") << "Check103" << "tick" << "UseSecondTax" << QVariant(1);
    }

    void everyBoxIsStoredAndReadAfterARestart()
    {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, setting);
        QFETCH(QVariant, expected);
        Prefs4& page = openPage();
        QWidget* w = page.findChild<QWidget*>(control);
        QVERIFY2(w, qPrintable(control));
        // The control's tab has to be in front first, or the visibility check that follows would
        // fail for controls on the other tabs.
        showTabOf(page, w);
        QVERIFY(w->isVisible() && w->isEnabled());
        enter(w, typed);
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        QVERIFY(page.isHidden() || !app().isLoaded<Prefs4>());

        auto again = restarted(*t);
        // Both sides pass through asExpected with the same expected value, so they have the same
        // form before they are compared.
        QCOMPARE(asExpected(again->settings().value(setting), expected), asExpected(expected, expected));
    }

    // Emptied boxes are never stored empty: tax names take their defaults, an index of
    // set B takes the one of set A, an index of set A becomes 0.
    void emptiedBoxesTakeTheirRule_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("shown");
        QTest::newRow("first tax") << "Text18" << "GST";
        QTest::newRow("second tax") << "Text20" << "VAT";
        QTest::newRow("A4 index A") << "Text201" << "0";
        QTest::newRow("roll index B") << "Text302" << "7";
        QTest::newRow("A4 index B") << "Text301" << "5";
    }

    void emptiedBoxesTakeTheirRule()
    {
        QFETCH(QString, control);
        QFETCH(QString, shown);
        // The set A indexes get different numbers, so 7 in the roll box and 5 in the A4 box show
        // that a set B box falls back to its own partner. YN4 is written as well because Text20
        // starts disabled on a page opened without it.
        t->writeSettingsRow(QStringLiteral("Global3"), {{"YN4", 1}, {"RollIndex", 7}, {"A4Index", 5}});
        Prefs4& page = openPage();
        auto* box = page.findChild<QLineEdit*>(control);
        showTabOf(page, box);
        typeOver(box, QString());
        // The replacement has to show in the box before OK is clicked, not just in what is stored.
        QCOMPARE(box->text(), shown);
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        QVERIFY(t->dialogs().messageNumbers().isEmpty());
    }

    void boxesRefuseWhatTheyCannotHold()
    {
        Prefs4& page = openPage();
        showTabOf(page, page.Text114);
        // Typed key by key, so the box itself has to stop the text: 35 letters leave 30, and 25
        // digits leave 20 in the next box.
        QTest::keyClicks(page.Text114, QString(35, QLatin1Char('x')));
        QCOMPARE(page.Text114->text().size(), 30);
        QTest::keyClicks(page.Text118, QString(25, QLatin1Char('5')));
        QCOMPARE(page.Text118->text().size(), 20);
        showTabOf(page, page.Text202);
        typeOver(page.Text202, QStringLiteral("2a.-"));
        QCOMPARE(page.Text202->text(), QStringLiteral("2"));
    }

    void euroPrintsHaveNoSecondTax()
    {
        t->writeSettingsRow(QStringLiteral("PrintSettings"), {{"EURO", 1}});
        // YN4 is stored as 1 on purpose: the unticked, disabled box below then shows that euro
        // printing overrides the stored row.
        t->writeSettingsRow(QStringLiteral("Global3"), {{"YN4", 1}});
        Prefs4& page = openPage();
        QVERIFY(!page.Check103->isChecked());
        QVERIFY(!page.Check103->isEnabled());
        QVERIFY(!page.Text20->isEnabled());
    }

    void secondTaxNameFollowsItsSwitch()
    {
        Prefs4& page = openPage();
        showTabOf(page, page.Check103);
        QVERIFY(!page.Text20->isEnabled());
        tick(page.Check103);
        QVERIFY(page.Text20->isEnabled());
        tick(page.Check103);
        QVERIFY(!page.Text20->isEnabled());
    }

    void okCopiesTheFirstTaxNameAndUnloadsNetworking()
    {
        Prefs4& page = openPage();
        // Networking is loaded first, so that its absence after OK shows an unload and not a page
        // that was never there.
        preferencePages(app()).open(Page::MorePrefs);
        QVERIFY(app().isLoaded<MorePrefs>());
        showTabOf(page, page.Text18);
        typeOver(page.Text18, QStringLiteral("IVA"));
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        QCOMPARE(app().state().FirstTaxName, QStringLiteral("IVA"));
        QVERIFY(!app().isLoaded<MorePrefs>());
    }

    // List Printers writes the system's printers with their numbers; the page waits until
    // OK and then takes the keyboard back.
    void listPrintersShowsTheNumbers()
    {
        Prefs4& page = openPage();
        showTabOf(page, page.Command204);
        QTest::mouseClick(page.Command204, Qt::LeftButton);
        Form12* list = app().loadedForm<Form12>();
        QVERIFY(list && list->isVisible());
        QVERIFY(!page.isEnabled());
        const QStringList printers = Printers::names();
        // The list starts with one line of its own, so printer i stands on line i + 1, and the
        // numbers begin at 0. Without installed printers that single line is expected and the loop
        // does nothing.
        QCOMPARE(list->lines().size(), printers.size() + 1);
        for (int i = 0; i < printers.size(); ++i) {
            QVERIFY(list->lines()[i + 1].startsWith(QStringLiteral(" %1 ").arg(i)));
            QVERIFY(list->lines()[i + 1].endsWith(printers[i]));
        }
        QTest::mouseClick(list->Command1, Qt::LeftButton);
        QVERIFY(page.isEnabled());
        // Window activation arrives as an event, so the queue is emptied before asking which
        // window is active.
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&page));
        QVERIFY(!app().isLoaded<Form12>());
    }
};

QV_TEST(PrintingPageTest)
#include "PrintingPageTest.moc"
