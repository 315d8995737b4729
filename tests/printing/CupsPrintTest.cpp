// Receipts and invoices printed to real queues: a CUPS daemon of the test's own (its
// configuration, spool and socket in a temporary folder) with two cups-pdf queues as
// printers A and B. The PDFs the queues write are read back as text with pdftotext.

#include "PrintingFixture.h"
#include "TillSteps.h"

#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "checkout/TransComplete.h"
#include "platform/Printers.h"
#include "support/CupsDaemon.h"
#include "printing/TransactionPrinting.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>


using namespace qv;
using namespace qvtest;
using namespace printfix;

// One CUPS daemon serves all the slots: initTestCase starts it and cleanupTestCase stops it, while
// each slot builds a shop of its own with prepareShop. Queues and finished jobs therefore carry
// over from slot to slot. Slots compare job counts before and after a print, find their PDF by a
// title of its own, and undo changes to a queue before checking results.
class CupsPrintTest : public QObject
{
    Q_OBJECT

    CupsDaemon m_cups;
    // Empty when the queues are ready, otherwise the reason they are not. Each test slot passes it
    // to QSKIP itself, because QSKIP only returns from the function it stands in.
    QString m_skip;
    // Positions of the queues in Printers::names() as found at the start, or -1. They are not
    // updated when a slot adds a queue.
    int m_indexA = -1;
    int m_indexB = -1;
    int m_job = 0;

    // Runs a CUPS command against the test's daemon. Callers take 0 as success and read what it
    // printed from out.
    int client(const QString& program, const QStringList& args, QString* out = nullptr)
    {
        return m_cups.client(program, args, out);
    }

    // Returns an empty string on success and the reason for skipping otherwise. The cheap check
    // for pdftotext comes first, so no daemon is started for a run that could not read its output.
    QString setUp()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            return QStringLiteral("pdftotext is not installed");
        if (const QString notStarted = m_cups.start({QStringLiteral("A"), QStringLiteral("B")}); !notStarted.isEmpty())
            return notStarted;
        const QStringList names = Printers::names();
        m_indexA = int(names.indexOf(QStringLiteral("A")));
        m_indexB = int(names.indexOf(QStringLiteral("B")));
        // indexOf gives -1 for a name that is not listed. Such an index must not reach the shop's
        // settings, where it would stand for no printer.
        if (m_indexA < 0 || m_indexB < 0)
            return QStringLiteral("the queues are not listed by Qt: ") + names.join(QLatin1Char(','));
        return {};
    }

    // Roll and A4 settings point at the same two queues, so a receipt and an invoice both end up
    // on A or B, whichever the printer choice says.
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
        // The process id keeps runs apart and the counter keeps prints apart, as in qvtest-4711-1
        // and then qvtest-4711-2. The name is global to the program and stays until the next call,
        // so this must run before the print it is meant for.
        const QString title = QStringLiteral("qvtest-%1-%2").arg(QCoreApplication::applicationPid()).arg(++m_job);
        QCoreApplication::setApplicationName(title);
        return title;
    }

    bool jobsDone() { return m_cups.jobsDone(); }

    // Waits up to a minute for the PDF, converts it to text and deletes it. If no file appears the
    // result is empty, and the caller's search for expected words fails.
    QString pdfText(const QString& title)
    {
        // cups-pdf names the file after the job title, with a suffix of its own.
        QString pdf;
        (void)QTest::qWaitFor([&] {
            const QStringList found = QDir(m_cups.pdfFolder()).entryList({title + QStringLiteral("*.pdf")}, QDir::Files);
            if (found.isEmpty())
                return false;
            pdf = m_cups.pdfFolder() + QLatin1Char('/') + found.first();
            // The file can be listed before it has any content, so polling goes on until it has a
            // size.
            return QFileInfo(pdf).size() > 0;
        }, 60000);
        if (pdf.isEmpty())
            return {};
        QProcess p;
        // The -layout option keeps the columns of a line together, and the final dash sends the
        // text to standard output instead of a file.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        QFile::remove(pdf);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Counts the lines lpstat prints, one for each finished job. Jobs of earlier slots are
    // included, so only the difference between two calls tells anything.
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
        if (!m_cups.pdfFolder().isEmpty()) {
            // An empty folder name would make QDir list the current directory, hence the check
            // above. The pattern is limited to this process's titles, so PDFs of other runs stay.
            const QString mine = QStringLiteral("qvtest-%1-*.pdf").arg(QCoreApplication::applicationPid());
            for (const QString& f : QDir(m_cups.pdfFolder()).entryList({mine}, QDir::Files))
                QFile::remove(m_cups.pdfFolder() + QLatin1Char('/') + f);
        }
        m_cups.stop();
    }

    void rollReceiptOnPrinterA()
    {
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        TestApp t;
        prepareShop(t);
        // In these slots 1 prints on A, 2 on B, and 3 on both in turn.
        choosePrinters(t, 1);
        const int before = completedJobs(QStringLiteral("A"));
        const QString title = nextTitle();
        const PrintOutcome out = PrintTransaction(t.app(), Ref, {});
        QVERIFY2(out.ok, qPrintable(out.error));
        QCOMPARE(out.printers, QStringList{QStringLiteral("A")});
        // Must come before the count, since lpstat is asked for completed jobs only and one still
        // printing would be missing.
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
        // With this off the cash sale is printed as an invoice and not as a roll receipt.
        setSetting(t, QStringLiteral("CashSaleToRollPrinter"), 0);
        const int beforeA = completedJobs(QStringLiteral("A"));
        const int beforeB = completedJobs(QStringLiteral("B"));
        // The title is set once for both copies, so pdfText reads the first PDF listed under it
        // and any other is left to cleanupTestCase.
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
        // Alternating between the copies must not overwrite the stored choice with the printer
        // used last.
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
        // Prints once while the stored index still points at B. If the list is A, B, that index is
        // 1; after AB is added it is A, AB, B, and index 1 would mean AB.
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
        // Reads the settings back from the files, so that a value held only in memory cannot help
        // the second print find B.
        t.app().settings().load();
        nextTitle();
        out = PrintTransaction(t.app(), Ref, {});
        // Removed before the checks, because a failing one returns from the slot and would leave
        // AB in place, with m_indexB wrong for the slots that follow.
        client(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QStringLiteral("AB")});
        QVERIFY2(out.ok, qPrintable(out.error));
        QCOMPARE(out.printers, QStringList{QStringLiteral("B")});
        // Whether the list is sorted is up to the system. If B did not move the slot still passes,
        // but says that it proved less.
        if (!moved)
            qInfo("the printer list kept its order; the move was not exercised");
        QVERIFY(jobsDone());
    }

    // A sale completed on Transaction Details with printer A as its receipt printer, the
    // drawer kicked through it: the confirmation comes up at once, and the queue has the
    // receipt and then the drawer's opening.
    void completionPrintsTheReceiptThenKicksTheDrawer()
    {
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        TestApp t;
        prepareShop(t);
        setSetting(t, QStringLiteral("DrawerDriverOrSerial"), 0);
        setSetting(t, QStringLiteral("DrawerOnPrinter"), 1);
        choosePrinters(t, 1);
        Form17* details = t.app().loadedForm<Form17>();
        QVERIFY(details && details->isVisible());
        // Jobs finished so far are skipped with mid(before), which relies on the list running from
        // oldest to newest.
        const qsizetype before = CupsDaemon::finishedJobs(QStringLiteral("A")).size();
        const QString title = nextTitle();
        details->CashTendered->setFocus();
        details->CashTendered->selectAll();
        QTest::keyClicks(details->CashTendered, QStringLiteral("10"));
        QTest::mouseClick(details->Command3, Qt::LeftButton);
        TransComplete* complete = t.app().loadedForm<TransComplete>();
        QVERIFY(complete && complete->isVisible());
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{});

        QList<CupsDaemon::Job> jobs;
        QVERIFY(QTest::qWaitFor([&] {
            jobs = CupsDaemon::finishedJobs(QStringLiteral("A")).mid(before);
            return jobs.size() >= 2;
        }, 60000));
        // The wait ends at two or more jobs, so this catches a third one that has finished by
        // then.
        QCOMPARE(jobs.size(), 2);
        QCOMPARE(jobs.at(0).title, title);
        // The drawer's code has to reach the printer unfiltered; as an ordinary text job it would
        // be rendered as a page.
        QVERIFY2(jobs.at(1).format.contains(QStringLiteral("raw")), qPrintable(jobs.at(1).format));
        // "Mug" belongs to the sale just completed on the form and is not among the items looked
        // for on the stored sale's receipt.
        QVERIFY(pdfText(title).contains(QStringLiteral("Mug")));
    }

    void aPrinterThatRefusesTheJobLeavesTheSaleStored()
    {
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        TestApp t;
        prepareShop(t);
        choosePrinters(t, 2);
        // The queue stays listed but takes no new jobs, so B is still found and the failure comes
        // when the job is handed over.
        QCOMPARE(client(QStringLiteral("cupsreject"), {QStringLiteral("B")}), 0);
        nextTitle();
        const PrintOutcome out = PrintTransaction(t.app(), Ref, {});
        // Opened again before the checks, as a failing one would otherwise leave B closed for
        // later slots.
        client(QStringLiteral("cupsaccept"), {QStringLiteral("B")});
        QVERIFY(!out.ok);
        QCOMPARE(out.failedPrinter, QStringLiteral("B"));
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2230});
        QVERIFY(t.dialogs().calls.last().message.text.contains(QStringLiteral("on B")));
        // prepareShop stored the sale before the print, and the failure must neither remove nor
        // repeat any of its rows.
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary")).size(), 1);
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Transactions")).size(), 3);
    }
};

QV_TEST(CupsPrintTest)

#include "CupsPrintTest.moc"
