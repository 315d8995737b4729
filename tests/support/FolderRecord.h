#pragma once

namespace qvtest {

class TestApp;

// Where the run keeps the shared tables on the shop's server, a write to the data folder's
// own record of Global, Users or conversion while the station is on the server fails the
// test: the station reads them on the server. A test that writes the folder's record on
// purpose, as the start-up window writes it before Remote (Utility's busy flag), says so
// first, for `t`'s station.
void writesTheFolderRecordOnPurpose(TestApp& t);

} // namespace qvtest
