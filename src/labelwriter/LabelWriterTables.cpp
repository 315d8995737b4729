#include "core/data/Schema.h"

namespace qv {

void declareLabelWriterTables(Schema& schema)
{
    Q_UNUSED(schema);
}

} // namespace qv
