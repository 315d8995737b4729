#include "core/data/Schema.h"

namespace qv {

void declareRegistersTables(Schema& schema)
{
    Q_UNUSED(schema);
}

} // namespace qv
