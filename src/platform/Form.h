#pragma once

#include <QWidget>

#include <functional>

namespace qv {

class App;

// Base of every window. Geometry is given in twips (1/1440 inch) on the 9600 x 7200
// design, as the windows were laid out; Activate, Unload and the other window events
// are explicit methods called where the event would fire, never left to the window
// manager (whose activation order differs between platforms and does not exist offscreen).
class Form : public QWidget
{
    Q_OBJECT
public:
    explicit Form(App& app, QWidget* parent = nullptr);

    App& app() const { return m_app; }

    // Load runs once when the window is loaded through the registry.
    virtual void Form_Load() {}
    // Activate runs each time App::show() brings the window forward.
    virtual void Form_Activate() {}
    // QueryUnload / Unload: set cancel to keep the window.
    virtual void Form_QueryUnload(bool& cancel) { Q_UNUSED(cancel); }
    virtual void Form_Unload(bool& cancel) { Q_UNUSED(cancel); }

    // What the window's close box (and Alt+F4) does. By default it asks QueryUnload and
    // Unload and the window goes out of sight. A window that disables another while it is
    // up names its Back or Cancel here: the close box runs it, so the window below never
    // stays disabled with nothing in front of it. A window left only through its own
    // buttons refuses the close box with a beep.
    void setCloseBoxAction(std::function<void()> action);
    void refuseCloseBox();

    // The keyboard follows the operator: makes this window the one the operator works
    // in: shown when it was out of sight (without its Activate), enabled, raised, the
    // active window, with `focus` (else the control that last had the focus) holding the
    // keyboard, so that a scanner types into it straight away.
    void takeKeyboard(QWidget* focus = nullptr);
    // Shown, raised and made the active window, enabled or not (App::show).
    void bringToFront();
    // Makes this window, out of sight, one that `owner`'s window waits for: a window
    // manager keeps it over `owner` and hands it the keyboard when `owner` is clicked, and
    // `owner` takes no input while it is up. Nothing changes once it is shown.
    void waitedForBy(QWidget& owner);
    // Asks for this window to be the active one, as QWidget::activateWindow does, and
    // notes it as the window the program last asked for: an activation of another window
    // that answers an earlier request arrives late, and hands the keyboard back here.
    void activateWindow();
    // The window in front: the one most recently given the keyboard or activated that is
    // still shown and enabled; null when there is none.
    static Form* frontWindow(const App& app, const Form* except = nullptr);
    // True while this window holds the keyboard (or is the last one given it).
    bool holdsKeyboard() const;

    // Twips at 15 per pixel, the design's assumption, scaled by the screen factor.
    static int twipsToPixels(double twips);
    static double pixelsToTwips(int pixels);
    void setTwipGeometry(double left, double top, double width, double height);
    static void setTwipGeometry(QWidget* widget, double left, double top, double width, double height);

protected:
    void closeEvent(QCloseEvent* event) override;
    // A window that goes out of sight while it holds the keyboard passes it on: a hidden
    // window never keeps the operator's keys (App::keyboardToFrontWindow).
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    // True when an activation now comes late: the window was asked forward, and another
    // window has been asked forward since.
    bool staleActivation() const;

    enum class CloseBox { Unload, Action, Refused };
    App& m_app;
    CloseBox m_closeBox = CloseBox::Unload;
    std::function<void()> m_closeAction;
    // Asked to be the active window, and not yet made it.
    bool m_activationAsked = false;
};

} // namespace qv
