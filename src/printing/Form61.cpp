/*
 * Shows a white drawing canvas with a Close button and, on closing, decides which window gets the
 * operator back. The one-shot closeTo callback comes first, then a customer or supplier register
 * whose flag is 1 and which is loaded, and last the Reports window. The button, the close box and
 * Escape all run the same handler, which ends by unloading the form.
 */
#include "printing/Form61.h"

#include "core/ScreenScaling.h"
#include "core/data/App.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"
#include "core/ports/Registers.h"
#include "core/ports/Reports.h"
#include "platform/Controls.h"
#include "platform/PrintCanvas.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

Form61::Form61(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Form61"));
    setWindowTitle(QStringLiteral("Inventory Report"));
    setTwipGeometry(0, 0, 9600, 7200);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new CanvasView(this);
    m_view->setObjectName(QStringLiteral("Canvas"));
    m_view->setAutoFillBackground(true);
    QPalette p = m_view->palette();
    p.setColor(QPalette::Window, Qt::white);
    m_view->setPalette(p);
    layout->addWidget(m_view, 1);
    Command1 = new QPushButton(QStringLiteral("&Close"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    layout->addWidget(Command1, 0, Qt::AlignRight);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    setCloseBoxAction([this] { Command1_Click(); });
}

void Form61::Form_Load()
{
    App& a = app();
    ScaleFormToScreen(a, *this);
    // The constructor's English captions stay for the default language; only another language
    // reads the table.
    if (!a.state().LanguageIsDefault) {
        setWindowTitle(a.text(228));
        Command1->setText(a.text(7));
    }
}

PrintCanvas& Form61::canvas()
{
    return m_view->canvas();
}

int Form61::pageBottomPixels(App& app)
{
    const int bottom = app.state().PreviewPageBottom;
    // A bottom of zero or less counts as unset and gives 880.
    return bottom > 0 ? bottom : 880;
}

void Form61::Command1_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    CustomerRegister* customers = s.CustomerReportToCanvas == 1 ? loadedPort<CustomerRegister>(a) : nullptr;
    SupplierRegister* suppliers = s.SupplierReportToCanvas == 1 ? loadedPort<SupplierRegister>(a) : nullptr;
    if (closeTo) {
        // The callback is moved out and the member cleared before the call, so it runs once and
        // cannot be entered again through a nested Close.
        auto to = std::move(closeTo);
        closeTo = nullptr;
        to();
    } else if (customers) {
        customers->returnFromCanvas();
    } else if (suppliers) {
        suppliers->returnFromCanvas();
    } else {
        a.show(port<Reports>(a).reportsWindow());
    }
    a.unload(*this);
}

void Form61::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Command1_Click();
        return;
    }
    Form::keyPressEvent(event);
}

} // namespace qv
