#pragma once

// The X server as the operator's hands meet it: keys and clicks sent through the server
// (xdotool's XTest input, which the server routes to the window it gives the keyboard),
// and the server's own view of which window holds the keyboard and which lies in front.
// Offscreen, a window is active when Qt says so; under X it is active when the server
// says so, and only then do the operator's keys reach it.

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace xroad {

inline xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// True when the program runs on an X server (the xcb platform).
inline bool onX()
{
    return connection() != nullptr;
}

template<class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template<class Reply>
ReplyPtr<Reply> owned(Reply* r)
{
    return ReplyPtr<Reply>(r, &std::free);
}

// xdotool with `arguments`; false with `error` set when it failed.
inline bool xdotool(const QStringList& arguments, QString* error = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(15000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("xdotool %1: %2").arg(arguments.join(QLatin1Char(' ')),
                                                          QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

// Lets the program take what the server sent it and answer it, until the server has
// nothing more for it: a round trip (every event the server made before it is then on
// its way to the program), the events handled, a short wait; several times, so that a
// window mapped or focused in answer to one event has its own events handled too.
inline void settle(int rounds = 8)
{
    for (int i = 0; i < rounds; ++i) {
        if (xcb_connection_t* c = connection())
            owned(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(15);
    }
}

// Keys as a keyboard types them (xdotool's key names: "Return", "F4", "Escape").
// Waits, the events handled, until `done` holds (a window comes up after a sound or a
// notice's pause); false when it did not within `ms`.
template<class F>
bool waitFor(F done, int ms = 8000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        settle(1);
    }
    settle();
    return true;
}

inline bool key(const QString& name, QString* error = nullptr)
{
    const bool ok = xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30"), name}, error);
    settle();
    return ok;
}

// Text typed key by key, as a scanner types a code.
inline bool type(const QString& text, QString* error = nullptr)
{
    const bool ok = xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text}, error);
    settle();
    return ok;
}

// A click with the left button at `at` in `widget` (its centre when not given), where
// the screen shows it.
inline bool click(QWidget* widget, QPoint at = QPoint(-1, -1), QString* error = nullptr)
{
    if (at.x() < 0)
        at = widget->rect().center();
    const QPoint g = widget->mapToGlobal(at);
    const bool ok = xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(g.x()),
                             QString::number(g.y()), QStringLiteral("click"), QStringLiteral("1")},
                            error);
    settle();
    return ok;
}

inline xcb_window_t rootWindow()
{
    xcb_connection_t* c = connection();
    return c ? xcb_setup_roots_iterator(xcb_get_setup(c)).data->root : 0;
}

// The child of the root that holds `w` (a window manager's frame, or the window itself).
inline xcb_window_t topOf(xcb_window_t w)
{
    xcb_connection_t* c = connection();
    const xcb_window_t root = rootWindow();
    while (c && w && w != root) {
        auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!tree)
            return 0;
        if (tree->parent == root)
            return w;
        w = tree->parent;
    }
    return 0;
}

// The X window that holds the keyboard as the server sees it (its input focus), as the
// child of the root that holds it; 0 when it is the root or nothing.
inline xcb_window_t focusTopLevel()
{
    xcb_connection_t* c = connection();
    if (!c)
        return 0;
    auto focus = owned(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return 0;
    return topOf(focus->focus);
}

inline bool viewable(xcb_window_t w)
{
    xcb_connection_t* c = connection();
    auto attributes = owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The program's top-level window shown in the server as `top`, or null.
inline QWidget* windowOf(xcb_window_t top)
{
    if (!top)
        return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->internalWinId() && topOf(xcb_window_t(w->internalWinId())) == top)
            return w;
    return nullptr;
}

// A short name of a window for the messages: its object name and title.
inline QString nameOf(const QWidget* window)
{
    if (!window)
        return QStringLiteral("no window of the program");
    return QStringLiteral("%1 \"%2\"").arg(window->objectName(), window->windowTitle());
}

// Where the keyboard is, for the messages: the widget Qt gives it and the window the
// server gives it.
inline QString whereTheKeyboardIs()
{
    QWidget* k = QApplication::focusWidget();
    return QStringLiteral("Qt gives the keyboard to %1, the X server to %2")
        .arg(k ? k->objectName() + QStringLiteral(" in ") + nameOf(k->window()) : QStringLiteral("nothing"),
             nameOf(windowOf(focusTopLevel())));
}

// The window of the program that the X server shows over `window` (over its place, above
// it in the stacking order, bottom first), or null.
inline QWidget* coveredBy(QWidget* window)
{
    xcb_connection_t* c = connection();
    const xcb_window_t top = window->internalWinId() ? topOf(xcb_window_t(window->internalWinId())) : 0;
    auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, rootWindow()), nullptr));
    if (!tree || !top)
        return nullptr;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    bool above = false;
    for (int i = 0; i < count; ++i) {
        if (children[i] == top) {
            above = true;
            continue;
        }
        if (!above || !viewable(children[i]))
            continue;
        QWidget* other = windowOf(children[i]);
        if (other && other->isVisible() && other->windowType() != Qt::ToolTip
            && other->frameGeometry().intersects(window->frameGeometry()))
            return other;
    }
    return nullptr;
}

// The program's windows the X server shows, in its stacking order from the bottom up, by
// object name: what the operator can see of the program, the one in front last.
inline QStringList shownWindows()
{
    QStringList names;
    xcb_connection_t* c = connection();
    if (!c)
        return names;
    auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, rootWindow()), nullptr));
    if (!tree)
        return names;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
        if (!viewable(children[i]))
            continue;
        QWidget* w = windowOf(children[i]);
        if (w && w->windowType() != Qt::ToolTip)
            names << w->objectName();
    }
    return names;
}

// The check made after every step: the widget that holds the keyboard is visible, its
// window is the active one for Qt and the one the server gives the keyboard, and no other
// window of the program that the server shows lies over it in the server's stacking
// order. Empty when all hold, else what did not.
inline QString keyboardFault()
{
    settle(2);
    QWidget* k = QApplication::focusWidget();
    if (!k)
        return QStringLiteral("no widget holds the keyboard");
    QWidget* window = k->window();
    const QString holder = k->objectName() + QStringLiteral(" in ") + nameOf(window);
    if (!k->isVisible())
        return holder + QStringLiteral(" holds the keyboard out of sight");
    if (QApplication::activeWindow() != window)
        return holder + QStringLiteral(" holds the keyboard, but Qt's active window is ")
               + nameOf(QApplication::activeWindow());
    const xcb_window_t top = window->internalWinId() ? topOf(xcb_window_t(window->internalWinId())) : 0;
    const xcb_window_t focus = focusTopLevel();
    if (!top || top != focus)
        return holder + QStringLiteral(" holds the keyboard for Qt, but the X server gives it to ")
               + nameOf(windowOf(focus));
    if (!viewable(top))
        return holder + QStringLiteral(" holds the keyboard in a window the X server does not show");
    if (QWidget* over = coveredBy(window))
        return holder + QStringLiteral(" holds the keyboard behind ") + nameOf(over);
    return {};
}

// The check after a step named `step`, failing the test with what did not hold.
inline void keyboardChecked(const QString& step)
{
    const QString fault = keyboardFault();
    QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("at %1: %2").arg(step, fault)));
}

// Why a road under X cannot run in this process, null when it can: it needs the xcb
// platform on an X server, which its test script starts. A road's test class skips with it.
inline const char* whyNotOnX()
{
    return onX() ? nullptr : "the road under X needs the xcb platform on an X server (its test script starts one)";
}

// What keeps `window` from being seen in front, empty when nothing does: the X server does
// not show it, or a window of the program lies over it. It asks the server as things stand
// (no events are handled, so that it can be asked from inside a wait of the program).
inline QString frontFault(QWidget* window)
{
    if (xcb_connection_t* c = connection())
        owned(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!window || !window->isVisible())
        return nameOf(window) + QStringLiteral(" is not shown");
    const xcb_window_t top = window->internalWinId() ? topOf(xcb_window_t(window->internalWinId())) : 0;
    if (!top || !viewable(top))
        return nameOf(window) + QStringLiteral(" is not shown by the X server");
    if (QWidget* over = coveredBy(window))
        return nameOf(window) + QStringLiteral(" stands behind ") + nameOf(over);
    return {};
}

} // namespace xroad
