/*
 * Checks the data folder at start, opens the files that passed and names the others in one
 * message. prepare() does this in one pass. TwoSteps takes the settings file first, and its
 * settings() must run before rest(), which uses the clean-end record and the problems kept there.
 * Both ways leave the unusable paths in the App's kept Unusable.
 */
#include "utility/UtilityStart.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/RuntimeState.h"


#include <algorithm>

namespace qv::UtilityStart {

bool names(const QList<DataFolderStart::Problem>& problems, const QString& path)
{
    return std::any_of(problems.cbegin(), problems.cend(),
                       [&](const DataFolderStart::Problem& p) { return p.path == path; });
}

namespace {

namespace start = DataFolderStart;

// What every start does first, then the last clean end's record taken.
start::CleanEnd begin(App& app)
{
    start::begin(app);
    return start::takeCleanEnd(app.dataFolder());
}

// Checks `files` and opens each one that is sound; the problems found.
QList<start::Problem> checkAndOpen(App& app, const QList<DataFile>& files, const start::CleanEnd& cleanEnd)
{
    QList<start::Problem> problems = start::checkDataFiles(app.dataFolder(), files, cleanEnd, &app.data());
    for (DataFile file : files) {
        const QString path = app.data().localPath(file);
        // A file the check has already named is not opened, so it is not listed a second time for
        // failing to open.
        if (names(problems, path))
            continue;
        try {
            app.data().local(file);
        } catch (const DbError& e) {
            // A file can pass the check and still fail to open. It joins the list and the loop
            // goes on to the next file.
            problems << start::Problem{start::Problem::Kind::CannotOpen, path, e.message()};
        }
    }
    return problems;
}

// Replaces the kept paths even when there are no problems, so that none from an earlier look
// remains.
void tell(App& app, const QList<start::Problem>& problems)
{
    QStringList& unusable = app.kept<Unusable>().paths;
    unusable.clear();
    for (const start::Problem& p : problems)
        unusable << p.path;
    if (!problems.isEmpty())
        app.messageText(start::describe(app, problems, false), Icon::Exclamation);
}

} // namespace

QList<DataFolderStart::Problem> prepare(App& app)
{
    const start::CleanEnd cleanEnd = begin(app);
    const QList<start::Problem> problems = checkAndOpen(app, start::allDataFiles(), cleanEnd);
    tell(app, problems);
    // SQLite rolls back a journal that names a super-journal only while that super-journal exists,
    // so they stay as long as any file has a problem.
    if (problems.isEmpty())
        start::removeLeftSuperJournals(app.dataFolder());
    return problems;
}

TwoSteps::TwoSteps(App& app)
    : m_app(app)
{}

QList<DataFolderStart::Problem> TwoSteps::settings()
{
    m_cleanEnd = begin(m_app);
    m_settings = checkAndOpen(m_app, {DataFile::Prefs}, m_cleanEnd);
    return m_settings;
}

QList<DataFolderStart::Problem> TwoSteps::rest()
{
    QList<start::Problem> problems = checkAndOpen(m_app, start::dataFilesButSettings(), m_cleanEnd);
    // The folder that refuses writes was named with the settings already.
    const bool folderNamed = std::any_of(m_settings.cbegin(), m_settings.cend(), [](const start::Problem& p) {
        return p.kind == start::Problem::Kind::FolderNotWritable;
    });
    // tell() gets both lists joined, so without this the message would name the folder twice.
    if (folderNamed)
        problems.removeIf([](const start::Problem& p) { return p.kind == start::Problem::Kind::FolderNotWritable; });
    tell(m_app, m_settings + problems);
    if ((m_settings + problems).isEmpty())
        start::removeLeftSuperJournals(m_app.dataFolder());
    return problems;
}

} // namespace qv::UtilityStart
