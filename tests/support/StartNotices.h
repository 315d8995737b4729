#pragma once

namespace qvtest {

class TestApp;

// The notices the shop's start gave before the log-in: none, on a folder and on the shop's
// server alike (the server's Remote step answers the stock-levels notice of its log-in as
// the folder's log-in does later). With none, the dialogs' record is left to the test's
// own steps; when the start said anything the test fails here, naming what it said, and
// the answer is false.
bool startNoticesAnswered(TestApp& t);

} // namespace qvtest
