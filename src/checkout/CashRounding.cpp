/*
 * Rounds a total to the coin unit in use, working in whole cents so that binary fractions cannot
 * tip a result. A unit from the settings is first turned into a Unit; rounding then needs a mode,
 * a known unit and a two-decimal money format, and without any one of these the total comes back
 * untouched.
 */
#include "checkout/CashRounding.h"

#include "platform/MoneyRounding.h"

#include <QtMath>

#include <cmath>

namespace qv {

CashRounding::Unit CashRounding::unitOf(double unit)
{
    // Compared as the two-decimal texts the settings page offers ("0.05", "0.10", "1.00").
    const qint64 cents = qRound64(unit * 100.0);
    // Leaves room for floating-point noise only: 0.051 gives 5.1, which is 0.1 from 5, so it is no
    // unit.
    if (std::abs(unit * 100.0 - double(cents)) > 0.005)
        return Unit::None;
    switch (cents) {
    case 5: return Unit::FiveCents;
    case 10: return Unit::TenCents;
    case 100: return Unit::OneWhole;
    default: return Unit::None;
    }
}

bool CashRounding::formatAllowsRounding(const QString& normalFormat)
{
    return normalFormat == QLatin1String("0.00") || normalFormat == QLatin1String("###,##0.00");
}

double CashRounding::round(double total, Mode mode, Unit unit, const QString& normalFormat)
{
    if (mode == Mode::None || unit == Unit::None || !formatAllowsRounding(normalFormat))
        return total;
    // The digits of the total as shown (two decimals, half away from zero on the decimal
    // figure, as the total's text rounds it).
    const qint64 cents = qRound64(MoneyRounding::toPlaces(std::abs(total), 2) * 100.0);
    // For 12.37, cents is 1237, d is 7 and t is 3.
    const int d = int(cents % 10);
    const int t = int((cents / 10) % 10);
    qint64 rounded = cents;
    if (unit == Unit::FiveCents) {
        const int inFive = d % 5; // 0..4 past the last multiple of 5
        if (inFive != 0) {
            switch (mode) {
            case Mode::Up: rounded = cents + (5 - inFive); break;
            case Mode::Down: rounded = cents - inFive; break;
            // To the nearest: 1.02 becomes 1.00 and 1.03 becomes 1.05.
            default: rounded = inFive <= 2 ? cents - inFive : cents + (5 - inFive); break;
            }
        }
    } else if (unit == Unit::TenCents) {
        if (d != 0) {
            switch (mode) {
            case Mode::Up: rounded = cents + (10 - d); break;
            case Mode::Down: rounded = cents - d; break;
            // A 5 goes up: 1.05 becomes 1.10.
            default: rounded = d < 5 ? cents - d : cents + (10 - d); break;
            }
        }
    } else {
        const qint64 whole = cents / 100;
        const bool fraction = cents % 100 != 0;
        switch (mode) {
        case Mode::Up: rounded = (fraction ? whole + 1 : whole) * 100; break;
        case Mode::Down: rounded = whole * 100; break;
        // The tens of cents decide alone: 1.49 gives 1.00, 1.50 gives 2.00.
        default: rounded = (t >= 5 ? whole + 1 : whole) * 100; break;
        }
    }
    const double magnitude = double(rounded) / 100.0;
    // The sign was dropped before rounding, so Up moves a refund away from zero: -1.02 becomes
    // -1.05 with five cents.
    return total > 0 ? magnitude : -magnitude;
}

} // namespace qv
