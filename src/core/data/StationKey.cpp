/*
 * Joins host name and data folder path into one key, such as `till1:/srv/shop`.
 */
#include "core/data/StationKey.h"

#include "core/data/App.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

namespace qv {

QString stationKey(App& app)
{
    const QFileInfo folder(app.dataFolder());
    // A folder that does not exist has no canonical path, so its absolute path stands in.
    const QString path = folder.canonicalFilePath().isEmpty() ? folder.absoluteFilePath() : folder.canonicalFilePath();
    return QSysInfo::machineHostName() + QLatin1Char(':') + QDir::fromNativeSeparators(path);
}

} // namespace qv
