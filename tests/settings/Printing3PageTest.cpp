#include "core/WizardPanel.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "inventory/InventoryFixture.h"
#include "printing/PrintPreview.h"
#include "settings/PageFixture.h"
#include "settings/PageTest.h"
#include "settings/Prefs2.h"
#include "settings/Prefs3.h"
#include "settings/Prefs4.h"
#include "settings/Prefs5.h"
#include "support/GuidedHelp.h"
#include "support/TestRegistry.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

using namespace qv;
using namespace pagetest;
using Page = PreferencePage::Page;

// The Printing 3 page: the supplier order form's positions, wrap widths and switches;
// and the guided help of the Printing 2 page, which shares its panel rules.
class Printing3PageTest : public pagetest::PageTest
{
    Q_OBJECT

    Prefs5& open() { return openPage<Prefs5>(app(), Page::Prefs5); }

private slots:
    // Every position and wrap box and both switches, typed on their tabs, are in the row
    // after OK and read so by a restarted program.
    void everyBoxIsStoredAndReadAfterARestart()
    {
        Prefs5& page = open();
        QMap<QString, int> typed;
        int value = 11;
        for (QLineEdit* box : page.boxes()) {
            if (!box->isEnabled())
                continue;
            showTabOf(page, box);
            typeOver(box, QString::number(value));
            typed.insert(page.fieldOf(box), value++);
        }
        QCOMPARE(typed.size(), 64);
        showTabOf(page, page.Check1);
        tick(page.Check1);
        tick(page.Check2);
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        QVERIFY(t->dialogs().messageNumbers().isEmpty());
        QVERIFY(page.isHidden());

        auto again = restarted(*t);
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            QCOMPARE(again->settings().field(QStringLiteral("PrintSettings3"), it.key()).toInt(), it.value());
        QVERIFY(again->settings().flag(QStringLiteral("OrderFormUnselectItems")));
        QVERIFY(again->settings().flag(QStringLiteral("OrderFormRetainEntries")));
    }

    // The down column's heads say where a position lies, beside "Across", on every tab;
    // the POS page's rounding "Down" keeps its own word (French "Bas").
    void downColumnHeadsAreNotTheRoundingWord_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("across");
        QTest::addColumn<QString>("down");
        QTest::addColumn<QString>("rounding");
        const auto row = [](const char* language, const char* across, const char* down, const char* rounding) {
            QTest::newRow(language) << QString::fromUtf8(language) << QString::fromUtf8(across) << QString::fromUtf8(down)
                                    << QString::fromUtf8(rounding);
        };
        row("English", "Across", "Down", "Down");
        row("French", "Horiz.", "Vert.", "Bas");
        row("German", "Quer", "Abwärts", "Ab");
        row("Italian", "Orizz.", "Vert.", "Giù");
        row("Portuguese", "Horiz.", "Vert.", "Abaixo");
        row("Spanish", "Derecha", "Abajo", "Abajo");
    }

    void downColumnHeadsAreNotTheRoundingWord()
    {
        QFETCH(QString, language);
        QFETCH(QString, across);
        QFETCH(QString, down);
        QFETCH(QString, rounding);
        t->chooseLanguage(language);
        Prefs2& pos = openPage<Prefs2>(app(), Page::Prefs2);
        QCOMPARE(pos.Option2->text(), rounding);
        QTest::mouseClick(pos.OkButton, Qt::LeftButton);
        Prefs5& page = open();
        for (const char* name : {"Label2", "Label19", "Label36", "Label2b", "Label19b"})
            QCOMPARE(page.findChild<QLabel*>(QLatin1String(name))->text(), across);
        for (const char* name : {"Label3", "Label51", "Label37", "Label3b", "Label51b"})
            QCOMPARE(page.findChild<QLabel*>(QLatin1String(name))->text(), down);
    }

    // Whole millimetres only; an emptied box stays empty; the e-mail position is shown
    // and cannot be changed.
    void boxesTakeDigitsOnly_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letters and signs") << "FirstItemY" << "1a-2.3,4" << "1234";
        QTest::newRow("emptied") << "NotesWrap" << "" << "";
        QTest::newRow("supplier block") << "SCityY" << "x55" << "55";
    }

    void boxesTakeDigitsOnly()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Prefs5& page = open();
        QLineEdit* box = page.boxOf(field);
        QVERIFY(box);
        showTabOf(page, box);
        typeOver(box, typed);
        QCOMPARE(box->text(), shown);
        QVERIFY(!page.boxOf(QStringLiteral("SEmailX"))->isEnabled());
        QVERIFY(!page.boxOf(QStringLiteral("SEmailY"))->isEnabled());
    }

    // Opened from the preview of an order form, OK goes back to the preview with the
    // page's other buttons enabled again; the sale screen is not shown.
    void okReturnsToTheOrderFormPreview()
    {
        App& a = app();
        // An order form on the preview, as the inventory window puts it there: the items
        // ticked for reorder, the supplier chosen, Preview.
        invtest::prepareShop(*t);
        t->insertRow(DataFile::Customer, QStringLiteral("Suppliers"), {{QStringLiteral("Company"), QStringLiteral("Acme")}});
        t->addItem({{QStringLiteral("Item"), QStringLiteral("Bolt")}, {QStringLiteral("Supplier"), QStringLiteral("Acme")},
                    {QStringLiteral("YN3"), 1}, {QStringLiteral("BC1"), 10.0}});
        Form60& inventory = invtest::openInventory(*t);
        t->dialogs().answers.enqueue(qv::Answer::Yes); // the items ticked for reorder
        QTest::mouseClick(inventory.Command31, Qt::LeftButton);
        inventory.Combo8->setCurrentIndex(inventory.Combo8->findText(QStringLiteral("Acme")));
        QTest::mouseClick(inventory.Command32, Qt::LeftButton);
        PrintPreview* shown = a.loadedForm<PrintPreview>();
        QVERIFY(shown && shown->isVisible() && shown->Frame1->isVisible());
        PrintPreview& preview = *shown;
        // The form drawn (no delivery details here): its layout can now be changed.
        QTest::mouseClick(preview.Command3, Qt::LeftButton);
        QVERIFY(preview.Command2->isEnabled());
        QCOMPARE(t->dialogs().messageNumbers(), QList<int>{1142});
        t->dialogs().calls.clear();
        QTest::mouseClick(preview.Command2, Qt::LeftButton);
        Prefs5* page = a.loadedForm<Prefs5>();
        QVERIFY(page && page->isVisible());
        for (QPushButton* b : page->PreferencePageButtons)
            QVERIFY(!b->isEnabled());
        showTabOf(*page, page->boxOf(QStringLiteral("FirstItemY")));
        typeOver(page->boxOf(QStringLiteral("FirstItemY")), QStringLiteral("120"));
        QTest::mouseClick(page->OkButton, Qt::LeftButton);

        QVERIFY(page->isHidden());
        QVERIFY(preview.isVisible() && preview.isEnabled());
        QCOMPARE(a.settings().number(QStringLiteral("OrderFormFirstItemY")), 120.0);
        for (Page p : {Page::Form5, Page::Prefs2, Page::Prefs3, Page::Prefs4, Page::MorePrefs})
            QVERIFY(page->pageButton(p)->isEnabled());
        QVERIFY(!page->SSCommand5->isEnabled());
        QCOMPARE(int(a.state().PrefsFromPreview), 0);
        QVERIFY(t->dialogs().messageNumbers().isEmpty());
    }

    // The order-form topic shows its steps and goes on after OK; another topic hides the
    // panel and ends with OK.
    void guidedHelpOfOrderForms()
    {
        App& a = app();
        qvtest::startGuidedHelp(*t, 1624);
        Prefs5& page = open();
        QVERIFY(page.Frame1000->isVisible());
        QCOMPARE(page.Frame1000->stepText(), wizardParagraphs(a, {1737, 1738, 1739, 1740, 1741, 1742, 1743}));
        QTest::mouseClick(page.OkButton, Qt::LeftButton);
        QCOMPARE(int(a.state().WizardActive), 1);

        qvtest::startGuidedHelp(*t, 1627);
        Prefs5& again = open();
        QVERIFY(!again.Frame1000->isVisible());
        QTest::mouseClick(again.OkButton, Qt::LeftButton);
        QCOMPARE(int(a.state().WizardActive), 0);
    }

    // Printing 2: setting up printers shows its steps on the Printers tab and a pointer
    // to that tab elsewhere; a page button ends the guided help.
    void printing2GuidedHelpFollowsTheTab()
    {
        App& a = app();
        qvtest::startGuidedHelp(*t, 1625);
        Prefs4& page = openPage<Prefs4>(a, Page::Prefs4);
        QVERIFY(page.Frame1000->isVisible());
        QCOMPARE(page.Frame1000->stepText(), a.text(1894));
        showTabOf(page, page.Text202);
        QVERIFY(page.Frame1000->stepText().startsWith(a.text(1805)));
        QVERIFY(page.Frame1000->stepText().contains(a.text(1807) + a.text(1808)));
        QTest::mouseClick(page.SSCommand5, Qt::LeftButton);
        QCOMPARE(int(a.state().WizardActive), 0);
        QVERIFY(a.loadedForm<Prefs5>()->isVisible());
    }
};

QV_TEST(Printing3PageTest)
#include "Printing3PageTest.moc"
