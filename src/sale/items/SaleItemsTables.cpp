#include "core/data/Schema.h"

namespace qv {

void declareSaleItemsTables(Schema& schema)
{
    Q_UNUSED(schema);
}

} // namespace qv
