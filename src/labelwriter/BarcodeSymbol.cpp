/*
 * Turns a text into barcode bars with libzint and draws them at any size. The constructor does all
 * the encoding and keeps the bars as a path in the symbol's own units, and `barsIn` scales that
 * path to a target rectangle for both `paint` and `draw`. A failure at any step leaves the symbol
 * invalid with a reason in `m_error`, and drawing it then does nothing. The type number links
 * `typeNames` and `encodingFor`, so the two must stay in step.
 */
#include "labelwriter/BarcodeSymbol.h"

#include "platform/PrintCanvas.h"

#include <QPainter>
#include <QTransform>

#include <zint.h>

#include <memory>

namespace qv {

namespace {

// A symbology of 0 stands for no barcode. `option2` is handed to libzint's `option_2` and stays 0
// where an entry gives none.
struct Encoding
{
    int symbology = 0;
    int option2 = 0;
};

// libzint's symbology for each entry of the type list.
Encoding encodingFor(int type)
{
    // The case numbers are positions in `typeNames`. Some entries share an encoding: 6, 8 and 18
    // are all encoded as Code 128, and for 13 and 14 libzint tells the EAN length from the digits.
    switch (type) {
    case 1: return {BARCODE_C25IND};
    case 2: return {BARCODE_C25INTER};
    case 3: return {BARCODE_CODE39};
    case 4: return {BARCODE_CODABAR};
    case 5: return {BARCODE_EXCODE39};
    case 6: return {BARCODE_CODE128};
    case 7: return {BARCODE_CODE128B};
    case 8: return {BARCODE_CODE128};
    case 9: return {BARCODE_UPCA};
    case 10: return {BARCODE_MSI_PLESSEY, 1}; // modulo-10 check digit
    case 11: return {BARCODE_CODE93};
    case 12: return {BARCODE_CODE93};
    case 13: return {BARCODE_EANX};
    case 14: return {BARCODE_EANX};
    case 15: return {BARCODE_POSTNET};
    case 16: return {BARCODE_CODE39, 1};
    case 17: return {BARCODE_EXCODE39, 1};
    case 18: return {BARCODE_CODE128};
    case 19: return {BARCODE_GS1_128};
    case 20: return {BARCODE_UPCE};
    case 21: return {BARCODE_RM4SCC};
    default: return {};
    }
}

// Lets a `unique_ptr` free the symbol on every return from the constructor.
struct SymbolDeleter
{
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

} // namespace

const QStringList& BarcodeSymbol::typeNames()
{
    // An entry's position is its type number, from 0 for None to 21. One inserted in the middle
    // would shift the later ones away from their cases in `encodingFor`.
    static const QStringList names{
        QStringLiteral("None"),
        QStringLiteral("Code 2 of 5"),
        QStringLiteral("Interleaved 2 of 5"),
        QStringLiteral("Code 3 of 9"),
        QStringLiteral("Codabar (Rationalized)"),
        QStringLiteral("Extended Code 3 of 9"),
        QStringLiteral("Code 128-A"),
        QStringLiteral("Code 128-B"),
        QStringLiteral("Code 128-C"),
        QStringLiteral("UPC-A"),
        QStringLiteral("MSI (Plessey)"),
        QStringLiteral("Code 93"),
        QStringLiteral("Extended Code 93"),
        QStringLiteral("EAN-13"),
        QStringLiteral("EAN-8"),
        QStringLiteral("PostNet"),
        QStringLiteral("ANSI 3 of 9"),
        QStringLiteral("ANSI 3 of 9 (extended)"),
        QStringLiteral("Code 128 (auto)"),
        QStringLiteral("UCC/EAN-128"),
        QStringLiteral("UPC-E"),
        QStringLiteral("Royal Mail RM4SCC"),
    };
    return names;
}

BarcodeSymbol::BarcodeSymbol(int type, const QString& text, Direction direction)
{
    // Type 0 and numbers outside the list both end here.
    const Encoding enc = encodingFor(type);
    if (enc.symbology == 0) {
        m_error = QStringLiteral("no barcode type");
        return;
    }
    if (text.isEmpty()) {
        m_error = QStringLiteral("no barcode text");
        return;
    }
    QString data = text;
    if (type == 4) {
        // Codabar needs its start and stop characters.
        const auto isGuard = [](QChar c) { return QStringLiteral("ABCDabcd").contains(c); };
        if (!isGuard(data.front()))
            data.prepend(QLatin1Char('A'));
        // The size test stops a single letter from serving as both start and stop: "B" becomes
        // "BA", while "123" becomes "A123A".
        if (data.size() < 2 || !isGuard(data.back()))
            data.append(QLatin1Char('A'));
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        m_error = QStringLiteral("out of memory");
        return;
    }
    symbol->symbology = enc.symbology;
    symbol->option_2 = enc.option2;
    // The bars are made without their caption. The readable text is kept apart in `m_readable`.
    symbol->show_hrt = 0;
    symbol->input_mode = enc.symbology == BARCODE_GS1_128 ? GS1_MODE : UNICODE_MODE;
    const QByteArray bytes = data.toUtf8();
    const int rc =
        ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
    // Codes below `ZINT_ERROR` are warnings, and the symbol is still used. The message belongs to
    // the symbol, so it is copied before the symbol is freed.
    if (rc >= ZINT_ERROR) {
        m_error = QString::fromLatin1(symbol->errtxt);
        return;
    }
    // Indexed by the number of the `Direction`, so these angles must stay in the order of that
    // enum.
    static const int angles[] = {0, 180, 90, 270};
    if (ZBarcode_Buffer_Vector(symbol.get(), angles[int(direction)]) >= ZINT_ERROR || !symbol->vector) {
        m_error = QString::fromLatin1(symbol->errtxt);
        return;
    }
    // The rectangles belong to the libzint symbol and go with it when the constructor ends, so
    // their geometry is copied into the path.
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        // Colour -1 is the bars; anything else (white gaps of some symbologies) is the
        // background, which is painted beneath anyway.
        if (r->colour == -1 || r->colour == 7)
            m_bars.addRect(QRectF(r->x, r->y, r->width, r->height));
    }
    // With the winding rule bars that overlap stay solid. The default odd-even rule would leave
    // holes there.
    m_bars.setFillRule(Qt::WindingFill);
    m_size = QSizeF(symbol->vector->width, symbol->vector->height);
    // The text as libzint reports it, or else the caller's own, without any Codabar letters added
    // above.
    m_readable = QString::fromUtf8(reinterpret_cast<const char*>(symbol->text));
    if (m_readable.isEmpty())
        m_readable = text;
    // The size must be above zero because `barsIn` divides by it.
    m_valid = !m_bars.isEmpty() && m_size.width() > 0 && m_size.height() > 0;
    if (!m_valid)
        m_error = QStringLiteral("nothing to draw");
}

QPainterPath BarcodeSymbol::barsIn(const QRectF& target) const
{
    if (!m_valid)
        return {};
    // Points are scaled first and then moved, although the calls read the other way round. Width
    // and height scale separately, so the bars fill the target whatever its proportions: a symbol
    // 100 wide in a target 200 wide at left 10 puts x = 30 at 70.
    QTransform t;
    t.translate(target.left(), target.top());
    t.scale(target.width() / m_size.width(), target.height() / m_size.height());
    return t.map(m_bars);
}

void BarcodeSymbol::paint(QPainter& painter, const QRectF& target, const QColor& bars, const QColor& background) const
{
    if (!m_valid)
        return;
    // The background goes first, as the path holds only the bars and the gaps show what lies
    // beneath.
    painter.fillRect(target, background);
    painter.fillPath(barsIn(target), bars);
}

void BarcodeSymbol::draw(PrintCanvas& canvas, const QRectF& target, const QColor& bars, const QColor& background) const
{
    if (!m_valid)
        return;
    // Both fills take their colour from the canvas's ForeColor, so colour and current position are
    // saved here and put back at the end, leaving the caller's next output unaffected.
    const QColor keep = canvas.ForeColor();
    const double x = canvas.CurrentX();
    const double y = canvas.CurrentY();
    canvas.setForeColor(background);
    canvas.Box(target.topLeft(), target.bottomRight(), true);
    canvas.setForeColor(bars);
    canvas.FillPath(barsIn(target));
    canvas.setForeColor(keep);
    canvas.setCurrentX(x);
    canvas.setCurrentY(y);
}

BarcodeSymbol::Direction BarcodeSymbol::directionFromText(const QString& text, Direction keep)
{
    // The match is exact, including case and spaces. Other text, empty text included, returns
    // `keep`, so the caller's present direction stands.
    if (text == QLatin1String("L to R"))
        return Direction::LeftToRight;
    if (text == QLatin1String("R to L"))
        return Direction::RightToLeft;
    if (text == QLatin1String("T to B"))
        return Direction::TopToBottom;
    if (text == QLatin1String("B to T"))
        return Direction::BottomToTop;
    return keep;
}

} // namespace qv
