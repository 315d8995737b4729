/*
 * Drives the Prefs3 page with simulated clicks and typing, then checks the result in the widgets,
 * in the stored Prefs rows and in the settings of a restarted application. A test that needs
 * particular settings writes them before calling open(), so the page comes up with them.
 * Table-driven tests take their rows from the slot of the same name ending in _data. In the layout
 * editor one button, Command201, does two jobs: the first click starts editing, the next one saves
 * and locks the boxes again, so the clicks must come in pairs.
 */
#include "core/Language.h"
#include "core/WizardPanel.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "settings/PageFixture.h"
#include "settings/PageTest.h"
#include "settings/Prefs3.h"
#include "settings/Prefs4.h"
#include "printing/ReportLayouts.h"
#include "support/DecimalSymbols.h"
#include "support/GuidedHelp.h"
#include "support/TestRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

using namespace qv;
using namespace pagetest;
using Page = PreferencePage::Page;

// The Printing 1 page: roll-receipt columns and font, where transactions print, and the
// editor of the report column layouts.
class Printing1PageTest : public pagetest::PageTest
{
    Q_OBJECT

    Prefs3& open() { return openPage<Prefs3>(app(), Page::Prefs3); }

    static void clickOption(Prefs3& page, int n)
    {
        // Clicks near the left edge, at half height, because a QRadioButton reacts only over its
        // indicator and label. The centre of a wide button with a short caption can lie outside
        // that area, and the click would do nothing.
        QRadioButton* o = page.option(n);
        QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(8, o->height() / 2));
    }
    // Fetches the stored row anew on each call, so a map kept from before a save does not show
    // what the save wrote. Call it again after clicking Command201.
    QVariantMap printSettings() { return t->row(DataFile::Prefs, QStringLiteral("PrintSettings")); }
    QStringList boxTexts(Prefs3& page)
    {
        QStringList out;
        for (QLineEdit* e : page.LayoutColumnMm)
            out << e->text();
        return out;
    }
    // Builds the text expected in all 24 boxes from the few that are not zero. Positions count
    // from 1 as in the field names, while the list counts from 0: {2, 43} puts "43" at index 1. A
    // position outside 1 to 24 would index past the list.
    static QStringList positions(std::initializer_list<std::pair<int, int>> set)
    {
        QStringList out(24, QStringLiteral("0"));
        for (const auto& [k, mm] : set)
            out[k - 1] = QString::number(mm);
        return out;
    }

private slots:
    // The control column holds the widget's object name, which the test looks up with findChild,
    // so renaming a widget breaks its row here. The type inside expected matters too: Combo4
    // expects the string "5", whereas the text boxes for millimetres expect numbers such as 45.0
    // and a ticked box expects 1.0.
    void everyBoxIsStoredAndReadAfterARestart_data()
    {
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed"); // a box's text, or "tick" for a check box
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("roll item column") << "." << "Text203" << "12" << "RollItemColumnMm" << QVariant(12.0);
        QTest::newRow("roll left margin") << "." << "Text4" << "3" << "RollLeftMarginMm" << QVariant(3.0);
        QTest::newRow("roll total column") << "." << "Text206" << "70" << "RollTotalColumnMm" << QVariant(70.0);
        QTest::newRow("taxed item marker") << "." << "Text20" << "%" << "TaxedItemMarker" << QVariant("%");
        // The same size is typed under each decimal symbol, "8.5" and "8,5", and both must be read
        // back as the number 8.5.
        QTest::newRow("roll font size, point") << "." << "Text207" << "8.5" << "RollFontSize" << QVariant(8.5);
        QTest::newRow("roll font size, comma") << "," << "Text207" << "8,5" << "RollFontSize" << QVariant(8.5);
        QTest::newRow("rows to advance") << "." << "Combo4" << "5" << "RollAdvanceRows" << QVariant("5");
        QTest::newRow("roll font") << "." << "Combo1" << "Courier New" << "RollFontName" << QVariant("Courier New");
        QTest::newRow("totals incl tax") << "." << "Check204" << "tick" << "RollTotalsInclTax" << QVariant(1.0);
        QTest::newRow("order prices") << "." << "Check7" << "tick" << "OrderPrintPrices" << QVariant(1.0);
        QTest::newRow("orders to roll") << "." << "Check5" << "tick" << "OrderToRollPrinter" << QVariant(1.0);
        QTest::newRow("cash sale to roll") << "." << "Check201" << "tick" << "CashSaleToRollPrinter" << QVariant(1.0);
        QTest::newRow("invoice to roll") << "." << "Check203" << "tick" << "InvoiceToRollPrinter" << QVariant(1.0);
        QTest::newRow("general font") << "." << "Combo3" << "Times New Roman" << "GeneralPrintFontName"
                                      << QVariant("Times New Roman");
        QTest::newRow("print by default") << "." << "Check102" << "tick" << "PrintByDefault" << QVariant(1.0);
        QTest::newRow("print control") << "." << "Check101" << "tick" << "SalesPrintingOn" << QVariant(1.0);
        QTest::newRow("conversion") << "." << "Check1" << "tick" << "PrintCurrencyConversion" << QVariant(1.0);
        QTest::newRow("formulae") << "." << "Check2" << "tick" << "AddConversionFormula" << QVariant(1.0);
        QTest::newRow("letterhead space") << "." << "Text107" << "45" << "LetterheadSpaceMm" << QVariant(45.0);
    }

    void everyBoxIsStoredAndReadAfterARestart()
    {
        QFETCH(QString, decimal);
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, setting);
        QFETCH(QVariant, expected);
        // Must precede open(), so that the page starts with the decimal symbol in which the row's
        // text is typed.
        t->writeSettingsRow(QStringLiteral("Global3"), {{"DecimalType", decimal}});
        Prefs3& page = open();
        QWidget* w = page.findChild<QWidget*>(control);
        QVERIFY2(w, qPrintable(control));
        // A widget on a tab that is not in front is not visible, and the check that follows would
        // fail.
        showTabOf(page, w);
        QVERIFY(w->isVisible() && w->isEnabled());
        enter(w, typed);
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        // A refused value would raise a message and keep the page open, so both checks are needed
        // before the stored value means anything.
        QVERIFY(t->dialogs().messageNumbers().isEmpty());
        QVERIFY(page.isHidden());

        // Reads through a restarted application, so the value has to come from storage and not
        // from what the open page or the running settings still hold.
        auto again = restarted(*t);
        // Both sides pass through asExpected with the same model value, so they are compared in
        // the same form.
        QCOMPARE(asExpected(again->settings().value(setting), expected), asExpected(expected, expected));
    }

    // Position boxes take digits only; an emptied box becomes its rule's value at once.
    void boxesTakeTheirKeysAndEmptiedValues_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Typing "4a.-2" leaves "42": the letter, the point and the minus sign are each dropped,
        // and the digits on either side join up.
        QTest::newRow("roll position: letters and signs dropped") << "Text205" << "4a.-2" << "42";
        QTest::newRow("roll position emptied") << "Text205" << "" << "0";
        QTest::newRow("letterhead emptied") << "Text107" << "" << "0";
        QTest::newRow("rows to advance emptied") << "Combo4" << "" << "0";
        QTest::newRow("font size takes the decimal symbol") << "Text207" << "9.5x" << "9.5";
    }

    void boxesTakeTheirKeysAndEmptiedValues()
    {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Prefs3& page = open();
        QWidget* w = page.findChild<QWidget*>(control);
        showTabOf(page, w);
        // A combo box is typed into through its inner line edit, a plain text box directly. The
        // combo cast comes first because a QComboBox is not itself a QLineEdit.
        auto* box = qobject_cast<QComboBox*>(w) ? qobject_cast<QComboBox*>(w)->lineEdit() : qobject_cast<QLineEdit*>(w);
        typeOver(box, typed);
        // Compared while the page is still open and before OK, so the filtering and the zero for
        // an emptied box must happen during typing.
        QCOMPARE(box->text(), shown);
    }

    // A box that does not convert keeps the page open with the typed text, under either
    // decimal symbol; corrected, it is stored.
    void aNonNumberIsRefusedAndThePageKept_data()
    {
        // The name passed here must match the one QFETCH reads in the test.
        qvtest::bothDecimalSymbols("decimal");
    }

    void aNonNumberIsRefusedAndThePageKept()
    {
        QFETCH(QString, decimal);
        t->writeSettingsRow(QStringLiteral("Global3"), {{"DecimalType", decimal}});
        Prefs3& page = open();
        showTabOf(page, page.Text207);
        // With two decimal symbols the text is no number, though every character in it is one the
        // box accepts.
        typeOver(page.Text207, typedNumber(QStringLiteral("7.5.1"), decimal));
        // The text is read back from the box instead of being spelled out, so the later comparison
        // holds for either decimal symbol.
        const QString typed = page.Text207->text();
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        // The whole list is compared, so exactly one message may appear, and it must be 1277.
        QCOMPARE(t->dialogs().messageNumbers(), QList<int>{1277});
        QVERIFY(page.isVisible());
        QCOMPARE(page.Text207->text(), typed);
        // Nothing may have been stored by the refused OK. A missing field also converts to 0.0, so
        // this holds whether or not the row has a RollSize yet.
        QCOMPARE(t->row(DataFile::Prefs, QStringLiteral("Global3")).value("RollSize").toDouble(), 0.0);

        // Goes on with the same page, which shows that a refusal leaves it usable: the corrected
        // text is accepted by a second OK.
        typeOver(page.Text207, typedNumber(QStringLiteral("7.5"), decimal));
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        QVERIFY(page.isHidden());
        QCOMPARE(t->row(DataFile::Prefs, QStringLiteral("Global3")).value("RollSize").toDouble(), 7.5);
    }

    // The discount format comes with tax-inclusive totals and opens the Unit and
    // Discount columns; without tax-inclusive totals there is no discount format.
    void discountFormatGoesWithTaxInclusiveTotals()
    {
        Prefs3& page = open();
        showTabOf(page, page.Check4);
        QVERIFY(!page.Text5->isEnabled() && !page.Text6->isEnabled());
        tick(page.Check4);
        QVERIFY(page.Check204->isChecked());
        QVERIFY(page.Text5->isEnabled() && page.Text6->isEnabled());
        // Check204 was switched on by Check4 above, so this click switches it off, and Check4 must
        // follow.
        tick(page.Check204);
        QVERIFY(!page.Check4->isChecked());
        QVERIFY(!page.Text5->isEnabled() && !page.Text6->isEnabled());
    }

    // Edit unlocks the positions the layout uses and locks the way out; Save stores them;
    // Reset fills in the standard positions and the A4 settings, stored by the next Save.
    void layoutEditorEditsSavesAndResets()
    {
        // A value other than 0 is needed in position 7, so that keeping it can be told apart from
        // overwriting it with zero.
        t->writeSettingsRow(QStringLiteral("PrintSettings"), {{"PSales7", 33}});
        Prefs3& page = open();
        QVERIFY(page.Option201->isChecked());
        clickOption(page, 205);
        // Index 1 is position 2. Its 43 is there without this test having written it, and is the
        // same figure that Reset gives further down.
        QCOMPARE(page.LayoutColumnMm[1]->text(), QStringLiteral("43"));
        QVERIFY(!page.LayoutColumnMm[1]->isEnabled());

        QTest::mouseClick(page.Command201, Qt::LeftButton);
        QVERIFY(page.isEditing());
        // This layout uses positions 1 to 19, so boxes 20 to 24 stay locked even while editing.
        for (int k = 1; k <= 24; ++k)
            QCOMPARE(page.LayoutColumnMm[k - 1]->isEnabled(), k <= 19);
        // Only the selected option stays enabled, so the layout cannot be changed under a
        // half-finished edit.
        for (int n = 201; n <= 208; ++n)
            QCOMPARE(page.option(n)->isEnabled(), n == 205);
        QVERIFY(!page.OkButton->isEnabled() && !page.SSCommand2->isEnabled());
        QVERIFY(page.Command3->isEnabled() && page.Check3->isEnabled() && page.Text2->isEnabled());

        typeOver(page.LayoutColumnMm[2], QStringLiteral("90"));
        typeOver(page.LayoutColumnMm[3], QString());
        QCOMPARE(page.LayoutColumnMm[3]->text(), QStringLiteral("0"));
        // Position 7 stays empty until clicked; left empty it keeps the stored value.
        typeOver(page.LayoutColumnMm[6], QString());
        QCOMPARE(page.LayoutColumnMm[6]->text(), QString());
        // The second click on the same button saves and ends the editing.
        QTest::mouseClick(page.Command201, Qt::LeftButton);
        QVERIFY(!page.isEditing());
        QVERIFY(page.OkButton->isEnabled() && page.SSCommand2->isEnabled());
        QVERIFY(!page.LayoutColumnMm[2]->isEnabled());
        // The three cases differ: position 3 takes the typed 90, position 4 was emptied and showed
        // "0", so 0 is stored, and position 7 was left blank, so its 33 survives.
        QCOMPARE(printSettings().value("PSales3").toInt(), 90);
        QCOMPARE(printSettings().value("PSales4").toInt(), 0);
        QCOMPARE(printSettings().value("PSales7").toInt(), 33);
        QCOMPARE(restarted(*t)->settings().field("PrintSettings", "PSales3").toInt(), 90);

        QTest::mouseClick(page.Command201, Qt::LeftButton);
        QTest::mouseClick(page.Command3, Qt::LeftButton);
        // Reset replaces the 90 saved above with 87 and puts "0" in every position not listed,
        // position 7 included.
        QCOMPARE(boxTexts(page), positions({{1, 8}, {2, 43}, {3, 87}, {4, 105}, {12, 131}, {15, 157}, {18, 184}}));
        QCOMPARE(page.Text1->text(), QStringLiteral("140"));
        QCOMPARE(page.Text2->text(), QStringLiteral("8"));
        // Reset has only filled the boxes; this click writes them to the row.
        QTest::mouseClick(page.Command201, Qt::LeftButton);
        const QVariantMap row = printSettings();
        QCOMPARE(row.value("PSales3").toInt(), 87);
        // Here the 33 does give way to 0, because Reset left "0" in the box and not a blank.
        QCOMPARE(row.value("PSales7").toInt(), 0);
        QCOMPARE(row.value("RHHeader").toInt(), 140);
        QCOMPARE(row.value("LHHeader").toInt(), 8);
        QCOMPARE(row.value("SPrintSize").toInt(), 9);
    }

    // Each layout unlocks the positions that carry a title.
    void editModeUnlocksTheTitledPositions_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("inwards");
        QTest::addColumn<QList<int>>("editable");
        // One loop fills all four lists. For inwards goods the titled positions are 1 to 11 and 16
        // to 19, fifteen in all, with a gap at 12 to 15.
        QList<int> upTo17, all, stock, inwardsGoods;
        for (int k = 1; k <= 24; ++k) {
            all << k;
            if (k <= 17)
                upTo17 << k;
            if (k <= 19)
                stock << k;
            if (k <= 11 || (k >= 16 && k <= 19))
                inwardsGoods << k;
        }
        QTest::newRow("reports - sales") << 202 << false << upTo17;
        QTest::newRow("reports - summary") << 207 << false << all;
        QTest::newRow("stock") << 204 << false << stock;
        QTest::newRow("inwards goods") << 208 << true << inwardsGoods;
    }

    void editModeUnlocksTheTitledPositions()
    {
        QFETCH(int, option);
        QFETCH(bool, inwards);
        QFETCH(QList<int>, editable);
        Prefs3& page = open();
        clickOption(page, option);
        // Check6 selects the variant and is ticked before editing starts, so the unlocked boxes
        // are those of the variant.
        if (inwards)
            tick(page.Check6);
        QTest::mouseClick(page.Command201, Qt::LeftButton);
        // Checks all 24 boxes, so a box unlocked by mistake fails the test just as a locked one
        // does.
        for (int k = 1; k <= 24; ++k)
            QCOMPARE(page.LayoutColumnMm[k - 1]->isEnabled(), editable.contains(k));
    }

    // The Inwards Goods variant is saved into its own fields; its columns 12 to 15 are
    // left as they are and the plain Stock layout is untouched.
    void inwardsGoodsVariantIsSavedApart()
    {
        // The 77 sits in a column the variant does not use. The box for it shows 0, yet saving
        // must not write that 0 over it.
        t->writeSettingsRow(QStringLiteral("PrintSettings2"), {{"SStock12ig", 77}});
        Prefs3& page = open();
        clickOption(page, 204);
        QVERIFY(page.Check6->isEnabled());
        tick(page.Check6);
        QCOMPARE(page.LayoutColumnMm[11]->text(), QStringLiteral("0"));
        QCOMPARE(page.LayoutColumnTitles[11]->text(), QString());
        QTest::mouseClick(page.Command201, Qt::LeftButton);
        typeOver(page.LayoutColumnMm[0], QStringLiteral("11"));
        QTest::mouseClick(page.Command201, Qt::LeftButton);
        const QVariantMap ig = t->row(DataFile::Prefs, QStringLiteral("PrintSettings2"));
        QCOMPARE(ig.value("SStock1ig").toInt(), 11);
        QCOMPARE(ig.value("SStock12ig").toInt(), 77);
        // The value 11 went to SStock1ig in PrintSettings2; the field of the plain layout, in
        // another row, must not have received it.
        QCOMPARE(printSettings().value("SStock1").toInt(), 0);
    }

    // "Euro" while editing a Sales layout: the Euro positions and columns, no second
    // tax and no discount format (its value kept).
    void euroSwitchesTheSalesLayoutAndTheTaxes()
    {
        t->writeSettingsRow(QStringLiteral("Global3"), {{"YN4", 1}, {"YN10", 1}, {"AutoAdvance", 1}});
        Prefs3& page = open();
        // Check3 can be ticked only in edit mode, hence the click on Command201 before it.
        QVERIFY(!page.Check3->isEnabled());
        QCOMPARE(int(app().state().DualTaxLayout), 1);
        clickOption(page, 205);
        QTest::mouseClick(page.Command201, Qt::LeftButton);
        tick(page.Check3);
        // Compared with the standard Sales positions, position 2 moves from 43 to 35 and position
        // 4 from 105 to 101, while positions 9, 10 and 16 come into use and 12 and 18 fall to 0.
        QCOMPARE(boxTexts(page),
                 positions({{1, 8}, {2, 35}, {3, 87}, {4, 101}, {9, 131}, {10, 149}, {15, 166}, {16, 184}}));
        QCOMPARE(int(app().state().DualTaxLayout), 0);
        // Index 17 is position 18, which is at 0 in this layout and so carries no title.
        QCOMPARE(page.LayoutColumnTitles[17]->text(), QString());
        QVERIFY(page.Text305->isEnabled() && page.Text306->isEnabled());
        // The box is locked but stays ticked, so the choice is not lost while Euro is on.
        QVERIFY(!page.Check4->isEnabled() && page.Check4->isChecked());
        // The tick on this page also changes a box on the Prefs4 form, which this test has not
        // opened itself. The pointer is checked first, as the form might not be loaded.
        Prefs4* printing2 = app().loadedForm<Prefs4>();
        QVERIFY(printing2);
        QVERIFY(!printing2->Check103->isChecked() && !printing2->Check103->isEnabled());

        QTest::mouseClick(page.Command201, Qt::LeftButton);
        // The Euro choice is stored by the same save as the positions, not by the tick itself.
        QCOMPARE(printSettings().value("EURO").toInt(), 1);
        QCOMPARE(printSettings().value("PSales9").toInt(), 131);
    }

    // A layout selected by printing code shows in the editor's boxes.
    void selectionsShowInTheEditor()
    {
        Prefs3& page = open();
        // Calls the layout code directly instead of clicking option 207. The boxes and titles must
        // follow, while Option201 stays checked: the radio buttons do not move with such a
        // selection.
        reportLayouts(app()).PreOption207Click();
        QCOMPARE(page.LayoutColumnMm[23]->text(), printSettings().value("PSum24").toString());
        QCOMPARE(page.LayoutColumnTitles[0]->text(), app().text(768));
        QVERIFY(page.Option201->isChecked());
    }

    void guidedHelpByTopic()
    {
        App& a = app();
        // Started before the page opens, because the step text is checked as soon as the page is
        // up.
        qvtest::startGuidedHelp(*t, 1627);
        Prefs3& page = open();
        QVERIFY(page.Frame1000->isVisible());
        QVERIFY(page.Frame1000->stepText().startsWith(a.text(1880)));
        // Bringing another tab to the front changes the step, here from text 1880 to text 1896.
        showTabOf(page, page.Text207);
        QCOMPARE(page.Frame1000->stepText(), a.text(1896));
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        // Topic 1627 ends with OK on this page; topic 1601 below stays active after the same
        // click.
        QCOMPARE(int(a.state().WizardActive), 0);

        // Making a sale goes on after OK.
        qvtest::startGuidedHelp(*t, 1601);
        Prefs3& again = open();
        QVERIFY(again.Frame1000->stepText().contains(a.text(1874) + a.text(1875)));
        QTest::mouseClick(again.OkButton, Qt::LeftButton);
        QCOMPARE(int(a.state().WizardActive), 1);
    }

    // The marker printed before taxed items is taken as the box is left.
    void taxMarkerIsTakenWhenItsBoxIsLeft()
    {
        t->writeSettingsRow(QStringLiteral("Global3"), {{"TaxIndicator", "*"}});
        Prefs3& page = open();
        QCOMPARE(app().state().TaxMarkerText, QStringLiteral("*"));
        showTabOf(page, page.Text20);
        // Keyboard focus is given only in an active window. Without this wait the focus checks,
        // and the leaving of the box, could fail for reasons unrelated to the page.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        typeOver(page.Text20, QStringLiteral("#"));
        QVERIFY(page.Text20->hasFocus());
        QTest::keyClick(page.Text20, Qt::Key_Tab);
        QVERIFY(!page.Text20->hasFocus());
        // The new marker is in the running state although OK has not been clicked.
        QCOMPARE(app().state().TaxMarkerText, QStringLiteral("#"));
    }

    // Under the English language file the roll-printer boxes take their captions from it.
    void rollPrinterBoxesTakeTheirEnglishTexts()
    {
        // The language chosen on the POS page, taken as the start takes it.
        t->installLanguageFiles();
        // The order matters: the language files must be in place and the choice stored before
        // SelectLanguage runs, and the page is opened last so that it is built with the chosen
        // language.
        app().settings().setField(QStringLiteral("Global3"), QStringLiteral("Group07"), QStringLiteral("English"));
        app().settings().store(QStringLiteral("Global3"));
        SelectLanguage(app());
        // QCOMPARE needs both sides to be of the same type, hence the qint16.
        QCOMPARE(app().state().LanguageIsDefault, qint16(0));
        Prefs3& page = open();
        QCOMPARE(page.Check201->text(), QStringLiteral("For Cash Sale receipts and Refunds, set roll printer as default?"));
        QCOMPARE(page.Check203->text(), QStringLiteral("For Invoices and Job Costing, set roll printer as default?"));
        // From the file, not the built-in captions.
        QCOMPARE(app().language().loadedText(468), page.Check201->text());
        QCOMPARE(app().language().loadedText(469), page.Check203->text());
    }

    // A total column at 0 puts every amount of a receipt off the roll's left edge: the
    // Roll Prints tab warns while it is 0, for the converted total too while Euro is on.
    // A new folder's columns print, so it opens without the warning.
    void aTotalColumnAtZeroIsWarnedOf()
    {
        Prefs3& page = open();
        showTabOf(page, page.Text206);
        QVERIFY(!page.Label67->isVisible());
        typeOver(page.Text206, QStringLiteral("0"));
        QVERIFY(page.Label67->isVisible());
        QVERIFY(page.Label67->text().contains(QStringLiteral("Total column is 0")));
        // An emptied box counts as 0, so the warning stays.
        typeOver(page.Text206, QString());
        QVERIFY(page.Label67->isVisible());
        typeOver(page.Text206, QStringLiteral("71"));
        QVERIFY(!page.Label67->isVisible());

        // Euro is switched in the layout editor's edit mode with a Sales layout selected.
        showTabOf(page, page.Check3);
        clickOption(page, 205);
        QTest::mouseClick(page.Command201, Qt::LeftButton);
        tick(page.Check3);
        QTest::mouseClick(page.Command201, Qt::LeftButton);
        // The warning is on the roll tab, and isVisible() is false on a tab that is not in front,
        // so the tab must be brought back first. Text206 still holds 71, which leaves Text306 as
        // the only cause of the warning.
        showTabOf(page, page.Text306);
        QVERIFY(page.Label67->isVisible()); // the converted total is 0
        typeOver(page.Text306, QStringLiteral("76"));
        QVERIFY(!page.Label67->isVisible());
    }
};

QV_TEST(Printing1PageTest)
#include "Printing1PageTest.moc"
