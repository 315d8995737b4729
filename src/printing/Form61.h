#pragma once

#include "platform/Form.h"

#include <functional>

class QPushButton;

namespace qv {

class CanvasView;
class PrintCanvas;

// The report canvas ("Inventory Report"): a full-screen window on which the registers'
// lists and histories and the reports are drawn. It keeps what was drawn until it is
// cleared; the drawer compares the position with the bottom (pageBottomPixels) and asks
// whether to go on. Close returns to the window that drew.
class Form61 : public Form
{
    Q_OBJECT
public:
    explicit Form61(App& app);

    void Form_Load() override;

    PrintCanvas& canvas();
    CanvasView* view() const { return m_view; }

    // Close (`Command1`): back to the register that drew (by its caller flag), else to
    // the Reports window; then the canvas is unloaded.
    void Command1_Click();
    // Another window that draws here names where Close goes (cleared by Close).
    std::function<void()> closeTo;

    // The lowest position, in pixels, at which a line may still be drawn.
    static int pageBottomPixels(App& app);

    QPushButton* Command1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CanvasView* m_view = nullptr;
};

} // namespace qv
