#pragma once

#include <QString>

#include <optional>

namespace qv {

// Rounding a sale paid wholly in cash to the smallest coin in use: a unit of 0.05, 0.10
// or 1.00, up, down or to the nearest unit. The rules work on the hundredths and tenths
// digits of the total as the money format shows it, so they apply only under the
// two-decimal formats "0.00" and "###,##0.00"; any other format or unit rounds nothing.
class CashRounding
{
public:
    enum class Mode { None = 0, Up = 1, Down = 2, Nearest = 3 };

    // The unit as the settings hold it, read against the three units offered.
    enum class Unit { None, FiveCents, TenCents, OneWhole };
    static Unit unitOf(double unit);

    // True when the money format is one the rules can work on.
    static bool formatAllowsRounding(const QString& normalFormat);

    // `total` rounded by `mode` and `unit`; `total` unchanged when nothing applies. A
    // total of 0 or below is rounded on its magnitude and keeps its sign.
    static double round(double total, Mode mode, Unit unit, const QString& normalFormat);
};

} // namespace qv
