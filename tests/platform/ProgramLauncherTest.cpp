/*
 * Checks ProgramLauncher::start with small shell scripts written into a temporary folder. One test
 * follows a successful start through to the file the script leaves in its working directory; the
 * data-driven one checks what a failed start reports. The script folder belongs to the test
 * object, so the tests and their data rows share it, and each writes the scripts it needs afresh.
 */
#include "platform/ProgramLauncher.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

class ProgramLauncherTest : public QObject
{
    Q_OBJECT

    QTemporaryDir programs;

    void writeProgram(const QString& name, const QByteArray& script, bool executable)
    {
        QFile f(programs.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        // Owner write stays on even for the non-executable script, because later data rows open
        // the same files for writing again.
        QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            p |= QFile::ExeOwner;
        QVERIFY(f.setPermissions(p));
    }

private slots:
    void startsTheProgramInTheDataFolder()
    {
        qvtest::TestApp t;
        writeProgram(QStringLiteral("Utility"), "#!/bin/sh\npwd > started.txt\n", true);
        const ProgramLauncher::Result r = ProgramLauncher::start(QStringLiteral("Utility"), t.folder(), programs.path());
        QVERIFY2(r.started, qPrintable(r.error));
        QVERIFY(r.pid > 0);
        QFile started(t.path(QStringLiteral("started.txt")));
        // The script runs on its own after start returns, and the shell creates started.txt before
        // pwd has written to it, so existence alone would let an empty file through.
        QTRY_VERIFY_WITH_TIMEOUT(started.exists() && started.size() > 0, 10000);
        QVERIFY(started.open(QIODevice::ReadOnly));
        // Both paths are made canonical because a temporary folder may be reached through a
        // symbolic link.
        QCOMPARE(QDir(QString::fromLocal8Bit(started.readAll().trimmed())).canonicalPath(),
                 QDir(t.folder()).canonicalPath());
    }

    void failureIsReportedWithTheReason_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("dataFolderExists");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("missing program") << "QVBarcode" << true << "QVBarcode";
        QTest::newRow("not executable") << "Plain" << true << "Plain";
        // Utility is written as executable, which leaves the absent folder as the only cause of
        // failure.
        QTest::newRow("missing data folder") << "Utility" << false << "data folder";
    }
    void failureIsReportedWithTheReason()
    {
        QFETCH(QString, program);
        QFETCH(bool, dataFolderExists);
        QFETCH(QString, mentions);
        qvtest::TestApp t;
        writeProgram(QStringLiteral("Utility"), "#!/bin/sh\nexit 0\n", true);
        writeProgram(QStringLiteral("Plain"), "#!/bin/sh\nexit 0\n", false);
        const QString data = dataFolderExists ? t.folder() : t.path(QStringLiteral("no-such-folder"));
        const ProgramLauncher::Result r = ProgramLauncher::start(program, data, programs.path());
        QVERIFY(!r.started);
        QCOMPARE(r.pid, 0);
        QVERIFY2(r.error.contains(mentions), qPrintable(r.error));
    }
};

QV_TEST(ProgramLauncherTest)
#include "ProgramLauncherTest.moc"
