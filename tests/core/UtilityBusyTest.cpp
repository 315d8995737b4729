#include "shell/Form3.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "core/data/UtilityBusy.h"
#include "platform/Database.h"
#include "platform/ProgramLauncher.h"
#include "support/ShopSteps.h"
#include "support/FolderRecord.h"
#include "support/ExpectedDrops.h"
#include "support/TestApp.h"
#include "support/Programs.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QCryptographicHash>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/file.h>

using namespace qv;

namespace {

// The bytes of every data file of a folder.
QMap<QString, QByteArray> dataFileBytes(App& app)
{
    QMap<QString, QByteArray> out;
    for (DataFile f : {DataFile::Prefs, DataFile::Stock, DataFile::Sales, DataFile::Customer, DataFile::LocalTmp,
                       DataFile::QVBarcode}) {
        QFile file(app.data().localPath(f));
        out.insert(file.fileName(), file.open(QIODevice::ReadOnly)
                                        ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                        : QByteArray());
    }
    return out;
}

int busyFlag(qvtest::TestApp& t)
{
    return t.db(DataFile::Prefs).scalar(QStringLiteral("SELECT \"N6\" FROM \"Global\"")).toInt();
}

} // namespace

class UtilityBusyTest : public QObject
{
    Q_OBJECT

    // Import starts the real Utility; the start-up window refuses to connect while it runs.
    // Returns its process id.
    qint64 importRunsUtility(qvtest::TestApp& t, Form3& f)
    {
        qint64 pid = 0;
        f.startUtility = [&](App& a) {
            const ProgramLauncher::Result r = ProgramLauncher::start(QStringLiteral("Utility"), a.dataFolder(), qvtest::programFolder());
            pid = r.pid;
            return r.started;
        };
        f.Command1_Click();
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        [&] {
            QVERIFY(pid > 0);
            QCOMPARE(busyFlag(t), 1);
            QVERIFY(QTest::qWaitFor([&] { return UtilityBusy::utilityRunning(t.folder()); }, 20000));
            QTest::mouseClick(f.Command4, Qt::LeftButton);
            QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1359});
            QCOMPARE(f.stage(), Form3::Stage::Waiting);
        }();
        return pid;
    }

private slots:
    void init()
    {
        if (!QFileInfo(QDir(qvtest::programFolder()).filePath(QStringLiteral("Utility"))).isExecutable())
            QSKIP("the Utility program is not built beside the tests");
    }

    // Utility clears the flag when it ends (here: asked to stop, as at log-out), and the
    // shop connects again.
    void utilityClearsTheFlagWhenItEnds()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        Form3& f = qvtest::showStartUp(t.app());
        const qint64 pid = importRunsUtility(t, f);
        QVERIFY(::kill(pid_t(pid), SIGTERM) == 0);
        QVERIFY(QTest::qWaitFor([&] { return !UtilityBusy::utilityRunning(t.folder()); }, 20000));
        QVERIFY(QTest::qWaitFor([&] { return busyFlag(t) == 0; }, 20000));
        t.dialogs().clear();
        qvtest::chooseTheShopsData(f);
        QVERIFY(t.dialogs().messageNumbers().isEmpty() || !t.dialogs().messageNumbers().contains(1359));
        QVERIFY(t.app().state().ActiveTouchScreen);
        qvtest::flushDeletes();
    }

    // A second Utility on the same folder says that Utility is running and ends: it
    // neither touches a file nor clears the flag that the first one stands for.
    void secondUtilityOnTheFolderEndsTouchingNothing()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        const QString utility = QDir(qvtest::programFolder()).filePath(QStringLiteral("Utility"));
        QProcess first;
        first.setWorkingDirectory(t.folder());
        first.start(utility, {});
        QVERIFY(first.waitForStarted());
        auto stopFirst = qScopeGuard([&] {
            first.terminate();
            first.waitForFinished(10000);
        });
        QVERIFY(QTest::qWaitFor([&] { return UtilityBusy::utilityRunning(t.folder()); }, 20000));
        // As the main program's Import does before it starts Utility: the start-up window
        // sets the flag in the folder's own record.
        qvtest::writesTheFolderRecordOnPurpose(t);
        t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global\" SET \"N6\" = 1"));
        t.app().data().closeAll();
        const auto before = dataFileBytes(t.app());

        QProcess second;
        second.setWorkingDirectory(t.folder());
        second.start(utility, {});
        QVERIFY(second.waitForStarted());
        // Its message waits for an answer; the session then asks it to stop.
        QTest::qWait(1500);
        second.terminate();
        QVERIFY(second.waitForFinished(10000));

        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(UtilityBusy::utilityRunning(t.folder()));
        QCOMPARE(busyFlag(t), 1);
        t.app().data().closeAll();
        QCOMPARE(dataFileBytes(t.app()), before);

        // The first one clears the flag when it ends, as always.
        stopFirst.dismiss();
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(busyFlag(t), 0);
    }

    // A lock the file system refuses. EACCES (SMB from Linux 5.5) and EAGAIN/EWOULDBLOCK
    // say that another Utility holds the folder: this one must not run, and the flag
    // counts. ENOLCK, EOPNOTSUPP and EINVAL say that nothing can be locked here: Utility
    // runs, and the flag's value decides.
    void refusedLockIsHeldUnlessNothingCanBeLocked_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("elsewhere");
        QTest::newRow("EWOULDBLOCK") << int(EWOULDBLOCK) << true;
        QTest::newRow("EAGAIN") << int(EAGAIN) << true;
        QTest::newRow("EACCES") << int(EACCES) << true;
        QTest::newRow("ENOLCK") << int(ENOLCK) << false;
        QTest::newRow("EOPNOTSUPP") << int(EOPNOTSUPP) << false;
        QTest::newRow("EINVAL") << int(EINVAL) << false;
    }
    void refusedLockIsHeldUnlessNothingCanBeLocked()
    {
        QFETCH(int, error);
        QFETCH(bool, elsewhere);
        qvtest::TestApp t;
        static int refusal = 0;
        refusal = error;
        const Seam<UtilityBusy::LockCall>::Override refusing(UtilityBusy::lockCall, [](int, int operation) {
            if (operation & LOCK_UN)
                return 0;
            errno = refusal;
            return -1;
        });
        const UtilityBusy::RunningMark mark(t.folder());
        QCOMPARE(mark.heldElsewhere(), elsewhere);
        QVERIFY(!mark.held());
        // Held, or no locks at all: either way the flag is not passed over as free.
        QVERIFY(UtilityBusy::utilityRunning(t.folder()));
        // The flag in the folder's own record, where the start-up window reads it.
        qvtest::writesTheFolderRecordOnPurpose(t);
        t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global\" SET \"N6\" = 1"));
        QVERIFY(UtilityBusy::isBusy(t.db(DataFile::Prefs)));
        QCOMPARE(busyFlag(t), 1);
    }

    // A busy mark that cannot be read is taken as not set, and the log says so (what was
    // asked and what was assumed), so that a start that went on is not a mystery.
    void anUnreadableBusyMarkIsTakenAsNotSetAndLogged()
    {
        qvtest::TestApp t;
        qvtest::writesTheFolderRecordOnPurpose(t);
        t.db(DataFile::Prefs).exec(QStringLiteral("ALTER TABLE \"Global\" RENAME TO \"GlobalAside\""));
        const qvtest::ExpectedDrops drops{"UtilityBusy::isBusy"};
        QVERIFY(!UtilityBusy::isBusy(t.db(DataFile::Prefs)));
        QCOMPARE(drops.seen(), 1);
    }

    // A Utility that is killed cannot clear the flag: its 1 counts as free, and the next
    // start connects at once.
    void flagLeftByAUtilityThatIsGoneCountsAsFree()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        {
            Form3& f = qvtest::showStartUp(t.app());
            const qint64 pid = importRunsUtility(t, f);
            QVERIFY(::kill(pid_t(pid), SIGKILL) == 0);
            QVERIFY(QTest::qWaitFor([&] { return !UtilityBusy::utilityRunning(t.folder()); }, 20000));
            QCOMPARE(busyFlag(t), 1);
            t.app().unload(f);
            qvtest::flushDeletes();
        }
        // The next start of the program.
        t.dialogs().clear();
        Form3& next = qvtest::showStartUp(t.app());
        next.Command1_Click();
        qvtest::chooseTheShopsData(next);
        QVERIFY(!t.dialogs().messageNumbers().contains(1359));
        QVERIFY(t.app().state().ActiveTouchScreen);
        QCOMPARE(busyFlag(t), 0);
        qvtest::flushDeletes();
    }
};

QV_TEST(UtilityBusyTest)
#include "UtilityBusyTest.moc"
