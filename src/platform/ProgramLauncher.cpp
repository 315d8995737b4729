#include "platform/ProgramLauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qv::ProgramLauncher {

namespace {

// Runs `executable` in `workingFolder` as a child in a session of its own; its process id,
// or 0 with `error` set (errno) when it could not be run.
pid_t spawn(const QByteArray& executable, const QByteArray& workingFolder, int& error)
{
    // The child tells why its exec failed through a pipe that closes on a successful exec.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error = errno;
        return 0;
    }
    char* const argv[] = {const_cast<char*>(executable.constData()), nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls safe between fork and exec in a program with threads.
        ::close(report[0]);
        ::setsid();
        // A pipe signal this program ignores is the new program's to decide.
        struct sigaction deflt {};
        deflt.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &deflt, nullptr);
        if (::chdir(workingFolder.constData()) == 0)
            ::execv(executable.constData(), argv);
        const int failure = errno;
        [[maybe_unused]] const auto n = ::write(report[1], &failure, sizeof failure);
        ::_exit(127);
    }
    ::close(report[1]);
    if (pid < 0) {
        error = errno;
        ::close(report[0]);
        return 0;
    }
    int failure = 0;
    ssize_t n;
    while ((n = ::read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {}
    ::close(report[0]);
    if (n == ssize_t(sizeof failure)) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
        error = failure;
        return 0;
    }
    // Reaped once it ends, whenever that is.
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
    }).detach();
    return pid;
}

} // namespace

Seam<QString> defaultProgramFolder{QString()};

Result start(const QString& program, const QString& dataFolder, const QString& programFolder)
{
    Result result;
    const QString folder = !programFolder.isEmpty()                ? programFolder
                           : !defaultProgramFolder.get().isEmpty() ? defaultProgramFolder.get()
                                                                 : QCoreApplication::applicationDirPath();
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
    int error = 0;
    const pid_t pid = spawn(QFile::encodeName(executable.absoluteFilePath()), QFile::encodeName(dataFolder), error);
    if (pid <= 0) {
        result.error = QStringLiteral("%1 could not be started: %2")
                           .arg(QDir::toNativeSeparators(executable.filePath()), QString::fromLocal8Bit(std::strerror(error)));
        return result;
    }
    result.started = true;
    result.pid = pid;
    return result;
}

} // namespace qv::ProgramLauncher
