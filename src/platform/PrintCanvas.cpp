/*
 * Draws pages in twips and sends them to a printer, a PDF file, a screen view or a list kept in
 * memory. A drawing call becomes a CanvasItem, which is painted at once when a device is open and
 * kept when recording is on; the same painting routine later replays kept items for a view. A
 * document begins by itself with its first drawing and ends with EndDoc or KillDoc, after which
 * the canvas is ready for the next one. Fonts are kept once each, so comparing two font pointers
 * compares the fonts.
 */
#include "platform/PrintCanvas.h"

#include "platform/Fonts.h"
#include "platform/Printers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QHashFunctions>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QResizeEvent>

#include <cmath>
#include <limits>
#include <optional>
#include <unordered_set>

namespace qv {

namespace {

constexpr double TwipsPerPoint = 20.0;
constexpr double TwipsPerInch = 1440.0;
// 1440 twips to the inch at 96 pixels to the inch make 15.
constexpr double TwipsPerScreenPixel = 15.0;

// The page without its margins. A4 with margins of 6.35 mm leaves 197.3 x 284.3 mm, about 11186 x
// 16118 twips.
QSizeF drawableTwips(const QPageLayout& layout)
{
    return layout.paintRect(QPageLayout::Millimeter).size() * (TwipsPerInch / 25.4);
}

QPageLayout pdfLayout(const QPageSize& pageSize, const QMarginsF& marginsMm, QPageLayout::Orientation orientation)
{
    return QPageLayout(pageSize, orientation, marginsMm, QPageLayout::Millimeter);
}

// A new, unused "Printouts/Printout-<date>-<time>[-n].pdf" below the data folder.
QString newPrintoutPath(const QString& dataFolder, QString* folderNotCreated)
{
    QDir dir(dataFolder);
    if (!dir.mkpath(QStringLiteral("Printouts"))) {
        *folderNotCreated = dir.filePath(QStringLiteral("Printouts"));
        return {};
    }
    const QString base = dir.filePath(QStringLiteral("Printouts/Printout-")
                                      + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    // The name carries the time to the second, so a second document within the same second gets
    // "-2", the next one "-3".
    QString path = base + QStringLiteral(".pdf");
    for (int n = 2; QFile::exists(path); ++n)
        path = base + QStringLiteral("-%1.pdf").arg(n);
    return path;
}

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// "\r\n" and "\n" both end a line, while a lone "\r" is dropped without breaking it. The list is
// never empty: "" gives one empty line, and "a\n" gives "a" and an empty one.
QStringList splitLines(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char('\r'));
    return t.split(QLatin1Char('\n'));
}

// NaN is not equal even to itself, so a width must be tested with std::isnan(), not compared with
// this.
constexpr double NotMeasured = std::numeric_limits<double>::quiet_NaN();

// Equal fonts must hash alike, so a member may be hashed here only if the comparison of CanvasFont
// looks at it too.
struct FontHash
{
    size_t operator()(const CanvasFont& f) const
    {
        return qHashMulti(0, f.name, f.size, f.bold, f.italic, f.underline, f.strikethrough);
    }
};

// Every distinct font drawn in, kept once for the life of the program: items refer to it,
// and a program draws in a handful of fonts.
const CanvasFont* internFont(const CanvasFont& font)
{
    static QMutex mutex;
    static std::unordered_set<CanvasFont, FontHash> fonts;
    const QMutexLocker lock(&mutex);
    // The address stays good for the life of the program: the set never erases, and growing an
    // unordered_set does not move its elements.
    return &*fonts.insert(font).first;
}

const CanvasFont* defaultFont()
{
    static const CanvasFont* const font = internFont(CanvasFont());
    return font;
}

// What a painter was last given, so that a run of texts in one font sets it once.
struct PaintState
{
    const CanvasFont* font = nullptr;
    double ascent = 0;
};

// Paints one item in twips; the caller has already scaled the painter. `state` must belong to this
// painter and start empty with it, or a text would be drawn in whatever font the painter happens
// to have.
void paintItem(QPainter& p, const CanvasItem& item, PaintState& state)
{
    switch (item.kind) {
    case CanvasItem::Kind::Text: {
        if (state.font != &item.font()) {
            const QFont f = item.font().toQFont();
            p.setFont(f);
            state.font = &item.font();
            state.ascent = QFontMetricsF(f).ascent();
        }
        p.setPen(item.color);
        // An item's position is the top left of its text, but drawText() takes the baseline, hence
        // the ascent.
        p.drawText(QPointF(item.pos.x(), item.pos.y() + state.ascent), item.text);
        break;
    }
    case CanvasItem::Kind::Line:
        p.setPen(QPen(item.color, item.penWidth(), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawLine(item.line());
        break;
    case CanvasItem::Kind::Box:
        p.setPen(QPen(item.color, item.penWidth(), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRect(item.rect());
        break;
    case CanvasItem::Kind::FilledBox:
        p.fillRect(item.rect(), item.color);
        break;
    case CanvasItem::Kind::Picture:
        p.drawImage(item.rect(), item.image());
        break;
    case CanvasItem::Kind::Path:
        p.fillPath(item.path(), item.color);
        break;
    // Marks are there for readers of the item list; they put nothing on paper.
    case CanvasItem::Kind::PageBreak:
    case CanvasItem::Kind::DocumentEnd:
    case CanvasItem::Kind::DocumentDiscarded:
        break;
    }
}

} // namespace

QFont CanvasFont::toQFont() const
{
    setupFontSubstitutions();
    QFont f(name);
    // The painters are scaled so that one unit is a twip, so the pixel size is the height in
    // twips: 10 points give 200, 8.25 give 165. At least 1 is kept because QFont refuses a pixel
    // size of zero.
    f.setPixelSize(std::max(1, int(std::lround(size * TwipsPerPoint))));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikethrough);
    // Kerning and hinting are off so that a text's width scales evenly and a width measured here
    // also holds on devices of other resolutions.
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The members only some kinds of item need. Texts and marks, the bulk of a report, go without one,
// and the accessors below then answer with empty values.
struct CanvasItem::Shape
{
    QLineF line;
    QRectF rect;
    double penWidth = 0;
    QImage image;
    QPainterPath path;
};

CanvasItem::CanvasItem()
    : m_font(defaultFont())
    , m_width(NotMeasured)
{
}

// Gives the width noted while printing, or measures the text now. A width measured here is not
// stored in the item, so each call on such an item measures again.
double CanvasItem::width() const
{
    if (kind != Kind::Text)
        return 0;
    if (!std::isnan(m_width))
        return m_width;
    // Read in tests and layouts, item after item in the same font.
    thread_local const CanvasFont* font = nullptr;
    // Metrics of the last font asked for, one set per thread. Comparing the pointer is enough
    // because fonts are kept once and never freed.
    thread_local std::optional<QFontMetricsF> metrics;
    if (font != m_font) {
        metrics.emplace(m_font->toQFont());
        font = m_font;
    }
    return metrics->horizontalAdvance(text);
}

double CanvasItem::penWidth() const { return m_shape ? m_shape->penWidth : 0; }
QLineF CanvasItem::line() const { return m_shape ? m_shape->line : QLineF(); }
QRectF CanvasItem::rect() const { return m_shape ? m_shape->rect : QRectF(); }
QImage CanvasItem::image() const { return m_shape ? m_shape->image : QImage(); }
QPainterPath CanvasItem::path() const { return m_shape ? m_shape->path : QPainterPath(); }

// All the state of a canvas: where the next drawing goes and how it looks, the items kept, the
// open device and the measuring caches. Position, page and device belong to one document and are
// reset between documents; font, color, draw width, orientation and items carry over.
struct PrintCanvas::Impl
{
    Target target = Target::Recording;

    // Drawing state.
    double x = 0;
    double y = 0;
    // A text printed staying on the line moves x by its width; that width is measured only
    // when something asks for x before setting it (a report sets x for every column).
    bool xPending = false;
    QString pendingText;
    const CanvasFont* pendingFont = nullptr;
    size_t pendingItem = 0; // the item whose width that is, when kept
    CanvasFont font;
    mutable const CanvasFont* fontRef = nullptr; // `font` kept once; null after a change
    QColor color = Qt::black;
    double drawWidth = TwipsPerScreenPixel;
    int page = 1;
    // Counts up with each document ended or discarded, while the page starts again at 1; an item
    // needs both numbers to be placed.
    int document = 1;
    bool started = false;   // something was drawn in the current document
    bool recording = false;
    CanvasItemList items;
    std::function<void()> changed;
    QString error;
    PrintCanvas::Failure failure = PrintCanvas::Failure::None;
    QString failureSubject;

    // What went wrong, in English (for the log and errorString()) and as a failure with
    // what it names (for the shop's language).
    void fail(PrintCanvas::Failure kind, const QString& subject = {})
    {
        failure = kind;
        failureSubject = subject;
        switch (kind) {
        case PrintCanvas::Failure::FolderNotCreated:
            error = QStringLiteral("Cannot create the folder %1.").arg(subject);
            break;
        case PrintCanvas::Failure::PrinterNotUsable:
            error = QStringLiteral("The printer %1 cannot be used.").arg(subject);
            break;
        case PrintCanvas::Failure::FileNotWritten:
            error = QStringLiteral("The file %1 cannot be written.").arg(subject);
            break;
        case PrintCanvas::Failure::PageNotStarted:
            error = QStringLiteral("A new page could not be started.");
            break;
        case PrintCanvas::Failure::DocumentNotFinished:
            error = QStringLiteral("The document could not be finished.");
            break;
        case PrintCanvas::Failure::None:
            error.clear();
            break;
        }
    }

    // Screen and recording: the drawable size in twips; screen: its size on screen.
    QSizeF scale;
    QSizeF pixels;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;

    // Printer and PDF.
    std::optional<QPrinterInfo> printerInfo; // empty for a printer target without printers
    QString dataFolder;                      // where the PDF stand-in of a printer goes
    QString pdfPath;                         // the PDF target's file
    QPageLayout layout;
    std::unique_ptr<QPagedPaintDevice> device;
    // The printer set up when the canvas was made, to read its page: its first document is
    // drawn on it rather than on a second one set up anew (each setup asks the print system).
    std::unique_ptr<QPrinter> preparedPrinter;
    std::unique_ptr<QPainter> painter;
    PaintState painterState;
    // Set when the output could not be opened. The rest of the document is then drawn nowhere,
    // instead of trying the device again at every call; resetDocument() clears it.
    bool deviceFailed = false;
    // Still set after EndDoc, so that the caller can find the finished PDF; empty for a real
    // printer.
    QString outputFile;

    // Measuring is done often with the same font: keep the last metrics.
    mutable const CanvasFont* metricsFont = nullptr;
    mutable std::optional<QFontMetricsF> metrics;
    mutable double lineHeight = 0;

    // Widths already measured in that font: lists and reports print the same amounts and
    // names again and again, and each measure shapes the text anew.
    mutable QHash<QString, double> widths;
    // The text measured last: a right-aligned text is measured and then printed.
    mutable QString lastMeasured;
    mutable double lastWidth = 0;

    // The kept copy of `font`, looked up again only after a change: the lookup takes a lock and
    // hashes the whole font.
    const CanvasFont* currentFont() const
    {
        if (!fontRef)
            fontRef = internFont(font);
        return fontRef;
    }

    // Makes `f` the measured font and also sets lineHeight. The cached widths hold for one font
    // only and are dropped with it; the returned reference changes with the next call for another
    // font.
    const QFontMetricsF& metricsFor(const CanvasFont* f) const
    {
        if (metricsFont != f) {
            metrics.emplace(f->toQFont());
            metricsFont = f;
            lineHeight = metrics->height();
            widths.clear();
            lastMeasured.clear();
        }
        return *metrics;
    }

    // The advance of one line of text in font `f`.
    double widthOf(const CanvasFont* f, const QString& line) const
    {
        const QFontMetricsF& fm = metricsFor(f);
        // An empty lastMeasured means that nothing was measured yet in this font, so an empty line
        // is never answered from here.
        if (!lastMeasured.isEmpty() && line == lastMeasured)
            return lastWidth;
        const auto known = widths.constFind(line);
        double w;
        if (known != widths.constEnd()) {
            w = *known;
        } else {
            if (widths.size() >= 8192) // texts seen once (dates, numbers) must not pile up
                widths.clear();
            w = fm.horizontalAdvance(line);
            widths.insert(line, w);
        }
        lastMeasured = line;
        lastWidth = w;
        return w;
    }

    // The width of `line` when it is the text measured last; NaN otherwise.
    double lastWidthOf(const CanvasFont* f, const QString& line) const
    {
        return metricsFont == f && !lastMeasured.isEmpty() && line == lastMeasured ? lastWidth : NotMeasured;
    }

    // Drops a pending width unmeasured, which is the saving xPending is there for. Code that sets
    // `x` directly would have the old width added to it later.
    void setX(double to)
    {
        xPending = false;
        x = to;
    }

    // The one way to read x: it first adds the width of a text printed with StayOnLine, if that is
    // still owed. With x at 1000 and a pending text 450 wide it returns 1450, and a second call
    // returns 1450 again.
    double currentX()
    {
        if (xPending) {
            xPending = false;
            const double w = widthOf(pendingFont, pendingText);
            x += w;
            // The width is known now, so the item gets it as well. For a text that was not kept,
            // pendingItem is the largest size_t and fails this test.
            if (pendingItem < items.size() && items[pendingItem].kind == CanvasItem::Kind::Text)
                items[pendingItem].m_width = w;
        }
        return x;
    }

    // Setting a part to the value it already has keeps fontRef, so a report that sets its font
    // before every column does not look it up each time.
    void setFontPart(auto CanvasFont::*part, auto value)
    {
        if (font.*part == value)
            return;
        font.*part = value;
        fontRef = nullptr;
    }

    bool drawsOnDevice() const { return target == Target::Printer || target == Target::Pdf; }
    // A recording breaks into pages as paper does; only the screen is one endless page.
    bool paged() const { return target != Target::Screen; }

    QSizeF drawable() const
    {
        if (drawsOnDevice())
            return drawableTwips(layout);
        return scale;
    }

    // Opens the output for the current document and returns true once a painter is ready. A
    // printer target without any printer writes a PDF below the data folder instead. Failure is
    // remembered for the rest of the document.
    bool beginDevice()
    {
        if (painter)
            return true;
        if (deviceFailed)
            return false;
        // A new document starts without the error of the one before.
        fail(PrintCanvas::Failure::None);
        if (target == Target::Printer && printerInfo) {
            // The prepared printer serves one document; after the move the pointer is null and
            // later documents set up their own.
            std::unique_ptr<QPrinter> printer = preparedPrinter
                ? std::move(preparedPrinter)
                : std::make_unique<QPrinter>(*printerInfo, QPrinter::HighResolution);
            // The orientation may have been changed since the printer was prepared, so it is taken
            // from the layout.
            printer->setPageOrientation(layout.orientation());
            printer->setDocName(QCoreApplication::applicationName());
            device = std::move(printer);
            outputFile.clear();
        } else {
            QString folderNotCreated;
            const QString path = target == Target::Pdf ? pdfPath : newPrintoutPath(dataFolder, &folderNotCreated);
            if (!folderNotCreated.isEmpty())
                fail(PrintCanvas::Failure::FolderNotCreated, folderNotCreated);
            if (path.isEmpty()) {
                deviceFailed = true;
                return false;
            }
            auto writer = std::make_unique<QPdfWriter>(path);
            writer->setResolution(1200);
            writer->setPageLayout(layout);
            writer->setCreator(QCoreApplication::applicationName());
            device = std::move(writer);
            outputFile = path;
        }
        painter = std::make_unique<QPainter>();
        // A new painter has its own default font, so the memory of the last font must start empty
        // as well.
        painterState = {};
        if (!painter->begin(device.get())) {
            if (target == Target::Printer && printerInfo)
                fail(PrintCanvas::Failure::PrinterNotUsable, printerInfo->printerName());
            else
                fail(PrintCanvas::Failure::FileNotWritten, outputFile);
            // The painter goes before the device it refers to.
            painter.reset();
            device.reset();
            outputFile.clear();
            deviceFailed = true;
            return false;
        }
        painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                                | QPainter::SmoothPixmapTransform);
        // From here on one unit is a twip on any device: at 1200 dots per inch the factor is 1200
        // / 1440, so 1440 twips cover 1200 dots.
        painter->scale(device->logicalDpiX() / TwipsPerInch, device->logicalDpiY() / TwipsPerInch);
        return true;
    }

    // Every drawing operation starts here: the document begins with its first drawing.
    void startDrawing()
    {
        // Set even when the device does not open: EndDoc reports the failure only for a document
        // that was started.
        started = true;
        if (drawsOnDevice())
            beginDevice();
    }

    // Stamps the item with its document and page, paints it and keeps it. It does not move the
    // position; the callers do that afterwards.
    void add(CanvasItem item)
    {
        item.document = document;
        item.page = page;
        // Painting comes before keeping because the item is moved into the list.
        if (painter)
            paintItem(*painter, item, painterState);
        if (recording)
            items.push_back(std::move(item));
        if (changed)
            changed();
    }

    void mark(CanvasItem::Kind kind)
    {
        if (!recording)
            return;
        CanvasItem item;
        item.kind = kind;
        item.document = document;
        item.page = page;
        items.push_back(std::move(item));
    }

    void pageBreak()
    {
        // The mark is added before the page number goes up, so it carries the number of the page
        // it ends.
        mark(CanvasItem::Kind::PageBreak);
        if (painter) {
            if (!device->newPage())
                fail(PrintCanvas::Failure::PageNotStarted);
        }
        ++page;
        y = 0;
    }

    // Closes the device and prepares the next document. The painter is ended and freed first
    // because a QPainter must not outlive the device it draws on. Items, error and output file
    // stay for the caller to read.
    void resetDocument()
    {
        if (painter && painter->isActive())
            painter->end();
        painter.reset();
        device.reset();
        deviceFailed = false;
        started = false;
        ++document;
        page = 1;
        setX(0);
        y = 0;
    }

    // Prints one line without line breaks. An empty text draws nothing, but with NewLine it still
    // moves down by one line.
    void printLine(const QString& text, After after)
    {
        const CanvasFont* f = currentFont();
        metricsFor(f);
        // Copied now because currentX() below may measure a pending text in another font, which
        // replaces lineHeight.
        const double height = lineHeight;
        if (!text.isEmpty()) {
            // On a page 16118 twips high, a line of 240 at y 15900 would end at 16140 and goes to
            // the next page; at 15800 it still fits. The test y > 0 keeps a line taller than the
            // page from leaving an empty page before it.
            if (paged() && y > 0 && y + height > drawable().height())
                pageBreak(); // the printer starts the next page by itself; x stays
            CanvasItem item;
            item.kind = CanvasItem::Kind::Text;
            // Reading x here also settles the width owed by the text printed before on this line.
            item.pos = QPointF(currentX(), y);
            item.text = text;
            item.m_font = f;
            // Known when the caller has just measured this very text, as for right alignment;
            // otherwise NaN, and the measuring waits until someone asks for x.
            item.m_width = lastWidthOf(f, text);
            item.color = color;
            const double width = item.m_width;
            add(std::move(item));
            if (after == StayOnLine) {
                if (!std::isnan(width)) {
                    x += width;
                } else {
                    xPending = true;
                    pendingText = text;
                    pendingFont = f;
                    // An index, not a pointer: the list may move its items as it grows.
                    pendingItem = recording ? items.size() - 1 : size_t(-1);
                }
            }
        }
        if (after == NewLine) {
            setX(0);
            y += height;
        }
    }
};

PrintCanvas::PrintCanvas(std::unique_ptr<Impl> impl)
    : d(std::move(impl))
{
    setupFontSubstitutions();
}

// The canvas moved from is left without an Impl; it may only be destroyed or assigned to.
PrintCanvas::PrintCanvas(PrintCanvas&&) noexcept = default;
PrintCanvas& PrintCanvas::operator=(PrintCanvas&& other) noexcept
{
    if (this != &other) {
        // A document still open on this canvas is finished, not lost, before its state is
        // replaced.
        if (d && d->started)
            EndDoc();
        d = std::move(other.d);
    }
    return *this;
}

// Ends a started document, so it is printed even if the caller never calls EndDoc. To throw it
// away, KillDoc must be called first.
PrintCanvas::~PrintCanvas()
{
    if (d && d->started)
        EndDoc();
}

// Chooses the printer at `index`, else the default one, else the first in the list. An index out
// of range, such as -1, therefore means the default printer. Without any printer the page is A4
// and the output a PDF.
PrintCanvas PrintCanvas::printer(int index, const QString& dataFolder)
{
    auto impl = std::make_unique<Impl>();
    impl->target = Target::Printer;
    impl->dataFolder = dataFolder;
    const QList<QPrinterInfo> installed = QPrinterInfo::availablePrinters();
    if (!installed.isEmpty()) {
        std::optional<QPrinterInfo> chosen;
        if (index >= 0 && index < installed.size())
            chosen = installed.at(index);
        if (!chosen) {
            const QPrinterInfo def = QPrinterInfo::defaultPrinter();
            chosen = def.isNull() ? installed.first() : def;
        }
        impl->printerInfo = chosen;
        impl->preparedPrinter = std::make_unique<QPrinter>(*chosen, QPrinter::HighResolution);
        impl->layout = impl->preparedPrinter->pageLayout();
        // Matches the orientation a canvas starts with. If a printer's own landscape setting were
        // left in, setOrientation(Portrait) would see no change and do nothing.
        impl->layout.setOrientation(QPageLayout::Portrait);
    } else {
        impl->layout = pdfLayout(QPageSize(QPageSize::A4), defaultMarginsMm(), QPageLayout::Portrait);
    }
    return PrintCanvas(std::move(impl));
}

PrintCanvas PrintCanvas::pdf(const QString& filePath, const QPageSize& pageSize, const QMarginsF& margins)
{
    auto impl = std::make_unique<Impl>();
    impl->target = Target::Pdf;
    impl->pdfPath = filePath;
    impl->layout = pdfLayout(pageSize, margins, QPageLayout::Portrait);
    return PrintCanvas(std::move(impl));
}

PrintCanvas PrintCanvas::screen(const QSizeF& scale)
{
    auto impl = std::make_unique<Impl>();
    impl->target = Target::Screen;
    impl->scale = scale;
    // Repaints read the kept items, so a screen canvas has to record.
    impl->recording = true;
    return PrintCanvas(std::move(impl));
}

PrintCanvas PrintCanvas::recording(const QSizeF& pageSize)
{
    auto impl = std::make_unique<Impl>();
    impl->target = Target::Recording;
    impl->scale = pageSize;
    impl->recording = true;
    return PrintCanvas(std::move(impl));
}

QSizeF PrintCanvas::a4DrawableTwips()
{
    return drawableTwips(pdfLayout(QPageSize(QPageSize::A4), defaultMarginsMm(), QPageLayout::Portrait));
}

QMarginsF PrintCanvas::defaultMarginsMm()
{
    // A quarter inch, or 360 twips, on each side.
    return QMarginsF(6.35, 6.35, 6.35, 6.35);
}

PrintCanvas::Target PrintCanvas::target() const { return d->target; }

QString PrintCanvas::printerName() const
{
    return d->printerInfo ? d->printerInfo->printerName() : QString();
}

QString PrintCanvas::outputFile() const { return d->outputFile; }
QString PrintCanvas::errorString() const { return d->error; }
PrintCanvas::Failure PrintCanvas::failure() const { return d->failure; }
QString PrintCanvas::failureSubject() const { return d->failureSubject; }

double PrintCanvas::CurrentX() const { return d->currentX(); }
double PrintCanvas::CurrentY() const { return d->y; }
void PrintCanvas::setCurrentX(double twips) { d->setX(twips); }
void PrintCanvas::setCurrentY(double twips) { d->y = twips; }

// With 7200 twips shown on 600 pixels, y 3600 is at pixel 300. Before the screen size is known,
// and on the other targets, 15 twips count as a pixel, which makes it 240.
double PrintCanvas::CurrentYPixels() const
{
    if (d->target == Target::Screen && d->scale.height() > 0 && d->pixels.height() > 0)
        return d->y * d->pixels.height() / d->scale.height();
    return d->y / TwipsPerScreenPixel;
}

const CanvasFont& PrintCanvas::font() const { return d->font; }

// Goes through the setters, so a blank name or an unusable size in `font` keeps the current one
// while the other parts are taken over.
void PrintCanvas::setFont(const CanvasFont& font)
{
    setFontName(font.name);
    setFontSize(font.size);
    d->setFontPart(&CanvasFont::bold, font.bold);
    d->setFontPart(&CanvasFont::italic, font.italic);
    d->setFontPart(&CanvasFont::underline, font.underline);
    d->setFontPart(&CanvasFont::strikethrough, font.strikethrough);
}

void PrintCanvas::setFontName(const QString& name)
{
    if (!name.trimmed().isEmpty())
        d->setFontPart(&CanvasFont::name, name.trimmed());
}

void PrintCanvas::setFontSize(double points)
{
    // Larger sizes than 2160 points are refused as well: no page holds them.
    if (std::isfinite(points) && points > 0 && points <= 2160)
        d->setFontPart(&CanvasFont::size, points);
}

void PrintCanvas::setFontBold(bool on) { d->setFontPart(&CanvasFont::bold, on); }
void PrintCanvas::setFontItalic(bool on) { d->setFontPart(&CanvasFont::italic, on); }
void PrintCanvas::setFontUnderline(bool on) { d->setFontPart(&CanvasFont::underline, on); }
void PrintCanvas::setFontStrikethrough(bool on) { d->setFontPart(&CanvasFont::strikethrough, on); }

QColor PrintCanvas::ForeColor() const { return d->color; }
void PrintCanvas::setForeColor(const QColor& color)
{
    if (color.isValid())
        d->color = color;
}

void PrintCanvas::setDrawWidth(double twips)
{
    // Zero is allowed: Qt draws a pen of width 0 one device pixel wide at any scale.
    if (std::isfinite(twips) && twips >= 0)
        d->drawWidth = twips;
}

// Each line but the last ends with NewLine, so the lines after the first start at x 0 and not
// below the start of the first. `after` applies to the last line only.
void PrintCanvas::Print(const QString& text, After after)
{
    d->startDrawing();
    if (!hasLineBreak(text)) {
        d->printLine(text, after);
        return;
    }
    const QStringList lines = splitLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i)
        d->printLine(lines.at(i), i + 1 == lines.size() ? after : NewLine);
}

double PrintCanvas::TextWidth(const QString& text) const
{
    // A single line goes through the width cache and is noted as the text measured last, so
    // printing it next needs no second measuring. Texts of several lines are measured anew each
    // time.
    if (!hasLineBreak(text))
        return d->widthOf(d->currentFont(), text);
    const QFontMetricsF& fm = d->metricsFor(d->currentFont());
    double widest = 0;
    for (const QString& line : splitLines(text))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

double PrintCanvas::TextHeight(const QString& text) const
{
    // Called for its effect on lineHeight. An empty text counts as one line.
    d->metricsFor(d->currentFont());
    return d->lineHeight * splitLines(text).size();
}

// Needs no canvas and shares none of its caches: the metrics are built anew at each call.
double PrintCanvas::textWidth(const CanvasFont& font, const QString& text)
{
    setupFontSubstitutions();
    const QFontMetricsF fm(font.toQFont());
    double widest = 0;
    for (const QString& line : splitLines(text))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

double PrintCanvas::textHeight(const CanvasFont& font, const QString& text)
{
    setupFontSubstitutions();
    return QFontMetricsF(font.toQFont()).height() * splitLines(text).size();
}

void PrintCanvas::Line(const QPointF& from, const QPointF& to)
{
    d->startDrawing();
    CanvasItem item;
    item.kind = CanvasItem::Kind::Line;
    auto shape = std::make_shared<CanvasItem::Shape>();
    shape->line = QLineF(from, to);
    shape->penWidth = d->drawWidth;
    item.m_shape = std::move(shape);
    item.color = d->color;
    d->add(std::move(item));
    // The position moves to the end of the line, so a following drawing can go on from there.
    d->setX(to.x());
    d->y = to.y();
}

void PrintCanvas::Box(const QPointF& corner1, const QPointF& corner2, bool filled)
{
    d->startDrawing();
    CanvasItem item;
    item.kind = filled ? CanvasItem::Kind::FilledBox : CanvasItem::Kind::Box;
    auto shape = std::make_shared<CanvasItem::Shape>();
    // The corners may come in any order: (500, 300) and (100, 100) give a box at (100, 100), 400
    // wide and 200 high.
    shape->rect = QRectF(corner1, corner2).normalized();
    shape->penWidth = d->drawWidth;
    item.m_shape = std::move(shape);
    item.color = d->color;
    d->add(std::move(item));
    // The position follows the second corner as it was given, not the bottom right of the box.
    d->setX(corner2.x());
    d->y = corner2.y();
}

// Draws a picture at its natural size where width or height is not positive; each is worked out on
// its own. A null picture does not even start a document. The current position stays where it was.
void PrintCanvas::PaintPicture(const QImage& picture, double x, double y, double width, double height)
{
    if (picture.isNull())
        return;
    // 300 pixels at 11811 dots per meter, 300 to the inch, are 1440 twips wide. A picture without
    // a resolution counts as 96 to the inch, 15 twips per pixel.
    const auto dpi = [](int dotsPerMeter) { return dotsPerMeter > 0 ? dotsPerMeter * 0.0254 : 96.0; };
    if (!(width > 0))
        width = picture.width() * TwipsPerInch / dpi(picture.dotsPerMeterX());
    if (!(height > 0))
        height = picture.height() * TwipsPerInch / dpi(picture.dotsPerMeterY());
    d->startDrawing();
    CanvasItem item;
    item.kind = CanvasItem::Kind::Picture;
    item.pos = QPointF(x, y);
    auto shape = std::make_shared<CanvasItem::Shape>();
    shape->rect = QRectF(x, y, width, height);
    shape->image = picture;
    item.m_shape = std::move(shape);
    d->add(std::move(item));
}

void PrintCanvas::FillPath(const QPainterPath& path)
{
    d->startDrawing();
    CanvasItem item;
    item.kind = CanvasItem::Kind::Path;
    auto shape = std::make_shared<CanvasItem::Shape>();
    shape->path = path;
    // Kept so that rect() also tells where a path lies; painting uses the path alone.
    shape->rect = path.boundingRect();
    item.m_shape = std::move(shape);
    item.color = d->color;
    d->add(std::move(item));
}

// On the screen this wipes the view, as there is no second page. On paper it starts the document
// if need be, so a NewPage before any drawing leaves an empty first page.
void PrintCanvas::NewPage()
{
    if (!d->paged()) {
        Cls();
        return;
    }
    d->startDrawing();
    d->pageBreak();
    // The break itself keeps x, as a break in the middle of a line needs; an explicit new page
    // starts at the left edge.
    d->setX(0);
}

bool PrintCanvas::EndDoc()
{
    if (d->target == Target::Screen)
        return true;
    // Nothing was drawn, so there is no document to end: no mark is added and the document number
    // stays.
    if (!d->started) {
        d->setX(0);
        d->y = 0;
        return true;
    }
    // False when the output never opened, although the drawing calls went through without
    // complaint.
    bool ok = !d->deviceFailed;
    if (d->painter) {
        if (!d->painter->end()) {
            ok = false;
            d->fail(PrintCanvas::Failure::DocumentNotFinished);
        }
    }
    d->mark(CanvasItem::Kind::DocumentEnd);
    d->resetDocument();
    return ok;
}

// Discards the current document. The item list keeps what was drawn, closed by a DocumentDiscarded
// mark in place of DocumentEnd, and the next drawing starts a new document.
void PrintCanvas::KillDoc()
{
    if (d->target == Target::Screen || !d->started)
        return;
    if (d->painter) {
        // The print job is aborted while the painter is still active, because ending the painter
        // would complete it.
        if (auto* printer = dynamic_cast<QPrinter*>(d->device.get()))
            printer->abort();
        d->painter->end();
    }
    if (!d->outputFile.isEmpty()) {
        QFile::remove(d->outputFile);
        d->outputFile.clear();
    }
    d->mark(CanvasItem::Kind::DocumentDiscarded);
    d->resetDocument();
}

// Only the screen is wiped. On the paged targets what was drawn stays, and just the position goes
// back to the top left.
void PrintCanvas::Cls()
{
    if (d->target == Target::Screen) {
        d->items.clear();
        if (d->changed)
            d->changed();
    }
    d->setX(0);
    d->y = 0;
}

// Each target keeps its page size in its own place: devices in the layout, also passed to a device
// already open, and a recording in `scale`, whose width and height change places. A screen only
// notes the value.
void PrintCanvas::setOrientation(QPageLayout::Orientation orientation)
{
    if (orientation == d->orientation)
        return;
    d->orientation = orientation;
    if (d->drawsOnDevice()) {
        d->layout.setOrientation(orientation);
        if (d->device)
            d->device->setPageOrientation(orientation);
    } else if (d->target == Target::Recording) {
        d->scale.transpose();
    }
}

QPageLayout::Orientation PrintCanvas::orientation() const { return d->orientation; }

double PrintCanvas::ScaleWidth() const { return d->drawable().width(); }
double PrintCanvas::ScaleHeight() const { return d->drawable().height(); }

void PrintCanvas::setScreenScale(const QSizeF& scaleTwips, const QSizeF& pixels)
{
    if (d->target != Target::Screen)
        return;
    d->scale = scaleTwips;
    d->pixels = pixels;
}

int PrintCanvas::Page() const { return d->page; }

const CanvasItemList& PrintCanvas::items() const { return d->items; }

// Turning it off stops further items from being kept; those already there remain.
void PrintCanvas::setRecording(bool on)
{
    // The screen target repaints from its items: it always keeps them.
    d->recording = on || d->target == Target::Screen;
}

QStringList PrintCanvas::texts() const
{
    QStringList list;
    for (const CanvasItem& item : d->items) {
        if (item.kind == CanvasItem::Kind::Text)
            list << item.text;
    }
    return list;
}

// Replays one page of the current document onto a painter already scaled to twips. Items of
// documents that were ended or discarded no longer match and are passed over.
void PrintCanvas::paintPage(QPainter& painter, int page) const
{
    painter.save();
    PaintState state;
    for (const CanvasItem& item : d->items) {
        if (item.document == d->document && item.page == page)
            paintItem(painter, item, state);
    }
    painter.restore();
}

void PrintCanvas::setChangeHandler(std::function<void()> handler)
{
    d->changed = std::move(handler);
}

// CanvasView

CanvasView::CanvasView(QWidget* parent)
    : QWidget(parent)
    , m_canvas(PrintCanvas::screen(QSizeF()))
{
    // White paper unless the window gives the view a palette of its own.
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    // The handler runs for every item drawn. That is cheap because update() only asks for a
    // repaint, and Qt joins several requests into one.
    m_canvas.setChangeHandler([this] { update(); });
    updateScale();
}

void CanvasView::setFixedScale(const QSizeF& scaleTwips)
{
    m_fixedScale = scaleTwips;
    updateScale();
    update();
}

void CanvasView::setNaturalScale()
{
    m_fixedScale = QSizeF();
    updateScale();
    update();
}

// Without a fixed scale a larger view shows more paper: 640 pixels are 9600 twips. With one, the
// same twips are stretched over whatever size the view has.
void CanvasView::updateScale()
{
    const QSizeF pixels(width(), height());
    const QSizeF scale = m_fixedScale.isEmpty() ? pixels * TwipsPerScreenPixel : m_fixedScale;
    m_canvas.setScreenScale(scale, pixels);
}

void CanvasView::paintEvent(QPaintEvent*)
{
    const QSizeF scale = QSizeF(m_canvas.ScaleWidth(), m_canvas.ScaleHeight());
    // A view without width or height has nothing to paint and would divide by zero below.
    if (scale.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.scale(width() / scale.width(), height() / scale.height());
    // The screen never leaves page 1, as NewPage only clears it.
    m_canvas.paintPage(p, 1);
}

void CanvasView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The scale depends on the view's size in pixels and must follow it before the next paint.
    updateScale();
}

} // namespace qv
