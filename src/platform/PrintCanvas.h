#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <compare>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

class QPainter;

namespace qv {

// A canvas font as the print layouts set it: a family name as the layouts spell it
// ("Arial"; see Fonts.h for the stand-ins), a size in points and the four styles.
struct CanvasFont
{
    QString name = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;

    // The QFont to draw and measure with in twip coordinates: its pixel size is the size
    // in twips (20 per point), unhinted and without kerning, so that widths are the same
    // on every target and scale exactly to paper or screen.
    QFont toQFont() const;
    bool operator==(const CanvasFont&) const = default;
};

// One thing drawn on a canvas, as kept by the screen and recording targets. Positions and
// sizes are twips from the top left corner of the drawable area of the page.
//
// A report keeps a million of these: an item holds only what every kind uses (kind, page,
// position, text, colour) and refers to its font, which is kept once for the whole
// program. Lines, boxes, pictures and paths keep their shape beside the item, shared by
// its copies.
class CanvasItem
{
public:
    enum class Kind : quint8 {
        Text,        // `text` at `pos` (top of the line), in `font()`, `width()` wide
        Line,        // `line()`
        Box,         // outline of `rect()`
        FilledBox,   // `rect()` filled with `color`
        Picture,     // `image()` scaled into `rect()`
        Path,        // `path()` filled with `color`
        PageBreak,   // page `page` ended, the next one starts
        DocumentEnd, // the document was ended (sent to its printer or file)
        DocumentDiscarded, // the document was discarded: nothing printed
    };
    Kind kind = Kind::Text;
    int document = 1; // counted from 1 for every document the canvas ends or discards
    int page = 1;     // counted from 1 within the document
    QColor color;
    QPointF pos;
    QString text;

    CanvasItem();

    // The canvas font the item was drawn in.
    const CanvasFont& font() const { return *m_font; }
    // The advance of the text in its font. A text whose end nothing asked for while it was
    // drawn is measured here, when read.
    double width() const;
    double penWidth() const;
    QLineF line() const;
    QRectF rect() const;
    QImage image() const;
    QPainterPath path() const;

private:
    friend class PrintCanvas;
    struct Shape;
    const CanvasFont* m_font;           // one for every distinct font, kept for the program
    double m_width;                     // NaN until measured
    std::shared_ptr<const Shape> m_shape; // lines, boxes, pictures and paths only
};

// The items of a canvas in drawing order. Kept in blocks of a thousand: a list of a million
// items grows without moving what it already holds.
class CanvasItemList
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = CanvasItem;
        using difference_type = std::ptrdiff_t;
        using pointer = const CanvasItem*;
        using reference = const CanvasItem&;

        const_iterator() = default;
        reference operator*() const { return (*m_list)[m_index]; }
        pointer operator->() const { return &(*m_list)[m_index]; }
        reference operator[](difference_type n) const { return (*m_list)[size_t(difference_type(m_index) + n)]; }
        const_iterator& operator++() { ++m_index; return *this; }
        const_iterator operator++(int) { const_iterator was = *this; ++m_index; return was; }
        const_iterator& operator--() { --m_index; return *this; }
        const_iterator operator--(int) { const_iterator was = *this; --m_index; return was; }
        const_iterator& operator+=(difference_type n) { m_index = size_t(difference_type(m_index) + n); return *this; }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return difference_type(a.m_index) - difference_type(b.m_index);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_index == b.m_index; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_index <=> b.m_index; }

    private:
        friend class CanvasItemList;
        const_iterator(const CanvasItemList* list, size_t index) : m_list(list), m_index(index) {}
        const CanvasItemList* m_list = nullptr;
        size_t m_index = 0;
    };
    using value_type = CanvasItem;
    using size_type = size_t;
    using iterator = const_iterator;

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const CanvasItem& operator[](size_t i) const { return m_blocks[i / BlockSize][i % BlockSize]; }
    CanvasItem& operator[](size_t i) { return m_blocks[i / BlockSize][i % BlockSize]; }
    const CanvasItem& front() const { return (*this)[0]; }
    const CanvasItem& back() const { return (*this)[m_size - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

    void push_back(CanvasItem item)
    {
        if (m_blocks.empty() || m_blocks.back().size() == BlockSize) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(BlockSize);
        }
        m_blocks.back().push_back(std::move(item));
        ++m_size;
    }
    void clear()
    {
        m_blocks.clear();
        m_size = 0;
    }

private:
    static constexpr size_t BlockSize = 1024;
    std::vector<std::vector<CanvasItem>> m_blocks;
    size_t m_size = 0;
};

// One drawing API in twips over QPainter for every printed or previewed document: the
// printer object of the print layouts and the picture-box canvases of the windows.
//
// State: a current position (CurrentX, CurrentY), a font, a text colour and a line width.
// Print draws a text at the current position and either stays on the line (the position
// moves to the end of the text) or ends it (back to x 0, down by the line height of the
// current font). There is no fixed line pitch.
//
// Targets:
//  - printer(index): an installed printer by its position in the system list. Without any
//    installed printer the document goes to a PDF file in the data folder's Printouts/
//    folder instead; outputFile() names it, so that the user can be told.
//  - pdf(path): a PDF file.
//  - screen(scale): a surface a window shows through CanvasView; it has no pages, keeps what
//    was drawn until Cls, and what lies beyond its bottom is simply not seen.
//  - recording(): draws nothing, keeps every item with its document, page, position and
//    font (items()), for tests.
// Paged targets (printer, PDF, recording) start a new page by themselves when a text would
// run below the bottom of the page. The document begins with the first drawing; EndDoc
// sends it, KillDoc discards it. A canvas destroyed with a document open ends it.
class PrintCanvas
{
public:
    enum class Target { Printer, Pdf, Screen, Recording };
    // What Print does after its text: end the line, or stay on it.
    enum After { NewLine, StayOnLine };

    // The printer at `index` of the installed printers (Printers::at); an index that names
    // no printer takes the system's default printer. With no printer installed at all the
    // document goes to "<dataFolder>/Printouts/Printout-<date>-<time>.pdf".
    static PrintCanvas printer(int index, const QString& dataFolder);
    // A PDF file; `margins` in millimetres stand for the printer's unprintable edge.
    static PrintCanvas pdf(const QString& filePath, const QPageSize& pageSize = QPageSize(QPageSize::A4),
                           const QMarginsF& margins = defaultMarginsMm());
    // A screen surface whose drawing scale is `scale` twips across and down (CanvasView
    // keeps it in step with the widget unless a fixed scale is set there).
    static PrintCanvas screen(const QSizeF& scale);
    // A recording of paged output on a page of `pageSize` (twips of drawable area).
    static PrintCanvas recording(const QSizeF& pageSize = a4DrawableTwips());

    // A4 less the default margins, in twips.
    static QSizeF a4DrawableTwips();
    // 6.35 mm (a quarter inch) on every side, a common unprintable edge of office printers.
    static QMarginsF defaultMarginsMm();

    PrintCanvas(PrintCanvas&&) noexcept;
    PrintCanvas& operator=(PrintCanvas&&) noexcept;
    ~PrintCanvas();

    Target target() const;
    // The printer's device name; empty for the other targets and for the PDF stand-in.
    QString printerName() const;
    // The PDF file of the current (or last ended) document, for the PDF target and for a
    // printer target without installed printers; empty otherwise.
    QString outputFile() const;
    // Why the document could not be begun or ended; empty when all went well.
    QString errorString() const;
    // The same as which failure it was and the folder, printer or file it names, for a
    // message in the shop's language (see canvasFailure()).
    enum class Failure {
        None,
        FolderNotCreated,
        PrinterNotUsable,
        FileNotWritten,
        PageNotStarted,
        DocumentNotFinished
    };
    Failure failure() const;
    QString failureSubject() const;

    // Position, in twips from the top left corner of the drawable area.
    double CurrentX() const;
    double CurrentY() const;
    void setCurrentX(double twips);
    void setCurrentY(double twips);
    // CurrentY in pixels, for the bottom tests of the screen canvases (15 twips a pixel,
    // or the scale the screen canvas is shown at).
    double CurrentYPixels() const;

    // Font. A size of 0 or less, or an empty name, is refused and leaves the font as it was.
    const CanvasFont& font() const;
    void setFont(const CanvasFont& font);
    void setFontName(const QString& name);
    void setFontSize(double points);
    void setFontBold(bool on);
    void setFontItalic(bool on);
    void setFontUnderline(bool on);
    void setFontStrikethrough(bool on);

    QColor ForeColor() const;
    void setForeColor(const QColor& color);
    // Width of lines and box outlines in twips (15, one screen pixel, to begin with).
    void setDrawWidth(double twips);

    // Text. A text holding line breaks prints as several lines.
    void Print(const QString& text = {}, After after = NewLine);
    double TextWidth(const QString& text) const;
    // Height of the text in the current font; one line for an empty text.
    double TextHeight(const QString& text = {}) const;
    // The same measures for any font, without a canvas.
    static double textWidth(const CanvasFont& font, const QString& text);
    static double textHeight(const CanvasFont& font, const QString& text = {});

    // A line from `from` to `to` in the fore colour; the position moves to `to`.
    void Line(const QPointF& from, const QPointF& to);
    // A box with the two corners; filled with the fore colour or just its outline. The
    // position moves to `corner2`.
    void Box(const QPointF& corner1, const QPointF& corner2, bool filled = false);
    // A picture with its top left corner at (x, y); a width or height of 0 or less takes
    // the picture's own size (from its resolution, 96 dots per inch when it has none).
    void PaintPicture(const QImage& picture, double x, double y, double width = 0, double height = 0);
    // A shape (path in twips) filled with the fore colour; for barcode symbols.
    void FillPath(const QPainterPath& path);

    // Paged targets: ends the page; the position goes to the top left of the next one. On
    // the screen target, which has one page, it clears the canvas like Cls.
    void NewPage();
    // Ends the document (printer: sent; PDF: written). False when it could not be
    // printed, with errorString(). The canvas then starts over at page 1 and the next
    // drawing begins a new document (a new file for the PDF stand-in of a printer).
    bool EndDoc();
    // Discards the document: nothing of it is printed (the PDF file is removed).
    void KillDoc();
    // Screen: removes everything drawn. Every target: the position goes to the top left.
    void Cls();

    // Page orientation of the paged targets, applied from the next page on.
    void setOrientation(QPageLayout::Orientation orientation);
    QPageLayout::Orientation orientation() const;

    // Size of the drawable area in twips (the page's printable area, or the screen scale).
    double ScaleWidth() const;
    double ScaleHeight() const;
    // Screen target: the drawing scale in twips and the size in pixels it is shown at.
    void setScreenScale(const QSizeF& scaleTwips, const QSizeF& pixels);

    // The current page of the document, from 1.
    int Page() const;

    // What was drawn, in order (screen and recording targets; on the others only after
    // setRecording(true)).
    const CanvasItemList& items() const;
    void setRecording(bool on);
    // The texts drawn, in order, for quick checks.
    QStringList texts() const;
    // Paints the kept items of one page of the current document (screen: everything) with
    // `painter`, whose coordinates must already be twips.
    void paintPage(QPainter& painter, int page = 1) const;

    // Called after each change of the screen target's drawing (CanvasView repaints).
    void setChangeHandler(std::function<void()> handler);

private:
    struct Impl;
    explicit PrintCanvas(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

// A widget showing a screen PrintCanvas: the preview window's page and the windows that
// draw lists and journals on themselves. By default one twip is 1/15 pixel and the drawing
// scale follows the widget's size; setFixedScale gives the canvas a scale of its own that
// is stretched over the whole widget (the A4 preview: 11970 x 16929 whatever the size).
class CanvasView : public QWidget
{
public:
    explicit CanvasView(QWidget* parent = nullptr);

    PrintCanvas& canvas() { return m_canvas; }
    const PrintCanvas& canvas() const { return m_canvas; }

    void setFixedScale(const QSizeF& scaleTwips);
    void setNaturalScale();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateScale();

    PrintCanvas m_canvas;
    QSizeF m_fixedScale; // empty: natural scale
};

} // namespace qv
