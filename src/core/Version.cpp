/*
 * Builds the version text from three macros at compile time.
 */
#include "core/Version.h"

namespace qv {

QString appVersion()
{
    return QStringLiteral(QT_STRINGIFY(QV_VERSION_MAJOR) "." QT_STRINGIFY(QV_VERSION_MINOR) "." QT_STRINGIFY(QV_VERSION_PATCH));
}

} // namespace qv
