#include "core/data/App.h"
#include "core/data/DataFileReading.h"
#include "core/data/DataFolderStart.h"
#include "core/data/EscapedFaults.h"
#include "core/data/FolderUsers.h"
#include "core/data/ServerLocks.h"
#include "labelwriter/LabelWriterStart.h"
#include "platform/FontWarmUp.h"
#include "platform/GuardedApplication.h"
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QDir>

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
    QApplication::setApplicationName(QStringLiteral("QVBarcode"));
    QApplication::setApplicationVersion(QStringLiteral(QV_VERSION_TEXT));
    // The data folder is the folder the program starts in.
    const QString folder = QDir::currentPath();
    int result = 0;
    {
        qv::App app(folder, std::make_unique<qv::QtDialogs>());
        const qv::EscapedFaultTelling escapedFaults(app);
        // Held for the whole run: Utility restores, compacts or imports only while no
        // program has the folder open, and a program does not start while it does.
        qv::FolderUsers::Presence presence(folder, QApplication::applicationName());
        // On the shop's database server the program says the same on its connection.
        qv::ServerLocks::setProgramsLockTaken(true);
        if (presence.utilityWorking()) {
            app.message(1359, qv::Icon::Critical);
            return 1;
        }
        // Before any database is opened: read-only marks cleared, language files in place,
        // and the settings file, all the splash reads, checked; the other data files are
        // checked with the splash in sight, before the main window is made. A file that is
        // empty, damaged or read-only stops the program, named in the message, before
        // anything is written.
        qv::DataFolderStart::TwoStepStart start(app);
        if (!start.settings() || !qv::startLabelWriter(app, [&start] { return start.rest(); }))
            return 1;
        // Each file that no reading of every page vouches for is read whole in the background.
        const qv::DataFileReading::BackgroundReading reading(app);
        result = application.exec();
    }
    // Every database is closed: the next start finds the files as this run left them, each
    // with the last reading of all its pages known (this run's or its start's record's).
    if (result == 0)
        qv::DataFolderStart::recordCleanEnd(folder);
    return result;
}
