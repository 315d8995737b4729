#include "platform/FontWarmUp.h"

#include <QFontDatabase>
#include <QStringList>

namespace qv {

FontListWarmUp::FontListWarmUp()
{
    // The font database is safe to use from any thread; the first use fills it, under its
    // own lock, for every thread.
    m_thread = std::thread([] { QFontDatabase::families(); });
}

FontListWarmUp::~FontListWarmUp()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace qv
