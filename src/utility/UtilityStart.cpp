#include "utility/UtilityStart.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/RuntimeState.h"

#include <QCoreApplication>

#include <algorithm>

namespace qv::UtilityStart {

bool names(const QList<DataFolderStart::Problem>& problems, const QString& path)
{
    return std::any_of(problems.cbegin(), problems.cend(),
                       [&](const DataFolderStart::Problem& p) { return p.path == path; });
}

QList<DataFolderStart::Problem> prepare(App& app)
{
    namespace start = DataFolderStart;
    if (app.state().AppTitle.isEmpty())
        app.state().AppTitle = QCoreApplication::applicationName();
    start::clearReadOnlyMarks(app.dataFolder());
    start::installLanguageFiles(app.dataFolder());
    QList<start::Problem> problems =
        start::checkDataFiles(app.dataFolder(), start::allDataFiles(), start::takeCleanEnd(app.dataFolder()), &app.data());
    for (DataFile file : start::allDataFiles()) {
        const QString path = app.data().localPath(file);
        if (names(problems, path))
            continue;
        try {
            app.data().local(file);
        } catch (const DbError& e) {
            problems << start::Problem{start::Problem::Kind::CannotOpen, path, e.message()};
        }
    }
    if (!problems.isEmpty())
        app.messageText(start::describe(app, problems, false), Icon::Exclamation);
    return problems;
}

} // namespace qv::UtilityStart
