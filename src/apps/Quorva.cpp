#include "core/Form3.h"
#include "core/data/App.h"
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorva"));
    // The data folder is the folder the program starts in.
    qv::App app(QDir::currentPath(), std::make_unique<qv::QtDialogs>());
    try {
        app.data().createAll();
    } catch (const qv::DbError& e) {
        app.messageText(e.message(), qv::Icon::Critical);
        return 1;
    }
    // The rest of the road goes through the start-up window: it connects, logs in and
    // opens the sale screen, then closes itself. The program ends with its last window.
    qv::Form3& startUp = app.form<qv::Form3>();
    app.show(startUp);
    return application.exec();
}
