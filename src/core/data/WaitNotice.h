#pragma once

#include <QPointer>
#include <QString>

class QLabel;

namespace qv {

class App;

// The line across the foot of the operator's window while this station waits for another
// (a flag of the interlock, or a data file another station is writing); it goes with the
// wait. Shown once, over the active window (or the one holding the keyboard); nothing
// without windows.
class WaitNotice
{
public:
    WaitNotice() = default;
    ~WaitNotice();
    WaitNotice(const WaitNotice&) = delete;
    WaitNotice& operator=(const WaitNotice&) = delete;

    void show(const QString& text);
    // The line shown; nullptr before show() or without windows.
    QLabel* label() const { return m_label; }

private:
    QPointer<QLabel> m_label;
};

// A statement of `app` waiting for another station's lock on a data file lets the windows
// paint now and then (no input is taken meanwhile), and past about a second says in the
// notice which file it waits for; the notice goes once the wait is over. Until the
// application object goes, or another takes the waits over.
void showLockWaitsOf(App& app);
// Given back by the application object as it goes.
void stopShowingLockWaitsOf(App& app);

} // namespace qv
