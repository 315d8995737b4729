// How long the programs take to end once the shop has given its last answer: the Utility
// program asked to close (as its Close button does) until its process has ended, and the
// till's exit from the touch screen from the answer to the Utility question until the
// application object is gone.
#include "BenchSupport.h"

#include "core/ExitProgram.h"
#include "core/data/UtilityBusy.h"
#include "road/RoadFixture.h"
#include "support/TestApp.h"
#include "utility/Form1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <memory>
#include <vector>

using namespace qv;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    // Utility, as a process of its own: from the request to close until it has ended.
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        Form1::writeBUPath(QDir(t.folder()).filePath(QStringLiteral("BUPath")), t.path(QStringLiteral("backups/")));
        t.app().data().closeAll();
        const QString utility = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).filePath(QStringLiteral("Utility"));
        QProcess process;
        process.setWorkingDirectory(t.folder());
        std::vector<double> times;
        for (int i = 0; i < 5; ++i) {
            process.start(utility, {});
            process.waitForStarted();
            while (!UtilityBusy::utilityRunning(t.folder()))
                QThread::msleep(20);
            QThread::msleep(500); // the window is up and idle
            QElapsedTimer clock;
            clock.start();
            process.terminate();
            process.waitForFinished(30000);
            times.push_back(clock.nsecsElapsed() / 1e6);
        }
        std::sort(times.begin(), times.end());
        qvbench::report(QStringLiteral("Utility: asked to close until the process has ended"), times[times.size() / 2]);
    }

    // The till: the answer to the last question of the exit, then the end of the program.
    {
        qint64 answered = 0;
        std::vector<double> times;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer clock;
            auto t = std::make_unique<qvtest::TestApp>();
            road::fillShop(*t);
            TouchScreenWindow& screen = road::startUpScreen(*t);
            exitHooks(t->app()).startUtility = [](App&) { return true; };
            // The quit comes straight after the answer to the Utility question.
            exitHooks(t->app()).quit = [&] { answered = clock.nsecsElapsed(); };
            t->dialogs().answers.enqueue(Answer::Yes); // leave the till
            t->dialogs().answers.enqueue(Answer::No);  // no Utility
            clock.start();
            screen.Image4_Click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            t.reset();
            times.push_back((clock.nsecsElapsed() - answered) / 1e6);
        }
        std::sort(times.begin(), times.end());
        qvbench::report(QStringLiteral("Quorva: last answer until the application object is gone"), times[times.size() / 2]);
    }
    return 0;
}
