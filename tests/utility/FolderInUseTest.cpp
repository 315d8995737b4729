#include "UtilityFixture.h"

#include "core/data/DataFiles.h"
#include "core/data/FolderUsers.h"
#include "support/DataFileDamage.h"
#include "support/ProgramWaits.h"
#include "support/Programs.h"
#include "support/TestRegistry.h"
#include "utility/Form8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>

#include <csignal>
#include <utility>

using namespace qv;
using namespace utiltest;

// Utility replaces or rewrites data files only while no program has the folder open: a
// restore, a compaction or an import with a till or the label writer running on the
// folder is refused with the programs and stations named, and changes nothing; once the
// program has ended (even killed outright) the same task goes ahead.
namespace {


// The bytes of the data files (the folder's *.db), by name.
QMap<QString, QByteArray> dataFilePrints(const QString& folder)
{
    QMap<QString, QByteArray> out;
    const QMap<QString, QByteArray> all = qvtest::fingerprints(folder);
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
        if (it.key().endsWith(QLatin1String(".db")))
            out.insert(it.key(), it.value());
    }
    return out;
}

} // namespace

class FolderInUseTest : public QObject
{
    Q_OBJECT

    // Presses the button of `task` in the maintenance window on `t`'s folder (every
    // question answered Yes); the messages shown are in t.dialogs().
    void runTask(qvtest::TestApp& t, Form1& f, const QString& task)
    {
        t.dialogs().clear();
        if (task == QLatin1String("restore")) {
            for (QCheckBox* c : {f.Check1, f.Check2, f.Check6, f.Check8, f.Check9, f.Check3, f.Check11})
                c->setChecked(false);
            f.Check4->setChecked(true);
            QTest::mouseClick(f.Command3, Qt::LeftButton);
        } else if (task == QLatin1String("compact")) {
            // The backup before unticked what it copied: the sales are ticked again.
            f.Check4->setChecked(true);
            QTest::mouseClick(f.Command4, Qt::LeftButton);
        } else {
            if (!t.app().loadedForm<Form8>() || !t.app().loadedForm<Form8>()->isVisible())
                QTest::mouseClick(f.Command8, Qt::LeftButton);
            Form8& g = *t.app().loadedForm<Form8>();
            g.playSound = {};
            g.Combo21->setCurrentText(QStringLiteral("Inventory"));
            g.Text1->setText(QStringLiteral("QVImport"));
            for (int k = 0; k < 20; ++k)
                g.Text[k]->clear();
            QTest::keyClicks(g.Text[0], QStringLiteral("Item"));
            QTest::keyClicks(g.Text[1], QStringLiteral("BarcodeNo"));
            g.Check4->setChecked(true); // Replace all
            g.Check3->setChecked(false);
            QTest::mouseClick(g.Command5, Qt::LeftButton);
        }
    }

private slots:
    void init()
    {
        if (!QFileInfo(qvtest::programPath(QStringLiteral("Quorva"))).isExecutable()
            || !QFileInfo(qvtest::programPath(QStringLiteral("QVBarcode"))).isExecutable())
            QSKIP("the programs are not built beside the tests");
    }

    void taskIsRefusedWhileAProgramHasTheFolderOpen_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("task");
        QTest::addColumn<QList<int>>("doneSays");
        QTest::newRow("restore under a till") << "Quorva" << "restore" << QList<int>{2081, 2082, 2085};
        QTest::newRow("restore under the label writer") << "QVBarcode" << "restore" << QList<int>{2081, 2082, 2085};
        QTest::newRow("compact under a till") << "Quorva" << "compact" << QList<int>{2090, 2092};
        QTest::newRow("import under a till") << "Quorva" << "import" << QList<int>{2112, 2115};
    }

    void taskIsRefusedWhileAProgramHasTheFolderOpen()
    {
        QFETCH(QString, running);
        QFETCH(QString, task);
        QFETCH(QList<int>, doneSays);

        qvtest::TestApp t;
        t.installLanguageFiles();
        fillShop(t);
        QTemporaryDir root;
        const QString backup = root.filePath(QStringLiteral("Monday"));
        Form1& f = openUtility(t, backup);
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2078, 2079}));
        // Sales made after the backup, which a restore would take away, and the file the
        // import reads.
        t.insertRow(DataFile::Sales, QStringLiteral("Summary"), {{QStringLiteral("RefNumber"), 900}});
        writeFile(QDir(t.folder()).filePath(QStringLiteral("ImportExport/QVImport.txt")),
                  "Imported item,12345\r\n");
        t.app().data().closeAll();

        QProcess other;
        other.setWorkingDirectory(t.folder());
        other.setProcessChannelMode(QProcess::ForwardedChannels);
        other.start(qvtest::programPath(running), {});
        QVERIFY(other.waitForStarted());
        auto stop = qScopeGuard([&] {
            other.kill();
            other.waitForFinished(10000);
        });
        const FolderUsers::User expected{running, QSysInfo::machineHostName(), other.processId()};
        QVERIFY(QTest::qWaitFor([&] { return FolderUsers::openBy(t.folder()) == QList<FolderUsers::User>{expected}; },
                                qvtest::ProgramDeadlineMs));
        // The program has checked the files and marked its start, and waits for its operator
        // (on a loaded machine that can take many seconds): idle past the pause after which
        // the start-up window presses its own OK, its files as they were all the while.
        QMap<QString, QByteArray> before = dataFilePrints(t.folder());
        QVERIFY(qvtest::waitForItsOperator(other.processId(), 2500, [&] {
            const QMap<QString, QByteArray> now = dataFilePrints(t.folder());
            return std::exchange(before, now) == now;
        }));
        QVERIFY(!before.isEmpty());

        runTask(t, f, task);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2322});
        const QString said = t.dialogs().calls.first().message.text;
        QVERIFY2(said.contains(running + QLatin1Char(' ') + t.app().text(2323) + QLatin1Char(' ')
                               + QSysInfo::machineHostName()),
                 qPrintable(said));
        t.app().data().closeAll();
        QCOMPARE(dataFilePrints(t.folder()), before);
        QVERIFY(!QDir(t.path(QStringLiteral("AutoBackup"))).exists());
        QCOMPARE(other.state(), QProcess::Running);

        // Killed outright, the program blocks nothing; the task goes ahead.
        stop.dismiss();
        other.kill();
        QVERIFY(other.waitForFinished(10000));
        runTask(t, f, task);
        QCOMPARE(t.dialogs().messageNumbers(), doneSays);
        QVERIFY(FolderUsers::openBy(t.folder()).isEmpty());
        QVERIFY(QDir(FolderUsers::namesFolder(t.folder())).isEmpty());
        if (task == QLatin1String("restore"))
            QCOMPARE(t.db(DataFile::Sales).scalar(QStringLiteral("SELECT count(*) FROM \"Summary\" WHERE \"RefNumber\" = 900")).toInt(), 0);
        if (task == QLatin1String("import"))
            QCOMPARE(t.db(DataFile::Stock).scalar(QStringLiteral("SELECT count(*) FROM \"Inventory\"")).toInt(), 1);
    }

    // A program started while Utility works on the folder does not start: it holds
    // nothing and touches no file, and Utility's task runs to its end.
    void programStartedDuringATaskIsRefused()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        fillShop(t);
        t.app().data().closeAll();
        Form1& f = openUtility(t, t.path(QStringLiteral("backups/")));
        QProcess other;
        auto stop = qScopeGuard([&] {
            other.kill();
            other.waitForFinished(10000);
        });
        QMap<QString, QByteArray> before;
        // The operator starts a till while the compaction's question is up.
        t.dialogs().whileShown = [&](const Message& m) {
            if (m.number != 2090)
                return;
            t.app().data().closeAll();
            before = dataFilePrints(t.folder());
            other.setWorkingDirectory(t.folder());
            other.start(qvtest::programPath(QStringLiteral("Quorva")), {});
            QVERIFY(other.waitForStarted());
            // Its refusal waits for an answer; it holds nothing meanwhile.
            QVERIFY(qvtest::waitForItsOperator(other.processId(), 500));
            QCOMPARE(other.state(), QProcess::Running);
            QVERIFY(FolderUsers::openBy(t.folder()).isEmpty());
            QCOMPARE(dataFilePrints(t.folder()), before);
        };
        t.dialogs().answers.enqueue(Answer::No);
        QTest::mouseClick(f.Command4, Qt::LeftButton);
        t.dialogs().whileShown = nullptr;
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2090});
        QVERIFY(!before.isEmpty());
        QVERIFY(FolderUsers::openBy(t.folder()).isEmpty());
    }
};

QV_TEST(FolderInUseTest)
#include "FolderInUseTest.moc"
