#pragma once

#include <QStringList>

namespace qv {
class Database;
}

namespace qvtest {

// Writes to the shop's data failing on purpose, wherever the station keeps it. On a folder
// the Nth write to any file fails as a disk fails it (FaultyVfs); where the shop keeps its
// shared tables on its server, the Nth row written to the tables watched is refused by a
// rule of the server's own (a trigger), as the server refuses a write. Disarmed, nothing
// fails.
class FailingWrites
{
public:
    // Made before the station opens its data files: on a folder every connection opened
    // afterwards goes through the failing file system.
    FailingWrites();
    // Where the shared tables are on the server: the rows written to `tables` of `db` (the
    // station's connection there) are counted and failed. Nothing on a folder.
    void watch(qv::Database& db, const QStringList& tables);
    // From now on only counted, from 0.
    void count();
    // From now on the `n`th write (counted from 1) fails; the count starts again from 0.
    void arm(int n);
    void disarm();
    // The writes since the last count() or arm().
    int writes();

private:
    void set(int failAt);

    qv::Database* m_server = nullptr;
};

} // namespace qvtest
