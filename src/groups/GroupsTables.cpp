#include "core/data/Schema.h"

namespace qv {

void declareGroupsTables(Schema& schema)
{
    Q_UNUSED(schema);
}

} // namespace qv
