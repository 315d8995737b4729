#pragma once

namespace qvtest {

class TestApp;

// Where the run keeps the shared tables on the shop's server, a write to the data folder's
// own record of Global, Users or conversion while the station is on the server fails the
// test: the station keeps them on the server. A test that writes the folder's record on
// purpose, as the start-up window writes it before Remote and Utility as it closes (its
// busy flag), says so first, for `t`'s station.
void writesTheFolderRecordOnPurpose(TestApp& t);

// From now on any statement that reads or writes the folder's own record of those tables
// while `t`'s station is on the server fails the test, written on purpose or not (one that
// reads or writes Utility's busy flag N6 alone, or only looks whether the record has its
// row, is no use of it).
void failsOnAReadOfTheFolderRecord(TestApp& t);

} // namespace qvtest
