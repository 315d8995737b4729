#include "shell/ShellWiring.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataFolderStart.h"
#include "core/data/LanguageTexts.h"
#include "platform/ScriptedDialogs.h"
#include "support/DataFileDamage.h"
#include "support/FaultyVfs.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace qv;
using qvtest::CommitCut;
using qvtest::FaultyVfs;

namespace {

// The program's start as main() runs it, on a folder a killed program left: the settings
// file checked first, then the others side by side.
struct Start
{
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<App> app;
    bool ok = false;

    explicit Start(const QString& folder, const std::function<void()>& beforeChecks = {})
    {
        app = qvtest::programOn(folder, dialogs);
        if (beforeChecks)
            beforeChecks();
        DataFolderStart::TwoStepStart start(*app);
        ok = start.settings() && start.rest();
        app->data().closeAll();
    }
    QString shownText() const { return dialogs->calls.isEmpty() ? QString() : dialogs->calls.first().message.text; }
};

QString nameOf(CommitCut cut)
{
    switch (cut) {
    case CommitCut::FirstFileWritten: return QStringLiteral("at the first file's write");
    case CommitCut::BeforeCommitPoint: return QStringLiteral("before its commit point");
    case CommitCut::AfterCommitPoint: return QStringLiteral("after its commit point");
    }
    return {};
}

bool journalsIn(const QString& folder)
{
    return !QDir(folder).entryList({QStringLiteral("*-journal"), QStringLiteral("*-mj*")}, QDir::Files).isEmpty();
}

} // namespace

class StartAfterCrashTest : public QObject
{
    Q_OBJECT

private slots:
    // A commit over Sales.db, Prefs.db and localtmp.db cut short by a killed program,
    // again and again, each followed by a start: the start rolls the three journals back
    // (or lets the commit stand once past its commit point), names no file, and the three
    // files agree on the commit. Most cuts leave every journal hot and naming the commit's
    // super-journal, where each file's rollback opens the others' journals.
    void everyStartAfterACommitCutShortPasses()
    {
        qvtest::TestApp t;
        t.app().data().closeAll();
        const qint64 firstNumber = qvtest::cutCommitRows(t.folder()).refNumber;
        QVERIFY(firstNumber >= 0);
        static constexpr CommitCut cuts[] = {CommitCut::BeforeCommitPoint, CommitCut::BeforeCommitPoint,
                                             CommitCut::BeforeCommitPoint, CommitCut::FirstFileWritten,
                                             CommitCut::AfterCommitPoint};
        int stood = 0;
        for (int i = 0; i < 200; ++i) {
            const CommitCut cut = cuts[i % std::size(cuts)];
            QVERIFY2(qvtest::interruptCommitOverFiles(t.folder(), cut), qPrintable(nameOf(cut)));
            QVERIFY(journalsIn(t.folder()));
            const Start start(t.folder());
            QVERIFY2(start.ok && start.dialogs->calls.isEmpty(),
                     qPrintable(QStringLiteral("start %1, after a commit cut %2: %3").arg(i).arg(nameOf(cut),
                                                                                            start.shownText())));
            if (cut == CommitCut::AfterCommitPoint)
                ++stood;
            const qvtest::CutCommitRows rows = qvtest::cutCommitRows(t.folder());
            QCOMPARE(rows.salesLines, stood);
            QCOMPARE(rows.tempLines, stood);
            QCOMPARE(rows.refNumber, firstNumber + stood);
        }
        QVERIFY(!journalsIn(t.folder()));
    }

    // A read that fails while the start rolls back a commit cut short (reading a journal,
    // a super-journal or a data file) is tried again: the start passes with nothing said
    // and the commit rolled back. A fault that stays names every file as one that cannot
    // be opened, with SQLite's words, never as damaged with the advice to restore it.
    void readFailingAtAStartAfterACrashIsNoDamage()
    {
        FaultyVfs::install();
        qvtest::TestApp t;
        t.app().data().closeAll();
        const qint64 firstNumber = qvtest::cutCommitRows(t.folder()).refNumber;

        // The reads of a start after such a cut, in order.
        QVERIFY(qvtest::interruptCommitOverFiles(t.folder(), CommitCut::BeforeCommitPoint));
        QList<FaultyVfs::Read> reads;
        {
            const Start start(t.folder(), [] { FaultyVfs::count(); });
            FaultyVfs::disarm();
            QVERIFY2(start.ok, qPrintable(start.shownText()));
            reads = FaultyVfs::reads();
        }
        // Each read of a journal, and each data file's first read.
        QList<int> points;
        QStringList firstSeen;
        for (int n = 0; n < reads.size(); ++n) {
            const QString name = QFileInfo(reads[n].file).fileName();
            const bool journal = name.endsWith(QLatin1String("-journal")) || name.contains(QLatin1String("-mj"));
            if (journal || !firstSeen.contains(name))
                points << n + 1;
            firstSeen << name;
        }
        QVERIFY(points.size() > 6);

        for (const int n : std::as_const(points)) {
            QVERIFY(qvtest::interruptCommitOverFiles(t.folder(), CommitCut::BeforeCommitPoint));
            const Start start(t.folder(), [n] { FaultyVfs::arm(FaultyVfs::Kind::Read, n); });
            FaultyVfs::disarm();
            QVERIFY2(FaultyVfs::fired(), qPrintable(QString::number(n)));
            QVERIFY2(start.ok && start.dialogs->calls.isEmpty(),
                     qPrintable(QStringLiteral("read %1 (%2) failing: %3").arg(n).arg(reads[n - 1].file, start.shownText())));
            const qvtest::CutCommitRows rows = qvtest::cutCommitRows(t.folder());
            QCOMPARE(rows.salesLines, 0);
            QCOMPARE(rows.tempLines, 0);
            QCOMPARE(rows.refNumber, firstNumber);
        }

        // Every read failing from the start's first.
        QVERIFY(qvtest::interruptCommitOverFiles(t.folder(), CommitCut::BeforeCommitPoint));
        const Start start(t.folder(), [] { FaultyVfs::arm(FaultyVfs::Kind::Read, 1, true); });
        FaultyVfs::disarm();
        QVERIFY(!start.ok);
        const QString shown = start.shownText();
        const QString prefs = QDir::toNativeSeparators(t.app().data().localPath(DataFile::Prefs));
        QVERIFY2(shown.contains(prefs + QLatin1Char(' ') + start.app->text(2166)), qPrintable(shown));
        QVERIFY2(!shown.contains(start.app->text(2162)), qPrintable(shown));
        QVERIFY2(!shown.contains(start.app->text(2167)), qPrintable(shown));
        // The fault gone, the next start rolls the commit back.
        const Start after(t.folder());
        QVERIFY2(after.ok, qPrintable(after.shownText()));
        QCOMPARE(qvtest::cutCommitRows(t.folder()).salesLines, 0);
        QCOMPARE(qvtest::cutCommitRows(t.folder()).refNumber, firstNumber);
    }
};

QV_TEST(StartAfterCrashTest)
#include "StartAfterCrashTest.moc"
