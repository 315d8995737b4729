/*
 * Words the system, word size and processor the programs were built for, and tells whether the
 * settings file holds an update key.
 */
#include "core/data/BuildInfo.h"

#include "platform/Database.h"

#include <QSysInfo>

#include <exception>

namespace qv {

QString buildPlatform()
{
#if defined(Q_OS_LINUX)
    return QStringLiteral("Linux");
#elif defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#else
    return QSysInfo::kernelType();
#endif
}

QString buildDescription(const QString& words)
{
    // The word size is that of the build, not of the machine: a 32-bit build says 32 on a 64-bit
    // system too.
    return QString(words)
        .arg(QSysInfo::WordSize)
        .arg(buildPlatform(), QSysInfo::buildCpuArchitecture());
}

bool webUpdateKeySet(Database& prefs)
{
    try {
        return !prefs.scalar(QStringLiteral("SELECT \"UpdateKey\" FROM \"WebUpdate\"")).toString().trimmed().isEmpty();
    } catch (const std::exception&) {
        // No table or no record: no key.
        return false;
    }
}

} // namespace qv
