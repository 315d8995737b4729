#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace qv {

// The hourglass for the length of a task: the wait cursor from construction until the
// guard goes or release() is called, whichever comes first.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { release(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // The normal pointer again before the task ends (a question to the operator, say).
    void release()
    {
        if (m_held) {
            m_held = false;
            QGuiApplication::restoreOverrideCursor();
        }
    }

private:
    bool m_held = true;
};

} // namespace qv
