#include "core/data/RuntimeState.h"

namespace qv {

void RuntimeState::SetGlobalVariablesToZero()
{
    *this = RuntimeState();
}

} // namespace qv
