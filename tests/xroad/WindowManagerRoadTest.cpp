// The program's windows as a shop's desktop treats them: a window manager (openbox on the
// test's X server, the bottom of the screen kept for a task bar) frames, places, stacks and
// focuses them itself, where the bare server leaves each as the program puts it. A window
// that opens must come up in front of the one it was opened from and take the keyboard,
// and every control of it must lie where the operator can reach it, out from under the
// task bar.

#include "XDisplay.h"
#include "inventory/DemoShop.h"
#include "labelwriter/LabelWindows.h"
#include "labelwriter/LabelWriterStart.h"
#include "labelwriter/QVBarcodeMain.h"
#include "registers/Form11.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <utility>
#include <QTest>

using namespace qv;
using xroad::waitFor;

namespace {

// Whether `window` is what the operator meets: in front of every other window of the
// program, Qt's active window, and the window the X server gives the keyboard.
QString notInFront(QWidget* window)
{
    QString fault = xroad::frontFault(window);
    if (fault.isEmpty() && QApplication::activeWindow() != window)
        fault = xroad::nameOf(window) + QStringLiteral(" is not the active window: ")
                + xroad::nameOf(QApplication::activeWindow()) + QStringLiteral(" is");
    if (fault.isEmpty() && xroad::windowOf(xroad::focusTopLevel()) != window)
        fault = xroad::whereTheKeyboardIs();
    return fault;
}

// The visible controls of `window` that the screen's work area (the screen less the task
// bar) does not hold whole, and the window's frame when it does not.
QStringList outOfReach(QWidget& window)
{
    const QRect room = window.screen()->availableGeometry();
    QStringList out;
    if (!room.contains(window.frameGeometry()))
        out << QStringLiteral("the window's frame %1,%2 %3x%4")
                   .arg(window.frameGeometry().x())
                   .arg(window.frameGeometry().y())
                   .arg(window.frameGeometry().width())
                   .arg(window.frameGeometry().height());
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) || !w->isVisible())
            continue;
        const QRect onScreen(w->mapToGlobal(QPoint(0, 0)), w->size());
        if (!room.contains(onScreen))
            out << QStringLiteral("%1 at %2,%3 %4x%5")
                       .arg(w->objectName())
                       .arg(onScreen.x())
                       .arg(onScreen.y())
                       .arg(onScreen.width())
                       .arg(onScreen.height());
    }
    return out;
}

// A control of `window` that the screen shows clear of `covered`.
QWidget* outside(QWidget& window, const QRect& covered)
{
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || !w->isVisible() || w->width() < 20 || w->height() < 12)
            continue;
        const QRect onScreen(w->mapToGlobal(QPoint(0, 0)), w->size());
        if (!onScreen.intersects(covered) && window.screen()->availableGeometry().contains(onScreen))
            return w;
    }
    return nullptr;
}

} // namespace

class WindowManagerRoadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (const char* why = xroad::whyNotOnX())
            QSKIP(why);
        if (!qEnvironmentVariableIsSet("QV_XROAD_WINDOW_MANAGER"))
            QSKIP("this road runs under a window manager (its test script starts one when QV_XROAD_WINDOW_MANAGER is set)");
        // The work area leaves the task bar's room.
        const QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen->availableGeometry().height() < screen->geometry().height());
    }

    // The label writer's Settings, opened on its main window by a click on "Allow Links?"
    // and, the links allowed by their OK, again by Settings, come up in front of it and
    // hold the keyboard: the keys typed through the server (Alt+O, OK; Alt+C, Cancel)
    // reach them, and the main window has the keyboard again afterwards.
    void labelWriterSettingsComeUpInFront()
    {
        qvtest::TestApp t;
        QVERIFY(fillDemoShop(t.app()));
        startLabelWriter(t.app());
        QVBarcodeMain* main = t.app().loadedForm<QVBarcodeMain>();
        QVERIFY(main);
        QVERIFY2(waitFor([&] { return notInFront(main).isEmpty(); }), qPrintable(notInFront(main)));
        QVERIFY(!main->Command3->isEnabled());
        const std::pair<QAbstractButton*, const char*> presses[]
            = {{main->Check28, "alt+o"}, {main->Command3, "alt+o"}, {main->Command3, "alt+c"}};
        int k = 0;
        for (const auto& [press, answer] : presses) {
            const QString step = press->text().remove(QLatin1Char('&'));
            QVERIFY2(press->isEnabled(), qPrintable(step));
            QVERIFY(xroad::click(press, press->rect().center() + QPoint(3 * k++, 0)));
            LabelSettingsWindow* settings = t.app().loadedForm<LabelSettingsWindow>();
            QVERIFY2(settings && settings->isVisible(), qPrintable(step));
            QVERIFY2(waitFor([&] { return notInFront(settings).isEmpty(); }),
                     qPrintable(QStringLiteral("%1: %2").arg(step, notInFront(settings))));
            xroad::keyboardChecked(QStringLiteral("the Settings from %1").arg(step));
            // A click on the main window beside them, which waits for them, leaves them in
            // front with the keyboard.
            QWidget* beside = outside(*main, settings->frameGeometry());
            QVERIFY(beside);
            QVERIFY(xroad::click(beside, beside->rect().center() + QPoint(3 * k++, 0)));
            QVERIFY2(waitFor([&] { return notInFront(settings).isEmpty(); }),
                     qPrintable(QStringLiteral("%1, after a click on %2 of the main window: %3")
                                    .arg(step, beside->objectName(), notInFront(settings))));
            xroad::keyboardChecked(QStringLiteral("the Settings from %1, after a click on the main window").arg(step));
            QVERIFY(xroad::key(QLatin1String(answer)));
            QVERIFY2(waitFor([&] { return !settings->isVisible(); }),
                     qPrintable(QStringLiteral("%1: %2 did not reach the Settings").arg(step, QLatin1String(answer))));
            QVERIFY2(waitFor([&] { return main->isEnabled() && notInFront(main).isEmpty(); }),
                     qPrintable(QStringLiteral("%1: %2").arg(step, notInFront(main))));
            xroad::keyboardChecked(QStringLiteral("back from the Settings opened by %1").arg(step));
        }
        main->hide();
    }

    // The Customer Register lies whole in the room the task bar leaves, its frame and
    // title bar too: every control can be reached.
    void customerRegisterLiesWithinReach()
    {
        qvtest::TestApp t;
        Form11& f = t.app().form<Form11>();
        t.app().show(f);
        QVERIFY2(waitFor([&] { return notInFront(&f).isEmpty(); }), qPrintable(notInFront(&f)));
        const QStringList out = outOfReach(f);
        QVERIFY2(out.isEmpty(), qPrintable(QStringLiteral("on %1x%2 less the task bar: ")
                                               .arg(f.screen()->geometry().width())
                                               .arg(f.screen()->geometry().height())
                                           + out.join(QStringLiteral("; "))));
        f.hide();
    }
};

QV_TEST(WindowManagerRoadTest)
#include "WindowManagerRoadTest.moc"
