#include "platform/FontWarmUp.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

namespace qv {

WarmUp::WarmUp(std::function<void()> work)
    : m_thread(std::move(work))
{}

WarmUp::~WarmUp()
{
    if (m_thread.joinable())
        m_thread.join();
}

// Fontconfig reads its configuration once, safely from any thread; the application's font
// database then finds it read.
FontConfigurationWarmUp::FontConfigurationWarmUp()
    : WarmUp([] {FcInit();})
{}

// The font database is safe to use from any thread; the first use fills it, under its own
// lock, for every thread.
FontListWarmUp::FontListWarmUp()
    : WarmUp([] {QFontDatabase::families();})
{}

} // namespace qv
