#include "shell/Form14.h"
#include "shell/Form3.h"
#include "shell/Form7.h"
#include "core/HelpTooltips.h"
#include "core/data/App.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "platform/Database.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTest>

using namespace qv;
using qvtest::TestApp;

namespace {

void prepare(App& app)
{
    app.language().setText(1432, QStringLiteral("Update the stock of"));
    app.language().setText(1433, QStringLiteral("from the files."));
    app.language().setText(1454, QStringLiteral("Switches Auto and Man."));
    // The till program's start, which keeps the texts set and takes its name as the title.
    qvtest::startAsTheProgram(app, QStringLiteral("Quorva"));
}

void pointerEnters(QWidget* w)
{
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(w, &enter);
}

} // namespace

class HelpTooltipsTest : public QObject
{
    Q_OBJECT

private slots:
    void variants_data()
    {
        QTest::addColumn<int>("kind"); // 0 text, 1 text + title, 2 text + title + text
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("text") << 0 << QStringLiteral("Switches Auto and Man.");
        QTest::newRow("text, blank, title") << 1 << QStringLiteral("Update the stock of Quorva");
        QTest::newRow("text, blank, title, blank, text")
            << 2 << QStringLiteral("Update the stock of Quorva from the files.");
    }

    // The three forms of a help text, set as the pointer enters the control.
    void variants()
    {
        QFETCH(int, kind);
        QFETCH(QString, tooltip);
        TestApp t;
        prepare(t.app());
        qvtest::switchTooltips(t.app(), true);
        QWidget window;
        auto* button = new QPushButton(QStringLiteral("Update"), &window);
        HelpTooltips help(t.app());
        if (kind == 0)
            help.add(button, 1454);
        else if (kind == 1)
            help.addWithTitle(button, 1432);
        else
            help.addWithTitle(button, 1432, 1433);
        QCOMPARE(help.helpText(button), tooltip);
        pointerEnters(button);
        QCOMPARE(button->toolTip(), tooltip);
    }

    // Turned off, the pointer changes nothing: the design tooltip, and later the help
    // text set while tooltips were on, stay.
    void onAndOff()
    {
        TestApp t;
        prepare(t.app());
        QWidget window;
        auto* button = new QPushButton(QStringLiteral("Auto"), &window);
        button->setToolTip(QStringLiteral("design tip"));
        auto* other = new QPushButton(QStringLiteral("Other"), &window);
        HelpTooltips help(t.app());
        help.add(button, 1454);

        qvtest::switchTooltips(t.app(), false);
        pointerEnters(button);
        QCOMPARE(button->toolTip(), QStringLiteral("design tip"));
        QVERIFY(!help.MouseOver(button));

        qvtest::switchTooltips(t.app(), true);
        pointerEnters(button);
        QCOMPARE(button->toolTip(), QStringLiteral("Switches Auto and Man."));
        pointerEnters(other); // a control not added is left alone
        QVERIFY(other->toolTip().isEmpty());

        t.app().language().setText(1454, QStringLiteral("changed text"));
        qvtest::switchTooltips(t.app(), false);
        pointerEnters(button);
        QCOMPARE(button->toolTip(), QStringLiteral("Switches Auto and Man."));
    }

    // The tooltip event itself also sets the text first, so the shown tip is the help text
    // even when the pointer was already over the control when tooltips were turned on.
    void tooltipEventSetsFirst()
    {
        TestApp t;
        prepare(t.app());
        qvtest::switchTooltips(t.app(), true);
        QWidget window;
        auto* button = new QPushButton(&window);
        HelpTooltips help(t.app());
        help.add(button, 1454);
        QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &tip);
        QCOMPARE(button->toolTip(), QStringLiteral("Switches Auto and Man."));
    }

    // A label that answers a click: the pointer alone does not set it, the click does.
    void clickTrigger()
    {
        TestApp t;
        prepare(t.app());
        qvtest::switchTooltips(t.app(), true);
        QWidget window;
        window.resize(200, 100);
        auto* label = new QLabel(QStringLiteral("Label"), &window);
        label->resize(100, 30);
        HelpTooltips help(t.app());
        help.addWithTitle(label, 1432, HelpTooltips::Trigger::Click);
        window.show();
        pointerEnters(label);
        QVERIFY(label->toolTip().isEmpty());
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(label->toolTip(), QStringLiteral("Update the stock of Quorva"));
    }

    // Over a grid the pointer is over its viewport; the grid gets the tooltip. A control
    // that goes away is forgotten.
    // The "Allow Tooltips" setting turns help tooltips on from the start: the start-up
    // loads the Main Menu for the price level, and the menu's box is bound to the setting.
    void allowTooltipsSettingTurnsThemOn_data()
    {
        QTest::addColumn<int>("stored");
        QTest::newRow("allowed") << 1;
        QTest::newRow("not allowed") << 0;
    }

    void allowTooltipsSettingTurnsThemOn()
    {
        QFETCH(int, stored);
        TestApp t;
        t.installLanguageFiles();
        t.dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"YN2\" = ?"), {stored});
        Form3& startUp = qvtest::showStartUp(t.app());
        startUp.Command1_Click();
        qvtest::chooseTheShopsData(startUp);
        QCOMPARE(t.app().state().TooltipsAllowed, qint16(stored));

        // The transaction manager in front of the sale screen: the pointer over New.
        Form7* manager = t.app().loadedForm<Form7>();
        QVERIFY(manager && manager->isVisible());
        manager->Command4->setToolTip(QString());
        pointerEnters(manager->Command4);
        QCOMPARE(manager->Command4->toolTip(), stored ? t.app().text(1544) : QString());
        QVERIFY(!t.app().text(1544).isEmpty());

        // Loading the Main Menu later reads the box again.
        qvtest::switchTooltips(t.app(), false);
        t.app().form<Form14>();
        QCOMPARE(t.app().state().TooltipsAllowed, qint16(stored));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void gridViewportAndDestroyed()
    {
        TestApp t;
        prepare(t.app());
        qvtest::switchTooltips(t.app(), true);
        QWidget window;
        auto* grid = new QTableView(&window);
        HelpTooltips help(t.app());
        help.add(grid, 1454);
        pointerEnters(grid->viewport());
        QCOMPARE(grid->toolTip(), QStringLiteral("Switches Auto and Man."));
        QVERIFY(help.contains(grid));
        delete grid;
        QVERIFY(!help.contains(grid));
    }
};

QV_TEST(HelpTooltipsTest)
#include "HelpTooltipsTest.moc"
