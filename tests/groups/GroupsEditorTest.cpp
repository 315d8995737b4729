#include "shell/Form14.h"
#include "shell/Form3.h"
#include "shell/Form7.h"
#include "core/data/Settings.h"
#include "core/GroupTitles.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "groups/GroupsEditor.h"
#include "platform/Database.h"
#include "sale/touch/ColourTouchScreen.h"
#include "sale/touch/ItemButtons.h"
#include "sale/touch/TouchScreenWindow.h"
#include "support/ExpectedDrops.h"
#include "support/RefusedWrite.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

using namespace qv;
using namespace qvtest;

namespace {

// The Groups record as the file holds it.
QVariantMap groupsRow(TestApp& t)
{
    return t.row(DataFile::Stock, QStringLiteral("Groups"));
}

void writeGroups(TestApp& t, const QVariantMap& fields)
{
    QStringList sets;
    QVariantList values;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        sets << quoteIdentifier(it.key()) + QStringLiteral(" = ?");
        values << it.value();
    }
    t.db(DataFile::Stock).exec(QStringLiteral("UPDATE \"Groups\" SET %1").arg(sets.join(QStringLiteral(", "))), values);
}

// The operator's close box: a spontaneous close event, as the window system sends it.
void closeBox(QWidget& window)
{
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    qApp->notify(&window, &close);
}

// The captions of the item buttons the touch screen shows.
QStringList shownItems(const TouchScreenWindow& screen)
{
    QStringList out;
    for (int slot = 0; slot < screen.itemButtonCount(); ++slot)
        if (!screen.itemCaption(slot).isEmpty())
            out << screen.itemCaption(slot);
    return out;
}

QColor background(const QComboBox* box)
{
    return box->lineEdit()->palette().color(QPalette::Base);
}

// A station started as a shop starts it on group titles and colours in the file: the
// start-up window's OK, Local and the transaction manager's OK (free access logs in); the
// touch screen the colour box chooses is up.
struct Station
{
    TestApp t;
    TouchScreenWindow* screen = nullptr;

    explicit Station(bool colour = true)
    {
        App& app = t.app();
        app.settings().setValue(QStringLiteral("AllowColourButtons"), true);
        app.settings().store(QStringLiteral("Global3"));
        app.settings().setValue(QStringLiteral("ColourTouchScreenOn"), colour);
        app.settings().store(QStringLiteral("Local"));
        writeGroups(t, {{QStringLiteral("Group01"), QStringLiteral("Bread")},
                        {QStringLiteral("Group02"), QStringLiteral("Milk")},
                        {QStringLiteral("Group21"), QStringLiteral("Fruit")},
                        {QStringLiteral("TextColor1"), QStringLiteral("15")},
                        {QStringLiteral("ButtonColor1"), QStringLiteral("1")},
                        {QStringLiteral("ButtonColor2"), QStringLiteral("2")}});
        Form3& startUp = qvtest::showStartUp(app);
        QTest::mouseClick(startUp.Command1, Qt::LeftButton);
        qvtest::chooseTheShopsData(startUp);
        Form7* manager = app.loadedForm<Form7>();
        if (!manager || !manager->isVisible())
            qFatal("the transaction manager did not come up for the log-in");
        manager->noticePauses = false;
        QTest::mouseClick(manager->Command1, Qt::LeftButton);
        screen = qobject_cast<TouchScreenWindow*>(app.state().ActiveTouchScreen.data());
        if (!screen || !screen->isVisible() || !screen->isEnabled())
            qFatal("the log-in did not bring the touch screen up");
        // The start's notices are answered as the scripted dialogs answer them; what the
        // test records begins at the screen.
        t.dialogs().calls.clear();
    }

    template<class Editor>
    Editor& openEditor()
    {
        Editor& editor = t.app().form<Editor>();
        screen->setEnabled(false);
        t.app().show(editor);
        return editor;
    }
};

} // namespace

class GroupsEditorTest : public QObject
{
    Q_OBJECT

private slots:
    // Titles typed in the editor and OK by Enter: stored, in use, and on the touch screen's
    // group buttons at once, which takes the keyboard back.
    void titlesReachTheTouchScreen()
    {
        Station st;
        auto& editor = st.openEditor<GroupsColor>();
        QCOMPARE(st.t.app().state().ActiveGroupsForm.data(), &editor);
        QCOMPARE(editor.Text1[0]->text(), QStringLiteral("Bread"));
        QCOMPARE(editor.Combo1[0]->currentText(), QStringLiteral("15"));
        QLineEdit* box = editor.Text1[1];
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("Cheese"));
        editor.Text1[2]->setFocus();
        QTest::keyClicks(editor.Text1[2], QStringLiteral("Wine"));
        QTest::keyClick(editor.Text1[2], Qt::Key_Return);

        // Closed, yet still the editor in use.
        QVERIFY(!editor.isVisible());
        QCOMPARE(st.t.app().state().ActiveGroupsForm.data(), &editor);
        const QVariantMap row = groupsRow(st.t);
        QCOMPARE(row.value(QStringLiteral("Group02")).toString(), QStringLiteral("Cheese"));
        QCOMPARE(row.value(QStringLiteral("Group03")).toString(), QStringLiteral("Wine"));
        QCOMPARE(row.value(QStringLiteral("Group01")).toString(), QStringLiteral("Bread"));
        QCOMPARE(st.t.app().state().GroupTitles[1], QStringLiteral("Cheese"));
        QCOMPARE(st.screen->groupButton(1)->caption(), QStringLiteral("Cheese"));
        QCOMPARE(st.screen->groupButton(2)->caption(), QStringLiteral("Wine"));
        QVERIFY(st.screen->isEnabled());
        QVERIFY(st.screen->holdsKeyboard());
        QCOMPARE(st.screen->focusWidget(), static_cast<QWidget*>(st.screen->Text18));
    }

    void firstStartSetsTheEditorInUse_data()
    {
        QTest::addColumn<bool>("colour");
        QTest::newRow("colour touch screen") << true;
        QTest::newRow("plain touch screen") << false;
    }
    // The log-in of a new data folder puts the editor that suits the colour box into use,
    // closed; it stays in use for the run, and when the Main Menu opens it, it shows the
    // record as another station left it meanwhile.
    void firstStartSetsTheEditorInUse()
    {
        QFETCH(bool, colour);
        TestApp t;
        App& app = t.app();
        app.settings().setValue(QStringLiteral("AllowColourButtons"), true);
        app.settings().store(QStringLiteral("Global3"));
        app.settings().setValue(QStringLiteral("ColourTouchScreenOn"), colour);
        app.settings().store(QStringLiteral("Local"));
        writeGroups(t, {{QStringLiteral("Group01"), QStringLiteral("Bread")}});
        Form3& startUp = qvtest::showStartUp(app);
        QCOMPARE(startUp.Check3->isChecked(), colour);
        startUp.Command1_Click();
        qvtest::chooseTheShopsData(startUp);
        if (Form7* manager = app.loadedForm<Form7>()) {
            manager->noticePauses = false;
            manager->Command1_Click();
        }
        auto* editor = qobject_cast<GroupsEditor*>(app.state().ActiveGroupsForm.data());
        QVERIFY(editor);
        QCOMPARE(editor->inherits("qv::GroupsColor"), colour);
        QVERIFY(!editor->isVisible());
        auto* screen = qobject_cast<TouchScreenWindow*>(app.state().ActiveTouchScreen.data());
        QVERIFY(screen && screen->isVisible());
        QCOMPARE(screen->inherits("qv::ColourTouchScreen"), colour);
        QCOMPARE(screen->groupButton(0)->caption(), QStringLiteral("Bread"));
        QCOMPARE(app.state().GroupTitles[0], QStringLiteral("Bread"));

        writeGroups(t, {{QStringLiteral("Group02"), QStringLiteral("Milk")}});
        Form14& menu = app.form<Form14>();
        app.show(menu);
        app.handOver(menu);
        QTest::mouseClick(menu.Image12, Qt::LeftButton);
        QCOMPARE(app.state().ActiveGroupsForm.data(), editor);
        QVERIFY(editor->isVisible());
        QVERIFY(editor->holdsKeyboard());
        QCOMPARE(editor->Text1[1]->text(), QStringLiteral("Milk"));
        QTest::mouseClick(editor->Command1, Qt::LeftButton);
        QCOMPARE(groupsRow(t).value(QStringLiteral("Group02")).toString(), QStringLiteral("Milk"));
        QCOMPARE(screen->groupButton(1)->caption(), QStringLiteral("Milk"));
        QVERIFY(screen->holdsKeyboard());
    }

    // Inventory Groups on the Main Menu opens the editor that suits the sale screen, with the
    // keyboard in its first title; its OK brings the touch screen back with the new title.
    void openedFromTheMainMenu_data()
    {
        QTest::addColumn<bool>("colour");
        QTest::newRow("colour touch screen") << true;
        QTest::newRow("plain touch screen") << false;
    }

    void openedFromTheMainMenu()
    {
        QFETCH(bool, colour);
        Station st(colour);
        App& app = st.t.app();
        Form14& menu = app.form<Form14>();
        st.screen->setEnabled(false);
        app.show(menu);
        app.handOver(menu);
        QTest::mouseClick(menu.Image12, Qt::LeftButton);

        auto* editor = qobject_cast<GroupsEditor*>(app.state().ActiveGroupsForm.data());
        QVERIFY(editor);
        QCOMPARE(editor->inherits("qv::GroupsColor"), colour);
        QVERIFY(editor->isVisible());
        QVERIFY(editor->holdsKeyboard());
        QVERIFY(!menu.isVisible());
        QLineEdit* box = editor->Text1[1];
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("Cheese"));
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(groupsRow(st.t).value(QStringLiteral("Group02")).toString(), QStringLiteral("Cheese"));
        QCOMPARE(st.screen->groupButton(1)->caption(), QStringLiteral("Cheese"));
        QVERIFY(st.screen->isEnabled());
        QCOMPARE(st.screen->focusWidget(), static_cast<QWidget*>(st.screen->Text18));
    }


    // A group renamed in the editor keeps its items: they move to the new title in the
    // commit of the titles, so the renamed button shows them. Two groups that swap titles
    // swap their items; a title still on another button keeps its items there.
    void renamedGroupKeepsItsItems()
    {
        Station st;
        for (const auto& [name, group] : {std::pair{"Roll", "Bread"}, {"Loaf", "Bread"}, {"Cheddar", "Milk"},
                                          {"Apple", "Fruit"}, {"Pear", "Other"}})
            st.t.addItem({{QStringLiteral("Item"), QLatin1String(name)}, {QStringLiteral("Group"), QLatin1String(group)}});
        auto& editor = st.openEditor<GroupsColor>();
        for (auto [box, title] : {std::pair{0, "Bakery"}, {1, "Fruit"}, {20, "Milk"}}) {
            editor.Text1[size_t(box)]->setFocus();
            editor.Text1[size_t(box)]->selectAll();
            QTest::keyClicks(editor.Text1[size_t(box)], QLatin1String(title));
        }
        QTest::mouseClick(editor.Command1, Qt::LeftButton);

        const auto groupOf = [&st](const char* item) {
            return st.t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("\"Item\" = ?"), {QLatin1String(item)})
                .value(QStringLiteral("Group"))
                .toString();
        };
        QCOMPARE(groupOf("Roll"), QStringLiteral("Bakery"));
        QCOMPARE(groupOf("Loaf"), QStringLiteral("Bakery"));
        QCOMPARE(groupOf("Cheddar"), QStringLiteral("Fruit"));
        QCOMPARE(groupOf("Apple"), QStringLiteral("Milk"));
        QCOMPARE(groupOf("Pear"), QStringLiteral("Other"));
        QCOMPARE(st.screen->groupButton(0)->caption(), QStringLiteral("Bakery"));
        QTest::mouseClick(st.screen->groupButton(0), Qt::LeftButton);
        QStringList shown = shownItems(*st.screen);
        shown.sort();
        QCOMPARE(shown, (QStringList{QStringLiteral("Loaf"), QStringLiteral("Roll")}));
    }

    void titleOfAnotherButtonIsRefused_data()
    {
        QTest::addColumn<bool>("colour");
        QTest::addColumn<QString>("typed");
        QTest::newRow("colour editor") << true << "Milk";
        QTest::newRow("colour editor, other case") << true << "mILK";
        QTest::newRow("titles-only editor") << false << "Fruit";
    }

    // A group renamed to the title another button holds would merge the two groups for
    // good: OK refuses it with a message naming the title, stores nothing and gives the
    // box the keyboard. A title of its own then stores, and the items go with it.
    void titleOfAnotherButtonIsRefused()
    {
        QFETCH(bool, colour);
        QFETCH(QString, typed);
        Station st(colour);
        for (const auto& [name, group] : { std::pair { "Roll", "Bread" }, { "Cheddar", "Milk" }, { "Apple", "Fruit" } })
            st.t.addItem(
                { { QStringLiteral("Item"), QLatin1String(name) }, { QStringLiteral("Group"), QLatin1String(group) } });
        GroupsEditor* editor = colour ? static_cast<GroupsEditor*>(&st.openEditor<GroupsColor>())
                                      : static_cast<GroupsEditor*>(&st.openEditor<GroupsNoColor>());
        QLineEdit* box = editor->Text1[0];
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, typed);
        QTest::mouseClick(editor->Command1, Qt::LeftButton);
        QCOMPARE(st.t.dialogs().messageNumbers(), QList<int> { 2494 });
        QVERIFY(st.t.dialogs().calls.constFirst().message.text.contains(typed));
        QVERIFY(editor->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));
        QCOMPARE(groupsRow(st.t).value(QStringLiteral("Group01")).toString(), QStringLiteral("Bread"));
        const auto groupOf = [&st](const char* item) {
            return st.t
                .row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("\"Item\" = ?"),
                     { QLatin1String(item) })
                .value(QStringLiteral("Group"))
                .toString();
        };
        QCOMPARE(groupOf("Roll"), QStringLiteral("Bread"));

        st.t.dialogs().clear();
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("Bakery"));
        QTest::mouseClick(editor->Command1, Qt::LeftButton);
        QVERIFY(st.t.dialogs().messageNumbers().isEmpty());
        QCOMPARE(groupsRow(st.t).value(QStringLiteral("Group01")).toString(), QStringLiteral("Bakery"));
        QCOMPARE(groupOf("Roll"), QStringLiteral("Bakery"));
        QCOMPARE(groupOf("Cheddar"), QStringLiteral("Milk"));
        QCOMPARE(groupOf("Apple"), QStringLiteral("Fruit"));
        QCOMPARE(st.screen->groupButton(0)->caption(), QStringLiteral("Bakery"));
    }

    // A titled group with no colours stored is a button in the default colours, not black;
    // a title typed without a colour is stored with the default (100). The colour lists
    // show each colour beside its number.
    void noColourMeansTheDefaultColours()
    {
        Station st;
        writeGroups(st.t, {{QStringLiteral("Group04"), QStringLiteral("Jam")}}); // brought in without colours
        QVERIFY(LoadGroupTitles(st.t.app()));
        st.screen->MenuCaptionsModule1();
        QCOMPARE(st.screen->groupButton(3)->caption(), QStringLiteral("Jam"));
        const QColor face = st.screen->groupButton(3)->backColour();
        QVERIFY(face != QColor(0, 0, 0));
        QCOMPARE(face, ItemButtons::defaultBackColour(st.t.app()));
        auto& editor = st.openEditor<GroupsColor>();
        QCOMPARE(editor.Combo101[0]->itemText(12), QStringLiteral("12"));
        QCOMPARE(editor.Combo101[0]->itemData(12, Qt::DecorationRole).value<QColor>(), QColor(255, 0, 0));
        QCOMPARE(editor.Combo101[0]->itemData(16, Qt::DecorationRole).value<QColor>(), QColor(192, 192, 192)); // 100
        QCOMPARE(editor.Combo1[5]->itemData(1, Qt::DecorationRole).value<QColor>(), QColor(0, 0, 128));
        editor.Text1[2]->setFocus();
        QTest::keyClicks(editor.Text1[2], QStringLiteral("Wine"));
        QTest::mouseClick(editor.Command1, Qt::LeftButton);
        QCOMPARE(groupsRow(st.t).value(QStringLiteral("ButtonColor3")).toString(), QStringLiteral("100"));
        QCOMPARE(st.screen->groupButton(2)->caption(), QStringLiteral("Wine"));
        QCOMPARE(st.screen->groupButton(2)->backColour(), face);
        QVERIFY(st.screen->groupButton(2)->backColour() != QColor(0, 0, 0));
    }

    // Colours chosen in the combos paint the buttons; a group left without a title gets
    // button colour 100 (the default face) at OK while its text colour stays.
    void coloursAndUntitledGroups()
    {
        Station st;
        auto& editor = st.openEditor<GroupsColor>();
        editor.Combo1[1]->setEditText(QStringLiteral("12"));
        editor.Combo101[1]->setCurrentIndex(14); // "14": light yellow
        editor.Combo101[3]->setEditText(QStringLiteral("4")); // group 4 has no title
        editor.Combo1[3]->setEditText(QStringLiteral("9"));
        editor.Text1[4]->setText(QStringLiteral(" ")); // a blank title is a title
        editor.Combo101[4]->setEditText(QStringLiteral("2"));
        QTest::mouseClick(editor.Command1, Qt::LeftButton);

        const QVariantMap row = groupsRow(st.t);
        QCOMPARE(row.value(QStringLiteral("TextColor2")).toString(), QStringLiteral("12"));
        QCOMPARE(row.value(QStringLiteral("ButtonColor2")).toString(), QStringLiteral("14"));
        QCOMPARE(row.value(QStringLiteral("ButtonColor4")).toString(), QStringLiteral("100"));
        QCOMPARE(row.value(QStringLiteral("TextColor4")).toString(), QStringLiteral("9"));
        QCOMPARE(row.value(QStringLiteral("ButtonColor5")).toString(), QStringLiteral("2"));
        QCOMPARE(st.screen->groupButton(1)->textColour(), QColor(255, 0, 0));
        QCOMPARE(st.screen->groupButton(1)->backColour(), QColor(255, 255, 0));
        QCOMPARE(st.screen->groupButton(0)->backColour(), QColor(0, 0, 128));

        // The next opening shows 100 in light grey.
        auto& again = st.openEditor<GroupsColor>();
        QCOMPARE(again.Combo101[3]->currentText(), QStringLiteral("100"));
        QCOMPARE(background(again.Combo101[3]), QColor(192, 192, 192));
    }

    void paintingRules_data()
    {
        QTest::addColumn<bool>("buttonBox");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected"); // invalid: background unchanged
        QTest::newRow("text empty") << false << QString() << QColor(0, 0, 0);
        QTest::newRow("text 12") << false << QStringLiteral("12") << QColor(255, 0, 0);
        QTest::newRow("text 100") << false << QStringLiteral("100") << QColor();
        QTest::newRow("text 16") << false << QStringLiteral("16") << QColor();
        QTest::newRow("text -1") << false << QStringLiteral("-1") << QColor();
        QTest::newRow("text 2.5") << false << QStringLiteral("2.5") << QColor();
        QTest::newRow("text abc") << false << QStringLiteral("abc") << QColor(0, 0, 0);
        QTest::newRow("button empty") << true << QString() << QColor(192, 192, 192);
        QTest::newRow("button 100") << true << QStringLiteral("100") << QColor(192, 192, 192);
        QTest::newRow("button 3") << true << QStringLiteral("3") << QColor(0, 128, 128);
        QTest::newRow("button 16") << true << QStringLiteral("16") << QColor();
        QTest::newRow("button abc") << true << QStringLiteral("abc") << QColor(0, 0, 0);
    }
    // A colour box is painted from its text; a value outside the palette leaves the
    // background it had.
    void paintingRules()
    {
        QFETCH(bool, buttonBox);
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        Station st;
        auto& editor = st.openEditor<GroupsColor>();
        QComboBox* box = buttonBox ? editor.Combo101[5] : editor.Combo1[5];
        box->setEditText(QStringLiteral("6")); // olive to begin with
        QCOMPARE(background(box), QColor(128, 128, 0));
        box->setEditText(text);
        QCOMPARE(box->currentText(), text);
        QCOMPARE(background(box), expected.isValid() ? expected : QColor(128, 128, 0));
    }

    // Picking in one button-colour box repaints every button-colour box but no text-colour box.
    void pickRepaintsItsFamilyOnly()
    {
        Station st;
        auto& editor = st.openEditor<GroupsColor>();
        // Both families shown from the record: group 1 text 15 (white), button 1 (blue).
        QCOMPARE(background(editor.Combo1[0]), QColor(255, 255, 255));
        QCOMPARE(background(editor.Combo101[0]), QColor(0, 0, 128));
        QCOMPARE(background(editor.Combo1[7]), QColor(0, 0, 0));
        QCOMPARE(background(editor.Combo101[7]), QColor(192, 192, 192));
        editor.Combo101[2]->setCurrentIndex(12);
        QCOMPARE(background(editor.Combo101[2]), QColor(255, 0, 0));
        // Its number is written so that it reads on the red: black, not red on red.
        QCOMPARE(editor.Combo101[2]->lineEdit()->palette().color(QPalette::Text), QColor(Qt::black));
        editor.Combo101[2]->setCurrentIndex(1);
        QCOMPARE(background(editor.Combo101[2]), QColor(0, 0, 128));
        QCOMPARE(editor.Combo101[2]->lineEdit()->palette().color(QPalette::Text), QColor(Qt::white));
    }

    // The titles-only editor stores titles and leaves every colour as stored, also for a
    // group whose title is cleared; the plain screens show the titles on OK.
    void titlesOnlyEditor()
    {
        Station st(false);
        auto& editor = st.openEditor<GroupsNoColor>();
        QCOMPARE(editor.Text1[20]->text(), QStringLiteral("Fruit"));
        editor.Text1[1]->clear();
        editor.Text1[20]->setText(QStringLiteral("Veg"));
        QTest::mouseClick(editor.Command1, Qt::LeftButton);
        const QVariantMap row = groupsRow(st.t);
        QVERIFY(row.value(QStringLiteral("Group02")).toString().isEmpty());
        QCOMPARE(row.value(QStringLiteral("ButtonColor2")).toString(), QStringLiteral("2"));
        QCOMPARE(row.value(QStringLiteral("Group21")).toString(), QStringLiteral("Veg"));
        QCOMPARE(st.t.app().state().GroupTitles[20], QStringLiteral("Veg"));
        // The colour editor shows what this one stored.
        auto& colour = st.openEditor<GroupsColor>();
        QCOMPARE(colour.Text1[20]->text(), QStringLiteral("Veg"));
        QCOMPARE(colour.Combo101[1]->currentText(), QStringLiteral("2"));
    }

    // Page 2 of the touch screen gets the page-2 titles at OK.
    void secondPageCaptions()
    {
        Station st;
        st.screen->Command100_Click(); // to page 2
        QCOMPARE(st.screen->Command100->text(), QStringLiteral("&2"));
        auto& editor = st.openEditor<GroupsColor>();
        editor.Text1[21]->setText(QStringLiteral("Nuts"));
        QTest::mouseClick(editor.Command1, Qt::LeftButton);
        QCOMPARE(st.screen->groupButton(1)->caption(), QStringLiteral("Nuts"));
        QCOMPARE(st.screen->Command100->text(), QStringLiteral("&2"));
    }

    // A record that cannot be written is said so; the window stays with the typed title and
    // the touch screen keeps showing the stored titles.
    void storeFailureKeepsEverything()
    {
        Station st;
        auto& editor = st.openEditor<GroupsColor>();
        editor.Text1[0]->setText(QStringLiteral("Cakes"));
        const RefusedWrite refused(st.t.dbOf(DataFile::Stock, QStringLiteral("Groups")), QStringLiteral("Groups"),
                                   QStringLiteral("UPDATE"));
        st.t.dialogs().clear();
        // The store refuses the write; the editor tells the user with message 2420.
        const qvtest::ExpectedDrops drops{"GroupsEditor::storeRecord"};
        QTest::mouseClick(editor.Command1, Qt::LeftButton);
        QCOMPARE(st.t.dialogs().messageNumbers(), QList<int>{2420});
        QVERIFY(editor.isVisible());
        QCOMPARE(editor.Text1[0]->text(), QStringLiteral("Cakes"));
        QCOMPARE(st.t.app().state().GroupTitles[0], QStringLiteral("Bread"));
        QCOMPARE(st.screen->groupButton(0)->caption(), QStringLiteral("Bread"));
        QCOMPARE(groupsRow(st.t).value(QStringLiteral("Group01")).toString(), QStringLiteral("Bread"));
    }

    // Both editors fit a 1024 x 768 screen, titles accept 50 characters, and the close box
    // is OK.
    void sizeLimitsAndCloseBox()
    {
        Station st;
        auto& editor = st.openEditor<GroupsColor>();
        QVERIFY(editor.width() <= 1024 && editor.height() <= 768);
        for (QWidget* w : editor.findChildren<QWidget*>()) {
            if (w->isVisibleTo(&editor) && w->parentWidget() == &editor)
                QVERIFY2(QRect(QPoint(0, 0), editor.size()).contains(w->geometry()), qPrintable(w->objectName()));
        }
        editor.Text1[0]->setText(QString(60, QLatin1Char('x')));
        QCOMPARE(editor.Text1[0]->text().size(), 50);
        closeBox(editor);
        QCOMPARE(groupsRow(st.t).value(QStringLiteral("Group01")).toString(), QString(50, QLatin1Char('x')));
        QCOMPARE(st.screen->groupButton(0)->caption(), QString(50, QLatin1Char('x')));

        auto& plain = st.openEditor<GroupsNoColor>();
        QVERIFY(plain.width() <= 1024 && plain.height() <= 768);
    }
};

QV_TEST(GroupsEditorTest)
#include "GroupsEditorTest.moc"
