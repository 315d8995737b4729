#include "platform/Form.h"

#include "platform/CaptionRoom.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <map>

namespace qv {

namespace {

// Where an application's keyboard has been: its windows in the order they were last given
// the keyboard or activated, the most recent last, and the window it last asked to be the
// active one. Each application object has its own, so that two in one process (as tests
// make them) never hand the keyboard to each other's windows.
struct KeyboardTrail
{
    QList<QPointer<Form>> order;
    QPointer<Form> lastAsked;
    // The windows another window of the application waits for (waitedForBy), each its
    // owner's dialog.
    QList<QPointer<Form>> waitedFor;
};

KeyboardTrail& keyboardTrail(const App& app)
{
    // Keyed by the application object; a trail left by one that is gone holds only
    // windows that are gone too, which every reader passes over.
    static std::map<const App*, KeyboardTrail> trails;
    return trails[&app];
}

void noteKeyboard(Form* form)
{
    QList<QPointer<Form>>& order = keyboardTrail(form->app()).order;
    order.removeIf([form](const QPointer<Form>& f) { return !f || f == form; });
    order.append(form);
}

} // namespace

Form::Form(App& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
{}

int Form::twipsToPixels(double twips)
{
    return int(std::lround(twips / 15.0));
}

double Form::pixelsToTwips(int pixels)
{
    return pixels * 15.0;
}

void Form::setTwipGeometry(double left, double top, double width, double height)
{
    setTwipGeometry(this, left, top, width, height);
}

void Form::setTwipGeometry(QWidget* widget, double left, double top, double width, double height)
{
    // Placed by its edges: controls that meet in twips meet in pixels, where rounding the
    // place and the size each on its own could lay one a pixel over the other.
    // A window's size goes with its own room, wherever it lies on the screen.
    const int x = twipsToPixels(left);
    const int y = twipsToPixels(top);
    if (widget->isWindow())
        widget->setGeometry(x, y, twipsToPixels(width), twipsToPixels(height));
    else
        widget->setGeometry(x, y, twipsToPixels(left + width) - x, twipsToPixels(top + height) - y);
}

void Form::setCloseBoxAction(std::function<void()> action)
{
    m_closeAction = std::move(action);
    m_closeBox = m_closeAction ? CloseBox::Action : CloseBox::Unload;
}

void Form::refuseCloseBox()
{
    m_closeAction = nullptr;
    m_closeBox = CloseBox::Refused;
}

void Form::closeEvent(QCloseEvent* event)
{
    // Only the operator's close box (or Alt+F4) arrives spontaneously; a close asked by
    // the program itself unloads as it always did.
    if (event->spontaneous()) {
        if (m_closeBox == CloseBox::Refused) {
            QApplication::beep();
            event->ignore();
            return;
        }
        if (m_closeBox == CloseBox::Action) {
            event->ignore();
            // A copy: the action may unload the window and with it this function object.
            const std::function<void()> action = m_closeAction;
            action();
            return;
        }
    }
    bool cancel = false;
    Form_QueryUnload(cancel);
    if (!cancel)
        Form_Unload(cancel);
    if (cancel)
        event->ignore();
    else
        event->accept();
}

void Form::takeKeyboard(QWidget* focus)
{
    if (!isWindow())
        return;
    setEnabled(true);
    bringToFront();
    if (focus && isAncestorOf(focus) && focus->isEnabled() && focus->isVisibleTo(this))
        focus->setFocus(Qt::ActiveWindowFocusReason);
}

void Form::bringToFront()
{
    if (!isWindow())
        return;
    if (isHidden()) {
        // A window laid out on the whole design screen (a sale screen, the Main Menu)
        // says so with the property "fillsScreen": it is shown full screen, since with a
        // title bar it would run off the bottom of the screen.
        if (property("fillsScreen").toBool())
            showFullScreen();
        else
            show();
    }
    raise();
    activateWindow();
    noteKeyboard(this);
}

void Form::waitedForBy(QWidget& owner)
{
    if (!isWindow() || isVisible())
        return;
    // A dialog of `owner`'s window: the window system is told whose it is when it is shown
    // (a plain window of another's is not).
    QWidget* ownerWindow = owner.window();
    if (parentWidget() != ownerWindow || windowType() != Qt::Dialog)
        setParent(ownerWindow, (windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    setWindowModality(Qt::WindowModal);
    QList<QPointer<Form>>& waitedFor = keyboardTrail(m_app).waitedFor;
    waitedFor.removeIf([this](const QPointer<Form>& f) { return !f || f == this; });
    waitedFor.append(this);
}

void Form::activateWindow()
{
    // Under a window system, a window asked to be active before it is on the screen becomes
    // active only once it is: that may be after another window was asked, and is then
    // undone (event()).
    m_activationAsked = QApplication::activeWindow() != this;
    keyboardTrail(m_app).lastAsked = this;
    QWidget::activateWindow();
}

Form* Form::frontWindow(const App& app, const Form* except)
{
    const QList<QPointer<Form>>& order = keyboardTrail(app).order;
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        Form* f = it->data();
        if (f && f != except && f->isVisible() && f->isEnabled() && !f->isMinimized())
            return f;
    }
    return nullptr;
}

bool Form::holdsKeyboard() const
{
    if (QApplication::activeWindow() == this)
        return true;
    const QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == this || isAncestorOf(focus)))
        return true;
    const QList<QPointer<Form>>& order = keyboardTrail(m_app).order;
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        if (*it)
            return it->data() == this;
    }
    return false;
}

void Form::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!isWindow() || event->spontaneous())
        return;
    m_activationAsked = false;
    if (holdsKeyboard()) {
        if (Form* front = frontWindow(m_app, this))
            front->takeKeyboard();
    }
}

bool Form::staleActivation() const
{
    // The window was asked to come forward, but another window was asked to be the active
    // one since and is still there for the operator: the activation is a late answer to
    // the earlier request, not what the program or the operator chose.
    if (!m_activationAsked)
        return false;
    const Form* asked = keyboardTrail(m_app).lastAsked.data();
    return asked && asked != this && asked->isVisible() && asked->isEnabled() && !asked->isMinimized();
}

bool Form::event(QEvent* event)
{
    // A caption longer in the language than its control's design takes the room beside it.
    if (event->type() == QEvent::Show && isWindow() && !event->spontaneous())
        keepCaptionsRoomy(this);
    if (event->type() == QEvent::WindowActivate && isWindow()) {
        const bool stale = staleActivation();
        m_activationAsked = false;
        // A window manager activates a window clicked on though it waits for a window of its
        // own: the keyboard goes to that one, in front of it.
        const QList<QPointer<Form>>& waitedFor = keyboardTrail(m_app).waitedFor;
        const auto waiting = std::find_if(waitedFor.cbegin(), waitedFor.cend(), [this](const QPointer<Form>& f) {
            return f && f->parentWidget() == this && f->isWindow() && f->isVisible()
                && f->windowModality() != Qt::NonModal;
        });
        if (waiting != waitedFor.cend()) {
            (*waiting)->raise();
            (*waiting)->QWidget::activateWindow();
        } else if (stale) {
            // The keyboard goes back where the program handed it.
            keyboardTrail(m_app).lastAsked->QWidget::activateWindow();
        } else {
            noteKeyboard(this);
        }
    }
    return QWidget::event(event);
}

} // namespace qv
