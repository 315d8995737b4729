#include "InventoryFixture.h"

#include "core/Language.h"
#include "core/WizardPanel.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "groups/GroupsEditor.h"
#include "support/DecimalSymbols.h"
#include "support/GuidedHelp.h"
#include "support/ShopSteps.h"
#include "support/TestRegistry.h"

#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeView>

using namespace qv;
using namespace qvtest;
using namespace invtest;

namespace {

// The pointer arriving over a control, as the window system reports it.
void hover(QWidget* control)
{
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(control, &enter);
}

} // namespace

// The order item cost frame, the group editor picture, the help tooltips and the guided
// help of the inventory window.
class Form60PanelsTest : public QObject
{
    Q_OBJECT

private slots:
    // Ticking Reorder while editing asks for the order's unit cost and tax rate, starting
    // from the item's cost and rates; the tax and the cost including tax follow what is
    // typed; Apply gives the entry back and the store keeps the order figures.
    void orderItemCost_data()
    {
        qvtest::bothDecimalSymbols();
    }
    void orderItemCost()
    {
        QFETCH(QString, symbol);
        TestApp t;
        prepareShop(t, symbol);
        const qint64 id = t.addItem({{QStringLiteral("Item"), QStringLiteral("Bolt")}, {QStringLiteral("Cost"), 10.0},
                                     {QStringLiteral("TaxRate"), 12.0}, {QStringLiteral("Tax2Rate"), 3.0},
                                     {QStringLiteral("PriceExclTax"), 15.0}, {QStringLiteral("BC3"), 6.0}});
        Form60& f = openInventory(t);
        QVERIFY(!f.Frame8->isVisible());
        QTest::keyClick(&f, Qt::Key_F2);
        QTest::mouseClick(f.Check17, Qt::LeftButton);
        QVERIFY(f.Frame8->isVisible());
        QVERIFY(!f.Frame4->isEnabled());
        QVERIFY(!f.Frame6->isEnabled());
        QVERIFY(!f.AddNew->isEnabled() && !f.CancelAdd->isEnabled());
        QVERIFY(f.Command30->isDefault());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.Text41));
        QCOMPARE(f.Text41->text(), shown(QStringLiteral("10.00"), symbol));
        QCOMPARE(f.Text46->text(), shown(QStringLiteral("15.00"), symbol));
        QCOMPARE(f.Label56->text(), shown(QStringLiteral("11.50"), symbol));
        QCOMPARE(f.Label55->text(), QStringLiteral("6")); // the Reorder Qty the form prints

        typeInto(f.Text41, QStringLiteral("8"));
        typeInto(f.Text46, QStringLiteral("12") + symbol + QStringLiteral("5"));
        QCOMPARE(f.Label53->text(), shown(QStringLiteral("1.00"), symbol));
        QCOMPARE(f.Label56->text(), shown(QStringLiteral("9.00"), symbol));
        QTest::mouseClick(f.Command30, Qt::LeftButton);
        QVERIFY(!f.Frame8->isVisible());
        QVERIFY(f.Frame4->isEnabled() && f.Frame6->isEnabled());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.CancelAdd));
        QTest::keyClick(&f, Qt::Key_F2); // store the edit

        const QVariantMap r = t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("rowid = ?"), {id});
        QCOMPARE(r.value("BC1").toDouble(), 8.0);
        QCOMPARE(r.value("BC2").toDouble(), 12.5);
        QVERIFY(r.value("YN3").toBool());
        QCOMPARE(r.value("Cost").toDouble(), 10.0);
    }

    // Cancelling an addition while the frame is up gives the window back whole.
    void orderItemCostCancelled()
    {
        TestApp t;
        prepareShop(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Bolt")}, {QStringLiteral("Cost"), 10.0}});
        Form60& f = openInventory(t);
        QTest::keyClick(&f, Qt::Key_F12);
        QTest::mouseClick(f.Check17, Qt::LeftButton);
        QVERIFY(f.Frame8->isVisible());
        closeBox(f);
        QCOMPARE(f.state(), Form60::State::Browsing);
        QVERIFY(!f.Frame8->isVisible());
        QVERIFY(f.Frame4->isEnabled());
        QVERIFY(f.AddNew->isEnabled() && f.CancelAdd->isEnabled());
        QCOMPARE(t.rows(DataFile::Stock, QStringLiteral("Inventory")).size(), 1);
    }

    // The picture beside the group box opens the group editor in use while browsing (not
    // while adding); the editor's OK gives the window the new titles and the keyboard.
    void groupEditorFromThePicture()
    {
        TestApp t;
        qvtest::storeColourTouchScreen(t.app(), true);
        prepareShop(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Bolt")}, {QStringLiteral("Group"), QStringLiteral("Group 2")}});
        Form60& f = openInventory(t);
        QTest::keyClick(&f, Qt::Key_F12);
        QVERIFY(!f.Image12->isEnabled());
        closeBox(f);
        QVERIFY(f.Image12->isEnabled());

        QTest::mouseClick(f.Image12, Qt::LeftButton);
        GroupsColor* editor = t.app().loadedForm<GroupsColor>();
        QVERIFY(editor && editor->isVisible());
        QVERIFY(!f.isEnabled());
        QCOMPARE(int(t.app().state().GroupsEditorFromInventory), 1);
        QCOMPARE(f.Combo1->currentText(), QStringLiteral("Group 2"));
        typeInto(editor->Text1[2], QStringLiteral("Hardware"));
        QTest::mouseClick(editor->Command1, Qt::LeftButton);
        QVERIFY(f.isEnabled());
        QCOMPARE(f.Combo1->count(), GroupsEditor::GroupCount);
        QCOMPARE(f.Combo1->itemText(2), QStringLiteral("Hardware"));
        QVERIFY(f.holdsKeyboard());
        QCoreApplication::processEvents(); // the window system activates the window
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.AddNew));
        QTest::mouseClick(f.CommandQuit, Qt::LeftButton);
        QCOMPARE(int(t.app().state().GroupsEditorFromInventory), 0);
    }

    // Help tooltips come from the language texts while they are switched on, and not at
    // all while they are off.
    void helpTooltips_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void helpTooltips()
    {
        QFETCH(bool, allowed);
        TestApp t;
        prepareShop(t);
        qvtest::switchTooltips(t.app(), allowed);
        Form60& f = openInventory(t);
        const QList<std::pair<QWidget*, QString>> expected{
            {f.findChild<QLabel*>(QStringLiteral("Label6")), t.app().text(1424)},
            {f.Label11, t.app().text(1418)},
            {f.Text38, t.app().text(1431)},
            {f.UserTitle[4], t.app().text(1429)},
            {f.Option2, t.app().text(1427)},
            {f.Command27, t.app().text(1417)},
            {f.Check19, t.app().text(2033) + QLatin1Char(' ') + t.app().text(1566)},
        };
        for (const auto& [control, text] : expected) {
            QVERIFY(control);
            hover(control);
            QCOMPARE(control->toolTip(), allowed ? text : QString());
        }
        QCOMPARE(f.Image12->toolTip(), t.app().text(1411));
        // The help pictures stand only while help is switched on, each with its own text.
        const int pictureTexts[3] = {2349, 2350, 2351};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f.HelpPicture[i]->isVisible(), allowed);
            QCOMPARE(f.HelpPicture[i]->toolTip(), t.app().text(pictureTexts[i]));
        }
        // Switched on later, they show when the window is next activated.
        qvtest::switchTooltips(t.app(), true);
        f.Form_Activate();
        QVERIFY(f.HelpPicture[2]->isVisible());
    }

    // Another language names the frames, the order quantity, the list label, the query
    // label, the price rows and the tax-exempt boxes; the default language keeps the
    // built-in captions, which are its own English texts.
    void captionsFromTheLanguage_data()
    {
        QTest::addColumn<bool>("defaultLanguage");
        QTest::newRow("default language") << true;
        QTest::newRow("another language") << false;
    }
    void captionsFromTheLanguage()
    {
        QFETCH(bool, defaultLanguage);
        TestApp t;
        prepareShop(t);
        App& a = t.app();
        const int numbers[] = {269, 270, 271, 272, 273, 247, 288, 336, 341, 342, 1135, 434, 864, 685, 686, 877, 486, 487};
        QMap<int, QString> english;
        for (int n : numbers)
            english.insert(n, a.text(n));
        // The language chosen on the POS page and taken as the start takes it; another
        // language's texts are told apart from the built-in captions.
        t.installLanguageFiles();
        if (!defaultLanguage) {
            a.settings().setField(QStringLiteral("Global3"), QStringLiteral("Group07"), QStringLiteral("English"));
            a.settings().store(QStringLiteral("Global3"));
        }
        SelectLanguage(a);
        QCOMPARE(a.state().LanguageIsDefault, qint16(defaultLanguage ? 1 : 0));
        if (!defaultLanguage)
            for (int n : numbers)
                a.language().setText(n, QStringLiteral("T%1").arg(n));
        Form60& f = openInventory(t);
        const auto caption = [&](int n) { return defaultLanguage ? english.value(n) : QStringLiteral("T%1").arg(n); };
        const QList<std::pair<QGroupBox*, int>> frames{{f.Frame4, 269}, {f.Frame6, 270}, {f.Frame7, 271},
                                                       {f.Frame3, 272}, {f.Frame2, 273}, {f.Frame1, 247},
                                                       {f.Frame10, 288}, {f.Frame11, 336}, {f.Frame8, 341},
                                                       {f.Frame5, 342}};
        for (const auto& [frame, n] : frames)
            QCOMPARE(frame->title(), caption(n));
        const std::pair<const char*, int> labels[] = {{"Label54", 1135}, {"Label2", 434},  {"Label10", 864},
                                                      {"Label16", 685},  {"Label17", 686}, {"Label32", 877},
                                                      {"Label45", 486}};
        for (const auto& [name, n] : labels)
            QCOMPARE(f.findChild<QLabel*>(QLatin1String(name))->text(), caption(n));
        for (const QCheckBox* exempt : f.Exempt)
            QCOMPARE(exempt->text(), caption(487));
    }

    // A picture folder that has gone by the time it is clicked in the chooser: the
    // message and its title come from the language, and the folder is not taken.
    void pictureFolderGoneIsTold()
    {
        TestApp t;
        prepareShop(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Bolt")}});
        Form60& f = openInventory(t);
        f.CancelAdd->click();
        QTest::mouseClick(f.Command33, Qt::LeftButton);
        QVERIFY(f.Frame11->isVisible());
        const QString gone = t.path(QStringLiteral("pictures"));
        QVERIFY(QDir().mkpath(gone));
        auto* folders = qobject_cast<QFileSystemModel*>(f.Dir1->model());
        QVERIFY(folders);
        const QModelIndex i = folders->index(gone);
        QVERIFY(i.isValid());
        f.Dir1->scrollTo(i);
        const QString before = f.Text48->text();
        QVERIFY(QDir(gone).removeRecursively());
        t.dialogs().clear();
        QTest::mouseClick(f.Dir1->viewport(), Qt::LeftButton, {}, f.Dir1->visualRect(i).center());
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2534});
        QCOMPARE(t.dialogs().calls.last().message.title, t.app().text(2535));
        QCOMPARE(f.Text48->text(), before);
    }

    // The guided help shows the inventory steps, the two halves of one sentence joined,
    // and the order form steps for that topic; a topic of its own leaves the text empty.
    void guidedHelp()
    {
        TestApp t;
        prepareShop(t);
        App& a = t.app();
        startGuidedHelp(t, 1614);
        Form60& f = openInventory(t);
        QVERIFY(f.Frame1000->isVisible());
        QCOMPARE(f.Frame1000->caption(), a.text(1614));
        const QString steps = f.Frame1000->stepText();
        QVERIFY(steps.startsWith(a.text(1682) + QStringLiteral("\n\n") + a.text(1683)));
        QVERIFY(steps.contains(a.text(1687) + a.text(1688) + QStringLiteral("\n\n") + a.text(1689)));
        QVERIFY(steps.endsWith(a.text(1704)));

        startGuidedHelp(t, 1624);
        a.show(f);
        QVERIFY(f.Frame1000->stepText().contains(a.text(1710) + QStringLiteral("\n\n") + a.text(1898)));
        startGuidedHelp(t, a.text(1714));
        a.show(f);
        QCOMPARE(f.Frame1000->stepText(), QString());
        QVERIFY(f.Frame1000->isVisible());
    }
};

QV_TEST(Form60PanelsTest)
#include "Form60PanelsTest.moc"
