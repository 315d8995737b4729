#pragma once

#include <QString>

namespace qv {

class App;

// What names a station among the tills of a shop: the computer and its data folder. The
// till's figures on the shop's server are its row under this key, and an open sale is
// marked with it as the station's own.
QString stationKey(App& app);

} // namespace qv
