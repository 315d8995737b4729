/*
 * Reads the NumLock state through X11's XKB calls and locks it on when it is known to be off.
 * SwitchNumLockOn asks the shared Keyboard's isOn first and calls lockOn only on a definite "off".
 * On xcb builds both functions fetch the display from Qt and the XKB entry points from Xkb::get at
 * each call, and give up quietly if either is missing.
 */
#include "checkout/NumLock.h"

#include <QGuiApplication>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#endif

#include <dlfcn.h>

namespace qv::NumLock {

namespace {

#if QT_CONFIG(xcb)
// XKB of the X11 library the xcb platform has loaded, looked up at run time so that the
// program needs no X11 development files and runs where there is no X11 at all.
struct Xkb
{
    using KeysymToModifiers = unsigned int (*)(Display*, unsigned long);
    using LockModifiers = int (*)(Display*, unsigned int, unsigned int, unsigned int);
    // XkbStateRec, as the X11 protocol has fixed it.
    struct State
    {
        // XkbGetState fills this struct by layout, so the order and width of the fields must stay
        // as they are, the unread ones included.
        unsigned char group, lockedGroup;
        unsigned short baseGroup, latchedGroup;
        unsigned char mods, baseMods, latchedMods, lockedMods, compatState, grabMods, compatGrabMods, lookupMods,
            compatLookupMods;
        unsigned short ptrButtons;
    };
    using GetState = int (*)(Display*, unsigned int, State*);
    using Flush = int (*)(Display*);
    KeysymToModifiers keysymToModifiers = nullptr;
    LockModifiers lockModifiers = nullptr;
    GetState getState = nullptr;
    Flush flush = nullptr;
    bool ok = false;

    static const Xkb& get()
    {
        static const Xkb xkb = [] {
            Xkb x;
            // RTLD_NOLOAD yields a handle only if the library is already in the process. The
            // handle is never closed, so the pointers taken from it stay valid.
            void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
            if (!lib)
                return x;
            x.keysymToModifiers = reinterpret_cast<KeysymToModifiers>(dlsym(lib, "XkbKeysymToModifiers"));
            x.lockModifiers = reinterpret_cast<LockModifiers>(dlsym(lib, "XkbLockModifiers"));
            x.getState = reinterpret_cast<GetState>(dlsym(lib, "XkbGetState"));
            x.flush = reinterpret_cast<Flush>(dlsym(lib, "XFlush"));
            x.ok = x.keysymToModifiers && x.lockModifiers && x.getState && x.flush;
            return x;
        }();
        return xkb;
    }
};

constexpr unsigned long NumLockKeysym = 0xff7f; // XK_Num_Lock
constexpr unsigned int CoreKeyboard = 0x0100;   // XkbUseCoreKbd

Display* x11Display()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

Keyboard platformKeyboard()
{
    Keyboard k;
    k.isOn = []() -> std::optional<bool> {
        Display* display = x11Display();
        const Xkb& xkb = Xkb::get();
        if (!display || !xkb.ok)
            return std::nullopt;
        // The modifier bit depends on the keymap; 0 means no modifier carries NumLock. With mask
        // 0x10, lockedMods 0x12 reads as on and 0x02 as off.
        const unsigned int mask = xkb.keysymToModifiers(display, NumLockKeysym);
        Xkb::State state{};
        if (mask == 0 || xkb.getState(display, CoreKeyboard, &state) != 0)
            return std::nullopt;
        return (state.lockedMods & mask) != 0;
    };
    k.lockOn = [] {
        Display* display = x11Display();
        const Xkb& xkb = Xkb::get();
        if (!display || !xkb.ok)
            return;
        const unsigned int mask = xkb.keysymToModifiers(display, NumLockKeysym);
        if (mask == 0)
            return;
        // The first mask picks the bits to change, the second their new values, so other locks
        // such as Caps Lock keep their state.
        xkb.lockModifiers(display, CoreKeyboard, mask, mask);
        // Xlib buffers requests; without the flush the change could wait for later traffic.
        xkb.flush(display);
    };
    return k;
}
#else
Keyboard platformKeyboard()
{
    Keyboard k;
    // With no state to report, SwitchNumLockOn never reaches lockOn.
    k.isOn = []() -> std::optional<bool> { return std::nullopt; };
    k.lockOn = [] {};
    return k;
}
#endif

} // namespace

Keyboard& keyboard()
{
    static Keyboard k = platformKeyboard();
    return k;
}

void SwitchNumLockOn()
{
    Keyboard& k = keyboard();
    const std::optional<bool> on = k.isOn ? k.isOn() : std::nullopt;
    // An empty optional does not equal false, so an unknown state also skips the lock.
    if (on == false && k.lockOn)
        k.lockOn();
}

} // namespace qv::NumLock
