#include "core/ScreenScaling.h"

#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/CaptionRoom.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTextEdit>

#include <cmath>

namespace qv {

namespace {

constexpr float DesignWidthTwips = 9600.0f;
constexpr float DesignHeightTwips = 7200.0f;
constexpr int TwipsPerPixel = 15;

// FormScaled is 1 from a hidden window's scaling until it is shown: the resize that its
// showing sends is the scaling's, which its resize handler only clears. Once it is shown
// the flag is cleared whether or not it has a handler, so that no other window takes a
// later resize of its own for the scaling. A window scaled while in sight has had its
// resize by then and leaves the flag as it is.
class ScaledUntilShown : public QObject
{
public:
    ScaledUntilShown(App& app, QWidget& window)
        : QObject(&window)
        , m_app(app)
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            m_app.state().FormScaled = 0;
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    App& m_app;
};

void markScaled(App& app, QWidget& window)
{
    if (window.isVisible())
        return;
    app.state().FormScaled = 1;
    new ScaledUntilShown(app, window);
}

// Stores the screen layout scale through the settings record, as the Printing 1 page's
// row would be stored; a row that cannot be written keeps its stored value.
void writeLayoutScale(App& app, const QString& scale)
{
    try {
        Settings& settings = app.settings();
        const auto [table, field] = settings.location(QStringLiteral("ScreenLayoutScale"));
        if (table.isEmpty())
            return;
        const QVariant before = settings.field(table, field);
        try {
            settings.setField(table, field, scale);
            settings.store(table);
        } catch (const DbError&) {
            settings.setField(table, field, before);
        }
    } catch (const DbError& e) {
        // No settings record to write to: the scale stays as stored.
        logDroppedFailure(e);
    }
}

int scaled(int v, float factor)
{
    return int(std::lround(double(v) * double(factor)));
}

// A rectangle scaled by its edges: two controls that meet or stand apart on the design
// still meet or stand apart once scaled, where scaling the place and the size each on its
// own could round one over the other by a pixel.
QRect scaledRect(const QRect& g, float fx, float fy)
{
    const int left = scaled(g.x(), fx);
    const int top = scaled(g.y(), fy);
    return QRect(left, top, scaled(g.x() + g.width(), fx) - left, scaled(g.y() + g.height(), fy) - top);
}

void place(QWidget* w, const QRect& r)
{
    if (w->minimumSize() == w->maximumSize())
        w->setFixedSize(r.size()); // a fixed-size window or control stays fixed, at its new size
    w->setGeometry(r);
}

void scaleFont(QWidget* w, float factor)
{
    QFont f = w->font();
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * double(factor));
    else if (f.pixelSize() > 0)
        f.setPixelSize(std::max(1, scaled(f.pixelSize(), factor)));
    else
        return;
    w->setFont(f);
}

bool isLine(const QWidget* w)
{
    const auto* f = qobject_cast<const QFrame*>(w);
    return f && f->metaObject() == &QFrame::staticMetaObject
        && (f->frameShape() == QFrame::HLine || f->frameShape() == QFrame::VLine);
}

// Controls that lay out their own inner parts; the scaling does not walk into them.
bool isLeafControl(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w)
        || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QTabBar*>(w)
        || qobject_cast<const QLabel*>(w) || qobject_cast<const QProgressBar*>(w)
        || qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QMenuBar*>(w)
        || qobject_cast<const QMenu*>(w) || qobject_cast<const QStatusBar*>(w)
        || qobject_cast<const QDialogButtonBox*>(w);
}

void scaleControl(QWidget* w, float fx, float fy)
{
    if (qobject_cast<QMenuBar*>(w) || qobject_cast<QMenu*>(w) || isLine(w))
        return;
    const QRect g = w->geometry();
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (combo->property("Style").toInt() == 1)
            return; // a simple combo keeps its design place and size
        const QRect r = scaledRect(g, fx, fy);
        place(w, QRect(r.x(), r.y(), r.width(), g.height()));
        return;
    }
    place(w, scaledRect(g, fx, fy));
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
        || qobject_cast<QLabel*>(w))
        scaleFont(w, fx);
}

void scaleChildren(QWidget* parent, float fx, float fy)
{
    const QObjectList children = parent->children();
    for (QObject* o : children) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        // A caption built without a name moves with the boxes it names; only the parts Qt
        // lays out inside its own controls are left to them.
        if (!w->objectName().startsWith(QLatin1String("qt_")))
            scaleControl(w, fx, fy);
        if (!isLeafControl(w))
            scaleChildren(w, fx, fy);
    }
}

} // namespace

QString layoutScaleFor(float x)
{
    if (x > 1.0f && x < 1.3f)
        return QStringLiteral("1.25");
    if (x > 1.3f && x < 1.7f)
        return QStringLiteral("1.6");
    if (x > 1.7f && x < 1.9f)
        return QStringLiteral("1.8");
    if (x > 1.9f && x < 2.1f)
        return QStringLiteral("2");
    return {};
}

QSize screenPixelSize(const QWidget* window)
{
    QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(640, 480);
}

void ScaleFormToScreen(App& app, QWidget& window)
{
    ScaleFormToScreen(app, window, screenPixelSize(&window));
}

void ScaleFormToScreen(App& app, QWidget& window, QSize screenPixels)
{
    RuntimeState& s = app.state();
    markScaled(app, window);
    const float fx = float(screenPixels.width() * TwipsPerPixel) / DesignWidthTwips;
    const float fy = float(screenPixels.height() * TwipsPerPixel) / DesignHeightTwips;
    s.ScreenScaleX = fx;

    if (fx == 1.0f && fy == 1.0f) {
        if (s.PrintMultChosen == 0) {
            writeLayoutScale(app, QStringLiteral("1"));
            s.PrintMultChosen = 1;
        }
        return;
    }
    if (s.PrintMultChosen == 0) {
        // A factor in no band writes nothing, so a later call may still write.
        const QString scale = layoutScaleFor(fx);
        if (!scale.isEmpty()) {
            writeLayoutScale(app, scale);
            s.PrintMultChosen = 1;
        }
    }

    // Scaled from the design: a caption's room beside its control is given again below.
    takeBackCaptionsRoom(&window);
    const QRect g = window.geometry();
    // The window's size goes with its own room, wherever it lies on the screen: its
    // controls are scaled from its corner.
    place(&window, QRect(scaled(g.x(), fx), scaled(g.y(), fy), scaled(g.width(), fx), scaled(g.height(), fy)));
    scaleChildren(&window, fx, fy);
    if (window.isVisible())
        giveCaptionsRoom(&window);
}

void ScaleFormToWorkArea(App& app, QWidget& window)
{
    QSize screen = screenPixelSize(&window);
    const QScreen* shown = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    const int designHeight = window.height();
    if (shown && designHeight > 0) {
        // The screen height at which the window's height is the room left to it.
        const int room = shown->availableGeometry().height() - WindowFrameAllowance;
        const int fitting = int(std::floor(double(room) * DesignHeightTwips / TwipsPerPixel / designHeight));
        screen.setHeight(std::min(screen.height(), fitting));
    }
    ScaleFormToScreen(app, window, screen);
}

} // namespace qv
