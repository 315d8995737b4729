/*
 * Compares drawn text items pair by pair for crossing extents, and collects the text of the copies
 * recorded in the app's printing session. Both functions walk canvas items and only read them.
 */
#include "support/CanvasTexts.h"

#include "printing/TransactionPrinting.h"

#include <QList>

#include <cmath>

namespace qvtest {

QStringList overlappingTexts(const qv::CanvasItemList& drawn)
{
    using qv::CanvasItem;
    QStringList out;
    QList<CanvasItem> texts;
    for (size_t i = 0; i < drawn.size(); ++i)
        if (drawn[i].kind == CanvasItem::Kind::Text && !drawn[i].text.isEmpty())
            texts << drawn[i];
    for (qsizetype i = 0; i < texts.size(); ++i) {
        for (qsizetype j = i + 1; j < texts.size(); ++j) {
            const CanvasItem& a = texts[i];
            const CanvasItem& b = texts[j];
            // A difference of up to 1 in y still counts as the same line, so a slight baseline
            // shift doesn't hide a collision.
            if (a.document != b.document || a.page != b.page || std::abs(a.pos.y() - b.pos.y()) > 1)
                continue;
            // Strict comparisons: a text from 10 to 40 and one starting at 40 touch but don't
            // cross, as 40 < 40 fails.
            if (a.pos.x() < b.pos.x() + b.width() && b.pos.x() < a.pos.x() + a.width())
                out << QStringLiteral("\"%1\" (%2 to %3) | \"%4\" (%5 to %6)")
                           .arg(a.text)
                           .arg(a.pos.x())
                           .arg(a.pos.x() + a.width())
                           .arg(b.text)
                           .arg(b.pos.x())
                           .arg(b.pos.x() + b.width());
        }
    }
    return out;
}

QStringList printedTexts(qv::App& app)
{
    QStringList out;
    for (const qv::RecordedCopy& copy : qv::printingSession(app).recorded)
        for (const qv::CanvasItem& item : copy.items)
            if (item.kind == qv::CanvasItem::Kind::Text)
                out << item.text;
    return out;
}

} // namespace qvtest
