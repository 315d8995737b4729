#include "core/data/App.h"
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>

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
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorva"));
    window.show();
    return application.exec();
}
