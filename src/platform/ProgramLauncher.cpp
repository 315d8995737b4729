#include "platform/ProgramLauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace qv::ProgramLauncher {

Result start(const QString& program, const QString& dataFolder, const QString& programFolder)
{
    Result result;
    const QString folder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    const QFileInfo executable(QDir(folder).filePath(program));
    if (!executable.exists()) {
        result.error = QStringLiteral("The program %1 is not in %2.").arg(program, QDir::toNativeSeparators(folder));
        return result;
    }
    if (!executable.isFile() || !executable.isExecutable()) {
        result.error = QStringLiteral("%1 cannot be run.").arg(QDir::toNativeSeparators(executable.filePath()));
        return result;
    }
    if (!QFileInfo(dataFolder).isDir()) {
        result.error = QStringLiteral("The data folder %1 does not exist.").arg(QDir::toNativeSeparators(dataFolder));
        return result;
    }
    QProcess process;
    process.setProgram(executable.absoluteFilePath());
    process.setWorkingDirectory(dataFolder);
    if (!process.startDetached(&result.pid)) {
        result.error = QStringLiteral("%1 could not be started: %2")
                           .arg(QDir::toNativeSeparators(executable.filePath()), process.errorString());
        result.pid = 0;
        return result;
    }
    result.started = true;
    return result;
}

} // namespace qv::ProgramLauncher
