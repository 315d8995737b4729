#pragma once

namespace qvtest {

class TestApp;

// Where the run keeps the shared tables on the shop's server, any statement that reads or
// writes the data folder's own record of Global, Users or conversion while the station is
// on the server fails the test: the station keeps them on the server. The folder's own
// marks alone are no use of the record: Utility's busy flag N6, and the shop the folder's
// data is of and where it went (`Global`'s ShopIdentity and MovedTo, read alone); nor is a
// look whether the record has its row at all.
//
// A test that works on the folder's record on purpose, as the start-up window writes it
// before Remote and Utility as it closes (its busy flag), says so first, for `t`'s
// station: its own statements on the record are then no fault, and no write of it is.
void writesTheFolderRecordOnPurpose(TestApp& t);

// Once the test has set the folder's record as it wants it: from now on any statement that
// reads or writes it fails the test again, written on purpose or not. A write of the busy
// flag stays allowed.
void failsOnAReadOfTheFolderRecord(TestApp& t);

} // namespace qvtest
