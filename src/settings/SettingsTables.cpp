#include "core/data/Schema.h"

namespace qv {

void declareSettingsTables(Schema& schema)
{
    Q_UNUSED(schema);
}

} // namespace qv
