#pragma once

#include <QString>

namespace qv {

// Mount options under which a folder's file locks hold on this computer only: an NFS
// share mounted `nolock` or with `local_lock=` other than none, an SMB share mounted
// `nobrl`. On such a share every lock (the interlock flags, the open-transaction and
// Utility locks, SQLite's own) succeeds on every computer at once, so two tills could
// take the same sale and two writers damage a file.

// From the text of a mount table in the form of /proc/self/mountinfo: the option of the
// mount that holds `path` (absolute, symbolic links resolved) that keeps its locks on this
// computer, as the table writes it ("nolock", "local_lock=all", "nobrl"); empty when the
// mount has none or no mount holds the path.
QString localOnlyLockOption(const QString& mountInfo, const QString& path);

// The same for a folder of this computer, read from `mountInfoPath`; empty when the table
// cannot be read.
QString localOnlyLockOptionOf(const QString& folder,
                              const QString& mountInfoPath = QStringLiteral("/proc/self/mountinfo"));

} // namespace qv
