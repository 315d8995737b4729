#include "shell/ShellWiring.h"
#include "core/data/App.h"
#include "core/data/DataFolderStart.h"
#include "platform/FontWarmUp.h"
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // The font list is read while the data folder is checked.
    const qv::FontListWarmUp fonts;
    QApplication::setApplicationName(QStringLiteral("Quorva"));
    qv::provideShellPorts();
    // The data folder is the folder the program starts in.
    const QString folder = QDir::currentPath();
    int result = 0;
    {
        qv::App app(folder, std::make_unique<qv::QtDialogs>());
        // Before any database is opened: read-only marks cleared, language files in place,
        // every existing data file checked. A file that is empty, damaged or read-only
        // stops the program here, named in the message, before anything is written.
        if (!qv::DataFolderStart::prepare(app))
            return 1;
        // The rest of the road goes through the start-up window: it connects, logs in and
        // opens the sale screen, then closes itself. The program ends with its last window.
        qv::showStartUpWindow(app);
        result = application.exec();
    }
    // Every database is closed: the next start finds the files as this run left them.
    if (result == 0)
        qv::DataFolderStart::recordCleanEnd(folder);
    return result;
}
