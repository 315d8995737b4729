#pragma once

#include <memory>

namespace qv {
class App;
class InterlockHold;
} // namespace qv

namespace qvtest {

class TestApp;

// Another station of the shop holding interlock flag `flag` (1..3) as one of its windows
// holds it while it works (the shop's interlock switched on before): on a folder the flag's file
// locked with " 1" written in it, where the shop keeps its shared tables on its server the
// flag taken there by a second program's station on the same folder. Given back when it
// goes.
class AnotherStationHolds
{
public:
    AnotherStationHolds(TestApp& t, int flag);
    ~AnotherStationHolds();
    AnotherStationHolds(const AnotherStationHolds&) = delete;
    AnotherStationHolds& operator=(const AnotherStationHolds&) = delete;

    explicit operator bool() const { return m_held; }

private:
    int m_fd = -1;
    std::unique_ptr<qv::App> m_other;
    std::unique_ptr<qv::InterlockHold> m_hold;
    bool m_held = false;
};

} // namespace qvtest
