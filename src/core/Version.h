#pragma once

#include <QString>

namespace qv {

// The version shown in the About box and the start-up window.
QString appVersion();

} // namespace qv
