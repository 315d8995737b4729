#include "platform/CaptionRoom.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVariant>

#include <algorithm>

namespace qv {

namespace {

// The geometry the control was given by its window (its design, scaled) and the one this
// room-giving last set: a control moved since by its window takes its new place as its
// design.
constexpr const char* kDesign = "qvCaptionDesign";
constexpr const char* kGiven = "qvCaptionGiven";
// The font a label that breaks its lines had before a word of it was drawn smaller.
constexpr const char* kDesignFont = "qvCaptionDesignFont";

// The space kept between a grown control and its neighbour or frame edge.
constexpr int kGap = 2;

QString plainCaption(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(1), QLatin1Char('&'));
    return text;
}

enum class Grow { None, Right, Left, Both };

bool breaksLines(const QLabel* label)
{
    return label->wordWrap() && label->pixmap().isNull() && label->textFormat() != Qt::RichText
        && !(label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

// The widest word of a label's caption: its lines break between words only.
int widestWord(const QLabel* label, const QFontMetrics& fm)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    int widest = 0;
    for (const QString& whole : plainCaption(label->text()).split(blanks, Qt::SkipEmptyParts)) {
        // A soft hyphen breaks the word there, showing "-".
        const int hyphen = whole.contains(QChar(0x00AD)) ? fm.horizontalAdvance(QLatin1Char('-')) : 0;
        for (const QString& part : whole.split(QChar(0x00AD)))
            widest = std::max(widest, fm.horizontalAdvance(part) + hyphen);
    }
    return widest;
}

Grow growOf(const QLabel* label)
{
    const Qt::Alignment a = label->alignment();
    return a & Qt::AlignRight ? Grow::Left : (a & Qt::AlignHCenter ? Grow::Both : Grow::Right);
}

// The width the control's caption needs and the way it grows; 0 when it has no caption
// that could run short of room.
int neededWidth(const QWidget* w, Grow& grow)
{
    const QFontMetrics fm(w->font());
    grow = Grow::Right;
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        const int frame = 2 * label->margin() + label->width() - label->contentsRect().width() + 2;
        if (breaksLines(label)) {
            // Its widest word, in the size the window gave it.
            grow = growOf(label);
            const QVariant design = label->property(kDesignFont);
            const QFont font = design.isValid() ? design.value<QFont>() : label->font();
            return widestWord(label, QFontMetrics(font)) + frame;
        }
        if (label->wordWrap() || !label->pixmap().isNull() || label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            return 0;
        grow = growOf(label);
        const QString text = label->buddy() || label->text().contains(QLatin1Char('&')) ? plainCaption(label->text())
                                                                                       : label->text();
        return fm.horizontalAdvance(text) + 2 * label->margin() + label->width() - label->contentsRect().width() + 2;
    }
    if (const auto* check = qobject_cast<const QCheckBox*>(w)) {
        if (check->text().isEmpty())
            return 0;
        return fm.horizontalAdvance(plainCaption(check->text()))
            + w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w)
            + w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w) + 4;
    }
    if (const auto* radio = qobject_cast<const QRadioButton*>(w)) {
        if (radio->text().isEmpty())
            return 0;
        return fm.horizontalAdvance(plainCaption(radio->text()))
            + w->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w)
            + w->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w) + 4;
    }
    if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        if (button->text().isEmpty() || !button->icon().isNull())
            return 0;
        grow = Grow::Both;
        return fm.horizontalAdvance(plainCaption(button->text())) + 8;
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
        if (group->title().isEmpty())
            return 0;
        return fm.horizontalAdvance(plainCaption(group->title())) + 20;
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
        int widest = 0;
        for (int i = 0; i < combo->count(); ++i)
            widest = std::max(widest, fm.horizontalAdvance(combo->itemText(i)));
        return widest == 0 ? 0 : widest + w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w) + 12;
    }
    return 0;
}

bool isInternal(const QWidget* w)
{
    return w->objectName().startsWith(QLatin1String("qt_"));
}

QRect designOf(QWidget* w)
{
    const QVariant given = w->property(kGiven);
    const QVariant design = w->property(kDesign);
    if (design.isValid() && given.isValid() && given.toRect() == w->geometry())
        return design.toRect();
    w->setProperty(kDesign, w->geometry());
    return w->geometry();
}

// A control of a frame as this room-giving sees it: its design place, the width its
// caption needs and the way it grows.
struct Control
{
    QWidget* widget = nullptr;
    QRect design;
    int need = 0;
    Grow grow = Grow::None;
    bool isShort() const { return need > design.width(); }
    bool growsLeft() const { return isShort() && (grow == Grow::Left || grow == Grow::Both); }
    bool growsRight() const { return isShort() && (grow == Grow::Right || grow == Grow::Both); }
};

// The place of `c` among `all`, from the design places alone, so that the same captions
// always give the same places whatever came before: the room free on each side reaches
// the nearest control level with it (shown or not: a hidden one shows in its turn) or
// the frame's edge; a gap that the neighbour grows into as well is shared half and half.
QRect placeFor(const Control& c, const QList<Control>& all, int parentWidth)
{
    if (!c.isShort())
        return c.design;
    const QRect d = c.design;
    int rightLimit = parentWidth - kGap;
    int leftLimit = kGap - 1;
    for (const Control& s : all) {
        if (s.widget == c.widget)
            continue;
        const QRect g = s.design;
        if (g.isEmpty() || g.bottom() < d.top() || g.top() > d.bottom() || g.intersects(d))
            continue;
        if (g.left() > d.right()) {
            const int free = g.left() - d.right() - 1;
            const int mine = s.growsLeft() && c.growsRight() ? free / 2 : free;
            rightLimit = std::min(rightLimit, d.right() + mine + 1 - kGap);
        } else if (g.right() < d.left()) {
            const int free = d.left() - g.right() - 1;
            const int mine = s.growsRight() && c.growsLeft() ? free / 2 : free;
            leftLimit = std::max(leftLimit, d.left() - mine - 1 + kGap);
        }
    }
    const int extra = c.need - d.width();
    const int roomRight = std::max(0, rightLimit - d.right());
    const int roomLeft = std::max(0, d.left() - leftLimit - 1);
    int right = 0;
    int left = 0;
    switch (c.grow) {
    case Grow::None: break;
    case Grow::Right: right = std::min(extra, roomRight); break;
    case Grow::Left: left = std::min(extra, roomLeft); break;
    case Grow::Both:
        right = std::min((extra + 1) / 2, roomRight);
        left = std::min(extra - right, roomLeft);
        right = std::min(extra - left, roomRight);
        break;
    }
    return d.adjusted(-left, 0, right, 0);
}

void place(QWidget* w, const QRect& wanted)
{
    if (wanted != w->geometry()) {
        if (w->minimumWidth() == w->maximumWidth())
            w->setFixedWidth(wanted.width());
        w->setGeometry(wanted);
    }
    w->setProperty(kGiven, w->geometry());
}

// A word of a label that breaks its lines, still wider than the label once the room
// beside it is given, is drawn smaller, down to three quarters of the window's size; a
// caption that fits again gets the window's size back.
void fitWidestWord(QWidget* w)
{
    auto* label = qobject_cast<QLabel*>(w);
    if (!label || !breaksLines(label))
        return;
    const QVariant design = label->property(kDesignFont);
    const QFont font = design.isValid() ? design.value<QFont>() : label->font();
    if (font.pointSizeF() <= 0)
        return;
    const int room = label->contentsRect().width() - 2 * label->margin();
    QFont fitted = font;
    const double smallest = font.pointSizeF() * 0.75;
    while (widestWord(label, QFontMetrics(fitted)) > room && fitted.pointSizeF() - 0.25 >= smallest)
        fitted.setPointSizeF(fitted.pointSizeF() - 0.25);
    if (fitted == label->font())
        return;
    if (!design.isValid())
        label->setProperty(kDesignFont, font);
    label->setFont(fitted);
}

void giveRoomInside(QWidget* container, bool deep);

// Watches a window's frames for captions that change or controls that come into sight.
class RoomKeeper : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            if (auto* w = qobject_cast<QWidget*>(watched))
                giveRoomInside(w, false);
        return false;
    }
};

constexpr const char* kKept = "qvCaptionKept";

void watch(QWidget* container)
{
    if (container->property(kKept).isValid())
        return;
    QWidget* window = container->window();
    auto* keeper = window->findChild<RoomKeeper*>(QString(), Qt::FindDirectChildrenOnly);
    if (!keeper)
        keeper = new RoomKeeper(window);
    container->installEventFilter(keeper);
    container->setProperty(kKept, true);
}

void giveRoomInside(QWidget* container, bool deep)
{
    if (!container || container->layout())
        return;
    QList<Control> controls;
    for (QObject* o : container->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || isInternal(w))
            continue;
        Control c;
        c.widget = w;
        c.design = designOf(w);
        c.need = neededWidth(w, c.grow);
        controls << c;
    }
    for (const Control& c : std::as_const(controls)) {
        place(c.widget, placeFor(c, controls, container->width()));
        fitWidestWord(c.widget);
    }
    if (!deep)
        return;
    // Controls that lay out their own inner parts are theirs to lay out.
    for (const Control& c : std::as_const(controls)) {
        QWidget* w = c.widget;
        if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QAbstractScrollArea*>(w)
            && !qobject_cast<QLineEdit*>(w))
            giveRoomInside(w, true);
    }
}

void watchInside(QWidget* container)
{
    if (container->layout())
        return;
    watch(container);
    for (QObject* o : container->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && !isInternal(w) && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QComboBox*>(w)
            && !qobject_cast<QAbstractScrollArea*>(w) && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QLabel*>(w))
            watchInside(w);
    }
}

} // namespace

void giveCaptionsRoom(QWidget* container)
{
    giveRoomInside(container, true);
}

void takeBackCaptionsRoom(QWidget* window)
{
    if (!window)
        return;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const QVariant given = w->property(kGiven);
        const QVariant design = w->property(kDesign);
        if (given.isValid() && design.isValid() && given.toRect() == w->geometry() && design.toRect() != w->geometry()) {
            if (w->minimumWidth() == w->maximumWidth())
                w->setFixedWidth(design.toRect().width());
            w->setGeometry(design.toRect());
        }
        if (const QVariant font = w->property(kDesignFont); font.isValid())
            w->setFont(font.value<QFont>());
        w->setProperty(kGiven, QVariant());
        w->setProperty(kDesign, QVariant());
        w->setProperty(kDesignFont, QVariant());
    }
}

void keepCaptionsRoomy(QWidget* window)
{
    if (!window)
        return;
    watchInside(window);
    giveRoomInside(window, true);
}

} // namespace qv
