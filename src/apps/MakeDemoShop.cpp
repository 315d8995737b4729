// Lays out the six data files in a folder and fills a small demo shop there.
// Run once on an empty folder; a folder whose inventory already holds items is left alone.

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "inventory/DemoShop.h"
#include "platform/Database.h"
#include "platform/ScriptedDialogs.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream err(stderr);
    const QString usage = QStringLiteral("usage: qv-make-demo-shop [--] <data folder>\n");
    // Only the folder is taken: an option this tool does not know (a misspelt --help)
    // must never become the name of a new shop's folder. "--" ends the options, for a
    // folder whose name begins with a dash.
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(help);
    parser.addPositionalArgument(QStringLiteral("folder"), QString());
    if (!parser.parse(application.arguments())) {
        err << parser.errorText() << "\n" << usage;
        return 2;
    }
    if (parser.isSet(help)) {
        QTextStream(stdout) << usage
                            << "Lays out the six data files in the folder and fills a small demo shop there.\n";
        return 0;
    }
    if (parser.positionalArguments().size() != 1) {
        err << usage;
        return 2;
    }
    const QString folder = QDir(parser.positionalArguments().first()).absolutePath();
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
