// The demo-shop tool run as a shop's owner runs it: options it does not know are refused
// with its usage line and never become a folder; a folder is laid out and filled.

#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run runTool(const QString& workFolder, const QStringList& arguments)
{
    QProcess p;
    p.setWorkingDirectory(workFolder);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/qv-make-demo-shop"), arguments);
    if (!p.waitForFinished(60000))
        qFatal("qv-make-demo-shop did not end");
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace

class DemoShopToolTest : public QObject
{
    Q_OBJECT

private slots:
    void optionsAreNotFolders_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0;
        QTest::newRow("short help") << QStringList{QStringLiteral("-h")} << 0;
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--hlep")} << 2;
        QTest::newRow("option before folder") << QStringList{QStringLiteral("-x"), QStringLiteral("shop")} << 2;
        QTest::newRow("nothing") << QStringList{} << 2;
        QTest::newRow("two folders") << QStringList{QStringLiteral("a"), QStringLiteral("b")} << 2;
    }
    void optionsAreNotFolders()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QTemporaryDir work;
        const Run r = runTool(work.path(), arguments);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2((r.out + r.err).contains(QStringLiteral("usage: qv-make-demo-shop")), qPrintable(r.out + r.err));
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // A folder is laid out and filled; "--" lets a folder's name begin with a dash.
    void makesTheShop()
    {
        QTemporaryDir work;
        Run r = runTool(work.path(), {QStringLiteral("shop")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(QFileInfo::exists(work.filePath(QStringLiteral("shop/Stock.db"))));
        r = runTool(work.path(), {QStringLiteral("--"), QStringLiteral("-odd")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(QFileInfo::exists(work.filePath(QStringLiteral("-odd/Stock.db"))));
    }
};

QV_TEST(DemoShopToolTest)
#include "DemoShopToolTest.moc"
