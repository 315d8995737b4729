#pragma once

#include "utility/Form1.h"

namespace qv {

// The maintenance program's main window.
using UtilityMain = Form1;

} // namespace qv
