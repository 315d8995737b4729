#include "core/data/Schema.h"

namespace qv {

void declareCoreTables(Schema& schema)
{
    Q_UNUSED(schema);
}

} // namespace qv
