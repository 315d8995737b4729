#pragma once

#include <QtGlobal>

namespace qv {

class App;

struct SerialNumberReset
{
    enum class Outcome {
        Stored,    // the next transaction is numbered as asked
        NumberUsed, // the number is not above `highestUsed`: nothing changed
        Failed,    // the wait for the flag was given up or the counter could not be stored
    };
    Outcome outcome = Outcome::Failed;
    qint64 highestUsed = 0;
    bool stored() const { return outcome == Outcome::Stored; }
};

// Sets the transaction serial number so that the next transaction is numbered `next`:
// under interlock flag 3, Global.RefNumber := next - 1, and `CurrentRefNumber` := next.
// A number not above the highest one already used (by a stored sale or the lines of a
// sale still open) is refused, so that no two sales ever share a number; nothing is
// changed then, nor on a failure. The flag is given back on every path.
SerialNumberReset ResetSerialNumber(App& app, qint32 next);

} // namespace qv
