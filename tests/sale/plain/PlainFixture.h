#pragma once

// The plain touch screens driven as windows: the sale screens' fixture (texts, 40 group
// titles "G01".."G40", Auto-return, the decimal symbol); opening a plain screen stores the
// colour box unticked before the start, which then takes it.

#include "support/TwipRect.h"
#include "core/data/RuntimeState.h"
#include "sale/plain/Touch1.h"
#include "sale/plain/Touch1LB.h"
#include "sale/screens/ScreensFixture.h"

#include <QRect>

namespace plain {

using qvtest::twipRect;

inline void prepare(qvtest::TestApp& t, const QString& decimalSymbol = QStringLiteral("."))
{
    screens::prepare(t, decimalSymbol);
}

// The group buttons shown bold, by their index k (`Command60` + k).
inline QList<int> boldGroups(const qv::TouchScreenWindow& screen)
{
    QList<int> out;
    for (int k = 0; k < screen.groupButtonCount(); ++k)
        if (screen.groupButton(k)->font().bold())
            out << k;
    return out;
}

// The captions of all item buttons in page order, empty ones included.
inline QStringList captions(const qv::TouchScreenWindow& screen)
{
    QStringList out;
    for (int slot = 0; slot < screen.itemButtonCount(); ++slot)
        out << screen.itemCaption(slot);
    return out;
}

// "b039".."b001" style names from `from` down or up to `to`, padded to `total` with
// empty captions.
inline QStringList run(const QString& prefix, int from, int to, int total)
{
    QStringList out;
    const int stepBy = from <= to ? 1 : -1;
    for (int i = from;; i += stepBy) {
        out << prefix + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        if (i == to)
            break;
    }
    while (out.size() < total)
        out << QString();
    return out;
}

} // namespace plain
