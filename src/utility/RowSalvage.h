#pragma once

#include <QString>

namespace qv {

class Database;

// What a restore over a damaged data file saves of it: the rows SQLite can still read.
namespace RowSalvage {

struct Count
{
    qint64 carried = 0;    // rows of the damaged file stored into the restored one
    qint64 unreadable = 0; // rows known to be in the damaged file that could not be read
};

// Carries into `table` of `db` (the file a restore is building, already holding the
// backup's rows under the backup's row numbers) every row of the same table of the damaged
// data file at `damaged` that can still be read and that `db` lacks: a row whose number
// `db` does not hold is added, and a row that differs from the one `db` holds under its
// number (written since the backup: a stock count, a balance) replaces it. Rows in pages
// that cannot be read are passed over, and the reading goes on past them; they are counted
// from a whole index of the table where one can be read, else from the row numbers passed
// over. The damaged file is only read. Throws DbError when `db` refuses a row.
Count carry(Database& db, const QString& damaged, const QString& table);

} // namespace RowSalvage

} // namespace qv
