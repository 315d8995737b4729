#pragma once

#include "core/data/DataFolderStart.h"

#include <QList>

namespace qv {

class App;

namespace UtilityStart {

// The maintenance program's look at its data folder before its window opens. It is what
// restores a damaged, emptied or lost data file, so it starts whatever it finds: it
// clears the read-only marks, installs the language files, opens every file it can use
// (creating the six only in a new folder) and names in one message the files it cannot
// use, leaving them as they are. Returns those files' problems.
QList<DataFolderStart::Problem> prepare(App& app);

// Whether `problems` names the file `path`.
bool names(const QList<DataFolderStart::Problem>& problems, const QString& path);

} // namespace UtilityStart

} // namespace qv
