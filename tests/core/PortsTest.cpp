#include "core/data/App.h"
#include "core/data/Ports.h"
#include "core/ports/Reports.h"
#include "platform/DroppedFailure.h"
#include "platform/Form.h"
#include "platform/ScriptedDialogs.h"
#include "reports/Form16.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

namespace {

// A Reports window of the test's own, served to one application object.
class StandInReports final : public Reports
{
public:
    explicit StandInReports(App& app)
        : window(app)
    {
    }
    Form& reportsWindow() override
    {
        ++asked;
        return window;
    }
    Form window;
    int asked = 0;
};

// A program whose application object was given no ports reaches for one inside a
// routine's step, where a failure that throws is logged and passed over. The data folder
// is the test's.
int reachesAnUnservedPort(const QStringList& arguments)
{
    App app(arguments.value(0), std::make_unique<ScriptedDialogs>());
    step([&] { port<Reports>(app).reportsWindow().show(); });
    return 0;
}

} // namespace

QV_TEST_HELPER(reachesAnUnservedPort, reachesAnUnservedPort)

class PortsTest : public QObject
{
    Q_OBJECT

private slots:
    // The ports are said per application object: a stand-in served to one test
    // application leaves another one (made before and after) with the program's window.
    void aStandInServesOneApplicationOnly()
    {
        qvtest::TestApp program;
        qvtest::TestApp tested;
        StandInReports standIn(tested.app());
        providePort<Reports>(
            tested.app(), [&standIn](App&) -> Reports& { return standIn; },
            [&standIn](const App&) -> Reports* { return &standIn; });
        qvtest::TestApp later;

        QCOMPARE(&port<Reports>(tested.app()).reportsWindow(), &standIn.window);
        QCOMPARE(loadedPort<Reports>(tested.app()), &standIn);
        QVERIFY(!tested.app().isLoaded<Form16>());

        for (qvtest::TestApp* t : {&program, &later}) {
            QVERIFY(!loadedPort<Reports>(t->app()));
            Form& reports = port<Reports>(t->app()).reportsWindow();
            QCOMPARE(&reports, t->app().loadedForm<Form16>());
            QCOMPARE(loadedPort<Reports>(t->app()), static_cast<Reports*>(t->app().loadedForm<Form16>()));
        }
        QCOMPARE(standIn.asked, 1);
    }

    // A port nothing serves ends the program with the port named, even where the routine
    // passes over what fails: it is never a quiet skip.
    void aMissingPortEndsTheProgramNamingIt()
    {
        QTemporaryDir folder;
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_TEST_HELPER"), QStringLiteral("reachesAnUnservedPort"));
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(), {folder.path()});
        QVERIFY(run.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(run.readAll());
        QVERIFY2(run.exitStatus() == QProcess::CrashExit, qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("no window serves the port qv::Reports")), qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("qv.dropped")), qPrintable(output));
    }
};

QV_TEST(PortsTest)
#include "PortsTest.moc"
