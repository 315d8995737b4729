/*
 * Puts a scaled page on screen beside its buttons, a frame of order fields that starts hidden, and
 * a help panel. It draws and prints nothing itself: the window that uses it supplies the redraw
 * and printOrder callbacks and draws through canvas(). The shared flag OrderFormOnPreview tells an
 * order form from a transaction, which decides the layout page Change opens and whether
 * Transaction Details is called back on unload. PrefsFromPreview marks a layout page opened from
 * here, and a watch on that page brings a transaction preview back once the page goes.
 */
#include "printing/PrintPreview.h"

#include "core/NumericGuards.h"
#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"
#include "core/ports/Preferences.h"
#include "core/ports/TransactionDetails.h"
#include "platform/Controls.h"
#include "platform/PrintCanvas.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace qv {

namespace {

// Runs `gone` once, the first time the watched window is hidden or destroyed.
class PageGoneWatch : public QObject
{
public:
    // The page is the parent, so it destroys the watch with itself; a page destroyed without being
    // hidden first still reports through the destructor.
    PageGoneWatch(QWidget* page, std::function<void()> gone)
        : QObject(page)
        , m_gone(std::move(gone))
    {
        page->installEventFilter(this);
    }
    ~PageGoneWatch() override { fire(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) {
            fire();
            // Gone from the event loop's hands before this object goes.
            QTimer::singleShot(0, this, [this] { deleteLater(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void fire()
    {
        // The member is emptied before the callback runs, so a second hide, or the destructor
        // after a hide, finds nothing left to call.
        if (m_gone)
            std::exchange(m_gone, nullptr)();
    }
    std::function<void()> m_gone;
};

} // namespace

PrintPreview::PrintPreview(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowTitle(QStringLiteral("Print Preview"));
    // The page at its A4 proportions, with the buttons beside it; fits 1024 x 768.
    setTwipGeometry(0, 0, 12600, 10800);
    m_view = new CanvasView(this);
    m_view->setObjectName(QStringLiteral("PreviewCanvas"));
    m_view->setFixedScale(QSizeF(PageWidth, PageHeight));
    // The view has nearly the page's proportions (10190 / 7200 is 1.415, 16929 / 11970 is 1.414),
    // so the fixed scale does not visibly stretch the drawing. Keep the two ratios together when
    // resizing.
    setTwipGeometry(m_view, 120, 120, 7200, 10190);

    Command4 = makeButton(this, "Command4", QStringLiteral("&Print"), 7560, 120, 1500, 435);
    Command2 = makeButton(this, "Command2", QStringLiteral("C&hange"), 7560, 660, 1500, 435);
    Command1 = makeButton(this, "Command1", QStringLiteral("&Close"), 7560, 1200, 1500, 435);

    Frame1 = named<QFrame>(this, "Frame1", 7560, 1920, 4800, 4200);
    Frame1->setFrameShape(QFrame::StyledPanel);
    makeLabel(Frame1, "Label1", QStringLiteral("Delivery/Handling incl tax"), 120, 120, 2400, 255);
    makeLabel(Frame1, "Label9", QStringLiteral("$"), 2580, 420, 200, 255);
    Text1 = named<QLineEdit>(Frame1, "Text1", 2820, 390, 1200, 315);
    makeLabel(Frame1, "Label2", QStringLiteral("Tax rate"), 120, 480, 2400, 255);
    makeLabel(Frame1, "Label10", QStringLiteral("%"), 4080, 840, 200, 255);
    Text5 = named<QLineEdit>(Frame1, "Text5", 2820, 810, 1200, 315);
    makeLabel(Frame1, "Label3", QStringLiteral("Delivery required date*"), 120, 1260, 2400, 255);
    Text2 = named<QLineEdit>(Frame1, "Text2", 120, 1530, 4560, 315);
    makeLabel(Frame1, "Label4", QStringLiteral("More Notes*"), 120, 1920, 2400, 255);
    Text3 = named<QLineEdit>(Frame1, "Text3", 120, 2190, 4560, 315);
    makeLabel(Frame1, "Label5", QStringLiteral("Order Number"), 120, 2640, 1800, 255);
    Label6 = makeLabel(Frame1, "Label6", QString(), 1980, 2640, 1800, 255);
    makeLabel(Frame1, "Label7", QStringLiteral("Total to date"), 120, 2940, 1800, 255);
    makeLabel(Frame1, "Label11", QStringLiteral("$"), 1800, 2940, 180, 255);
    Label8 = makeLabel(Frame1, "Label8", QString(), 1980, 2940, 1800, 255);
    Command3 = makeButton(Frame1, "Command3", QStringLiteral("&Apply"), 3300, 3540, 1320, 435);
    Text1->setText(QStringLiteral("0"));
    Text5->setText(QStringLiteral("0"));
    Frame1->hide();
    // All four boxes share eventFilter(): each selects its text on focus, and Text1 and Text5 also
    // have their keys filtered.
    for (QLineEdit* box : {Text1, Text5, Text2, Text3})
        box->installEventFilter(this);

    // Guided-help panel, beside the page below the buttons; it cannot be resized.
    WizardPanelOptions panelOptions;
    panelOptions.sizeToggle = false;
    Frame1000 = new WizardPanel(app, this, panelOptions);
    Frame1000->setObjectName(QStringLiteral("Frame1000"));
    Frame1000->place(7560, 6300);
    Frame1000->Image1000->setToolTip(QStringLiteral("Resizing not available"));
    Frame1000->hide();

    connect(Command1, &QPushButton::clicked, this, &PrintPreview::ClosePrintPreview);
    connect(Command2, &QPushButton::clicked, this, &PrintPreview::ChangePrintLayout);
    connect(Command4, &QPushButton::clicked, this, &PrintPreview::Command4_Click);
    connect(Command3, &QPushButton::clicked, this, &PrintPreview::ApplyOrderInformation);
}

void PrintPreview::Form_Load()
{
    // The captions come from the language table whatever language is in use.
    auto caption = [this](int n, auto* control) {
        // An empty table entry leaves the caption set by the constructor.
        const QString t = app().text(n);
        if (!t.isEmpty())
            control->setText(t);
    };
    if (const QString t = app().text(642); !t.isEmpty())
        setWindowTitle(t);
    caption(51, Command4);
    caption(71, Command2);
    caption(7, Command1);
    caption(2, Command3);
    caption(119, Frame1000->Command1001);
    caption(120, Frame1000->Command1000);
}

void PrintPreview::Form_Activate()
{
    App& a = app();
    // The topic named by text 1624 gets its own paragraphs; every other topic gets the shorter
    // set.
    ShowWizardPanel(a, *Frame1000, WizardTopicEnds{}, [&a](const QString& topic, int) -> std::optional<QString> {
        if (topic == a.text(1624))
            return wizardParagraphs(a, {1675, 1676, 1677, 1678, 1679});
        return wizardParagraphs(a, {1675, 1680, 1681});
    });
}

void PrintPreview::Form_Unload(bool& cancel)
{
    Q_UNUSED(cancel);
    // Whichever way the preview goes, the window that opened it gets the operator back.
    RuntimeState& s = app().state();
    // Guided help is ended only when its topic is the one in text 1624; help on another topic
    // stays active.
    if (s.WizardTopic == app().text(1624))
        s.WizardActive = 0;
    // The order-form flag is used up here. Returning early keeps Transaction Details from being
    // called back for a preview it did not open.
    if (s.OrderFormOnPreview == 1) {
        s.OrderFormOnPreview = 0;
        return;
    }
    if (TransactionDetails* details = loadedPort<TransactionDetails>(app()))
        details->returnFromPreview();
}

void PrintPreview::closeEvent(QCloseEvent* event)
{
    // The close box is Close.
    event->ignore();
    // The event was ignored so that Qt does not close the window by itself; this call alone
    // decides between unloading and hiding.
    ClosePrintPreview();
}

PrintCanvas& PrintPreview::canvas()
{
    return m_view->canvas();
}

void PrintPreview::showDrawnPage()
{
    m_view->update();
}

void PrintPreview::redrawPage()
{
    if (redraw)
        redraw();
}

QWidget* PrintPreview::orderInformationFrame()
{
    return Frame1;
}

void PrintPreview::ClosePrintPreview()
{
    // Only the instance the application holds as its loaded PrintPreview is unloaded; any other
    // one is just hidden.
    if (app().loadedForm<PrintPreview>() == this)
        app().unload(*this);
    else
        hide();
}

void PrintPreview::ChangePrintLayout()
{
    App& a = app();
    RuntimeState& s = a.state();
    const bool orderForm = s.OrderFormOnPreview == 1;
    Preferences& preferences = port<Preferences>(a);
    Form* page = preferences.printLayoutPage(orderForm);
    if (!page) {
        a.notAvailableYet();
        return;
    }
    // Set before the page is shown, because the watch below acts only while this is still 1. A
    // page that resets it has done the return itself, and the watch then does nothing.
    s.PrefsFromPreview = 1;
    // The page stands alone: the other pages are not reached from here.
    preferences.editAlone(*page);
    if (!orderForm) {
        // Once the page goes, the transaction is drawn again with what it changed (unless
        // the page did so itself), and the preview has the operator back.
        QPointer<PrintPreview> preview(this);
        // The watch belongs to the page and may outlive the preview, so it holds a guarded pointer
        // that turns null when the preview is destroyed.
        auto* watch = new PageGoneWatch(page, [preview] {
            if (!preview)
                return;
            RuntimeState& st = preview->app().state();
            if (st.PrefsFromPreview != 1)
                return;
            // Cleared before the show and the redraw, so code that tests the flag during either
            // finds the return already handled.
            st.PrefsFromPreview = 0;
            preview->app().show(*preview);
            if (preview->redraw)
                preview->redraw();
        });
        Q_UNUSED(watch);
    }
    // Shown only after the watch is in place, so that even an immediate hide is noticed.
    a.show(*page);
}

void PrintPreview::Command4_Click()
{
    // Without a printOrder callback the button does nothing.
    if (printOrder)
        printOrder();
}

void PrintPreview::ApplyOrderInformation()
{
    // Apply only hides the frame; what was typed stays in the boxes, where the accessors still
    // reach it.
    Frame1->hide();
}

void PrintPreview::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        ClosePrintPreview();
        return;
    }
    Form::keyPressEvent(event);
}

bool PrintPreview::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    // Selecting waits for the next turn of the event loop, since the mouse press that gave the
    // focus would otherwise place the cursor afterwards and drop the selection. With the box as
    // context, the call is cancelled if the box is destroyed first.
    if (box && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
    if (box && (box == Text1 || box == Text5) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString t = key->text();
        // Keys that produce no text, such as the arrows, must pass or the box could not be
        // navigated. Otherwise one digit or the decimal symbol is let through: "7" passes, while
        // "a" returns true below and never reaches the box.
        const bool allowed = key->key() == Qt::Key_Backspace || t.isEmpty()
            || (t.size() == 1 && (t.at(0).isDigit() || t.at(0) == decimalSymbol(app())));
        if (!allowed)
            return true;
    }
    return Form::eventFilter(watched, event);
}

} // namespace qv
