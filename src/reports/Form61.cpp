/*
 * Shows a drawn report on a white canvas in a window of its own, with a Close button below it.
 * Other code draws through canvas() and takes its page limit from pageBottomPixels(). The button,
 * the close box and Escape share one path, Command1_Click, which hands control on and then unloads
 * the window. Where control goes depends on a callback first, then on two flags in the runtime
 * state.
 */
#include "reports/Form61.h"

#include "core/ScreenScaling.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "platform/Controls.h"
#include "platform/PrintCanvas.h"
#include "registers/Form11.h"
#include "registers/Form99.h"
#include "reports/Form16.h"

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
    // Qt paints the palette's Window colour behind a child widget when this is on; without it the
    // white set below would not show.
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
    if (!a.state().LanguageIsDefault)
        Command1->setText(a.text(7));
}

PrintCanvas& Form61::canvas()
{
    return m_view->canvas();
}

int Form61::pageBottomPixels(App& app)
{
    // A stored bottom of zero or less counts as not set and gives 880.
    const int bottom = app.state().PreviewPageBottom;
    return bottom > 0 ? bottom : 880;
}

void Form61::Command1_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    if (closeTo) {
        // The callback is moved out and cleared before it runs, so a close that arrives during the
        // call does not run it a second time.
        auto to = std::move(closeTo);
        closeTo = nullptr;
        to();
    } else if (s.CustomerReportToCanvas == 1 && a.isLoaded<Form11>()) {
        Form11& f = a.form<Form11>();
        f.setEnabled(true);
        f.takeKeyboard(f.Text31);
        f.Text31->selectAll();
    } else if (s.SupplierReportToCanvas == 1 && a.isLoaded<Form99>()) {
        Form99& f = a.form<Form99>();
        f.setEnabled(true);
        f.takeKeyboard(f.Text31);
        f.Text31->selectAll();
    } else {
        Form16& f = a.form<Form16>();
        a.show(f);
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
