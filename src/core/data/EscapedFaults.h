#pragma once

namespace qv {

class App;

// While it lives, a fault that escapes a window's handler into the event loop
// (GuardedApplication) is told by `app`: the step was not done, and the till and the sale
// in hand go on as they were. Made by each program once its application object is there.
class EscapedFaultTelling
{
public:
    explicit EscapedFaultTelling(App& app);
    ~EscapedFaultTelling();
    EscapedFaultTelling(const EscapedFaultTelling&) = delete;
    EscapedFaultTelling& operator=(const EscapedFaultTelling&) = delete;
};

} // namespace qv
