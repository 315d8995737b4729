#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace qvtest {

// A CUPS daemon of the caller's own: its configuration, spool and socket in a temporary
// folder, started as the print system's user, with queues on the cups-pdf backend (each
// writes the PDF of a job under the job owner's home, PDF/). Once started, the CUPS
// library of this process and the CUPS commands run through client() talk to it alone.
// The daemon is stopped by its process id when the object goes.
class CupsDaemon
{
public:
    CupsDaemon() = default;
    ~CupsDaemon();
    CupsDaemon(const CupsDaemon&) = delete;
    CupsDaemon& operator=(const CupsDaemon&) = delete;

    // Starts the daemon with a cups-pdf queue of each name; empty when it answers with
    // them, else why it could not (what is not installed, what failed).
    QString start(const QStringList& queues);
    void stop();

    // Runs a CUPS command against the daemon; its exit code, -1 when it did not finish.
    int client(const QString& program, const QStringList& args, QString* out = nullptr) const;
    // The jobs the daemon has not finished, asked through the CUPS library in this process;
    // -1 when it cannot tell.
    static int activeJobs();
    // A job the daemon has finished (completed, or given up by its queue).
    struct Job
    {
        int id = 0;
        QString title;
        QString format;
    };
    // The jobs of `queue` the daemon has finished, in the order they were handed to it.
    static QList<Job> finishedJobs(const QString& queue);
    // Waits until the daemon has finished every job; false when it did not in time.
    bool jobsDone(int timeoutMs = 120000) const;
    // Where the queues write their PDFs.
    QString pdfFolder() const { return m_pdfFolder; }

private:
    QTemporaryDir m_dir{QStringLiteral("/tmp/qvcups-XXXXXX")};
    QProcess m_cupsd;
    QString m_socket;
    QString m_pdfFolder;
};

} // namespace qvtest
