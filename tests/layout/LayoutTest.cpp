// Nothing is cut off or off screen. Each window, opened as the shop meets it, is walked
// control by control at 1280 x 1024, 1024 x 768 and 800 x 600: the window lies on the screen, no
// visible control lies outside its parent, and no caption (label, button, check box, group
// title, grid header) is narrower or lower than its text. Every text, enabled or
// disabled, reads: its colour stands out from what is really painted behind it by at least
// 4.5 to 1, and every character of it has a glyph in its font. Windows up together do not
// cover each other's controls, but where the one underneath waits (it is greyed, wholly
// behind others, or waits for the window over it), and the window holding the keyboard
// is the one in front.
//
// The program runs on a screen of 1280 x 1024 pixels and runs itself once more on each of
// 1024 x 768 and 800 x 600 (the offscreen platform takes its screen from a configuration
// file, read as the application starts). A window that is added later joins with one line in
// `windows()`.
//
// Run with QV_LAYOUT_LANGUAGE naming a shipped language file, the same walk is made with
// that language's texts, and each window's accelerators ("&") are checked as well: two
// captions that have different keys in English keep different keys in the translation.
//
// A translation's walk compares each window's texts with the same window's under English.
// The English walk on the same screen writes them to the file QV_LAYOUT_ENGLISH_TEXTS
// names, and the translations' walks read them from it (CTest runs the English walk
// first), instead of each opening every window a second time in English. A file written
// by another build of this program is passed over.

#include "checkout/CurrConvert.h"
#include "checkout/Form17.h"
#include "checkout/Form18.h"
#include "checkout/Form58.h"
#include "registers/Form11.h"
#include "support/Stacking.h"
#include "support/CanvasTexts.h"
#include "reports/ReportsFixture.h"
#include "printing/Form61.h"
#include "sale/touch/StatusBar.h"
#include "registers/Form99.h"
#include "reports/Form16.h"
#include "shell/Form14.h"
#include "shell/Form3.h"
#include "core/Form6.h"
#include "core/Form20.h"
#include "shell/Form7.h"
#include "core/frmAbout.h"
#include "core/IPBox.h"
#include "core/Language.h"
#include "core/data/App.h"
#include "core/data/LanguageLocale.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "inventory/DemoShop.h"
#include "inventory/EnterStock.h"
#include "inventory/Form60.h"
#include "groups/GroupsEditor.h"
#include "labelwriter/LabelWindows.h"
#include "labelwriter/QVBarcodeMain.h"
#include "platform/Database.h"
#include "platform/PrintCanvas.h"
#include "printing/PrintPreview.h"
#include "sale/items/Form55.h"
#include "sale/items/Form56.h"
#include "sale/selector/Form4.h"
#include "sale/tools/Calculator.h"
#include "sale/tools/Form15.h"
#include "sale/tools/Keypad.h"
#include "sale/touch/ColourTouchScreen.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/Touch2LB.h"
#include "settings/Form12.h"
#include "settings/Form5.h"
#include "settings/MorePrefs.h"
#include "settings/Prefs3.h"
#include "settings/Prefs4.h"
#include "settings/PreferencePage.h"
#include "platform/QtDialogs.h"
#include "platform/ScriptedDialogs.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"
#include "utility/UtilityMain.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QPlainTextEdit>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QMessageBox>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPair>
#include <QFontMetrics>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

using namespace qv;
using Page = PreferencePage::Page;

namespace {

constexpr const char* kScreenVariable = "QV_LAYOUT_SCREEN";
constexpr const char* kLanguageVariable = "QV_LAYOUT_LANGUAGE";

// The language the windows are walked in; empty for the built-in English.
QString languageWanted()
{
    return qEnvironmentVariable(kLanguageVariable);
}

QSize screenSizeWanted()
{
    const QByteArray v = qgetenv(kScreenVariable);
    const QList<QByteArray> parts = v.split('x');
    if (parts.size() == 2 && parts[0].toInt() > 0 && parts[1].toInt() > 0)
        return QSize(parts[0].toInt(), parts[1].toInt());
    return QSize(1280, 1024);
}

QString& configPath()
{
    static QString path;
    return path;
}

// Before the application starts: the offscreen platform with one screen of the size
// wanted.
const bool screenConfigured = [] {
    const QSize size = screenSizeWanted();
    QString& path = configPath();
    path = QDir::temp().filePath(
        QStringLiteral("qv-layout-screen-%1-%2x%3.json").arg(QCoreApplication::applicationPid()).arg(size.width()).arg(size.height()));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(QStringLiteral("{ \"screens\": [ { \"name\": \"till\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                           "\"logicalDpi\": 96, \"dpr\": 1 } ] }")
                .arg(size.width())
                .arg(size.height())
                .toUtf8());
    f.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
    return true;
}();

// ---- The walk ---------------------------------------------------------------------------

QString nameOf(const QWidget* w)
{
    QStringList path;
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        path.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName());
    return path.join(QLatin1Char('.'));
}

QString plain(QString text)
{
    // A mnemonic "&" takes no room; "&&" shows one.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(1), QLatin1Char('&'));
    return text;
}

// Widgets Qt lays out inside a control of its own (a combo's list, a scroll area's
// bars, a table's headers) are that control's business.
bool isInternal(const QWidget* w)
{
    return w->objectName().startsWith(QLatin1String("qt_"));
}

void checkText(const QWidget* w, QStringList& faults)
{
    const QFontMetrics fm(w->font());
    const auto narrow = [&](const QString& what, int need, int have) {
        faults << QStringLiteral("%1 %2: needs %3 px, has %4").arg(nameOf(w), what).arg(need).arg(have);
    };
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        const QString text = label->text();
        if (text.isEmpty() || !label->pixmap().isNull() || label->textFormat() == Qt::RichText)
            return;
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                          -label->margin());
        if (label->wordWrap()) {
            const int need = fm.boundingRect(room, Qt::TextWordWrap | int(label->alignment()), text).height();
            if (need > room.height())
                narrow(QStringLiteral("\"%1\" height").arg(text), need, room.height());
            // A line breaks between words only (and at a soft hyphen, which shows as "-"): a
            // word wider than the label runs out of it.
            static const QRegularExpression blanks(QStringLiteral("\\s+"));
            for (const QString& whole : plain(text).split(blanks, Qt::SkipEmptyParts))
                for (const QString& word : whole.split(QChar(0x00AD))) {
                const int wide = fm.horizontalAdvance(word) + (whole.contains(QChar(0x00AD)) ? fm.horizontalAdvance(QLatin1Char('-')) : 0);
                if (wide > room.width())
                    narrow(QStringLiteral("\"%1\" word \"%2\"").arg(text, word), wide, room.width());
                }
        } else {
            const int need = fm.horizontalAdvance(plain(text));
            if (need > room.width())
                narrow(QStringLiteral("\"%1\"").arg(text), need, room.width());
            if (fm.height() > room.height())
                narrow(QStringLiteral("\"%1\" height").arg(text), fm.height(), room.height());
        }
        return;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        const QString text = plain(button->text());
        if (text.isEmpty())
            return;
        int need = fm.horizontalAdvance(text);
        if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
            const bool check = qobject_cast<const QCheckBox*>(w) != nullptr;
            need += w->style()->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth,
                                            nullptr, w)
                + w->style()->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing,
                                          nullptr, w);
        } else {
            need += 4; // the frame of the button
        }
        if (need > w->width())
            narrow(QStringLiteral("\"%1\"").arg(text), need, w->width());
        if (fm.height() > w->height())
            narrow(QStringLiteral("\"%1\" height").arg(text), fm.height(), w->height());
        return;
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(w); edit && edit->echoMode() == QLineEdit::Normal) {
        // A box shows what it holds whole: an item's name, a code, a date. A data file's
        // path is as long as the folder the shop chose, which no box could promise to hold.
        if (QDir::isAbsolutePath(edit->text()))
            return;
        const int frame = edit->hasFrame() ? 2 * w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w) : 0;
        const QMargins margins = edit->textMargins();
        const int need = fm.horizontalAdvance(edit->text()) + frame + margins.left() + margins.right() + 4;
        if (!edit->text().isEmpty() && need > w->width())
            narrow(QStringLiteral("box holding \"%1\"").arg(edit->text()), need, w->width());
        return;
    }
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) {
        QStyleOptionSpinBox option;
        option.initFrom(spin);
        option.frame = spin->hasFrame();
        option.buttonSymbols = spin->buttonSymbols();
        option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        const QRect field = w->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, spin);
        const int need = fm.horizontalAdvance(spin->text()) + 4;
        if (!spin->text().isEmpty() && need > field.width())
            narrow(QStringLiteral("box holding \"%1\"").arg(spin->text()), need + w->width() - field.width(), w->width());
        return;
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
        const QString title = plain(group->title());
        const int need = fm.horizontalAdvance(title) + 16;
        if (!title.isEmpty() && need > w->width())
            narrow(QStringLiteral("title \"%1\"").arg(title), need, w->width());
        return;
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
        // The longest entry fits beside the arrow.
        const int arrow = w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w);
        for (int i = 0; i < combo->count(); ++i) {
            const int need = fm.horizontalAdvance(combo->itemText(i)) + arrow + 8;
            if (need > w->width())
                narrow(QStringLiteral("entry \"%1\"").arg(combo->itemText(i)), need, w->width());
        }
        return;
    }
    if (const auto* table = qobject_cast<const QTableView*>(w)) {
        const QHeaderView* header = table->horizontalHeader();
        if (!header || header->isHidden() || !table->model())
            return;
        const QFontMetrics hm(header->font());
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QString title = table->model()->headerData(c, Qt::Horizontal).toString();
            const int need = hm.horizontalAdvance(title) + 8;
            if (need > header->sectionSize(c))
                narrow(QStringLiteral("header \"%1\"").arg(title), need, header->sectionSize(c));
        }
    }
}

void walk(const QWidget* parent, QStringList& faults)
{
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || w->isHidden() || isInternal(w))
            continue;
        if (!parent->rect().contains(w->geometry()))
            faults << QStringLiteral("%1 lies outside %2: %3,%4 %5x%6 in %7x%8")
                          .arg(nameOf(w), parent->isWindow() ? QStringLiteral("its window") : nameOf(parent))
                          .arg(w->x())
                          .arg(w->y())
                          .arg(w->width())
                          .arg(w->height())
                          .arg(parent->width())
                          .arg(parent->height());
        checkText(w, faults);
        // Controls that lay out their own inner parts are checked as a whole.
        if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w)
            || qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QLineEdit*>(w))
            continue;
        walk(w, faults);
    }
}

QStringList layoutFaults(QWidget& window)
{
    QStringList faults;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The window with its frame and title bar.
    const QRect outer = window.frameGeometry();
    if (!screen.contains(outer))
        faults << QStringLiteral("the window lies off the screen: %1,%2 %3x%4 on %5x%6")
                      .arg(outer.x())
                      .arg(outer.y())
                      .arg(outer.width())
                      .arg(outer.height())
                      .arg(screen.width())
                      .arg(screen.height());
    walk(&window, faults);
    return faults;
}

// ---- Readable text ---------------------------------------------------------------------------

// The relative luminance and contrast ratio by which text is judged readable (the WCAG
// formula): 4.5 to 1 is the least a person with ordinary sight reads without effort.
double luminance(const QColor& c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr double kLeastContrast = 4.5;

// The text a control shows, as it shows it; empty for none.
QString shownText(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (!label->pixmap().isNull())
            return {};
        if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
        return plain(label->text());
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return plain(button->text());
    if (const auto* group = qobject_cast<const QGroupBox*>(w))
        return plain(group->title());
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->echoMode() == QLineEdit::Normal ? edit->text() : QString();
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->currentText();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
        return spin->text();
    if (const auto* text = qobject_cast<const QTextEdit*>(w))
        return text->toPlainText();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(w))
        return text->toPlainText();
    return {};
}

// The texts of a list or table the operator reads: its rows and its column titles.
QStringList viewTexts(const QWidget* w)
{
    QStringList texts;
    const auto* view = qobject_cast<const QAbstractItemView*>(w);
    if (!view || !view->model())
        return texts;
    const QAbstractItemModel* model = view->model();
    const int rows = std::min(model->rowCount(), 200);
    for (int c = 0; c < model->columnCount(); ++c) {
        texts << model->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < rows; ++r)
            texts << model->index(r, c).data(Qt::DisplayRole).toString();
    }
    return texts;
}

// The colour most of a control's area is painted in, read from the window as drawn: the
// background its text stands on, whoever paints it (the control, a frame behind it, a
// style sheet or the window).
QColor paintedBackground(const QImage& shot, const QWidget& window, const QWidget* w)
{
    QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
    // Inside a frame's or a button's edge.
    if (r.width() > 8 && r.height() > 8)
        r.adjust(3, 3, -3, -3);
    r &= shot.rect();
    // Colours are counted in bands of 16 levels a channel, so that the few shades of a
    // button's gentle gradient count as the one colour they are; the band's own mean is
    // the colour.
    struct Band
    {
        int count = 0;
        qint64 r = 0, g = 0, b = 0;
    };
    QHash<QRgb, Band> bands;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = line[x];
            Band& band = bands[c & 0xf0f0f0u];
            ++band.count;
            band.r += qRed(c);
            band.g += qGreen(c);
            band.b += qBlue(c);
        }
    }
    const Band* most = nullptr;
    for (auto it = bands.cbegin(); it != bands.cend(); ++it)
        if (!most || it->count > most->count)
            most = &*it;
    if (!most)
        return w->palette().color(w->backgroundRole());
    return QColor(int(most->r / most->count), int(most->g / most->count), int(most->b / most->count));
}

// The colour the control draws its text in: its palette (a style sheet's colours are put
// into it as the control is polished), in the state the control is in.
QColor textColour(const QWidget* w)
{
    const QPalette::ColorGroup group = w->isEnabled() ? QPalette::Active : QPalette::Disabled;
    if (const auto* combo = qobject_cast<const QComboBox*>(w); combo && combo->lineEdit())
        return combo->lineEdit()->palette().color(group, QPalette::Text);
    if (qobject_cast<const QAbstractItemView*>(w))
        return w->palette().color(group, QPalette::Text);
    return w->palette().color(group, w->foregroundRole());
}

void checkReadable(const QImage& shot, const QWidget& window, const QWidget* w, QStringList& faults)
{
    QStringList texts;
    if (const QString text = shownText(w); !text.trimmed().isEmpty())
        texts << text;
    texts << viewTexts(w);
    if (texts.isEmpty())
        return;
    const QFontMetrics fm(w->font());
    QString missing;
    for (const QString& text : std::as_const(texts))
        for (const char32_t c : text.toUcs4())
            if (QChar::isPrint(c) && !QChar::isSpace(c) && !fm.inFontUcs4(c) && !missing.contains(QString::fromUcs4(&c, 1)))
                missing += QString::fromUcs4(&c, 1);
    if (!missing.isEmpty())
        faults << QStringLiteral("%1 \"%2\": no glyph in %3 for \"%4\"").arg(nameOf(w), texts.first(), w->font().family(), missing);
    // A control another lies over (the sale grid over the group buttons) shows no text.
    const QWidget* atCentre = window.childAt(w->mapTo(&window, w->rect().center()));
    if (shownText(w).trimmed().isEmpty() || !atCentre
        || (atCentre != w && !w->isAncestorOf(atCentre) && !atCentre->isAncestorOf(w)))
        return;
    const QColor fore = textColour(w);
    const QColor back = qobject_cast<const QAbstractItemView*>(w)
        ? w->palette().color(w->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Base)
        : paintedBackground(shot, window, w);
    const double ratio = contrast(fore, back);
    if (ratio < kLeastContrast)
        faults << QStringLiteral("%1 \"%2\"%3: %4 on %5 has a contrast of %6:1")
                      .arg(nameOf(w), texts.first(), w->isEnabled() ? QString() : QStringLiteral(" (disabled)"), fore.name(),
                           back.name())
                      .arg(ratio, 0, 'f', 2);
}

void walkTexts(const QImage& shot, const QWidget& window, const QWidget* parent, QStringList& faults)
{
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || w->isHidden() || isInternal(w))
            continue;
        checkReadable(shot, window, w, faults);
        if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w)
            || qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QLineEdit*>(w)
            || qobject_cast<const QAbstractSpinBox*>(w))
            continue;
        walkTexts(shot, window, w, faults);
    }
}

// Every text of the window, enabled or disabled, stands out from what it is drawn on,
// and every character of it is in its font (a missing one is drawn as an empty box).
QStringList readabilityFaults(QWidget& window)
{
    QStringList faults;
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIsSet("QV_LAYOUT_SHOTS"))
        shot.save(QStringLiteral("%1/%2.png").arg(qEnvironmentVariable("QV_LAYOUT_SHOTS"), QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char('/'), QLatin1Char('-'))));
    walkTexts(shot, window, &window, faults);
    return faults;
}

// ---- Controls over controls ---------------------------------------------------------------

// Controls a window lays over one another on purpose: the window (its class or its name),
// the two controls (as `nameOf` names them; "*" for any control of the same parent) and why.
struct Overlay
{
    const char* window;
    const char* lower;
    const char* upper;
    const char* why;
};

const Overlay kOverlays[] = {
    {"Form55", "Surface", "*", "the window-wide drawing surface lies behind every control, showing its notices"},
    {"Form4", "Surface", "*", "the window-wide drawing surface lies behind every control, showing its notices"},
    {"Form4", "Frame6", "*", "the Select Item chooser is laid over the list while it asks which item of a barcode"},
    {"Form14", "Frame1.Image101", "Frame1.Image107",
     "the tooltips-on picture lies over the tooltips-off one: the area turns the help on and off"},
    {"Form17", "Frame6", "*", "the card-number panel is laid over the tender details while it asks"},
    {"Form17", "List1", "*", "the card types are laid over the tender details while one is chosen"},
    {"Form60", "Frame5", "*", "the links frame is laid over the touch-screen button frame while it is open"},
    {"Form60", "Frame8", "*", "the order item cost frame is laid over the touch-screen button frame while it asks"},
    {"Form60", "Frame11", "*", "the picture chooser is laid over the item frame while a picture is chosen"},
    {"EnterStock", "Frame7", "*", "the Select Item chooser is laid over the price boxes while it asks"},
    {"Touch2", "DBGrid1", "*", "the sale grid is laid over the group band when the operator shows it"},
    {"Touch2LB", "DBGrid1", "*", "the sale grid is laid over the group band when the operator shows it"},
    {"Touch1", "DBGrid1", "*", "the sale grid is laid over the group band when the operator shows it"},
    {"Touch1LB", "DBGrid1", "*", "the sale grid is laid over the group band when the operator shows it"},
};

bool overlaidOnPurpose(const QWidget& window, const QWidget* a, const QWidget* b)
{
    const QString cls = QString::fromLatin1(window.metaObject()->className()).section(QStringLiteral("::"), -1);
    const QString na = nameOf(a);
    const QString nb = nameOf(b);
    const auto matches = [](const QString& name, const char* pattern) {
        return qstrcmp(pattern, "*") == 0 || name == QLatin1String(pattern);
    };
    for (const Overlay& o : kOverlays) {
        if (cls != QLatin1String(o.window) && window.objectName() != QLatin1String(o.window))
            continue;
        if ((matches(na, o.lower) && matches(nb, o.upper)) || (matches(na, o.upper) && matches(nb, o.lower)))
            return true;
    }
    return false;
}

// A control that draws nothing (a label without text, picture, frame or background) covers
// nothing either.
bool drawsNothing(const QWidget* w)
{
    const auto* label = qobject_cast<const QLabel*>(w);
    return label && label->text().isEmpty() && label->pixmap().isNull() && label->frameShape() == QFrame::NoFrame
        && !label->autoFillBackground();
}

void walkOverlaps(const QWidget& window, const QWidget* parent, QStringList& faults)
{
    QList<const QWidget*> shown;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || w->isHidden() || isInternal(w))
            continue;
        if (w->isEnabled() && !drawsNothing(w))
            shown << w;
        if (!qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QComboBox*>(w)
            && !qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QLineEdit*>(w)
            && !qobject_cast<const QAbstractSpinBox*>(w))
            walkOverlaps(window, w, faults);
    }
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j) {
            const QRect both = shown[i]->geometry() & shown[j]->geometry();
            if (both.isEmpty() || overlaidOnPurpose(window, shown[i], shown[j]))
                continue;
            faults << QStringLiteral("%1 and %2 overlap by %3x%4 at %5,%6")
                          .arg(nameOf(shown[i]), nameOf(shown[j]))
                          .arg(both.width())
                          .arg(both.height())
                          .arg(both.x())
                          .arg(both.y());
        }
}

// No two visible, enabled controls of one parent lie over each other, but for those laid
// over one another on purpose.
QStringList overlapFaults(const QWidget& window)
{
    QStringList faults;
    walkOverlaps(window, &window, faults);
    return faults;
}

// ---- Windows that are up together ----------------------------------------------------------

// The order the windows lie in on the screen, the front one last: a window comes to the
// front as it is shown and as it is raised (the window system keeps no order offscreen).
using qvtest::Stacking;

QString windowName(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Controls the operator works with: buttons, boxes, lists.
bool isOperated(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QAbstractItemView*>(w);
}

void collectOperated(const QWidget* parent, QList<const QWidget*>& into)
{
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || w->isHidden() || isInternal(w))
            continue;
        // A greyed box of a window in use counts too: the window's own buttons (Modify,
        // Edit) open it to the operator.
        if (isOperated(w)) {
            into << w;
            continue;
        }
        collectOperated(w, into);
    }
}

// Windows that the ones under them wait for, as a prompt its caller: each with its reason.
bool waitedFor(const QWidget* upper)
{
    // The till window is answered first: at the first sale screen of a run the float is
    // confirmed before the first sale, and its OK hands the keyboard back to that screen.
    return upper->objectName() == QLatin1String("Form18");
}

// The window holding the keyboard is in front, and no window lies over a control the
// operator can use in a window below it (one that is enabled: a window another has
// disabled waits for it, and so does one under a window it waits for).
QStringList stackingFaults(const Stacking& stacking)
{
    QStringList faults;
    const QList<QWidget*> windows = stacking.shown();
    if (windows.isEmpty())
        return faults;
    QWidget* keyboard = QApplication::activeWindow();
    if (keyboard && keyboard->isVisible() && keyboard != windows.last())
        faults << QStringLiteral("%1 holds the keyboard, but %2 lies in front of it")
                      .arg(windowName(keyboard), windowName(windows.last()));
    for (int lower = 0; lower < windows.size(); ++lower) {
        if (!windows[lower]->isEnabled())
            continue;
        // A window wholly behind others is in the background: nothing of it shows to be
        // worked with until it is brought forward.
        QRegion above;
        for (int upper = lower + 1; upper < windows.size(); ++upper)
            above += windows[upper]->frameGeometry();
        if ((QRegion(windows[lower]->frameGeometry()) - above).isEmpty())
            continue;
        QList<const QWidget*> controls;
        collectOperated(windows[lower], controls);
        for (int upper = lower + 1; upper < windows.size(); ++upper) {
            if (waitedFor(windows[upper]))
                break;
            const QRect over = windows[upper]->frameGeometry();
            for (const QWidget* c : std::as_const(controls)) {
                const QRect at(c->mapToGlobal(QPoint(0, 0)), c->size());
                if (over.intersects(at))
                    faults << QStringLiteral("%1 lies over %2 of %3").arg(windowName(windows[upper]), nameOf(c), windowName(windows[lower]));
            }
        }
    }
    return faults;
}

// ---- Accelerators ----------------------------------------------------------------------------

// The key a caption's "&" gives, lower case; none for a caption without one.
QChar acceleratorOf(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return caption[i + 1].toLower();
    }
    return {};
}

void collectCaptions(const QWidget* parent, QList<QPair<QString, QString>>& captions)
{
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || w->isHidden() || isInternal(w))
            continue;
        if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            captions.append({nameOf(w), b->text()});
        else if (const auto* g = qobject_cast<const QGroupBox*>(w))
            captions.append({nameOf(w), g->title()});
        else if (const auto* l = qobject_cast<const QLabel*>(w); l && l->buddy())
            captions.append({nameOf(w), l->text()});
        collectCaptions(w, captions);
    }
}

// Two visible captions of the window that share a key in the language in use while their
// English texts have different keys. A caption is traced to its English text through the
// number of the language text it shows; captions that are no language text are passed over.
QStringList acceleratorFaults(const QWidget& window, App& app)
{
    const LanguageTexts& table = app.language();
    QHash<QString, QChar> englishKeyOf; // caption in the language -> key of its English text
    for (int n = 1; n <= LanguageTexts::Count; ++n) {
        const QString text = table.loadedText(n);
        if (!text.contains(u'&') || englishKeyOf.contains(text))
            continue;
        englishKeyOf.insert(text, acceleratorOf(LanguageTexts::builtInText(n)));
    }
    QList<QPair<QString, QString>> captions;
    collectCaptions(&window, captions);
    QStringList faults;
    for (int i = 0; i < captions.size(); ++i) {
        const QChar key = acceleratorOf(captions[i].second);
        if (key.isNull() || !englishKeyOf.contains(captions[i].second))
            continue;
        for (int j = i + 1; j < captions.size(); ++j) {
            if (acceleratorOf(captions[j].second) != key || !englishKeyOf.contains(captions[j].second))
                continue;
            if (englishKeyOf.value(captions[i].second) != englishKeyOf.value(captions[j].second))
                faults << QStringLiteral("%1 \"%2\" and %3 \"%4\" share the key %5")
                              .arg(captions[i].first, captions[i].second, captions[j].first, captions[j].second)
                              .arg(key);
        }
    }
    return faults;
}

// ---- Words left in English ------------------------------------------------------------------

// Under a translation every text the program shows comes from the language: a text that
// equals the same control's text under English fails when it holds a word of three
// letters or more, but for words that are the same in that language. Names of things
// the shop stored (items, groups, its company) are the shop's own, in whatever language
// it wrote them.

// A window's texts, each under the control and the part of it that shows it.
using Texts = QMap<QString, QString>;

// Words a language writes as English does: the same word there, a unit, a name.
const QHash<QString, QStringList>& sameWords()
{
    static const QStringList everywhere{
        QStringLiteral("OK"),       QStringLiteral("Quorva"), QStringLiteral("QVBarcode"), QStringLiteral("Quorvanta"),
        QStringLiteral("Utility"),  QStringLiteral("EFTPOS"), QStringLiteral("Arial"),     QStringLiteral("Times"),
        QStringLiteral("Roman"),    QStringLiteral("Courier"), QStringLiteral("USD"),      QStringLiteral("EUR"),
        QStringLiteral("GBP"),      QStringLiteral("AUD"),    QStringLiteral("NZD"),       QStringLiteral("CUPS"),
        QStringLiteral("PDF"),      QStringLiteral("CSV"),    QStringLiteral("Excel"),     QStringLiteral("xlsx"),
        QStringLiteral("txt"),      QStringLiteral("Sage"),   QStringLiteral("Windows"),   QStringLiteral("Linux"),
        QStringLiteral("Code"),     QStringLiteral("Menu"),   QStringLiteral("Euro"),      QStringLiteral("Auto"),
        // Names of database formats, SQL words and character codes, written as they are.
        QStringLiteral("DESC"),     QStringLiteral("LIKE"),   QStringLiteral("ODBC"),      QStringLiteral("dBase"),
        QStringLiteral("Paradox"),  QStringLiteral("FoxPro"), QStringLiteral("Btrieve"),   QStringLiteral("Access"),
        QStringLiteral("III"),      QStringLiteral("Text"),   QStringLiteral("SQLite"),    QStringLiteral("PostgreSQL"),
        QStringLiteral("Chr"),      QStringLiteral("Hex"),    QStringLiteral("Dec"),       QStringLiteral("Oct"),
        QStringLiteral("Alpha"),    QStringLiteral("American"), QStringLiteral("Express"), QStringLiteral("Visa"),
        QStringLiteral("Mastercard"), QStringLiteral("Diners"),
        // The status bar's station number and the manager's mode, abbreviated alike in every
        // language.
        QStringLiteral("STN"),      QStringLiteral("MAN"),
    };
    static const QHash<QString, QStringList> words = [] {
        QHash<QString, QStringList> w;
        w.insert(QStringLiteral("German"), everywhere + QStringList{QStringLiteral("Ref"), QStringLiteral("Total"), QStringLiteral("Stock"), QStringLiteral("Start"), QStringLiteral("Status"), QStringLiteral("Info"), QStringLiteral("Name"), QStringLiteral("Export"), QStringLiteral("Import"), QStringLiteral("Modem"), QStringLiteral("Server"), QStringLiteral("Computer"), QStringLiteral("Barcode"), QStringLiteral("Layout"), QStringLiteral("Display"), QStringLiteral("Scanner"), QStringLiteral("Backup"), QStringLiteral("Update"), QStringLiteral("Software"), QStringLiteral("Port"), QStringLiteral("Service"), QStringLiteral("Version"), QStringLiteral("Information"), QStringLiteral("System"), QStringLiteral("Text"), QStringLiteral("Navigation"), QStringLiteral("International"), QStringLiteral("Login")});
        w.insert(QStringLiteral("French"), everywhere + QStringList{QStringLiteral("Type"), QStringLiteral("Total"), QStringLiteral("Stock"), QStringLiteral("Menu"), QStringLiteral("Description"), QStringLiteral("Date"), QStringLiteral("Client"), QStringLiteral("Transactions"), QStringLiteral("Transaction"), QStringLiteral("Export"), QStringLiteral("Import"), QStringLiteral("Code"), QStringLiteral("Modem"), QStringLiteral("Serveur"), QStringLiteral("Port"), QStringLiteral("Service"), QStringLiteral("Pages"), QStringLiteral("Page"), QStringLiteral("Note"), QStringLiteral("Notes"), QStringLiteral("Options"), QStringLiteral("Minimum"), QStringLiteral("Maximum"), QStringLiteral("Format"), QStringLiteral("Test"), QStringLiteral("Solde"), QStringLiteral("Version"), QStringLiteral("Information"), QStringLiteral("Local"), QStringLiteral("copies"), QStringLiteral("Navigation"), QStringLiteral("International"), QStringLiteral("Mode")});
        w.insert(QStringLiteral("Spanish"), everywhere + QStringList{QStringLiteral("Control"), QStringLiteral("Total"), QStringLiteral("Stock"), QStringLiteral("Error"), QStringLiteral("General"), QStringLiteral("Normal"), QStringLiteral("Final"), QStringLiteral("Local"), QStringLiteral("Modem"), QStringLiteral("Capital")});
        w.insert(QStringLiteral("Italian"), everywhere + QStringList{QStringLiteral("Stock"), QStringLiteral("File"), QStringLiteral("Computer"), QStringLiteral("Password"), QStringLiteral("Backup"), QStringLiteral("Display"), QStringLiteral("Scanner"), QStringLiteral("Modem"), QStringLiteral("Standard"), QStringLiteral("Report"), QStringLiteral("Server"), QStringLiteral("Layout"), QStringLiteral("Totale"), QStringLiteral("Software"), QStringLiteral("Barcode")});
        w.insert(QStringLiteral("Portuguese"), everywhere + QStringList{QStringLiteral("Total"), QStringLiteral("Stock"), QStringLiteral("Normal"), QStringLiteral("Local"), QStringLiteral("Final"), QStringLiteral("Modem"), QStringLiteral("Backup"), QStringLiteral("Software")});
        return w;
    }();
    return words;
}

// The words of three letters or more of a text that are not the same in `language`.
QStringList englishWords(const QString& text, const QString& language)
{
    static const QRegularExpression words(QStringLiteral("[[:alpha:]]{3,}"));
    const QStringList same = sameWords().value(language);
    QStringList out;
    for (auto it = words.globalMatch(text); it.hasNext();) {
        const QString word = it.next().captured();
        if (!same.contains(word, Qt::CaseInsensitive))
            out << word;
    }
    return out;
}

void addText(Texts& texts, const QString& key, const QString& text)
{
    // A soft hyphen only says where a long word may break.
    QString shown = text;
    shown.remove(QChar(0x00AD));
    if (!shown.trimmed().isEmpty())
        texts.insert(key, shown);
}

void collectTexts(const QWidget* parent, Texts& texts)
{
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || w->isHidden() || isInternal(w))
            continue;
        const QString name = nameOf(w);
        addText(texts, name, shownText(w));
        addText(texts, name + QStringLiteral(" tooltip"), w->toolTip());
        if (const auto* combo = qobject_cast<const QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i)
                addText(texts, QStringLiteral("%1 entry %2").arg(name).arg(i + 1), combo->itemText(i));
        if (const auto* tabs = qobject_cast<const QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                addText(texts, QStringLiteral("%1 tab %2").arg(name).arg(i + 1), plain(tabs->tabText(i)));
        const auto* view = qobject_cast<const QAbstractItemView*>(w);
        if (view && view->model() && !qobject_cast<const QHeaderView*>(w)) {
            const QAbstractItemModel* model = view->model();
            const auto* table = qobject_cast<const QTableView*>(w);
            const auto* tree = qobject_cast<const QTreeView*>(w);
            const int rows = std::min(model->rowCount(), 200);
            for (int c = 0; c < model->columnCount(); ++c) {
                if ((table && table->isColumnHidden(c)) || (tree && tree->isColumnHidden(c)))
                    continue;
                addText(texts, QStringLiteral("%1 column %2").arg(name).arg(c + 1),
                        model->headerData(c, Qt::Horizontal).toString());
                for (int r = 0; r < rows; ++r)
                    addText(texts, QStringLiteral("%1 row %2 column %3").arg(name).arg(r + 1).arg(c + 1),
                            model->index(r, c).data(Qt::DisplayRole).toString());
            }
        }
        if (!qobject_cast<const QComboBox*>(w))
            collectTexts(w, texts);
    }
}

Texts windowTexts(const QWidget& window)
{
    Texts texts;
    addText(texts, QStringLiteral("title"), window.windowTitle());
    collectTexts(&window, texts);
    return texts;
}

// The captions of a dialog Qt lays out itself (its parts carry Qt's own names): its
// labels and buttons. Its lists show files, not texts of the program.
void collectDialogCaptions(const QWidget* parent, Texts& texts)
{
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || w->isHidden())
            continue;
        if (qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w))
            addText(texts, nameOf(w), shownText(w));
        collectDialogCaptions(w, texts);
    }
}

// The questions and messages shown along the way as the real dialogs show them, their
// buttons (Qt's own texts) included.
Texts dialogTexts(const ScriptedDialogs& dialogs)
{
    Texts texts;
    for (int i = 0; i < dialogs.calls.size(); ++i) {
        const ScriptedDialogs::Call& call = dialogs.calls[i];
        const QString key = QStringLiteral("dialog %1").arg(i + 1);
        std::unique_ptr<QDialog> box;
        switch (call.kind) {
        case ScriptedDialogs::Call::Show: box = QtDialogs::messageBox(call.message, call.buttons, nullptr); break;
        case ScriptedDialogs::Call::Input:
            box = QtDialogs::inputBox(call.prompt, call.message.title, QString(), false, nullptr);
            break;
        case ScriptedDialogs::Call::OpenFile:
            box = QtDialogs::fileChooser(QtDialogs::FileChoice::Open, call.prompt, QString(), QString(), nullptr);
            break;
        case ScriptedDialogs::Call::SaveFile:
            box = QtDialogs::fileChooser(QtDialogs::FileChoice::Save, call.prompt, QString(), QString(), nullptr);
            break;
        case ScriptedDialogs::Call::Folder:
            box = QtDialogs::fileChooser(QtDialogs::FileChoice::Folder, call.prompt, QString(), QString(), nullptr);
            break;
        case ScriptedDialogs::Call::Choose:
            addText(texts, key + QStringLiteral(" title"), call.prompt);
            for (int c = 0; c < call.choices.size(); ++c)
                addText(texts, QStringLiteral("%1 choice %2").arg(key).arg(c + 1), call.choices[c]);
            break;
        case ScriptedDialogs::Call::Printer: break; // the printers' own names
        }
        if (!box)
            continue;
        // Laid out as it is shown, so that the buttons Qt adds are there.
        box->ensurePolished();
        box->adjustSize();
        Texts shown;
        addText(shown, QStringLiteral("title"), box->windowTitle());
        collectDialogCaptions(box.get(), shown);
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            texts.insert(key + QLatin1Char(' ') + it.key(), it.value());
    }
    return texts;
}

// Every text the shop's data files hold (names it gave, values it stored), the longest
// first.
QStringList storedTexts(qvtest::TestApp& t)
{
    QSet<QString> texts;
    for (DataFile file : {DataFile::Prefs, DataFile::Stock, DataFile::Sales, DataFile::Customer, DataFile::LocalTmp}) {
        Database& db = t.db(file);
        QSqlQuery tables = db.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        QStringList names;
        while (tables.next())
            names << tables.value(0).toString();
        for (const QString& table : std::as_const(names)) {
            QSqlQuery columns = db.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
            QStringList fields;
            while (columns.next())
                fields << columns.value(1).toString();
            for (const QString& field : std::as_const(fields)) {
                QSqlQuery values = db.exec(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE typeof(%1) = 'text' LIMIT 2000")
                                               .arg(quoteIdentifier(field), quoteIdentifier(table)));
                while (values.next())
                    texts << values.value(0).toString().trimmed();
            }
        }
    }
    // The names of its tables and fields (the database editor lists them) and of its
    // language files, and the names of the program and of the label writer.
    for (DataFile file : {DataFile::Prefs, DataFile::Stock, DataFile::Sales, DataFile::Customer, DataFile::LocalTmp}) {
        QSqlQuery q = t.db(file).exec(QStringLiteral(
            "SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p WHERE m.type = 'table'"));
        while (q.next())
            texts << q.value(0).toString() << q.value(1).toString();
    }
    // A language is offered by its own name ("Deutsch"), the same in every language.
    for (const QString& f : QDir(t.path(QStringLiteral("language"))).entryList({QStringLiteral("*.txt")}, QDir::Files))
        texts << QFileInfo(f).completeBaseName() << languageOwnName(QFileInfo(f).completeBaseName());
    texts << QStringLiteral("Custom") << QCoreApplication::applicationName() << QStringLiteral("QV Barcode");
    QStringList longestFirst(texts.cbegin(), texts.cend());
    std::sort(longestFirst.begin(), longestFirst.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return longestFirst;
}

// A text without the names and values the shop stored that it holds (an item's name, the
// shop's name for its tax: "GST %").
QString withoutStored(QString text, const QStringList& stored)
{
    for (const QString& value : stored)
        if (value.size() >= 3 && text.contains(value))
            text.replace(value, QStringLiteral(" "));
    return text;
}

// The texts of `shown` (in `language`) that are as `english` shows them in the same
// place and hold a word that is not the same in the language.
QStringList englishFaults(const Texts& english, const Texts& shown, const QString& language, const QStringList& stored)
{
    QStringList faults;
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        // A path names a folder of the machine, in no language.
        if (english.value(it.key()) != it.value() || QDir::isAbsolutePath(it.value()))
            continue;
        if (!englishWords(withoutStored(it.value(), stored), language).isEmpty())
            faults << QStringLiteral("%1 is English: \"%2\"").arg(it.key(), it.value());
    }
    return faults;
}

// The label writer reads no language file: its windows show fixed English texts.
bool readsNoLanguage(const char* window)
{
    return QByteArray(window).startsWith("QVBarcode");
}

// The English check is made in a translation, not in the English files themselves.
bool checksEnglish()
{
    const QString language = languageWanted();
    return !language.isEmpty() && !language.startsWith(QLatin1String("English"));
}

// ---- English texts shared between the walks on one screen -----------------------------------

constexpr const char* kEnglishTextsVariable = "QV_LAYOUT_ENGLISH_TEXTS";

// This build of the program: texts written by another one may differ.
QString buildStamp()
{
    const QFileInfo self(QCoreApplication::applicationFilePath());
    return QStringLiteral("%1 %2 %3")
        .arg(self.size())
        .arg(self.lastModified().toMSecsSinceEpoch())
        .arg(QString::fromLatin1(qgetenv(kScreenVariable)));
}

// The English texts of every window walked so far, by the window's name.
QMap<QString, Texts>& englishTextsWalked()
{
    static QMap<QString, Texts> texts;
    return texts;
}

void writeEnglishTexts()
{
    const QString path = qEnvironmentVariable(kEnglishTextsVariable);
    if (path.isEmpty() || !languageWanted().isEmpty() || englishTextsWalked().isEmpty())
        return;
    QJsonObject windows;
    for (auto it = englishTextsWalked().cbegin(); it != englishTextsWalked().cend(); ++it) {
        QJsonObject texts;
        for (auto t = it->cbegin(); t != it->cend(); ++t)
            texts.insert(t.key(), t.value());
        windows.insert(it.key(), texts);
    }
    QJsonObject all;
    all.insert(QStringLiteral("build"), buildStamp());
    all.insert(QStringLiteral("windows"), windows);
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QJsonDocument(all).toJson(QJsonDocument::Compact));
        f.commit();
    }
}

// The English texts of `window` as the English walk of this build on this screen wrote
// them; none when there is no such walk.
std::optional<Texts> englishTextsRead(const QString& window)
{
    static const QJsonObject windows = [] {
        QFile f(qEnvironmentVariable(kEnglishTextsVariable));
        if (qEnvironmentVariableIsEmpty(kEnglishTextsVariable) || !f.open(QIODevice::ReadOnly))
            return QJsonObject();
        const QJsonObject all = QJsonDocument::fromJson(f.readAll()).object();
        if (all.value(QStringLiteral("build")).toString() != buildStamp())
            return QJsonObject();
        return all.value(QStringLiteral("windows")).toObject();
    }();
    if (!windows.contains(window))
        return std::nullopt;
    Texts texts;
    const QJsonObject stored = windows.value(window).toObject();
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        texts.insert(it.key(), it.value().toString());
    return texts;
}

// ---- The windows, each opened as the shop meets it ----------------------------------------

struct Shop
{
    qvtest::TestApp t;
    // The shop in `language` (empty: the built-in English).
    explicit Shop(const QString& language = languageWanted())
    {
        t.installLanguageFiles();
        if (!fillDemoShop(t.app()))
            qFatal("the demo shop was not filled");
        // The language chosen in Preferences, as the start-up reads it.
        if (!language.isEmpty())
            t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global3\" SET \"Group07\" = ?"), {language});
        // The texts the start-up loads, for the windows opened without it.
        SelectLanguage(t.app());
    }
    App& app() { return t.app(); }

    // How far along the start-up road a window is opened.
    enum class Road {
        ManagerUp,      // the transaction manager waits for the log-in
        TillUp,         // the manager's OK given, the till window waits for the float
        FloatConfirmed, // the till window's OK given: the sale screen sells
    };

    // The start-up, Local, the log-in and the float: the touch screen of the demo shop, or
    // the plain one of the same size when the colour box is unticked.
    TouchScreenWindow& touchScreen(bool large = false, bool colour = true, Road upTo = Road::FloatConfirmed)
    {
        if (!colour) {
            app().settings().setValue(QStringLiteral("ColourTouchScreenOn"), false);
            app().settings().store(QStringLiteral("Local"));
        }
        if (large) {
            app().settings().setValue(QStringLiteral("UseLargeButtons"), true);
            app().settings().store(QStringLiteral("Global3"));
        }
        Form3& startUp = app().form<Form3>();
        startUp.setAutoOkDelay(-1);
        app().show(startUp);
        startUp.Command1_Click();
        startUp.Command4_Click();
        auto* screen = qobject_cast<TouchScreenWindow*>(app().state().ActiveTouchScreen.data());
        if (Form7* manager = app().loadedForm<Form7>()) {
            manager->noticePauses = false;
            if (upTo != Road::ManagerUp)
                QTest::mouseClick(manager->Command1, Qt::LeftButton);
        }
        if (!screen)
            qFatal("no touch screen");
        if (upTo == Road::FloatConfirmed) {
            Form18* till = app().loadedForm<Form18>();
            if (!till || !till->isVisible())
                qFatal("the till window did not come up for the float");
            QTest::mouseClick(till->Command2, Qt::LeftButton);
        }
        return *screen;
    }

    // A scanned code in front of the touch screen: the Price Computer on its item.
    Form55& priceComputer(bool colour = true)
    {
        TouchScreenWindow& screen = touchScreen(false, colour);
        // A line sold first, so that the running totals and the stock boxes are full.
        for (const char* code : {"4000000000129", "4000000000013"}) {
            screen.Text18->setText(QString::fromLatin1(code));
            screen.Command101_Click();
        }
        return *app().loadedForm<Form55>();
    }

    // A line accepted and Done: Transaction Details.
    Form17& transactionDetails()
    {
        priceComputer().AcceptSaleLine();
        app().state().ActiveTouchScreen.data()->setEnabled(true);
        qobject_cast<ColourTouchScreen*>(app().state().ActiveTouchScreen.data())->Command83_Click();
        return *app().loadedForm<Form17>();
    }
};

// The start in the start mode the POS page stores (the language text naming it), along
// the road to `upTo`: the window in front then.
QWidget& startUpInMode(Shop& s, int modeText, Shop::Road upTo)
{
    s.app().settings().setValue(QStringLiteral("StartupMode"), s.app().text(modeText));
    s.app().settings().store(QStringLiteral("Global3"));
    s.touchScreen(false, true, upTo);
    if (upTo == Shop::Road::ManagerUp)
        return *s.app().loadedForm<Form7>();
    Form18* till = s.app().loadedForm<Form18>();
    if (!till || !till->isVisible())
        qFatal("the till window did not come up for the float");
    return *till;
}

// A preference page on one of its tabs, opened as from the Main Menu.
QWidget& preferencePage(Shop& s, PreferencePage::Page page, int tab)
{
    s.touchScreen().ShowMainMenu();
    // The menu asks for the administrator's password, which the demo shop leaves empty:
    // OK as it comes up.
    auto* answer = new QTimer(&s.app());
    answer->setInterval(5);
    QObject::connect(answer, &QTimer::timeout, answer, [&s, answer] {
        if (IPBox* box = s.app().loadedForm<IPBox>(); box && box->isVisible()) {
            answer->stop();
            answer->deleteLater();
            QTest::mouseClick(box->Command1, Qt::LeftButton);
        }
    });
    answer->start();
    QTest::mouseClick(s.app().loadedForm<Form14>()->Image14, Qt::LeftButton);
    auto* general = s.app().loadedForm<Form5>();
    if (page != PreferencePage::Page::Form5)
        general->pageButton(page)->click();
    PreferencePage* shown = preferencePages(s.app()).loaded(page);
    if (tab < shown->TabStrip1->count())
        shown->TabStrip1->setCurrentIndex(tab);
    return *shown;
}

// The inventory window as the Main Menu's Inventory Database opens it.
Form60& inventoryWindow(Shop& s)
{
    s.touchScreen().ShowMainMenu();
    s.app().loadedForm<Form14>()->Image5_Click();
    return *s.app().loadedForm<Form60>();
}

// The label writer's main window as the program opens it.
QVBarcodeMain& labelWriter(Shop& s)
{
    QVBarcodeMain& main = s.app().form<QVBarcodeMain>();
    s.app().show(main);
    return main;
}

// Its settings window, as "Allow Links?" opens it.
LabelSettingsWindow& labelSettings(Shop& s)
{
    labelWriter(s).Check28->click();
    return *s.app().loadedForm<LabelSettingsWindow>();
}

struct Window
{
    const char* name;
    std::function<QWidget&(Shop&)> open;
};

QList<Window> windows()
{
    return {
        {"start-up (Form3), waiting for Local or Remote",
         [](Shop& s) -> QWidget& {
             s.app().settings().setValue(QStringLiteral("RequireAccessPassword"), true);
             s.app().settings().store(QStringLiteral("Global3"));
             Form3& f = s.app().form<Form3>();
             f.setAutoOkDelay(-1);
             s.app().show(f);
             f.Command1_Click();
             return f;
         }},
        {"start-up road: the touch screen, the till window and the transaction manager",
         [](Shop& s) -> QWidget& {
             s.touchScreen(false, true, Shop::Road::ManagerUp);
             return *s.app().loadedForm<Form7>();
         }},
        {"start-up road with the accounting option revealed: the transaction manager and its interface status",
         [](Shop& s) -> QWidget& {
             Form3& startUp = s.app().form<Form3>();
             startUp.setAutoOkDelay(-1);
             s.app().show(startUp);
             QTest::keyClicks(startUp.Text1, QStringLiteral("VURN"));
             startUp.Command1_Click();
             if (s.app().state().SageStatusHidden != 0)
                 qFatal("the code word did not reveal the accounting option");
             startUp.Command4_Click();
             Form7* manager = s.app().loadedForm<Form7>();
             if (!manager || !manager->Label9->isVisible())
                 qFatal("the transaction manager did not show the interface status");
             manager->noticePauses = false;
             return *manager;
         }},
        {"start-up road: the till window after the transaction manager's OK",
         [](Shop& s) -> QWidget& {
             s.touchScreen(false, true, Shop::Road::TillUp);
             return *s.app().loadedForm<Form18>();
         }},
        {"start-up road in the Stock Selector's start mode: the transaction manager",
         [](Shop& s) -> QWidget& { return startUpInMode(s, 1069, Shop::Road::ManagerUp); }},
        {"start-up road in the Stock Selector's start mode: the till window after the transaction manager's OK",
         [](Shop& s) -> QWidget& { return startUpInMode(s, 1069, Shop::Road::TillUp); }},
        {"start-up road in the Sales Schedule's start mode: the transaction manager",
         [](Shop& s) -> QWidget& { return startUpInMode(s, 1070, Shop::Road::ManagerUp); }},
        {"start-up road in the Sales Schedule's start mode: the till window after the transaction manager's OK",
         [](Shop& s) -> QWidget& { return startUpInMode(s, 1070, Shop::Road::TillUp); }},
        {"transaction manager (Form7) with all details",
         [](Shop& s) -> QWidget& {
             for (int stn : {1, 2})
                 s.t.insertRow(DataFile::LocalTmp, QStringLiteral("Temporary"),
                               {{QStringLiteral("STN"), stn}, {QStringLiteral("SimulDetail"), QStringLiteral("Table 12")},
                                {QStringLiteral("Description"), QStringLiteral("Espresso")}});
             s.touchScreen();
             Form7& f = s.app().form<Form7>();
             s.app().show(f);
             if (!f.Check3->isChecked())
                 f.Check3->click();
             return f;
         }},
        {"transaction manager (Form7) choosing a wizard topic",
         [](Shop& s) -> QWidget& {
             s.touchScreen();
             Form7& f = s.app().form<Form7>();
             s.app().show(f);
             f.Image101_Click();
             return f;
         }},
        {"colour touch screen (Touch2) with the sale grid",
         [](Shop& s) -> QWidget& {
             Form55& pc = s.priceComputer();
             pc.AcceptSaleLine();
             auto* screen = qobject_cast<ColourTouchScreen*>(s.app().state().ActiveTouchScreen.data());
             screen->ToggleSaleGrid();
             return *screen;
         }},
        {"colour touch screen, large buttons (Touch2LB)", [](Shop& s) -> QWidget& { return s.touchScreen(true); }},
        {"plain touch screen (Touch1) with the sale grid",
         [](Shop& s) -> QWidget& {
             s.priceComputer(false).AcceptSaleLine();
             auto* screen = qobject_cast<TouchScreenWindow*>(s.app().state().ActiveTouchScreen.data());
             screen->ToggleSaleGrid();
             return *screen;
         }},
        {"plain touch screen, large buttons (Touch1LB)",
         [](Shop& s) -> QWidget& { return s.touchScreen(true, false); }},
        {"Price Computer (Form55)", [](Shop& s) -> QWidget& { return s.priceComputer(); }},
        {"Price Computer (Form55) warning of low stock",
         [](Shop& s) -> QWidget& {
             // The espresso sold last is below the low-stock level the shop set for it.
             s.t.db(DataFile::Stock).exec(
                 QStringLiteral("UPDATE \"Inventory\" SET \"LowStockAlarm\" = 100000 WHERE \"BarcodeNo\" = '4000000000013'"));
             return s.priceComputer();
         }},
        {"Sales Schedule (Form56)",
         [](Shop& s) -> QWidget& {
             s.priceComputer().AcceptSaleLine();
             Form56& f = s.app().form<Form56>();
             s.app().show(f);
             return f;
         }},
        {"Sales Schedule (Form56) as the sale screen",
         [](Shop& s) -> QWidget& {
             s.priceComputer().AcceptSaleLine();
             s.app().state().ActiveTouchScreen.data()->setEnabled(true);
             qobject_cast<ColourTouchScreen*>(s.app().state().ActiveTouchScreen.data())->SwitchToSalesSchedule();
             return *s.app().loadedForm<Form56>();
         }},
        {"Stock Selector (Form4)",
         [](Shop& s) -> QWidget& {
             s.touchScreen().SwitchToStockSelector();
             return *s.app().loadedForm<Form4>();
         }},
        {"Stock Selector (Form4) choosing among items of one barcode",
         [](Shop& s) -> QWidget& {
             s.touchScreen().SwitchToStockSelector();
             Form4& f = *s.app().loadedForm<Form4>();
             f.Frame6->show();
             return f;
         }},
        {"Non-Inventory Items (Form15)",
         [](Shop& s) -> QWidget& {
             s.touchScreen().ShowNonInventoryItems();
             return *s.app().loadedForm<Form15>();
         }},
        {"on-screen keypad (Keypad)",
         [](Shop& s) -> QWidget& {
             s.touchScreen().ShowNonInventoryItems();
             s.app().loadedForm<Form15>()->Command17_Click();
             return *s.app().loadedForm<Keypad>();
         }},
        {"Calculator",
         [](Shop& s) -> QWidget& {
             s.touchScreen().Image10->click();
             return *s.app().loadedForm<Calculator>();
         }},
        {"Main Menu (Form14)",
         [](Shop& s) -> QWidget& {
             s.touchScreen().ShowMainMenu();
             return *s.app().loadedForm<Form14>();
         }},
        {"Till balance (Form18), before the first sale",
         [](Shop& s) -> QWidget& {
             s.touchScreen(false, true, Shop::Road::TillUp);
             return *s.app().loadedForm<Form18>();
         }},
        {"Till balance (Form18) showing the takings",
         [](Shop& s) -> QWidget& {
             s.touchScreen(false, true, Shop::Road::TillUp);
             Form18& f = *s.app().loadedForm<Form18>();
             f.Command3->click();
             return f;
         }},
        {"Transaction Details (Form17)", [](Shop& s) -> QWidget& { return s.transactionDetails(); }},
        {"Transaction Details (Form17) printing on printer A",
         [](Shop& s) -> QWidget& {
             Form17& f = s.transactionDetails();
             // Toggle Printers walks off, printer A, printer B.
             const QString printerA = s.app().text(807) + QStringLiteral(" A ") + s.app().text(1053);
             for (int i = 0; i < 3 && f.Label25->text() != printerA; ++i)
                 QTest::mouseClick(f.Command9, Qt::LeftButton);
             return f;
         }},
        {"Transaction Details (Form17) asking for a card number",
         [](Shop& s) -> QWidget& {
             Form17& f = s.transactionDetails();
             f.CardTendered->setText(QStringLiteral("1"));
             f.Command11->click();
             QTest::mouseClick(f.CardTypeList->viewport(), Qt::LeftButton, {},
                               f.CardTypeList->visualItemRect(f.CardTypeList->item(0)).center());
             return f;
         }},
        {"Transaction Details (Form17) of a refund",
         [](Shop& s) -> QWidget& {
             Form17& f = s.transactionDetails();
             // A discount larger than the sale pays money back.
             f.CashOutAmount->setText(QStringLiteral("-50"));
             return f;
         }},
        {"Discount calculator (Form58)",
         [](Shop& s) -> QWidget& {
             s.transactionDetails().OpenDiscountCalculator();
             return *s.app().loadedForm<Form58>();
         }},
        {"Currency Convertor (CurrConvert) taking a foreign tender",
         [](Shop& s) -> QWidget& {
             s.transactionDetails().Command13->click();
             return *s.app().loadedForm<CurrConvert>();
         }},
        {"Currency Convertor (CurrConvert) editing the rates",
         [](Shop& s) -> QWidget& {
             CurrConvert& f = s.app().form<CurrConvert>();
             f.openForMaintenance();
             f.Command3->click();
             return f;
         }},
        {"Customer Register (Form11)",
         [](Shop& s) -> QWidget& {
             Form11& f = s.app().form<Form11>();
             s.app().show(f);
             return f;
         }},
        {"Customer Register (Form11) with its receipts panel",
         [](Shop& s) -> QWidget& {
             Form11& f = s.app().form<Form11>();
             s.app().show(f);
             f.Command2_Click(); // a record to take receipts for
             f.Command2_Click();
             f.Command16_Click();
             return f;
         }},
        {"Suppliers Register (Form99)",
         [](Shop& s) -> QWidget& {
             Form99& f = s.app().form<Form99>();
             s.app().show(f);
             return f;
         }},
        {"Reports (Form16)",
         [](Shop& s) -> QWidget& {
             Form16& f = s.app().form<Form16>();
             s.app().show(f);
             return f;
         }},
        {"users (Form6)",
         [](Shop& s) -> QWidget& {
             Form6& f = s.app().form<Form6>();
             s.app().show(f);
             return f;
         }},
        {"administrator password (IPBox)",
         [](Shop& s) -> QWidget& {
             IPBox& f = s.app().form<IPBox>();
             s.app().show(f);
             return f;
         }},
        {"General page (Form5), tab 1", [](Shop& s) -> QWidget& { return preferencePage(s, Page::Form5, 0); }},
        {"General page (Form5), tab 2", [](Shop& s) -> QWidget& { return preferencePage(s, Page::Form5, 1); }},
        {"General page (Form5), tab 3", [](Shop& s) -> QWidget& { return preferencePage(s, Page::Form5, 2); }},
        {"General page (Form5), tab 4", [](Shop& s) -> QWidget& { return preferencePage(s, Page::Form5, 3); }},
        {"POS page (Prefs2), tab 1", [](Shop& s) -> QWidget& { return preferencePage(s, Page::Prefs2, 0); }},
        {"POS page (Prefs2), tab 2", [](Shop& s) -> QWidget& { return preferencePage(s, Page::Prefs2, 1); }},
        {"POS page (Prefs2), tab 3", [](Shop& s) -> QWidget& { return preferencePage(s, Page::Prefs2, 2); }},
        {"Printing 2 page (Prefs4), tab 1", [](Shop& s) -> QWidget& { return preferencePage(s, Page::Prefs4, 0); }},
        {"Printing 2 page (Prefs4), tab 2", [](Shop& s) -> QWidget& { return preferencePage(s, Page::Prefs4, 1); }},
        {"Printing 2 page (Prefs4), tab 3", [](Shop& s) -> QWidget& { return preferencePage(s, Page::Prefs4, 2); }},
        {"Printing 2 page (Prefs4), tab 4", [](Shop& s) -> QWidget& { return preferencePage(s, Page::Prefs4, 3); }},
        {"installed printers (Form12)",
         [](Shop& s) -> QWidget& {
             auto& page = static_cast<Prefs4&>(preferencePage(s, Page::Prefs4, 2));
             page.Command204_Click();
             return *s.app().loadedForm<Form12>();
         }},
        {"Printing 1 page (Prefs3), tab 1", [](Shop& s) -> QWidget& { return preferencePage(s, Page::Prefs3, 0); }},
        {"Printing 1 page (Prefs3), tab 2", [](Shop& s) -> QWidget& { return preferencePage(s, Page::Prefs3, 1); }},
        {"Printing 1 page (Prefs3), tab 3", [](Shop& s) -> QWidget& { return preferencePage(s, Page::Prefs3, 2); }},
        {"Printing 1 page (Prefs3), editing the summary layout",
         [](Shop& s) -> QWidget& {
             auto& page = static_cast<Prefs3&>(preferencePage(s, Page::Prefs3, 0));
             page.option(207)->click();
             page.Command201->click();
             return page;
         }},
        {"Printing 3 page (Prefs5), tab 1", [](Shop& s) -> QWidget& { return preferencePage(s, Page::Prefs5, 0); }},
        {"Printing 3 page (Prefs5), tab 2", [](Shop& s) -> QWidget& { return preferencePage(s, Page::Prefs5, 1); }},
        {"Printing 3 page (Prefs5), tab 3", [](Shop& s) -> QWidget& { return preferencePage(s, Page::Prefs5, 2); }},
        {"Networking page (MorePrefs)", [](Shop& s) -> QWidget& { return preferencePage(s, Page::MorePrefs, 0); }},
        {"Networking page (MorePrefs), database server",
         [](Shop& s) -> QWidget& {
             auto& page = static_cast<MorePrefs&>(preferencePage(s, Page::MorePrefs, 2));
             page.ServerOn->setChecked(true);
             return page;
         }},
        {"database editor (Form20)",
         [](Shop& s) -> QWidget& {
             s.touchScreen().ShowMainMenu();
             s.app().loadedForm<Form14>()->Command2_Click();
             return *s.app().loadedForm<Form20>();
         }},
        {"About box (frmAbout)",
         [](Shop& s) -> QWidget& {
             s.touchScreen().ShowMainMenu();
             s.app().loadedForm<Form14>()->Image10_Click();
             return *s.app().loadedForm<frmAbout>();
         }},
        {"Utility main window",
         [](Shop& s) -> QWidget& {
             auto* w = new UtilityMain(s.app());
             // The pause its closing makes for the operator is no part of its layout.
             w->closeWaitMs = 0;
             w->setAttribute(Qt::WA_DeleteOnClose);
             w->show();
             return *w;
         }},
        {"QVBarcode main window",
         [](Shop& s) -> QWidget& {
             auto* w = new QVBarcodeMain(s.app());
             w->setAttribute(Qt::WA_DeleteOnClose);
             w->show();
             return *w;
         }},
        {"QVBarcode main window with links on, naming the linked fields",
         [](Shop& s) -> QWidget& {
             labelSettings(s).Command1->click();
             return *s.app().loadedForm<QVBarcodeMain>();
         }},
        {"QVBarcode splash (Form3)",
         [](Shop& s) -> QWidget& {
             LabelSplash& f = s.app().form<LabelSplash>();
             s.app().show(f);
             return f;
         }},
        {"QVBarcode settings (Interface)", [](Shop& s) -> QWidget& { return labelSettings(s); }},
        {"QVBarcode database editor (Form61)",
         [](Shop& s) -> QWidget& {
             labelSettings(s).Command3->click();
             return *s.app().loadedForm<LabelPreview>();
         }},
        {"QVBarcode record filter (Form1)",
         [](Shop& s) -> QWidget& {
             labelSettings(s).Command1->click();
             s.app().loadedForm<QVBarcodeMain>()->Command2->click();
             return *s.app().loadedForm<RecordFilter>();
         }},
        {"QVBarcode preview (Form61)",
         [](Shop& s) -> QWidget& {
             labelSettings(s).Command1->click();
             s.app().loadedForm<QVBarcodeMain>()->Command4->click();
             return *s.app().loadedForm<LabelPreview>();
         }},
        {"QVBarcode About box (frmAbout)",
         [](Shop& s) -> QWidget& {
             labelWriter(s).Command10->click();
             return *s.app().loadedForm<AboutBox>();
         }},
        {"inventory (Form60)", [](Shop& s) -> QWidget& { return inventoryWindow(s); }},
        {"inventory (Form60) editing, with the links, the picture chooser and the price entry",
         [](Shop& s) -> QWidget& {
             Form60& f = inventoryWindow(s);
             f.CancelAdd->click();
             f.Option2->click();
             f.Command27->click();
             f.Command33->click();
             return f;
         }},
        {"inventory (Form60) adding, asking for the order item cost",
         [](Shop& s) -> QWidget& {
             Form60& f = inventoryWindow(s);
             f.AddNew->click();
             f.Check17->click();
             return f;
         }},
        {"inventory (Form60) choosing the supplier of an order form",
         [](Shop& s) -> QWidget& {
             Form60& f = inventoryWindow(s);
             f.Command31->click();
             return f;
         }},
        {"inwards goods (EnterStock)",
         [](Shop& s) -> QWidget& {
             inventoryWindow(s).Command23->click();
             return *s.app().loadedForm<EnterStock>();
         }},
        {"inwards goods (EnterStock) choosing among items sharing a barcode",
         [](Shop& s) -> QWidget& {
             const QString code = QStringLiteral("77");
             for (const char* name : {"Espresso single", "Espresso double"})
                 s.t.insertRow(DataFile::Stock, QStringLiteral("Inventory"),
                               {{QStringLiteral("Item"), QLatin1String(name)}, {QStringLiteral("BarcodeNo"), code},
                                {QStringLiteral("CommonBC"), 1}});
             inventoryWindow(s).Command23->click();
             EnterStock& f = *s.app().loadedForm<EnterStock>();
             f.Combo1->setEditText(code);
             f.Command3->click();
             return f;
         }},
        {"group editor (GroupsColor)",
         [](Shop& s) -> QWidget& {
             s.touchScreen().ShowMainMenu();
             s.app().loadedForm<Form14>()->Image12_Click();
             return *s.app().loadedForm<GroupsColor>();
         }},
        {"titles-only group editor (GroupsNoColor)",
         [](Shop& s) -> QWidget& {
             GroupsNoColor& f = s.app().form<GroupsNoColor>();
             s.app().show(f);
             return f;
         }},
    };
}

} // namespace

class LayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(screenConfigured);
        // The platform has read its screen.
        QFile::remove(configPath());
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), screenSizeWanted());
    }

    void cleanupTestCase() { writeEnglishTexts(); }

    void nothingIsCutOffOrOffScreen_data()
    {
        QTest::addColumn<int>("window");
        const QList<Window> all = windows();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all[i].name) << i;
    }

    void nothingIsCutOffOrOffScreen()
    {
        QFETCH(int, window);
        const QList<Window> all = windows();
        const Window& opened = all[window];
        // The same window under English first, opened the same way, for its texts.
        Texts englishTexts;
        const bool checkEnglish = checksEnglish() && !readsNoLanguage(opened.name);
        const std::optional<Texts> written = checkEnglish ? englishTextsRead(QString::fromLatin1(opened.name)) : std::nullopt;
        if (written)
            englishTexts = *written;
        else if (checkEnglish) {
            auto inEnglish = std::make_unique<Shop>(QString());
            QWidget& w = opened.open(*inEnglish);
            QCoreApplication::processEvents();
            englishTexts = windowTexts(w);
            englishTexts.insert(dialogTexts(inEnglish->t.dialogs()));
            if (w.testAttribute(Qt::WA_DeleteOnClose))
                w.close();
            inEnglish.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        auto shop = std::make_unique<Shop>();
        Stacking stacking;
        QWidget& w = opened.open(*shop);
        QCoreApplication::processEvents();
        QStringList faults = layoutFaults(w);
        if (languageWanted().isEmpty() && !qEnvironmentVariableIsEmpty(kEnglishTextsVariable)) {
            Texts texts = windowTexts(w);
            texts.insert(dialogTexts(shop->t.dialogs()));
            englishTextsWalked().insert(QString::fromLatin1(opened.name), texts);
        }
        if (checkEnglish) {
            Texts shown = windowTexts(w);
            shown.insert(dialogTexts(shop->t.dialogs()));
            faults << englishFaults(englishTexts, shown, languageWanted(), storedTexts(shop->t));
        }
        faults << readabilityFaults(w);
        faults << overlapFaults(w);
        faults << stackingFaults(stacking);
        if (!languageWanted().isEmpty()) {
            QCOMPARE(shop->app().state().LanguageInUse, languageWanted());
            faults << acceleratorFaults(w, shop->app());
        }
        if (w.testAttribute(Qt::WA_DeleteOnClose))
            w.close();
        shop.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Every fault in full: the failure message below is cut at a length.
        for (const QString& fault : std::as_const(faults))
            qInfo().noquote() << "fault:" << fault;
        const QSize size = screenSizeWanted();
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("at %1x%2%3:\n  ")
                                                  .arg(size.width())
                                                  .arg(size.height())
                                                  .arg(languageWanted().isEmpty() ? QString() : QLatin1Char(' ') + languageWanted())
                                              + faults.join(QStringLiteral("\n  "))));
    }

    // The sale grid shows its last column (the reference number) whole, beside the line
    // total, without scrolling, at 1024 x 768 and 800 x 600 too, where the grid is
    // narrower: each column keeps at least the room of its caption. So it stays when a
    // line is added with the grid shown, and after the grid is moved.
    void saleGridShowsItsLastColumnWhole()
    {
        auto shop = std::make_unique<Shop>();
        Form55& pc = shop->priceComputer();
        pc.AcceptSaleLine();
        auto* screen = qobject_cast<ColourTouchScreen*>(shop->app().state().ActiveTouchScreen.data());
        QVERIFY(screen);
        screen->ToggleSaleGrid();
        QCoreApplication::processEvents();
        auto* grid = screen->findChild<QTableView*>(QStringLiteral("DBGrid1"));
        QVERIFY(grid && grid->isVisible());
        QStringList faults;
        const auto check = [&](const QString& when) {
            QCoreApplication::processEvents();
            int last = -1;
            int shown = 0;
            for (int c = 0; c < grid->model()->columnCount(); ++c) {
                if (grid->isColumnHidden(c))
                    continue;
                last = c;
                ++shown;
                const int caption = grid->horizontalHeader()->sectionSizeHint(c);
                if (grid->columnWidth(c) < caption && c != 5)
                    faults << QStringLiteral("%1: column %2 is %3 px, its caption needs %4 px")
                                  .arg(when).arg(c).arg(grid->columnWidth(c)).arg(caption);
            }
            if (shown != 9)
                faults << QStringLiteral("%1: %2 columns shown").arg(when).arg(shown);
            const int right = last < 0 ? 0 : grid->columnViewportPosition(last) + grid->columnWidth(last);
            const int room = grid->viewport()->width();
            if (last < 0 || right > room)
                faults << QStringLiteral("%1: the last column ends at %2 px, the grid shows %3 px").arg(when).arg(right).arg(room);
        };
        check(QStringLiteral("shown"));
        const int lines = grid->model()->rowCount();
        screen->Text18->setText(QStringLiteral("4000000000211"));
        screen->Command101_Click();
        Form55* next = shop->app().loadedForm<Form55>();
        QVERIFY(next);
        next->AcceptSaleLine();
        QCOMPARE(grid->model()->rowCount(), lines + 1);
        check(QStringLiteral("after a line added"));
        screen->ShiftGrid();
        check(QStringLiteral("moved"));
        screen->ShiftGrid();
        check(QStringLiteral("moved back"));
        shop.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // A sale's receipt as the preview draws it and a sales report printed in the language hold no
    // text left in English, and the report's date carries the language's month name.
    void printsAreInTheLanguage()
    {
        if (!checksEnglish())
            QSKIP("the English check is made under a translation (QV_LAYOUT_LANGUAGE)");
        const auto printed = [](const QString& language, QStringList* stored) {
            Shop s(language);
            Texts texts;
            const auto add = [&texts](const QString& what, const CanvasItemList& items) {
                int n = 0;
                for (const CanvasItem& item : items)
                    if (item.kind == CanvasItem::Kind::Text)
                        addText(texts, QStringLiteral("%1 text %2").arg(what).arg(++n), item.text);
            };
            // The sale's receipt as Transaction Details' Preview draws it.
            Form17& details = s.transactionDetails();
            QTest::mouseClick(details.Command16, Qt::LeftButton);
            if (PrintPreview* preview = s.app().loadedForm<PrintPreview>()) {
                add(QStringLiteral("receipt"), preview->canvas().items());
                QTest::mouseClick(preview->Command1, Qt::LeftButton);
            }
            Form16& reports = s.app().form<Form16>();
            s.app().show(reports);
            reports.recordPrintsOnly = true;
            Form16::Frame& summary = reports.frame(ReportKind::SalesSummary);
            summary.allItems->click();
            QTest::mouseClick(summary.generate, Qt::LeftButton);
            QTest::mouseClick(summary.print, Qt::LeftButton);
            add(QStringLiteral("report"), reports.lastPrinted);
            if (stored)
                *stored = storedTexts(s.t);
            return texts;
        };
        const Texts english = printed(QString(), nullptr);
        QStringList stored;
        const Texts shown = printed(languageWanted(), &stored);
        const auto holds = [](const Texts& texts, const char* what) {
            return std::any_of(texts.keyBegin(), texts.keyEnd(), [what](const QString& key) { return key.startsWith(QLatin1String(what)); });
        };
        QVERIFY2(holds(english, "receipt") && holds(english, "report") && holds(shown, "receipt") && holds(shown, "report"),
                 "a receipt and a report were printed in both languages");
        // Texts are matched by what they say, wherever they stand: a translation may
        // break its lines elsewhere.
        Texts englishByText;
        for (const QString& text : english)
            englishByText.insert(text, text);
        Texts shownByText;
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            shownByText.insert(it.value(), it.key());
        QStringList faults;
        for (auto it = shownByText.cbegin(); it != shownByText.cend(); ++it)
            if (englishByText.contains(it.key()) && !englishWords(withoutStored(it.key(), stored), languageWanted()).isEmpty())
                faults << QStringLiteral("%1 is English: \"%2\"").arg(it.value(), it.key());
        const QString month = languageLocale(languageWanted()).toString(QDate::currentDate(), QStringLiteral("MMM yyyy"));
        bool dated = false;
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            dated = dated || (it.key().startsWith(QLatin1String("report")) && it.value().contains(month));
        if (!dated)
            faults << QStringLiteral("the report carries no date with \"%1\"").arg(month);
        for (const QString& fault : std::as_const(faults))
            qInfo().noquote() << "fault:" << fault;
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n  "))));
    }

    // The status bar's two sets of panels, the transaction's and the station's (a click on
    // the bar shows the other): each panel shows its words whole, and in a translation no
    // word of a panel is the English one the same panel shows in English ("Rounding: OFF"
    // is not "Arrotondamento: OFF").
    void statusBarReadsWholeInTheLanguage()
    {
        const auto panels = [](Shop& s, QStringList* cut) {
            TouchScreenWindow& screen = s.touchScreen();
            StatusBar* bar = screen.StatusBar1;
            QList<QStringList> sets;
            for (int set = 0; set < 2; ++set) {
                QCoreApplication::processEvents();
                QStringList texts;
                for (int p = 1; p <= StatusBar::PanelCount; ++p) {
                    texts << bar->panelText(p);
                    const QLabel* panel = bar->panel(p);
                    if (!cut || !panel || !panel->isVisible() || panel->text().isEmpty())
                        continue;
                    const int need = panel->fontMetrics().horizontalAdvance(panel->text());
                    const int room = panel->contentsRect().width() - 2 * panel->margin();
                    if (need > room)
                        *cut << QStringLiteral("panel %1 \"%2\": needs %3 px, has %4").arg(p).arg(panel->text()).arg(need).arg(room);
                }
                sets << texts;
                QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(2, bar->height() / 2));
            }
            return sets;
        };
        QStringList faults;
        Shop shown;
        const QList<QStringList> inLanguage = panels(shown, &faults);
        QCOMPARE(inLanguage.size(), 2);
        QVERIFY2(inLanguage[0] != inLanguage[1], "a click on the bar shows the other set");
        if (checksEnglish()) {
            Shop english{QString()};
            const QList<QStringList> inEnglish = panels(english, nullptr);
            static const QRegularExpression words(QStringLiteral("[[:alpha:]]{2,}"));
            const QStringList same = sameWords().value(languageWanted());
            for (int set = 0; set < 2; ++set)
                for (int p = 0; p < inLanguage[set].size(); ++p) {
                    QSet<QString> englishWords;
                    for (auto it = words.globalMatch(inEnglish[set].value(p)); it.hasNext();)
                        englishWords << it.next().captured();
                    for (auto it = words.globalMatch(inLanguage[set][p]); it.hasNext();) {
                        const QString word = it.next().captured();
                        if (englishWords.contains(word) && !same.contains(word, Qt::CaseInsensitive))
                            faults << QStringLiteral("panel %1 \"%2\" keeps the English \"%3\"").arg(p + 1).arg(inLanguage[set][p], word);
                    }
                }
        }
        for (const QString& fault : std::as_const(faults))
            qInfo().noquote() << "fault:" << fault;
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n  "))));
    }

    void reportsDrawNoTextOverAnother_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("toPrinter");
        const std::pair<ReportKind, const char*> kinds[] = {
            {ReportKind::SalesRecords, "sales records"}, {ReportKind::SalesSummary, "sales summary"}, {ReportKind::InwardsGoods, "inwards goods"}};
        for (const auto& [kind, name] : kinds)
            for (bool toPrinter : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(name), toPrinter ? "printed" : "viewed")))
                    << int(kind) << toPrinter;
    }

    // Each report in the language, printed and viewed, over a day of a shop's ordinary
    // figures: no heading runs under the next column's, no figure over its neighbour.
    void reportsDrawNoTextOverAnother()
    {
        QFETCH(int, kind);
        QFETCH(bool, toPrinter);
        Shop s;
        const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);
        reptest::addLine(s.t, now, 10234, QStringLiteral("Banana Bread"), 12, 1234.56,
                         {{QStringLiteral("StockNo"), QStringLiteral("9300633001234")}, {QStringLiteral("Unit"), QStringLiteral("each")},
                          {QStringLiteral("Tax1"), 112.23}, {QStringLiteral("Tax"), 112.23}, {QStringLiteral("Profit"), 456.78},
                          {QStringLiteral("UserName"), QStringLiteral("Manager")}, {QStringLiteral("Customer"), QStringLiteral("1024")},
                          {QStringLiteral("CashSale"), 1}});
        reptest::addSummary(s.t, now, 10234,
                            {{QStringLiteral("GrossTaxed"), 1234.56}, {QStringLiteral("Discount"), 12.34}, {QStringLiteral("Net"), 1222.22},
                             {QStringLiteral("TotalTaxed"), 1222.22}, {QStringLiteral("Tax1"), 111.11}, {QStringLiteral("NetTax"), 111.11},
                             {QStringLiteral("Profit"), 456.78}, {QStringLiteral("CashPd"), 1300.0}, {QStringLiteral("Type"), s.app().text(985)}});
        s.t.insertRow(DataFile::Stock, QStringLiteral("InwardsGoods"),
                      {{QStringLiteral("Date"), now}, {QStringLiteral("Group"), QStringLiteral("Bakery")},
                       {QStringLiteral("Item"), QStringLiteral("Banana Bread")}, {QStringLiteral("BarcodeNo"), QStringLiteral("9300633001234")},
                       {QStringLiteral("StockNo"), QStringLiteral("100234")}, {QStringLiteral("Unit"), QStringLiteral("each")},
                       {QStringLiteral("Cost"), 2.5}, {QStringLiteral("StockCount"), 480.0}, {QStringLiteral("TaxRate"), 10.0},
                       {QStringLiteral("Tax"), 120.0}});
        Form16& reports = reptest::openReports(s.t);
        reports.recordPrintsOnly = true;
        Form16::Frame& fr = reports.frame(ReportKind(kind));
        fr.allItems->click();
        QTest::mouseClick(fr.generate, Qt::LeftButton);
        CanvasItemList drawn;
        if (toPrinter) {
            QTest::mouseClick(fr.print, Qt::LeftButton);
            drawn = reports.lastPrinted;
        } else {
            QTest::mouseClick(fr.view, Qt::LeftButton);
            Form61* canvas = s.app().loadedForm<Form61>();
            QVERIFY(canvas && canvas->isVisible());
            drawn = canvas->canvas().items();
        }
        // The day's record is on it.
        QVERIFY(std::any_of(drawn.begin(), drawn.end(), [](const CanvasItem& item) {
            return item.text.contains(QLatin1String("Banana Bread")) || item.text.contains(QLatin1String("10234"));
        }));
        const QStringList overlaps = qvtest::overlappingTexts(drawn);
        QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(QStringLiteral("; "))));
    }

    // The inventory window shows an item's name and its 13-digit barcode whole, in browse
    // mode as the window opens on the shop's first item.
    void inventoryShowsNameAndBarcodeWhole()
    {
        auto shop = std::make_unique<Shop>();
        QWidget& w = inventoryWindow(*shop);
        QCoreApplication::processEvents();
        QStringList cut;
        for (const char* name : {"Text1", "Text8"}) {
            const auto* box = w.findChild<QLineEdit*>(QLatin1String(name));
            QVERIFY2(box, name);
            QVERIFY2(!box->text().isEmpty(), name);
            const int frame = box->hasFrame() ? 2 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box) : 0;
            const QMargins margins = box->textMargins();
            const int need = QFontMetrics(box->font()).horizontalAdvance(box->text()) + frame + margins.left() + margins.right() + 4;
            if (need > box->width())
                cut << QStringLiteral("%1 \"%2\": needs %3 px, has %4").arg(QLatin1String(name), box->text()).arg(need).arg(box->width());
        }
        if (w.testAttribute(Qt::WA_DeleteOnClose))
            w.close();
        shop.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // At start the till window's balance boxes are greyed until Modify: the window says so
    // beside them, naming the button in the operator's language.
    void tillSaysModifyUnlocksTheFloat()
    {
        auto shop = std::make_unique<Shop>();
        shop->touchScreen(false, true, Shop::Road::TillUp);
        Form18& till = *shop->app().loadedForm<Form18>();
        QCoreApplication::processEvents();
        QVERIFY(till.isVisible());
        QVERIFY(!till.Frame1->isEnabled());
        const QString modify = plain(till.Command4->text());
        QString saying;
        for (const QLabel* label : till.findChildren<QLabel*>())
            if (label->isVisible() && label->isEnabled() && !till.Frame1->isAncestorOf(label)
                && label->text().contains(modify))
                saying = label->text();
        shop.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(!saying.isEmpty(), qPrintable(QStringLiteral("nothing outside the greyed boxes names %1").arg(modify)));
    }

    // Every layout the Printing 1 page edits shows each of its position boxes under a
    // title: a box without one names no column to place.
    void printingOneShowsNoBoxWithoutTitle()
    {
        auto shop = std::make_unique<Shop>();
        auto& page = static_cast<Prefs3&>(preferencePage(*shop, Page::Prefs3, 0));
        QStringList untitled;
        for (int n = 201; n <= 208; ++n) {
            QTest::mouseClick(page.option(n), Qt::LeftButton);
            QCoreApplication::processEvents();
            for (int k = 0; k < Prefs3::Columns; ++k) {
                const QLineEdit* box = page.LayoutColumnMm[size_t(k)];
                const QLabel* title = page.LayoutColumnTitles[size_t(k)];
                if (box->isVisible() && (!title->isVisible() || title->text().trimmed().isEmpty()))
                    untitled << QStringLiteral("%1 with %2").arg(box->objectName(), page.option(n)->objectName());
            }
        }
        shop.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(untitled.isEmpty(), qPrintable(QStringLiteral("boxes without a title: ") + untitled.join(QStringLiteral(", "))));
    }

    // The Company page marks the fields free for any information (tax number, merchant,
    // phone and fax) with one "*" each, between the row's caption and its box; the
    // captions themselves carry none, so that no row shows the mark twice.
    void companyPageMarksFreeFieldsOnce()
    {
        auto shop = std::make_unique<Shop>();
        QWidget& page = preferencePage(*shop, Page::Prefs4, 1);
        QCoreApplication::processEvents();
        struct Row
        {
            const char* caption;
            const char* box;
            bool marked;
        };
        const Row rows[] = {{"Label46", "Text120", true},  {"Label38", "Text111", true},  {"Label41", "Text114", false},
                            {"Label42", "Text115", false}, {"Label39", "Text116", false}, {"Label43", "Text117", false},
                            {"Label44", "Text118", true},  {"Label45", "Text119", true}};
        QList<const QLabel*> marks;
        for (const QLabel* l : page.findChildren<QLabel*>())
            if (l->isVisible() && l->text() == QLatin1String("*"))
                marks << l;
        QStringList wrong;
        for (const Row& r : rows) {
            const auto* caption = page.findChild<QLabel*>(QLatin1String(r.caption));
            const auto* box = page.findChild<QLineEdit*>(QLatin1String(r.box));
            QVERIFY2(caption && box && caption->isVisible() && box->isVisible(), r.caption);
            if (caption->text().contains(QLatin1Char('*')))
                wrong << QStringLiteral("%1 \"%2\" carries the mark itself").arg(QLatin1String(r.caption), caption->text());
            const QRect captionAt(caption->mapTo(&page, QPoint(0, 0)), caption->size());
            const QRect boxAt(box->mapTo(&page, QPoint(0, 0)), box->size());
            int beside = 0;
            for (const QLabel* mark : std::as_const(marks)) {
                const QRect at(mark->mapTo(&page, QPoint(0, 0)), mark->size());
                const int middle = at.center().y();
                if (middle >= boxAt.top() && middle <= boxAt.bottom() && at.left() >= captionAt.left() && at.right() < boxAt.left())
                    ++beside;
            }
            if (beside != (r.marked ? 1 : 0))
                wrong << QStringLiteral("%1 has %2 marks beside it").arg(QLatin1String(r.caption)).arg(beside);
        }
        const qsizetype shown = marks.size();
        shop.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        QCOMPARE(shown, qsizetype(4));
    }

    // The same walk on the smaller screens, each in a run of this program of its own.
    void smallerScreens_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("1024x768") << QStringLiteral("1024x768");
        QTest::newRow("800x600") << QStringLiteral("800x600");
    }

    void smallerScreens()
    {
        QFETCH(QString, screen);
        if (qEnvironmentVariableIsSet(kScreenVariable))
            QSKIP("this run is on the screen QV_LAYOUT_SCREEN names (CTest runs each screen as a test of its own)");
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kScreenVariable), screen);
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(run.waitForStarted());
        QVERIFY(run.waitForFinished(540000));
        const QByteArray output = run.readAll();
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, output.constData());
    }
};

QV_TEST(LayoutTest)
#include "LayoutTest.moc"
