#pragma once

#include "platform/NumberText.h"

namespace qv {

// An amount as a table stores it: rounded half away from zero at 4 decimals, so that
// what sums, exports and compares is 0.38 and never the 0.37999999999999989 that binary
// arithmetic leaves. Every write of money to a table goes through it.
inline double storedAmount(double value)
{
    return NumberText::roundHalfAway(value, 4);
}

} // namespace qv
