#pragma once

#include <thread>

namespace qv {

// Reads the system's list of fonts on a thread of its own while the program checks its
// data folder: the first window's texts need that list, and reading the font
// configuration and its caches is a good part of a start. Made once the QApplication
// exists; waits for the thread when it goes.
class FontListWarmUp
{
public:
    FontListWarmUp();
    ~FontListWarmUp();
    FontListWarmUp(const FontListWarmUp&) = delete;
    FontListWarmUp& operator=(const FontListWarmUp&) = delete;

private:
    std::thread m_thread;
};

} // namespace qv
