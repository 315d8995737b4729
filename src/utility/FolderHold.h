#pragma once

#include "core/data/FolderUsers.h"

#include <memory>

namespace qv {

class App;

// The data folder held for one task of the maintenance program that replaces or rewrites
// data files (restore, compaction, import, the web update's restore), so that it never
// does so under a running `Quorva` or `QVBarcode`.
namespace FolderHold {

// The hold, for as long as the returned object lives; a task within another task shares
// the outer one's. Null when a program has the folder open: the operator has been told
// which (program and station) and that nothing was changed.
std::shared_ptr<FolderUsers::Exclusive> take(App& app);

// The message for the programs that have the folder open.
QString describe(App& app, const QList<FolderUsers::User>& users);

} // namespace FolderHold

} // namespace qv
