#pragma once

#include <QString>

namespace qv {

// Starts the system's other programs, QVBarcode and Utility, which sit beside the running
// executable. They run on their own (detached) with the data folder as their working
// folder, since that is where every program of the system finds its data.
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

} // namespace ProgramLauncher

} // namespace qv
