#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataFolderStart.h"
#include "core/data/EscapedFaults.h"
#include "core/data/RuntimeState.h"
#include "core/data/UtilityBusy.h"
#include "utility/UtilityMain.h"
#include "utility/UtilityServer.h"
#include "utility/UtilityStart.h"
#include "platform/FontWarmUp.h"
#include "platform/GuardedApplication.h"
#include "platform/QtDialogs.h"
#include "platform/ServerPipeline.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int terminationPipe[2] = {-1, -1};
// Set once a stop was asked for: a stop that comes while a message of the start is open
// (before the main event loop runs) must not leave the program waiting in it.
bool terminationRequested = false;

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(terminationPipe[0], &byte, 1);
}

// A session that ends (log-out, shutdown) asks the program to stop with SIGTERM or
// SIGHUP: it closes as from its Close button, so that the busy flag is cleared.
void closeOnTerminationSignal(QApplication& application)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, terminationPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(terminationPipe[1], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [] {
        char byte;
        [[maybe_unused]] const auto n = ::read(terminationPipe[1], &byte, 1);
        terminationRequested = true;
        QApplication::closeAllWindows();
        QApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

} // namespace

int main(int argc, char* argv[])
{
    // The font configuration is read while the application object is made, the font list
    // while the data folder is checked.
    const qv::FontConfigurationWarmUp fontConfiguration;
    // The tables the data files must hold are laid out meanwhile as well.
    const qv::WarmUp data(qv::DataFolderStart::warmUp);
    // No fault in a window's handler ends the program: it is told, and the program goes on.
    qv::GuardedApplication application(argc, argv);
    const qv::FontListWarmUp fonts(fontConfiguration);
    QApplication::setApplicationName(QStringLiteral("Utility"));
    closeOnTerminationSignal(application);
    // A move of a whole shop sends statements that take the server minutes, not a sale's
    // seconds: the bound on a wait for its answer is the server's time for that.
    qv::ServerWait::setLimitMs(30 * 60 * 1000);
    // The data folder is the folder the program starts in.
    qv::App app(QDir::currentPath(), std::make_unique<qv::QtDialogs>());
    const qv::EscapedFaultTelling escapedFaults(app);
    // Held while this program runs: the main program then knows that a busy flag set for
    // this run is real, and that one left by a run that ended is not.
    const qv::UtilityBusy::RunningMark running(app.dataFolder());

    // A second Utility on the same folder would restore or compact under the first, and
    // its close would clear the busy flag the first one stands for: it says so and ends
    // before it reads or writes anything.
    if (running.heldElsewhere()) {
        app.message(1359, qv::Icon::Exclamation, qv::Buttons::Ok, QApplication::applicationName());
        return 1;
    }

    app.state().AppTitle = QApplication::applicationName();
    // The settings file, which the window reads, is checked before the window; the other
    // files once it is up, the window inert until then. With the settings file unusable
    // every file is looked at before the window.
    qv::UtilityStart::TwoSteps start(app);
    QList<qv::DataFolderStart::Problem> problems = start.settings();
    // Where the settings name the shop's database server, this Utility says so there too,
    // for as long as its connection lasts: a second Utility on any station ends as above,
    // and the tills know their busy flag is real. A server that does not answer leaves
    // the folder's tasks to be done.
    if (problems.isEmpty() && qv::UtilityServer::markRunning(app) == qv::UtilityServer::Mark::Elsewhere) {
        app.message(1359, qv::Icon::Exclamation, qv::Buttons::Ok, QApplication::applicationName());
        return 1;
    }
    const bool checkOnceShown = problems.isEmpty();
    // The files as the start found them sound: those still so at a clean end are recorded
    // for the next start, with the last reading of all their pages known; a file this run
    // changed or could not use is checked whole then.
    qv::DataFolderStart::CleanEnd sound;
    const auto checkRest = [&] {
        problems += start.rest();
        sound = qv::DataFolderStart::stampsNow(app.dataFolder());
        for (const qv::DataFolderStart::Problem& p : problems)
            sound.files.remove(QFileInfo(p.path).fileName().toLower());
    };
    if (!checkOnceShown)
        checkRest();

    int result = 0;
    {
        qv::UtilityMain window(app);
        app.dialogs().setParentWidget(&window);
        if (checkOnceShown)
            window.checkOnceShown(checkRest);
        if (!terminationRequested)
            window.show();
        if (!terminationRequested)
            result = application.exec();
        app.dialogs().setParentWidget(nullptr);
    }
    // However the window closed, the main program may connect again.
    // A settings file that was unusable at the start counts only if a restore has not
    // put it right meanwhile.
    const QString prefs = app.data().localPath(qv::DataFile::Prefs);
    if (!qv::UtilityStart::names(problems, prefs)
        || qv::DataFolderStart::checkDataFiles(app.dataFolder(), {qv::DataFile::Prefs}).isEmpty()) {
        try {
            qv::UtilityBusy::clearFlag(app.data().local(qv::DataFile::Prefs));
        } catch (const qv::DbError& e) {
            qv::logDroppedFailure(e);
        }
        // The tills on the server read the flag there.
        if (qv::Database* server = app.data().serverIfOpen(); server && server->isOpen())
            qv::UtilityBusy::clearFlag(*server);
    }
    if (result == 0 && !terminationRequested) {
        app.data().closeAll();
        qv::DataFolderStart::recordCleanEnd(app.dataFolder(), &sound);
    }
    return result;
}
