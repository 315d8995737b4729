#pragma once

#include <QProcess>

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

// Another station of the shop as a process of its own (this test program started again) on
// `folder`, which takes interlock flag `flag` as its settings say, waiting as long as it
// must. `mode` "hold": it says "held" and keeps the flag until a line arrives on its
// input; "take": it says "took". Both give it back and say "released".
std::unique_ptr<QProcess> startInterlockStation(const QString& mode, const QString& folder, int flag);

// Another station as a process of its own in the middle of writing data file `file` of
// `folder` (SQLite's write transaction begun at once, its lock held): it says "writing",
// and commits once a line arrives on its input, then says "written".
std::unique_ptr<QProcess> startFileWriter(const QString& folder, const QString& file);

// While it lives, counts the paints of the waiting notice (the line a station's window
// shows while it waits for another station): a count above 0 says that the window painted
// while its station waited.
class NoticePaints : public QObject
{
public:
    NoticePaints();
    ~NoticePaints() override;
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Reads `process`'s output until `line` came (true) or ten seconds passed.
bool waitForLine(QProcess& process, const QByteArray& line);

} // namespace qvtest
