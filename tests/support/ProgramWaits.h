#pragma once

#include <QtGlobal>

#include <functional>

namespace qvtest {

// How long a test waits for another program to reach a state: generous, so that a machine
// loaded well past its cores still gets there; a program that never gets there fails the
// test only after it.
constexpr int ProgramDeadlineMs = 180000;

// Waits until program `pid` waits for its operator: its main thread found blocked in its
// event loop's wait (or a message box's), and `unchanged` (what the test watches of it, the
// data files say) true, on every look for `quietMs` straight. A program at work or
// descheduled under load is found running or waiting on its disk, not blocked in its loop,
// and so is not taken for waiting. False when it did not by `deadlineMs` or it ended.
bool waitForItsOperator(qint64 pid, int quietMs, const std::function<bool()>& unchanged = {},
                        int deadlineMs = ProgramDeadlineMs);

} // namespace qvtest
