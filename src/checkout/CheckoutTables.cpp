#include "core/data/Schema.h"

namespace qv {

void declareCheckoutTables(Schema& schema)
{
    Q_UNUSED(schema);
}

} // namespace qv
