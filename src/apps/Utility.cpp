#include "core/data/App.h"
#include "utility/UtilityMain.h"
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Utility"));
    // The data folder is the folder the program starts in.
    qv::App app(QDir::currentPath(), std::make_unique<qv::QtDialogs>());
    try {
        app.data().createAll();
    } catch (const qv::DbError& e) {
        app.messageText(e.message(), qv::Icon::Critical);
        return 1;
    }
    qv::UtilityMain window(app);
    app.dialogs().setParentWidget(&window);
    window.show();
    return application.exec();
}
