#include "core/data/Schema.h"

namespace qv {

void declareInventoryTables(Schema& schema)
{
    Q_UNUSED(schema);
}

} // namespace qv
