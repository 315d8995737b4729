#pragma once

#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "platform/Database.h"

#include <optional>
#include <utility>

namespace qv {

// What a press sent to the shop's server with a COMMIT whose outcome it could not tell
// before it ended (the answer lost, and the look-up too): the operator was told that it
// may be stored. Kept by the application (App::kept) once, as it was first sent, until the
// same kind of write comes again and the server is asked.
template<class Sent>
void keepInDoubt(App& app, Sent sent)
{
    std::optional<Sent>& kept = app.kept<std::optional<Sent>>();
    if (!kept)
        kept = std::move(sent);
}

// What was kept in doubt, looked up on the connection that reaches `table`: found made, it
// is given back (and kept no more) for the caller to take as stored; nothing when none was
// kept, or the COMMIT was not made. Throws DbError while the server cannot tell, what was
// sent staying kept.
template<class Sent>
std::optional<Sent> madeAfterAll(App& app, const QString& table)
{
    std::optional<Sent>& kept = app.kept<std::optional<Sent>>();
    if (!kept)
        return std::nullopt;
    const Database::LostCommit outcome = databaseFor(app, table).lostCommitOutcome();
    std::optional<Sent> was = std::exchange(kept, std::nullopt);
    if (outcome != Database::LostCommit::Made)
        return std::nullopt;
    return was;
}

} // namespace qv
