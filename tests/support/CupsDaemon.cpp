/*
 * Runs a private cupsd for printing tests and reports on its jobs. start() checks what is
 * installed, writes the configuration, launches the daemon, polls until the scheduler answers,
 * adds the queues and then points this process's CUPS library at the socket. The job queries go
 * through that library, so they need a successful start() first. Commands run through client() get
 * the socket in their environment instead, which lets start() use them earlier.
 */
#include "support/CupsDaemon.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <ctime>

#include <pwd.h>
#include <unistd.h>

namespace qvtest {

// Stopping in the body ends the daemon before the members are destroyed, so its temporary folder
// is still there while it shuts down.
CupsDaemon::~CupsDaemon()
{
    stop();
}

// -1 stands for a timeout of 30 seconds, a program that could not be started or a crash; in the
// first two cases `out` is left as it was.
int CupsDaemon::client(const QString& program, const QStringList& args, QString* out) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), m_socket);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return -1;
    if (out)
        *out = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString CupsDaemon::start(const QStringList& queues)
{
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin")});
    const QString ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd");
    if (cupsd.isEmpty() || !QFile::exists(ppd) || !QFile::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf")))
        return QStringLiteral("CUPS or cups-pdf is not installed (scripts/install-deps.sh installs them)");
    if (geteuid() != 0)
        return QStringLiteral("the cups-pdf backend needs a CUPS daemon started as root");
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder");
    const QString d = m_dir.path();
    for (const char* sub : {"spool", "cache", "state", "log"})
        QDir(d).mkpath(QLatin1String(sub));
    // QTemporaryDir gives the folder to its owner alone. The filters run as lp (set below), so the
    // folder and its subfolders are opened to all users.
    QFile::setPermissions(d, QFileDevice::Permissions(0x7777));
    for (const char* sub : {"spool", "cache", "state", "log"})
        QFile::setPermissions(d + QLatin1Char('/') + QLatin1String(sub), QFileDevice::Permissions(0x7777));
    m_socket = d + QStringLiteral("/cups.sock");
    QFile conf(d + QStringLiteral("/cupsd.conf"));
    if (!conf.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write the daemon's configuration");
    conf.write(QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                              "<Location />\nOrder allow,deny\nAllow all\n</Location>\n")
                   .arg(m_socket)
                   .toLocal8Bit());
    conf.close();
    QFile files(d + QStringLiteral("/cups-files.conf"));
    if (!files.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write the daemon's configuration");
    // cupsd refuses to run its filters as root: the print system's own user runs them.
    files.write(QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                               "TempDir %1/spool\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                               "PageLog %1/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                               "User lp\nGroup lp\nSystemGroup root\n")
                    .arg(d)
                    .toLocal8Bit());
    files.close();
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground, so m_cupsd remains the daemon's own process: state() tells
    // whether it lives and terminate() reaches it.
    m_cupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/cupsd.conf"),
                          QStringLiteral("-s"), d + QStringLiteral("/cups-files.conf")});
    if (!m_cupsd.waitForStarted(10000))
        return QStringLiteral("cupsd did not start");
    // lpstat -r succeeds either way; it says whether the scheduler answers.
    const bool up = QTest::qWaitFor([&] {
        QString answer;
        // A daemon that has already exited ends the wait at once instead of using up the 30
        // seconds; the state check after the wait tells the two outcomes apart.
        return m_cupsd.state() != QProcess::Running
            || (client(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &answer) == 0
                && answer.trimmed() == QStringLiteral("scheduler is running"));
    }, 30000);
    if (!up || m_cupsd.state() != QProcess::Running)
        return QStringLiteral("cupsd could not start here: ") + QString::fromLocal8Bit(m_cupsd.readAll());
    for (const QString& q : queues) {
        QString out;
        // -E after -p enables the queue and lets it accept jobs; placed before -p it would ask for
        // encryption instead.
        if (client(QStringLiteral("lpadmin"), {QStringLiteral("-p"), q, QStringLiteral("-E"), QStringLiteral("-v"),
                                               QStringLiteral("cups-pdf:/"), QStringLiteral("-P"), ppd,
                                               // keeps the text of the PDF readable
                                               QStringLiteral("-o"), QStringLiteral("pdftops-renderer-default=pdftocairo")},
                   &out)
            != 0)
            return QStringLiteral("lpadmin failed: ") + out;
    }
    // Qt asks the CUPS library, which reads the server once: point it at this daemon.
    qputenv("CUPS_SERVER", m_socket.toLocal8Bit());
    QLibrary cups(QStringLiteral("cups"), 2);
    if (auto setServer = reinterpret_cast<void (*)(const char*)>(cups.resolve("cupsSetServer")))
        setServer(m_socket.toLocal8Bit().constData());
    // The home comes from the password entry of the effective user, not from HOME, which may point
    // elsewhere in a test run.
    const passwd* pw = getpwuid(geteuid());
    m_pdfFolder = QString::fromLocal8Bit(pw ? pw->pw_dir : "/root") + QStringLiteral("/PDF");
    return {};
}

void CupsDaemon::stop()
{
    if (m_cupsd.state() == QProcess::NotRunning)
        return;
    // SIGTERM lets cupsd shut down in order; SIGKILL follows after 10 seconds. The last wait reaps
    // the killed process.
    m_cupsd.terminate();
    if (!m_cupsd.waitForFinished(10000))
        m_cupsd.kill();
    m_cupsd.waitForFinished(5000);
}

int CupsDaemon::activeJobs()
{
    // An lpstat started at every poll while the filters ran cost more than the printing itself.
    using GetJobs = int (*)(void** jobs, const char* queue, int myJobs, int whichJobs);
    using FreeJobs = void (*)(int count, void* jobs);
    QLibrary cups(QStringLiteral("cups"), 2);
    const auto getJobs = reinterpret_cast<GetJobs>(cups.resolve("cupsGetJobs"));
    const auto freeJobs = reinterpret_cast<FreeJobs>(cups.resolve("cupsFreeJobs"));
    if (!getJobs || !freeJobs)
        return -1;
    void* jobs = nullptr;
    // A null queue covers every queue. A negative count is passed on, and jobsDone() then asks
    // lpstat.
    const int count = getJobs(&jobs, nullptr, 0, 0 /* active jobs, every user's */);
    freeJobs(count, jobs);
    return count;
}

QList<CupsDaemon::Job> CupsDaemon::finishedJobs(const QString& queue)
{
    // The CUPS library's cups_job_t.
    struct CupsJob
    {
        // Three fields are read, but the full layout matters: jobs[i] steps through the library's
        // array by the size of this struct, so a missing or reordered field would misplace the
        // reads.
        int id;
        char* dest;
        char* title;
        char* user;
        char* format;
        int state;
        int size;
        int priority;
        time_t completedTime;
        time_t creationTime;
        time_t processingTime;
    };
    using GetJobs = int (*)(CupsJob** jobs, const char* queue, int myJobs, int whichJobs);
    using FreeJobs = void (*)(int count, CupsJob* jobs);
    QLibrary cups(QStringLiteral("cups"), 2);
    const auto getJobs = reinterpret_cast<GetJobs>(cups.resolve("cupsGetJobs"));
    const auto freeJobs = reinterpret_cast<FreeJobs>(cups.resolve("cupsFreeJobs"));
    QList<Job> out;
    if (!getJobs || !freeJobs)
        return out;
    CupsJob* jobs = nullptr;
    const int count = getJobs(&jobs, queue.toLocal8Bit().constData(), 0, 1 /* finished jobs */);
    for (int i = 0; i < count; ++i)
        out << Job{jobs[i].id, QString::fromLocal8Bit(jobs[i].title), QString::fromLocal8Bit(jobs[i].format)};
    freeJobs(count, jobs);
    // CUPS numbers jobs upwards as they arrive, so sorting by id gives the order of submission.
    std::sort(out.begin(), out.end(), [](const Job& a, const Job& b) { return a.id < b.id; });
    return out;
}

bool CupsDaemon::jobsDone(int timeoutMs) const
{
    return QTest::qWaitFor([&] {
        const int active = activeJobs();
        if (active >= 0)
            return active == 0;
        // lpstat -o lists the jobs still queued: exit code 0 with no output means none. A failed
        // command counts as not done, so polling goes on until the timeout.
        QString out;
        return client(QStringLiteral("lpstat"), {QStringLiteral("-o")}, &out) == 0 && out.trimmed().isEmpty();
    }, timeoutMs);
}

} // namespace qvtest
