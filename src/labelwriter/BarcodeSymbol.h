#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace qv {

class PrintCanvas;

// The label writer's barcodes: the 22 entries of the type list (index 0 "None" draws
// nothing) encoded with libzint and drawn from its vector output, scaled into the
// rectangle the label gives it.
//
// Where the list names a variant that libzint cannot force, the nearest is drawn:
// "Code 128-A" and "Code 128-C" are drawn as Code 128 with the code sets chosen
// automatically (set C for runs of digits, else B or A as the data needs); "Code 2 of 5"
// is the industrial form; "ANSI 3 of 9" and its extended form carry the modulo-43 check
// character; "Codabar (Rationalized)" gets the start and stop character A when the text
// brings none. The bar width of the settings has no counterpart: the symbol is always
// stretched over the width it is given.
class BarcodeSymbol
{
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, TopToBottom = 2, BottomToTop = 3 };

    // The type list in its fixed order.
    static const QStringList& typeNames();
    static constexpr int DefaultType = 3; // "Code 3 of 9"

    // Encodes `text` in the symbology of list index `type`. isValid() is false for index
    // 0, an index out of range, or a text the symbology cannot encode (error() says why).
    BarcodeSymbol(int type, const QString& text, Direction direction = Direction::LeftToRight);

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    // The text to print under the bars (check digits included where the symbology adds
    // them).
    QString humanReadable() const { return m_readable; }
    // The bars as one path in the symbol's own units, turned by the direction.
    const QPainterPath& bars() const { return m_bars; }
    QSizeF naturalSize() const { return m_size; }

    // The bars scaled into `target`, in the target's units.
    QPainterPath barsIn(const QRectF& target) const;
    // Fills `target` with the background colour and draws the bars over it.
    void paint(QPainter& painter, const QRectF& target, const QColor& bars, const QColor& background) const;
    void draw(PrintCanvas& canvas, const QRectF& target, const QColor& bars, const QColor& background) const;

    static Direction directionFromText(const QString& text, Direction keep);

private:
    bool m_valid = false;
    QString m_error;
    QString m_readable;
    QPainterPath m_bars;
    QSizeF m_size;
};

} // namespace qv
