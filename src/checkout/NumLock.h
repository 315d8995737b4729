#pragma once

#include <functional>
#include <optional>

namespace qv {

// The keyboard's NumLock, switched on before cash is typed so that the number pad types
// digits. Where the window system lets a program set it (X11, through XKB) it is locked
// on; elsewhere (Wayland, the offscreen platform) switching does nothing.
namespace NumLock {

struct Keyboard
{
    // Whether NumLock is on; nullopt when it cannot be known (then nothing is done).
    std::function<std::optional<bool>()> isOn;
    // Locks NumLock on (one press and release of the key).
    std::function<void()> lockOn;
};

// The keyboard of this display; tests put a stand-in in its place.
Keyboard& keyboard();

// `SwitchNumLockOn`: when NumLock is off it is locked on; when it is on, or its state
// cannot be known, nothing changes.
void SwitchNumLockOn();

} // namespace NumLock

} // namespace qv
