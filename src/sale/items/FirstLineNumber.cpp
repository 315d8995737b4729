/*
 * Numbers a sale from the counter in `Global`, on one of two paths. `takenWithFirstLine` picks out
 * sales that can wait for their first line; for these `sendAhead` runs inside the storing
 * transaction and `given` reads its result after the COMMIT. `take` instead advances the counter
 * at once and reads the number in the same call. Either way `settle` comes last, since it marks
 * the sale as numbered in the shared state.
 */
#include "sale/items/FirstLineNumber.h"

#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "platform/Database.h"
#include "platform/Statement.h"

namespace qv::FirstLineNumber {

namespace {

// The counter goes on from the last stored number where it is behind the stored sales.
const QString last = QStringLiteral("last AS (SELECT MAX(\"RefNumber\") AS n FROM \"Summary\")");
// With the counter at 41 and 57 the highest stored number, this gives 58; with both null it gives
// 1. It must end in its WHERE clause, because `sendAhead` appends an AND condition to it.
const QString advanced = QStringLiteral("UPDATE \"Global\" SET \"RefNumber\" = GREATEST(COALESCE(\"RefNumber\", 0), "
                                        "COALESCE((SELECT n FROM last), 0)) + 1 "
                                        "WHERE rowid = (SELECT MIN(rowid) FROM \"Global\")");

Taken read(Statement& s)
{
    Taken t;
    t.number = qint32(s.int64(0));
    // MAX over an empty `Summary` is null; the 0 makes `settle` keep the previous
    // LastSummaryRefNumber.
    t.lastStored = s.isNull(1) ? 0 : qint32(s.int64(1));
    return t;
}

} // namespace

bool takenWithFirstLine(App& app)
{
    const RuntimeState& s = app.state();
    if (s.RefNumberAllocated != 0 || s.RefNumberOnResume == 1 || s.TransactionKind == 4 || s.RegeneratingTransaction == 1)
        return false;
    return locateTable(s, QStringLiteral("Global")).server;
}

Statement& sendAhead(Database& server, qint32 stn)
{
    Statement& number = keptStatement(
        server, QStringLiteral("WITH %1, num AS (%2 AND EXISTS (SELECT 1 FROM \"Temporary\" WHERE \"STN\" = ? "
                               "AND \"RefNumber\" IS NULL) RETURNING \"RefNumber\" AS n) "
                               "UPDATE \"Temporary\" AS t SET \"RefNumber\" = num.n FROM num "
                               "WHERE t.\"STN\" = ? AND t.\"RefNumber\" IS NULL "
                               "RETURNING num.n, (SELECT n FROM last)")
                    .arg(last, advanced));
    number.bind(1, stn);
    number.bind(2, stn);
    number.sendAhead();
    return number;
}

std::optional<Taken> given(Statement& sent)
{
    // Several unnumbered lines of the station would share one number and return a row each, so the
    // first row is enough.
    if (!sent.step())
        return std::nullopt;
    return read(sent);
}

Taken take(Database& server)
{
    // The counter row stays locked to the end of the caller's transaction: a till waiting
    // for it counts on from the number this one took.
    Statement& take = keptStatement(server, QStringLiteral("WITH %1 %2 RETURNING \"RefNumber\", (SELECT n FROM last)")
                                                .arg(last, advanced));
    // Declared before the step so that its destructor also runs when the throw below leaves.
    const StatementRowsDropped done(take);
    if (!take.step())
        throw DbError(QStringLiteral("the Global record is missing"));
    return read(take);
}

void settle(App& app, const Taken& taken)
{
    RuntimeState& s = app.state();
    if (taken.lastStored > 0)
        s.LastSummaryRefNumber = taken.lastStored;
    s.CurrentRefNumber = taken.number;
    // From here `takenWithFirstLine` answers false, so the sale's later lines do not advance the
    // counter again.
    s.RefNumberAllocated = 1;
}

} // namespace qv::FirstLineNumber
