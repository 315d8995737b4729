#include "platform/FontWarmUp.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

namespace qv {

WarmUp::WarmUp(std::function<void()> work)
{
    std::promise<void> finished;
    m_done = finished.get_future().share();
    m_thread = std::thread([work = std::move(work), finished = std::move(finished)]() mutable {
        work();
        finished.set_value();
    });
}

WarmUp::~WarmUp()
{
    if (m_thread.joinable())
        m_thread.join();
}

// Fontconfig reads its configuration once, safely from any thread; the application's font
// database then finds it read.
FontConfigurationWarmUp::FontConfigurationWarmUp()
    : WarmUp([] { FcInit(); })
{}

// The font database is safe to use from any thread; the first use fills it, under its own
// lock, for every thread.
FontListWarmUp::FontListWarmUp(const FontConfigurationWarmUp& configuration)
    : WarmUp([configured = configuration.done()] {
        configured.wait();
        QFontDatabase::families();
    })
{}

} // namespace qv
