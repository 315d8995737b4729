#pragma once

#include "core/data/DataFolderStart.h"

#include <QList>
#include <QStringList>

namespace qv {

class App;

namespace UtilityStart {

// The maintenance program's look at its data folder before its window opens. It is what
// restores a damaged, emptied or lost data file, so it starts whatever it finds: it
// clears the read-only marks, installs the language files, opens every file it can use
// (creating the six only in a new folder) and names in one message the files it cannot
// use, leaving them as they are. Returns those files' problems.
QList<DataFolderStart::Problem> prepare(App& app);

// The same look in two steps, for the window shown before the files it does not read are
// checked. settings() clears the marks, installs the language files, and checks and opens
// the settings file; rest() checks and opens the others and names in one message every
// file it cannot use, the settings file's problems with them. Each returns the problems
// it found.
class TwoSteps
{
public:
    explicit TwoSteps(App& app);
    QList<DataFolderStart::Problem> settings();
    QList<DataFolderStart::Problem> rest();

private:
    App& m_app;
    DataFolderStart::CleanEnd m_cleanEnd; // the last clean end's record, taken once for both
    QList<DataFolderStart::Problem> m_settings;
};

// The data files the start found it cannot use, kept for the window (App::kept): Utility
// opened for a damaged file offers to restore that file's data alone.
struct Unusable
{
    QStringList paths;
};

// Whether `problems` names the file `path`.
bool names(const QList<DataFolderStart::Problem>& problems, const QString& path);

} // namespace UtilityStart

} // namespace qv
