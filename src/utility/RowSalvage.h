#pragma once

#include <QList>
#include <QString>

namespace qv {

class Database;

// What a restore over a damaged data file saves of it: the rows SQLite can still read.
namespace RowSalvage {

struct Count
{
    qint64 carried = 0;    // rows of the damaged file stored into the restored one
    qint64 unreadable = 0; // rows known to be in the damaged file that could not be read
    // Of those, the rows whose numbers the backup holds: they come back as it holds them.
    qint64 unreadableInBackup = 0;
    // Nothing of the table could be read: the file opens to no schema, or to none of it.
    bool nothingRead = false;
    QList<qint64> rows;    // the row numbers of the rows carried, in order
};

// Carries into `table` of `db` (the file a restore is building, already holding the
// backup's rows under the backup's row numbers) every row of the same table of the damaged
// data file at `damaged` that can still be read by its number and that `db` lacks: a row
// whose number `db` does not hold is added, and a row that differs from the one `db` holds
// under its number (written since the backup: a stock count, a balance) replaces it. The
// table is walked in order of row numbers; where a page cannot be read the walk goes on at
// the first number past it that the table reaches again, and the numbers passed over are
// asked for one by one, as is every number a whole index of the table lists. A row that
// reads as a row where nothing was ever written (every field empty or as a new row has
// it) is what a damaged page gives for a row it lost, and is not carried. The rows counted
// unreadable are those a whole index lists that no reading returned, else the numbers the
// walk met or passed over that no reading returned. Every probe is bounded: a damaged
// file never keeps the restore going round. The damaged file is only read. Throws DbError
// when `db` refuses a row.
Count carry(Database& db, const QString& damaged, const QString& table);

} // namespace RowSalvage

} // namespace qv
