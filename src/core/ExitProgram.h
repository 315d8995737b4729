#pragma once

#include <QString>

#include <functional>

namespace qv {

class App;

// The orderly end of the program, run by the exit pictures of the sale screens and of
// the transaction manager.

// Unloads every window that is loaded, the listed ones first in their order (each
// window's own unload runs; one that refuses is skipped), then any other still loaded.
void UnloadAllForms(App& app);
// Unloads the six preference pages in order.
void UnloadPreferenceForms(App& app);

// Stores the transaction counter in step with the stored sales: under interlock flag 3,
// Global.RefNumber becomes the larger of itself and the highest Summary.RefNumber (a
// counter set forward by hand is kept). Returns the value stored, or -1 when nothing was
// written (no sales stored, a file not readable, or the wait for the flag given up).
qint64 StoreTransactionCounter(App& app);

// What the end of the program does outside it, said for each application object (a test
// says it for its own).
struct ExitHooks
{
    // Starts the maintenance program; by default the Utility beside the executable.
    std::function<bool(App&)> startUtility;
    // Ends the event loop; by default QCoreApplication::quit().
    std::function<void()> quit;
};
ExitHooks& exitHooks(App& app);

// The counter, every window unloaded, the full backup, the offer to run Utility (message
// 1336, No the default), and the end of the program. Each step's failure is skipped.
void ExitProgram(App& app);

} // namespace qv
