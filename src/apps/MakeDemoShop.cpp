// Lays out the six data files in a folder and fills a small demo shop there.
// Run once on an empty folder; a folder whose inventory already holds items is left alone.

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "inventory/DemoShop.h"
#include "platform/Database.h"
#include "platform/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: qv-make-demo-shop <data folder>\n";
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(folder)) {
        err << "cannot create " << folder << "\n";
        return 1;
    }
    try {
        qv::App app(folder, std::make_unique<qv::ScriptedDialogs>());
        if (!qv::fillDemoShop(app)) {
            err << "the inventory already holds items; nothing added\n";
            return 0;
        }
        app.data().closeAll();
        QTextStream(stdout) << "demo shop created in " << folder << "\n";
    } catch (const qv::DbError& e) {
        err << "cannot create the demo shop: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
