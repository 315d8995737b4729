#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace qvtest {

class TestApp;

// Fills the inventory until its table spans many pages, and closes every file.
void fillInventoryPages(TestApp& t);

// Every file of the folder (not its subfolders) by name, each with a digest of its bytes:
// two looks compare equal when nothing was written.
QMap<QString, QByteArray> fingerprints(const QString& folder);

// Damages a data file as a shop finds it: "missing", "truncate" (no bytes), "garbage"
// (not a database), "no tables" (a database without a table) or "pages" (every second
// page past the first overwritten).
void damageDataFile(const QString& path, const QString& how);

// The message a start that checks every data file before any window gives for the
// folder (empty when it finds nothing).
QString messageOfAWholeCheck(const QString& folder);

} // namespace qvtest
