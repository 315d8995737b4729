#include "core/SerialNumber.h"

#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"

namespace qv {

bool ResetSerialNumber(App& app, qint32 next)
{
    if (!AcquireInterlockFlag3(app))
        return false;
    bool stored = false;
    try {
        databaseFor(app, QStringLiteral("Global"))
            .exec(QStringLiteral("UPDATE %1 SET %2 = ?")
                      .arg(quoteIdentifier(tableNameFor(app, QStringLiteral("Global"))),
                           quoteIdentifier(QStringLiteral("RefNumber"))),
                  {qint64(next) - 1});
        stored = true;
    } catch (const std::exception&) {
        stored = false;
    }
    ReleaseInterlockFlag3(app);
    if (stored)
        app.state().CurrentRefNumber = next;
    return stored;
}

} // namespace qv
