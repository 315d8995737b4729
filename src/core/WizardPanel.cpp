/*
 * Runs the guided-help panel: builds it, places, slides and resizes it, and fills it from the
 * wizard's state. Place and size are kept in twips, and applyTwips derives the pixels from them.
 * When the pixels no longer match what was last applied, syncFromPixels takes the change over,
 * which is why the getters and single setters call it first. ShowWizardPanel reads the wizard's
 * topic, step and active flag from the runtime state, and Hide and Quit can clear that flag.
 */
#include "core/WizardPanel.h"

#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "platform/Form.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QToolButton>

#include <cmath>

namespace qv {

namespace {

int toPixels(float twips)
{
    return Form::twipsToPixels(double(twips));
}

} // namespace

WizardPanel::WizardPanel(App& app, QWidget* parent, WizardPanelOptions options)
    : QFrame(parent)
    , m_app(app)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("Frame1000"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    buildControls();
    // Gives the panel its large default size and records the applied pixels, which later reads are
    // compared with.
    place(0, 0);
}

WizardPanel::~WizardPanel() = default;

void WizardPanel::buildControls()
{
    // Laid out for the large size; the small size shows the picture alone, to click for
    // the large one.
    Image1000 = new QToolButton(this);
    // The object names are needed for more than lookup: the screen scaling moves and sizes only
    // named controls.
    Image1000->setObjectName(QStringLiteral("Image1000"));
    Image1000->setAutoRaise(true);
    Image1000->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    Image1000->setIconSize(QSize(28, 28));
    Image1000->setToolTip(QStringLiteral("Click Wizard to resize"));
    // None of the panel's controls takes the focus, so a click on the panel leaves the keyboard
    // with the host window's field.
    Image1000->setFocusPolicy(Qt::NoFocus);
    Form::setTwipGeometry(Image1000, 60, 300, 495, 495);

    Text1000 = new QPlainTextEdit(this);
    Text1000->setObjectName(QStringLiteral("Text1000"));
    Text1000->setReadOnly(true);
    Text1000->setFocusPolicy(Qt::NoFocus);
    Form::setTwipGeometry(Text1000, 615, 300, 2100, 1050);

    // The four buttons share one row with gaps of 60 twips: "<" ends at 60 + 420 = 480 and Hide
    // starts at 540.
    auto button = [this](const char* name, const QString& caption, double left, double width) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::NoFocus);
        Form::setTwipGeometry(b, left, 1410, width, 330);
        return b;
    };
    Command1003 = button("Command1003", QStringLiteral("<"), 60, 420);
    Command1000 = button("Command1000", QStringLiteral("Hide"), 540, 795);
    Command1001 = button("Command1001", QStringLiteral("Quit"), 1395, 795);
    Command1002 = button("Command1002", QStringLiteral(">"), 2250, 420);

    connect(Command1000, &QPushButton::clicked, this, [this] { Command1000_Click(); });
    connect(Command1001, &QPushButton::clicked, this, [this] { Command1001_Click(); });
    connect(Command1002, &QPushButton::clicked, this, [this] { Command1002_Click(); });
    connect(Command1003, &QPushButton::clicked, this, [this] { Command1003_Click(); });
    connect(Image1000, &QToolButton::clicked, this, [this] { Image1000_Click(); });
}

// ---- Place and size -------------------------------------------------------------------------

void WizardPanel::place(double left, double top, double width, double height)
{
    m_left = float(left);
    m_top = float(top);
    m_width = float(width);
    m_height = float(height);
    applyTwips();
}

void WizardPanel::applyTwips()
{
    const QRect r(toPixels(m_left), toPixels(m_top), toPixels(m_width), toPixels(m_height));
    setGeometry(r);
    // Read back instead of copied from `r`, because Qt may limit the size asked for; the
    // difference would otherwise look like a change from outside.
    m_applied = geometry();
}

void WizardPanel::syncFromPixels() const
{
    const QRect g = geometry();
    if (g == m_applied)
        return;
    // Moved or sized from outside (the window's screen scaling): the pixels are the truth.
    if (g.x() != m_applied.x())
        m_left = float(Form::pixelsToTwips(g.x()));
    if (g.y() != m_applied.y())
        m_top = float(Form::pixelsToTwips(g.y()));
    if (g.width() != m_applied.width())
        m_width = float(Form::pixelsToTwips(g.width()));
    if (g.height() != m_applied.height())
        m_height = float(Form::pixelsToTwips(g.height()));
    m_applied = g;
}

float WizardPanel::twipLeft() const
{
    syncFromPixels();
    return m_left;
}

float WizardPanel::twipTop() const
{
    syncFromPixels();
    return m_top;
}

float WizardPanel::twipWidth() const
{
    syncFromPixels();
    return m_width;
}

float WizardPanel::twipHeight() const
{
    syncFromPixels();
    return m_height;
}

void WizardPanel::setTwipLeft(float left)
{
    // Takes over an outside change of the top or size first, since applyTwips writes all four
    // values and would undo it.
    syncFromPixels();
    m_left = left;
    applyTwips();
}

void WizardPanel::setTwipSize(float width, float height)
{
    syncFromPixels();
    m_width = width;
    m_height = height;
    applyTwips();
}

float WizardPanel::hostWidth() const
{
    // Without a parent there is no area to slide across, and the width is 0.
    const QWidget* host = parentWidget();
    return host ? float(Form::pixelsToTwips(host->width())) : 0.0f;
}

// ---- Content -------------------------------------------------------------------------------

void WizardPanel::setCaption(const QString& caption)
{
    m_caption = caption;
    setToolTip(caption);
    update();
}

QString WizardPanel::stepText() const
{
    return Text1000->toPlainText();
}

void WizardPanel::setStepText(const QString& text)
{
    Text1000->setPlainText(text);
}

void WizardPanel::applyStepFontSize(double screenScaleX)
{
    const std::optional<int> size = wizardStepFontSize(screenScaleX);
    if (!size)
        return;
    QFont f = Text1000->font();
    f.setPointSize(*size);
    Text1000->setFont(f);
}

void WizardPanel::showAndRefresh()
{
    show();
    raise();
    repaint();
}

// Draws the caption in bold over the frame, in a strip one text line plus 2 pixels high. A caption
// too wide for the panel is cut with an ellipsis; the tooltip set by setCaption still holds it in
// full.
void WizardPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_caption.isEmpty())
        return;
    QPainter p(this);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    const int strip = p.fontMetrics().height() + 2;
    const QRect r = contentsRect().adjusted(4, 0, -4, 0);
    p.drawText(QRect(r.left(), r.top(), r.width(), strip), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(m_caption, Qt::ElideRight, r.width()));
}

// ---- The buttons ------------------------------------------------------------------------------

void WizardPanel::Command1000_Click()
{
    if (!m_options.handlers || !m_options.hideHandler)
        return;
    hide();
    if (m_options.hideEndsWizard)
        m_app.state().WizardActive = 0;
    // Runs last, so the window's own step finds the panel hidden and the wizard's flag already
    // settled.
    if (m_options.afterHide)
        m_options.afterHide();
}

void WizardPanel::Command1001_Click()
{
    if (!m_options.handlers)
        return;
    if (m_options.quitEndsWizard)
        m_app.state().WizardActive = 0;
    hide();
    if (m_options.afterQuit)
        m_options.afterQuit();
}

// A slide runs inside the click handler without returning to the event loop, so each step has to
// be painted here. The host is repainted because it must also redraw the strip the panel has just
// left. The sleep blocks the GUI thread.
void WizardPanel::pauseAfterStep()
{
    if (QWidget* host = parentWidget())
        host->repaint();
    else
        repaint();
    QThread::msleep(SlidePauseMs);
}

void WizardPanel::Command1002_Click()
{
    if (!m_options.handlers)
        return;
    // The target is worked out once, before the slide. With a host of 9600 twips and a panel of
    // 2775 it is 6825: from 5500 the steps go to 6000, 6500 and 7000, and the last line brings the
    // panel back to 6825. A panel already at or past the edge makes no step and is only aligned.
    const float edge = hostWidth() - twipWidth();
    float left = twipLeft();
    while (edge > left) {
        left += SlideStep;
        setTwipLeft(left);
        emit slideStepped(left);
        pauseAfterStep();
    }
    setTwipLeft(edge);
}

void WizardPanel::Command1003_Click()
{
    if (!m_options.handlers)
        return;
    float left = twipLeft();
    if (left == 0.0f)
        return;
    // From 1200 the steps go to 700, 200 and -300, and the final call sets 0. A negative start
    // skips the loop and is set to 0 directly.
    while (left > 0.0f) {
        left -= SlideStep;
        setTwipLeft(left);
        emit slideStepped(left);
        pauseAfterStep();
    }
    setTwipLeft(0.0f);
}

void WizardPanel::Image1000_Click()
{
    if (!m_options.handlers || !m_options.sizeToggle)
        return;
    const float s = float(m_app.state().ScreenScaleX);
    // The exact comparison works because the width is kept as the same float product that
    // setTwipSize was given, 735 x 1.25 = 918.75 for example. A panel of any other width becomes
    // small.
    if (twipWidth() == SmallWidth * s)
        setTwipSize(LargeWidth * s, LargeHeight * s);
    else
        setTwipSize(SmallWidth * s, SmallHeight * s);
}

// ---- Shared routines ---------------------------------------------------------------------------

std::optional<int> wizardStepFontSize(double screenScaleX)
{
    // The point size falls as the screen factor grows: 1.25 gives 9, 1.6 gives 8 and 2 gives 7. A
    // factor of 1.3 narrows to the limit itself and still gives 9.
    const float x = float(screenScaleX);
    if (x > 1.9f)
        return 7;
    if (x > 1.3f)
        return 8;
    if (x > 1.0f)
        return 9;
    return std::nullopt;
}

QString wizardParagraphs(const QStringList& paragraphs)
{
    return paragraphs.join(QStringLiteral("\n\n"));
}

QString wizardParagraphs(App& app, std::initializer_list<int> texts)
{
    QStringList list;
    for (int n : texts)
        list << app.text(n);
    return wizardParagraphs(list);
}

// Matches by wording and not by number, so a topic has to be in the language that app.text returns
// now.
bool wizardTopicIs(App& app, const QString& topic, const QList<int>& texts)
{
    if (topic.isEmpty())
        return false;
    for (int n : texts) {
        if (topic == app.text(n))
            return true;
    }
    return false;
}

// Built on the first call and shared by reference afterwards: 14 single numbers and the 20 from
// 1632 to 1651, 34 in all.
const QList<int>& saleEntryTopicsNotServed()
{
    static const QList<int> topics = [] {
        QList<int> t{1607, 1608, 1610, 1612, 1614, 1616, 1618, 1620, 1622, 1624, 1625, 1627, 1628, 1630};
        for (int n = 1632; n <= 1651; ++n)
            t << n;
        return t;
    }();
    return topics;
}

bool ShowWizardPanel(App& app, WizardPanel& panel, const WizardTopicEnds& topicEnds, const WizardStepText& stepText)
{
    RuntimeState& s = app.state();
    // Tested before the active flag, so a topic not served here hides the panel even when the
    // wizard has already ended. An empty `topicEnds` lets every topic through.
    if (topicEnds && topicEnds(s.WizardTopic)) {
        s.WizardActive = 0;
        panel.hide();
        return false;
    }
    if (s.WizardActive == 0)
        return false;
    panel.showAndRefresh();
    panel.applyStepFontSize(s.ScreenScaleX);
    panel.setCaption(s.WizardTopic);
    if (stepText) {
        if (const std::optional<QString> text = stepText(s.WizardTopic, s.WizardStep))
            panel.setStepText(*text);
    }
    return true;
}

bool ShowWizardPanel(App& app, WizardPanel& panel, const QList<int>& topicsNotServed, const WizardStepText& stepText)
{
    // The lambda holds the list by reference, which is enough because it is used only during this
    // call.
    return ShowWizardPanel(
        app, panel, [&app, &topicsNotServed](const QString& topic) { return wizardTopicIs(app, topic, topicsNotServed); },
        stepText);
}

} // namespace qv
