#include "core/ScreenScaling.h"
#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "platform/Form.h"
#include "sale/items/Form55.h"
#include "sale/items/SaleFixture.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/TouchWindowFixture.h"
#include "shell/Form7.h"
#include "support/GuidedHelp.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace qv;
using qvtest::TestApp;

namespace {

// A host window of the design size (9600 x 7200 twips) holding a panel.
struct Host
{
    QWidget window;
    WizardPanel* panel;

    Host(App& app, WizardPanelOptions options = {})
    {
        Form::setTwipGeometry(&window, 0, 0, 9600, 7200);
        panel = new WizardPanel(app, &window, std::move(options));
        panel->place(0, 3600);
        window.show();
    }
};

// The station's screen `width` pixels across, as the start-up window measures it when it
// scales itself: the windows take the factor width / 640.
void measureScreen(App& app, int width)
{
    QWidget startUpWindow;
    ScaleFormToScreen(app, startUpWindow, QSize(width, width * 3 / 4));
}

// Topics and texts of a small window: it serves topics 1601 and 1602, has a text for 1601
// and for 1602 at step 2 only, and does not serve 1605.
void prepareTexts(App& app)
{
    const std::pair<int, const char*> texts[] = {
        {1601, "Making a sale"}, {1602, "Log in"}, {1605, "Backups"}, {1606, "Reports"},
        {1700, "First step."},   {1701, "Second step."}, {1702, "After the price computer."}};
    for (const auto& [n, text] : texts)
        app.language().setText(n, QString::fromUtf8(text));
}

// Distinct texts for the wizard topics 1601 to 1651 and the step texts of the sale windows.
void prepareTopics(App& app)
{
    for (int n = 1601; n <= 1651; ++n)
        app.language().setText(n, QStringLiteral("Topic %1").arg(n));
    for (int n : {1746, 1747, 1748, 1749, 1750, 1751, 1752, 1753, 1754, 1755, 1756, 1757, 1758, 1884, 1885, 1886, 1887})
        app.language().setText(n, QStringLiteral("T%1").arg(n));
}

std::optional<QString> sampleStepText(App& app, const QString& topic, int step)
{
    if (topic == app.text(1601))
        return wizardParagraphs(app, {1700, 1701});
    if (topic == app.text(1602) && step == 2)
        return app.text(1702);
    return std::nullopt;
}

// How the operator starts the guided help at the transaction manager before its OK.
enum HelpStart {
    Chosen,        // the topic chosen from the list and Next
    QuitOnManager, // chosen and Next, then Quit on the manager's own panel
};

void startGuidedHelpAtManager(TestApp& t, int topic, HelpStart how)
{
    qvtest::startGuidedHelp(t, topic);
    if (how == QuitOnManager)
        QTest::mouseClick(t.app().form<Form7>().Frame1000->Command1001, Qt::LeftButton);
}

} // namespace

class WizardPanelTest : public QObject
{
    Q_OBJECT

private slots:
    void sizeToggle_data()
    {
        QTest::addColumn<int>("screenWidth"); // pixels: the factor s is the width / 640
        QTest::addColumn<float>("startWidth");
        QTest::addColumn<float>("width");
        QTest::addColumn<float>("height");
        QTest::newRow("s 1: small grows") << 640 << 735.0f << 2775.0f << 1815.0f;
        QTest::newRow("s 1: large shrinks") << 640 << 2775.0f << 735.0f << 855.0f;
        QTest::newRow("s 1: any other width shrinks") << 640 << 1000.0f << 735.0f << 855.0f;
        QTest::newRow("s 1.5: small grows") << 960 << 1102.5f << 4162.5f << 2722.5f;
        QTest::newRow("s 1.5: unscaled small shrinks") << 960 << 735.0f << 1102.5f << 1282.5f;
        QTest::newRow("s 1.5: large shrinks") << 960 << 4162.5f << 1102.5f << 1282.5f;
        // A factor taken from the screen in single precision: the product is compared as
        // a single, so the small width it set itself is recognised.
        const float s16 = 1.6f;
        QTest::newRow("s 1.6: small grows") << 1024 << 735.0f * s16 << 2775.0f * s16 << 1815.0f * s16;
        QTest::newRow("s 1.6: large shrinks") << 1024 << 2775.0f * s16 << 735.0f * s16 << 855.0f * s16;
    }

    // The size picture compares the width with 735 x s in single precision: equal grows
    // the panel to 2775 x 1815 (x s), anything else shrinks it to 735 x 855 (x s).
    void sizeToggle()
    {
        QFETCH(int, screenWidth);
        QFETCH(float, startWidth);
        QFETCH(float, width);
        QFETCH(float, height);
        TestApp t;
        measureScreen(t.app(), screenWidth);
        Host h(t.app());
        h.panel->setTwipSize(startWidth, 1000);
        QTest::mouseClick(h.panel->Image1000, Qt::LeftButton);
        QCOMPARE(h.panel->twipWidth(), width);
        QCOMPARE(h.panel->twipHeight(), height);
        QCOMPARE(h.panel->width(), Form::twipsToPixels(width));
        QCOMPARE(h.panel->height(), Form::twipsToPixels(height));
        QCOMPARE(h.panel->Image1000->toolTip(), QStringLiteral("Click Wizard to resize"));
    }

    // At a factor that does not give whole pixels the panel still toggles back and forth:
    // the size it set itself is kept exactly, not read back from rounded pixels. A width
    // set from outside in pixels (the window's scaling) counts as another width.
    void sizeToggleKeepsExactTwips()
    {
        TestApp t;
        measureScreen(t.app(), 960);
        Host h(t.app());
        h.panel->resize(74, 86); // 735 x 1.5 scaled in pixels: 1110 twips, not 1102.5
        QCOMPARE(h.panel->twipWidth(), 1110.0f);
        h.panel->Image1000_Click();
        QCOMPARE(h.panel->twipWidth(), 1102.5f);
        h.panel->Image1000_Click();
        QCOMPARE(h.panel->twipWidth(), 4162.5f);
        h.panel->Image1000_Click();
        QCOMPARE(h.panel->twipWidth(), 1102.5f);
        QCOMPARE(h.panel->twipHeight(), 1282.5f);
    }

    void slide_data()
    {
        QTest::addColumn<bool>("right");
        QTest::addColumn<float>("startLeft");
        QTest::addColumn<QList<float>>("steps");
        QTest::addColumn<float>("finalLeft");
        // Host 9600 wide, panel 2775 wide: the right edge is at left 6825.
        QTest::newRow("> from 0") << true << 0.0f
                                  << QList<float>{500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500, 5000,
                                                  5500, 6000, 6500, 7000}
                                  << 6825.0f;
        QTest::newRow("> at the edge only aligns") << true << 6825.0f << QList<float>{} << 6825.0f;
        QTest::newRow("> past the edge only aligns") << true << 7300.0f << QList<float>{} << 6825.0f;
        QTest::newRow("> one step short") << true << 6400.0f << QList<float>{6900} << 6825.0f;
        QTest::newRow("< at 0 does nothing") << false << 0.0f << QList<float>{} << 0.0f;
        QTest::newRow("< from 1200") << false << 1200.0f << QList<float>{700, 200, -300} << 0.0f;
        QTest::newRow("< from the right edge") << false << 6825.0f
                                               << QList<float>{6325, 5825, 5325, 4825, 4325, 3825, 3325, 2825,
                                                               2325, 1825, 1325, 825, 325, -175}
                                               << 0.0f;
    }

    // The arrows move the panel in 500-twip steps, each one shown, and end exactly at the edge.
    void slide()
    {
        QFETCH(bool, right);
        QFETCH(float, startLeft);
        QFETCH(QList<float>, steps);
        QFETCH(float, finalLeft);
        TestApp t;
        Host h(t.app());
        h.panel->setTwipLeft(startLeft);
        QList<float> seen;
        QObject::connect(h.panel, &WizardPanel::slideStepped, h.panel, [&](float left) {
            seen << left;
            QCOMPARE(h.panel->x(), Form::twipsToPixels(left)); // the step is on screen
        });
        QTest::mouseClick(right ? h.panel->Command1002 : h.panel->Command1003, Qt::LeftButton);
        QCOMPARE(seen, steps);
        QCOMPARE(h.panel->twipLeft(), finalLeft);
        QCOMPARE(h.panel->x(), Form::twipsToPixels(finalLeft));
        QCOMPARE(h.panel->twipTop(), 3600.0f);
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("hideVisible");
        QTest::addColumn<qint16>("hideActive");
        QTest::addColumn<bool>("quitVisible");
        QTest::addColumn<qint16>("quitActive");
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("common") << "common" << false << qint16(1) << false << qint16(0) << QStringList{};
        QTest::newRow("between-sales window") << "form7" << false << qint16(1) << false << qint16(0)
                                              << QStringList{"focus OK", "start image"};
        QTest::newRow("Hide ends the wizard") << "hideEnds" << false << qint16(0) << false << qint16(0)
                                              << QStringList{};
        QTest::newRow("Quit only hides, no Hide") << "quitHides" << true << qint16(1) << false << qint16(1)
                                                  << QStringList{};
        QTest::newRow("no handlers") << "none" << true << qint16(1) << true << qint16(1) << QStringList{};
    }

    // Hide and Quit on a shown panel of a running wizard, with each window's differences.
    void buttons()
    {
        QFETCH(QString, variant);
        QFETCH(bool, hideVisible);
        QFETCH(qint16, hideActive);
        QFETCH(bool, quitVisible);
        QFETCH(qint16, quitActive);
        QFETCH(QStringList, extra);
        TestApp t;
        QStringList ran;
        WizardPanelOptions o;
        if (variant == QLatin1String("form7")) {
            o.afterHide = [&] { ran << QStringLiteral("focus OK"); };
            o.afterQuit = [&] { ran << QStringLiteral("start image"); };
        } else if (variant == QLatin1String("hideEnds")) {
            o.hideEndsWizard = true;
        } else if (variant == QLatin1String("quitHides")) {
            o.quitEndsWizard = false;
            o.hideHandler = false;
        } else if (variant == QLatin1String("none")) {
            o.handlers = false;
        }
        // The help runs as the operator starts it: a topic chosen at the transaction manager.
        qvtest::startAsTheShop(t.app());
        Host h(t.app(), o);
        RuntimeState& s = t.app().state();

        qvtest::startGuidedHelp(t, 1601);
        QCOMPARE(s.WizardActive, qint16(1));
        h.panel->show();
        QTest::mouseClick(h.panel->Command1000, Qt::LeftButton);
        QCOMPARE(h.panel->isVisible(), hideVisible);
        QCOMPARE(s.WizardActive, hideActive);

        // Started again for Quit (a topic still running is quit at the manager first).
        qvtest::startGuidedHelp(t, 1601);
        QCOMPARE(s.WizardActive, qint16(1));
        h.panel->show();
        QTest::mouseClick(h.panel->Command1001, Qt::LeftButton);
        QCOMPARE(h.panel->isVisible(), quitVisible);
        QCOMPARE(s.WizardActive, quitActive);
        QCOMPARE(ran, extra);

        if (variant == QLatin1String("none")) {
            const float width = h.panel->twipWidth();
            h.panel->Image1000_Click();
            h.panel->Command1002_Click();
            QCOMPARE(h.panel->twipWidth(), width);
            QCOMPARE(h.panel->twipLeft(), 0.0f);
        }
    }

    void sizePictureOff()
    {
        TestApp t;
        WizardPanelOptions o;
        o.sizeToggle = false;
        Host h(t.app(), o);
        h.panel->Image1000_Click();
        QCOMPARE(h.panel->twipWidth(), WizardPanel::LargeWidth);
        QCOMPARE(h.panel->twipHeight(), WizardPanel::LargeHeight);
    }

    void show_data()
    {
        QTest::addColumn<int>("topic"); // language text number; 0: no topic chosen
        QTest::addColumn<int>("step");
        QTest::addColumn<qint16>("active");
        QTest::addColumn<bool>("visibleBefore");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<qint16>("activeAfter");
        QTest::addColumn<QString>("text");
        const QString before = QStringLiteral("earlier text");
        QTest::newRow("served topic with text") << 1601 << 1 << qint16(1) << false << true << true << qint16(1)
                                                << QStringLiteral("First step.\n\nSecond step.");
        QTest::newRow("text by step") << 1602 << 2 << qint16(1) << false << true << true << qint16(1)
                                      << QStringLiteral("After the price computer.");
        QTest::newRow("no text for the step keeps the text")
            << 1602 << 1 << qint16(1) << false << true << true << qint16(1) << before;
        QTest::newRow("served topic without text keeps the text")
            << 1606 << 1 << qint16(1) << false << true << true << qint16(1) << before;
        QTest::newRow("topic not served ends the wizard")
            << 1605 << 1 << qint16(1) << true << false << false << qint16(0) << before;
        QTest::newRow("topic not served, wizard already ended, panel hidden")
            << 1605 << 1 << qint16(0) << true << false << false << qint16(0) << before;
        QTest::newRow("wizard not running: a hidden panel stays hidden")
            << 1601 << 1 << qint16(0) << false << false << false << qint16(0) << before;
        QTest::newRow("wizard not running: a shown panel stays shown")
            << 1601 << 1 << qint16(0) << true << false << true << qint16(0) << before;
        QTest::newRow("no topic chosen is no unserved topic")
            << 0 << 1 << qint16(0) << true << false << true << qint16(0) << before;
    }

    // The common shape of ShowWizardPanel.
    void show()
    {
        QFETCH(int, topic);
        QFETCH(int, step);
        QFETCH(qint16, active);
        QFETCH(bool, visibleBefore);
        QFETCH(bool, filled);
        QFETCH(bool, visible);
        QFETCH(qint16, activeAfter);
        QFETCH(QString, text);
        TestApp t;
        App& a = t.app();
        prepareTexts(a);
        // A text the language table lacks is empty; an empty topic must not match it.
        a.language().setText(1699, QString());
        Host h(a);
        h.panel->setStepText(QStringLiteral("earlier text"));
        h.panel->setCaption(QStringLiteral("earlier caption"));
        h.panel->setVisible(visibleBefore);
        RuntimeState& s = a.state();
        // The topic, step and running flag are the inputs the panel function is given,
        // some (a topic the language lacks) beyond what any road produces.
        s.WizardTopic = topic ? a.text(topic) : QString();
        s.WizardStep = qint16(step);
        s.WizardActive = active;
        const bool ran = ShowWizardPanel(a, *h.panel, QList<int>{1605, 1699},
                                         [&a](const QString& tp, int st) { return sampleStepText(a, tp, st); });
        QCOMPARE(ran, filled);
        QCOMPARE(h.panel->isVisible(), visible);
        QCOMPARE(s.WizardActive, activeAfter);
        QCOMPARE(h.panel->stepText(), text);
        QCOMPARE(h.panel->caption(), filled ? s.WizardTopic : QStringLiteral("earlier caption"));
    }

    void stepFontSize_data()
    {
        QTest::addColumn<int>("screenWidth"); // pixels: the factor is the width / 640
        QTest::addColumn<int>("size");        // 0: the design size stays
        QTest::newRow("below 1") << 512 << 0;
        QTest::newRow("exactly 1") << 640 << 0;
        QTest::newRow("1.2") << 768 << 9;
        QTest::newRow("1.3 itself") << 832 << 9;
        QTest::newRow("1.5") << 960 << 8;
        QTest::newRow("1.9 itself") << 1216 << 8;
        QTest::newRow("2") << 1280 << 7;
    }

    // The step text's size follows the screen factor as ShowWizardPanel runs.
    void stepFontSize()
    {
        QFETCH(int, screenWidth);
        QFETCH(int, size);
        TestApp t;
        App& a = t.app();
        prepareTexts(a);
        qvtest::startAsTheShop(a);
        // Started at the manager, whose loading measures this computer's screen: the screen
        // of the row is measured after it.
        qvtest::startGuidedHelp(t, 1601);
        Host h(a);
        QFont design = h.panel->Text1000->font();
        design.setPointSize(13);
        h.panel->Text1000->setFont(design);
        measureScreen(a, screenWidth);
        QVERIFY(ShowWizardPanel(a, *h.panel, QList<int>{}, {}));
        QCOMPARE(h.panel->Text1000->font().pointSize(), size ? size : 13);
    }

    void touchScreen_data()
    {
        QTest::addColumn<int>("topic");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("lineSold");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<qint16>("activeAfter");
        QTest::addColumn<QString>("text");
        QTest::newRow("log-in topic at step 1: four paragraphs, the third joined")
            << 1602 << int(Chosen) << false << true << qint16(1)
            << QStringLiteral("T1751\n\nT1752\n\nT1753T1754\n\nT1750");
        QTest::newRow("log-in topic at step 2, after a line on the Price Computer")
            << 1602 << int(Chosen) << true << true << qint16(1) << QStringLiteral("T1755\n\nT1756");
        QTest::newRow("back-office topic") << 1610 << int(Chosen) << false << true << qint16(1)
                                           << QStringLiteral("T1757");
        QTest::newRow("topic 1604 ends the wizard here") << 1604 << int(Chosen) << false << false << qint16(0)
                                                         << QString();
        QTest::newRow("wizard quit on the manager: the topic stays, the panel does not")
            << 1602 << int(QuitOnManager) << false << false << qint16(0) << QString();
    }

    // The colour touch screen carries the panel and fills it as it activates; its arrows
    // slide it across the whole window.
    void touchScreen()
    {
        QFETCH(int, topic);
        QFETCH(int, start);
        QFETCH(bool, lineSold);
        QFETCH(bool, shown);
        QFETCH(qint16, activeAfter);
        QFETCH(QString, text);
        TestApp t;
        touchwin::prepare(t);
        touchwin::storeAutoReturn(t);
        App& a = t.app();
        prepareTopics(a);
        Touch2& screen = touchwin::open<Touch2>(t);
        salefixture::throughManager(t, [&](Form7&) { startGuidedHelpAtManager(t, topic, HelpStart(start)); });
        if (lineSold) {
            salefixture::handOver(t, QStringLiteral("Widget"));
            Form55* pc = a.loadedForm<Form55>();
            QVERIFY(pc && pc->isVisible());
            QTest::mouseClick(pc->Image1, Qt::LeftButton);
            QVERIFY(!pc->isVisible());
            QVERIFY(screen.isActiveWindow());
        }
        const RuntimeState& s = a.state();
        auto* panel = qobject_cast<WizardPanel*>(screen.Frame1000);
        QVERIFY(panel);
        QCOMPARE(panel->isVisible(), shown);
        QCOMPARE(s.WizardActive, activeAfter);
        QCOMPARE(panel->stepText(), text);
        if (!shown)
            return;
        QCOMPARE(panel->caption(), a.text(topic));
        QTest::mouseClick(panel->Command1002, Qt::LeftButton);
        QCOMPARE(panel->x() + panel->width(), screen.width());
        QTest::mouseClick(panel->Command1003, Qt::LeftButton);
        QCOMPARE(panel->x(), 0);
        QTest::mouseClick(panel->Command1001, Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        QCOMPARE(s.WizardActive, qint16(0));
    }

    void priceComputer_data()
    {
        QTest::addColumn<int>("topic");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<qint16>("activeAfter");
        QTest::addColumn<qint16>("stepAfter");
        QTest::addColumn<bool>("filled");
        QTest::newRow("log-in topic shows the panel")
            << 1602 << int(Chosen) << true << qint16(1) << qint16(2) << true;
        QTest::newRow("sale topic fills it unseen") << 1601 << int(Chosen) << false << qint16(1) << qint16(2) << true;
        QTest::newRow("back-office topic ends the wizard")
            << 1610 << int(Chosen) << false << qint16(0) << qint16(1) << false;
        QTest::newRow("topic 1632, ended by the sale screen, stays ended")
            << 1632 << int(Chosen) << false << qint16(0) << qint16(1) << false;
        QTest::newRow("wizard quit on the manager")
            << 1602 << int(QuitOnManager) << false << qint16(0) << qint16(1) << false;
    }

    // The Price Computer's panel as a line opens: the step texts of the line and step 2,
    // shown only for the log-in topic. Leaving the window takes the panel with it.
    void priceComputer()
    {
        QFETCH(int, topic);
        QFETCH(int, start);
        QFETCH(bool, shown);
        QFETCH(qint16, activeAfter);
        QFETCH(qint16, stepAfter);
        QFETCH(bool, filled);
        TestApp t;
        salefixture::prepare(t);
        App& a = t.app();
        prepareTopics(a);
        salefixture::throughManager(t, [&](Form7&) { startGuidedHelpAtManager(t, topic, HelpStart(start)); });
        const RuntimeState& s = a.state();
        QCOMPARE(s.WizardStep, qint16(1));
        salefixture::handOver(t, QStringLiteral("Widget"));
        Form55* pc = a.loadedForm<Form55>();
        QVERIFY(pc && pc->isVisible());
        QCOMPARE(pc->Frame1000->isVisible(), shown);
        QCOMPARE(s.WizardActive, activeAfter);
        QCOMPARE(s.WizardStep, stepAfter);
        QCOMPARE(pc->Frame1000->stepText(),
                 filled ? QStringLiteral("T1884\n\nT1885\n\nT1886\n\nT1887") : QString());
        QCOMPARE(pc->Frame1000->caption(), filled ? a.text(topic) : QString());
        pc->PriceComputerBack();
        QVERIFY(pc->Frame1000->isHidden());
    }
};

QV_TEST(WizardPanelTest)
#include "WizardPanelTest.moc"
