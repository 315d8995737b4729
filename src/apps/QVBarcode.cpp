#include "core/data/App.h"
#include "core/data/DataFolderStart.h"
#include "labelwriter/LabelWriterStart.h"
#include "platform/FontWarmUp.h"
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    // The font configuration is read while the application object is made, the font list
    // while the data folder is checked.
    const qv::FontConfigurationWarmUp fontConfiguration;
    QApplication application(argc, argv);
    const qv::FontListWarmUp fonts;
    QApplication::setApplicationName(QStringLiteral("QVBarcode"));
    QApplication::setApplicationVersion(QStringLiteral(QV_VERSION_TEXT));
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
        qv::startLabelWriter(app);
        result = application.exec();
    }
    // Every database is closed: the next start finds the files as this run left them.
    if (result == 0)
        qv::DataFolderStart::recordCleanEnd(folder);
    return result;
}
