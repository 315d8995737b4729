#include "UtilityFixture.h"

#include "core/data/DataFiles.h"
#include "core/data/DataFolderStart.h"
#include "support/TestRegistry.h"
#include "utility/DataFileCopy.h"
#include "utility/UtilityStart.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace utiltest;

// The road the start-up message sends a shop down: a data file that is damaged, emptied
// or gone is restored by Utility from the last backup, and its old bytes are kept aside.
namespace {

// Utility's start on `folder`, as its main() runs it, with scripted dialogs.
struct UtilityRun
{
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<App> app;
    QList<DataFolderStart::Problem> problems;

    explicit UtilityRun(const QString& folder)
    {
        auto d = std::make_unique<ScriptedDialogs>();
        dialogs = d.get();
        app = std::make_unique<App>(folder, std::move(d));
        problems = UtilityStart::prepare(*app);
    }
    ~UtilityRun() { app.reset(); }
};

QStringList beforeRestoreCopies(const QString& folder, const QString& name)
{
    QStringList out;
    QDirIterator it(QDir(folder).filePath(QStringLiteral("AutoBackup")), {name}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

} // namespace

class RestoreDamagedTest : public QObject
{
    Q_OBJECT

private slots:
    void damagedEmptiedOrLostSalesFileIsRestored_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("garbage at page 2") << "page 2";
        QTest::newRow("0 bytes") << "empty";
        QTest::newRow("missing") << "missing";
    }

    void damagedEmptiedOrLostSalesFileIsRestored()
    {
        QFETCH(QString, damage);
        qvtest::TestApp t;
        t.installLanguageFiles();
        fillShop(t);
        {
            Database& sales = t.db(DataFile::Sales);
            Transaction tr(sales);
            for (int i = 2; i < 300; ++i)
                t.insertRow(DataFile::Sales, QStringLiteral("Summary"),
                            {{QStringLiteral("RefNumber"), i}, {QStringLiteral("CCDetails"), QString(40, QLatin1Char('o'))}});
            tr.commit();
        }
        const auto salesBackedUp = contents(t, DataFile::Sales);
        const auto stockBefore = contents(t, DataFile::Stock);
        QTemporaryDir root;
        const QString backup = root.filePath(QStringLiteral("Monday"));
        {
            Form1& f = openUtility(t, backup);
            QTest::mouseClick(f.Command1, Qt::LeftButton);
            QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2078, 2079}));
            t.app().unload(f);
        }
        // Sales stored after the backup: they are lost with the file.
        t.insertRow(DataFile::Sales, QStringLiteral("Summary"), {{QStringLiteral("RefNumber"), 900}});
        t.app().data().closeAll();

        const QString path = t.path(QStringLiteral("Sales.db"));
        if (damage == "page 2") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.size() > 3 * 4096);
            f.seek(4096);
            f.write(QByteArray(4096, '\x5a'));
        } else if (damage == "empty") {
            QVERIFY(QFile(path).resize(0));
        } else {
            QVERIFY(QFile::remove(path));
        }
        const QByteArray damagedBytes = readFile(path);

        UtilityRun run(t.folder());
        // The start names the file and offers the restore; it makes no new file.
        QCOMPARE(run.problems.size(), 1);
        QCOMPARE(run.dialogs->calls.size(), 1);
        const QString said = run.dialogs->calls.first().message.text;
        QVERIFY2(said.contains(QDir::toNativeSeparators(path)), qPrintable(said));
        QVERIFY2(said.contains(run.app->text(2167)), qPrintable(said));
        QCOMPARE(QFileInfo::exists(path), damage != "missing");
        QCOMPARE(readFile(path), damagedBytes);

        Form1& f = run.app->form<Form1>();
        f.closeWaitMs = 0;
        f.playSound = {};
        run.app->show(f);
        QCOMPARE(f.Text1->text(), Maintenance::withSeparator(backup));
        for (QCheckBox* c : {f.Check1, f.Check2, f.Check6, f.Check8, f.Check9, f.Check3, f.Check11})
            c->setChecked(false);
        f.Check4->setChecked(true);
        run.dialogs->clear();
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        QCOMPARE(run.dialogs->messageNumbers(), (QList<int>{2081, 2082, 2085}));
        QVERIFY(f.restoreSucceeded);

        // The file is the backup's, whole; the other files are as they were.
        QVERIFY(DataFileCopy::integrityCheck(t.app().language(), path).ok);
        QCOMPARE(contents(t, DataFile::Sales), salesBackedUp);
        QCOMPARE(contents(t, DataFile::Stock), stockBefore);
        // The old bytes were kept aside, exactly.
        const QStringList kept = beforeRestoreCopies(t.folder(), QStringLiteral("Sales.db"));
        if (damage == "missing") {
            QVERIFY(kept.isEmpty());
        } else {
            QCOMPARE(kept.size(), 1);
            QVERIFY(kept.first().contains(QStringLiteral("BeforeRestore-")));
            QCOMPARE(readFile(kept.first()), damagedBytes);
        }
        // The message said where.
        QVERIFY(run.dialogs->calls.last().message.text.contains(run.app->text(2304)));
        // The main program starts on the folder again, with the sales of the backup.
        t.app().data().closeAll();
        run.app->data().closeAll();
        auto d = std::make_unique<ScriptedDialogs>();
        ScriptedDialogs* said2 = d.get();
        App next(t.folder(), std::move(d));
        QVERIFY2(DataFolderStart::prepare(next),
                 qPrintable(said2->calls.isEmpty() ? QString() : said2->calls.first().message.text));
        QCOMPARE(next.data().local(DataFile::Sales).scalar(QStringLiteral("SELECT count(*) FROM \"Summary\"")).toInt(),
                 salesBackedUp.value(QStringLiteral("Summary")).size());
    }
};

QV_TEST(RestoreDamagedTest)
#include "RestoreDamagedTest.moc"
