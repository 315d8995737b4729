#pragma once

#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "platform/Database.h"

#include <optional>
#include <utility>

namespace qv {

// What a press sent to the shop's server with a COMMIT whose outcome it could not tell
// before it ended (the answer lost, and the look-up too), or whose COMMIT was made but
// what it stored could not be read back: the operator was told that it may be stored.
// Kept by the application (App::kept) once, as it was first sent, until the same kind of
// write comes again and what the COMMIT left is read.
template<class Sent>
struct InDoubt
{
    std::optional<Sent> sent;
    // The server told that the COMMIT was made. It tells that once, so it is kept here
    // until the caller has read what the COMMIT left (forgetInDoubt).
    bool made = false;
};

// `made`: the COMMIT is known made, only its rows were not read back.
template<class Sent>
void keepInDoubt(App& app, Sent sent, bool made = false)
{
    InDoubt<Sent>& kept = app.kept<InDoubt<Sent>>();
    if (!kept.sent) {
        kept.sent = std::move(sent);
        kept.made = made;
    }
}

// What was kept in doubt, looked up on the connection that reaches `table`: found made, it
// is given back, still kept until the caller calls forgetInDoubt() once it has read what the
// COMMIT left, so that a read that fails on the way leaves it in doubt for the next press
// instead of letting it be stored again. Nothing when none was kept, or the COMMIT was not
// made (then kept no more). Throws DbError while the server cannot tell, what was sent
// staying kept.
template<class Sent>
std::optional<Sent> madeAfterAll(App& app, const QString& table)
{
    InDoubt<Sent>& kept = app.kept<InDoubt<Sent>>();
    if (!kept.sent)
        return std::nullopt;
    if (!kept.made) {
        if (databaseFor(app, table).lostCommitOutcome() != Database::LostCommit::Made) {
            kept = InDoubt<Sent>{};
            return std::nullopt;
        }
        kept.made = true;
    }
    return kept.sent;
}

// What madeAfterAll gave back is taken as stored, or is no longer asked about.
template<class Sent>
void forgetInDoubt(App& app)
{
    app.kept<InDoubt<Sent>>() = InDoubt<Sent>{};
}

} // namespace qv
