#pragma once

namespace qvtest {

class TestApp;

// The notices the shop's start gave, taken as the shop met them there. Where the tills keep
// their shared tables on the shop's server a till starts by Remote, whose log-in tells
// that stock levels are not kept where the shop keeps none (text 1221), once a start (a
// fixture may start the shop more than once); on a folder the start before the log-in
// tells nothing. Seen and answered at the start, they leave the dialogs' record to the
// test's own steps. When the start said anything else the test fails here, naming what it
// said, and the answer is false.
bool startNoticesAnswered(TestApp& t);

} // namespace qvtest
