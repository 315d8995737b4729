#pragma once

#include <QtGlobal>

namespace qv {

class App;

// Sets the transaction serial number so that the next transaction is numbered `next`:
// under interlock flag 3, Global.RefNumber := next - 1, and `CurrentRefNumber` := next.
// False when the wait for the flag was given up or the counter could not be stored
// (then nothing is changed); the flag is given back on every path.
bool ResetSerialNumber(App& app, qint32 next);

} // namespace qv
