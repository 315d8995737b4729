/*
 * Moves the counter that sales are numbered from, once the wanted number has been checked against
 * the stored sales and the lines of open ones. Check and write share one interlock hold, and the
 * number kept in memory follows only after a successful store.
 */
#include "core/SerialNumber.h"

#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "platform/Database.h"

#include <QString>
#include <QVariant>

#include <algorithm>
#include <exception>

namespace qv {

namespace {

qint64 highestIn(App& app, const QString& table)
{
    // MAX over an empty table is null and counts as 0, so with both tables empty any number from 1
    // up is accepted.
    const QVariant v = databaseFor(app, table).scalar(
        QStringLiteral("SELECT MAX(%1) FROM %2").arg(quoteIdentifier(QStringLiteral("RefNumber")),
                                                     quoteIdentifier(table)));
    return v.isNull() ? 0 : v.toLongLong();
}

} // namespace

SerialNumberReset ResetSerialNumber(App& app, qint32 next)
{
    SerialNumberReset result;
    InterlockHold flag3(app, 3);
    if (!flag3)
        return result;
    try {
        // Under the flag that numbers sales, so that no number is taken in between.
        result.highestUsed = std::max(highestIn(app, QStringLiteral("Summary")), highestIn(app, QStringLiteral("Temporary")));
        if (next <= result.highestUsed) {
            result.outcome = SerialNumberReset::Outcome::NumberUsed;
        } else {
            // The counter holds the number before the next one: with 120 the highest used, 120 is
            // refused, while 121 is accepted and stored as 120.
            databaseFor(app, QStringLiteral("Global"))
                .exec(QStringLiteral("UPDATE %1 SET %2 = ?")
                          .arg(quoteIdentifier(QStringLiteral("Global")),
                               quoteIdentifier(QStringLiteral("RefNumber"))),
                      {qint64(next) - 1});
            result.outcome = SerialNumberReset::Outcome::Stored;
        }
    } catch (const std::exception&) {
        // A database error ends here, so the caller learns of it only from the outcome.
        result.outcome = SerialNumberReset::Outcome::Failed;
    }
    flag3.release();
    if (result.stored())
        app.state().CurrentRefNumber = next;
    return result;
}

} // namespace qv
