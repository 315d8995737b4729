#pragma once

#include <QtGlobal>
#include <QString>

namespace qv {

// The few facilities only some windows use (sounds, the serial port, workbooks) live in
// module libraries beside the programs, loaded at their first use: a program that never
// plays a sound or opens a port does not pay for loading the audio or serial libraries at
// every start. A module is looked for in the program's own folder, then in the folder the
// build puts the modules in (for programs run from the build tree, tests among them).
namespace Modules {

// The address of the entry `symbol` of the module `name` (a library file
// "lib<name>.so"); nullptr when the module cannot be loaded or lacks the entry, with the
// reason in `error`. A loaded module stays loaded until the program ends.
QFunctionPointer entry(const char* name, const char* symbol, QString* error = nullptr);

} // namespace Modules

} // namespace qv
