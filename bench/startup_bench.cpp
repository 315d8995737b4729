// The data work of a program start: open (or create) the six data files, load the
// settings record and the language table. A first start creates everything in an empty
// folder; a warm start finds it all there.
#include "BenchSupport.h"

#include "core/data/App.h"
#include "platform/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QString languageFile()
{
    return QStringLiteral(QV_SOURCE_DIR "/data/language/English Default.txt");
}

void startIn(const QString& folder)
{
    qv::App app(folder, std::make_unique<qv::ScriptedDialogs>());
    app.data().createAll();
    app.settings();
    app.language().loadFile(QDir(folder).filePath(QStringLiteral("language/English Default.txt")));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int runs = 15;

    const double first = qvbench::medianMs(runs, [] {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("language")));
        QFile::copy(languageFile(), dir.filePath(QStringLiteral("language/English Default.txt")));
        startIn(dir.path());
    });
    qvbench::report(QStringLiteral("first start (create six files, settings, language)"), first);

    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("language")));
    QFile::copy(languageFile(), dir.filePath(QStringLiteral("language/English Default.txt")));
    startIn(dir.path());
    const double warm = qvbench::medianMs(runs, [&] { startIn(dir.path()); });
    qvbench::report(QStringLiteral("warm start (open six files, settings, language)"), warm);
    return 0;
}
