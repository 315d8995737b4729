#pragma once

#include <QWidget>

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

    // Twips at 15 per pixel, the design's assumption, scaled by the screen factor.
    static int twipsToPixels(double twips);
    static double pixelsToTwips(int pixels);
    void setTwipGeometry(double left, double top, double width, double height);
    static void setTwipGeometry(QWidget* widget, double left, double top, double width, double height);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    App& m_app;
};

} // namespace qv
