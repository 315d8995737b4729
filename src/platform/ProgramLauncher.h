#pragma once

#include "platform/Seam.h"

#include <QString>

namespace qv {

// Starts the system's other programs, QVBarcode and Utility, which sit beside the running
// executable. They run on their own with the data folder as their working folder, since
// that is where every program of the system finds its data, in a session of their own
// (a signal meant for this program's terminal does not reach them). Each is a child of
// this program, waited for on a thread of its own once it ends, so that none is left
// behind as a finished process that was never reaped; a program still running when this
// one ends simply goes on.
namespace ProgramLauncher {

struct Result
{
    bool started = false;
    qint64 pid = 0;
    QString error; // why it did not start, when it did not
};

// Starts `program` (an executable name such as "QVBarcode" or "Utility") from
// `programFolder` (by default the folder of the running executable) in `dataFolder`.
Result start(const QString& program, const QString& dataFolder, const QString& programFolder = {});

inline Result startQVBarcode(const QString& dataFolder) { return start(QStringLiteral("QVBarcode"), dataFolder); }
inline Result startUtility(const QString& dataFolder) { return start(QStringLiteral("Utility"), dataFolder); }

// Where the programs are looked for when no folder is given; empty: beside the running
// executable (a test program runs from another folder than the system's programs).
extern Seam<QString> defaultProgramFolder;

} // namespace ProgramLauncher

} // namespace qv
