#include "core/data/Schema.h"

namespace qv {

void declareUtilityTables(Schema& schema)
{
    Q_UNUSED(schema);
}

} // namespace qv
