// Receipts and invoices printed to real queues: a CUPS daemon of the test's own (its
// configuration, spool and socket in a temporary folder) with two cups-pdf queues as
// printers A and B. The PDFs the queues write are read back as text with pdftotext.

#include "PrintingFixture.h"
#include "TillSteps.h"

#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "platform/Printers.h"
#include "printing/TransactionPrinting.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

using namespace qv;
using namespace qvtest;
using namespace printfix;

class CupsPrintTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir{QStringLiteral("/tmp/qvcups-XXXXXX")};
    QProcess m_cupsd;
    QString m_skip;
    QString m_socket;
    QString m_pdfFolder;
    int m_indexA = -1;
    int m_indexB = -1;
    int m_job = 0;

    // Runs a CUPS client command against the test's daemon.
    int client(const QString& program, const QStringList& args, QString* out = nullptr)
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

    QString setUp()
    {
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin")});
        const QString ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd");
        if (cupsd.isEmpty() || !QFile::exists(ppd) || !QFile::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf")))
            return QStringLiteral("CUPS or cups-pdf is not installed (scripts/install-deps.sh installs them)");
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            return QStringLiteral("pdftotext is not installed");
        if (geteuid() != 0)
            return QStringLiteral("the cups-pdf backend needs a CUPS daemon started as root");
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        const QString d = m_dir.path();
        for (const char* sub : {"spool", "cache", "state", "log"})
            QDir(d).mkpath(QLatin1String(sub));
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
        files.write(QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                                   "TempDir %1/spool\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                   "PageLog %1/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                                   "User lp\nGroup lp\nSystemGroup root\n")
                        .arg(d)
                        .toLocal8Bit());
        files.close();
        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        m_cupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/cupsd.conf"),
                              QStringLiteral("-s"), d + QStringLiteral("/cups-files.conf")});
        if (!m_cupsd.waitForStarted(10000))
            return QStringLiteral("cupsd did not start");
        // lpstat -r succeeds either way; it says whether the scheduler answers.
        const bool up = QTest::qWaitFor([&] {
            QString answer;
            return m_cupsd.state() != QProcess::Running
                || (client(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &answer) == 0
                    && answer.trimmed() == QStringLiteral("scheduler is running"));
        }, 30000);
        if (!up || m_cupsd.state() != QProcess::Running)
            return QStringLiteral("cupsd could not start here: ") + QString::fromLocal8Bit(m_cupsd.readAll());
        for (const QString& q : {QStringLiteral("A"), QStringLiteral("B")}) {
            QString out;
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
        const QStringList names = Printers::names();
        m_indexA = int(names.indexOf(QStringLiteral("A")));
        m_indexB = int(names.indexOf(QStringLiteral("B")));
        if (m_indexA < 0 || m_indexB < 0)
            return QStringLiteral("the queues are not listed by Qt: ") + names.join(QLatin1Char(','));
        const passwd* pw = getpwuid(geteuid());
        m_pdfFolder = QString::fromLocal8Bit(pw ? pw->pw_dir : "/root") + QStringLiteral("/PDF");
        return {};
    }

    void prepareShop(TestApp& t)
    {
        prepare(t);
        setSetting(t, QStringLiteral("RollPrinterIndexA"), m_indexA);
        setSetting(t, QStringLiteral("RollPrinterIndexB"), m_indexB);
        setSetting(t, QStringLiteral("A4PrinterIndexA"), m_indexA);
        setSetting(t, QStringLiteral("A4PrinterIndexB"), m_indexB);
        storeSale(t);
    }

    // A job title of its own for the next print, so that its PDF can be found.
    QString nextTitle()
    {
        const QString title = QStringLiteral("qvtest-%1-%2").arg(QCoreApplication::applicationPid()).arg(++m_job);
        QCoreApplication::setApplicationName(title);
        return title;
    }

    // The jobs the daemon has not finished, asked through the CUPS library in this process
    // (which setUp pointed at the daemon); -1 when it cannot tell. An lpstat started at
    // every poll while the filters ran cost more than the printing itself.
    int activeJobs()
    {
        using GetJobs = int (*)(void** jobs, const char* queue, int myJobs, int whichJobs);
        using FreeJobs = void (*)(int count, void* jobs);
        QLibrary cups(QStringLiteral("cups"), 2);
        const auto getJobs = reinterpret_cast<GetJobs>(cups.resolve("cupsGetJobs"));
        const auto freeJobs = reinterpret_cast<FreeJobs>(cups.resolve("cupsFreeJobs"));
        if (!getJobs || !freeJobs)
            return -1;
        void* jobs = nullptr;
        const int count = getJobs(&jobs, nullptr, 0, 0 /* active jobs, every user's */);
        freeJobs(count, jobs);
        return count;
    }

    bool jobsDone()
    {
        return QTest::qWaitFor([&] {
            const int active = activeJobs();
            if (active >= 0)
                return active == 0;
            QString out;
            return client(QStringLiteral("lpstat"), {QStringLiteral("-o")}, &out) == 0 && out.trimmed().isEmpty();
        }, 120000);
    }

    QString pdfText(const QString& title)
    {
        // cups-pdf names the file after the job title, with a suffix of its own.
        QString pdf;
        (void)QTest::qWaitFor([&] {
            const QStringList found = QDir(m_pdfFolder).entryList({title + QStringLiteral("*.pdf")}, QDir::Files);
            if (found.isEmpty())
                return false;
            pdf = m_pdfFolder + QLatin1Char('/') + found.first();
            return QFileInfo(pdf).size() > 0;
        }, 60000);
        if (pdf.isEmpty())
            return {};
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        QFile::remove(pdf);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    int completedJobs(const QString& queue)
    {
        QString out;
        client(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), queue},
               &out);
        return int(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
    }

private slots:
    void initTestCase() { m_skip = setUp(); }

    void cleanupTestCase()
    {
        // The PDFs of this run that no test read.
        if (!m_pdfFolder.isEmpty()) {
            const QString mine = QStringLiteral("qvtest-%1-*.pdf").arg(QCoreApplication::applicationPid());
            for (const QString& f : QDir(m_pdfFolder).entryList({mine}, QDir::Files))
                QFile::remove(m_pdfFolder + QLatin1Char('/') + f);
        }
        if (m_cupsd.state() == QProcess::Running) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(10000))
                m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }

    void rollReceiptOnPrinterA()
    {
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        TestApp t;
        prepareShop(t);
        choosePrinters(t, 1);
        const int before = completedJobs(QStringLiteral("A"));
        const QString title = nextTitle();
        const PrintOutcome out = PrintTransaction(t.app(), Ref, {});
        QVERIFY2(out.ok, qPrintable(out.error));
        QCOMPARE(out.printers, QStringList{QStringLiteral("A")});
        QVERIFY(jobsDone());
        QCOMPARE(completedJobs(QStringLiteral("A")), before + 1);
        const QString text = pdfText(title);
        for (const char* expected : {"CASH SALE", "Ref No 41", "Widget", "Gadget", "Bag", "62.62", "7.38",
                                     "Received with thanks."})
            QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(QLatin1String(expected) + QStringLiteral(" in\n") + text));
        QVERIFY(!text.contains(QStringLiteral("Other station")));
    }

    void invoiceCopiesAlternateBetweenAAndB()
    {
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        TestApp t;
        prepareShop(t);
        choosePrinters(t, 3);
        setSetting(t, QStringLiteral("CashSaleToRollPrinter"), 0);
        const int beforeA = completedJobs(QStringLiteral("A"));
        const int beforeB = completedJobs(QStringLiteral("B"));
        const QString title = nextTitle();
        PrintRequest request;
        request.copies = 2;
        const PrintOutcome out = PrintTransaction(t.app(), Ref, request);
        QVERIFY2(out.ok, qPrintable(out.error));
        QCOMPARE(out.printers, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        QVERIFY(jobsDone());
        QCOMPARE(completedJobs(QStringLiteral("A")), beforeA + 1);
        QCOMPARE(completedJobs(QStringLiteral("B")), beforeB + 1);
        const QString text = pdfText(title);
        for (const char* expected : {"CASH SALE", "Corner Shop", "Widget", "23.00", "Net", "62.62", "Tax $5.08 GST; $2.54 VAT"})
            QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(QLatin1String(expected) + QStringLiteral(" in\n") + text));
        QCOMPARE(int(t.app().state().PrintDestination), 3);
    }

    void aPrinterAddedBeforeBStillPrintsOnBAfterARestart()
    {
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        TestApp t;
        prepareShop(t);
        choosePrinters(t, 2);
        nextTitle();
        PrintOutcome out = PrintTransaction(t.app(), Ref, {});
        QCOMPARE(out.printers, QStringList{QStringLiteral("B")});
        // A queue that sorts between A and B moves B one place down the list.
        QCOMPARE(client(QStringLiteral("lpadmin"), {QStringLiteral("-p"), QStringLiteral("AB"), QStringLiteral("-E"),
                                                    QStringLiteral("-v"), QStringLiteral("cups-pdf:/"), QStringLiteral("-P"),
                                                    QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd")}),
                 0);
        const bool moved = Printers::names().indexOf(QStringLiteral("B")) != m_indexB;
        // As after a restart of the program: only the data folder remembers the printer.
        delete &printingSession(t.app());
        t.app().settings().load();
        nextTitle();
        out = PrintTransaction(t.app(), Ref, {});
        client(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QStringLiteral("AB")});
        QVERIFY2(out.ok, qPrintable(out.error));
        QCOMPARE(out.printers, QStringList{QStringLiteral("B")});
        if (!moved)
            qInfo("the printer list kept its order; the move was not exercised");
        QVERIFY(jobsDone());
    }

    void aPrinterThatRefusesTheJobLeavesTheSaleStored()
    {
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        TestApp t;
        prepareShop(t);
        choosePrinters(t, 2);
        QCOMPARE(client(QStringLiteral("cupsreject"), {QStringLiteral("B")}), 0);
        nextTitle();
        const PrintOutcome out = PrintTransaction(t.app(), Ref, {});
        client(QStringLiteral("cupsaccept"), {QStringLiteral("B")});
        QVERIFY(!out.ok);
        QCOMPARE(out.failedPrinter, QStringLiteral("B"));
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2230});
        QVERIFY(t.dialogs().calls.last().message.text.contains(QStringLiteral("on B")));
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary")).size(), 1);
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Transactions")).size(), 3);
    }
};

QV_TEST(CupsPrintTest)

#include "CupsPrintTest.moc"
