#pragma once

#include <functional>
#include <future>
#include <thread>

namespace qv {

// Does a piece of the start's work on a thread of its own while the program goes on with
// the rest; waits for the thread when it goes. The work must be safe on any thread.
class WarmUp
{
public:
    explicit WarmUp(std::function<void()> work);
    ~WarmUp();
    WarmUp(const WarmUp&) = delete;
    WarmUp& operator=(const WarmUp&) = delete;

    // Ready once the work is done: another thread's work can wait for it.
    std::shared_future<void> done() const { return m_done; }

private:
    std::shared_future<void> m_done;
    std::thread m_thread;
};

// The first window's texts need the system's list of fonts, and reading the font
// configuration and the list is a good part of a start. The configuration is read while
// the QApplication is made: made first thing in main(), before it.
class FontConfigurationWarmUp : public WarmUp
{
public:
    FontConfigurationWarmUp();
};

// The list is read while the program checks its data folder: made once the QApplication
// exists (and gone before it goes). It waits for the configuration first: asked for while
// it is still being read, fontconfig would read it a second time beside the first.
class FontListWarmUp : public WarmUp
{
public:
    explicit FontListWarmUp(const FontConfigurationWarmUp& configuration);
};

} // namespace qv
