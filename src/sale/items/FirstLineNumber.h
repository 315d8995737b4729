#pragma once

#include <QtGlobal>

#include <optional>

namespace qv {

class App;
class Database;
class Statement;

// A plain sale on the shop's server takes its number with its first line: the counter is
// advanced in the transaction that stores the line, so that a till stopped before its
// first line is stored has taken no number, and every number given out is held by an open
// sale or stored. (On the folder, and for job costing, a resumed or a regenerated sale,
// the number is taken as the line opens.)
namespace FirstLineNumber {

// Whether the transaction in hand has no number yet and takes it with its first line.
bool takenWithFirstLine(App& app);

struct Taken
{
    qint32 number = 0;
    qint32 lastStored = 0; // the highest number stored in `Summary`, 0 when not read
};

// In the caller's transaction on the server, after the line's row was written without a
// number: the counter advanced past both itself and the last stored number, and the
// number written to station `stn`'s line that has none, sent ahead with the COMMIT. It
// advances nothing when no such line was written. The counter's row is taken last, so
// that another till waits for it only for the round trip of this COMMIT, never while this
// line waits for a stock row.
Statement& sendAhead(Database& server, qint32 stn);
// After the COMMIT: the number `sendAhead`'s statement gave, none when it numbered no line.
std::optional<Taken> given(Statement& sent);

// In the caller's transaction on the server (its own, for a sale numbered as it opens):
// the counter advanced past both itself and the last stored number, in one statement.
// Throws DbError.
Taken take(Database& server);

// After the transaction that took `taken` is committed: it is the sale's number.
void settle(App& app, const Taken& taken);

} // namespace FirstLineNumber

} // namespace qv
